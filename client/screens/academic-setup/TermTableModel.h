#pragma once

#include "kit/PagedTableModel.h"
#include "screens/academic-common/AcademicRecords.h"

namespace korvex {

// The loaded terms, one page at a time, with the columns of the terms table.
class TermTableModel : public PagedTableModel<AcademicTerm> {
    Q_OBJECT
public:
    enum Column { Title, Session, Resumption, Vacation, Status, Actions, ColumnCount };

    explicit TermTableModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    void setTerms(QList<AcademicTerm> terms) { setRecords(std::move(terms)); }
    const QList<AcademicTerm> &terms() const { return records(); }
    // The term shown in a row of the current page.
    const AcademicTerm *termAt(int row) const { return recordAt(row); }
};

} // namespace korvex
