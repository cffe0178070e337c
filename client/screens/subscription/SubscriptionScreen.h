/*
 * Declares the subscription page, its read-only accessors and the state its coroutines share. The
 * loaded data, the loading flag and the highlighted index are written by load() and the show
 * functions; outside code reads them and learns of changes through the signals. Two request guards
 * keep late answers from overwriting newer ones.
 */
#pragma once

#include "SubscriptionRecords.h"

#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex {

class ErrorBanner;
class FinanceTableView;
class ListStateStack;
class PageHeader;
class Pagination;
class RenewDialog;
class ScreenRegistry;
class SubscriptionLedgerModel;
class VerifyReferenceDialog;

// The school's subscription: its status and fee, the plans on offer with the school's highlighted,
// the ledger of subscription payments, renewal through a payment link opened in the browser, and a
// check of a payment reference with the service.
class SubscriptionScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("subscription");

    static void registerIn(ScreenRegistry &registry);

    explicit SubscriptionScreen(const ScreenContext &context, QWidget *parent = nullptr);

    // Empty until a load brings a usable status, and empty again if a later load does not.
    const std::optional<SubscriptionStatus> &status() const { return m_status; }
    const QList<SubscriptionPlan> &plans() const { return m_plans; }
    SubscriptionLedgerModel *ledger() const { return m_ledger; }
    // True from construction until a load completes. A quiet refresh does not set it again.
    bool isLoading() const { return m_loading; }
    QString loadError() const;
    int highlightedPlan() const { return m_highlighted; }

    // The status panel's texts, for tests and screenshots.
    QString badgeText() const;
    QString titleText() const;
    QString messageText() const;
    QString branchesText() const;
    QString renewsText() const; // empty when hidden
    QString feeText() const;
    QString feeLineText() const;

    PageHeader *header() const { return m_header; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *renewButton() const { return m_renew; }
    QPushButton *manageButton() const { return m_manage; }
    QLineEdit *searchField() const { return m_search; }
    FinanceTableView *table() const { return m_table; }
    ListStateStack *ledgerStates() const { return m_ledgerStates; }
    Pagination *pagination() const { return m_pages; }
    // The cards are deleted and rebuilt on each load, so do not keep these pointers past loaded().
    QList<QWidget *> planCards() const { return m_planCards; }
    RenewDialog *renewDialog() const { return m_renewDialog; }
    VerifyReferenceDialog *verifyDialog() const { return m_verifyDialog; }

public Q_SLOTS:
    void refresh();
    void openRenewDialog();
    void openVerifyDialog();

Q_SIGNALS:
    // Emitted after the members and the page are updated, also when the ledger failed; loadError()
    // tells the difference. A load overtaken by a newer one does not emit it.
    void loaded();
    // Emitted for success and failure alike, once the dialog has been updated.
    void linkFinished();
    void verificationFinished();

private:
    void buildHeader();
    QWidget *buildStatusPanel();
    QWidget *buildLedger();
    void showStatus();
    void showPlans();
    void showLedger();
    void openCheckout(const QString &address);

    QCoro::Task<void> load(bool quiet);
    QCoro::Task<void> generateLink();
    QCoro::Task<void> verify(QString reference);

    // The school store and the link opener are tested for null before use, but `api` is used
    // directly and must be set.
    ScreenContext m_context;
    SubscriptionLedgerModel *m_ledger;
    std::optional<SubscriptionStatus> m_status;
    QList<SubscriptionPlan> m_plans;
    // Starts true because the constructor begins the first load.
    bool m_loading = true;
    int m_highlighted = -1;
    // Tickets for load(); m_verifyGuard does the same for verify().
    LatestRequest m_guard;
    LatestRequest m_verifyGuard;

    PageHeader *m_header = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_verify = nullptr;
    QPushButton *m_renew = nullptr;
    ErrorBanner *m_error = nullptr;
    ListStateStack *m_states = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_branches = nullptr;
    QLabel *m_renews = nullptr;
    QLabel *m_fee = nullptr;
    QLabel *m_feeLine = nullptr;
    QPushButton *m_manage = nullptr;
    QWidget *m_plansRow = nullptr;
    QHBoxLayout *m_plansLayout = nullptr;
    // Owned by m_plansRow; showPlans() deletes the cards and refills this list.
    QList<QWidget *> m_planCards;
    QLineEdit *m_search = nullptr;
    FinanceTableView *m_table = nullptr;
    ListStateStack *m_ledgerStates = nullptr;
    Pagination *m_pages = nullptr;
    RenewDialog *m_renewDialog = nullptr;
    VerifyReferenceDialog *m_verifyDialog = nullptr;
};

} // namespace korvex
