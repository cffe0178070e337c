/*
 * Shows a school's campuses as cards, a page at a time with totals above, and sends the user's
 * changes to the service. load() keeps the raw answer in m_answered, layQueued() rebuilds
 * m_page.branches from it with the waiting writes laid over, and showPage() draws cards, counts
 * and paging from that state, in this order. The school-wide count in m_summary comes from a
 * separate read with its own tickets. The form, the delete question and the main-campus request
 * each build a descriptor for save(), which runs it through the queue and, on success, starts a
 * quiet reload and a new count.
 */
#include "BranchesScreen.h"

#include "BranchCard.h"
#include "BranchDialog.h"
#include "kit/SearchField.h"
#include "kit/SmallBlocks.h"

#include "data/ApiClient.h"
#include "data/MutationQueue.h"
#include "data/Paging.h"
#include "data/SchoolStore.h"
#include "kit/CardGrid.h"
#include "kit/EmptyState.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"
#include "kit/OfflineBanner.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace branches;

namespace {

// Fixes the first argument of makeWrite(), so the writes of this screen differ in operation,
// method, path, payload and entity id alone.
MutationDescriptor descriptor(const QString &operation, const QString &method, const QString &path,
                              const std::optional<QJsonObject> &payload, const std::optional<QString> &entityId)
{
    return makeWrite(u"general"_s, operation, method, path, payload, entityId);
}

// Reads "_id" first and falls back to "id" when that is empty. With no store, or a school that is
// not an object, the result is empty, and the create path below takes that as its reason to stop.
QString schoolIdOf(const SchoolStore *store)
{
    if (!store)
        return {};
    const QJsonObject school = store->state().school.toObject();
    const QString id = school.value(u"_id"_s).toString();
    return id.isEmpty() ? school.value(u"id"_s).toString() : id;
}

} // namespace

void BranchesScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"branches"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new BranchesScreen(context, parent); });
}

