/*
 * Shows the notices, lets the user filter and open them, and carries out publishing, editing,
 * switching and deleting. Two lists carry the data: m_served holds what the service answered, and
 * m_notices is rebuilt from it by showQueued with the writes still waiting in the queue laid on
 * top. applyFilters then cuts m_notices down to one page for the model and updates the counts. The
 * dialogs only ask; the coroutines here send the writes, and after a wait they check that the
 * screen still exists before touching it. After a change to m_served alone, showQueued must run
 * for it to become visible.
 */
#include "NotificationsScreen.h"

#include "NoticeDialogs.h"
#include "NotificationDelegate.h"
#include "NotificationListModel.h"

#include "data/ApiClient.h"
#include "data/DataLayer.h"
#include "data/Json.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/FileDialogs.h"
#include "kit/Icons.h"
#include "kit/LinkOpener.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/PlainText.h"
#include "kit/QueuedInList.h"
#include "kit/SearchField.h"
#include "kit/ViewPlace.h"
#include "shell/QueuedOutcome.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kFeature = u"general"_s;
// An attachment is sent to the service at once, never kept on this computer: without a connection the
// announcement waits in its form, and can be kept on this computer without the file.
const QString kAttachmentOffline = QString::fromUtf8(kSaveOfflineSentence) +
                                   u" An attachment needs a connection: remove the file to keep the announcement on "
                                   "this computer, or publish it when you are back online."_s;

// The two optional arguments differ by write: publishing has a body but no entity id yet, an edit
// has both, and a switch or a deletion has an id but no body.
MutationDescriptor write(const QString &operation, const QString &method, const QString &path,
                         std::optional<QJsonValue> payload, std::optional<QString> entityId)
{
    return makeWrite(kFeature, operation, method, path, std::move(payload), std::move(entityId));
}

// Where notices are written: publishing posts to the list, an edit, a switch ("?status=") and a
// deletion go to the notice's own path.
const queuedinlist::Endpoint &noticeEndpoint()
{
    static const queuedinlist::Endpoint endpoint(u"/notification"_s);
    return endpoint;
}

} // namespace

void NotificationsScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"notifications"_s}, [](const ScreenContext &context, QWidget *parent) {
        return new NotificationsScreen(context, parent);
    });
}

