/*
 * Reads the first sheet of a legacy .xls workbook into records with FreeXL. readXls stages the
 * bytes in a temporary file, opens it, turns back password-protected or sheetless workbooks, then
 * walks the sheet row by row. Cells pass through cellValue into one grid under a SheetBudget,
 * whose non-empty answer ends the read, and recordsFromGrid builds the rows from the finished
 * grid. A failure returns no rows and an error text.
 */
#include "XlsReader.h"

#include <QDate>
#include <QFile>
#include <QTemporaryFile>
#include <QTime>

#include <freexl.h>

namespace korvex::workbook_detail {

namespace {

// Spreadsheet day numbers count from 30 December 1899; dates are read as those numbers, the raw value
// a date cell holds, so .xls and .xlsx files give the same rows.
const QDate kEpoch(1899, 12, 30);

// Gives a time as its share of a day: "18:00:00" is 64,800,000 of 86,400,000 ms, so 0.75. Text
// that does not parse counts as midnight.
double dayFraction(const QString &time)
{
    const QTime t = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    return t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
}

QJsonValue dateValue(int type, const QString &text)
{
    if (type == FREEXL_CELL_TIME)
        return dayFraction(text);
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    // Text that is not a date is kept as it stands rather than lost.
    if (!date.isValid())
        return text;
    double serial = double(kEpoch.daysTo(date));
    // The time starts after the ten date characters and a separator: "1900-03-01 12:00:00" is day
    // 61 plus 0.5, so 61.5.
    if (type == FREEXL_CELL_DATETIME && text.size() > 11)
        serial += dayFraction(text.mid(11));
    return serial;
}

QJsonValue cellValue(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return dateValue(cell.type, QString::fromUtf8(cell.value.text_value));
    default:
        return QJsonValue(QJsonValue::Undefined);
    }
}

struct Handle {
    const void *h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

WorkbookReadResult readXls(const QByteArray &bytes, const std::function<void(int)> &progress,
                           const WorkbookLimits &limits)
{
    const QString unreadable = QStringLiteral("The file is not a readable .xls workbook.");
    // FreeXL reads from a path, so the bytes go to a private temporary file first.
    QTemporaryFile temp;
    // The flush matters because FreeXL opens the file by its path and would miss bytes still held
    // in Qt's buffer.
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush())
        return {{}, QStringLiteral("The workbook could not be staged for reading: ") + temp.errorString()};
    const QByteArray path = QFile::encodeName(temp.fileName());

    // Declared after the temporary file, so it is destroyed first: the workbook closes before its
    // file is removed, on early returns too.
    Handle handle;
    if (freexl_open(path.constData(), &handle.h) != FREEXL_OK || !handle.h)
        return {{}, unreadable};
    unsigned int info = 0;
    if (freexl_get_info(handle.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info != FREEXL_BIFF_PLAIN)
        return {{}, QStringLiteral("The workbook is protected with a password.")};
    unsigned int sheets = 0;
    if (freexl_get_info(handle.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return {{}, QStringLiteral("The workbook has no sheet.")};
    if (freexl_select_active_worksheet(handle.h, 0) != FREEXL_OK)
        return {{}, unreadable};
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle.h, &rows, &cols) != FREEXL_OK)
        return {{}, unreadable};

    CellGrid grid;
    SheetBudget budget(limits);
    int lastPercent = -1;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle.h, r, c, &cell) != FREEXL_OK)
                return {{}, unreadable};
            const QString refusal = budget.put(grid, int(r), int(c), cellValue(cell));
            if (!refusal.isEmpty())
                return {{}, refusal};
        }
        if (progress) {
            // The cell pass reports 0 to 89: row 100 of 200 gives 45.
            const int percent = int(qint64(r) * 90 / qMax(1u, rows));
            if (percent != lastPercent)
                progress(lastPercent = percent);
        }
    }
    // Building the records fills the rest: a share of 50 gives 94, and 100 gives 99.
    return {recordsFromGrid(grid, [&](int share) {
                if (progress)
                    progress(90 + share * 9 / 100);
            }),
            {}};
}

} // namespace korvex::workbook_detail
