/*
 * Holds a class register in memory as a flat table of students, registration numbers and marks,
 * where the mark is the only value that can change. A new mark comes in through setMark, directly
 * or by way of setData, and markAll fills the whole column; both refuse a value that is not in
 * attendance::kStatuses, raise the dirty flag and emit marksChanged beside dataChanged. setRows
 * swaps the whole list inside a model reset and takes the dirty flag from its caller.
 */
#include "AttendanceRegisterModel.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

AttendanceRegisterModel::AttendanceRegisterModel(QObject *parent) : QAbstractTableModel(parent) {}

void AttendanceRegisterModel::setRows(QList<attendance::RegisterRow> rows, bool unsaved)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_dirty = unsaved;
    endResetModel();
    Q_EMIT marksChanged();
}

bool AttendanceRegisterModel::setMark(int row, const QString &status)
{
    if (row < 0 || row >= m_rows.size() || !attendance::kStatuses.contains(status))
        return false;
    // Setting the mark a row already has counts as success but neither dirties the register nor
    // emits a signal.
    if (m_rows[row].status == status)
        return true;
    m_rows[row].status = status;
    m_dirty = true;
    const QModelIndex cell = index(row, StatusColumn);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole, StatusRole});
    Q_EMIT marksChanged();
    return true;
}

void AttendanceRegisterModel::markAll(const QString &status)
{
    // The empty check also protects the signal below, whose range would otherwise end at row -1.
    if (m_rows.isEmpty() || !attendance::kStatuses.contains(status))
        return;
    for (attendance::RegisterRow &row : m_rows)
        row.status = status;
    m_dirty = true;
    Q_EMIT dataChanged(index(0, StatusColumn), index(int(m_rows.size()) - 1, StatusColumn), {Qt::DisplayRole, StatusRole});
    Q_EMIT marksChanged();
}

int AttendanceRegisterModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children, hence 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AttendanceRegisterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AttendanceRegisterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const attendance::RegisterRow &row = m_rows.at(index.row());
    // StatusRole gives the raw value in whichever column it is asked, which the delegate compares
    // with kStatuses; the display role gives the label.
    if (role == StatusRole)
        return row.status;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case StudentColumn:
            return row.name;
        case RegNoColumn:
            return row.registrationNumber;
        case StatusColumn:
            return attendance::statusLabel(row.status);
        default:
            return {};
        }
    }
    return {};
}

QVariant AttendanceRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case StudentColumn:
        return u"Student"_s;
    case RegNoColumn:
        return u"Reg. No."_s;
    case StatusColumn:
        return u"Status"_s;
    default:
        return {};
    }
}

bool AttendanceRegisterModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // StatusRole is accepted beside EditRole because the delegate writes its clicks with that
    // role.
    if (!index.isValid() || index.column() != StatusColumn || (role != Qt::EditRole && role != StatusRole))
        return false;
    return setMark(index.row(), value.toString());
}

Qt::ItemFlags AttendanceRegisterModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace korvex
