/*
 * Runs the complaints page: it loads the school's tickets, filters and pages them on this
 * computer, and sends new tickets, replies and resolutions through the mutation queue. m_served
 * holds the service's last answer, while m_tickets is rebuilt from it by showQueued() with the
 * queue's waiting writes laid over. applyFilters() then carries m_tickets to the table, the pager
 * and the badge. Loads and writes are coroutines, so after each wait for an answer they check that
 * the screen still exists before touching it.
 */
#include "ComplaintsScreen.h"

#include "ComplaintDialogs.h"
#include "ComplaintRecords.h"
#include "ComplaintTableModel.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/MutationQueue.h"
#include "data/SessionStore.h"
#include "kit/ChoiceBar.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListStateStack.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/QueuedInList.h"
#include "kit/SearchField.h"
#include "kit/ViewPlace.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimeZone>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
MutationDescriptor write(const QString &operation, const QString &method, const QString &path,
                         std::optional<QJsonValue> payload, std::optional<QString> entityId)
{
    // All the writes of this screen are built here, under the same "general" group.
    return makeWrite(u"general"_s, operation, method, path, std::move(payload), std::move(entityId));
}

// Tickets are filed on one of two channels and answered and resolved under the school's list.
const queuedinlist::Endpoint &ticketEndpoint()
{
    // Built on the first call and kept for the later ones.
    static const queuedinlist::Endpoint endpoint(
        u"/complain/school"_s, {u"/complain/"_s + complaints::kPlatform, u"/complain/"_s + complaints::kInternal});
    return endpoint;
}

// Gives the time at which the queued write was made. If the entry is no longer in the queue the
// current UTC time stands in, in an ISO form that localDateTime() can read.
QString writtenAt(const QList<QueuedMutation> &queue, const QString &localId)
{
    for (const QueuedMutation &m : queue)
        if (m.localId == localId)
            return m.createdAt;
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// A refused resolution does not count, since it will not change the ticket; showQueued() follows
// the same rule when it sets the status.
bool waitsToResolve(const QJsonObject &ticket)
{
    for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(ticket))
        if (!w.refused() && w.kind == queuedinlist::Waiting::Kind::Action && w.action == u"resolve"_s)
            return true;
    return false;
}

} // namespace

void ComplaintsScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"complain"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new ComplaintsScreen(context, parent); });
}

ComplaintsScreen::ComplaintsScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new ComplaintTableModel(this))
{
    setObjectName(u"complaintsScreen"_s);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    m_header = new PageHeader(u"message-square"_s, u"Complaints & Inquiries Desk"_s,
                              u"Resolution tracking for staff pastoral issues and administrative requests"_s, this);
    m_file = m_header->addAction({PageAction::Kind::Primary, u"plus"_s, u"File Support Ticket"_s});
    frame->addWidget(m_header);
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    frame->addWidget(buildFilters());
    frame->addWidget(buildTable(), 1);

    m_fileDialog = new FileTicketDialog(this);
    m_thread = new ThreadDialog(this);
    m_replyDialog = new ReplyDialog(this);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_fileDialog, m_replyDialog}, [this](const QString &m) { showAlert(m); });
    // The dialog is reused, so a draft left from an earlier opening is still there.
    connect(m_file, &QPushButton::clicked, this, [this] { m_fileDialog->open(); });
    connect(m_fileDialog, &FileTicketDialog::submitted, this, [this](const QString &channel, const QJsonObject &t) {
        // The empty callback is enough: the coroutine itself updates the dialog, shows errors and
        // emits writeFinished.
        QCoro::connect(fileTicket(channel, t), this, [] {});
    });
    connect(m_thread, &ThreadDialog::replyRequested, this, [this] { m_replyDialog->open(); });
    connect(m_thread, &ThreadDialog::resolveRequested, this,
            [this](const QJsonObject &t) { QCoro::connect(resolve(t), this, [] {}); });
    connect(m_replyDialog, &ReplyDialog::submitted, this,
            [this](const QString &text) { QCoro::connect(postReply(text), this, [] {}); });
    // A ticket, reply or resolution kept on this computer shows at once, and its mark goes when it is sent.
    if (m_context.queue)
        connect(m_context.queue, &MutationQueue::changed, this, &ComplaintsScreen::showQueued);
    // Needs the filters, table, pager and header built above. It sets page 1 and a first state
    // before load() starts.
    applyFilters(true);
    QCoro::connect(load(false), this, [] {});
    // A change noticed from outside reloads quietly, so the rows stay visible while the answer is
    // on its way.
    ScreenFreshness::watch(this, m_context, {u"/complain"_s}, [this](ScreenFreshness::Reason) { refresh(); });
}

