#pragma once

#include "SubjectRecords.h"

#include "kit/PagedTableModel.h"

namespace korvex {

// The curriculum directory: every loaded subject, searched by name, code or section, ten a page.
class SubjectTableModel : public PagedTableModel<Subject> {
    Q_OBJECT
public:
    enum Column { NameColumn, CodeColumn, SectionColumn, StatusColumn, CreatedByColumn, ActionsColumn };
    static constexpr int BadgeRole = Qt::UserRole + 1;
    static constexpr int ActiveRole = Qt::UserRole + 2;
    static constexpr int StatusRole = Qt::UserRole + 3; // "ACTIVE", "INACTIVE"

    explicit SubjectTableModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    void setSubjects(QList<Subject> subjects);
    const QList<Subject> &subjects() const { return m_all; }
    void setSearch(const QString &text);
    int matchingCount() const { return int(records().size()); }
    const Subject *subjectAt(int row) const { return recordAt(row); }
    // Where the subject stands among those the search matches, over all pages; -1 when it is not one.
    qsizetype matchIndexOf(const QString &id) const;

private:
    void refilter();

    QList<Subject> m_all;
    QString m_search;
};

} // namespace korvex
