/*
 * Builds the subscription page and keeps it in step with the service. load() reads the status, the
 * plans and the payment ledger into m_status, m_plans and m_ledger, then showStatus(), showPlans()
 * and showLedger() redraw from those members. Link generation and reference checks are separate
 * coroutines that report into their dialogs, and a confirmed payment starts another load. A
 * coroutine here can outlive the screen, so it holds a QPointer to it and tests that after a
 * co_await before touching members.
 */
#include "SubscriptionScreen.h"
#include "screens/finance-common/FinanceJson.h"

#include "RenewDialog.h"
#include "SubscriptionLedgerModel.h"
#include "screens/finance-common/FinanceTable.h"
#include "screens/finance-common/VerifyReferenceDialog.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/Paging.h"
#include "data/SchoolStore.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/LinkOpener.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/PlainText.h"
#include "kit/SearchField.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

#if KORVEX_DEV_OVERRIDES
constexpr bool kDevelopmentBuild = true;
#else
// An undefined macro counts as 0 in #if, so a build that does not set KORVEX_DEV_OVERRIDES lands
// here and openCheckout() refuses http addresses.
constexpr bool kDevelopmentBuild = false;
#endif

// Qt does not re-evaluate style sheet rules when a dynamic property changes on a widget that is
// already polished. Unpolishing and polishing again makes selectors on that property take effect.
void restyle(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// Returns the label it was given, so a label can be created, named and added to a layout in one
// expression.
QLabel *named(QLabel *label, const QString &name)
{
    label->setObjectName(name);
    return label;
}

// Text that comes from the plan goes through plainLabel, because a QLabel by default guesses
// whether its text is rich text. The bare QLabels hold only fixed words and formatted amounts. The
// card belongs to `parent`, and showPlans() deletes it on the next redraw.
QWidget *planCard(const SubscriptionPlan &plan, bool current, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"planCard"_s);
    // Both properties are set before the card is first polished, so it needs no restyle(). A
    // change of current plan is shown by building new cards, not by changing this property.
    card->setProperty("card", true);
    card->setProperty("current", current);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(4);
    layout->addWidget(named(plainLabel(plan.period.toUpper(), card), u"planPeriod"_s));
    layout->addWidget(named(plainLabel(plan.label, card), u"planLabel"_s));
    layout->addWidget(named(plainLabel(formatNairaKobo(plan.amount) + u" / "_s + plan.period, card), u"planPrice"_s));
    if (current)
        layout->addWidget(named(new QLabel(u"Current plan"_s, card), u"planCurrent"_s));
    layout->addSpacing(6);
    const QList<QPair<QString, Kobo>> lines = {{u"1 Branch: "_s, plan.single},
                                               {u"2 Branches: "_s, plan.two},
                                               {u"3 Branches: "_s, plan.three},
                                               {u"4+ Branches: "_s, plan.multiple}};
    for (const auto &[label, amount] : lines)
        layout->addWidget(named(new QLabel(label + formatNairaKobo(amount), card), u"planLine"_s));
    layout->addStretch();
    return card;
}

} // namespace

void SubscriptionScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"subscriptions"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new SubscriptionScreen(context, parent); });
}

