/*
 * Lays out the register table and turns keys into row actions. Key presses and the delegate's
 * button clicks meet in trigger(), which checks them against the model before emitting
 * actionRequested(); no data changes here. The delegate also asks this view for its tone colours
 * while painting.
 */
#include "InventoryTableView.h"

#include "InventoryDelegate.h"
#include "InventoryTableModel.h"

#include <QHeaderView>
#include <QKeyEvent>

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
    // The model goes in first, because the header has no sections to size until a model supplies
    // columns.
    setModel(model);
    QHeaderView *h = horizontalHeader();
    h->setSectionResizeMode(InventoryTableModel::ItemColumn, QHeaderView::Stretch);
    h->setSectionResizeMode(InventoryTableModel::CategoryColumn, QHeaderView::Interactive);
    h->resizeSection(InventoryTableModel::CategoryColumn, 160);
    h->resizeSection(InventoryTableModel::StockColumn, 100);
    h->resizeSection(InventoryTableModel::ValueColumn, 110);
    h->resizeSection(InventoryTableModel::LocationColumn, 130);
    h->resizeSection(InventoryTableModel::StatusColumn, 112);
    h->setSectionResizeMode(InventoryTableModel::ActionsColumn, QHeaderView::Fixed);
    // With padding and gaps the four buttons end 214 pixels into the cell, so 220 holds them;
    // wider buttons need a wider column.
    h->resizeSection(InventoryTableModel::ActionsColumn, 220);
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
    // The delegate passes on clicks on a greyed Issue button too, so the refusal sits here for
    // mouse and keys alike. The model must answer this role in column 0.
    if (action == Action::Issue && !model()->index(row, 0).data(InventoryTableModel::CanIssueRole).toBool())
        return;
    Q_EMIT actionRequested(row, action);
}

void InventoryTableView::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    // A matched key returns even when trigger() refuses it, so it does not reach the base class
    // and start a type-to-find search. Keys with a modifier go to the base class.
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