QWidget *ComplaintsScreen::buildFilters()
{
    auto *bar = new QFrame(this);
    bar->setProperty("card", true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    m_search = makeSearchField(u"complaintSearch"_s, u"Search subject or complainant..."_s, bar);
    layout->addWidget(m_search, 1);
    auto *group = new QButtonGroup(bar);
    // These words are compared with the tickets' status field, apart from "all", which filtered()
    // treats as no limit. The label is the same word with a capital: "pending" becomes "Pending".
    for (const QString &status : {u"all"_s, u"pending"_s, u"resolved"_s}) {
        QString label = status;
        label[0] = label[0].toUpper();
        auto *b = new QPushButton(label, bar);
        b->setCheckable(true);
        b->setChecked(status == m_status);
        b->setProperty("segment", true);
        // statusButton() finds the button by this property, not by its label.
        b->setProperty("status", status);
        group->addButton(b);
        m_statusButtons.append(b);
        layout->addWidget(b);
        // status is captured by value, because the loop variable is gone by the time of a click.
        connect(b, &QPushButton::clicked, this, [this, status] {
            m_status = status;
            applyFilters(true);
        });
    }
    choicebar::join({m_statusButtons.cbegin(), m_statusButtons.cend()});
    m_refresh = new QPushButton(icon(u"refresh-cw"_s), QString(), bar);
    m_refresh->setToolTip(u"Refresh tickets"_s);
    m_refresh->setAccessibleName(u"Refresh tickets"_s);
    m_refresh->setProperty("secondary", true);
    layout->addWidget(m_refresh);
    connect(m_refresh, &QPushButton::clicked, this, &ComplaintsScreen::refresh);
    connect(m_search, &QLineEdit::textChanged, this, [this] { applyFilters(true); });
    return bar;
}

QWidget *ComplaintsScreen::buildTable()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableView(content);
    m_table->setObjectName(u"complaintTable"_s);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(52);
    m_table->setWordWrap(true);
    // Sets the mode of all columns, so it must come before the next line, which makes Subject the
    // one that takes the remaining width.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(ComplaintTableModel::Subject, QHeaderView::Stretch);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setProperty("card", true);
    layout->addWidget(m_table, 1);
    m_pages = new Pagination(content);
    m_pages->setPageSizeChoiceVisible(true);
    layout->addWidget(m_pages);
    // Activating a row opens its thread from any column, while the plain click connected below
    // does so only in the Action column, leaving other clicks to select.
    connect(m_table, &QTableView::activated, this,
            [this](const QModelIndex &i) { openThread(m_model->ticketAt(i.row())); });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &i) {
        if (i.column() == ComplaintTableModel::Action)
            openThread(m_model->ticketAt(i.row()));
    });
    // Only stores the size; the rows are cut anew by the next applyFilters().
    connect(m_pages, &Pagination::pageSizeChanged, this, [this](int size) { m_pageSize = size; });
    connect(m_pages, &Pagination::pageChanged, this, [this](int page) {
        // The page must be stored before applyFilters(), which slices by m_page, and false keeps
        // it from going back to 1.
        m_page = page;
        applyFilters(false);
    });
    m_states = new ListStateStack(u"Loading complaints…"_s, u"No complaints found"_s, QString(), content, this);
    return m_states;
}

