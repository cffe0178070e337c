#pragma once

#include "ExpenseRecords.h"

#include "kit/PagedTableModel.h"

namespace korvex {

// The expense ledger filtered by search, status and section, one page at a time, in the loaded order.
class ExpenseModel : public PagedTableModel<Expense> {
    Q_OBJECT
public:
    enum Column { DateColumn, DetailsColumn, SectionTermColumn, AmountColumn, StatusColumn, DecidedByColumn,
                  ActionsColumn };

    explicit ExpenseModel(QObject *parent = nullptr);

    void setExpenses(QList<Expense> list);
    const QList<Expense> &expenses() const { return m_all; }
    const QList<Expense> &filtered() const { return records(); }
    // A new filter returns to page 1.
    void setFilter(const expenses::Filter &filter);
    const expenses::Filter &filter() const { return m_filter; }
    const Expense *expenseAt(int row) const { return recordAt(row); }
    int matchCount() const { return int(records().size()); }

    QVariant data(const QModelIndex &index, int role) const override;

private:
    void apply();

    QList<Expense> m_all;
    expenses::Filter m_filter;
};

} // namespace korvex
