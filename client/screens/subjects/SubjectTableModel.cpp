#include "SubjectTableModel.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace korvex {

SubjectTableModel::SubjectTableModel(QObject *parent)
    : PagedTableModel<Subject>({u"Subject Name"_s, u"Subject Code"_s, u"Section"_s, u"Status"_s, u"Created By"_s,
                                u"Actions"_s},
                               parent)
{
}

QVariant SubjectTableModel::data(const QModelIndex &index, int role) const
{
    const Subject *s = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!s)
        return {};
    if (role == BadgeRole)
        return s->badge();
    if (role == ActiveRole)
        return s->isActive();
    if (role == StatusRole)
        return s->status.toUpper();
    // The status is drawn as a badge and the actions are buttons over the cell: a screen reader reads
    // the badge's word and what the cell offers.
    // The cell's own words lie under the badges that draw them.
    if (role == Qt::ForegroundRole && index.column() == StatusColumn)
        return QColor(Qt::transparent);
    if (role == Qt::AccessibleTextRole) {
        if (index.column() == StatusColumn)
            return s->waitingMark.isEmpty() ? s->status.toUpper() : s->status.toUpper() + u" · "_s + s->waitingMark;
        if (index.column() == ActionsColumn)
            return s->isActive() ? u"Edit, Deactivate"_s : u"Edit, Activate"_s;
        return data(index, Qt::DisplayRole);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return s->subjectName;
    case CodeColumn:
        return s->subjectCode.isEmpty() ? u"—"_s : s->subjectCode;
    case SectionColumn:
        return s->sectionLabel();
    case StatusColumn:
        // Drawn by the row's badges: its status and what waits for it.
        return s->waitingMark.isEmpty() ? s->status.toUpper() : s->status.toUpper() + u" · "_s + s->waitingMark;
    case CreatedByColumn:
        return s->createdBy;
    default:
        return {};
    }
}

void SubjectTableModel::setSubjects(QList<Subject> subjects)
{
    m_all = std::move(subjects);
    refilter();
}

void SubjectTableModel::setSearch(const QString &text)
{
    m_search = text;
    setPage(1);
    refilter();
}

qsizetype SubjectTableModel::matchIndexOf(const QString &id) const
{
    const QList<Subject> &matches = records();
    for (qsizetype i = 0; i < matches.size(); ++i)
        if (matches.at(i).id == id)
            return i;
    return -1;
}

void SubjectTableModel::refilter()
{
    setRecords(subjects::search(m_all, m_search));
}

} // namespace korvex
