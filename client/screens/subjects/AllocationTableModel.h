#pragma once

#include "SubjectRecords.h"

#include "kit/PagedTableModel.h"

namespace korvex {

// The school's subject allocations, ten a page; the last column holds the "Enter Marks" button.
class AllocationTableModel : public PagedTableModel<SubjectClass> {
    Q_OBJECT
public:
    enum Column { SubjectColumn, ClassColumn, TeacherColumn, PeriodColumn, SheetColumn };

    explicit AllocationTableModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    void setAllocations(QList<SubjectClass> allocations) { setRecords(std::move(allocations)); }
    const QList<SubjectClass> &allocations() const { return records(); }
    const SubjectClass *allocationAt(int row) const { return recordAt(row); }
};

} // namespace korvex
