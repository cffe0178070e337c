/*
 * Supplies the column titles and cell values of the terms table, while the base model holds the
 * records and picks the one to display.
 */
#include "TermTableModel.h"

#include "screens/academic-common/AcademicFormat.h"

namespace korvex {

// These titles are matched to the Column enum by position alone, so a column added or moved here
// needs the same change there and in data().
TermTableModel::TermTableModel(QObject *parent)
    : PagedTableModel({QStringLiteral("Term Title"), QStringLiteral("Academic Session"),
                       QStringLiteral("Resumption Date"), QStringLiteral("Vacation Date"), QStringLiteral("Status"),
                       QStringLiteral("Actions")},
                      parent)
{
}

QVariant TermTableModel::data(const QModelIndex &index, int role) const
{
    const AcademicTerm *t = displayed(index, role);
    // Without a record for this index and role, the view gets an empty QVariant.
    if (!t)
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

} // namespace korvex
