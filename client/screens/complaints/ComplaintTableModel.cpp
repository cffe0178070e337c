/*
 * Presents the tickets of the current page as a flat, read-only table. The screen filters and
 * slices its list and hands the result to setRows(); data() then works out each cell from the
 * ticket's JSON whenever the view asks, so nothing is cached besides the rows. The Status column
 * combines the ticket's own state with the mark of writes still waiting in the queue, spread over
 * the text, tooltip, colour and icon roles.
 */
#include "ComplaintTableModel.h"

#include "ComplaintRecords.h"
#include "kit/Icons.h"
#include "kit/QueuedInList.h"

#include <QBrush>
#include <QColor>
#include <QJsonArray>

namespace korvex {

int ComplaintTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table has no children, so a valid parent, which is a cell, must report none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ComplaintTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ComplaintTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must follow the Column enum, because the section number is the index into this
    // list.
    static const QStringList titles = {QStringLiteral("Subject & Description"), QStringLiteral("Sender"),
                                       QStringLiteral("Category"),              QStringLiteral("Date"),
                                       QStringLiteral("Status"),                QStringLiteral("Action")};
    // value() gives an empty string for a section outside the list, where at() would stop the
    // program in a debug build.
    return titles.value(section);
}

QString ComplaintTableModel::statusIconName(const QJsonObject &ticket)
{
    // Any state other than resolved gets the clock, a missing status included; statusColor() and
    // the cell text divide the states the same way.
    return complaints::isResolved(ticket) ? QStringLiteral("circle-check") : QStringLiteral("clock");
}

QColor ComplaintTableModel::statusColor(const QJsonObject &ticket)
{
    return complaints::isResolved(ticket) ? QColor(0x05, 0x96, 0x69) : QColor(0xd9, 0x77, 0x06);
}

QVariant ComplaintTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QJsonObject &t = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Subject: {
            // The message cut to its first line under the subject.
            const QString message = t.value(QLatin1String("message")).toString().section(QLatin1Char('\n'), 0, 0);
            // Subject "Lab" with the message "No gloves", a line break and "Since Monday" gives
            // the two lines "Lab" and "No gloves".
            return t.value(QLatin1String("subject")).toString() + QLatin1Char('\n') + message;
        }
        case Sender: {
            const QString role = complaints::senderRole(t);
            return role.isEmpty() ? complaints::senderName(t) : complaints::senderName(t) + QLatin1Char('\n') + role;
        }
        case Category:
            return complaints::channelLabel(t.value(QLatin1String("complainType")).toString());
        case Date:
            return complaints::localDate(t.value(QLatin1String("createdAt")).toString());
        case Status: {
            const QString status = complaints::isResolved(t) ? QStringLiteral("Resolved") : QStringLiteral("Pending");
            // The cell has room for the short form only; the tooltip below gives the whole mark.
            const QString mark = queuedinlist::markOf(t);
            return mark.isEmpty() ? status : status + QLatin1Char('\n') + queuedinlist::shortMark(mark);
        }
        case Action:
            return QStringLiteral("Thread (%1)").arg(t.value(QLatin1String("replies")).toArray().size());
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole && index.column() == Status && queuedinlist::isWaiting(t))
        return queuedinlist::markOf(t);
    // Must stand before the plain Status colour below, which would otherwise answer first and hide
    // the waiting colours. Red or amber is chosen by how the mark's text begins, so rewording
    // "Refused" in markOf() would turn refusals amber.
    if (role == Qt::ForegroundRole && index.column() == Status && queuedinlist::isWaiting(t))
        return QBrush(queuedinlist::markOf(t).startsWith(QLatin1String("Refused")) ? QColor(0xdc, 0x26, 0x26)
                                                                                   : QColor(0xb4, 0x53, 0x09));
    if (role == Qt::ForegroundRole && index.column() == Status)
        return QBrush(statusColor(t));
    // The state's mark comes from the icon set: a text glyph such as a stopwatch is missing from the
    // fonts of many computers and showed as an empty box.
    if (role == Qt::DecorationRole && index.column() == Status)
        return icon(statusIconName(t), statusColor(t), 14);
    if (role == Qt::ForegroundRole && index.column() == Action)
        return QBrush(QColor(0x00, 0x12, 0xBF));
    // Gives the whole ticket for any column of the row, without going through the display text.
    if (role == Qt::UserRole)
        return t;
    return {};
}

void ComplaintTableModel::setRows(const QList<QJsonObject> &rows)
{
    // A reset makes the view drop its selection and current cell, so the screen notes the view's
    // place before calling this when a background change redraws the list.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

} // namespace korvex
