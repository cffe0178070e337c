/*
 * Reads a workbook into records and reports failures as text for the user. A file's size is
 * checked before it is loaded, and its leading bytes choose between the .xlsx and .xls readers.
 * Cells are gathered in a sparse grid under row and cell limits, and the grid is then turned into
 * records keyed by the headings on its first filled line.
 */
#include "Workbook.h"

#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QStringList>

#include <exception>
#include <new>

namespace korvex {

namespace workbook_detail {

// The grid is sorted by row and column, so records and their fields keep the sheet's order. Rows
// missing from the grid are passed over and leave no gap in the result.
WorkbookRows recordsFromGrid(const CellGrid &grid, const std::function<void(int)> &progress)
{
    WorkbookRows rows;
    const qsizetype lines = qsizetype(grid.size());
    qsizetype done = 0;
    // No percentage equals -1, so the first line after the headings is reported even at 0.
    int lastPercent = -1;
    auto line = grid.cbegin();
    // The first line holding any value gives the headings.
    while (line != grid.cend() && line->second.empty())
        ++line;
    if (line == grid.cend())
        return rows;

    std::map<int, QString> headings;
    QStringList used;
    for (const auto &[col, value] : line->second) {
        QString heading = json::toText(value);
        if (heading.isEmpty())
            continue; // a column without a heading has no key to file its cells under
        // A repeated heading keeps its data under a numbered key instead of overwriting the first.
        const QString base = heading;
        // Three columns headed Score become Score, Score_1 and Score_2. Checking against the used
        // names also avoids a clash with an earlier column that is really headed Score_1.
        for (int n = 1; used.contains(heading); ++n)
            heading = base + QLatin1Char('_') + QString::number(n);
        used << heading;
        headings[col] = heading;
    }
    for (++line; line != grid.cend(); ++line) {
        if (progress) {
            // The heading line is part of the total but is not counted as done, so a grid of 5
            // lines ends at 4 * 100 / 5 = 80 here; readWorkbookBytes reports the final 100.
            // Repeated percentages are not sent again.
            const int percent = int(++done * 100 / qMax<qsizetype>(1, lines));
            if (percent != lastPercent)
                progress(lastPercent = percent);
        }
        OrderedRecord record;
        for (const auto &[col, value] : line->second) {
            // Cells in a column without a heading are dropped, and a line holding nothing else
            // gives no record.
            auto heading = headings.find(col);
            if (heading != headings.end())
                record.append({heading->second, value});
        }
        if (!record.isEmpty())
            rows.append(record);
    }
    return rows;
}

// The checks come before the grid is touched, because indexing it by row creates the line, and an
// empty cell must not add to the row count. A text of blanks still counts as a value.
bool putCell(CellGrid &grid, int row, int col, const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return false;
    if (value.isString() && value.toString().isEmpty())
        return false;
    grid[row][col] = value;
    return true;
}

QString SheetBudget::put(CellGrid &grid, int row, int col, const QJsonValue &value)
{
    // Asked before putCell, which creates the line and would make every row look old.
    const bool newLine = grid.find(row) == grid.end();
    if (!putCell(grid, row, col, value))
        return {};
    // The cell is already stored when the limits are tested, so with a limit of 50,000 the
    // 50,001st filled row is the one that brings the refusal.
    if (newLine && qint64(grid.size()) > m_limits.maxRows)
        return tooManyRows(m_limits);
    // Counts recorded writes, so putting the same cell twice counts twice. The count is never
    // reset, so each sheet needs its own budget.
    if (++m_cells > m_limits.maxCells)
        return tooManyCells(m_limits);
    return {};
}

namespace {

// Works from the right so that earlier positions stay valid: 1234567 gets commas at 4 and then at
// 1, giving 1,234,567. Three digits or fewer get none.
QString grouped(qint64 n)
{
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

} // namespace

QString tooManyRows(const WorkbookLimits &limits)
{
    return QStringLiteral("The first sheet has more than %1 filled rows, more than one workbook may hold here. "
                          "Split it into smaller workbooks.")
        .arg(grouped(limits.maxRows));
}

QString tooManyCells(const WorkbookLimits &limits)
{
    return QStringLiteral("The first sheet has more than %1 filled cells, more than one workbook may hold here. "
                          "Split it into smaller workbooks.")
        .arg(grouped(limits.maxCells));
}

QString tooLargeUnpacked(const WorkbookLimits &limits)
{
    // Shown in whole megabytes with any fraction dropped; the default limit reads as 128.
    return QStringLiteral("The workbook unpacks to more than %1 MB, far more than its rows need; it was not read.")
        .arg(grouped(limits.maxUnpackedBytes / (1024 * 1024)));
}

QString tooManyTexts(const WorkbookLimits &limits)
{
    return QStringLiteral("The workbook holds more than %1 texts, more than one workbook may hold here. "
                          "Split it into smaller workbooks.")
        .arg(grouped(limits.maxSharedStrings));
}

} // namespace workbook_detail

namespace {
// Bounds the file as it lies on disk; WorkbookLimits bounds what it unpacks to.
constexpr qint64 kMaxWorkbookBytes = 256LL * 1024 * 1024;
const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
} // namespace

WorkbookReadResult readWorkbookBytes(const QByteArray &bytes, const std::function<void(int)> &progress,
                                     const WorkbookLimits &limits)
{
    // Whatever goes wrong inside a reader (memory included) becomes this read's error: callers run
    // it on worker threads and in coroutines, where an exception would end the program or vanish.
    try {
        WorkbookReadResult result;
        // The content decides, not the file name, so an .xls file renamed to .xlsx still reaches
        // the right reader.
        if (bytes.startsWith(kZipMagic))
            result = workbook_detail::readXlsx(bytes, progress, limits);
        else if (bytes.startsWith(kCompoundMagic))
            result = workbook_detail::readXls(bytes, progress, limits);
        else
            result.error = QStringLiteral("The file is not an .xlsx or .xls workbook.");
        // Sent only after a successful read, so a progress display must not wait for 100 to learn
        // that a read has ended.
        if (result.ok() && progress)
            progress(100);
        return result;
    } catch (const std::bad_alloc &) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and lose
        // the specific message.
        return {{}, notEnoughMemory()};
    } catch (const std::exception &e) {
        return {{}, QStringLiteral("The workbook could not be read: %1").arg(QString::fromLocal8Bit(e.what()))};
    }
}

WorkbookReadResult readWorkbookRows(const QString &path, const std::function<void(int)> &progress,
                                    const WorkbookLimits &limits)
{
    // readWorkbookBytes handles its own exceptions; this block covers loading the file, which can
    // itself run out of memory.
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {{}, QStringLiteral("The file could not be opened: ") + file.errorString()};
        // Tested before readAll, so an oversized file is refused without being loaded.
        if (file.size() > kMaxWorkbookBytes)
            return {{}, QStringLiteral("The file is too large to be a workbook this program reads.")};
        return readWorkbookBytes(file.readAll(), progress, limits);
    } catch (const std::bad_alloc &) {
        return {{}, notEnoughMemory()};
    }
}

QString notEnoughMemory()
{
    return QStringLiteral("There is not enough memory on this computer to read this workbook.");
}

} // namespace korvex