// Builds the widgets first and starts loading last. A QCoro task runs at once up to its first
// co_await, so load() has already used m_search, m_error and m_states by the time startLoad()
// returns here.
BranchesScreen::BranchesScreen(const ScreenContext &context, QWidget *parent, int searchPauseMs)
    : QWidget(parent), m_context(context), m_searchPause(new QTimer(this))
{
    setObjectName(u"branchesScreen"_s);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    m_header = new PageHeader(u"building-2"_s, u"Multi-Branch Campuses"_s,
                              u"Direct oversight and campus data isolation for satellite locations."_s, this);
    using Kind = PageAction::Kind;
    m_sync = m_header->addAction({Kind::Secondary, u"refresh-cw"_s, u"Sync Campuses"_s, u"syncCampuses"_s});
    m_add = m_header->addAction({Kind::Primary, u"plus"_s, u"Add Campus Branch"_s, u"addCampus"_s});
    connect(m_sync, &QPushButton::clicked, this, &BranchesScreen::syncQuietly);
    connect(m_add, &QPushButton::clicked, this, &BranchesScreen::openAdd);
    frame->addWidget(m_header);
    frame->addWidget(buildTotals());
    // buildSearch() also sets m_search, which must exist before the pause timer is connected to it
    // below.
    frame->addWidget(buildSearch());

    m_error = new ErrorBanner(this);
    m_offline = new OfflineBanner(this);
    m_approximate = new QLabel(this);
    m_approximate->setObjectName(u"branchesApproximate"_s);
    m_approximate->setProperty("status", u"waiting"_s);
    m_approximate->setWordWrap(true);
    m_approximate->setText(u"This list was saved on this computer for another page or search, so it may not match "
                           u"what you asked for."_s);
    m_approximate->hide();
    frame->addWidget(m_error);
    frame->addWidget(m_offline);
    frame->addWidget(m_approximate);

    auto *content = new QWidget(this);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    m_grid = new CardGrid(3, content);
    m_grid->setObjectName(u"branchGrid"_s);
    list->addWidget(m_grid);
    m_states = new ListStateStack(u"Loading campus branches…"_s, u"No campuses found"_s, QString(), content, this);
    frame->addWidget(m_states);
    m_pages = new Pagination(this);
    m_pages->setPageSizeChoiceVisible(true);
    m_pages->setState(m_pageNumber, 0, m_pageSize);
    frame->addWidget(m_pages);
    frame->addStretch();
    connect(m_pages, &Pagination::pageSizeChanged, this, [this](int size) { m_pageSize = size; });
    connect(m_pages, &Pagination::pageChanged, this, [this](int page) {
        m_pageNumber = page;
        startLoad(false);
    });

    m_searchPause->setSingleShot(true);
    m_searchPause->setInterval(searchPauseMs);
    // Each change of the text restarts the single-shot timer, so a search goes out once typing
    // rests. With a pause of 450 ms and keys at 0, 200 and 400 ms, one load starts at 850 ms.
    connect(m_search, &QLineEdit::textChanged, m_searchPause, qOverload<>(&QTimer::start));
    connect(m_searchPause, &QTimer::timeout, this, [this] {
        // A new search begins at page 1, since the page now shown, say 4, may not exist among the
        // new matches.
        m_pageNumber = 1;
        startLoad(false);
    });

    m_dialog = new BranchDialog(this);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_dialog}, [this](const QString &m) { showAlert(m); });
    // One form serves both cases, and the dialog tells which it is. An edit sends PUT to the
    // branch's own path and needs no school id. A new branch does need one, and without it the
    // error is put in the form before anything reaches the queue.
    connect(m_dialog, &BranchDialog::submitted, this, [this](const BranchForm &form) {
        if (m_dialog->isEdit()) {
            const QString id = m_dialog->branch().id;
            QCoro::connect(save(describedAs(descriptor(u"UPDATE"_s, u"PUT"_s, u"/branches/"_s + id,
                                                       updateBody(form, m_dialog->branch().description), id),
                                            u"Edit branch · "_s + form.branchName.simplified()),
                                true, u"Could not update branch."_s),
                           this, [] {});
            return;
        }
        const QString schoolId = schoolIdOf(m_context.school);
        if (schoolId.isEmpty()) {
            m_dialog->setError(u"No active school context found. Please re-login and try again."_s);
            return;
        }
        QCoro::connect(save(describedAs(descriptor(u"CREATE"_s, u"POST"_s, u"/branches"_s,
                                                   newBranchBody(form, schoolId), std::nullopt),
                                        u"New branch · "_s + form.branchName.simplified()),
                            true, u"Could not create branch."_s),
                       this, [] {});
    });

    // Drawn once before any answer. m_loading is still true from its initial value, so the empty
    // page is passed on as loading and not as a school without campuses.
    showPage();
    startLoad(false);
    refreshSummary();
    // This reload is quiet, so the cards stay in view while the new answer is on its way.
    ScreenFreshness::watch(this, m_context, {u"/branches"_s}, [this](ScreenFreshness::Reason) { startLoad(true); });
    // A write kept on this computer shows on the cards at once, and its mark goes when it is sent.
    if (m_context.queue)
        connect(m_context.queue, &MutationQueue::changed, this, [this] {
            // Queue changes that do not touch branches are ignored, and a load that has set
            // m_loading lays the queue itself when it ends. m_showsQueued covers the last step:
            // once the final waiting branch write has been sent the queue holds none, yet the
            // cards still carry its mark and must be drawn once more.
            const QList<QueuedMutation> &queue = m_context.queue->mutations();
            if (m_loading || (!m_showsQueued && std::none_of(queue.cbegin(), queue.cend(), changesBranches)))
                return;
            layQueued();
            showPage();
        });
}

// Creates the three total cards; showPage() fills in their figures. The two titled "(page)" are
// summed from the page in view, while the campus card counts the whole school when that count is
// known.
QWidget *BranchesScreen::buildTotals()
{
    auto *row = new QWidget(this);
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(16);
    m_campuses = new adminui::StatCard(u"building-2"_s, u"Operating Campuses"_s, row);
    m_students = new adminui::StatCard(u"graduation-cap"_s, u"Network Enrollment (page)"_s, row);
    m_staff = new adminui::StatCard(u"users"_s, u"Academic Faculty (page)"_s, row);
    m_students->setNote(u"Students across loaded campuses"_s);
    m_staff->setNote(u"Teachers and administrative personnel"_s);
    int column = 0;
    for (auto *card : {m_campuses, m_students, m_staff}) {
        grid->addWidget(card, 0, column);
        // column is raised here and not in the call above, so a card and its stretch go to the
        // same column. Equal stretch shares the spare width evenly.
        grid->setColumnStretch(column++, 1);
    }
    return row;
}

