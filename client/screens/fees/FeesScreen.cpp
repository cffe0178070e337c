/*
 * Runs the school fees page: two paged lists, the counters above them, and the dialogs for
 * creating a schedule, verifying a reference, reading a receipt and listing debtors. load() reads
 * schedules, payments and lookup names side by side; each reader stores its raw answer, fills its
 * model and refreshes the counters, and the models' resets redraw the lists. Schedules still in
 * the mutation queue are laid over the service's list and redrawn when the queue changes. Every
 * coroutine checks after a wait that the screen still exists, and most also hold a ticket so that
 * a late answer cannot overwrite a newer one.
 */
#include "FeesScreen.h"
#include "screens/finance-common/FinanceJson.h"

#include "DebtorsDialog.h"
#include "FeeDocuments.h"
#include "FeeModels.h"
#include "ReceiptDialog.h"
#include "ReceiptView.h"
#include "ScheduleDetailsDialog.h"
#include "ScheduleDialog.h"
#include "kit/ChoiceBar.h"
#include "kit/SearchField.h"
#include "kit/StatCard.h"
#include "screens/finance-common/FinanceTable.h"
#include "screens/finance-common/VerifyReferenceDialog.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/MutationQueue.h"
#include "data/Paging.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/PlainText.h"
#include "kit/PrintHost.h"
#include "kit/QueuedInList.h"
#include "kit/RemoteImageLoader.h"
#include "kit/SchoolName.h"
#include "kit/ViewPlace.h"
#include "shell/BusyButton.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Pairs of id and label in the order received. A value that is not an array gives an empty list,
// because toArray() then returns an empty array.
QList<QPair<QString, QString>> choicesOf(const QJsonValue &list, const QString &labelKey)
{
    QList<QPair<QString, QString>> out;
    for (const QJsonValue &v : list.toArray()) {
        const QJsonObject o = v.toObject();
        out.append({finance::textOf(o.value(u"_id"_s)), finance::textOf(o.value(labelKey))});
    }
    return out;
}

// Calls can be nested to rank several messages, as load() does to end with a general text when
// both readers left theirs empty.
QString firstFailure(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : a;
}

// Needs pages.error to be set, since it is dereferenced unchecked; both callers test it first. The
// service's own message is preferred to the client's.
QString loadFailure(const AllPages &pages)
{
    const ApiError &e = *pages.error;
    if (const QString m = e.serviceMessage(); !m.isEmpty())
        return m;
    return e.message;
}

} // namespace

void FeesScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"schoolfees"_s, u"payments"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new FeesScreen(context, parent); });
}

// The order of the steps matters. The models exist before the views that bind to them, and
// buildHeader() makes m_header and m_create before they are used. Dialogs come before
// connectDialogs(), and showView() and showCounts() need the tabs and cards. load() goes last
// because its first part runs at once and already touches the lists, the error banner and, through
// the lookups, the schedule dialog.
FeesScreen::FeesScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_transactions(new FeeTransactionModel(this)),
      m_schedules(new FeeScheduleModel(this))
{
    setObjectName(u"feesScreen"_s);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    buildHeader();
    frame->addWidget(m_header);
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    frame->addWidget(buildCounters());
    frame->addWidget(buildTabs());
    m_views = new QStackedWidget(this);
    m_views->addWidget(buildTransactionsView());
    m_views->addWidget(buildSchedulesView());
    frame->addWidget(m_views);
    frame->addStretch();

    m_scheduleDialog = new ScheduleDialog(this);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_scheduleDialog}, [this](const QString &m) { m_error->setMessage(m); });
    m_verifyDialog = new VerifyReferenceDialog(
        this, {u"Verify Payment Reference"_s, QString(), u"Paystack Transaction Reference *"_s, u"e.g. T123456789"_s,
               u"Verify Reference Status"_s, u"Verifying with Paystack..."_s, true});
    m_verifyDialog->setObjectName(u"verifyPaymentDialog"_s);
    m_receiptDialog = new ReceiptDialog(this);
    m_detailsDialog = new ScheduleDetailsDialog(this);
    connectDialogs();
    finance::plainLabelsUnder(this);
    finance::plainLabelsUnder(m_scheduleDialog);

    // The school store and the queue are optional: without them the period badge stays off and
    // schedules show just as the service sent them.
    if (m_context.school)
        connect(m_context.school, &SchoolStore::changed, this, &FeesScreen::showPeriodBadge);
    // A schedule created on this computer shows at once, and its mark goes when it is sent.
    if (m_context.queue)
        connect(m_context.queue, &MutationQueue::changed, this, [this] {
            showQueuedSchedules();
            showSchedules();
        });
    showPeriodBadge();
    showView(View::Transactions);
    showCounts();
    // This first load is not silent, so both lists show their loading state until it ends.
    // QCoro::connect lets the constructor go on without waiting for it.
    QCoro::connect(load(false), this, [] {});
    // A change under one of these paths triggers a silent reload, whatever the reason, which keeps
    // the current rows in view while it runs.
    ScreenFreshness::watch(this, m_context, {u"/schoolfees"_s, u"/payment"_s, u"/session"_s, u"/term"_s, u"/class"_s},
                           [this](ScreenFreshness::Reason) { refresh(); });
}

