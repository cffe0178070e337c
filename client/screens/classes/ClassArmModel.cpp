/*
 * Keeps all loaded arms and a list of indexes into them for those that pass the search and section
 * filter; rows are a window of one page over that list. Setters change the state between
 * beginResetModel and endResetModel, so views rebuild after each call. Paging just moves the
 * window, while new arms or filters rebuild the index list.
 */
#include "ClassArmModel.h"

#include "ClassArmFormat.h"

namespace korvex {

ClassArmModel::ClassArmModel(QObject *parent) : QAbstractListModel(parent)
{
}

int ClassArmModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // With 12 matches and 9 a page, page 2 starts at 9 and has 3 rows. A page past the end has
    // none.
    const qsizetype first = qsizetype(m_page - 1) * m_pageSize;
    if (first >= m_matches.size() || first < 0)
        return 0;
    return int(std::min<qsizetype>(m_pageSize, m_matches.size() - first));
}

QVariant ClassArmModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QJsonObject arm = armAt(index.row());
    if (role == Qt::DisplayRole)
        return classarms::heading(arm);
    if (role == ArmRole)
        return arm;
    return {};
}

int ClassArmModel::matchIndexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_matches.size(); ++i)
        if (m_arms.at(m_matches.at(i)).value(QLatin1String("_id")).toString() == id)
            return int(i);
    return -1;
}

QJsonObject ClassArmModel::armAt(int row) const
{
    const qsizetype i = qsizetype(m_page - 1) * m_pageSize + row;
    if (row < 0 || i < 0 || i >= m_matches.size())
        return {};
    return m_arms.at(m_matches.at(i));
}

void ClassArmModel::setArms(QList<QJsonObject> arms)
{
    beginResetModel();
    m_arms = std::move(arms);
    // The page is kept, unlike in the filter setters, so a reload does not send the reader back to
    // page 1.
    refilter();
    endResetModel();
}

void ClassArmModel::setSearch(const QString &search)
{
    beginResetModel();
    m_search = search;
    m_page = 1;
    refilter();
    endResetModel();
}

void ClassArmModel::setSectionFilter(const QString &filter)
{
    beginResetModel();
    m_sectionFilter = filter;
    m_page = 1;
    refilter();
    endResetModel();
}

void ClassArmModel::setPage(int page)
{
    beginResetModel();
    m_page = std::max(1, page);
    endResetModel();
}

void ClassArmModel::setPageSize(int size)
{
    beginResetModel();
    m_pageSize = std::max(1, size);
    m_page = 1;
    endResetModel();
}

// Must run inside a model reset, as it replaces the rows without telling the views.
void ClassArmModel::refilter()
{
    m_matches.clear();
    for (qsizetype i = 0; i < m_arms.size(); ++i) {
        const QJsonObject &arm = m_arms.at(i);
        if (classarms::matchesSearch(arm, m_search) && classarms::matchesSection(arm, m_sectionFilter))
            m_matches.append(int(i));
    }
}

} // namespace korvex
