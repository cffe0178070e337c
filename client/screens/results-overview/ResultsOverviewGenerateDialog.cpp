/*
 * Runs a modal form that loads sessions, terms and classes, narrows the terms to the chosen
 * session and posts the choice to the service. open() resets the form and starts loadLists() under
 * a new ticket, so answers to an earlier opening are dropped. fillTerms() rebuilds the term box
 * after loading and on each change of session. submit() checks the choices and the connection,
 * then send() posts them and shows an error or the success text. Both coroutines check that the
 * dialog still exists after waiting.
 */
#include "ResultsOverviewGenerateDialog.h"

#include "data/ApiClient.h"
#include "data/SchoolStore.h"
#include "kit/ErrorText.h"
#include "kit/ListQuery.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {

// Accepts a bare array, an object with the list under the given key, or one with it under "data".
// A failed request gives an empty list, so callers cannot tell it from a list without entries.
QJsonArray listOf(const ApiResult &r, const QString &key)
{
    if (!r)
        return {};
    const QJsonValue body = r.response().data;
    if (body.isArray())
        return body.toArray();
    const QJsonObject o = body.toObject();
    if (o.value(key).isArray())
        return o.value(key).toArray();
    return o.value(u"data"_s).toArray();
}

// A reference may arrive as a plain id or as the whole object with its "_id".
QString idOf(const QJsonValue &v)
{
    return v.isObject() ? v.toObject().value(u"_id"_s).toString() : v.toString();
}

} // namespace

ResultsOverviewGenerateDialog::ResultsOverviewGenerateDialog(const ScreenContext &context, QWidget *owner)
    : FormModal(owner, u"Generate Result"_s, u"Generate"_s), m_context(context), m_session(new QComboBox(this)),
      m_term(new QComboBox(this)), m_class(new QComboBox(this)), m_success(new QLabel(this))
{
    setObjectName(u"generateResultDialog"_s);
    setBusyText(u"Generating…"_s);
    cancelButton()->setText(u"Close"_s);
    auto *intro = new QLabel(
        u"Works out totals, averages and class positions from the saved score sheets. Run it again after scores change."_s,
        this);
    intro->setWordWrap(true);
    addWidget(intro);
    m_session->setObjectName(u"generateSession"_s);
    m_term->setObjectName(u"generateTerm"_s);
    m_class->setObjectName(u"generateClass"_s);
    addField(u"Session"_s, m_session);
    addField(u"Term"_s, m_term);
    addField(u"Class"_s, m_class);
    m_success->setObjectName(u"generateSuccess"_s);
    m_success->setTextFormat(Qt::PlainText);
    m_success->setStyleSheet(u"color: #047857; font-weight: 600;"_s);
    m_success->setVisible(false);
    addWidget(m_success);
    // The terms depend on the session, so changing it rebuilds their box and drops a term already
    // chosen.
    connect(m_session, &QComboBox::currentIndexChanged, this, [this] { fillTerms(); });
}

QJsonArray ResultsOverviewGenerateDialog::armsOf(const QJsonValue &payload)
{
    const QJsonArray items = payload.isArray() ? payload.toArray() : payload.toObject().value(u"data"_s).toArray();
    QJsonArray arms;
    bool grouped = false;
    // One item with a classes array is enough to treat the list as grouped; items without one are
    // then left out of the result.
    for (const QJsonValue &v : items)
        if (v.toObject().value(u"classes"_s).isArray()) {
            grouped = true;
            for (const QJsonValue &c : v.toObject().value(u"classes"_s).toArray())
                arms.append(c);
        }
    return grouped ? arms : items;
}

bool ResultsOverviewGenerateDialog::termMatches(const QJsonObject &term, const QJsonObject &session)
{
    if (session.isEmpty())
        return true;
    const QJsonValue owner = term.value(u"session"_s);
    // A term that names no session is offered under every session.
    if (owner.isUndefined() || owner.isNull() || (owner.isString() && owner.toString().isEmpty()))
        return true;
    const QString id = idOf(owner);
    // The owner may be the session's id, an object holding that id, or the session's name as text.
    // The name is compared only when the owner is a string.
    return id == session.value(u"_id"_s).toString() ||
           (owner.isString() && owner.toString() == session.value(u"session"_s).toString());
}

// Unlike results::classLabel(), this reads strings only, so a subclass sent as a number is left
// out of the label.
QString ResultsOverviewGenerateDialog::armLabel(const QJsonObject &arm)
{
    QString code = arm.value(u"code"_s).toString();
    if (code.isEmpty())
        code = arm.value(u"name"_s).toString();
    return (code + u' ' + arm.value(u"subclass"_s).toString()).trimmed();
}

void ResultsOverviewGenerateDialog::open()
{
    FormModal::open();
    m_success->clear();
    m_success->setVisible(false);
    // Emptied before the new load, so a change of session meanwhile cannot bring back terms from
    // an earlier opening.
    m_sessions = {};
    m_terms = {};
    for (QComboBox *box : {m_session, m_term, m_class}) {
        // Keeps the clearing of the session box from running fillTerms() halfway through the
        // reset.
        const QSignalBlocker block(box);
        box->clear();
    }
    // The placeholders carry no data, so currentData() reads as empty and submit() takes them as
    // no choice.
    m_session->addItem(u"Select session"_s);
    m_term->addItem(u"Select term"_s);
    m_class->addItem(u"Select class"_s);
    // Raising the ticket makes this load the current one; an older load still waiting finds a
    // different number and stops.
    QCoro::connect(loadLists(++m_ticket), this, [] {});
}

