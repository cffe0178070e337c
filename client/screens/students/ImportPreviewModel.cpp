/*
 * Presents the import rows as a flat, read-only table of name, registration number and class, and
 * marks the rows without a matched class.
 */
#include "ImportPreviewModel.h"

#include <QBrush>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

ImportPreviewModel::ImportPreviewModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void ImportPreviewModel::setRows(const QList<StudentImportRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void ImportPreviewModel::setUnmatchedColor(const QColor &color)
{
    m_unmatched = color;
    // Only the class column uses the colour, so only that column is announced. The check avoids a
    // last row of -1 when there are no rows.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, ClassColumn), index(int(m_rows.size()) - 1, ClassColumn), {Qt::ForegroundRole});
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const StudentImportRow &r = m_rows.at(index.row());
    // A section name that is absent or empty counts as unmatched. UnmatchedRole reports this for
    // whichever column is asked.
    const bool unmatched = !r.sectionName || r.sectionName->isEmpty();
    if (role == UnmatchedRole)
        return unmatched;
    // Until a valid colour has been set, this falls through to an empty value and the view uses
    // its default colour.
    if (role == Qt::ForegroundRole && index.column() == ClassColumn && unmatched && m_unmatched.isValid())
        return QBrush(m_unmatched);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return r.name();
    case RegNoColumn:
        return json::toText(r.registrationNumber);
    case ClassColumn:
        return r.previewClass();
    default:
        return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return u"Name"_s;
    case RegNoColumn:
        return u"Reg No"_s;
    case ClassColumn:
        return u"Class"_s;
    default:
        return {};
    }
}

} // namespace korvex
