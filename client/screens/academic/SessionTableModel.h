#pragma once

#include "AcademicRecords.h"

#include <QAbstractTableModel>
#include <QList>

namespace korvex {

// The loaded sessions, one page at a time, with the columns of the sessions table.
class SessionTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Start, End, CreatedBy, Status, Actions, ColumnCount };

    explicit SessionTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setSessions(QList<AcademicSession> sessions);
    void setPage(int page);
    void setPageSize(int size);
    const QList<AcademicSession> &sessions() const { return m_sessions; }
    // The session shown in a row of the current page.
    const AcademicSession *sessionAt(int row) const;
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }

private:
    QList<AcademicSession> m_sessions;
    int m_page = 1;
    int m_pageSize = 10;
};

} // namespace korvex