// Returns null for a status that has no button.
QPushButton *ComplaintsScreen::statusButton(const QString &status) const
{
    for (QPushButton *b : m_statusButtons)
        if (b->property("status").toString() == status)
            return b;
    return nullptr;
}

QList<QJsonObject> ComplaintsScreen::listed() const
{
    // Covers all pages, not just the one on screen, since applyFilters() does the slicing.
    return complaints::filtered(m_tickets, m_search->text(), m_status);
}

QString ComplaintsScreen::loadError() const
{
    return m_error->message();
}

// Brings the table, pager, list state and badge in line with m_tickets. Pass true when the filter
// changed, because the old page may lie beyond the end of a shorter list.
void ComplaintsScreen::applyFilters(bool toFirstPage)
{
    if (toFirstPage)
        m_page = 1;
    const QList<QJsonObject> rows = listed();
    // Pages count from 1: page 3 with 10 rows a page starts at row 20. Past the end mid() returns
    // an empty or shorter list, so the last page needs no special case.
    m_model->setRows(rows.mid(qsizetype(m_page - 1) * m_pageSize, m_pageSize));
    m_pages->setState(m_page, int(rows.size()), m_pageSize);
    m_states->setStateFor(m_loading, rows.isEmpty());
    m_header->setBadge(openBadge());
}

// Counts from m_served, since m_tickets already shows waiting resolutions as resolved and waiting
// tickets as pending. With 5 pending at the service and one resolution queued, it reads "5 Open
// Tickets, 1 waiting to be resolved".
QString ComplaintsScreen::openBadge() const
{
    // The service's count, and what the writes still on this computer will change of it.
    QString badge = u"%1 Open Tickets"_s.arg(complaints::openCount(m_served));
    int resolving = 0;
    int filing = 0;
    for (const QJsonObject &t : m_tickets) {
        resolving += waitsToResolve(t) ? 1 : 0;
        for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(t))
            filing += !w.refused() && w.kind == queuedinlist::Waiting::Kind::Create ? 1 : 0;
    }
    if (resolving > 0)
        badge += u", %1 waiting to be resolved"_s.arg(resolving);
    if (filing > 0)
        badge += u", %1 new waiting to be filed"_s.arg(filing);
    return badge;
}

// Rebuilds m_tickets from m_served and the queue. It starts afresh each time and leaves m_served
// untouched, so a write that has left the queue leaves no trace of its overlay. Runs after each
// load, on every queue change and after a reply or resolution.
void ComplaintsScreen::showQueued()
{
    QJsonArray served;
    for (const QJsonObject &t : std::as_const(m_served))
        served.append(t);
    const QList<QueuedMutation> queue = m_context.queue ? m_context.queue->mutations() : QList<QueuedMutation>();
    const QJsonArray laid = queuedinlist::overlay(served, queue, ticketEndpoint());
    const QJsonObject me = m_context.session ? m_context.session->state().user.value_or(QJsonObject()) : QJsonObject();
    m_tickets.clear();
    m_tickets.reserve(laid.size());
    for (const QJsonValue &v : laid) {
        QJsonObject t = v.toObject();
        // This is a copy, so replies added in the loop reach the ticket only through the insert
        // after it.
        QJsonArray replies = t.value("replies"_L1).toArray();
        for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(t)) {
            using Kind = queuedinlist::Waiting::Kind;
            if (w.kind == Kind::Create) {
                // Filed here: the signed-in user's, open, dated when it was written.
                t.insert(u"status"_s, u"pending"_s);
                t.insert(u"createdAt"_s, writtenAt(queue, w.localId));
                // Without a signed-in user the names are missing, and senderName() shows "Staff
                // Member".
                t.insert(u"senderId"_s, QJsonObject{{u"firstName"_s, me.value("firstName"_L1)},
                                                    {u"surname"_s, me.value("surname"_L1)},
                                                    {u"staffType"_s, me.value("staffType"_L1)}});
            } else if (w.kind == Kind::Action && w.action == u"resolve"_s && !w.refused()) {
                // A refused resolution matches no branch, so the ticket keeps the status the
                // service gave.
                t.insert(u"status"_s, u"resolved"_s);
            } else if (w.kind == Kind::Action && w.action == u"reply"_s) {
                // A reply kept here ends its thread, saying that it waits (or why it was refused).
                const QJsonObject one{{queuedinlist::kField, QJsonArray{QJsonObject{{u"localId"_s, w.localId},
                                                                                    {u"status"_s, w.status},
                                                                                    {u"reason"_s, w.reason}}}}};
                replies.append(QJsonObject{{u"message"_s, w.payload.value("message"_L1)},
                                           {u"createdAt"_s, writtenAt(queue, w.localId)},
                                           {u"waiting"_s, queuedinlist::markOf(one)}});
            }
        }
        t.insert(u"replies"_s, replies);
        m_tickets.append(t);
    }
    // The open thread holds its own copy of the ticket and must be refreshed by id; a closed one
    // is filled by openThread() when it is next shown.
    if (m_thread->isOpen())
        for (const QJsonObject &t : std::as_const(m_tickets))
            if (complaints::idOf(t) == complaints::idOf(m_thread->ticket()))
                m_thread->setTicket(t);
    // Taken before applyFilters() resets the model, and restored after it, so a change in the
    // queue does not lose the user's place in the table.
    const ViewPlace place(m_table);
    applyFilters(false);
    place.restore();
}

