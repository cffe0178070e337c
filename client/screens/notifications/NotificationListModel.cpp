/*
 * Serves one page of notices to the list view, computing each role from the row's stored JSON.
 * Rows and read ids arrive together through setRows, so a notice marked read elsewhere shows as
 * read only after the next setRows call.
 */
#include "NotificationListModel.h"

#include "kit/QueuedInList.h"

namespace korvex {

NotificationListModel::NotificationListModel(QObject *parent) : QAbstractListModel(parent)
{
}

int NotificationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QJsonObject &n = m_rows.at(index.row());
    switch (role) {
    case NoticeRole:
        return n;
    case UnreadRole:
        return !m_read.contains(notices::idOf(n));
    case IdRole:
        return notices::idOf(n);
    case MarkRole:
        return queuedinlist::markOf(n);
    // The delegate draws the row; these name it, with what waits for it, to readers and tests.
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
        const QString header = n.value(QLatin1String("header")).toString();
        const QString mark = queuedinlist::markOf(n);
        // With a waiting write the text has two lines, for example "Exam dates" and under it
        // "Waiting to sync"; without one it is the header alone.
        return mark.isEmpty() ? header : header + QLatin1Char('\n') + mark;
    }
    default:
        return {};
    }
}

void NotificationListModel::setRows(const QList<QJsonObject> &rows, const QSet<QString> &read)
{
    beginResetModel();
    m_rows = rows;
    m_read = read;
    endResetModel();
}

} // namespace korvex