// The order matters: the read state, the header, the filters, the list and the dialogs must all
// exist before the first applyFilters call, which reaches into most of them, and before load,
// which ends in showQueued and looks at the details dialog.
NotificationsScreen::NotificationsScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new NotificationListModel(this))
{
    setObjectName(u"notificationsScreen"_s);
    const QString userId = user().value("_id"_L1).toString();
    m_read = new NotificationReadState(m_context.data ? m_context.data->localStorage() : nullptr, userId, this);
    // Held as a function so that the file picker can be replaced; connectDialogs tests that it is
    // set before calling it.
    m_chooseFile = [this] { return fileDialogs::openFileName({this, u"Choose attachment"_s, {}, u"All files (*)"_s}); };

    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    m_header = new PageHeader(u"bell"_s, u"Notification Center"_s,
                              u"Campus broadcasts, circulars, and parent-teacher updates"_s, this);
    m_bellCount = new QLabel(this);
    m_bellCount->setObjectName(u"noticeBellCount"_s);
    m_bellCount->setProperty("countBadge", true);
    m_bellCount->setAlignment(Qt::AlignCenter);
    m_bellCount->setFixedHeight(18);
    m_bellCount->setToolTip(u"Unread notifications"_s);
    m_header->addAction(m_bellCount);
    m_markAll = m_header->addAction({PageAction::Kind::Secondary, u"check-check"_s, u"Mark all read"_s});
    m_new = m_header->addAction({PageAction::Kind::Primary, u"plus"_s, u"New Announcement"_s});
    m_new->setVisible(notices::mayPublish(user()));
    frame->addWidget(m_header);

    m_noticeBox = new QFrame(this);
    m_noticeBox->setProperty("successNotice", true);
    m_noticeBox->setObjectName(u"noticeSuccess"_s);
    auto *noticeLayout = new QHBoxLayout(m_noticeBox);
    noticeLayout->setContentsMargins(12, 8, 8, 8);
    m_noticeText = plainLabel({}, m_noticeBox);
    m_noticeText->setWordWrap(true);
    auto *dismiss = new QPushButton(u"×"_s, m_noticeBox);
    dismiss->setAccessibleName(u"Dismiss"_s);
    dismiss->setFlat(true);
    noticeLayout->addWidget(m_noticeText, 1);
    noticeLayout->addWidget(dismiss);
    connect(dismiss, &QPushButton::clicked, this, [this] { setNotice({}); });
    frame->addWidget(m_noticeBox);
    m_noticeBox->hide();

    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    m_offlineNote = plainLabel({}, this);
    m_offlineNote->setObjectName(u"noticeOfflineNote"_s);
    m_offlineNote->setProperty("offlineNote", true);
    m_offlineNote->setWordWrap(true);
    m_offlineNote->hide();
    frame->addWidget(m_offlineNote);
    frame->addWidget(buildFilters());
    frame->addWidget(buildList(), 1);

    m_compose = new ComposeNoticeDialog(this);
    m_edit = new EditNoticeDialog(this);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_compose, m_edit}, [this](const QString &m) { showAlert(m); });
    m_details = new NoticeDetailsDialog(this);
    connectDialogs();
    connect(m_markAll, &QPushButton::clicked, this, &NotificationsScreen::markAllRead);
    connect(m_new, &QPushButton::clicked, this, &NotificationsScreen::openCompose);
    // Keeps the current page. With the Unread filter on, a notice that has just been opened drops
    // out of the list here.
    connect(m_read, &NotificationReadState::changed, this, [this] { applyFilters(false); });
    // A write kept on this computer shows in the list at once, and its mark goes when it is sent.
    if (m_context.queue)
        connect(m_context.queue, &MutationQueue::changed, this, &NotificationsScreen::showQueued);
    applyFilters(true);
    // The coroutine runs at once up to its first wait, so the loading state is already set when
    // the constructor returns. The empty callback is there because nothing waits for the result;
    // failures are shown by load itself.
    QCoro::connect(load(false), this, [] {});
    ScreenFreshness::watch(this, m_context, {u"/notification"_s}, [this](ScreenFreshness::Reason) { refresh(); });
}

// Read from the session on each call instead of being kept, so the checks on what the user may do
// follow the current state. Without a session or a signed-in user the result is an empty object.
QJsonObject NotificationsScreen::user() const
{
    if (!m_context.session)
        return {};
    return m_context.session->state().user.value_or(QJsonObject());
}