void FeesScreen::buildHeader()
{
    m_header = new PageHeader(u"wallet"_s, u"School Fees & Collections"_s,
                              u"Paystack collections, billing schedules, and reference verification"_s, this);
    using Kind = PageAction::Kind;
    m_refresh = m_header->addAction({Kind::Refresh, {}, {}, u"refreshFees"_s, u"Refresh fees data"_s});
    m_verify = m_header->addAction({Kind::Secondary, u"shield-check"_s, u"Verify Payment"_s, u"verifyPayment"_s});
    m_create = m_header->addAction({Kind::Primary, u"plus"_s, u"Create Fee Schedule"_s, u"createSchedule"_s});
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // The reload starts only if the button accepts the busy state, so a second click during a
        // load does nothing. load() ends that state when the latest load finishes.
        if (busybutton::start(m_refresh))
            refresh();
    });
    connect(m_verify, &QPushButton::clicked, this, &FeesScreen::openVerifyDialog);
    connect(m_create, &QPushButton::clicked, this, &FeesScreen::openScheduleDialog);
}

// Builds the cards without figures; showCounts() fills them, and showQueuedSchedules() adds the
// line under the schedule card.
QWidget *FeesScreen::buildCounters()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_revenueCard = new StatCard(u"Total Revenue Collected"_s, u"banknote"_s, row);
    m_revenueCard->setObjectName(u"revenueCard"_s);
    m_countCard = new StatCard(u"Transactions Recorded"_s, u"receipt"_s, row);
    m_countCard->setObjectName(u"transactionsCard"_s);
    m_scheduleCard = new StatCard(u"Active Billing Schedules"_s, u"calendar"_s, row);
    m_scheduleCard->setObjectName(u"schedulesCard"_s);
    for (StatCard *c : {m_revenueCard, m_countCard, m_scheduleCard})
        layout->addWidget(c, 1);
    return row;
}

QWidget *FeesScreen::buildTabs()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_transactionsTab = new QPushButton(row);
    m_transactionsTab->setObjectName(u"transactionsView"_s);
    m_schedulesTab = new QPushButton(row);
    m_schedulesTab->setObjectName(u"schedulesView"_s);
    // Checkable so that the open list is marked; showView() sets both checks itself, whichever way
    // the view was changed.
    for (QPushButton *b : {m_transactionsTab, m_schedulesTab}) {
        b->setCheckable(true);
        b->setProperty("secondary", true);
        layout->addWidget(b);
    }
    choicebar::join({m_transactionsTab, m_schedulesTab});
    // The stretch pushes the debtors button to the far end, apart from the two tabs.
    layout->addStretch();
    // Beside the two lists it is worked out from, where the header's actions leave it room at 1024 wide.
    m_debtors = new QPushButton(icon(u"users"_s), u"Debtors List"_s, row);
    m_debtors->setObjectName(u"openDebtors"_s);
    m_debtors->setProperty("secondary", true);
    layout->addWidget(m_debtors);
    connect(m_debtors, &QPushButton::clicked, this, &FeesScreen::openDebtors);
    connect(m_transactionsTab, &QPushButton::clicked, this, [this] { showView(View::Transactions); });
    connect(m_schedulesTab, &QPushButton::clicked, this, [this] { showView(View::Schedules); });
    return row;
}

