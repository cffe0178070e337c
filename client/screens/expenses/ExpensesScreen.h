#pragma once

#include "ExpenseRecords.h"
#include "kit/PrintDocument.h"

#include "data/MutationDescriptor.h"
#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvex {

class ErrorBanner;
class ExpenseDetailsDialog;
class ExpenseFormDialog;
class ExpenseModel;
class FinanceTableView;
class ListStateStack;
class PageHeader;
class Pagination;
class ScreenRegistry;
class StatCard;

// The school's expense ledger: the sums of everything recorded, approved and pending (over every
// expense, not one page), the filtered and paged ledger, recording and editing an expense, approving
// or rejecting one, and printing the filtered ledger. Every write goes through the mutation queue.
class ExpensesScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("expenses");

    static void registerIn(ScreenRegistry &registry);

    explicit ExpensesScreen(const ScreenContext &context, QWidget *parent = nullptr);

    ExpenseModel *model() const { return m_model; }
    bool isLoading() const { return m_loading; }
    QString loadError() const;
    expenses::Totals totals() const;
    StatCard *recordedCard() const { return m_recorded; }
    StatCard *approvedCard() const { return m_approved; }
    StatCard *pendingCard() const { return m_pending; }
    StatCard *periodCard() const { return m_period; }

    PageHeader *header() const { return m_header; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *newButton() const { return m_new; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *statusButton(const QString &status) const;
    QComboBox *sectionFilter() const { return m_section; }
    FinanceTableView *table() const { return m_table; }
    ListStateStack *listStates() const { return m_states; }
    Pagination *pagination() const { return m_pages; }
    ExpenseFormDialog *recordDialog() const { return m_recordDialog; }
    ExpenseFormDialog *editDialog() const { return m_editDialog; }
    ExpenseDetailsDialog *detailsDialog() const { return m_detailsDialog; }

    // The pages "Print Ledger" hands to the print host: every expense the filters let through.
    // The filtered ledger as the document Print Ledger prints.
    PrintDocument ledgerDocument() const;

public Q_SLOTS:
    void openRecordDialog();
    void openEditDialog(const Expense &expense);
    void openDetails(int row);
    void printLedger();
    void exportLedger();

Q_SIGNALS:
    void loaded();
    void writeFinished(bool ok);

private:
    void buildHeader();
    QWidget *buildCards();
    QWidget *buildFilters();
    QWidget *buildTable();
    void connectDialogs();
    // An expense of the ledger in words, for the pending changes.
    QString wordsFor(const QString &lead, const QString &id) const;
    void applyFilter();
    void showList();
    void showTotals();
    // The ledger as last answered, with the writes kept on this computer laid over it.
    void showExpenses();
    void alert(const QString &message);

    void reload();
    QCoro::Task<void> load(bool silent);
    QCoro::Task<void> loadLookups();
    QCoro::Task<void> save(MutationDescriptor descriptor, QPointer<ExpenseFormDialog> dialog, QString fallback);
    QCoro::Task<void> decide(MutationDescriptor descriptor, QString fallback);

    ScreenContext m_context;
    ExpenseModel *m_model;
    bool m_loading = true;
    QJsonArray m_answered; // the expenses of the last answer, from the service or the offline copy
    bool m_fromDevice = false;
    bool m_complete = true;
    bool m_busy = false;
    QList<QPair<QString, QString>> m_sections;
    QHash<QString, QString> m_lookupNames; // sessions, terms and sections: id -> name
    LatestRequest m_guard;

    PageHeader *m_header = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_new = nullptr;
    ErrorBanner *m_error = nullptr;
    StatCard *m_recorded = nullptr;
    StatCard *m_approved = nullptr;
    StatCard *m_pending = nullptr;
    StatCard *m_period = nullptr;
    QLineEdit *m_search = nullptr;
    QButtonGroup *m_statusGroup = nullptr;
    QComboBox *m_section = nullptr;
    FinanceTableView *m_table = nullptr;
    ListStateStack *m_states = nullptr;
    Pagination *m_pages = nullptr;
    ExpenseFormDialog *m_recordDialog = nullptr;
    ExpenseFormDialog *m_editDialog = nullptr;
    ExpenseDetailsDialog *m_detailsDialog = nullptr;
};

} // namespace korvex
