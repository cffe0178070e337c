#pragma once

#include "AttendanceRecords.h"

#include <QAbstractTableModel>

namespace korvex {

// The summary table: "Student" (name, registration number under it), "Present", "Late", "Absent"
// (red above 0), "Excused", "Attendance".
class AttendanceSummaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { StudentColumn, PresentColumn, LateColumn, AbsentColumn, ExcusedColumn, RateColumn, ColumnCount };
    static constexpr int AlertRole = Qt::UserRole + 1; // true for an absent count above 0

    explicit AttendanceSummaryModel(QObject *parent = nullptr);
    void setRows(QList<attendance::SummaryRow> rows);
    const QList<attendance::SummaryRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<attendance::SummaryRow> m_rows;
};

} // namespace korvex
