/*
 * Serves a score sheet to a table view one page at a time. m_rows holds the whole sheet,
 * m_matching the positions in it that pass the search, and the page number and size cut a window
 * out of m_matching; a view row has to go through both steps to reach its student. Edits write to
 * m_rows and emit marksEdited, while changes of rows, search, page, CA count or scale emit
 * viewChanged. Totals and grades are not stored but worked out whenever the view asks.
 */
#include "ScoreSheetModel.h"

#include <QColor>

namespace korvex {

ScoreSheetModel::ScoreSheetModel(QObject *parent) : QAbstractTableModel(parent) {}

int ScoreSheetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // With 45 matching rows and 20 to a page, page 3 starts at 40 and has 5 rows. Page 4 would
    // start at 60, and the clamp turns the resulting -15 into an empty page.
    const qsizetype first = qsizetype(m_page - 1) * m_pageSize;
    return int(std::clamp<qsizetype>(m_matching.size() - first, 0, m_pageSize));
}

int ScoreSheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_noOfCa == 3 ? 9 : 8);
}

// With two CAs the CA 3 column is hidden, so view columns from that position on stand for the next
// enum value. Code that gets a view column must translate it here before comparing it with a
// Column.
ScoreSheetModel::Column ScoreSheetModel::columnAt(int viewColumn) const
{
    if (m_noOfCa != 3 && viewColumn >= Ca3)
        return Column(viewColumn + 1);
    return Column(viewColumn);
}

// The inverse of columnAt; -1 says that CA 3 has no view column at present.
int ScoreSheetModel::viewColumnOf(Column column) const
{
    if (m_noOfCa == 3 || column < Ca3)
        return column;
    return column == Ca3 ? -1 : column - 1;
}

// Columns that hold no mark give no field, and that is what makes them read-only in both flags and
// setData.
std::optional<ScoreField> ScoreSheetModel::fieldOf(Column column)
{
    switch (column) {
    case Ca1:
        return ScoreField::Ca1;
    case Ca2:
        return ScoreField::Ca2;
    case Ca3:
        return ScoreField::Ca3;
    case Exam:
        return ScoreField::Exam;
    default:
        return std::nullopt;
    }
}

// The pointer goes into m_rows and holds only until the list is next changed. A row outside the
// current page gives null, and the index is not used before that check.
const ScoreSheetRow *ScoreSheetModel::rowAt(int viewRow) const
{
    const qsizetype i = qsizetype(m_page - 1) * m_pageSize + viewRow;
    return viewRow >= 0 && viewRow < rowCount() ? &m_rows.at(m_matching.at(i)) : nullptr;
}

QVariant ScoreSheetModel::data(const QModelIndex &index, int role) const
{
    const ScoreSheetRow *row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row)
        return {};
    const Column column = columnAt(index.column());
    const auto field = fieldOf(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (field) {
            // A blank mark is no value at all, shown empty; a typed or stored 0 is shown as 0.0.
            const std::optional<double> v = scoresheet::valueOf(*row, *field);
            // The editor gets the bare number, so that a mark is not rounded to its displayed form
            // before it is edited.
            if (role == Qt::EditRole)
                return v ? QVariant(*v) : QVariant();
            return scoresheet::oneDecimal(v);
        }
        // A student without a mark that counts has no total and no grade yet.
        const bool marked = scoresheet::hasCountedMark(*row, m_noOfCa);
        // These columns answer the edit role with the same text as the display role, since they
        // cannot be edited.
        switch (column) {
        case Name:
            return row->name;
        case RegNumber:
            return row->regNumber;
        case TotalCa:
            return marked ? scoresheet::oneDecimal(scoresheet::caTotal(*row, m_noOfCa)) : QString();
        case Total:
            return marked ? scoresheet::oneDecimal(scoresheet::total(*row, m_noOfCa)) : QString();
        case Grade:
            return marked ? m_scale.gradeFor(scoresheet::total(*row, m_noOfCa)).displayGrade : QString();
        default:
            return {};
        }
    }
    case Qt::TextAlignmentRole:
        // Relies on the name and registration number coming first in the Column enum; the columns
        // after them are centred.
        return column <= RegNumber ? QVariant(Qt::AlignVCenter | Qt::AlignLeft) : QVariant(Qt::AlignCenter);
    case Qt::ToolTipRole:
        if (field && scoresheet::refused(scoresheet::valueOf(*row, *field), *field))
            return QStringLiteral(
                       "Refused: a mark from 0 to %1 in steps of 0.5. It counts for nothing until corrected.")
                .arg(scoresheet::maxOf(*field));
        return {};
    case OutOfRangeRole:
        // The edit dialog's rule: a mark it would refuse is flagged here too.
        return field && scoresheet::refused(scoresheet::valueOf(*row, *field), *field);
    case ToneRole:
        return toneName(m_scale.gradeFor(scoresheet::total(*row, m_noOfCa)).tone);
    default:
        return {};
    }
}

bool ScoreSheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const ScoreSheetRow *shown = index.isValid() ? rowAt(index.row()) : nullptr;
    const auto field = fieldOf(columnAt(index.column()));
    // Refuses rows off the page and columns without a mark, so the position looked up below
    // exists.
    if (!shown || !field || role != Qt::EditRole)
        return false;
    // A text as typed (empty is blank), no value for blank, else the number.
    const std::optional<double> number = value.typeId() == QMetaType::QString ? scoresheet::parseTyped(value.toString())
                                         : value.isValid() && !value.isNull() ? std::optional<double>(value.toDouble())
                                                                              : std::nullopt;
    // The position in the whole sheet, not on the page: row 3 of page 2 with 20 to a page is entry
    // 23 of m_matching, which in turn names the entry in m_rows.
    const qsizetype i = m_matching.at(qsizetype(m_page - 1) * m_pageSize + index.row());
    // Leaving an editor without a change counts as success but emits nothing, so marksEdited means
    // a real difference. Blank and 0 are different here.
    if (scoresheet::valueOf(m_rows.at(i), *field) == number)
        return true;
    // A refused mark is stored too, and data() then flags it instead of losing what was typed. The
    // shown pointer must not be used from here on, since writing through m_rows[i] may detach a
    // shared list.
    scoresheet::setValue(m_rows[i], *field, number);
    // The row's own totals and grade follow; nothing else on the page changes.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    Q_EMIT marksEdited();
    return true;
}

