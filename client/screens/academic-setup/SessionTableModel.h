#pragma once

#include "kit/PagedTableModel.h"
#include "screens/academic-common/AcademicRecords.h"

namespace korvex {

// The loaded sessions, one page at a time, with the columns of the sessions table.
class SessionTableModel : public PagedTableModel<AcademicSession> {
    Q_OBJECT
public:
    enum Column { Name, Start, End, CreatedBy, Status, Actions, ColumnCount };

    explicit SessionTableModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    void setSessions(QList<AcademicSession> sessions) { setRecords(std::move(sessions)); }
    const QList<AcademicSession> &sessions() const { return records(); }
    // The session shown in a row of the current page.
    const AcademicSession *sessionAt(int row) const { return recordAt(row); }
};

} // namespace korvex