QWidget *NotificationsScreen::buildFilters()
{
    auto *bar = new QFrame(this);
    bar->setProperty("card", true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    m_readFilter = new QComboBox(bar);
    m_readFilter->setObjectName(u"noticeReadFilter"_s);
    // The second argument is what the filter compares; the text is only a label that showCounts
    // rewrites with fresh numbers. showCounts addresses these items as 0 and 1, so their order
    // must stay.
    m_readFilter->addItem(u"All (0)"_s, u"all"_s);
    m_readFilter->addItem(u"Unread (0)"_s, u"unread"_s);
    m_search = makeSearchField(u"noticeSearch"_s, u"Search notifications..."_s, bar);
    auto *audienceLabel = new QLabel(u"Audience:"_s, bar);
    audienceLabel->setProperty("fieldLabel", true);
    m_audienceFilter = new QComboBox(bar);
    m_audienceFilter->setObjectName(u"noticeAudienceFilter"_s);
    m_audienceFilter->addItem(u"All Audiences"_s, notices::kAllAudiences);
    for (const notices::Audience &a : notices::filterAudiences())
        m_audienceFilter->addItem(a.label, a.value);
    m_refresh = new QPushButton(icon(u"refresh-cw"_s), QString(), bar);
    m_refresh->setObjectName(u"refreshNotices"_s);
    m_refresh->setToolTip(u"Refresh"_s);
    m_refresh->setAccessibleName(u"Refresh"_s);
    m_refresh->setProperty("secondary", true);
    layout->addWidget(m_readFilter);
    layout->addWidget(m_search, 1);
    layout->addWidget(audienceLabel);
    layout->addWidget(m_audienceFilter);
    layout->addWidget(m_refresh);
    // Connected only after the items are in: adding the first item to an empty combo box already
    // changes its index, which would run applyFilters before the list and the pager exist. Each
    // filter returns to page 1, since a shorter result may not have the current page.
    connect(m_readFilter, &QComboBox::currentIndexChanged, this, [this] {
        m_filter.unreadOnly = m_readFilter->currentData().toString() == "unread"_L1;
        applyFilters(true);
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter.search = text;
        applyFilters(true);
    });
    connect(m_audienceFilter, &QComboBox::currentIndexChanged, this, [this] {
        m_filter.audience = m_audienceFilter->currentData().toString();
        applyFilters(true);
    });
    connect(m_refresh, &QPushButton::clicked, this, &NotificationsScreen::refresh);
    return bar;
}

QWidget *NotificationsScreen::buildList()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_list = new QListView(content);
    m_list->setObjectName(u"noticeList"_s);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new NotificationDelegate(m_list));
    m_list->setMouseTracking(true);
    // The view then takes one row's size for all of them, which holds only as long as every row
    // has the same height.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setProperty("card", true);
    // Room for at least three rows: 3 × 56 = 168 pixels.
    m_list->setMinimumHeight(NotificationDelegate::kRowHeight * 3);
    layout->addWidget(m_list, 1);
    m_pages = new Pagination(content);
    m_pages->setPageSizeChoiceVisible(true);
    m_pages->setPageSize(m_pageSize);
    layout->addWidget(m_pages);
    // The model holds just the current page, so the row number goes straight to noticeAt without
    // adding a page offset.
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { openNotice(m_model->noticeAt(index.row())); });
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex &index) { openNotice(m_model->noticeAt(index.row())); });
    connect(m_pages, &Pagination::pageSizeChanged, this, [this](int size) {
        m_pageSize = size;
        m_page = 1;
    });
    connect(m_pages, &Pagination::pageChanged, this, [this](int page) {
        m_page = page;
        applyFilters(false);
    });
    m_states = new ListStateStack(u"Loading notifications…"_s, u"No notifications found"_s,
                                  u"There are no circulars or announcements matching your filter."_s, content, this);
    return m_states;
}

void NotificationsScreen::connectDialogs()
{
    connect(m_compose, &ComposeNoticeDialog::chooseFileRequested, this, [this] {
        // An empty path means that no file was chosen; an attachment picked earlier is then left
        // as it is.
        if (const QString path = m_chooseFile ? m_chooseFile() : QString(); !path.isEmpty())
            m_compose->setAttachment(path);
    });
    connect(m_compose, &ComposeNoticeDialog::submitted, this,
            [this](const QJsonObject &body, const QString &file) { QCoro::connect(publish(body, file), this, [] {}); });
    connect(m_edit, &EditNoticeDialog::submitted, this,
            [this](const QString &id, const QJsonObject &edit) { QCoro::connect(saveEdit(id, edit), this, [] {}); });
    connect(m_details, &NoticeDetailsDialog::viewFileRequested, this, &NotificationsScreen::openAttachment);
    connect(m_details, &NoticeDetailsDialog::editRequested, this, [this](const QJsonObject &n) {
        m_edit->setNotice(n);
        m_edit->open();
    });
    connect(m_details, &NoticeDetailsDialog::switchRequested, this, [this](const QJsonObject &n) {
        // Only turning a notice off asks first, because that hides it from its readers; turning it
        // on goes ahead at once. The notice is captured by value, as the answer comes after this
        // handler has returned.
        if (n.value("status"_L1).toString() == "active"_L1)
            ask(u"Turn this notice off? Nobody will see it until it is turned back on."_s,
                [this, n] { QCoro::connect(switchStatus(n), this, [] {}); });
        else
            QCoro::connect(switchStatus(n), this, [] {});
    });
    connect(m_details, &NoticeDetailsDialog::deleteRequested, this, [this](const QJsonObject &n) {
        ask(notices::deleteQuestion(n), [this, n] { QCoro::connect(remove(n), this, [] {}); });
    });
}