QCoro::Task<void> ResultsOverviewGenerateDialog::loadLists(quint64 ticket)
{
    if (!m_context.api)
        co_return;
    QPointer<ResultsOverviewGenerateDialog> self(this);
    ApiClient *api = m_context.api;
    // All three calls are made before the first co_await, so the later ones need not wait for the
    // first answer.
    auto sessionsTask = api->get(u"/session"_s, limitOf(100));
    auto termsTask = api->get(u"/term"_s, limitOf(100));
    auto classesTask = api->get(u"/class"_s, limitOf(200));
    const ApiResult sessions = co_await sessionsTask;
    const ApiResult terms = co_await termsTask;
    const ApiResult classes = co_await classesTask;
    // The pointer is tested first, because m_ticket is itself a member and must not be read once
    // the dialog is gone.
    if (!self || ticket != m_ticket)
        co_return;
    m_sessions = listOf(sessions, u"sessions"_s);
    m_terms = listOf(terms, u"terms"_s);
    {
        const QSignalBlocker block(m_session);
        // Each session is added, even one without a name, because fillTerms() relies on box row n
        // + 1 being m_sessions entry n.
        for (const QJsonValue &s : std::as_const(m_sessions))
            m_session->addItem(s.toObject().value(u"session"_s).toString(), s.toObject().value(u"_id"_s).toString());
    }
    // Called directly, since the arrival of the terms changes no selection that would trigger it.
    fillTerms();
    if (classes) {
        for (const QJsonValue &a : armsOf(classes.response().data))
            m_class->addItem(armLabel(a.toObject()), a.toObject().value(u"_id"_s).toString());
    }
    // Also emitted when requests failed: it says that loading has ended, not that the boxes have
    // entries.
    Q_EMIT listsLoaded();
}

void ResultsOverviewGenerateDialog::fillTerms()
{
    const QSignalBlocker block(m_term);
    m_term->clear();
    m_term->addItem(u"Select term"_s);
    // Takes off the placeholder row: row 1 is session 0. The placeholder gives -1 and an empty
    // selection -2; both lead to an empty session object, which matches every term.
    const int s = m_session->currentIndex() - 1;
    const QJsonObject session = s >= 0 ? m_sessions.at(s).toObject() : QJsonObject();
    for (const QJsonValue &t : std::as_const(m_terms))
        if (termMatches(t.toObject(), session))
            m_term->addItem(t.toObject().value(u"term"_s).toString(), t.toObject().value(u"_id"_s).toString());
}

void ResultsOverviewGenerateDialog::submit()
{
    // Hidden first, so the success of an earlier run does not stand beside a new error.
    m_success->setVisible(false);
    const QString session = m_session->currentData().toString();
    const QString term = m_term->currentData().toString();
    const QString arm = m_class->currentData().toString();
    // The focus goes to the first box without a choice, in the order session, term, class.
    if (session.isEmpty() || term.isEmpty() || arm.isEmpty()) {
        setError(u"Choose a session, term and class."_s);
        (session.isEmpty() ? m_session : term.isEmpty() ? m_term : m_class)->setFocus();
        return;
    }
    // Without a school store the check is passed over and the request is sent.
    if (m_context.school && m_context.school->isOfflineMode()) {
        setError(u"Generating results needs an internet connection. Connect and try again."_s);
        return;
    }
    setError({});
    QCoro::connect(send(QJsonObject{{u"session"_s, session}, {u"term"_s, term}, {u"classId"_s, arm}}), this, [] {});
}

// The body is taken by value because the coroutine outlives the call that built it; a reference to
// the caller's temporary would dangle after the first wait.
QCoro::Task<void> ResultsOverviewGenerateDialog::send(QJsonObject body)
{
    if (!m_context.api)
        co_return;
    QPointer<ResultsOverviewGenerateDialog> self(this);
    ApiClient *api = m_context.api;
    setBusy(true);
    RequestOptions options;
    options.bypassCache = true;
    // Path and payload are locals of the coroutine, so they stay alive until the answer is in.
    const QString path = u"/result/generate-result"_s;
    const QJsonValue payload(body);
    auto request = api->post(path, payload, options);
    const ApiResult result = co_await std::move(request);
    if (!self)
        co_return;
    // Comes before the result is examined, so the form leaves its busy state after a failure as
    // well.
    setBusy(false);
    if (!result) {
        // Without an answer the failure says so in words, over the choices still made.
        setError(saveFailureText(result.error(), u"Could not generate results."_s));
        co_return;
    }
    // The choices are left as they are, so another class of the same term can be run next.
    m_success->setText(u"Results and class positions generated."_s);
    m_success->setVisible(true);
    Q_EMIT generated();
}

} // namespace korvex
