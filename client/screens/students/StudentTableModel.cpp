/*
 * Shows one page of the filtered students as table rows. The index holds the loaded records,
 * m_filtered holds the positions in it that pass the filter, and m_pageStudents holds the records
 * of the current page, which data() reads. A new list, filter or page goes through applyPage,
 * which tells the view about the rows that differ; a new page size or a change in the offered
 * actions resets the model. The three page members must change together, because rowCount is
 * computed from m_filtered, m_page and m_pageSize.
 */
#include "StudentTableModel.h"

#include "QueuedStudents.h"
#include "kit/QueuedInList.h"

#include "screens/academic-common/StudentFields.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace studentfields;

StudentTableModel::StudentTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void StudentTableModel::setStudents(const JsonRows &students)
{
    // The index is replaced before filtering because the filter yields positions in it, and the
    // old positions mean nothing in the new list. m_filtered keeps its old size until applyPage
    // has counted the old rows.
    m_index.reset(students);
    QList<qsizetype> filtered = m_index.filter(m_filter);
    // A quiet reload keeps the page the user is on, unless the list shrank under it.
    const qsizetype pages = std::max<qsizetype>(1, (filtered.size() + m_pageSize - 1) / m_pageSize);
    // With 10 rows a page, 21 matches make (21 + 9) / 10 = 3 pages. If a reload leaves 20 matches
    // there are 2, so a user on page 3 goes to page 1. No matches still count as one page.
    applyPage(std::move(filtered), m_page > pages ? 1 : m_page);
}

void StudentTableModel::setFilter(const StudentFilter &filter)
{
    m_filter = filter;
    applyPage(m_index.filter(m_filter), 1);
}

void StudentTableModel::setSearch(const QString &search)
{
    // Changes one field of a copy, so the other criteria stay in force.
    StudentFilter f = m_filter;
    f.search = search;
    setFilter(f);
}

void StudentTableModel::setClassFilter(const QString &classId)
{
    StudentFilter f = m_filter;
    f.classId = classId;
    setFilter(f);
}

void StudentTableModel::setGenderFilter(const QString &gender)
{
    StudentFilter f = m_filter;
    f.gender = gender;
    setFilter(f);
}

void StudentTableModel::setPage(int page)
{
    if (page < 1 || page == m_page)
        return;
    // The list is passed by copy, since applyPage moves its argument back into m_filtered.
    applyPage(m_filtered, page);
}

void StudentTableModel::setPageSize(int pageSize)
{
    if (pageSize < 1)
        return;
    // A new size changes both the row count and which students the rows stand for, so the whole
    // model is reset here. The page is decoded last, once the size, page and filtered list are
    // final.
    beginResetModel();
    m_pageSize = pageSize;
    m_page = 1;
    m_filtered = m_index.filter(m_filter);
    decodePage();
    endResetModel();
    Q_EMIT pagingChanged();
}

// Rows are added or dropped only at the end and the others reported as changed, rather than the
// whole model reset, so that the view keeps the row widgets it already has: a keystroke in the
// search then costs a refill of one page instead of building every row's buttons again.
void StudentTableModel::applyPage(QList<qsizetype> filtered, int page)
{
    // Must be read before m_filtered and m_page change, because rowCount derives from them. For 24
    // matches on page 3 of 10, start is 20 and after is 4; coming from a full page, rows 4 to 9
    // are removed.
    const int before = rowCount();
    const qsizetype start = qsizetype(page - 1) * m_pageSize;
    const int after = int(std::clamp<qsizetype>(filtered.size() - start, 0, m_pageSize));
    if (after < before)
        beginRemoveRows({}, after, before - 1);
    else if (after > before)
        beginInsertRows({}, before, after - 1);
    // Qt requires the data to change between the begin and end calls, so that rowCount gives the
    // old number before and the new one after.
    m_filtered = std::move(filtered);
    m_page = page;
    decodePage();
    if (after < before)
        endRemoveRows();
    else if (after > before)
        endInsertRows();
    // Rows present both before and after now hold other students. Going from 10 rows to 4, rows 0
    // to 3 are reported as changed; an empty page reports none.
    const int kept = std::min(before, after);
    if (kept > 0)
        Q_EMIT dataChanged(index(0, 0), index(kept - 1, ColumnCount - 1));
    Q_EMIT pagingChanged();
}

void StudentTableModel::decodePage()
{
    m_pageStudents.clear();
    // Relies on m_filtered, m_page and m_pageSize being set already. The last page stops at the
    // end of the list, and a start beyond it leaves the page empty.
    const qsizetype start = pageStart();
    const qsizetype end = std::min<qsizetype>(m_filtered.size(), start + m_pageSize);
    for (qsizetype at = start; at < end; ++at)
        m_pageStudents.append(m_index.student(m_filtered.at(at)));
}

QString StudentTableModel::actionText(int action, const QString &status)
{
    switch (action) {
    case ViewProfile:
        return u"View Full Profile"_s;
    case EditStudent:
        return u"Edit Student"_s;
    case ResetPassword:
        return u"Reset Portal Password"_s;
    case ToggleStatus:
        return status == u"active"_s ? u"Deactivate Student"_s : u"Activate Student"_s;
    default:
        return {};
    }
}

