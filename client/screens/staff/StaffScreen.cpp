/*
 * Shows the staff directory as pages of cards and carries out the writes started from them. load()
 * reads the whole directory into m_answered, layQueued() lays the queued writes over it to make
 * m_members, and showMembers() filters that list and cuts out the current page, so searching and
 * paging need no new request. Saving, importing and switching an account go through the mutation
 * queue and may stay pending while offline; a password reset goes straight to the service. Each
 * coroutine checks a QPointer to the screen after its wait, because the screen can be closed
 * meanwhile.
 */
#include "StaffScreen.h"

#include "StaffCard.h"
#include "StaffImportDialog.h"
#include "StaffMemberDialog.h"
#include "StaffProfileDialog.h"
#include "kit/SearchField.h"
#include "kit/SmallBlocks.h"

#include "data/ApiClient.h"
#include "data/MutationQueue.h"
#include "data/Paging.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/CardGrid.h"
#include "kit/CredentialsDialog.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/PendingCredentials.h"
#include "kit/QueuedInList.h"
#include "kit/SignInCredential.h"
#include "kit/Workbook.h"
#include "shell/BusyButton.h"
#include "shell/QueuedOutcome.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace staff;

namespace {

// Shared by the three queued writes: save, import and status switch. A create or an import passes
// no entity id, since the account has none until the service makes it; an edit or a switch passes
// the member's id.
MutationDescriptor descriptor(const QString &operation, const QString &method, const QString &path,
                              const std::optional<QJsonObject> &payload, const std::optional<QString> &entityId)
{
    return makeWrite(u"general"_s, operation, method, path, payload, entityId);
}

QString serviceOr(const ApiError &error, const QString &fallback)
{
    return errorText(error, fallback);
}

// The service's reason for each refused row of an import ("Row 4 (Ada Obi): …"), as it wrote them.
QStringList refusedRows(const ApiError &error)
{
    QStringList out;
    // A failure with no response, such as a lost connection, has no rows to report and gives an
    // empty list.
    if (!error.response)
        return out;
    for (const QJsonValue &v : error.response->data.toObject().value(u"errors"_s).toArray()) {
        // An entry may be a plain string or an object with a message. From ["Row 4: no email",
        // {"message": "Row 6: bad role"}, 7] the first two give a line each; the 7 turns into an
        // empty string and is dropped.
        const QString line = v.isString() ? v.toString().trimmed() : v.toObject().value(u"message"_s).toString();
        if (!line.isEmpty())
            out.append(line);
    }
    return out;
}

// Tells the queued-list helpers which paths belong to the staff list, so that layQueued() can pick
// this screen's writes out of a queue shared with others. It is built on first use and kept, so
// the returned reference stays valid.
const queuedinlist::Endpoint &staffEndpoint()
{
    static const queuedinlist::Endpoint endpoint(u"/staff"_s, {u"/staff/create"_s, u"/staff/bulk-create"_s},
                                                 {u"/staff/deactivate"_s});
    return endpoint;
}

} // namespace

void StaffScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"staffs"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new StaffScreen(context, parent); });
}

