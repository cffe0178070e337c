#pragma once

#include "InventoryRecords.h"

#include <QAbstractTableModel>

namespace korvex {

// The register's rows: every loaded item that matches the search, in the loaded order, unpaged.
class InventoryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ItemColumn,
        CategoryColumn,
        StockColumn,
        ValueColumn,
        LocationColumn,
        StatusColumn,
        ActionsColumn,
        ColumnCount
    };
    enum Role {
        StatusRole = Qt::UserRole + 1,
        ToneRole,
        CanIssueRole,
        // False for an item added on this computer and not sent yet: no action can be written to it.
        OffersChangesRole,
    };

    explicit InventoryTableModel(QObject *parent = nullptr);

    void setItems(QList<inventory::InventoryItem> items);
    void setSearch(const QString &search);
    QString search() const { return m_search; }

    const QList<inventory::InventoryItem> &items() const { return m_items; }
    const inventory::InventoryItem &itemAt(int row) const { return m_items.at(m_rows.at(row)); }
    // The items the search lets through, in the register's order.
    QList<inventory::InventoryItem> matching() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void refilter();

    QList<inventory::InventoryItem> m_items;
    QList<int> m_rows; // indexes into m_items of the matching items
    QString m_search;
};

} // namespace korvex
