#pragma once

#include "AcademicRecords.h"

#include <QAbstractTableModel>
#include <QList>

namespace korvex {

// The loaded terms, one page at a time, with the columns of the terms table.
class TermTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Title, Session, Resumption, Vacation, Status, Actions, ColumnCount };

    explicit TermTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setTerms(QList<AcademicTerm> terms);
    void setPage(int page);
    void setPageSize(int size);
    const QList<AcademicTerm> &terms() const { return m_terms; }
    // The term shown in a row of the current page.
    const AcademicTerm *termAt(int row) const;
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }

private:
    QList<AcademicTerm> m_terms;
    int m_page = 1;
    int m_pageSize = 10;
};

} // namespace korvex
