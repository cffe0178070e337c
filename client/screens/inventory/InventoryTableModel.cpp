/*
 * Feeds a Qt table view through a layer of indexes: m_items keeps the loaded list, and m_rows
 * holds the positions of the items that match the search. Replacing either the list or the search
 * rebuilds m_rows inside a model reset, so an attached view never reads rows halfway through a
 * change. data() then finds the item behind a row and answers with its texts, and with custom
 * roles for status, tone and permitted actions, which InventoryTableView::trigger() consults.
 */
#include "InventoryTableModel.h"

#include "kit/Money.h"

namespace korvex {

using namespace inventory;

InventoryTableModel::InventoryTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void InventoryTableModel::setItems(QList<InventoryItem> items)
{
    // Until refilter() has run, m_rows still points into the old list, so both steps share one
    // reset; a shorter new list would otherwise leave indexes past its end.
    beginResetModel();
    m_items = std::move(items);
    refilter();
    endResetModel();
}

void InventoryTableModel::setSearch(const QString &search)
{
    // An unchanged search skips the reset, which would make attached views drop their selection.
    if (search == m_search)
        return;
    beginResetModel();
    m_search = search;
    refilter();
    endResetModel();
}

QList<inventory::InventoryItem> InventoryTableModel::matching() const
{
    QList<inventory::InventoryItem> out;
    out.reserve(m_rows.size());
    for (int i : m_rows)
        out.append(m_items.at(i));
    return out;
}

void InventoryTableModel::refilter()
{
    // Starts no reset itself, so the caller must. Indexes are added in ascending order, which
    // keeps the loaded order: if items 1 and 3 of four match, m_rows is {1, 3} and row 1 shows
    // m_items.at(3).
    m_rows.clear();
    const QString needle = m_search.toLower();
    for (int i = 0; i < m_items.size(); ++i)
        if (matches(m_items.at(i), needle))
            m_rows.append(i);
}

int InventoryTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int InventoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InventoryTableModel::data(const QModelIndex &index, int role) const
{
    // itemAt() indexes without a check of its own, so a row past the filtered list must stop here.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const InventoryItem &item = itemAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // What waits to be issued goes under the stock, so that the column stays narrow.
        if (index.column() == StockColumn)
            return item.stockCellText().replace(QStringLiteral(", "), QStringLiteral(",\n"));
        // Columns other than stock draw the same text as their tooltip.
        [[fallthrough]];
    case Qt::ToolTipRole:
        switch (index.column()) {
        case ItemColumn:
            return item.itemName;
        case CategoryColumn:
            return item.category;
        case StockColumn:
            return item.stockCellText();
        case ValueColumn:
            if (const std::optional<qint64> value = item.valueKobo())
                return formatNairaKobo(*value);
            return tooLargeText();
        case LocationColumn:
            return item.location.isEmpty() ? QStringLiteral("—") : item.location;
        case StatusColumn:
            return item.waitingMark.isEmpty() ? statusLabel(item.status) : item.waitingMark;
        case ActionsColumn:
            // The drawn cell of an item that is not at the service yet says why it offers nothing.
            if (item.queuedCreate)
                return role == Qt::ToolTipRole ? kWaitingToBeAdded : QStringLiteral("Available after sync");
            return {};
        default:
            return {};
        }
    case Qt::AccessibleTextRole:
        // The row's buttons are drawn, not widgets: a screen reader reads what the cell offers.
        if (index.column() == ActionsColumn && item.queuedCreate)
            return kWaitingToBeAdded;
        if (index.column() == ActionsColumn)
            return item.quantity > 0 ? QStringLiteral("Restock, Issue, Edit, Delete")
                                     : QStringLiteral("Restock, Edit, Delete");
        // Reading the tooltip text gives the stock without the line break put in for drawing.
        return data(index, Qt::ToolTipRole);
    case StatusRole:
        return item.status;
    case ToneRole:
        // The waiting mark replaces the status label in its column, so it must decide the tone as
        // well.
        if (!item.waitingMark.isEmpty())
            return item.waitingRefused ? QStringLiteral("danger") : QStringLiteral("warning");
        return statusTone(item.status);
    case CanIssueRole:
        return item.quantity > 0 && !item.queuedCreate;
    case OffersChangesRole:
        return !item.queuedCreate;
    case Qt::TextAlignmentRole:
        if (index.column() == ValueColumn || index.column() == StockColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant InventoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The drawn title of this column is blank, so its spoken name is answered before the filter
    // below rejects the role.
    if (orientation == Qt::Horizontal && role == Qt::AccessibleTextRole && section == ActionsColumn)
        return QStringLiteral("Actions");
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {QStringLiteral("Item"),
                                       QStringLiteral("Category"),
                                       QStringLiteral("In stock"),
                                       QStringLiteral("Value"),
                                       QStringLiteral("Location"),
                                       QStringLiteral("Status"),
                                       QString()};
    // The titles must follow the order of the Column enum; value() gives an empty string for a
    // section out of range.
    return titles.value(section);
}

} // namespace korvex