QWidget *FeesScreen::buildTransactionsView()
{
    QVBoxLayout *layout = nullptr;
    auto *page = listCard(this, &layout, 12);
    auto *bar = new QHBoxLayout;
    m_search = makeSearchField(u"feeSearch"_s, u"Search reference or student..."_s, page);
    auto *statusLabel = new QLabel(u"Status:"_s, page);
    statusLabel->setProperty("fieldLabel", true);
    m_status = new QComboBox(page);
    m_status->setObjectName(u"feeStatus"_s);
    // The data of each entry is what the model compares with a payment's status, so it must be
    // spelled as the service spells it. The label is what the user reads and what the printed
    // filter line repeats.
    m_status->addItem(u"All Statuses"_s, FeeTransactionModel::kAllStatuses);
    m_status->addItem(u"Successful"_s, u"successful"_s);
    m_status->addItem(u"Pending"_s, u"pending"_s);
    m_status->addItem(u"Cancelled"_s, u"cancelled"_s);
    statusLabel->setBuddy(m_status);
    bar->addWidget(m_search, 1);
    bar->addWidget(statusLabel);
    bar->addWidget(m_status);
    layout->addLayout(bar);

    QVBoxLayout *contentLayout = nullptr;
    QWidget *content = listContent(page, &contentLayout);
    m_transactionTable = new FinanceTableView(content);
    m_transactionTable->setObjectName(u"transactionTable"_s);
    m_transactionTable->setModel(m_transactions);
    m_transactionTable->setActionColumn(FeeTransactionModel::ReceiptColumn);
    m_transactionTable->horizontalHeader()->resizeSection(FeeTransactionModel::ReferenceColumn, 150);
    m_transactionTable->horizontalHeader()->resizeSection(FeeTransactionModel::StudentColumn, 200);
    m_transactionTable->horizontalHeader()->resizeSection(FeeTransactionModel::SectionTermColumn, 170);
    m_transactionTable->horizontalHeader()->resizeSection(FeeTransactionModel::AmountColumn, 100);
    m_transactionTable->horizontalHeader()->resizeSection(FeeTransactionModel::DateColumn, 95);
    m_transactionTable->horizontalHeader()->resizeSection(FeeTransactionModel::StatusColumn, 105);
    // On a narrow window the section and term, then the status, give way (the receipt shows both,
    // and the status choice filters by it): the reference, the student, the amount, the date and the
    // receipt stay in view.
    m_transactionTable->setColumnsThatGiveWay(
        {FeeTransactionModel::SectionTermColumn, FeeTransactionModel::StatusColumn});
    m_transactionPages = new Pagination(content);
    m_transactionPages->setPageSizeChoiceVisible(true);
    contentLayout->addWidget(m_transactionTable);
    contentLayout->addWidget(m_transactionPages);
    // The table and its pagination sit together in `content`, which the state stack swaps with the
    // loading and empty messages; the search bar is outside it and stays usable.
    m_transactionStates = new ListStateStack(u"Loading school fees data…"_s, u"No payment transactions yet"_s,
                                             QString(), content, page);
    layout->addWidget(m_transactionStates);

    connect(m_search, &QLineEdit::textChanged, m_transactions, &FeeTransactionModel::setSearch);
    // Connected after the entries were added, so filling the box does not run the filter. The
    // first entry, All Statuses, agrees with the model's starting status.
    connect(m_status, &QComboBox::currentIndexChanged, this,
            [this](int) { m_transactions->setStatus(m_status->currentData().toString()); });
    // The model holds the truth about page, size and matches. The pagination passes the user's
    // wishes to it, and after a reset showTransactions() copies the model's state back to the
    // pagination.
    connect(m_transactions, &QAbstractItemModel::modelReset, this, &FeesScreen::showTransactions);
    connect(m_transactionPages, &Pagination::pageSizeChanged, m_transactions, &FeeTransactionModel::setPageSize);
    connect(m_transactionPages, &Pagination::pageChanged, m_transactions, &FeeTransactionModel::setPage);
    // The row counts within the page on screen, which is also how transactionAt() reads it in
    // openReceipt().
    connect(m_transactionTable, &FinanceTableView::actionRequested, this, [this](int row, int) { openReceipt(row); });
    return page;
}

QWidget *FeesScreen::buildSchedulesView()
{
    QVBoxLayout *layout = nullptr;
    auto *page = listCard(this, &layout);
    QVBoxLayout *contentLayout = nullptr;
    QWidget *content = listContent(page, &contentLayout);
    m_scheduleTable = new FinanceTableView(content);
    m_scheduleTable->setObjectName(u"scheduleTable"_s);
    m_scheduleTable->setModel(m_schedules);
    m_scheduleTable->setActionColumn(FeeScheduleModel::ActionColumn);
    m_scheduleTable->horizontalHeader()->resizeSection(FeeScheduleModel::SectionColumn, 170);
    m_scheduleTable->horizontalHeader()->resizeSection(FeeScheduleModel::SessionTermColumn, 150);
    m_scheduleTable->horizontalHeader()->resizeSection(FeeScheduleModel::FeeColumn, 120);
    m_scheduleTable->horizontalHeader()->resizeSection(FeeScheduleModel::PenaltyColumn, 110);
    m_scheduleTable->horizontalHeader()->resizeSection(FeeScheduleModel::DueColumn, 110);
    m_scheduleTable->horizontalHeader()->resizeSection(FeeScheduleModel::StatusColumn, 100);
    // On a narrow window the late penalty, then the due date, give way (the schedule's details show
    // both): the section, its term, the fee, the status and the action stay in view.
    m_scheduleTable->setColumnsThatGiveWay({FeeScheduleModel::PenaltyColumn, FeeScheduleModel::DueColumn});
    m_schedulePages = new Pagination(content);
    m_schedulePages->setPageSizeChoiceVisible(true);
    contentLayout->addWidget(m_scheduleTable);
    contentLayout->addWidget(m_schedulePages);
    // Unlike the payments' empty state, this one carries a hint, as schedules are created on this
    // screen.
    m_scheduleStates = new ListStateStack(u"Loading school fees data…"_s, u"No fee schedules yet"_s,
                                          u"Create a billing schedule for a section/term/session."_s, content, page);
    layout->addWidget(m_scheduleStates);
    // Works like the payments list: page and size requests go to the model, and its reset brings
    // the result back through showSchedules().
    connect(m_schedules, &QAbstractItemModel::modelReset, this, &FeesScreen::showSchedules);
    connect(m_schedulePages, &Pagination::pageSizeChanged, m_schedules, &FeeScheduleModel::setPageSize);
    connect(m_schedulePages, &Pagination::pageChanged, m_schedules, &FeeScheduleModel::setPage);
    connect(m_scheduleTable, &FinanceTableView::actionRequested, this,
            [this](int row, int) { openScheduleDetails(row); });
    return page;
}