// The order of construction matters: the header comes before the filters, and the widgets, dialogs
// and notices all exist before showMembers() and reload() touch them. The first load starts here,
// so a new screen needs no further call to fill itself.
StaffScreen::StaffScreen(const ScreenContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(u"staffScreen"_s);
    // The role is read once, at construction, and later mayActOn() checks use this copy. With no
    // signed-in user m_manager keeps its default value.
    if (m_context.session && m_context.session->state().user)
        m_manager = Manager::fromUser(*m_context.session->state().user);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    // Has to run before buildFilters(), which moves the export and import buttons made here into
    // the filter bar.
    buildHeader();
    frame->addWidget(m_header);
    m_error = new ErrorBanner(this);
    m_partial = new QLabel(this);
    m_partial->setObjectName(u"staffPartial"_s);
    m_partial->setProperty("status", u"waiting"_s);
    m_partial->setWordWrap(true);
    m_partial->hide();
    m_notice = new adminui::NoticeBar(this);
    m_notice->setObjectName(u"staffNotice"_s);
    frame->addWidget(m_error);
    frame->addWidget(m_partial);
    frame->addWidget(m_notice);
    m_replayedBox = new QFrame(this);
    m_replayedBox->setObjectName(u"staffReplayedCredentials"_s);
    m_replayedBox->setProperty("adminNotice", true);
    auto *replayedRow = new QHBoxLayout(m_replayedBox);
    replayedRow->setContentsMargins(14, 10, 10, 10);
    m_replayedText = new QLabel(m_replayedBox);
    // Plain text, so characters in the notice that look like markup are shown as they are.
    m_replayedText->setTextFormat(Qt::PlainText);
    m_replayedText->setWordWrap(true);
    m_replayedShow = new QPushButton(u"Show sign-in details"_s, m_replayedBox);
    m_replayedShow->setProperty("secondary", true);
    replayedRow->addWidget(m_replayedText, 1);
    replayedRow->addWidget(m_replayedShow);
    m_replayedBox->hide();
    connect(m_replayedShow, &QPushButton::clicked, this, &StaffScreen::showReplayedCredentials);
    frame->addWidget(m_replayedBox);
    frame->addWidget(buildFilters());

    auto *content = new QWidget(this);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    m_grid = new CardGrid(3, content);
    m_grid->setObjectName(u"staffGrid"_s);
    list->addWidget(m_grid);
    m_states = new ListStateStack(u"Loading staff directory…"_s, u"No staff found"_s,
                                  u"Try adjusting your search criteria or add a new staff member."_s, content, this);
    frame->addWidget(m_states);
    m_pages = new Pagination(this);
    m_pages->setPageSizeChoiceVisible(true);
    m_pages->setState(m_page, 0, m_pageSize);
    frame->addWidget(m_pages);
    frame->addStretch();
    connect(m_pages, &Pagination::pageSizeChanged, this, [this](int size) { m_pageSize = size; });
    connect(m_pages, &Pagination::pageChanged, this, [this](int page) {
        m_page = page;
        showMembers();
    });

    m_memberDialog = new StaffMemberDialog(this);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_memberDialog}, [this](const QString &m) { showAlert(m); });
    m_profile = new StaffProfileDialog(this);
    m_importDialog = new StaffImportDialog(this);
    m_credentials = new CredentialsDialog(this);
    m_credentials->setLoginLabel(u"Email / staff ID"_s);
    // The signal's arguments are references, but saveMember() takes its own copies: a coroutine
    // goes on after the signal has returned, when the referenced objects may be gone.
    connect(m_memberDialog, &StaffMemberDialog::submitted, this,
            [this](const QString &id, const MemberForm &form) { QCoro::connect(saveMember(id, form), this, [] {}); });
    connect(m_importDialog, &StaffImportDialog::importRequested, this,
            [this](const QList<ImportRow> &rows) { QCoro::connect(importRows(rows), this, [] {}); });
    connect(m_profile, &StaffProfileDialog::editRequested, this, &StaffScreen::openEdit);
    connect(m_profile, &StaffProfileDialog::resetRequested, this, &StaffScreen::confirmReset);
    // Empties the dialog once it is closed, so passwords do not linger in a hidden widget.
    connect(m_credentials, &Modal::closed, this, [this] { m_credentials->setCredentials({}); });

    // Accounts queued while offline hand out their sign-in details when the queue is replayed; the
    // shared inbox keeps them for the user who queued them and this screen offers them once.
    if (PendingCredentials *inbox = PendingCredentials::attach(m_context.queue))
        connect(inbox, &PendingCredentials::changed, this, &StaffScreen::refreshReplayedNotice);
    // Details may already be waiting from a replay that happened before this screen was built; the
    // changed signal alone would not announce those.
    refreshReplayedNotice();

    showMembers();
    reload(false);
    // A write kept on this computer shows on the cards at once, and its mark goes when it is sent.
    if (m_context.queue)
        connect(m_context.queue, &MutationQueue::changed, this, [this] { layQueued(false); });
    ScreenFreshness::watch(this, m_context, {u"/staff"_s}, [this](ScreenFreshness::Reason) { reload(true); });
    // A staff member chosen in the command palette opens in their profile, whether the directory was
    // open already or is built for it.
    if (m_context.tabs)
        m_context.tabs->followOpenRequests(this, u"staffs"_s, u"staff"_s, [this](const QJsonObject &record) {
            openProfile(StaffMember::fromJson(record));
        });
}

