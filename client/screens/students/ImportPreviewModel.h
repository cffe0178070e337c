#pragma once

#include "StudentImport.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

namespace korvex {

// The bulk-admission preview: name, registration number and class of each parsed row, the class
// drawn in the "unmatched" colour when it matched no class of the school.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, RegNoColumn, ClassColumn, ColumnCount };
    static constexpr int UnmatchedRole = Qt::UserRole + 1;

    explicit ImportPreviewModel(QObject *parent = nullptr);

    void setRows(const QList<StudentImportRow> &rows);
    const QList<StudentImportRow> &rows() const { return m_rows; }
    void setUnmatchedColor(const QColor &color);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<StudentImportRow> m_rows;
    QColor m_unmatched;
};

} // namespace korvex