// Wires the dialogs made in the constructor, so it must run after them and only once. The debtors
// dialog is made on first use and wired in openDebtors().
void FeesScreen::connectDialogs()
{
    // The coroutine takes its own copy of the schedule. The signal's reference may be gone by the
    // time the request returns. The same holds for the reference text passed to verify().
    connect(m_scheduleDialog, &ScheduleDialog::submitted, this,
            [this](const QJsonObject &schedule) { QCoro::connect(saveSchedule(schedule), this, [] {}); });
    connect(m_verifyDialog, &VerifyReferenceDialog::verifyRequested, this,
            [this](const QString &reference) { QCoro::connect(verify(reference), this, [] {}); });
    // A receipt answer that arrives after its dialog closed is not shown.
    connect(m_receiptDialog, &Modal::closed, this, [this] { m_receiptGuard.next(); });
    connect(m_receiptDialog, &ReceiptDialog::printRequested, this, &FeesScreen::printReceipt);
    // A check still running when its dialog closes is not shown in the next one.
    connect(m_verifyDialog, &Modal::closed, this, [this] {
        // With its ticket invalid, a running verify() returns before it reaches its own
        // setBusy(false). The busy state is therefore cleared here, or the dialog would still be
        // locked when next opened.
        m_verifyGuard.invalidate();
        m_verifyDialog->setBusy(false);
    });
}

QString FeesScreen::loadError() const
{
    return m_error->message();
}

// Sums all loaded payments, not the filtered ones, so a search or status choice leaves the figure
// unchanged.
Kobo FeesScreen::revenue() const
{
    return fees::revenue(m_transactions->transactions());
}

QString FeesScreen::revenueText() const
{
    return m_revenueCard->figure();
}

QString FeesScreen::revenueNote() const
{
    return m_revenueCard->foot();
}

QString FeesScreen::transactionsCountText() const
{
    return m_countCard->figure();
}

QString FeesScreen::schedulesCountText() const
{
    return m_scheduleCard->figure();
}

// Runs at start and whenever the school store changes. Without a store, or with neither name
// known, the badge is removed. With one name missing a dash takes its place, for example
// "2024/2025 • —".
void FeesScreen::showPeriodBadge()
{
    if (!m_context.school) {
        m_header->setBadgeWidget(nullptr);
        return;
    }
    const auto &state = m_context.school->state();
    const QString session = state.currentSession.value_or(QString());
    const QString term = state.currentTerm.value_or(QString());
    if (session.isEmpty() && term.isEmpty()) {
        m_header->setBadgeWidget(nullptr);
        return;
    }
    // The period's names come from the service: shown as plain text, in the header's badge style.
    QLabel *badge = plainLabel((session.isEmpty() ? u"—"_s : session) + u" • "_s + (term.isEmpty() ? u"—"_s : term));
    badge->setObjectName(u"pageHeaderBadge"_s);
    m_header->setBadgeWidget(badge);
}

// The indexes 0 and 1 follow the order in which the constructor added the two views to the stack.
// m_view also decides which list exportList() writes, and the create button is offered only beside
// the schedules.
void FeesScreen::showView(View view)
{
    m_view = view;
    m_views->setCurrentIndex(view == View::Transactions ? 0 : 1);
    m_transactionsTab->setChecked(view == View::Transactions);
    m_schedulesTab->setChecked(view == View::Schedules);
    m_create->setVisible(view == View::Schedules);
}

// Called after either list changes. It counts the complete lists, without the search and status
// filter, so the tab figures can be higher than the number of rows that match.
void FeesScreen::showCounts()
{
    const int transactions = int(m_transactions->transactions().size());
    const int schedules = int(m_schedules->schedules().size());
    m_revenueCard->setFigure(formatNairaKobo(revenue()));
    QString note;
    // One note at most, and the device's copy comes first. A partial read says, for example,
    // "Covers 400 of 950 payments"; with a complete read the note is empty and clears an earlier
    // one.
    if (m_transactionsFromDevice)
        note = u"Covers the payments saved on this computer; connect to include every payment."_s;
    else if (!m_transactionsComplete)
        note = u"Covers %1 of %2 payments; the rest could not be read."_s.arg(transactions).arg(m_transactionsTotal);
    m_revenueCard->setFoot(note);
    m_countCard->setFigure(u"%1 Payments"_s.arg(transactions));
    m_scheduleCard->setFigure(u"%1 Section Schedules"_s.arg(fees::activeCount(m_schedules->schedules())));
    // In a button text "&&" shows one ampersand; a single "&" would be taken as a keyboard
    // shortcut mark.
    m_transactionsTab->setText(u"Payment Transactions && Collections (%1)"_s.arg(transactions));
    m_schedulesTab->setText(u"Fee Billing Schedules (%1)"_s.arg(schedules));
}

void FeesScreen::showTransactions()
{
    // Emptiness is judged on the full list, so a search without matches does not claim that there
    // are no payments yet. The pagination below gets the count of matches instead.
    m_transactionStates->setStateFor(m_loading, m_transactions->transactions().isEmpty());
    m_transactionPages->setState(m_transactions->page(), m_transactions->matchCount(), m_transactions->pageSize());
    m_transactionTable->updateGeometry();
}

void FeesScreen::showSchedules()
{
    m_scheduleStates->setStateFor(m_loading, m_schedules->schedules().isEmpty());
    // Schedules have no filter, so the size of the whole list is the count to page through.
    m_schedulePages->setState(m_schedules->page(), int(m_schedules->schedules().size()), m_schedules->pageSize());
    m_scheduleTable->updateGeometry();
}

