/*
 * Builds the form for a term's CA and exam portal windows, fills it and sends it to the service.
 * In create mode loadChoices fetches sessions and terms and picks a starting pair; in edit mode
 * there are no such boxes and the four date fields start from the record. Saving runs from submit
 * through save, which takes its JSON from body and reports back by signal. The index order in
 * m_fields is shared by all of this: CA opening, CA closing, exam opening, exam closing.
 */
#include "ExamSettingsDialog.h"

#include "data/ApiClient.h"
#include "kit/ErrorText.h"
#include "kit/PeriodChoices.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// The lowest value of a date field stands for "no date": it shows "Not set" and is left out.
const QDateTime kNoDate(QDate(2000, 1, 1), QTime(0, 0));

// Converts to local time and drops seconds and milliseconds, so 09:30:45.123 becomes 09:30.
// Setting a field and comparing it in fieldValue must both go through here, or an untouched date
// would look changed.
QDateTime toMinute(const QDateTime &t)
{
    const QDateTime local = t.toLocalTime();
    return QDateTime(local.date(), QTime(local.time().hour(), local.time().minute()));
}

QString editTitle(const ExamSettingsRecord &r)
{
    return u"Edit dates · %1 %2"_s.arg(r.termName, r.sessionName).trimmed();
}

} // namespace

ExamSettingsDialog::ExamSettingsDialog(QWidget *owner, ApiClient *api, std::optional<ExamSettingsRecord> editing,
                                       const QDateTime &now)
    : FormModal(owner, editing ? editTitle(*editing) : u"Create Exam Settings"_s,
                editing ? u"Save dates"_s : u"Create"_s),
      m_api(api), m_editing(std::move(editing))
{
    setObjectName(u"examSettingsDialog"_s);
    setBusyText(u"Saving…"_s);
    if (!m_editing) {
        m_session = new QComboBox(this);
        m_session->setObjectName(u"examSettingsSession"_s);
        m_term = new QComboBox(this);
        m_term->setObjectName(u"examSettingsTerm"_s);
        addField(u"Session"_s, m_session);
        addField(u"Term"_s, m_term);
        fillSessions();
        fillTerms();
        // Another session offers other terms: the chosen term goes.
        connect(m_session, &QComboBox::activated, this, [this] { fillTerms(); });
    }
    // Doubled ampersands: the caption is the fields' buddy, where a single one marks a shortcut key.
    addWindowFields(u"CA Portal Opening && Closing"_s, m_fields[0], m_fields[1]);
    addWindowFields(u"Exam Portal Opening && Closing"_s, m_fields[2], m_fields[3]);
    if (m_editing) {
        setField(m_fields[0], m_editing->ca.openDate);
        setField(m_fields[1], m_editing->ca.closeDate);
        setField(m_fields[2], m_editing->exam.openDate);
        setField(m_fields[3], m_editing->exam.closeDate);
    } else {
        const QDateTime start = toMinute(now);
        // Days from now for the four fields: created on 1 March, the CA window runs from 1 to 15
        // March and the exam window from 22 to 29 March, all at the current time of day.
        const int offsets[4] = {0, 14, 21, 28};
        for (int i = 0; i < 4; ++i)
            m_fields[i].edit->setDateTime(start.addDays(offsets[i]));
    }
    submitButton()->setObjectName(u"examSettingsSave"_s);
}

QDateTimeEdit *ExamSettingsDialog::makeDateField()
{
    auto *edit = new QDateTimeEdit(this);
    edit->setTimeSpec(Qt::LocalTime);
    edit->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
    edit->setCalendarPopup(true);
    // Qt shows the special text just while a field stands at its minimum, so kNoDate has to be
    // both the minimum and the starting value.
    edit->setMinimumDateTime(kNoDate);
    edit->setSpecialValueText(u"Not set"_s);
    edit->setDateTime(kNoDate);
    return edit;
}

void ExamSettingsDialog::addWindowFields(const QString &label, DateField &open, DateField &close)
{
    open.edit = makeDateField();
    close.edit = makeDateField();
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(open.edit, 1);
    auto *to = new QLabel(u"to"_s, row);
    to->setProperty("cardMuted", true);
    layout->addWidget(to);
    layout->addWidget(close.edit, 1);
    // Screen readers get the caption with a single ampersand, as an accessible name has no
    // shortcut marks to escape.
    QString plain = label;
    plain.replace(u"&&"_s, u"&"_s);
    open.edit->setAccessibleName(plain + u" (opening)"_s);
    close.edit->setAccessibleName(plain + u" (closing)"_s);
    addField(label, row);
}