// Starts from m_notices rather than m_served, so notices still waiting to be sent are searched and
// filtered like the rest.
QList<QJsonObject> NotificationsScreen::listed() const
{
    return notices::filtered(m_notices, m_filter, m_read->ids());
}

int NotificationsScreen::unreadCount() const
{
    return m_read->unreadCount(m_notices);
}

QString NotificationsScreen::loadError() const
{
    return m_error->message();
}

// isVisible is also false while the screen itself is hidden, and the result is then empty even if
// a text is set.
QString NotificationsScreen::notice() const
{
    return m_noticeBox->isVisible() ? m_noticeText->text() : QString();
}

// Puts the given notices in place without a request. Both lists are set to the same rows, so
// queued writes are not laid over them until showQueued runs next.
void NotificationsScreen::showNotices(const QList<QJsonObject> &notices)
{
    m_loading = false;
    m_served = notices;
    m_notices = notices;
    applyFilters(true);
}

// Builds m_notices anew from m_served each time instead of changing it in place. That is how the
// mark of a write that has left the queue disappears: the next overlay simply no longer adds it.
void NotificationsScreen::showQueued()
{
    QJsonArray served;
    for (const QJsonObject &n : std::as_const(m_served))
        served.append(n);
    const QJsonArray laid =
        m_context.queue ? queuedinlist::overlay(served, m_context.queue->mutations(), noticeEndpoint()) : served;
    m_notices.clear();
    m_notices.reserve(laid.size());
    const QString me = user().value("_id"_L1).toString();
    for (const QJsonValue &v : laid) {
        QJsonObject n = v.toObject();
        // A notice published here is this user's, dated when it was written, until the service lists it.
        for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(n)) {
            if (w.kind != queuedinlist::Waiting::Kind::Create)
                continue;
            // These three fields are filled in only where they are absent, so values that came
            // with the notice win over the local ones.
            if (!n.contains("createdBy"_L1) && !me.isEmpty())
                n.insert(u"createdBy"_s, me);
            if (!n.contains("status"_L1))
                n.insert(u"status"_s, u"active"_s);
            // The writing time is taken from the queue entry with the same localId as the waiting
            // mark.
            if (!n.contains("createdAt"_L1))
                for (const QueuedMutation &m : m_context.queue->mutations())
                    if (m.localId == w.localId)
                        n.insert(u"createdAt"_s, m.createdAt);
        }
        m_notices.append(n);
    }
    // An open details dialog gets the new copy along with freshly computed rights, so its actions
    // follow a deletion that has just been queued. If the notice is no longer in the list, the
    // dialog keeps what it shows.
    if (m_details->isOpen())
        for (const QJsonObject &n : std::as_const(m_notices))
            if (notices::idOf(n) == notices::idOf(m_details->notice()))
                m_details->setNotice(n, mayManage(n));
    // Must be taken before applyFilters, which resets the model and with it the view's position.
    // The place is tied to the notice's id rather than its row, because rows shift when a queued
    // notice is added.
    const ViewPlace place(m_list, 0, NotificationListModel::IdRole);
    applyFilters(false);
    place.restore();
}

bool NotificationsScreen::mayManage(const QJsonObject &n) const
{
    // A notice made on this computer has no place at the service to edit, whether it waits or was
    // refused, and one waiting to be deleted is on its way out.
    if (queuedinlist::isQueuedCreate(n))
        return false;
    // Refused writes are passed over here: a notice whose deletion the service turned down can be
    // managed again, subject to the user's role.
    for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(n))
        if (!w.refused() &&
            (w.kind == queuedinlist::Waiting::Kind::Create || w.kind == queuedinlist::Waiting::Kind::Delete))
            return false;
    return notices::mayManage(user(), n);
}

