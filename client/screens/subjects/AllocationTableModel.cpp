/*
 * Turns allocation records into the cells of a five-column table. data() settles the roles
 * peculiar to the sheet column first, then lets displayed() pick the record for the rest; when
 * that gives null, the cell stays empty.
 */
#include "AllocationTableModel.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace korvex {

// The headings stand in the order of the Column enum, which data() switches on, so both must
// change together.
AllocationTableModel::AllocationTableModel(QObject *parent)
    : PagedTableModel<SubjectClass>(
          {u"Subject"_s, u"Class Arm"_s, u"Subject Teacher"_s, u"Session / Term"_s, u"Score Sheet"_s}, parent)
{
}

QVariant AllocationTableModel::data(const QModelIndex &index, int role) const
{
    // What waits for an allocation lies under the badge that draws it.
    if (role == Qt::ForegroundRole && index.column() == SheetColumn)
        return QColor(Qt::transparent);
    // The mark's text is drawn transparent, so assistive tools get it through this role; a row
    // without a mark yields an empty value.
    if (role == Qt::AccessibleTextRole && index.column() == SheetColumn) {
        const SubjectClass *a = index.isValid() ? allocationAt(index.row()) : nullptr;
        return a && !a->waitingMark.isEmpty() ? QVariant(a->waitingMark) : QVariant();
    }
    const SubjectClass *a = displayed(index, role);
    if (!a)
        return {};
    switch (index.column()) {
    case SubjectColumn:
        return a->subjectLabel();
    case ClassColumn:
        return a->classLabel();
    case TeacherColumn:
        return a->teacher;
    case PeriodColumn:
        return a->periodLabel();
    case SheetColumn:
        return a->waitingMark;
    default:
        return {};
    }
}

} // namespace korvex
