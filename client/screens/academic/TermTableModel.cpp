/*
 * Serves one page of a fully loaded term list to a table view. Paging happens here by offsetting
 * rows into m_terms, so changing the page, its size or the terms resets the model and the view
 * reads its rows again.
 */
#include "TermTableModel.h"

#include "AcademicFormat.h"

namespace korvex {

TermTableModel::TermTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

int TermTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // With 23 terms and 10 per page, page 3 starts at 20 and has 3 rows; page 4 would give -7,
    // which the clamp turns into 0 rows.
    const qsizetype first = qsizetype(m_page - 1) * m_pageSize;
    return int(std::clamp<qsizetype>(m_terms.size() - first, 0, m_pageSize));
}

int TermTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const AcademicTerm *TermTableModel::termAt(int row) const
{
    // Row 2 of page 3 at 10 per page is term 22. The rowCount() check keeps the index inside the
    // list, and the pointer is good only until setTerms() replaces that list.
    const qsizetype i = qsizetype(m_page - 1) * m_pageSize + row;
    return row >= 0 && row < rowCount() ? &m_terms.at(i) : nullptr;
}

QVariant TermTableModel::data(const QModelIndex &index, int role) const
{
    const AcademicTerm *t = index.isValid() ? termAt(index.row()) : nullptr;
    if (!t || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Title:
        return academic::termDisplayName(t->term);
    case Session:
        return t->session;
    case Resumption:
        return academic::displayDate(t->openDate);
    case Vacation:
        return academic::displayDate(t->closeDate);
    case Status:
        return t->status;
    case Actions:
        return t->isActive() ? QStringLiteral("Current Active") : QStringLiteral("Make Active");
    default:
        return {};
    }
}

QVariant TermTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles follow the order of the Column enum, which is also the index used here.
    static const char *const kTitles[] = {"Term Title",    "Academic Session", "Resumption Date",
                                          "Vacation Date", "Status",           "Actions"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kTitles[section]) : QVariant();
}

void TermTableModel::setTerms(QList<AcademicTerm> terms)
{
    beginResetModel();
    m_terms = std::move(terms);
    endResetModel();
}

void TermTableModel::setPage(int page)
{
    beginResetModel();
    m_page = std::max(1, page);
    endResetModel();
}

void TermTableModel::setPageSize(int size)
{
    // A size below 1 becomes 1, since rowCount() clamps to 0..m_pageSize and needs that range
    // valid. The page returns to 1 because the old number would now cover other terms.
    beginResetModel();
    m_pageSize = std::max(1, size);
    m_page = 1;
    endResetModel();
}

} // namespace korvex