// Brings the model, the pager, the loading or empty state and the counts in line with m_notices,
// m_filter and m_page. Call it after changing any of these; pass true when the set of matches may
// have changed so much that the current page means nothing.
void NotificationsScreen::applyFilters(bool toFirstPage)
{
    if (toFirstPage)
        m_page = 1;
    const QList<QJsonObject> rows = listed();
    // Page 3 with 20 per page starts at (3 - 1) × 20 = 40; of 45 matches it shows the last 5, as
    // mid stops at the end of the list. The pager below gets the count of all matches, not of this
    // slice.
    m_model->setRows(rows.mid(qsizetype(m_page - 1) * m_pageSize, m_pageSize), m_read->ids());
    m_pages->setState(m_page, int(rows.size()), m_pageSize);
    m_states->setStateFor(m_loading, rows.isEmpty());
    showCounts();
}

// Counts cover all notices, whatever the filters say. With 12 notices and 2 unread, the header
// shows "2 New" and the choices read "All (12)" and "Unread (2)"; with none unread, the badge, the
// bell count and the "Mark all read" button go away.
void NotificationsScreen::showCounts()
{
    const int unread = unreadCount();
    m_header->setBadge(unread > 0 ? u"%1 New"_s.arg(unread) : QString());
    m_bellCount->setText(QString::number(unread));
    m_bellCount->setVisible(unread > 0);
    m_markAll->setVisible(unread > 0);
    // Changing an item's text leaves the current index alone, so this does not call back into
    // applyFilters through the filter's signal.
    m_readFilter->setItemText(0, u"All (%1)"_s.arg(m_notices.size()));
    m_readFilter->setItemText(1, u"Unread (%1)"_s.arg(unread));
}

// Does nothing for a write that failed or was sent at once. Callers put queuedText on the screen
// with setNotice before calling, so that the getter passed here returns that same text at the
// start.
void NotificationsScreen::followQueued(const RunResult &result, const QString &queuedText, const QString &sentText)
{
    if (!result.ok() || !result.outcome().pending)
        return;
    queuedoutcome::followNotice(
        this, m_context.queue, result.outcome().localId, [this] { return notice(); },
        [this](const QString &text) { setNotice(text); }, queuedText, sentText);
}

// An empty text hides the box, which is what the dismiss button relies on.
void NotificationsScreen::setNotice(const QString &text)
{
    setPlainText(m_noticeText, text);
    m_noticeBox->setVisible(!text.isEmpty());
}

void NotificationsScreen::showAlert(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, u"Korvex"_s, message, QMessageBox::Ok, this);
    box->setObjectName(u"notificationsAlert"_s);
    // The message can contain words from the service, so markup in it must show as characters.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Returns at once, since open() does not block; `yes` runs later, if at all. Whatever it needs
// must therefore be captured by value. Cancel is the default button, so pressing Enter by habit
// confirms nothing.
void NotificationsScreen::ask(const QString &question, std::function<void()> yes)
{
    auto *box =
        new QMessageBox(QMessageBox::Question, u"Korvex"_s, question, QMessageBox::Yes | QMessageBox::Cancel, this);
    box->setObjectName(u"notificationsConfirm"_s);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [box, yes = std::move(yes)] {
        // Closing the box in another way, such as with Escape, also ends here and must not count
        // as agreement.
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            yes();
    });
    box->open();
}

void NotificationsScreen::refresh()
{
    // Asked for by the user: the list comes back from its newest notice.
    m_scrollToTopOnLoad = true;
    // Quiet, so the present rows stay visible while the request runs.
    QCoro::connect(load(true), this, [] {});
}

void NotificationsScreen::openNotice(const QJsonObject &n)
{
    // noticeAt gives an empty object for a row that no longer exists.
    if (n.isEmpty())
        return;
    m_details->setNotice(n, mayManage(n));
    m_details->open();
    // Marking as read emits a change that redraws the list, so it comes last, after the dialog has
    // its copy of the notice.
    m_read->markRead(notices::idOf(n));
}