Qt::ItemFlags ScoreSheetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (fieldOf(columnAt(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ScoreSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The limits in the headings are fixed text, so they have to be changed together with kMaxCa
    // and kMaxExam.
    switch (columnAt(section)) {
    case Name:
        return QStringLiteral("Student Name");
    case RegNumber:
        return QStringLiteral("Reg Number");
    case Ca1:
        return QStringLiteral("CA 1 (20)");
    case Ca2:
        return QStringLiteral("CA 2 (20)");
    case Ca3:
        return QStringLiteral("CA 3 (20)");
    case TotalCa:
        return QStringLiteral("Total CA");
    case Exam:
        return QStringLiteral("Exam (60)");
    case Total:
        return QStringLiteral("Total (100)");
    case Grade:
        return QStringLiteral("Grade");
    }
    return {};
}

void ScoreSheetModel::setRows(QList<ScoreSheetRow> rows)
{
    // m_matching holds positions in m_rows, so both must be replaced inside the same reset. The
    // search text stays in force for the new rows.
    beginResetModel();
    m_rows = std::move(rows);
    m_page = 1;
    refilter();
    endResetModel();
    Q_EMIT viewChanged();
}

void ScoreSheetModel::updateRow(const ScoreSheetRow &row)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Rows are found by studentId in the whole sheet, so a student on another page or hidden
        // by the search is updated as well. An unknown id changes nothing.
        if (m_rows.at(i).studentId != row.studentId)
            continue;
        if (m_rows.at(i) == row)
            return;
        m_rows[i] = row;
        // With 20 to a page, entry 25 is row 5 of page 2, and entry 3 gives -17 there, which is
        // off the page. A row hidden by the search gives -1 from indexOf and so is negative on any
        // page.
        const qsizetype shownAt = m_matching.indexOf(i) - qsizetype(m_page - 1) * m_pageSize;
        if (shownAt >= 0 && shownAt < rowCount())
            Q_EMIT dataChanged(index(int(shownAt), 0), index(int(shownAt), columnCount() - 1));
        // Sent even when the row is not on the page, because the sheet's marks have changed all
        // the same.
        Q_EMIT marksEdited();
        return;
    }
}

void ScoreSheetModel::setNoOfCa(int noOfCa)
{
    // Anything other than 3 counts as 2, in line with the tests for 3 in columnCount and columnAt.
    noOfCa = noOfCa == 3 ? 3 : 2;
    if (noOfCa == m_noOfCa)
        return;
    // A reset, because the number of columns changes and the ones after CA 2 shift.
    beginResetModel();
    m_noOfCa = noOfCa;
    endResetModel();
    Q_EMIT viewChanged();
}

void ScoreSheetModel::setScale(GradingScale scale)
{
    m_scale = std::move(scale);
    // Rows and columns stay the same, so a repaint is enough and the view keeps its selection. On
    // an empty page there is no last row to name.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    Q_EMIT viewChanged();
}

void ScoreSheetModel::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    beginResetModel();
    m_search = text;
    // The shorter result may not reach the old page, so a new search starts from the first one.
    m_page = 1;
    refilter();
    endResetModel();
    Q_EMIT viewChanged();
}

void ScoreSheetModel::setPage(int page)
{
    // Only the lower end is held here; a page past the last one is accepted and shows no rows.
    page = std::max(1, page);
    if (page == m_page)
        return;
    beginResetModel();
    m_page = page;
    endResetModel();
    Q_EMIT viewChanged();
}

void ScoreSheetModel::setPageSize(int size)
{
    beginResetModel();
    // At least one row to a page. The page returns to 1 because the old number would point at
    // other students under the new size.
    m_pageSize = std::max(1, size);
    m_page = 1;
    endResetModel();
    Q_EMIT viewChanged();
}

QList<ScoreSheetRow> ScoreSheetModel::pageRows() const
{
    QList<ScoreSheetRow> out;
    // rowAt cannot give null here, since r stays below rowCount.
    for (int r = 0; r < rowCount(); ++r)
        out.append(*rowAt(r));
    return out;
}

int ScoreSheetModel::outOfRangeCount() const
{
    int n = 0;
    // Goes through the whole sheet, not just the page or the search result, and counts marks
    // rather than students: a row with a refused CA 1 and a refused exam adds 2.
    for (const ScoreSheetRow &r : m_rows) {
        for (ScoreField f : scoresheet::fields(m_noOfCa)) {
            if (scoresheet::refused(scoresheet::valueOf(r, f), f))
                ++n;
        }
    }
    return n;
}

// Emits no signals itself, so it has to be called between beginResetModel and endResetModel.
void ScoreSheetModel::refilter()
{
    m_matching.clear();
    // A search of nothing but spaces counts as no search and keeps every row.
    const bool all = m_search.trimmed().isEmpty();
    const QString needle = m_search.toLower();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const ScoreSheetRow &r = m_rows.at(i);
        if (all || r.name.toLower().contains(needle) || r.regNumber.toLower().contains(needle))
            m_matching.append(i);
    }
}

} // namespace korvex
