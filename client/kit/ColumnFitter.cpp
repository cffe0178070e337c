#include "ColumnFitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

namespace korvex {

ColumnFitter::ColumnFitter(QTableView *table, int fillColumn) : QObject(table), m_table(table), m_fillColumn(fillColumn)
{
    table->horizontalHeader()->setStretchLastSection(false);
    table->viewport()->installEventFilter(this);
    table->installEventFilter(this);
    follow();
}

// The table's model may be set (or replaced) after the fitter was made.
void ColumnFitter::follow()
{
    QAbstractItemModel *model = m_table->model();
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::schedule);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::schedule);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::schedule);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ColumnFitter::schedule);
    connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::schedule);
    schedule();
}

void ColumnFitter::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    // Once the model has settled (a page is filled row by row) and the style sheet's font is in place.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            fit();
        },
        Qt::QueuedConnection);
}

bool ColumnFitter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == m_table->viewport())
            schedule();
        break;
    case QEvent::Polish:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Show:
        if (watched == m_table) {
            follow();
            schedule();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ColumnFitter::setColumnsThatGiveWay(const QList<int> &columns)
{
    m_giveWay = columns;
    schedule();
}

void ColumnFitter::fit()
{
    follow();
    QAbstractItemModel *model = m_table->model();
    if (!model)
        return;
    QHeaderView *header = m_table->horizontalHeader();
    const int columns = model->columnCount(m_table->rootIndex());
    // A column this fitter hid is still a candidate; one the screen hid is not.
    const auto shown = [&](int column) { return !m_table->isColumnHidden(column) || m_gaveWay.contains(column); };
    int total = 0;
    QList<int> widths(columns, 0);
    for (int column = 0; column < columns; ++column) {
        if (!shown(column))
            continue;
        if (!m_givenWidths.contains(column))
            m_givenWidths.insert(column, header->sectionSize(column));
        // QTableView keeps its override protected; the base class's is public.
        const QAbstractItemView *view = m_table;
        const int content = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
        widths[column] = std::max(m_givenWidths.value(column), std::min(content, kMaxWidth));
        total += widths[column];
    }
    const int room = m_table->viewport()->width();
    QSet<int> gaveWay;
    for (const int column : std::as_const(m_giveWay)) {
        if (total <= room)
            break;
        if (column < 0 || column >= columns || !shown(column))
            continue;
        gaveWay.insert(column);
        total -= widths[column];
    }
    int fill = -1;
    for (int column = 0; column < columns; ++column) {
        if (shown(column) && !gaveWay.contains(column) && (m_fillColumn < 0 || column == m_fillColumn))
            fill = column;
    }
    for (const int column : std::as_const(m_giveWay)) {
        if (column >= 0 && column < columns && shown(column) &&
            m_table->isColumnHidden(column) != gaveWay.contains(column))
            m_table->setColumnHidden(column, gaveWay.contains(column));
    }
    m_gaveWay = gaveWay;
    if (fill < 0)
        return;
    if (total < room)
        widths[fill] += room - total;
    for (int column = 0; column < columns; ++column) {
        if (!m_table->isColumnHidden(column) && header->sectionSize(column) != widths[column])
            header->resizeSection(column, widths[column]);
    }
}

} // namespace korvex