QList<QJsonObject> StudentTableModel::filteredStudents() const
{
    // Goes through the index and not m_pageStudents, which holds just the current page.
    QList<QJsonObject> out;
    out.reserve(m_filtered.size());
    for (qsizetype i : m_filtered)
        out.append(m_index.student(i));
    return out;
}

QJsonObject StudentTableModel::studentAt(int row) const
{
    // The row counts within the page, not the whole list; one out of range gives an empty object.
    if (row < 0 || row >= m_pageStudents.size())
        return {};
    return m_pageStudents.at(row);
}

int StudentTableModel::offeredActionCount(int row) const
{
    if (!m_changesOffered)
        return offeredActionCount();
    // The enum values serve as counts: EditStudent is 1, which leaves ViewProfile alone, and
    // RowActionCount is 4. This works only while ViewProfile stays first.
    return queuedinlist::isQueuedCreate(studentAt(row)) ? int(EditStudent) : int(RowActionCount);
}

int StudentTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent has none.
    if (parent.isValid())
        return 0;
    // For 24 matches on page 3 of 10, 24 - 20 leaves 4 rows. The clamp turns a negative rest into
    // 0 and caps a full page at the page size.
    const qsizetype rest = m_filtered.size() - pageStart();
    return int(std::clamp<qsizetype>(rest, 0, m_pageSize));
}

int StudentTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StudentTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Drawing a cell asks for many roles this table has nothing for; they cost no lookup.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
    case SubtextRole:
    case InitialsRole:
    case StudentIdRole:
    case StatusRole:
    case StudentRole:
        break;
    default:
        return {};
    }
    // The roles answered just below concern the whole student, so they give the same value in
    // whichever column they are asked.
    const QJsonObject s = studentAt(index.row());
    switch (role) {
    case StudentIdRole:
        return text(s, u"_id"_s);
    case StatusRole:
        return text(s, u"status"_s);
    case StudentRole:
        return s;
    case InitialsRole:
        return initials(s);
    default:
        break;
    }
    if (index.column() == ActionsColumn) {
        // A student who exists only on this computer offers the profile alone, and says why.
        const bool waitingToBeAdded = m_changesOffered && queuedinlist::isQueuedCreate(s);
        if (role == Qt::ToolTipRole)
            return waitingToBeAdded ? queuedstudents::kWaitingToBeAdded : QVariant();
        // The actions are drawn as icons; assistive technology reads them by their texts.
        if (role != Qt::AccessibleTextRole)
            return {};
        const QString status = text(s, u"status"_s);
        QStringList texts;
        // Lists just the actions this row offers, so the spoken text matches what can be
        // triggered.
        for (int action = 0; action < offeredActionCount(index.row()); ++action)
            texts << actionText(action, status);
        if (waitingToBeAdded)
            texts << queuedstudents::kWaitingToBeAdded;
        return texts.join(u", "_s);
    }
    const QJsonObject kin = object(s, u"nextOfKin"_s);
    if (role == SubtextRole) {
        if (index.column() == StudentColumn) {
            // A write of this computer waits for the student: that is what the line under the name says.
            if (const QString mark = queuedinlist::markOf(s); !mark.isEmpty())
                return mark;
            const QString email = text(s, u"email"_s);
            return email.isEmpty() ? u"No email"_s : email;
        }
        if (index.column() == GuardianColumn)
            return text(kin, u"phoneNumber"_s);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    // Display, tooltip and accessible text share these words, so a name cut short in its cell can
    // be read in full in the tooltip.
    switch (index.column()) {
    case StudentColumn:
        return listName(s);
    case RegNumberColumn:
        return text(s, u"registrationNumber"_s);
    case ClassColumn:
        return classArmText(s);
    case GenderColumn:
        return capitalised(text(s, u"gender"_s));
    case GuardianColumn: {
        const QString name = text(kin, u"fullName"_s);
        return name.isEmpty() ? u"N/A"_s : name;
    }
    case StatusColumn: {
        // The badge draws the status; the cell's words also say what waits for the student.
        const QString mark = queuedinlist::markOf(s);
        return mark.isEmpty() ? text(s, u"status"_s) : text(s, u"status"_s) + u" · "_s + mark;
    }
    default:
        return {};
    }
}

QVariant StudentTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case StudentColumn:
        return u"Student"_s;
    case RegNumberColumn:
        return u"Reg Number"_s;
    case ClassColumn:
        return u"Class & Arm"_s;
    case GenderColumn:
        return u"Gender"_s;
    case GuardianColumn:
        return u"Guardian Contact"_s;
    case StatusColumn:
        return u"Status"_s;
    case ActionsColumn:
        return u"Actions"_s;
    default:
        return {};
    }
}

void StudentTableModel::setChangesOffered(bool offered)
{
    if (offered == m_changesOffered)
        return;
    // The row count stays the same, but the actions, their tooltip and their accessible text
    // depend on this flag; the reset makes views ask for them again. Filter and page are kept.
    beginResetModel();
    m_changesOffered = offered;
    endResetModel();
}

} // namespace korvex