// Checks the right to publish again, because the button's visibility was decided once in the
// constructor. Audiences and classes are handed over at each opening, so the form follows the
// current user and school data.
void NotificationsScreen::openCompose()
{
    const QJsonObject me = user();
    if (!notices::mayPublish(me))
        return;
    // The preselected audience has to be among those offered: a head has "school-to-both", a
    // teacher only the class broadcast.
    m_compose->setAudiences(notices::publishAudiences(me),
                            notices::isHead(me) ? u"school-to-both"_s : notices::kClassBroadcast);
    m_compose->setClasses(m_context.school ? m_context.school->state().classes : QJsonArray());
    m_compose->open();
}

void NotificationsScreen::markAllRead()
{
    // Takes the whole list, so notices on other pages or hidden by a filter are marked as well.
    m_read->markAllRead(m_notices);
}

// Stores a changed notice as if the service had answered with it. The queue's own field is removed
// first, because m_served must stay free of marks; showQueued adds those that still apply.
void NotificationsScreen::replaceNotice(const QJsonObject &n)
{
    QJsonObject served = n;
    served.remove(queuedinlist::kField);
    for (QJsonObject &item : m_served)
        if (notices::idOf(item) == notices::idOf(n))
            item = served;
    showQueued();
}

// Fetches the list and replaces m_served. A quiet load keeps the rows on screen while it runs; a
// loud one switches to the loading state. Each call takes a new ticket, so when several overlap
// only the latest one may write its answer.
QCoro::Task<void> NotificationsScreen::load(bool quiet)
{
    QPointer<NotificationsScreen> self(this);
    const quint64 ticket = m_guard.next();
    if (!m_context.api)
        co_return;
    if (!quiet) {
        m_loading = true;
        applyFilters(false);
    }
    m_error->clear();
    RequestOptions options = limitOf(100);
    const ApiResult result = co_await m_context.api->get(u"/notification"_s, std::move(options));
    // The screen may have been destroyed or a newer load begun during the wait. An overtaken load
    // leaves everything alone, including m_loading, which the newer one will clear.
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    m_loading = false;
    m_offlineNote->hide();
    // m_notices still holds the old rows at this point; showQueued replaces them further down, so
    // the id has to be noted now.
    const QString newestBefore = m_notices.isEmpty() ? QString() : notices::idOf(m_notices.first());
    // Cleared for a failed request too: the error banner then stands above a list that holds only
    // notices waiting in the queue.
    m_served.clear();
    if (result) {
        // The notices sit two levels down, as in {"data": {"notifications": [...]}}; anything
        // other than an array there yields an empty list.
        const QJsonValue list = json::member(json::member(result.response().data, u"data"_s), u"notifications"_s);
        for (const QJsonValue &v : list.toArray())
            m_served.append(v.toObject());
        if (isApproximateAnswer(result)) {
            setPlainText(m_offlineNote, u"You are offline: these notifications were saved for another list and "
                                        u"may be incomplete."_s);
            m_offlineNote->show();
        }
    } else {
        m_error->setMessage(serviceOrOwnMessage(result.error(), u"Failed to load notifications."_s));
    }
    showQueued();
    // A new notice arrives at the top: the list shows it rather than staying scrolled down to older
    // ones. A reload that brings nothing new keeps the place the user scrolled to.
    const QString newest = m_notices.isEmpty() ? QString() : notices::idOf(m_notices.first());
    // Comes after showQueued, since that call restores the old scroll place. If the first id was
    // "a" and is now "b", the view jumps to the top; if it is "a" both times, the restored place
    // stands unless the user asked for the refresh.
    if (newest != newestBefore || m_scrollToTopOnLoad)
        m_list->scrollToTop();
    m_scrollToTopOnLoad = false;
    // A failed or approximate answer may lack notices, so others are told of the list only when it
    // is the service's real answer for this request.
    if (result && !isApproximateAnswer(result))
        Q_EMIT NotificationReadHub::instance()->listLoaded(m_read->key(), m_served);
    // Sent after a failed load as well; it means that the attempt is over, not that it succeeded.
    Q_EMIT noticesLoaded();
}