// The order matters: the widgets and dialogs must exist before the signals are connected and
// before the first load starts, because load() touches the error banner and the state stack at
// once.
SubscriptionScreen::SubscriptionScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_ledger(new SubscriptionLedgerModel(this))
{
    setObjectName(u"subscriptionScreen"_s);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // Must come before buildLedger(), which places the m_verify button that is created here.
    buildHeader();
    frame->addWidget(m_header);
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(16);
    contentLayout->addWidget(buildStatusPanel());
    m_plansRow = new QWidget(content);
    m_plansLayout = new QHBoxLayout(m_plansRow);
    m_plansLayout->setContentsMargins(0, 0, 0, 0);
    m_plansLayout->setSpacing(16);
    contentLayout->addWidget(m_plansRow);
    contentLayout->addWidget(buildLedger());
    // Only the content is switched between loading and shown. The header and the error banner sit
    // outside the stack, so Refresh and a load error stay reachable in either state.
    m_states = new ListStateStack(u"Loading subscription status…"_s, QString(), QString(), content, this);
    frame->addWidget(m_states);
    frame->addStretch();

    m_renewDialog = new RenewDialog(this);
    m_verifyDialog = new VerifyReferenceDialog(
        this, {u"Verify Paystack Transaction"_s,
               u"If your payment completed via Paystack but your subscription status hasn't updated, enter your "
               u"transaction reference below to query the gateway directly."_s,
               u"Paystack Transaction Reference"_s, u"e.g. SUB-7D13B5A0C2E1"_s, u"Verify Now"_s, u"Verifying…"_s,
               false});
    m_verifyDialog->setObjectName(u"verifySubscriptionDialog"_s);
    // The lambda is an ordinary function that starts the coroutine and returns. Results reach the
    // user through the dialog and linkFinished(), so the completion callback is empty.
    connect(m_renewDialog, &RenewDialog::generateRequested, this,
            [this] { QCoro::connect(generateLink(), this, [] {}); });
    connect(m_renewDialog, &RenewDialog::openRequested, this, &SubscriptionScreen::openCheckout);
    connect(m_verifyDialog, &VerifyReferenceDialog::verifyRequested, this,
            [this](const QString &reference) { QCoro::connect(verify(reference), this, [] {}); });
    connect(m_ledger, &QAbstractItemModel::modelReset, this, &SubscriptionScreen::showLedger);
    // A check still running when its dialog closes is not shown in the next one.
    connect(m_verifyDialog, &Modal::closed, this, [this] {
        m_verifyGuard.invalidate();
        // The invalidated verify() returns before it clears the busy state itself, so that has to
        // happen here or the dialog would reopen still busy.
        m_verifyDialog->setBusy(false);
    });
    finance::plainLabelsUnder(this);
    finance::plainLabelsUnder(m_renewDialog);

    // Draws the page once from empty members, so the labels, the plan row and the pager have a
    // defined state before any answer arrives.
    showStatus();
    showPlans();
    showLedger();
    // QCoro tasks start at once, so load() runs inside this constructor up to its first real wait.
    // Nothing it uses may be created below this line.
    QCoro::connect(load(false), this, [] {});
    ScreenFreshness::watch(this, m_context, {u"/subscriptions"_s}, [this](ScreenFreshness::Reason) { refresh(); });
}

void SubscriptionScreen::buildHeader()
{
    m_header = new PageHeader(u"credit-card"_s, u"School Subscription & Licensing"_s,
                              u"Active school plan, branch coverage, licensing renewal, and payment ledger"_s, this);
    using Kind = PageAction::Kind;
    m_refresh = m_header->addAction({Kind::Refresh, {}, {}, u"refreshSubscription"_s, u"Refresh"_s});
    // "Verify Payment" sits with the ledger it checks, so the header fits a narrow window.
    m_verify = PageHeader::makeButton(
        {Kind::Secondary, u"shield-check"_s, u"Verify Payment"_s, u"verifySubscription"_s}, this);
    m_renew = m_header->addAction({Kind::Primary, u"credit-card"_s, u"Renew / Upgrade Plan"_s, u"renewPlan"_s});
    connect(m_refresh, &QPushButton::clicked, this, &SubscriptionScreen::refresh);
    connect(m_verify, &QPushButton::clicked, this, &SubscriptionScreen::openVerifyDialog);
    connect(m_renew, &QPushButton::clicked, this, &SubscriptionScreen::openRenewDialog);
}

