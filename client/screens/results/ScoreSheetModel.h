#pragma once

#include "ScoreSheet.h"

#include <QAbstractTableModel>

namespace korvex {

// The rows of one score sheet, searched and paged, with the CA and exam cells editable in place.
// It holds every row of the sheet; the view shows the current page of the rows that match the search.
class ScoreSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, RegNumber, Ca1, Ca2, Ca3, TotalCa, Exam, Total, Grade };
    static constexpr int kDefaultPageSize = 12;
    // True where a typed mark is one the edit dialog refuses: outside its column's limit or between
    // two steps of 0.5.
    static constexpr int OutOfRangeRole = Qt::UserRole + 2;
    // The band's tone name of the row's total ("green", … "red").
    static constexpr int ToneRole = Qt::UserRole + 3;

    explicit ScoreSheetModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(QList<ScoreSheetRow> rows);
    const QList<ScoreSheetRow> &rows() const { return m_rows; }
    // Replaces one row (by studentId) and reports the edit.
    void updateRow(const ScoreSheetRow &row);
    void setNoOfCa(int noOfCa);
    int noOfCa() const { return m_noOfCa; }
    void setScale(GradingScale scale);
    const GradingScale &scale() const { return m_scale; }

    void setSearch(const QString &text);
    void setPage(int page);
    void setPageSize(int size);
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    int matchingCount() const { return int(m_matching.size()); }
    // The rows of the current page, in order.
    QList<ScoreSheetRow> pageRows() const;

    // The sheet column shown at a view column (the third CA is left out with two CAs).
    Column columnAt(int viewColumn) const;
    int viewColumnOf(Column column) const; // -1 when not shown
    int outOfRangeCount() const;

Q_SIGNALS:
    // Marks changed by typing, the dialog or an import (not by loading a sheet).
    void marksEdited();
    // What is shown changed: search, page, rows or columns.
    void viewChanged();

private:
    void refilter();
    const ScoreSheetRow *rowAt(int viewRow) const;
    static std::optional<ScoreField> fieldOf(Column column);

    QList<ScoreSheetRow> m_rows;
    QList<qsizetype> m_matching; // indices into m_rows
    QString m_search;
    int m_noOfCa = 2;
    int m_page = 1;
    int m_pageSize = kDefaultPageSize;
    GradingScale m_scale;
};

} // namespace korvex
