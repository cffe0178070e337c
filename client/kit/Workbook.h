#pragma once

#include "FileDialogs.h"
#include "data/Json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class QWidget;

namespace korvex {

// Rows of a spreadsheet: each row a record keyed by column heading, in column order.
using WorkbookRows = QList<OrderedRecord>;

// The outcome of reading a workbook: its rows, or the reason it could not be read.
struct WorkbookReadResult {
    WorkbookRows rows;
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

// How a column's cells are written beyond their JSON type. A money column holds naira numbers (from
// nairaFromKobo) and is shown with the naira sign and two decimals; a date column holds "yyyy-MM-dd" days
// and becomes real dates a spreadsheet can sort and filter.
enum class CellKind { Plain, Money, Date };
using ColumnKinds = QHash<QString, CellKind>;

// Writes the rows as the only sheet of an .xlsx workbook: headings in order of first appearance over
// all rows, then one line per row; numbers as numeric cells, booleans as boolean cells, texts as text
// cells, missing values left empty. The heading line is bold and stays in view while the sheet scrolls.
// Zero rows give a sheet with no heading line. Empty on success, otherwise the reason.
QString writeWorkbook(const WorkbookRows &rows, const QString &sheetName, const QString &path,
                      const ColumnKinds &kinds = {});

// Builds the workbook and offers it for saving under fileName through the save chooser.
// The save chooser cleans the name (cleanFileName): a class called "JSS 1/A" names no other folder.
fileDialogs::SaveOutcome exportWorkbook(const WorkbookRows &rows, const QString &sheetName, const QString &fileName,
                                        QWidget *parent = nullptr, const ColumnKinds &kinds = {});

// How much one workbook may expand to. A few kilobytes of zip can unpack to gigabytes of sheet, so
// reading stops with a clear message at the first bound passed instead of filling the memory.
// The defaults sit far above any school's roster or score sheet.
struct WorkbookLimits {
    qint64 maxRows = 50000;                          // lines with a value on the first sheet
    qint64 maxCells = 500000;                        // cells with a value
    qint64 maxUnpackedBytes = 128LL * 1024 * 1024;   // every part read, unpacked
    qint64 maxSharedStrings = 500000;                // entries of the shared texts table
};

// Reads the first sheet (in workbook order) of an .xlsx or .xls file: its first line gives the
// headings; every later line that is not entirely empty becomes a record of its non-empty cells with
// raw values (numbers as numbers, texts as texts, booleans as booleans).
// `progress`, when given, is told the share of rows read (0 to 100); it is called on the reading thread.
// Never throws: a workbook beyond the limits, a damaged file and running out of memory all come back
// as the result's error.
WorkbookReadResult readWorkbookRows(const QString &path, const std::function<void(int)> &progress = {},
                                    const WorkbookLimits &limits = {});
WorkbookReadResult readWorkbookBytes(const QByteArray &bytes, const std::function<void(int)> &progress = {},
                                     const WorkbookLimits &limits = {});

// The error of a read that ran out of memory.
QString notEnoughMemory();

} // namespace korvex
