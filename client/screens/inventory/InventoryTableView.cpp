#include "InventoryTableView.h"

#include "kit/ColumnFitter.h"

#include "InventoryDelegate.h"
#include "InventoryTableModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>

namespace korvex {

InventoryTableView::InventoryTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("inventoryTable"));
    setItemDelegate(new InventoryDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void InventoryTableView::setInventoryModel(InventoryTableModel *model)
{
    setModel(model);
    QHeaderView *h = horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->resizeSection(InventoryTableModel::ItemColumn, 150);
    h->resizeSection(InventoryTableModel::CategoryColumn, 110);
    h->resizeSection(InventoryTableModel::StockColumn, 84);
    h->resizeSection(InventoryTableModel::ValueColumn, 84);
    h->resizeSection(InventoryTableModel::LocationColumn, 84);
    h->resizeSection(InventoryTableModel::StatusColumn, 100);
    h->resizeSection(InventoryTableModel::ActionsColumn, 212);
    fitColumns(viewport()->width());
    // Every column as wide as what it shows (the drawn actions included); the item's name takes
    // the room left. On a narrow window the location, then the value, give way (the edit form and
    // the totals show them), so that the name, the stock, the status and the actions stay in view.
    if (!m_fitter) {
        m_fitter = new ColumnFitter(this, InventoryTableModel::ItemColumn);
        m_fitter->setColumnsThatGiveWay({InventoryTableModel::LocationColumn, InventoryTableModel::ValueColumn});
    }
}

QColor InventoryTableView::toneColor(const QString &tone) const
{
    if (tone == QLatin1String("good"))
        return m_good;
    if (tone == QLatin1String("warning"))
        return m_warning;
    if (tone == QLatin1String("danger"))
        return m_danger;
    return m_muted;
}

void InventoryTableView::trigger(int row, Action action)
{
    if (row < 0 || row >= model()->rowCount())
        return;
    // An item not at the service yet offers nothing: the screen says why.
    if (!model()->index(row, 0).data(InventoryTableModel::OffersChangesRole).toBool()) {
        Q_EMIT actionRequested(row, action);
        return;
    }
    if (action == Action::Issue && !model()->index(row, 0).data(InventoryTableModel::CanIssueRole).toBool())
        return;
    Q_EMIT actionRequested(row, action);
}

void InventoryTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns(viewport()->width());
}

// On a small window the category (also in the edit form) gives way, so that the name and the actions
// stay in view; the column widths follow what the cells show.
void InventoryTableView::fitColumns(int width)
{
    const bool narrow = width < 900;
    if (isColumnHidden(InventoryTableModel::CategoryColumn) == narrow)
        return;
    setColumnHidden(InventoryTableModel::CategoryColumn, narrow);
    if (m_fitter)
        m_fitter->fit();
}

void InventoryTableView::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row >= 0 && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_R:
            trigger(row, Action::Restock);
            return;
        case Qt::Key_I:
            trigger(row, Action::Issue);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_E:
            trigger(row, Action::Edit);
            return;
        case Qt::Key_Delete:
            trigger(row, Action::Delete);
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace korvex