// Asks isHidden() rather than isVisible(), because isVisible() is also false while a parent is not
// on screen. The text can thus be read before the screen is shown.
QString StaffScreen::replayedNotice() const
{
    return m_replayedBox->isHidden() ? QString() : m_replayedText->text();
}

// Brings the box in line with the inbox: text means shown, no text means hidden. It runs at
// construction, on each change of the inbox and after the details were offered, and can be
// repeated without harm to the state.
void StaffScreen::refreshReplayedNotice()
{
    const PendingCredentials *inbox = PendingCredentials::of(m_context.queue);
    const QString text = inbox ? inbox->noticeText(u"staff"_s) : QString();
    m_replayedText->setText(text);
    m_replayedBox->setVisible(!text.isEmpty());
    // "… when you are back online" is over once the accounts exist and their details wait here.
    if (!text.isEmpty() && m_notice->notice() == m_queuedNotice)
        m_notice->setNotice({});
}

void StaffScreen::showReplayedCredentials()
{
    // Offered once: the inbox forgets them as they are shown.
    if (PendingCredentials *inbox = PendingCredentials::of(m_context.queue)) {
        m_credentials->setLoginLabel(u"Email / staff ID"_s);
        inbox->offer(m_credentials, u"staff"_s);
    }
    // The inbox may have given up its entries just now, so the box is recomputed and goes away
    // when nothing is left to offer.
    refreshReplayedNotice();
}

void StaffScreen::buildHeader()
{
    m_header =
        new PageHeader(u"users"_s, u"Staff & Faculty Directory"_s,
                       u"Teaching faculty, department heads, bursary accounts, and administrative officers"_s, this);
    using Kind = PageAction::Kind;
    m_refresh = m_header->addAction({Kind::Refresh, {}, {}, u"refreshStaff"_s, u"Refresh staff"_s});
    // Export and bulk upload sit beside the directory's search.
    m_export = PageHeader::makeButton({Kind::Secondary, u"download"_s, u"Export XLSX"_s}, this);
    m_import = PageHeader::makeButton({Kind::Secondary, u"upload"_s, u"Bulk Upload"_s}, this);
    m_add = m_header->addAction({Kind::Primary, u"user-plus"_s, u"Add Staff Member"_s, u"addStaff"_s});
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // start() decides whether the click counts, so a second click during a running refresh
        // does not start another load. load() gives the button back with stop().
        if (busybutton::start(m_refresh))
            reload(true);
    });
    connect(m_export, &QPushButton::clicked, this, &StaffScreen::exportDirectory);
    connect(m_import, &QPushButton::clicked, this, &StaffScreen::openImport);
    connect(m_add, &QPushButton::clicked, this, &StaffScreen::openAdd);
}