// Reloads without the loading state, so the rows stay visible until the new answers arrive.
void FeesScreen::refresh()
{
    QCoro::connect(load(true), this, [] {});
}

QCoro::Task<void> FeesScreen::load(bool silent)
{
    // The screen can be destroyed while a request is out. The QPointer turns null then, and no
    // member may be touched after a wait before it has been tested.
    QPointer<FeesScreen> self(this);
    // A newer load() makes this ticket stale. Only the latest one may report errors, end the
    // loading state and emit loaded().
    const quint64 ticket = m_loadGuard.next();
    if (!silent) {
        m_loading = true;
        showTransactions();
        showSchedules();
    }
    m_error->clear();
    // Not waited for: names for the form and for queued schedules must not hold up the two lists,
    // and a failed lookup raises no error here.
    QCoro::connect(loadLookups(), this, [] {});
    // QCoro tasks start when they are called, so both requests are under way before the first
    // wait, and the load takes about as long as the slower one.
    auto schedules = loadSchedules();
    auto transactions = loadTransactions();
    const ListLoad s = co_await schedules;
    if (!self)
        co_return;
    const ListLoad t = co_await transactions;
    // The ticket is tested once both have ended. The readers have their own guards, so their rows
    // are already shown even if this load has been overtaken.
    if (!self || !m_loadGuard.isLatest(ticket))
        co_return;
    // One message for the whole load: the schedules' failure first, then the payments', then the
    // general text. A list that was read well stays on screen beside it.
    if (!s.ok || !t.ok)
        m_error->setMessage(firstFailure(firstFailure(s.error, t.error), u"Failed to load school fees data."_s));
    m_loading = false;
    busybutton::stop(m_refresh);
    showTransactions();
    showSchedules();
    Q_EMIT loaded();
}

QCoro::Task<FeesScreen::ListLoad> FeesScreen::loadSchedules()
{
    QPointer<FeesScreen> self(this);
    // A guard of its own, because reloadSchedules() calls this outside load().
    const quint64 ticket = m_scheduleGuard.next();
    PageShape shape;
    shape.listKey = u"schoolFeess"_s;
    const AllPages pages = co_await readAllPages(m_context.api, u"/schoolfees"_s, limitOf(100), shape);
    // An overtaken read reports success with no message: the newer read speaks for the list, and
    // an error from the old one would mislead.
    if (!self || !m_scheduleGuard.isLatest(ticket))
        co_return ListLoad{true, {}};
    // The service's rows are kept raw, so a queue change or late lookup names can rebuild the list
    // without a new request. openDebtors() relies on them too. After an error the array is empty.
    m_rawSchedules = pages.error ? QJsonArray() : pages.items;
    showQueuedSchedules();
    Q_EMIT schedulesLoaded();
    co_return pages.error ? ListLoad{false, loadFailure(pages)} : ListLoad{true, {}};
}

// Rebuilds the schedule rows from the last answer plus the queue's pending writes. It runs after a
// read, after a queue change and after the lookups. It starts from m_rawSchedules each time, so
// marks of writes that have been sent do not linger.
void FeesScreen::showQueuedSchedules()
{
    static const queuedinlist::Endpoint endpoint(u"/schoolfees"_s, {u"/schoolfees/create"_s});
    const QJsonArray laid = m_context.queue
                                ? queuedinlist::overlay(m_rawSchedules, m_context.queue->mutations(), endpoint)
                                : m_rawSchedules;
    QList<FeeSchedule> list;
    list.reserve(laid.size());
    int waiting = 0;
    for (const QJsonValue &v : laid) {
        // Works on a copy, so the raw answer keeps its ids. An id that m_lookupNames does not know
        // yet yields an empty name, which the record shows as a dash until loadLookups() calls
        // this method again.
        QJsonObject o = v.toObject();
        // A schedule made here names its section, session and term by id; the row shows their names.
        for (const auto &[key, nameKey] : {std::pair{u"session"_s, u"session"_s}, std::pair{u"term"_s, u"term"_s},
                                           std::pair{u"section"_s, u"name"_s}})
            if (const QJsonValue id = o.value(key); id.isString())
                o.insert(key, QJsonObject{{u"_id"_s, id}, {nameKey, m_lookupNames.value(id.toString())}});
        // Counts new schedules that can still be sent: with three queued creations of which one
        // was refused, the card says "2 new schedules waiting to sync".
        for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(o))
            waiting += w.kind == queuedinlist::Waiting::Kind::Create && !w.refused() ? 1 : 0;
        list.append(FeeSchedule::fromJson(o));
    }
    // The place in the table is recorded before the rows are replaced and restored right after, so
    // a background update does not throw the reader back to the top.
    const ViewPlace place(m_scheduleTable);
    m_schedules->setSchedules(std::move(list));
    place.restore();
    showCounts();
    m_scheduleCard->setFoot(waiting > 0 ? (waiting == 1 ? u"1 new schedule waiting to sync"_s
                                                        : u"%1 new schedules waiting to sync"_s.arg(waiting))
                                        : QString());
}