QWidget *SubscriptionScreen::buildStatusPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(u"subscriptionPanel"_s);
    panel->setProperty("card", true);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(22, 20, 22, 20);
    layout->setSpacing(24);
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    m_badge = named(new QLabel(panel), u"subscriptionBadge"_s);
    m_title = named(plainLabel({}, panel), u"subscriptionTitle"_s);
    m_message = named(plainLabel({}, panel), u"subscriptionMessage"_s);
    m_message->setWordWrap(true);
    m_branches = named(new QLabel(panel), u"subscriptionBranches"_s);
    m_renews = named(new QLabel(panel), u"subscriptionRenews"_s);
    auto *badgeRow = new QHBoxLayout;
    badgeRow->addWidget(m_badge);
    badgeRow->addStretch();
    left->addLayout(badgeRow);
    left->addWidget(m_title);
    left->addWidget(m_message);
    auto *facts = new QHBoxLayout;
    facts->setSpacing(18);
    facts->addWidget(m_branches);
    facts->addWidget(m_renews);
    facts->addStretch();
    left->addLayout(facts);
    left->addStretch();
    layout->addLayout(left, 1);
    auto *fee = new QFrame(panel);
    fee->setObjectName(u"subscriptionFeeBox"_s);
    auto *feeLayout = new QVBoxLayout(fee);
    feeLayout->setContentsMargins(18, 14, 18, 14);
    feeLayout->setSpacing(4);
    feeLayout->addWidget(named(new QLabel(u"Subscription Fee"_s, fee), u"subscriptionFeeTitle"_s));
    m_fee = named(new QLabel(fee), u"subscriptionFee"_s);
    m_feeLine = named(plainLabel({}, fee), u"subscriptionFeeLine"_s);
    m_manage = new QPushButton(u"Manage License"_s, fee);
    m_manage->setObjectName(u"manageLicense"_s);
    m_manage->setProperty("primary", true);
    feeLayout->addWidget(m_fee);
    feeLayout->addWidget(m_feeLine);
    feeLayout->addWidget(m_manage);
    fee->setMinimumWidth(240);
    layout->addWidget(fee, 0, Qt::AlignTop);
    connect(m_manage, &QPushButton::clicked, this, &SubscriptionScreen::openRenewDialog);
    return panel;
}

// Search text, page size and page number go straight to the model. When the model resets,
// showLedger() brings the pager and the empty state back in line with it, so this screen keeps no
// paging state of its own.
QWidget *SubscriptionScreen::buildLedger()
{
    QVBoxLayout *layout = nullptr;
    auto *card = listCard(this, &layout, 10);
    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(named(new QLabel(u"Payment & Transaction Ledger"_s, card), u"sectionTitle"_s));
    auto *sub = new QLabel(u"Historical Paystack transactions and renewal records"_s, card);
    sub->setProperty("muted", true);
    // Wraps under the title rather than widening the page in a small window.
    sub->setWordWrap(true);
    titles->addWidget(sub);
    top->addLayout(titles, 1);
    m_search = makeSearchField(u"subscriptionSearch"_s, u"Search reference..."_s, card);
    m_search->setMinimumWidth(200);
    top->addWidget(m_search, 0, Qt::AlignBottom);
    // The button was made in buildHeader() with the screen as its parent and without a place in a
    // layout. It moves into the card here.
    m_verify->setParent(card);
    top->addWidget(m_verify, 0, Qt::AlignBottom);
    layout->addLayout(top);
    QVBoxLayout *contentLayout = nullptr;
    QWidget *content = listContent(card, &contentLayout);
    m_table = new FinanceTableView(content);
    m_table->setObjectName(u"subscriptionTable"_s);
    m_table->setModel(m_ledger);
    m_table->horizontalHeader()->resizeSection(SubscriptionLedgerModel::ReferenceColumn, 220);
    m_table->horizontalHeader()->resizeSection(SubscriptionLedgerModel::AmountColumn, 120);
    m_table->horizontalHeader()->resizeSection(SubscriptionLedgerModel::PeriodColumn, 220);
    m_table->horizontalHeader()->resizeSection(SubscriptionLedgerModel::DateColumn, 130);
    // On a narrow window the period a payment covered gives way to its date and status.
    m_table->setColumnsThatGiveWay({SubscriptionLedgerModel::PeriodColumn});
    m_pages = new Pagination(content);
    m_pages->setPageSizeChoiceVisible(true);
    contentLayout->addWidget(m_table);
    contentLayout->addWidget(m_pages);
    m_ledgerStates = new ListStateStack(u"Loading subscription status…"_s, u"No subscription transactions yet"_s,
                                        QString(), content, card);
    layout->addWidget(m_ledgerStates);
    connect(m_search, &QLineEdit::textChanged, m_ledger, &SubscriptionLedgerModel::setSearch);
    connect(m_pages, &Pagination::pageSizeChanged, m_ledger, &SubscriptionLedgerModel::setPageSize);
    connect(m_pages, &Pagination::pageChanged, m_ledger, &SubscriptionLedgerModel::setPage);
    return card;
}

