#pragma once

#include "AttendanceRecords.h"

#include <QAbstractTableModel>

namespace korvex {

// The rows of a register with their marks: "Student", "Reg. No.", "Status".
class AttendanceRegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { StudentColumn, RegNoColumn, StatusColumn, ColumnCount };
    static constexpr int StatusRole = Qt::UserRole + 1; // the mark's value ("" when unmarked)

    explicit AttendanceRegisterModel(QObject *parent = nullptr);

    // unsaved: the rows carry marks not yet saved (kept from an earlier visit).
    void setRows(QList<attendance::RegisterRow> rows, bool unsaved = false);
    const QList<attendance::RegisterRow> &rows() const { return m_rows; }
    // Sets one row's mark; false for a row out of range or an unknown mark.
    bool setMark(int row, const QString &status);
    void markAll(const QString &status);
    // Whether any mark differs from the register as it was loaded or last saved.
    bool isDirty() const { return m_dirty; }
    void setClean() { m_dirty = false; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void marksChanged();

private:
    QList<attendance::RegisterRow> m_rows;
    bool m_dirty = false;
};

} // namespace korvex
