/*
 * Supplies the column titles and cell values of the sessions table, while the base model holds the
 * records and picks the one to display.
 */
#include "SessionTableModel.h"

#include "screens/academic-common/AcademicFormat.h"

namespace korvex {

// The titles must stay in the order of the Column enum that data() switches on, or headings would
// stand over the wrong cells.
SessionTableModel::SessionTableModel(QObject *parent)
    : PagedTableModel({QStringLiteral("Session Name"), QStringLiteral("Calendar Start"), QStringLiteral("Calendar End"),
                       QStringLiteral("Created By"), QStringLiteral("Status"), QStringLiteral("Actions")},
                      parent)
{
}

QVariant SessionTableModel::data(const QModelIndex &index, int role) const
{
    const AcademicSession *s = displayed(index, role);
    if (!s)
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
        // This cell is only a caption; it follows isActive(), while the Status column shows the
        // status text unchanged.
        return s->isActive() ? QStringLiteral("Current Active") : QStringLiteral("Make Active");
    default:
        return {};
    }
}

} // namespace korvex