QString SubscriptionScreen::loadError() const
{
    return m_error->message();
}

QString SubscriptionScreen::badgeText() const
{
    return m_badge->text();
}
QString SubscriptionScreen::titleText() const
{
    return m_title->text();
}
QString SubscriptionScreen::messageText() const
{
    return m_message->text();
}
QString SubscriptionScreen::branchesText() const
{
    return m_branches->text();
}
// Tests isHidden() rather than isVisible(), because isVisible() is also false while a parent is
// not on screen. The label keeps its old text when hidden, so the text alone would not tell
// whether it applies.
QString SubscriptionScreen::renewsText() const
{
    return m_renews->isHidden() ? QString() : m_renews->text();
}
QString SubscriptionScreen::feeText() const
{
    return m_fee->text();
}
QString SubscriptionScreen::feeLineText() const
{
    return m_feeLine->text();
}

// Redraws the panel from m_status, which may be empty: the badge then reads "Payment Pending", the
// branch count is 0 and the renewal time is hidden. It also passes the status to the renew dialog,
// so a dialog that is open during a refresh follows along.
void SubscriptionScreen::showStatus()
{
    const bool active = m_status && m_status->isActive();
    m_badge->setText(active ? u"Active Subscription"_s : u"Payment Pending"_s);
    m_badge->setProperty("badge", active ? u"good"_s : u"waiting"_s);
    // The badge is already on the page when its property changes, so the style has to be applied
    // again.
    restyle(m_badge);
    setPlainText(m_title, subscription::panelTitle(m_status));
    // The name stays empty when there is no school store or its school is not a JSON object.
    QString school;
    if (m_context.school && m_context.school->state().school.isObject())
        school = finance::textOf(m_context.school->state().school.toObject().value(u"schoolName"_s));
    setPlainText(m_message, subscription::panelText(m_status, school));
    m_branches->setText(u"%1 Branches Covered"_s.arg(m_status ? m_status->totalBranches : 0));
    // With 12 days and 5 hours remaining the label reads "Renews in: 12d 5h". Without remaining
    // time it is hidden instead of showing zeros.
    m_renews->setVisible(m_status && m_status->hasRemainingTime);
    if (m_status && m_status->hasRemainingTime)
        m_renews->setText(u"Renews in: %1d %2h"_s.arg(m_status->remainingDays).arg(m_status->remainingHours));
    m_fee->setText(subscription::feeText(m_status));
    setPlainText(m_feeLine, subscription::feeLine(m_status));
    if (m_renewDialog)
        m_renewDialog->setStatus(m_status);
}

// Rebuilds the cards from m_plans. It needs m_status to be current as well, because the
// highlighted card is chosen by comparing the two, so load() sets both before calling it.
void SubscriptionScreen::showPlans()
{
    // Deleting a widget also takes it out of its layout. The list is cleared right after, so no
    // pointer to a deleted card remains.
    qDeleteAll(m_planCards);
    m_planCards.clear();
    // The index is -1 when no plan matches, which equals no loop index, so no card is marked. With
    // 1, the second card is the current one.
    m_highlighted = subscription::currentPlanIndex(m_plans, m_status);
    for (int i = 0; i < m_plans.size(); ++i) {
        QWidget *card = planCard(m_plans.at(i), i == m_highlighted, m_plansRow);
        m_plansLayout->addWidget(card, 1);
        m_planCards.append(card);
    }
    m_plansRow->setVisible(!m_plans.isEmpty());
}