// Remembers the full instant beside the shown minute. A value that is not a string or cannot be
// parsed leaves `loaded` invalid and the field at "Not set".
void ExamSettingsDialog::setField(DateField &field, const QJsonValue &value)
{
    field.loaded = value.isString() ? parseInstant(value.toString()) : QDateTime();
    field.edit->setDateTime(field.loaded.isValid() ? toMinute(field.loaded) : kNoDate);
}

// Gives the UTC text to send, or nothing for "Not set". With a stored time of 08:15:30.250Z, an
// untouched field sends just that, while moving it one minute on sends 08:16:00.000Z.
std::optional<QString> ExamSettingsDialog::fieldValue(const DateField &field) const
{
    const QDateTime shown = field.edit->dateTime();
    if (shown == kNoDate)
        return std::nullopt;
    // The editor holds minutes only: a date left as it was opened keeps its stored instant to the
    // millisecond instead of being cut to the minute.
    if (field.loaded.isValid() && toMinute(field.loaded) == shown)
        return wireInstant(field.loaded);
    return wireInstant(shown);
}

// A date that is not set leaves its key out altogether; no null or empty text is sent in its
// place.
QJsonObject ExamSettingsDialog::windowBody(const DateField &open, const DateField &close) const
{
    QJsonObject w;
    if (const auto v = fieldValue(open))
        w.insert(u"openDate"_s, *v);
    if (const auto v = fieldValue(close))
        w.insert(u"closeDate"_s, *v);
    return w;
}

// Term and session go out as ids, taken from the item data. The mode check must come first, since
// both boxes are null in edit mode.
QJsonObject ExamSettingsDialog::body() const
{
    QJsonObject b{{u"ca"_s, windowBody(m_fields[0], m_fields[1])}, {u"exam"_s, windowBody(m_fields[2], m_fields[3])}};
    if (!isEdit()) {
        b.insert(u"term"_s, m_term->currentData().toString());
        b.insert(u"session"_s, m_session->currentData().toString());
    }
    return b;
}

// Rebuilds the list and keeps the chosen session if it is still there, else falls back to the
// placeholder. Setting the index in code does not emit `activated`, so the caller must run
// fillTerms afterwards.
void ExamSettingsDialog::fillSessions()
{
    const QString keep = m_session->currentData().toString();
    m_session->clear();
    m_session->addItem(u"Select session"_s, QString());
    for (const PeriodChoice &s : m_sessions)
        m_session->addItem(s.name, s.id);
    const int at = m_session->findData(keep);
    m_session->setCurrentIndex(at < 0 ? 0 : at);
}

void ExamSettingsDialog::fillTerms()
{
    m_term->clear();
    m_term->addItem(u"Select term"_s, QString());
    // With the placeholder chosen this is null, and termBelongsTo then lets every term through.
    const PeriodChoice *session = chosenSession();
    for (const PeriodChoice &t : m_terms) {
        if (termBelongsTo(t, session))
            m_term->addItem(t.name, t.id);
    }
    m_term->setCurrentIndex(0);
}