QWidget *StaffScreen::buildFilters()
{
    auto *bar = new QFrame(this);
    bar->setProperty("card", true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    m_search = makeSearchField(u"staffSearch"_s, u"Search by name, email, or subject..."_s, bar);
    auto *label = new QLabel(u"Role Filter:"_s, bar);
    label->setProperty("fieldLabel", true);
    m_roleFilter = new QComboBox(bar);
    m_roleFilter->setObjectName(u"staffRoleFilter"_s);
    m_roleFilter->setMinimumWidth(150);
    m_roleFilter->addItem(u"All Roles"_s, kAllRoles);
    m_roleFilter->addItem(roleLabel(u"director"_s), u"director"_s);
    for (const QString &r : kRoleChoices)
        m_roleFilter->addItem(roleLabel(r), r);
    label->setBuddy(m_roleFilter);
    layout->addWidget(m_search, 1);
    layout->addWidget(label);
    layout->addWidget(m_roleFilter);
    // The two file actions sit with the filters: the export takes what the filters show.
    m_export->setParent(bar);
    m_import->setParent(bar);
    layout->addWidget(m_export);
    layout->addWidget(m_import);
    // A new search or role can leave fewer pages than before. Staying on page 4 of a list that now
    // has 5 matches would show no cards, so each filter change returns to page 1.
    const auto backToFirst = [this] {
        m_page = 1;
        showMembers();
    };
    // Connected after the combo box is filled: adding its first item changes the current index,
    // and showMembers() would then run before m_grid exists.
    connect(m_search, &QLineEdit::textChanged, this, backToFirst);
    connect(m_roleFilter, &QComboBox::currentIndexChanged, this, backToFirst);
    return bar;
}

QString StaffScreen::loadError() const
{
    return m_error->message();
}

QString StaffScreen::notice() const
{
    return m_notice->notice();
}

// Looks at direct children of the grid only, which is why showMembers() creates each card with
// m_grid as its parent.
QList<StaffCard *> StaffScreen::cards() const
{
    return m_grid->findChildren<StaffCard *>(Qt::FindDirectChildrenOnly);
}

// Covers all pages, not just the one on screen. Both showMembers() and exportDirectory() start
// from this list, so the sheet holds the same people the filters leave in the directory.
QList<StaffMember> StaffScreen::filteredMembers() const
{
    return filtered(m_members, m_search->text(), m_roleFilter->currentData().toString());
}

bool StaffScreen::mayActOn(const StaffMember &member) const
{
    // An account that exists only on this computer has no id at the service to write to yet.
    return !member.queuedCreate && m_manager.mayActOn(member);
}

// The directory with the writes kept on this computer laid over it, whether the service or the
// offline copy answered: new accounts first, edits and switches on their cards, each marked.
void StaffScreen::layQueued(bool answered)
{
    // Without a queue the list is empty, nothing counts as waiting, and the members are simply
    // those of the last answer.
    const QList<QueuedMutation> queue = m_context.queue ? m_context.queue->mutations() : QList<QueuedMutation>();
    const bool waiting = std::any_of(queue.cbegin(), queue.cend(), [](const QueuedMutation &m) {
        return queuedinlist::concerns(m, staffEndpoint());
    });
    // A queue change that has nothing to do with staff stops here. When the last staff write
    // leaves the queue, waiting is false but m_showsQueued is still true, so one more pass runs
    // and rebuilds the cards from m_answered without the marks.
    if (!answered && !waiting && !m_showsQueued)
        return;
    m_showsQueued = waiting;
    // The overlay starts from the untouched m_answered each time, not from m_members. Laying it
    // over an earlier result would add the same queued account again with each queue change.
    const QJsonArray laid =
        waiting
            ? queuedinlist::expandCreated(queuedinlist::overlay(m_answered, queue, staffEndpoint()), u"staffArray"_s)
            : m_answered;
    m_members.clear();
    // Entries that are not JSON objects are left out, as no member can be read from them.
    for (const QJsonValue &v : laid)
        if (v.isObject())
            m_members.append(StaffMember::fromJson(v.toObject()));
    // After a new answer load() draws the cards itself, so drawing here as well would build them
    // twice.
    if (!answered)
        showMembers();
}

// Rebuilds the visible page from m_members and then brings the list state, the pager and the badge
// in line with it. Anything that changes the members, the filters or the page has to end here, or
// the screen keeps showing the old cards.
void StaffScreen::showMembers()
{
    const QList<StaffMember> shown = filteredMembers();
    m_grid->clear();
    // Pages count from 1. With 20 matches and 9 to a page, page 3 starts at index 18 and ends at
    // min(20, 27) = 20, which gives two cards. A page past the end gives none, since the loop
    // starts beyond its limit.
    const int first = (m_page - 1) * m_pageSize;
    for (int i = first; i < std::min<int>(int(shown.size()), first + m_pageSize); ++i) {
        auto *card = new StaffCard(shown.at(i), mayActOn(shown.at(i)), m_grid);
        connect(card, &StaffCard::profileRequested, this, &StaffScreen::openProfile);
        connect(card, &StaffCard::editRequested, this, &StaffScreen::openEdit);
        connect(card, &StaffCard::resetRequested, this, &StaffScreen::confirmReset);
        connect(card, &StaffCard::statusToggleRequested, this, &StaffScreen::confirmStatusToggle);
        m_grid->addCard(card);
    }
    m_states->setStateFor(m_loading, cards().isEmpty());
    // The total is the number of matches, not the size of the directory, so the pager follows the
    // filters.
    m_pages->setState(m_page, int(shown.size()), m_pageSize);
    // The count is the service's; accounts still to be created say so beside it.
    const qsizetype adding =
        std::count_if(m_members.cbegin(), m_members.cend(), [](const StaffMember &m) { return m.queuedCreate; });
    // The badge ignores the filters. With 42 members of which 2 are queued it reads "40 Personnel
    // · 2 waiting to be added"; with none queued the second part is dropped.
    m_header->setBadge(adding > 0
                           ? u"%1 Personnel · %2 waiting to be added"_s.arg(m_members.size() - adding).arg(adding)
                           : u"%1 Personnel"_s.arg(m_members.size()));
}

// Starts load() and returns at once; membersLoaded() tells when the answer is on screen. A quiet
// reload leaves the present cards in place while it reads, a loud one puts the loading state over
// them.
void StaffScreen::reload(bool quiet)
{
    QCoro::connect(load(quiet), this, [] {});
}

QCoro::Task<void> StaffScreen::load(bool quiet)
{
    QPointer<StaffScreen> self(this);
    // Each load takes a new ticket, which makes the ones before it outdated.
    const quint64 ticket = m_loads.next();
    m_error->clear();
    if (!quiet) {
        m_loading = true;
        m_states->setState(ListStateStack::State::Loading);
    }
    PageShape shape;
    shape.listKey = u"staffMembers"_s;
    const AllPages all = co_await readAllPages(m_context.api, u"/staff"_s, limitOf(300), shape);
    // If a second load starts while the first is still reading, the first answer is dropped
    // whenever it comes, so an old answer cannot overwrite a newer one. The loading flag and the
    // busy button are then left for the newer load to clear.
    if (!self || !m_loads.isLatest(ticket))
        co_return;
    m_loading = false;
    busybutton::stop(m_refresh);
    // Emptied before the error is looked at: after a failed load no earlier members remain, though
    // accounts waiting in the queue are still laid over the empty list and shown.
    m_answered = {};
    if (all.error) {
        m_partial->hide();
        m_error->setMessage(failureText(*all.error, u"Failed to load staff directory."_s));
    } else {
        m_answered = all.items;
        m_partial->setVisible(!all.complete || all.offlineApproximate);
        // An incomplete read is reported ahead of an approximate offline copy when both apply,
        // since there is one label for the two messages.
        if (!all.complete)
            m_partial->setText(u"Only part of the directory could be read (%1 of %2 pages); the list below is "
                               u"incomplete."_s.arg(all.pagesRead)
                                   .arg(all.totalPages));
        else if (all.offlineApproximate)
            m_partial->setText(u"Offline: this directory was saved on this computer for another request and may be "
                               u"incomplete."_s);
    }
    m_showsQueued = false;
    layQueued(true);
    showMembers();
    Q_EMIT membersLoaded();
}

void StaffScreen::openAdd()
{
    m_memberDialog->close();
    m_memberDialog->openForAdd(m_manager);
}

void StaffScreen::openEdit(const StaffMember &member)
{
    // Asked again here although the cards and the profile were already told whether the member may
    // be changed: the slot is public and can be called from elsewhere.
    if (!mayActOn(member))
        return;
    // An edit can be started from inside the profile, so the profile is closed before the form
    // opens.
    m_profile->close();
    m_memberDialog->close();
    m_memberDialog->openForEdit(m_manager, member);
}

// Viewing is open for any member; mayActOn() decides what the profile is told about acting on
// them.
void StaffScreen::openProfile(const StaffMember &member)
{
    m_profile->showMember(member, mayActOn(member));
}

void StaffScreen::openImport()
{
    m_importDialog->openFresh();
}

void StaffScreen::showAlert(const QString &message)
{
    // open() does not block, so a coroutine that reports a failure goes on to emit
    // writeFinished(false) while the box is still up. The box deletes itself when closed. Plain
    // text keeps markup in a service message or a name from being rendered.
    auto *box = new QMessageBox(QMessageBox::Warning, u"Korvex"_s, message, QMessageBox::Ok, this);
    box->setObjectName(u"staffAlert"_s);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void StaffScreen::showCredentials(const QList<SignInCredential> &credentials)
{
    // An answer without sign-in details opens no empty dialog, so callers may pass on whatever
    // extractCredentials() found.
    if (credentials.isEmpty())
        return;
    m_credentials->setCredentials(credentials);
    m_credentials->open();
}

// Saves the member form. An empty memberId means a new account, any other value an edit of that
// account. On failure the form stays open with the reason; on success it closes, and the result is
// either shown now or, for a queued account, announced for later.
QCoro::Task<void> StaffScreen::saveMember(QString memberId, MemberForm form)
{
    QPointer<StaffScreen> self(this);
    QPointer<StaffMemberDialog> dialog = m_memberDialog;
    const bool creating = memberId.isEmpty();
    dialog->setError({});
    dialog->setSaving(true);
    MutationDescriptor d =
        creating ? descriptor(u"CREATE"_s, u"POST"_s, u"/staff/create"_s, newMemberBody(form), std::nullopt)
                 : descriptor(u"UPDATE"_s, u"PUT"_s, u"/staff/"_s + memberId, updateBody(form), memberId);
    // The outer trim removes the space left when one name is blank: "Ada" with no surname gives
    // "New staff member · Ada".
    d.displaySnapshot = snapshotSaying((creating ? u"New staff member · "_s : u"Edit staff · "_s) +
                                       (form.firstName.trimmed() + u' ' + form.surname.trimmed()).trimmed());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    // Lifted for success and failure alike, so a refused form can be corrected and sent again.
    if (dialog)
        dialog->setSaving(false);
    if (!result) {
        if (dialog)
            dialog->setError(serviceOr(result.error(), u"Could not save staff member."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (dialog)
        dialog->close();
    if (creating) {
        const RunOutcome &outcome = result.outcome();
        // A pending outcome has no answer from the service yet, so outcome.response may be read in
        // the other branch only.
        if (outcome.pending) {
            // Nothing is mailed for a queued account: its details are offered to this user once it exists.
            m_queuedNotice = u"Saved on this computer. The account is created when you are back online, and its "
                             u"sign-in details are shown to you then."_s;
            // The same text is kept in m_queuedNotice so that refreshReplayedNotice() can
            // recognise this notice and remove it without wiping a different one.
            m_notice->setNotice(m_queuedNotice);
            queuedoutcome::followNotice(m_notice, m_context.queue, outcome.localId, m_queuedNotice,
                                        u"The staff account was created."_s);
        } else {
            CredentialFallback fallback;
            fallback.name = form.firstName.trimmed() + u' ' + form.surname.trimmed();
            // Stands in for a login the answer may not give: the email if one was entered,
            // otherwise the staff ID.
            fallback.login = form.email.trimmed().isEmpty() ? form.staffId.trimmed() : form.email.trimmed();
            showCredentials(extractCredentials(outcome.response->data, fallback));
        }
    }
    reload(true);
    Q_EMIT writeFinished(true);
}

// Sends all rows as one request, so they are queued, replayed and refused as one write. It runs
// like saveMember(), with the reasons for single rows shown besides the general error.
QCoro::Task<void> StaffScreen::importRows(QList<ImportRow> rows)
{
    QPointer<StaffScreen> self(this);
    QPointer<StaffImportDialog> dialog = m_importDialog;
    dialog->setError({});
    dialog->setBusy(true);
    QJsonArray array;
    for (const ImportRow &r : rows)
        array.append(r.toJson());
    QJsonObject payload;
    payload.insert(u"staffArray"_s, array);
    MutationDescriptor d = descriptor(u"CREATE"_s, u"POST"_s, u"/staff/bulk-create"_s, payload, std::nullopt);
    d.displaySnapshot =
        snapshotSaying(rows.size() == 1 ? u"Import 1 staff member"_s : u"Import %1 staff members"_s.arg(rows.size()));
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    if (dialog)
        dialog->setBusy(false);
    if (!result) {
        if (dialog) {
            dialog->setError(serviceOr(result.error(), u"Bulk staff import failed."_s));
            // The rows are not cleared on this path, so the dialog keeps them next to the reasons
            // for their refusal.
            dialog->setRefusedRows(refusedRows(result.error()));
        }
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (dialog) {
        dialog->close();
        // Cleared after success so that the same sheet is not sent a second time from the reopened
        // dialog.
        dialog->clearRows();
    }
    const RunOutcome &outcome = result.outcome();
    if (outcome.pending) {
        // The replayed answer carries the new accounts' temporary passwords; the shared inbox keeps them
        // for this user, and nothing says they are mailed.
        m_queuedNotice = u"Import saved on this computer. It runs when you are back online, and the new accounts' "
                         u"sign-in details are shown to you then."_s;
        m_notice->setNotice(m_queuedNotice);
        queuedoutcome::followNotice(m_notice, m_context.queue, outcome.localId, m_queuedNotice,
                                    u"The staff import has run."_s);
    } else {
        const QJsonValue body = outcome.response->data;
        showCredentials(extractCredentials(body));
        const QJsonValue created = body.toObject().value(u"createdCount"_s);
        // An answer without createdCount gives no notice, rather than one with a blank number.
        if (!created.isUndefined())
            m_notice->setNotice(u"%1 staff imported."_s.arg(json::toText(created)));
    }
    reload(true);
    Q_EMIT writeFinished(true);
}

void StaffScreen::confirmStatusToggle(const StaffMember &member)
{
    if (!mayActOn(member))
        return;
    auto *box = new QMessageBox(QMessageBox::Question, u"Toggle Active Status"_s,
                                u"Toggle account status for %1?"_s.arg(member.fullName()),
                                QMessageBox::Yes | QMessageBox::Cancel, this);
    box->setObjectName(u"staffStatusConfirm"_s);
    box->setTextFormat(Qt::PlainText);
    // Cancel is the default, so pressing Enter by habit changes nothing.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The member is captured by value, because a reload may replace the cards while the question
    // is open. finished() comes for every way of closing the box, hence the comparison with the
    // Yes button.
    connect(box, &QMessageBox::finished, this, [this, member, box] {
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            QCoro::connect(switchStatus(member), this, [] {});
    });
    box->open();
}

QCoro::Task<void> StaffScreen::switchStatus(StaffMember member)
{
    QPointer<StaffScreen> self(this);
    // The target state is worked out from the member as it was when the question was asked and is
    // sent by name. Replaying the queued write later therefore sets that state instead of flipping
    // whatever is there.
    const QString next = member.isActive() ? u"inactive"_s : u"active"_s;
    MutationDescriptor d = descriptor(
        u"UPDATE"_s, u"PATCH"_s, u"/staff/deactivate/"_s + member.id + u"?status="_s + next, std::nullopt, member.id);
    d.displaySnapshot = snapshotSaying(
        (next == u"active"_s ? u"Switch on staff member · "_s : u"Switch off staff member · "_s) + member.fullName());
    // The direct request carries an empty object; the queued entry keeps no payload.
    MutationQueue::Send send = [api = m_context.api, path = d.path](HeaderPairs headers) {
        // The queue hands in the headers for the request and they are passed on unchanged. The
        // path was copied into the lambda beforehand, because the descriptor is moved away in the
        // call to run().
        RequestOptions options;
        options.headers = std::move(headers);
        return api->patch(path, QJsonValue(QJsonObject()), std::move(options));
    };
    const RunResult result = co_await m_context.queue->run(std::move(d), std::move(send));
    if (!self)
        co_return;
    if (!result) {
        showAlert(serviceOr(result.error(), u"Could not update staff status."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    // Updates an open profile of this same member and leaves a profile of somebody else alone.
    // This also happens when the write is merely queued, matching the marked card.
    if (m_profile->showsMember(member.id))
        m_profile->setStatus(next);
    reload(true);
    Q_EMIT writeFinished(true);
}

void StaffScreen::confirmReset(const StaffMember &member)
{
    if (!mayActOn(member))
        return;
    // Stops before the question is asked when the school store already reports offline mode. A
    // connection that drops later is caught in resetPassword().
    if (m_context.school && m_context.school->isOfflineMode()) {
        showAlert(u"Resetting a password needs an internet connection."_s);
        return;
    }
    auto *box = new QMessageBox(
        QMessageBox::Question, u"Reset Password"_s,
        u"Reset the password for %1? Their current password will stop working."_s.arg(member.fullName()),
        QMessageBox::Yes | QMessageBox::Cancel, this);
    box->setObjectName(u"staffResetConfirm"_s);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, member, box] {
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            QCoro::connect(resetPassword(member), this, [] {});
    });
    box->open();
}

QCoro::Task<void> StaffScreen::resetPassword(StaffMember member)
{
    QPointer<StaffScreen> self(this);
    // Never queued and never cached: a password handed out later, or from a copy, would be a lie.
    RequestOptions options;
    options.bypassCache = true;
    const QString path = u"/staff/"_s + member.id + u"/reset-password"_s;
    const ApiResult result = co_await m_context.api->post(path, QJsonValue(QJsonObject()), std::move(options));
    // The screen may have been closed during the request; its widgets must not be touched then.
    if (!self)
        co_return;
    if (!result) {
        showAlert(result.error().isNetworkFailure() ? u"Resetting a password needs an internet connection."_s
                                                    : serviceOr(result.error(), u"Could not reset the password."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    const QJsonValue body = result.response().data;
    CredentialFallback fallback;
    fallback.name = member.fullName();
    // A member without an email signs in with the staff ID, so that is the login shown beside the
    // new password.
    fallback.login = member.email.isEmpty() ? member.staffId : member.email;
    const QList<SignInCredential> credentials = extractCredentials(body, fallback);
    // When the answer holds no credentials, its own message is shown as a notice, or a plain
    // "Password reset." if that is empty too.
    if (!credentials.isEmpty()) {
        showCredentials(credentials);
    } else {
        const QString message = body.toObject().value(u"message"_s).toString();
        m_notice->setNotice(message.isEmpty() ? u"Password reset."_s : message);
    }
    // No reload follows, unlike the other writes: nothing shown on the cards is altered here.
    Q_EMIT writeFinished(true);
}

void StaffScreen::exportDirectory()
{
    const fileDialogs::SaveOutcome outcome =
        exportWorkbook(exportRows(filteredMembers()), u"Staff"_s, u"Korvex_Faculty_Directory.xlsx"_s, this);
    // Only a failed save raises an alert; any other outcome, such as backing out of the file
    // dialog, passes silently.
    if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
        showAlert(u"The directory could not be saved: "_s + outcome.error);
}

void StaffScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Three cards to a row where they fit, two on a narrow window.
    m_grid->setColumns(event->size().width() >= 1000 ? 3 : 2);
}

} // namespace korvex
