#include "AllocationTableModel.h"

using namespace Qt::StringLiterals;

namespace korvex {

AllocationTableModel::AllocationTableModel(QObject *parent)
    : PagedTableModel<SubjectClass>(
          {u"Subject"_s, u"Class Arm"_s, u"Subject Teacher"_s, u"Session / Term"_s, u"Score Sheet"_s}, parent)
{
}

QVariant AllocationTableModel::data(const QModelIndex &index, int role) const
{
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
    default:
        return {};
    }
}

} // namespace korvex