// Follows the same pattern as loadSchedules(): own guard, quiet return when overtaken, empty list
// on error. It also records how far the payments can be trusted as a total.
QCoro::Task<FeesScreen::ListLoad> FeesScreen::loadTransactions()
{
    QPointer<FeesScreen> self(this);
    const quint64 ticket = m_transactionGuard.next();
    PageShape shape;
    shape.listKey = u"data"_s;
    const AllPages pages =
        co_await readAllPages(m_context.api, u"/payment/get-all-school-fees-transaction"_s, limitOf(200), shape);
    if (!self || !m_transactionGuard.isLatest(ticket))
        co_return ListLoad{true, {}};
    QList<FeeTransaction> list;
    if (!pages.error) {
        list.reserve(pages.items.size());
        for (const QJsonValue &v : pages.items)
            list.append(FeeTransaction::fromJson(v.toObject()));
    }
    // Kept raw for the debtors calculation, which works on the JSON rather than on the table's
    // records.
    m_rawTransactions = pages.error ? QJsonArray() : pages.items;
    // An error counts as complete on purpose of the note: the banner reports the failure, and
    // showCounts() then adds no "Covers x of y" line. These flags must be set before showCounts()
    // runs below.
    m_transactionsComplete = pages.error || pages.complete;
    m_transactionsFromDevice = !pages.error && pages.fromOfflineCache;
    m_transactionsTotal = 0;
    if (!pages.error && !pages.complete) {
        // The total comes from the pagination block of the first page and is needed only for a
        // partial read. It is raised to the number of rows read if smaller: 400 rows and a stated
        // total of 350 give 400.
        const QJsonValue meta = json::member(json::payload(pages.firstPayload), u"pagination"_s);
        m_transactionsTotal = int(json::toNumber(json::member(meta, u"total"_s)));
        if (m_transactionsTotal < list.size())
            m_transactionsTotal = int(list.size());
    }
    m_transactions->setTransactions(std::move(list));
    showCounts();
    Q_EMIT transactionsLoaded();
    co_return pages.error ? ListLoad{false, loadFailure(pages)} : ListLoad{true, {}};
}

QCoro::Task<void> FeesScreen::loadLookups()
{
    QPointer<FeesScreen> self(this);
    // All three requests are made before the first wait, then handled in a fixed order. Each one
    // stands alone, so a failed answer leaves its choices as they were and the others still apply.
    auto sessions = m_context.api->get(u"/session"_s, limitOf(100));
    auto terms = m_context.api->get(u"/term"_s, limitOf(100));
    auto sections = m_context.api->get(u"/section"_s, limitOf(100));
    const ApiResult s = co_await sessions;
    if (!self)
        co_return;
    // An approximate answer is passed over, which keeps the choices already in the form.
    if (s && !isApproximateAnswer(s))
    {
        if (m_context.school)
            m_scheduleDialog->setCurrentPeriod(m_context.school->state().currentSession,
                                               m_context.school->state().currentTerm);
        const auto choices = choicesOf(json::member(s.response().data, u"sessions"_s), u"session"_s);
        // Sessions, terms and sections share one map from id to name; showQueuedSchedules() looks
        // all three up there.
        for (const auto &[id, name] : choices)
            m_lookupNames.insert(id, name);
        m_scheduleDialog->setSessions(choices);
    }
    const ApiResult t = co_await terms;
    if (!self)
        co_return;
    if (t && !isApproximateAnswer(t)) {
        const QList<PeriodTerm> list = PeriodChoices::termsFrom(json::member(t.response().data, u"terms"_s));
        for (const PeriodTerm &term : list)
            m_lookupNames.insert(term.id, term.name);
        m_scheduleDialog->setTermList(list);
    }
    const ApiResult c = co_await sections;
    if (!self)
        co_return;
    if (c && !isApproximateAnswer(c)) {
        const auto choices = choicesOf(json::member(c.response().data, u"sections"_s), u"name"_s);
        for (const auto &[id, name] : choices)
            m_lookupNames.insert(id, name);
        m_scheduleDialog->setSections(choices);
    }
    // Schedules made here and not yet sent are named by these.
    showQueuedSchedules();
}

// Refreshes one list after a save, without load()'s error banner or loading state; the outcome of
// the read is ignored.
QCoro::Task<void> FeesScreen::reloadSchedules()
{
    QPointer<FeesScreen> self(this);
    co_await loadSchedules();
    if (self)
        showSchedules();
}

// The payments' counterpart, used after a verification the service has answered.
QCoro::Task<void> FeesScreen::reloadTransactions()
{
    QPointer<FeesScreen> self(this);
    co_await loadTransactions();
    if (self)
        showTransactions();
}

void FeesScreen::openScheduleDialog()
{
    // Set on each opening, so the form starts at the current period even if another was chosen
    // last time.
    m_scheduleDialog->periods()->chooseCurrent();
    m_scheduleDialog->open();
}

void FeesScreen::openVerifyDialog()
{
    m_verifyDialog->open();
}

void FeesScreen::openScheduleDetails(int row)
{
    // The row may no longer have a record, so the pointer is tested before use.
    const FeeSchedule *s = m_schedules->scheduleAt(row);
    if (!s)
        return;
    m_detailsDialog->setSchedule(*s);
    m_detailsDialog->open();
}