QWidget *BranchesScreen::buildSearch()
{
    auto *bar = new QFrame(this);
    bar->setProperty("card", true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    m_search = makeSearchField(u"branchSearch"_s, u"Search branches by campus name, code, state, or address..."_s, bar);
    m_showing = new QLabel(bar);
    m_showing->setObjectName(u"branchShowing"_s);
    m_showing->setProperty("cardMuted", true);
    layout->addWidget(m_search, 1);
    layout->addWidget(m_showing);
    return bar;
}

QString BranchesScreen::loadError() const
{
    return m_error->message();
}

QString BranchesScreen::showingText() const
{
    return m_showing->text();
}

// Looks at direct children alone, so a card has to sit in the grid itself to be found and not in a
// widget nested inside it.
QList<BranchCard *> BranchesScreen::cards() const
{
    return m_grid->findChildren<BranchCard *>(Qt::FindDirectChildrenOnly);
}

// The page with the writes kept on this computer laid over it, whether the service or the offline
// copy answered: a reload from the offline copy never hides what the user did.
void BranchesScreen::layQueued()
{
    // The queue may be null, and then the page shows the answer as it came.
    const QList<QueuedMutation> queue = m_context.queue ? m_context.queue->mutations() : QList<QueuedMutation>();
    m_showsQueued = std::any_of(queue.cbegin(), queue.cend(), branches::changesBranches);
    // Starts from m_answered and not from the branches now shown, so running this again after
    // another queue change does not lay the same write twice. withQueued() is also told whether
    // this is the first page and which search the answer belongs to.
    const QJsonArray laid =
        m_showsQueued ? branches::withQueued(m_answered, queue, m_pageNumber == 1, m_appliedSearch) : m_answered;
    // The list alone is replaced. m_page.total stays as the service gave it, and showPage()
    // depends on that for its counts and paging.
    m_page.branches.clear();
    for (const QJsonValue &v : laid)
        if (v.isObject())
            m_page.branches.append(Branch::fromJson(v.toObject()));
}

// Redraws from the stored state without asking the service, so it can follow any change of the
// page, the queue or the summary. New cards are made on each call, so a pointer taken from cards()
// should not be kept across one.
void BranchesScreen::showPage()
{
    m_grid->clear();
    for (const Branch &b : m_page.branches) {
        auto *card = new BranchCard(b, m_grid);
        connect(card, &BranchCard::editRequested, this, &BranchesScreen::openEdit);
        connect(card, &BranchCard::deleteRequested, this, &BranchesScreen::confirmDelete);
        connect(card, &BranchCard::makeMainRequested, this, &BranchesScreen::makeMain);
        m_grid->addCard(card);
    }
    // The wording follows the search this page answers, not the text now in the field, which may
    // already be ahead of it.
    m_states->emptyState()->setDescription(m_appliedSearch.isEmpty()
                                               ? u"This school has no additional branches configured yet."_s
                                               : u"No satellite branches match your search criteria."_s);
    m_states->setStateFor(m_loading, m_page.branches.isEmpty());
    // The counts are the service's; campuses still to be added are told apart.
    const qsizetype adding =
        std::count_if(m_page.branches.cbegin(), m_page.branches.cend(), [](const Branch &b) { return b.queuedCreate; });
    const QString waiting = adding > 0 ? u"%1 waiting to be added"_s.arg(adding) : QString();
    // With 9 campuses answered and 1 waiting to be added, the grid holds 10 cards and the text is
    // made from 10 - 1 = 9 and the service's total.
    m_showing->setText(branches::showingText(int(m_page.branches.size() - adding), m_page.total));
    // The campus card counts the school, not the page or the search: a search for "zz" leaves the
    // school with its campuses, and the main campus on another page is still not a satellite.
    if (m_summary) {
        m_campuses->setValue(QString::number(m_summary->total()));
        m_campuses->setNote(campusSplit(*m_summary) + (waiting.isEmpty() ? QString() : u" · "_s + waiting));
    } else {
        // Until a full count has been read, the page's total stands in for it, provided no search
        // narrows it and m_loading is off. With a search applied the total would count the matches
        // and not the school, so a dash is shown.
        m_campuses->setValue(m_appliedSearch.isEmpty() && !m_loading ? QString::number(m_page.total) : u"—"_s);
        m_campuses->setNote(waiting);
    }
    m_students->setValue(QString::number(pageSum(m_page.branches, true)));
    m_staff->setValue(QString::number(pageSum(m_page.branches, false)));
    m_pages->setState(m_pageNumber, m_page.total, m_pageSize);
}

// Starts the load and returns without waiting for the answer. The callback is empty because load()
// updates the screen itself.
void BranchesScreen::startLoad(bool quiet)
{
    QCoro::connect(load(quiet), this, [] {});
}

void BranchesScreen::syncQuietly()
{
    startLoad(true);
    // A sync renews the count as well, since the page load does not touch m_summary.
    refreshSummary();
}

void BranchesScreen::refreshSummary()
{
    QCoro::connect(loadSummary(), this, [] {});
}

// Reads the list from page 1 without the search text and counts the campuses here. The tickets are
// kept apart from those of load(), so turning a page does not cancel a running count and a new
// count does not drop a page.
QCoro::Task<void> BranchesScreen::loadSummary()
{
    QPointer<BranchesScreen> self(this);
    const quint64 ticket = m_summaryLoads.next();
    RequestOptions first = limitOf(100);
    first.params.prepend({u"page"_s, 1});
    const AllPages all = co_await readAllPages(m_context.api, u"/branches"_s, std::move(first), PageShape{});
    // self is tested first because m_summaryLoads belongs to the screen and is gone with it.
    if (!self || !m_summaryLoads.isLatest(ticket))
        co_return;
    // Only the whole list counts the school; a partial read or another request's stand-in would
    // give a wrong figure, so the card then keeps the last count it had.
    if (!all.error && all.complete && !all.offlineApproximate) {
        QList<Branch> branches;
        for (const QJsonValue &v : all.items)
            if (v.isObject())
                branches.append(Branch::fromJson(v.toObject()));
        m_summary = countCampuses(branches);
    }
    showPage();
}

// Fetches the page, page size and search that are current at the call. A loud load switches to the
// loading state. A quiet one leaves the cards up and disables the sync button, which the newest
// load enables again whichever kind it is.
QCoro::Task<void> BranchesScreen::load(bool quiet)
{
    QPointer<BranchesScreen> self(this);
    // A newer load (another page or search) makes this one's answer stale: it is dropped.
    const quint64 ticket = m_loads.next();
    // Taken before the wait, because the field can change meanwhile. m_appliedSearch later records
    // this text, the one the answer belongs to.
    const QString search = m_search->text().trimmed();
    m_error->clear();
    if (quiet) {
        m_sync->setEnabled(false);
    } else {
        m_loading = true;
        m_states->setState(ListStateStack::State::Loading);
    }
    RequestOptions options;
    options.params.append({u"page"_s, m_pageNumber});
    options.params.append({u"limit"_s, m_pageSize});
    if (!search.isEmpty())
        options.params.append({u"q"_s, search});
    const ApiResult result = co_await m_context.api->get(u"/branches"_s, std::move(options));
    if (!self)
        co_return;
    // A dropped load leaves m_loading and the sync button alone, as the newer load resets both
    // when it answers. If the search "no" got ticket 4 and "north" got 5, answer 4 is counted and
    // dropped whenever it arrives.
    if (!m_loads.isLatest(ticket)) {
        ++m_dropped;
        co_return;
    }
    m_loading = false;
    m_sync->setEnabled(true);
    m_appliedSearch = search;
    if (result) {
        const ApiResponse &response = result.response();
        m_page = pageFrom(response.data);
        // The raw array is kept beside the parsed page so that layQueued() can start over from it
        // each time the queue changes.
        m_answered = response.data.toObject().value("data"_L1).toArray();
        m_offline->setState(response.fromOfflineCache(), response.cachedAt());
        m_approximate->setVisible(response.fromOfflineCache() && response.offlineApproximate());
    } else {
        // Page, total and raw answer are emptied together. A leftover m_answered would let
        // layQueued() bring the old campuses back under the error message.
        m_page = BranchPage();
        m_answered = {};
        m_offline->setState(false);
        m_approximate->hide();
        m_error->setMessage(failureText(result.error(), u"Failed to load campus branches."_s));
    }
    // Laying comes before drawing, because showPage() reads the branches that layQueued()
    // rebuilds.
    layQueued();
    showPage();
    // Sent after a failed load as well; loadError() tells the two outcomes apart.
    Q_EMIT pageLoaded();
}

void BranchesScreen::openAdd()
{
    m_dialog->close();
    m_dialog->openForAdd();
}

void BranchesScreen::openEdit(const Branch &branch)
{
    // Closed first, so the form is opened anew even if it is still up for another branch.
    m_dialog->close();
    m_dialog->openForEdit(branch);
}

void BranchesScreen::confirmDelete(const Branch &branch)
{
    if (branch.isMainBranch)
        return; // the main campus is never deleted from here
    auto *box = new QMessageBox(QMessageBox::Question, u"Delete Branch"_s,
                                u"Delete \"%1\"? This cannot be undone."_s.arg(branch.branchName),
                                QMessageBox::Yes | QMessageBox::Cancel, this);
    box->setObjectName(u"deleteBranchConfirm"_s);
    // A branch name that contains markup characters is shown as it was typed.
    box->setTextFormat(Qt::PlainText);
    // Enter picks Cancel, so a deletion takes a deliberate choice.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Copied now, because open() returns at once and a reload may have replaced the branch by the
    // time the user answers.
    const QString id = branch.id;
    const QString words = u"Delete branch · "_s + branch.branchName.simplified();
    // Closing the box in any way other than Yes, Escape included, leaves the branch alone.
    connect(box, &QMessageBox::finished, this, [this, id, words, box] {
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            QCoro::connect(
                save(describedAs(descriptor(u"DELETE"_s, u"DELETE"_s, u"/branches/"_s + id, std::nullopt, id), words),
                     false, u"Could not delete this branch."_s),
                this, [] {});
    });
    box->open();
}

// Sends a PATCH without a payload; save() recognises that pair and gives the direct request an
// empty object as its body. A campus that is already the main one sends nothing.
void BranchesScreen::makeMain(const Branch &branch)
{
    if (branch.isMainBranch)
        return;
    QCoro::connect(save(describedAs(descriptor(u"UPDATE"_s, u"PATCH"_s, u"/branches/"_s + branch.id + u"/set-main"_s,
                                               std::nullopt, branch.id),
                                    u"Main campus · "_s + branch.branchName.simplified()),
                        false, u"Could not set main campus."_s),
                   this, [] {});
}

// Used for writes that have no form to show their error in, and for refusals the form hands over
// after it was closed.
void BranchesScreen::showAlert(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, u"Korvex"_s, message, QMessageBox::Ok, this);
    box->setObjectName(u"branchesAlert"_s);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Runs one write and reports its outcome through writeFinished(). The arguments are taken by value
// because the coroutine goes on after its caller has returned. fromDialog decides where an error
// goes: into the form, or into an alert box.
QCoro::Task<void> BranchesScreen::save(MutationDescriptor descriptor, bool fromDialog, QString fallback)
{
    QPointer<BranchesScreen> self(this);
    QPointer<BranchDialog> dialog = fromDialog ? m_dialog : nullptr;
    // The direct request sends an empty object where the queued entry keeps no payload.
    const bool emptyBody = descriptor.method == u"PATCH"_s && !descriptor.payload;
    if (dialog) {
        dialog->setError({});
        dialog->setSaving(true);
    }
    // Starts out as a failure just to hold a value; both branches below assign the real result.
    RunResult result{ApiError()};
    if (emptyBody) {
        // The path is copied into the lambda here, before the descriptor is moved into run()
        // below.
        MutationQueue::Send send = [api = m_context.api, path = descriptor.path](HeaderPairs headers) {
            RequestOptions options;
            options.headers = std::move(headers);
            return api->patch(path, QJsonValue(QJsonObject()), std::move(options));
        };
        result = co_await m_context.queue->run(std::move(descriptor), std::move(send));
    } else {
        result = co_await m_context.queue->run(std::move(descriptor));
    }
    if (!self)
        co_return;
    // dialog is null when the write did not come from the form, so the form's saving state is left
    // as it is.
    if (dialog)
        dialog->setSaving(false);
    if (!result) {
        const QString message = failureText(result.error(), fallback);
        if (dialog)
            dialog->setError(message);
        else
            showAlert(message);
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (dialog) {
        dialog->close();
        dialog->clearAfterSave();
    }
    // A write that is kept on this computer counts as a success too, and the reload then lays it
    // over the answer. The count is renewed because adding, deleting or changing the main campus
    // can alter it.
    startLoad(true);
    refreshSummary();
    Q_EMIT writeFinished(true);
}

// Uses the new width carried by the event: at 1000 pixels the grid has three columns, at 999 it
// has two.
void BranchesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Three cards to a row where they fit, two on a narrow window.
    m_grid->setColumns(event->size().width() >= 1000 ? 3 : 2);
}

} // namespace korvex