// Uploads the attachment first, if there is one, because the announcement must carry its address;
// then posts the announcement through the queue. The arguments are taken by value, since
// references to a signal's arguments would no longer be valid after the first wait.
QCoro::Task<void> NotificationsScreen::publish(QJsonObject announcement, QString file)
{
    QPointer<NotificationsScreen> self(this);
    QPointer<ComposeNoticeDialog> dialog(m_compose);
    m_compose->setBusy(true);
    m_compose->setError({});
    // Common end for every failure: the form becomes usable again, stays open with the reason, and
    // listeners learn that the write did not succeed. It touches the dialog, so after a wait it
    // may be called only once both pointers have been checked.
    auto fail = [&](const QString &text) {
        m_compose->setBusy(false);
        m_compose->setError(text);
        Q_EMIT writeFinished(false);
    };
    if (!file.isEmpty()) {
        // When the connection is known to be missing, this stops before the file is even read. A
        // connection lost during the upload leads to the same message below.
        if (m_context.school && m_context.school->isOfflineMode()) {
            fail(kAttachmentOffline);
            co_return;
        }
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            fail(u"The attachment could not be read: "_s + f.errorString());
            co_return;
        }
        MultipartForm form;
        form.parts.append(
            {u"file"_s, QFileInfo(file).fileName(), QMimeDatabase().mimeTypeForFile(file).name(), f.readAll()});
        RequestBody body = std::move(form);
        const ApiResult uploaded = co_await m_context.api->post(u"/upload/single"_s, std::move(body));
        if (!self || !dialog)
            co_return;
        if (!uploaded) {
            // An answer from the service is shown in its own words where it has any; a network
            // failure instead tells the user to remove the file or try again online.
            fail(!uploaded.error().isNetworkFailure()
                     ? serviceOrOwnMessage(uploaded.error(), u"Could not publish announcement."_s)
                     : kAttachmentOffline);
            co_return;
        }
        const QJsonValue answer = uploaded.response().data;
        QString url = json::member(answer, u"fileUrl"_s).toString();
        // The address is accepted either at the top of the answer or inside its "data" object.
        // Without one the announcement is not posted, since it would go out lacking its
        // attachment.
        if (url.isEmpty())
            url = json::member(json::member(answer, u"data"_s), u"fileUrl"_s).toString();
        if (url.isEmpty()) {
            fail(u"Could not publish announcement."_s);
            co_return;
        }
        announcement.insert(u"file"_s, url);
    }
    MutationDescriptor d = write(u"CREATE"_s, u"POST"_s, u"/notification"_s, QJsonValue(announcement), std::nullopt);
    d.displaySnapshot = snapshotSaying(u"Announcement · "_s + announcement.value("header"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self || !dialog)
        co_return;
    if (!result) {
        fail(serviceOrOwnMessage(result.error(), u"Could not publish announcement."_s));
        co_return;
    }
    m_compose->setBusy(false);
    // Only an announcement kept in the queue gets a text here; one that was sent shows up in the
    // list through the reload at the end.
    if (result.outcome().pending) {
        const QString queuedText =
            u"Announcement saved on this computer. It will be published when you are back online."_s;
        setNotice(queuedText);
        followQueued(result, queuedText, u"Announcement published."_s);
    }
    m_compose->close();
    m_compose->clearAfterSave();
    Q_EMIT writeFinished(true);
    co_await load(true);
}