// With inList the ticket also replaces its entry in m_served; otherwise only the open thread gets
// it, and the row waits for the next load.
void ComplaintsScreen::replaceTicket(const QJsonObject &t, bool inList)
{
    QJsonObject served = t;
    // m_served must hold only what the service knows. The waiting marks are laid on again from the
    // queue, and a stored one would outlive its write.
    served.remove(queuedinlist::kField);
    if (inList)
        for (QJsonObject &item : m_served)
            if (complaints::idOf(item) == complaints::idOf(t))
                item = served;
    // A ticket in the list reaches its open thread with what still waits for it laid over.
    showQueued();
    // Has to follow showQueued(), which has just refilled the thread from the list and may have
    // put the older state back.
    if (!inList && m_thread->isOpen() && complaints::idOf(m_thread->ticket()) == complaints::idOf(t))
        m_thread->setTicket(t);
}

void ComplaintsScreen::showAlert(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, u"Korvex"_s, message, QMessageBox::Ok, this);
    box->setObjectName(u"complaintsAlert"_s);
    // The message may contain text from the service, which must not be rendered as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, unlike exec(), so the calling coroutine goes on; the box deletes
    // itself when closed.
    box->open();
}

void ComplaintsScreen::refresh()
{
    QCoro::connect(load(true), this, [] {});
}

void ComplaintsScreen::openThread(const QJsonObject &t)
{
    // ticketAt() returns an empty object for a row outside the page, and there is nothing to show
    // for it.
    if (t.isEmpty())
        return;
    m_thread->setTicket(t);
    m_thread->open();
}

// Fetches the whole list. A quiet load keeps the current rows on screen, while a loud one shows
// the loading state first.
QCoro::Task<void> ComplaintsScreen::load(bool quiet)
{
    QPointer<ComplaintsScreen> self(this);
    // Here a running number, not a complaint. If a refresh starts while the first load is still
    // waiting, the first answer is no longer the latest and is dropped, whichever arrives first.
    const quint64 ticket = m_guard.next();
    if (!quiet) {
        m_loading = true;
        applyFilters(false);
    }
    m_error->clear();
    const ApiResult result = co_await m_context.api->get(u"/complain/school"_s);
    // self is tested first, because m_guard belongs to the screen and is gone with it.
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    m_loading = false;
    // Cleared on failure as well: the banner then explains the error, and only what the queue's
    // overlay yields can still be listed.
    m_served.clear();
    if (result) {
        for (const QJsonValue &v : json::member(result.response().data, u"data"_s).toArray())
            m_served.append(v.toObject());
    } else {
        m_error->setMessage(serviceOrOwnMessage(result.error(), u"Failed to load complaints."_s));
    }
    // m_loading is already false here, as the applyFilters() inside reads it to choose the list's
    // state.
    showQueued();
    Q_EMIT ticketsLoaded();
}

