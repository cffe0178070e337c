#pragma once

#include "FeeRecords.h"

#include "kit/PagedTableModel.h"

namespace korvex {

// The payment transactions, filtered by a search over student name and reference and by status, one
// page at a time, in the order the service sent them.
class FeeTransactionModel : public PagedTableModel<FeeTransaction> {
    Q_OBJECT
public:
    enum Column { ReferenceColumn, StudentColumn, SectionTermColumn, AmountColumn, DateColumn, StatusColumn,
                  ReceiptColumn };
    static inline const QString kAllStatuses = QStringLiteral("ALL");

    explicit FeeTransactionModel(QObject *parent = nullptr);

    void setTransactions(QList<FeeTransaction> transactions);
    const QList<FeeTransaction> &transactions() const { return m_all; }
    // A new search or status returns to page 1.
    void setSearch(const QString &text);
    void setStatus(const QString &status);
    QString search() const { return m_search; }
    QString status() const { return m_status; }
    int matchCount() const { return int(records().size()); }
    // Every transaction the filter lets through, on all pages.
    const QList<FeeTransaction> &listed() const { return records(); }
    const FeeTransaction *transactionAt(int row) const { return recordAt(row); }

    QVariant data(const QModelIndex &index, int role) const override;

private:
    void applyFilter();

    QList<FeeTransaction> m_all;
    QList<QString> m_haystacks; // lower-cased name and reference of each transaction, made once per load
    QString m_search;
    QString m_status = kAllStatuses;
};

// The fee schedules, unfiltered, one page at a time.
class FeeScheduleModel : public PagedTableModel<FeeSchedule> {
    Q_OBJECT
public:
    enum Column { SectionColumn, SessionTermColumn, FeeColumn, PenaltyColumn, DueColumn, StatusColumn, ActionColumn };

    explicit FeeScheduleModel(QObject *parent = nullptr);
    void setSchedules(QList<FeeSchedule> schedules) { setRecords(std::move(schedules)); }
    const QList<FeeSchedule> &schedules() const { return records(); }
    const FeeSchedule *scheduleAt(int row) const { return recordAt(row); }
    QVariant data(const QModelIndex &index, int role) const override;
};

} // namespace korvex
