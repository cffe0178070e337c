/*
 * Maps each list row to a pair of indexes into the stored day groups, so the entries are not
 * copied per row.
 */
#include "ActivityListModel.h"

namespace korvex {

int ActivityListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ActivityListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    const activity::DayGroup &g = m_groups.at(r.group);
    switch (role) {
    case IsHeadingRole:
        return r.entry < 0;
    case HeadingRole:
        return g.title;
    case EntryRole:
        // Headings have no entry, so they answer with an empty variant.
        return r.entry < 0 ? QVariant() : QVariant(g.entries.at(r.entry));
    case Qt::AccessibleTextRole:
    case Qt::DisplayRole:
        return r.entry < 0 ? g.title : g.entries.at(r.entry).value(QLatin1String("details")).toString();
    default:
        return {};
    }
}

void ActivityListModel::setGroups(const QList<activity::DayGroup> &groups)
{
    beginResetModel();
    m_groups = groups;
    // Rows index into m_groups, so both change inside one reset. Days with 2 and 1 entries give
    // {0,-1}, {0,0}, {0,1}, {1,-1}, {1,0}.
    m_rows.clear();
    for (int g = 0; g < m_groups.size(); ++g) {
        m_rows.append({g, -1});
        for (int e = 0; e < m_groups.at(g).entries.size(); ++e)
            m_rows.append({g, e});
    }
    endResetModel();
}

} // namespace korvex
