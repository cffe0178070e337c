/*
 * Holds the whole list of sessions and shows the view only the current page of it. Row numbers
 * from the view are relative to that page, and sessionAt turns them into positions in the full
 * list. Changes to the list, page or page size are wrapped in a model reset, so the view reads its
 * rows again.
 */
#include "SessionTableModel.h"

#include "AcademicFormat.h"

namespace korvex {

SessionTableModel::SessionTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

int SessionTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Pages count from 1. The product is taken in qsizetype so that a large page number can't
    // overflow int.
    const qsizetype first = qsizetype(m_page - 1) * m_pageSize;
    // With 23 sessions and 10 to a page, page 3 starts at 20 and has 3 rows; page 4 would give 23
    // - 30 = -7, which is clamped to 0.
    return int(std::clamp<qsizetype>(m_sessions.size() - first, 0, m_pageSize));
}

int SessionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const AcademicSession *SessionTableModel::sessionAt(int row) const
{
    const qsizetype i = qsizetype(m_page - 1) * m_pageSize + row;
    // The row is checked against the current page, which also keeps the position inside the list;
    // other rows give null.
    return row >= 0 && row < rowCount() ? &m_sessions.at(i) : nullptr;
}

QVariant SessionTableModel::data(const QModelIndex &index, int role) const
{
    const AcademicSession *s = index.isValid() ? sessionAt(index.row()) : nullptr;
    if (!s || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name:
        return s->session;
    case Start:
        return academic::displayDate(s->openDate);
    case End:
        return academic::displayDate(s->closeDate);
    case CreatedBy:
        return academic::creatorName(s->createdBy);
    case Status:
        return s->status;
    case Actions:
        return s->isActive() ? QStringLiteral("Current Active") : QStringLiteral("Make Active");
    default:
        return {};
    }
}

QVariant SessionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // One title for each Column value, in the same order; the bounds check below relies on
    // ColumnCount matching this array.
    static const char *const kTitles[] = {"Session Name", "Calendar Start", "Calendar End",
                                          "Created By",   "Status",         "Actions"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kTitles[section]) : QVariant();
}

void SessionTableModel::setSessions(QList<AcademicSession> sessions)
{
    beginResetModel();
    m_sessions = std::move(sessions);
    endResetModel();
}

void SessionTableModel::setPage(int page)
{
    beginResetModel();
    // Only the lower end is limited here; a page past the end is accepted and has no rows.
    m_page = std::max(1, page);
    endResetModel();
}

void SessionTableModel::setPageSize(int size)
{
    beginResetModel();
    m_pageSize = std::max(1, size);
    // Page numbers mean other rows once the size changes: page 3 starts at 20 with 10 to a page
    // but at 50 with 25.
    m_page = 1;
    endResetModel();
}

} // namespace korvex