// The empty state depends on the model's transactions, while the pager counts the matches of the
// search.
void SubscriptionScreen::showLedger()
{
    m_ledgerStates->setStateFor(false, m_ledger->transactions().isEmpty());
    m_pages->setState(m_ledger->page(), m_ledger->matchCount(), m_ledger->pageSize());
    // Asks the surrounding layout to read the table's size hint again now that its rows may have
    // changed.
    m_table->updateGeometry();
}

void SubscriptionScreen::refresh()
{
    QCoro::connect(load(true), this, [] {});
}

// Reads all three sources and writes the members only after the last answer, so status, plans and
// ledger change together. A quiet load leaves the present content in view; otherwise the loading
// state covers it.
QCoro::Task<void> SubscriptionScreen::load(bool quiet)
{
    QPointer<SubscriptionScreen> self(this);
    // Makes any load still running out of date. If a refresh overtakes the first load, the older
    // one returns without touching anything, and the newer one ends the loading state even though
    // it is quiet.
    const quint64 ticket = m_guard.next();
    if (!quiet) {
        m_loading = true;
        m_states->setState(ListStateStack::State::Loading);
    }
    m_error->clear();
    ApiClient *api = m_context.api;
    // The three requests are started before the first co_await, so they run side by side. Awaiting
    // each one as it is created would run them one after another.
    auto statusTask = api->get(u"/subscriptions/check-status"_s, RequestOptions());
    auto plansTask = api->get(u"/subscriptions-plan/public"_s, RequestOptions());
    PageShape shape;
    shape.listKey = u"data"_s;
    auto ledgerTask = readAllPages(api, u"/subscriptions/get-all-subscription-transactions"_s, limitOf(200), shape);
    const ApiResult status = co_await statusTask;
    if (!self)
        co_return;
    const ApiResult plans = co_await plansTask;
    if (!self)
        co_return;
    // The ticket needs testing only after this last wait, since nothing is stored before it. The
    // earlier checks only guard against the screen being gone.
    const AllPages ledger = co_await ledgerTask;
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    // Another request's copy is never this school's status.
    m_status = status && !isApproximateAnswer(status)
                   ? SubscriptionStatus::fromJson(json::member(status.response().data, u"data"_s))
                   : std::nullopt;
    // Plans follow the same rule as the status: a failed or approximate answer gives an empty
    // list, and showPlans() then hides the row.
    m_plans = plans && !isApproximateAnswer(plans)
                  ? SubscriptionPlan::listFrom(json::member(plans.response().data, u"data"_s))
                  : QList<SubscriptionPlan>();
    // The message is the service's own if there is one, then the error's text, then a fixed
    // sentence. The ledger is emptied, so rows of an earlier load do not stand beside the error.
    if (ledger.error) {
        QString message = ledger.error->serviceMessage();
        if (message.isEmpty())
            message = ledger.error->message;
        m_error->setMessage(message.isEmpty() ? u"Failed to load subscription data."_s : message);
        m_ledger->setTransactions({});
    } else {
        m_ledger->setTransactions(SubscriptionTransaction::listFrom(QJsonValue(ledger.items)));
    }
    m_loading = false;
    m_states->setState(ListStateStack::State::Content);
    showStatus();
    showPlans();
    showLedger();
    Q_EMIT loaded();
}

// The status is handed over again just before opening, so the dialog starts from what the page
// shows.
void SubscriptionScreen::openRenewDialog()
{
    m_renewDialog->setStatus(m_status);
    m_renewDialog->open();
}

void SubscriptionScreen::openVerifyDialog()
{
    m_verifyDialog->open();
}

