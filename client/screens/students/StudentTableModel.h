#pragma once

#include "StudentFilter.h"

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace korvex {

// The directory's table: the loaded students that pass the search and filters, one page at a time.
// Changing the search, a filter or the page size goes back to page 1.
class StudentTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        StudentColumn,
        RegNumberColumn,
        ClassColumn,
        GenderColumn,
        GuardianColumn,
        StatusColumn,
        ActionsColumn,
        ColumnCount
    };
    enum Role {
        SubtextRole = Qt::UserRole + 1, // the line under the main text (e-mail, guardian phone)
        InitialsRole,
        StudentIdRole,
        StatusRole,  // the raw status ("active", "inactive", "graduated")
        StudentRole, // the whole record
    };
    // A row's actions, in the order they stand in the actions column.
    enum RowAction { ViewProfile, EditStudent, ResetPassword, ToggleStatus, RowActionCount };
    static constexpr int kDefaultPageSize = 10;

    // An action's text (its tooltip and accessible name) for a student of this status: the last one
    // deactivates an active student and activates any other.
    static QString actionText(int action, const QString &status);

    explicit StudentTableModel(QObject *parent = nullptr);

    // Whether rows offer the actions that change a student (edit, reset, status) or only the profile,
    // for a role the service refuses student changes to.
    void setChangesOffered(bool offered);
    // How many of a row's actions are offered, counted from the first.
    int offeredActionCount() const { return m_changesOffered ? int(RowActionCount) : int(EditStudent); }
    // The same for one row of the page: only the profile for a student whose enrolment still waits on
    // this computer, who has no id at the service that a change could be sent to.
    int offeredActionCount(int row) const;

    void setStudents(const JsonRows &students);
    const StudentIndex &studentIndex() const { return m_index; }
    qsizetype loadedCount() const { return m_index.size(); }

    void setFilter(const StudentFilter &filter);
    void setSearch(const QString &search);
    void setClassFilter(const QString &classId);
    void setGenderFilter(const QString &gender);
    const StudentFilter &filter() const { return m_filter; }

    void setPage(int page);
    void setPageSize(int pageSize);
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }

    // Every student passing the search and filters, across all pages, in load order.
    qsizetype filteredCount() const { return m_filtered.size(); }
    QList<QJsonObject> filteredStudents() const;
    QJsonObject studentAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The filtered list or the page changed (the pagination control follows it).
    void pagingChanged();

private:
    void applyPage(QList<qsizetype> filtered, int page);
    // The shown page's students, decoded once for all the cells that read them.
    void decodePage();
    qsizetype pageStart() const { return qsizetype(m_page - 1) * m_pageSize; }

    StudentIndex m_index;
    StudentFilter m_filter;
    QList<qsizetype> m_filtered;
    QList<QJsonObject> m_pageStudents;
    int m_page = 1;
    int m_pageSize = kDefaultPageSize;
    bool m_changesOffered = true;
};

} // namespace korvex