// Sends the new headline and message for one notice. On failure the form stays open with the
// error, so what was typed is not lost.
QCoro::Task<void> NotificationsScreen::saveEdit(QString id, QJsonObject edit)
{
    QPointer<NotificationsScreen> self(this);
    m_edit->setBusy(true);
    m_edit->setError({});
    MutationDescriptor d = write(u"UPDATE"_s, u"PUT"_s, u"/notification/"_s + id, QJsonValue(edit), id);
    d.displaySnapshot = snapshotSaying(u"Edit notice · "_s + edit.value("header"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    m_edit->setBusy(false);
    if (!result) {
        m_edit->setError(serviceOrOwnMessage(result.error(), u"Could not update the notice."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    // Sent, the list shows the edit at once; kept here, the queue's overlay shows it.
    if (!result.outcome().pending) {
        for (const QJsonObject &n : std::as_const(m_served)) {
            if (notices::idOf(n) != id)
                continue;
            // The headline and message are replaced in a copy, so the other fields keep the
            // service's values. The loop has to end after replaceNotice, which writes to the very
            // list being walked.
            QJsonObject changed = n;
            changed.insert(u"header"_s, edit.value("header"_L1));
            changed.insert(u"message"_s, edit.value("message"_L1));
            replaceNotice(changed);
            break;
        }
    }
    m_edit->close();
    const QString sentText = u"Notice updated. Emails already sent are not changed."_s;
    const QString queuedText =
        u"Edit saved on this computer; it will sync when online. Emails already sent are not changed."_s;
    // The text must be set before followQueued, which returns without effect if the edit was
    // already sent.
    setNotice(result.outcome().pending ? queuedText : sentText);
    followQueued(result, queuedText, sentText);
    Q_EMIT writeFinished(true);
}

QCoro::Task<void> NotificationsScreen::switchStatus(QJsonObject n)
{
    QPointer<NotificationsScreen> self(this);
    const QString id = notices::idOf(n);
    // The target is the opposite of the current status: an active notice with id "42" is sent as
    // PATCH to /notification/42?status=inactive, with no body.
    const QString status = n.value("status"_L1).toString() == "active"_L1 ? u"inactive"_s : u"active"_s;
    MutationDescriptor d =
        write(u"UPDATE"_s, u"PATCH"_s, u"/notification/%1?status=%2"_s.arg(id, status), std::nullopt, id);
    d.displaySnapshot = snapshotSaying((status == u"active"_s ? u"Switch on notice · "_s : u"Switch off notice · "_s) +
                                       n.value("header"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    if (!result) {
        showAlert(serviceOrOwnMessage(result.error(), u"Could not change the notice."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (!result.outcome().pending) {
        // The service has accepted the change, so the local copy takes the new status without a
        // reload. For a queued change m_served stays as it was and the overlay supplies the
        // difference.
        n.insert(u"status"_s, status);
        replaceNotice(n);
    }
    if (result.outcome().pending) {
        const QString queuedText = u"Change saved on this computer; it will sync when online."_s;
        setNotice(queuedText);
        followQueued(result, queuedText, u"Notice switched %1."_s.arg(status == u"active"_s ? u"on"_s : u"off"_s));
    }
    Q_EMIT writeFinished(true);
}

// Deletes through the queue. Unlike an edit, a failure has no form to appear in, so it is shown as
// an alert, and the details dialog stays open.
QCoro::Task<void> NotificationsScreen::remove(QJsonObject n)
{
    QPointer<NotificationsScreen> self(this);
    const QString id = notices::idOf(n);
    MutationDescriptor d = write(u"DELETE"_s, u"DELETE"_s, u"/notification/"_s + id, std::nullopt, id);
    d.displaySnapshot = snapshotSaying(u"Delete notice · "_s + n.value("header"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    if (!result) {
        showAlert(serviceOrOwnMessage(result.error(), u"Could not delete the notice."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    // A deletion kept on this computer leaves the notice listed, marked, until the service has it.
    if (!result.outcome().pending)
        m_served.erase(std::remove_if(m_served.begin(), m_served.end(),
                                      [&](const QJsonObject &item) { return notices::idOf(item) == id; }),
                       m_served.end());
    // Closed before showQueued below, which would otherwise hand the still open dialog its notice
    // again when the deletion is only queued.
    m_details->close();
    const QString queuedText = u"Deletion saved on this computer; it will sync when online."_s;
    setNotice(result.outcome().pending ? queuedText : u"Notice deleted."_s);
    followQueued(result, queuedText, u"Notice deleted."_s);
    // Needed because the erase above changed m_served alone; the visible list is built from it
    // here.
    showQueued();
    Q_EMIT writeFinished(true);
}

void NotificationsScreen::openAttachment(const QString &address)
{
    const QUrl url(address);
    // Only addresses the system's browser, mail or telephone handler should see leave the application.
    if (!LinkOpener::isAllowed(url) || !m_context.links || !m_context.links->open(url))
        showAlert(u"This attachment cannot be opened: its address is not a web address."_s);
}

} // namespace korvex
