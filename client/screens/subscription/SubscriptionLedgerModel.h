#pragma once

#include "SubscriptionRecords.h"

#include "kit/PagedTableModel.h"

namespace korvex {

// The subscription ledger, searched by reference or coverage period, one page at a time.
class SubscriptionLedgerModel : public PagedTableModel<SubscriptionTransaction> {
    Q_OBJECT
public:
    enum Column { ReferenceColumn, AmountColumn, PeriodColumn, DateColumn, StatusColumn };

    explicit SubscriptionLedgerModel(QObject *parent = nullptr);
    void setTransactions(QList<SubscriptionTransaction> list);
    const QList<SubscriptionTransaction> &transactions() const { return m_all; }
    void setSearch(const QString &text); // back to page 1
    int matchCount() const { return int(records().size()); }
    QVariant data(const QModelIndex &index, int role) const override;

    static QString localDate(const QString &iso);

private:
    void apply();
    QList<SubscriptionTransaction> m_all;
    QString m_search;
};

} // namespace korvex