// The result points into m_sessions and is valid only until that list is replaced.
const PeriodChoice *ExamSettingsDialog::chosenSession() const
{
    const QString id = m_session ? m_session->currentData().toString() : QString();
    for (const PeriodChoice &s : m_sessions) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

// Loads the sessions, then the terms, and stores both once the second answer is in. A failed
// request leaves its list empty and logs a warning, and choicesLoaded is still emitted. The
// current period is read after both answers, so setCurrentPeriod has to come before that point.
QCoro::Task<void> ExamSettingsDialog::loadChoices()
{
    if (isEdit())
        co_return;
    // The dialog can be destroyed while a request is pending, so `self` is checked after each wait
    // before any member is touched.
    QPointer<ExamSettingsDialog> self(this);
    RequestOptions sessionOptions;
    sessionOptions.params.append({u"limit"_s, 100});
    QCoro::Task<ApiResult> sessionRequest = m_api->get(u"/session"_s, std::move(sessionOptions));
    const ApiResult sessions = co_await std::move(sessionRequest);
    if (!self)
        co_return;
    RequestOptions termOptions;
    termOptions.params.append({u"limit"_s, 100});
    QCoro::Task<ApiResult> termRequest = m_api->get(u"/term"_s, std::move(termOptions));
    const ApiResult terms = co_await std::move(termRequest);
    if (!self)
        co_return;
    m_sessions = sessions ? sessionChoicesFrom(sessions.response().data) : QList<PeriodChoice>();
    m_terms = terms ? termChoicesFrom(terms.response().data) : QList<PeriodChoice>();
    if (!sessions)
        qWarning().noquote() << "Failed to load /session:" << sessions.error().message;
    if (!terms)
        qWarning().noquote() << "Failed to load /term:" << terms.error().message;

    // The school's current session and term; else the term marked active and its session; with
    // neither, the first session and no term.
    const PeriodChoice *active = nullptr;
    QString sessionId;
    if (m_currentSession) {
        for (const PeriodChoice &s : std::as_const(m_sessions)) {
            if (s.name.trimmed().compare(m_currentSession->trimmed(), Qt::CaseInsensitive) == 0) {
                sessionId = s.id;
                break;
            }
        }
    }
    if (!sessionId.isEmpty()) {
        // A stand-alone session for termBelongsTo, which compares just the id and the name.
        const PeriodChoice session{sessionId, *m_currentSession, {}, {}, {}};
        for (const PeriodChoice &t : std::as_const(m_terms)) {
            if (m_currentTerm && PeriodChoices::isSameTerm(t.name, *m_currentTerm) && termBelongsTo(t, &session)) {
                active = &t;
                break;
            }
        }
    } else {
        for (const PeriodChoice &t : std::as_const(m_terms)) {
            if (t.isActive()) {
                active = &t;
                break;
            }
        }
    }
    // The session follows from the active term, by id first and by name if that finds nothing. If
    // neither matches, sessionId stays empty: the placeholder is shown, all terms are offered and
    // the active one is still selected.
    if (sessionId.isEmpty() && active) {
        for (const PeriodChoice &s : m_sessions) {
            if (!active->sessionId.isEmpty() && s.id == active->sessionId) {
                sessionId = s.id;
                break;
            }
        }
        for (qsizetype i = 0; sessionId.isEmpty() && i < m_sessions.size(); ++i) {
            if (!active->sessionName.isEmpty() && m_sessions.at(i).name == active->sessionName)
                sessionId = m_sessions.at(i).id;
        }
    } else if (sessionId.isEmpty() && !m_sessions.isEmpty()) {
        sessionId = m_sessions.first().id;
    }
    fillSessions();
    m_session->setCurrentIndex(std::max(0, m_session->findData(sessionId)));
    // The terms depend on the session chosen just above, and the active term can be selected only
    // once it is in the box.
    fillTerms();
    if (active)
        m_term->setCurrentIndex(std::max(0, m_term->findData(active->id)));
    Q_EMIT choicesLoaded();
}

void ExamSettingsDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter in any field saves, as the fields pass it on once they have taken what was typed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // While the button is disabled, Enter does nothing, and it is still accepted so that it
        // goes no further.
        if (submitButton()->isEnabled())
            submitButton()->click();
        event->accept();
        return;
    }
    FormModal::keyPressEvent(event);
}

// Checks the choice of session and term before any request is made; the focus goes to the first
// box that is still empty, and saveFailed is emitted as for a failed request. Otherwise save is
// started and this returns while it is still running.
void ExamSettingsDialog::submit()
{
    if (!isEdit() && (m_session->currentData().toString().isEmpty() || m_term->currentData().toString().isEmpty())) {
        const QString message = u"Choose the session and term."_s;
        setError(message);
        (m_session->currentData().toString().isEmpty() ? m_session : m_term)->setFocus();
        Q_EMIT saveFailed(message);
        return;
    }
    QCoro::connect(save(), this, [] {});
}

QCoro::Task<void> ExamSettingsDialog::save()
{
    QPointer<ExamSettingsDialog> self(this);
    setError({});
    setBusy(true);
    // The body is built before the wait, so what is sent is what the fields held when saving
    // began.
    const QJsonValue payload(body());
    const bool edit = isEdit();
    QCoro::Task<ApiResult> request =
        edit ? m_api->put(u"/exam-settings/"_s + m_editing->id, payload) : m_api->post(u"/exam-settings"_s, payload);
    const ApiResult result = co_await std::move(request);
    if (!self)
        co_return;
    setBusy(false);
    if (!result) {
        const QString message = saveFailureText(result.error(), u"Failed to save exam settings"_s);
        setError(message);
        Q_EMIT saveFailed(message);
        co_return;
    }
    Q_EMIT saved(edit ? u"Exam dates updated"_s : u"Exam settings created successfully"_s);
}

} // namespace korvex