// Asks the service for a payment link and shows it in the renew dialog; opening it is a separate
// step through openCheckout(). The request body is an empty object, so no plan or amount is sent
// from here.
QCoro::Task<void> SubscriptionScreen::generateLink()
{
    QPointer<SubscriptionScreen> self(this);
    // The dialog is tracked by its own pointer, because the code after the wait works on it
    // directly and it must still exist then.
    QPointer<RenewDialog> dialog(m_renewDialog);
    dialog->setBusy(true);
    dialog->setError({});
    RequestOptions options;
    // Each request has to reach the service, as a stored answer would carry an earlier link.
    options.bypassCache = true;
    const ApiResult result =
        co_await m_context.api->post(u"/subscriptions/generate-paystack-subscription"_s, QJsonValue(QJsonObject()), options);
    if (!self || !dialog)
        co_return;
    dialog->setBusy(false);
    if (!result) {
        dialog->setError(errorText(result.error(), u"Could not generate payment link."_s));
    } else {
        const QJsonValue data = json::member(result.response().data, u"data"_s);
        const QString address = subscription::checkoutAddress(data);
        if (!address.isEmpty())
            dialog->showLink(address, finance::textOf(json::member(data, u"reference"_s)));
    }
    Q_EMIT linkFinished();
}

// Last gate before the browser: the address comes back from the dialog as text and is checked
// here, whatever was shown. A refused address must return before the link opener is reached.
void SubscriptionScreen::openCheckout(const QString &address)
{
    const QUrl url(address);
    if (!subscription::checkoutAllowed(url, kDevelopmentBuild)) {
        m_renewDialog->setError(u"This payment link was not opened: only a secure (https) checkout address is "
                                u"opened in the browser."_s);
        return;
    }
    // A missing link opener and a failed open give the same message, and the order of the test
    // keeps a null pointer from being used.
    if (!m_context.links || !m_context.links->open(url))
        m_renewDialog->setError(u"The browser could not be opened for this payment link."_s);
}

// The reference is taken by value because a coroutine keeps its parameters in its frame. A const
// reference could dangle once the caller's string is gone during the wait.
QCoro::Task<void> SubscriptionScreen::verify(QString reference)
{
    QPointer<SubscriptionScreen> self(this);
    // Separate from m_guard, so a check does not cancel a running load, nor a load a check.
    const quint64 ticket = m_verifyGuard.next();
    m_verifyDialog->setBusy(true);
    RequestOptions options;
    options.params.append({u"reference"_s, reference});
    options.bypassCache = true;
    const ApiResult result = co_await m_context.api->get(u"/subscriptions/verify-paystack-subscription"_s, options);
    if (!self || !m_verifyGuard.isLatest(ticket))
        co_return;
    m_verifyDialog->setBusy(false);
    using Tone = VerifyReferenceDialog::Tone;
    if (!result) {
        const ApiError &e = result.error();
        // Being offline says nothing about the payment, so it gets the waiting tone instead of a
        // failure.
        if (e.isNetworkFailure()) {
            m_verifyDialog->showResult(Tone::Waiting, QString(),
                                       u"Checking a payment needs a connection to the service. Nothing was verified; "
                                       u"try again when you are online."_s);
        } else {
            const QString m = e.serviceMessage();
            m_verifyDialog->showResult(Tone::Bad, QString(),
                                       m.isEmpty() ? u"Verification failed. Please check the reference and try again."_s
                                                   : m);
        }
    } else {
        const QJsonValue body = result.response().data;
        const QString message = finance::textOf(json::member(body, u"message"_s));
        // The comparison is by JSON type as well as value: only a real true counts, not 1 or
        // "true". An answer from the offline cache is refused too, since it does not show that the
        // service confirmed this payment now.
        if (json::member(body, u"success"_s) == QJsonValue(true) && !result.response().fromOfflineCache()) {
            m_verifyDialog->showResult(Tone::Good, QString(),
                                       message.isEmpty() ? u"Payment verified successfully."_s : message);
            // Quiet, so the page stays in view while the new status and ledger arrive. The load is
            // not awaited, and verificationFinished() does not wait for it.
            QCoro::connect(load(true), this, [] {});
        } else {
            m_verifyDialog->showResult(Tone::Bad, QString(),
                                       message.isEmpty() ? u"The service did not confirm this payment."_s : message);
        }
    }
    Q_EMIT verificationFinished();
}

} // namespace korvex
