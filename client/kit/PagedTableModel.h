#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace korvex {

// A loaded list of records shown one page at a time under fixed column titles. Subclasses say what
// each cell of a record shows; the paging, the row look-up and the headers are the same for all.
template <typename Record> class PagedTableModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        const qsizetype first = qsizetype(m_page - 1) * m_pageSize;
        return int(std::clamp<qsizetype>(m_records.size() - first, 0, m_pageSize));
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_titles.size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section >= 0 && section < m_titles.size() ? m_titles.at(section) : QVariant();
    }

    void setPage(int page)
    {
        beginResetModel();
        m_page = std::max(1, page);
        endResetModel();
    }

    // A new page size starts again at the first page.
    void setPageSize(int size)
    {
        beginResetModel();
        m_pageSize = std::max(1, size);
        m_page = 1;
        endResetModel();
    }

    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }

protected:
    PagedTableModel(QStringList titles, QObject *parent) : QAbstractTableModel(parent), m_titles(std::move(titles)) {}

    void setRecords(QList<Record> records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }

    const QList<Record> &records() const { return m_records; }

    // The record shown in a row of the current page.
    const Record *recordAt(int row) const
    {
        const qsizetype i = qsizetype(m_page - 1) * m_pageSize + row;
        return row >= 0 && row < rowCount() ? &m_records.at(i) : nullptr;
    }

    // The record behind a cell, for display only.
    const Record *displayed(const QModelIndex &index, int role) const
    {
        return index.isValid() && role == Qt::DisplayRole ? recordAt(index.row()) : nullptr;
    }

private:
    QStringList m_titles;
    QList<Record> m_records;
    int m_page = 1;
    int m_pageSize = 10;
};

} // namespace korvex
