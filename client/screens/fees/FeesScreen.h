#pragma once

#include "FeeRecords.h"

#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace korvex {

class DebtorsDialog;
class ErrorBanner;
class FeeScheduleModel;
class FeeTransactionModel;
class FinanceTableView;
class ListStateStack;
class PageHeader;
class Pagination;
class ReceiptDialog;
class ScheduleDetailsDialog;
class ScheduleDialog;
class ScreenRegistry;
class StatCard;
class VerifyReferenceDialog;

// School fees: the payment transactions the service holds (with a receipt for each successful one)
// and the fee billing schedules, the revenue collected, creating a schedule and checking a payment
// reference with the service. Totals are summed in kobo over every payment, not one page of them.
class FeesScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("fees");
    enum class View { Transactions, Schedules };

    static void registerIn(ScreenRegistry &registry);

    explicit FeesScreen(const ScreenContext &context, QWidget *parent = nullptr);

    View view() const { return m_view; }
    bool isLoading() const { return m_loading; }
    QString loadError() const;
    FeeTransactionModel *transactionModel() const { return m_transactions; }
    FeeScheduleModel *scheduleModel() const { return m_schedules; }
    Kobo revenue() const;
    QString revenueText() const;
    QString revenueNote() const; // what the total covers when it cannot be the whole list
    QString transactionsCountText() const;
    QString schedulesCountText() const;

    // Parts the tests and the screenshots reach.
    PageHeader *header() const { return m_header; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *verifyButton() const { return m_verify; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *transactionsTab() const { return m_transactionsTab; }
    QPushButton *schedulesTab() const { return m_schedulesTab; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *statusFilter() const { return m_status; }
    FinanceTableView *transactionTable() const { return m_transactionTable; }
    FinanceTableView *scheduleTable() const { return m_scheduleTable; }
    ListStateStack *transactionStates() const { return m_transactionStates; }
    ListStateStack *scheduleStates() const { return m_scheduleStates; }
    Pagination *transactionPages() const { return m_transactionPages; }
    Pagination *schedulePages() const { return m_schedulePages; }
    ScheduleDialog *scheduleDialog() const { return m_scheduleDialog; }
    VerifyReferenceDialog *verifyDialog() const { return m_verifyDialog; }
    ReceiptDialog *receiptDialog() const { return m_receiptDialog; }
    ScheduleDetailsDialog *detailsDialog() const { return m_detailsDialog; }
    DebtorsDialog *debtorsDialog() const { return m_debtorsDialog; }
    QPushButton *debtorsButton() const { return m_debtors; }

public Q_SLOTS:
    void refresh();
    void showView(View view);
    void openScheduleDialog();
    void openVerifyDialog();
    void openReceipt(int row);
    void openScheduleDetails(int row);
    // Every transaction of the current filter, as a document.
    void printTransactions();
    // The debtors list, worked out on this computer from the schedules, payments and students.
    void openDebtors();
    // The list in view (transactions of the current filter, or the schedules) as a workbook.
    void exportList();

Q_SIGNALS:
    void loaded();            // a load of both lists ended
    void schedulesLoaded();   // the schedule list was (re)loaded
    void transactionsLoaded(); // the transaction list was (re)loaded
    void writeFinished(bool ok);
    void verificationFinished();
    void receiptFinished();
    void debtorsReady(); // the debtors list was (re)computed

private:
    void buildHeader();
    QWidget *buildCounters();
    QWidget *buildTabs();
    QWidget *buildTransactionsView();
    QWidget *buildSchedulesView();
    void connectDialogs();
    void showCounts();
    void showTransactions();
    void showSchedules();
    void showPeriodBadge();
    // The schedules as answered with the schedules created on this computer and not yet sent.
    void showQueuedSchedules();
    void printReceipt();

    struct ListLoad {
        bool ok = false;
        QString error;
    };
    QCoro::Task<void> load(bool silent);
    QCoro::Task<ListLoad> loadSchedules();
    QCoro::Task<ListLoad> loadTransactions();
    QCoro::Task<void> loadLookups();
    QCoro::Task<void> loadDebtorStudents();
    QCoro::Task<void> reloadSchedules();
    QCoro::Task<void> reloadTransactions();
    QCoro::Task<void> saveSchedule(QJsonObject schedule);
    QCoro::Task<void> verify(QString reference);
    QCoro::Task<void> fetchReceipt(FeeReceipt fallback, QString id, quint64 ticket);
    QCoro::Task<void> fetchLogo(QString url, quint64 ticket);

    ScreenContext m_context;
    QJsonArray m_rawSchedules; // the lists as the service (or the device) gave them, for the debtors list
    QJsonArray m_rawTransactions;
    QHash<QString, QString> m_lookupNames; // session, term and section names by id, for schedules made here
    QPushButton *m_debtors = nullptr;
    DebtorsDialog *m_debtorsDialog = nullptr;
    FeeTransactionModel *m_transactions;
    FeeScheduleModel *m_schedules;
    View m_view = View::Transactions;
    bool m_loading = true;
    bool m_transactionsComplete = true;
    bool m_transactionsFromDevice = false;
    int m_transactionsTotal = 0;
    LatestRequest m_loadGuard;
    LatestRequest m_scheduleGuard;
    LatestRequest m_transactionGuard;
    LatestRequest m_receiptGuard;
    LatestRequest m_verifyGuard;

    PageHeader *m_header = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_verify = nullptr;
    QPushButton *m_create = nullptr;
    ErrorBanner *m_error = nullptr;
    StatCard *m_revenueCard = nullptr;
    StatCard *m_countCard = nullptr;
    StatCard *m_scheduleCard = nullptr;
    QLabel *m_revenueNote = nullptr;
    QPushButton *m_transactionsTab = nullptr;
    QPushButton *m_schedulesTab = nullptr;
    QStackedWidget *m_views = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_status = nullptr;
    FinanceTableView *m_transactionTable = nullptr;
    FinanceTableView *m_scheduleTable = nullptr;
    ListStateStack *m_transactionStates = nullptr;
    ListStateStack *m_scheduleStates = nullptr;
    Pagination *m_transactionPages = nullptr;
    Pagination *m_schedulePages = nullptr;
    ScheduleDialog *m_scheduleDialog = nullptr;
    VerifyReferenceDialog *m_verifyDialog = nullptr;
    ReceiptDialog *m_receiptDialog = nullptr;
    ScheduleDetailsDialog *m_detailsDialog = nullptr;
};

} // namespace korvex