// Sends the new schedule through the mutation queue rather than straight to the API. On failure
// the form stays open with its entries and the error; on success it closes, is cleared, and the
// list is read again.
QCoro::Task<void> FeesScreen::saveSchedule(QJsonObject schedule)
{
    QPointer<FeesScreen> self(this);
    m_scheduleDialog->setBusy(true);
    m_scheduleDialog->setError({});
    MutationDescriptor d;
    d.feature = u"fees"_s;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    // The same path is named by the endpoint in showQueuedSchedules(); the two have to change
    // together for queued creations to be recognised in the list.
    d.path = u"/schoolfees/create"_s;
    d.payload = schedule;
    {
        // A short description of the write, joined from the parts that are present. Without a
        // readable amount or a due date it is just "Fee schedule".
        QStringList words{u"Fee schedule"_s};
        if (const std::optional<Kobo> amount = koboFromJson(schedule.value(u"amount"_s)))
            words.append(formatNairaKobo(*amount));
        if (const QString due = schedule.value(u"closeDate"_s).toString(); !due.isEmpty())
            words.append(u"due "_s + due);
        d.displaySnapshot = snapshotSaying(words.join(u" · "_s));
    }
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    m_scheduleDialog->setBusy(false);
    if (!result) {
        m_scheduleDialog->setError(errorText(result.error(), u"Could not create fee schedule."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    m_scheduleDialog->close();
    // Reached only after success, so a refused form is not emptied and can be corrected and sent
    // again.
    m_scheduleDialog->clearAfterSave();
    QCoro::connect(reloadSchedules(), this, [] {});
    Q_EMIT writeFinished(true);
}

// Asks the service about one reference and shows the outcome in the dialog. A new check or closing
// the dialog makes the ticket stale, and the late answer is then dropped without a signal.
QCoro::Task<void> FeesScreen::verify(QString reference)
{
    QPointer<FeesScreen> self(this);
    const quint64 ticket = m_verifyGuard.next();
    m_verifyDialog->setBusy(true);
    RequestOptions options;
    options.params.append({u"reference"_s, reference});
    // The answer is about this reference now; a copy kept for another request would be a lie.
    options.bypassCache = true;
    const ApiResult result = co_await m_context.api->get(u"/payment/verify-paystack-payment"_s, options);
    if (!self || !m_verifyGuard.isLatest(ticket))
        co_return;
    m_verifyDialog->setBusy(false);
    const fees::Verification v = fees::verificationOf(result);
    using Tone = VerifyReferenceDialog::Tone;
    // NotChecked maps to the waiting tone, not the bad one, because nothing is known about the
    // payment yet.
    const Tone tone = v.kind == fees::Verification::Kind::Verified ? Tone::Good
                      : v.kind == fees::Verification::Kind::Failed ? Tone::Bad
                                                                   : Tone::Waiting;
    m_verifyDialog->showResult(tone, v.title(), v.message);
    // The service answered, so the payment's status may have changed.
    if (v.kind != fees::Verification::Kind::NotChecked)
        QCoro::connect(reloadTransactions(), this, [] {});
    Q_EMIT verificationFinished();
}

void FeesScreen::openReceipt(int row)
{
    const FeeTransaction *t = m_transactions->transactionAt(row);
    // Other payments have no receipt. Their cell is blank, but the action can still arrive for
    // such a row, so it is tested here as well.
    if (!t || !t->isSuccessful())
        return;
    // Stays a null value when no user is known; FeeReceipt::fallback() then leaves the school
    // fields empty.
    QJsonValue school;
    if (m_context.session && m_context.session->state().user)
        school = m_context.session->state().user->value(u"school"_s);
    const FeeReceipt fallback = FeeReceipt::fallback(*t, school);
    // Taken before the dialog opens and handed on to the receipt and logo requests. Opening
    // another receipt or closing the dialog makes it stale for both.
    const quint64 ticket = m_receiptGuard.next();
    m_receiptDialog->showLoading(fallback);
    m_receiptDialog->open();
    // The fallback and the id are copied into the coroutine, so a reload that replaces the model's
    // records meanwhile does no harm.
    QCoro::connect(fetchReceipt(fallback, t->id, ticket), this, [] {});
}

// Replaces the loading view with the service's receipt, or with the row's own data when the answer
// failed or was approximate.
QCoro::Task<void> FeesScreen::fetchReceipt(FeeReceipt fallback, QString id, quint64 ticket)
{
    QPointer<FeesScreen> self(this);
    const ApiResult result = co_await m_context.api->get(u"/payment/receipt/"_s + id, RequestOptions());
    if (!self || !m_receiptGuard.isLatest(ticket))
        co_return;
    // Another receipt's copy is never shown as this one.
    if (!result || isApproximateAnswer(result)) {
        m_receiptDialog->showSavedCopy(fallback);
    } else {
        m_receiptDialog->showReceipt(FeeReceipt::merged(fallback, json::member(result.response().data, u"data"_s)));
    }
    // Read back from the view, so it is the logo of whichever receipt is now shown, the service's
    // or the fallback.
    const QString logo = m_receiptDialog->view()->receipt().logo;
    if (!logo.isEmpty() && m_context.images)
        QCoro::connect(fetchLogo(logo, ticket), this, [] {});
    // Does not wait for the logo, which is added later if it arrives.
    Q_EMIT receiptFinished();
}

QCoro::Task<void> FeesScreen::fetchLogo(QString url, quint64 ticket)
{
    QPointer<FeesScreen> self(this);
    RemoteImageLoader *images = m_context.images;
    const QImage image = co_await images->load(QUrl(url));
    // Shares the receipt's ticket, so a slow logo cannot land on another receipt opened in the
    // meantime.
    if (!self || !m_receiptGuard.isLatest(ticket))
        co_return;
    m_receiptDialog->setLogo(image);
}

void FeesScreen::openDebtors()
{
    // Made on first use and kept. The connections belong inside this block: made on every opening,
    // one click would print or export several times.
    if (!m_debtorsDialog) {
        m_debtorsDialog = new DebtorsDialog(this);
        connect(m_debtorsDialog, &DebtorsDialog::printRequested, this, [this] {
            const PrintDocument doc = m_debtorsDialog->document();
            if (m_context.printer)
                m_context.printer->printDocument(doc);
            else
                printDocumentJob(doc);
        });
        connect(m_debtorsDialog, &DebtorsDialog::exportRequested, this, [this] {
            const fileDialogs::SaveOutcome outcome =
                exportWorkbook(debtors::workbookRows(m_debtorsDialog->model()->result()), debtors::kSheetName,
                               u"Korvex_Debtors_"_s + m_debtorsDialog->choiceText() + u".xlsx"_s, m_debtorsDialog,
                               debtors::workbookKinds());
            // Only a failed save is reported; other outcomes, such as a cancelled one, pass
            // without a message.
            if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
                m_error->setMessage(outcome.error);
        });
    }
    // Set on each opening, as the dialog outlives changes to the school's name.
    m_debtorsDialog->setSchoolName(schoolNameFor(m_context.session, m_context.school));
    // Shown before the students are read; loadDebtorStudents() passes the data in when they
    // arrive.
    m_debtorsDialog->show();
    QCoro::connect(loadDebtorStudents(), this, [] {});
}

QCoro::Task<void> FeesScreen::loadDebtorStudents()
{
    QPointer<FeesScreen> self(this);
    // The students go out exactly as the prefetch asks for them, so the device's copy answers offline.
    RequestOptions options;
    options.params.append({u"limit"_s, 500});
    PageShape shape;
    shape.listKey = u"students"_s;
    const AllPages pages = co_await readAllPages(m_context.api, u"/student"_s, options, shape);
    // The dialog is tested as well as the screen, since the sources are of no use without it.
    if (!self || !m_debtorsDialog)
        co_return;
    DebtorsDialog::Sources sources;
    // Taken after the wait, so they are the newest answers held at that moment. These are the
    // service's rows alone: schedules still in the queue are not part of the calculation.
    sources.schedules = m_rawSchedules;
    sources.transactions = m_rawTransactions;
    sources.students = pages.error ? QJsonArray() : pages.items;
    // Here an error counts as incomplete, so an empty student list after a failure is not
    // presented as the full one.
    sources.studentsComplete = !pages.error && pages.complete;
    // One list from the device's copy is enough to mark the whole result as worked out from saved
    // data.
    sources.fromDevice = m_transactionsFromDevice || pages.fromOfflineCache;
    sources.asOf = QDateTime::currentDateTime();
    m_debtorsDialog->setSources(std::move(sources));
    Q_EMIT debtorsReady();
}

void FeesScreen::printTransactions()
{
    // Prints all matches on every page, not just the page in view, and names the filter with the
    // label the user chose.
    const PrintDocument doc =
        feedocs::transactionsDocument(m_transactions->listed(), schoolNameFor(m_context.session, m_context.school),
                                      feedocs::filterText(m_transactions->search(), m_status->currentText()));
    if (m_context.printer)
        m_context.printer->printDocument(doc);
    else
        printDocumentJob(doc);
}

void FeesScreen::exportList()
{
    // The open view decides what is written: the schedules without a filter, queued ones included,
    // or the payments that pass the current filter, on all pages.
    const fileDialogs::SaveOutcome outcome =
        m_view == View::Schedules
            ? exportWorkbook(feedocs::scheduleRows(m_schedules->schedules()), feedocs::kSchedulesSheet,
                             feedocs::kSchedulesFile, this, feedocs::scheduleKinds())
            : exportWorkbook(feedocs::transactionRows(m_transactions->listed()), feedocs::kTransactionsSheet,
                             feedocs::kTransactionsFile, this, feedocs::transactionKinds());
    if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
        m_error->setMessage(outcome.error);
}

void FeesScreen::printReceipt()
{
    // Works on a copy of the view, so adding the logo for print does not alter the receipt on
    // screen.
    ReceiptView *copy = m_receiptDialog->view()->printCopy();
    // Printing never waits: the logo goes in when it is already on this computer.
    const QString logo = copy->receipt().logo;
    if (!logo.isEmpty() && m_context.images) {
        // Looks in the loader's cache alone; without a hit the receipt is printed with no logo
        // added here.
        if (const auto cached = m_context.images->cached(QUrl(logo)))
            copy->setLogo(*cached);
    }
    // The context's printer is used when there is one, otherwise the free function of the print
    // kit.
    if (m_context.printer)
        m_context.printer->printNode(copy);
    else
        printNode(copy);
}

} // namespace korvex
