/*
 * Serves a table view with one row per student summary. setRows replaces the whole list, and the
 * view then asks the counts, headers and cells again; data finds the row by index and answers by
 * role and column. Cells and titles are tied together only by the order of the Column enum.
 */
#include "AttendanceSummaryModel.h"

#include <QBrush>
#include <QColor>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

AttendanceSummaryModel::AttendanceSummaryModel(QObject *parent) : QAbstractTableModel(parent) {}

void AttendanceSummaryModel::setRows(QList<attendance::SummaryRow> rows)
{
    // The reset makes views drop their old indexes, so the list may change length between the two
    // calls without row signals.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int AttendanceSummaryModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invalid root index has rows, cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AttendanceSummaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AttendanceSummaryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const attendance::SummaryRow &row = m_rows.at(index.row());
    // Other columns answer false here, not an empty value.
    if (role == AlertRole)
        return index.column() == AbsentColumn && row.absent > 0;
    if (role == Qt::ForegroundRole && index.column() == AbsentColumn && row.absent > 0)
        return QBrush(QColor(0xDC, 0x26, 0x26));
    if (role == Qt::TextAlignmentRole && index.column() != StudentColumn)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case StudentColumn:
        return row.registrationNumber.isEmpty() ? row.name : row.name + u'\n' + row.registrationNumber;
    case PresentColumn:
        return row.present;
    case LateColumn:
        return row.late;
    case AbsentColumn:
        return row.absent;
    case ExcusedColumn:
        return row.excused;
    case RateColumn:
        return attendance::rateText(row.rate);
    default:
        return {};
    }
}

QVariant AttendanceSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Same order as Column, since section is used directly as the position.
    static const QStringList titles = {u"Student"_s, u"Present"_s, u"Late"_s,
                                       u"Absent"_s,  u"Excused"_s, u"Attendance"_s};
    return section >= 0 && section < titles.size() ? QVariant(titles.at(section)) : QVariant();
}

} // namespace korvex
