/*
 * Captures keys and scroll positions from a view on construction, then has restore() look those
 * keys up in whatever rows the model holds later. Rows that are gone are simply not matched.
 */
#include "ViewPlace.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScrollBar>

namespace korvex {

ViewPlace::ViewPlace(QAbstractItemView *view, int keyColumn, int keyRole)
    : m_view(view), m_column(keyColumn), m_role(keyRole)
{
    if (!view || !view->model())
        return;
    const QAbstractItemModel *model = view->model();
    if (const QModelIndex current = view->currentIndex(); current.isValid())
        m_current = model->index(current.row(), m_column).data(m_role);
    if (QItemSelectionModel *selection = view->selectionModel()) {
        // Yields only rows selected across their whole width, each as its index in the key column.
        for (const QModelIndex &row : selection->selectedRows(m_column))
            m_selected.append(row.data(m_role));
    }
    m_vertical = view->verticalScrollBar()->value();
    m_horizontal = view->horizontalScrollBar()->value();
}

void ViewPlace::restore() const
{
    if (!m_view || !m_view->model())
        return;
    const QAbstractItemModel *model = m_view->model();
    QItemSelectionModel *selection = m_view->selectionModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex key = model->index(row, m_column);
        const QVariant value = key.data(m_role);
        if (!value.isValid())
            continue;
        // Adds to the present selection without clearing it; rows sharing a key are all selected.
        if (selection && m_selected.contains(value))
            selection->select(key, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current row without disturbing the selection just rebuilt.
        if (m_current.isValid() && value == m_current && selection)
            selection->setCurrentIndex(model->index(row, 0), QItemSelectionModel::NoUpdate);
    }
    // Comes last because changing the current index can itself scroll the view.
    m_view->verticalScrollBar()->setValue(m_vertical);
    m_view->horizontalScrollBar()->setValue(m_horizontal);
}

} // namespace korvex