// The parameters are taken by value because the coroutine outlives the signal that started it, and
// references to the signal's arguments would dangle after the first wait.
QCoro::Task<void> ComplaintsScreen::fileTicket(QString channel, QJsonObject t)
{
    QPointer<ComplaintsScreen> self(this);
    // Makes submit() ignore further attempts until the answer is in.
    m_fileDialog->setBusy(true);
    m_fileDialog->setError({});
    QJsonObject body{
        {u"subject"_s, t.value("subject"_L1)}, {u"message"_s, t.value("message"_L1)}, {u"complainType"_s, channel}};
    // No entity id is given, since the ticket has none before the service creates it.
    MutationDescriptor d = write(u"CREATE"_s, u"POST"_s, u"/complain/"_s + channel, QJsonValue(body), std::nullopt);
    // simplified() folds line breaks and runs of spaces, so the snapshot text stays on one line.
    d.displaySnapshot = snapshotSaying(u"New ticket · "_s + t.value("subject"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    m_fileDialog->setBusy(false);
    if (!result) {
        // The form stays open with its text, so the user can correct it and send again.
        m_fileDialog->setError(serviceOrOwnMessage(result.error(), u"Could not submit ticket."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    m_fileDialog->close();
    m_fileDialog->clearAfterSave();
    Q_EMIT writeFinished(true);
    // Reads the list again, so the new ticket appears as the service stored it, or through the
    // overlay if it still waits in the queue.
    co_await load(true);
}

QCoro::Task<void> ComplaintsScreen::postReply(QString message)
{
    QPointer<ComplaintsScreen> self(this);
    // Read before the wait: the thread may show another ticket by the time the answer comes, and
    // the reply belongs to this one.
    const QJsonObject open = m_thread->ticket();
    const QString id = complaints::idOf(open);
    m_replyDialog->setBusy(true);
    MutationDescriptor d = write(u"CREATE"_s, u"POST"_s, u"/complain/school/%1/reply"_s.arg(id),
                                 QJsonValue(QJsonObject{{u"message"_s, message}}), id);
    d.displaySnapshot = snapshotSaying(u"Reply to ticket · "_s + open.value("subject"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    m_replyDialog->setBusy(false);
    if (!result) {
        showAlert(serviceOrOwnMessage(result.error(), u"Could not post reply."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (result.outcome().pending) {
        // Shown at once in the thread and its row by the queue's overlay, and on every later reading
        // of the list, until the service has it.
        showQueued();
    } else if (result.outcome().response) {
        const QJsonObject updated = json::member(result.outcome().response->data, u"complaint"_s).toObject();
        // An answer without a complaint has an empty id and does not match, so the list stays as
        // it is until the next load.
        if (complaints::idOf(updated) == id)
            replaceTicket(updated, true);
    }
    m_replyDialog->close();
    m_replyDialog->clearAfterSave();
    Q_EMIT writeFinished(true);
}

QCoro::Task<void> ComplaintsScreen::resolve(QJsonObject t)
{
    QPointer<ComplaintsScreen> self(this);
    const QString id = complaints::idOf(t);
    // The path says it all, so the request has no payload; the id ties the queued write to its
    // ticket.
    MutationDescriptor d = write(u"UPDATE"_s, u"PATCH"_s, u"/complain/school/%1/resolve"_s.arg(id), std::nullopt, id);
    d.displaySnapshot = snapshotSaying(u"Resolve ticket · "_s + t.value("subject"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    if (!result) {
        showAlert(serviceOrOwnMessage(result.error(), u"Could not resolve complaint."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    // Changes only this coroutine's own copy, which then goes to the open thread.
    t.insert(u"status"_s, u"resolved"_s);
    // The open thread shows it at once; the row follows when the list is loaded again.
    replaceTicket(t, false);
    Q_EMIT writeFinished(true);
    // Brings the row and the open count up to date, which replaceTicket() with false left alone.
    co_await load(true);
}

} // namespace korvex
