#include "Workbook.h"

#include <QDate>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace korvex {

namespace {

// Records need not share the same keys: rows with A, B and then A, C give the headings A, B, C.
QStringList headingsOf(const WorkbookRows &rows)
{
    QStringList headings;
    for (const OrderedRecord &row : rows) {
        for (const auto &[key, value] : row) {
            Q_UNUSED(value);
            if (!headings.contains(key))
                headings << key;
        }
    }
    return headings;
}

// These belong to the workbook, which frees them when it is closed; a null format means the
// default look.
struct Formats {
    lxw_format *heading = nullptr;
    lxw_format *money = nullptr;
    lxw_format *date = nullptr;
};

lxw_error writeCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QJsonValue &value,
                    CellKind kind = CellKind::Plain, const Formats &formats = {})
{
    // Only the first ten characters count, so "2024-03-05T10:00" becomes 5 March 2024. A text that
    // is no valid date falls through and is written as plain text.
    if (kind == CellKind::Date && value.isString()) {
        const QDate day = QDate::fromString(value.toString().left(10), Qt::ISODate);
        if (day.isValid()) {
            lxw_datetime when{day.year(), day.month(), day.day(), 0, 0, 0.0};
            return worksheet_write_datetime(sheet, row, col, &when, formats.date);
        }
    }
    switch (value.type()) {
    case QJsonValue::Double:
        return worksheet_write_number(sheet, row, col, value.toDouble(),
                                      kind == CellKind::Money ? formats.money : nullptr);
    case QJsonValue::Bool:
        return worksheet_write_boolean(sheet, row, col, value.toBool() ? 1 : 0, nullptr);
    case QJsonValue::String: {
        const QByteArray text = value.toString().toUtf8();
        return worksheet_write_string(sheet, row, col, text.constData(), nullptr);
    }
    // Nested values have no cell type of their own, so they are written as their JSON text.
    case QJsonValue::Array:
    case QJsonValue::Object: {
        const QByteArray text = json::stringify(value).toUtf8();
        return worksheet_write_string(sheet, row, col, text.constData(), nullptr);
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return LXW_NO_ERROR;
}

QString describe(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

QString writeWorkbook(const WorkbookRows &rows, const QString &sheetName, const QString &path, const ColumnKinds &kinds)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return QStringLiteral("The workbook could not be created.");
    const QByteArray name = sheetName.toUtf8();
    lxw_error nameError = workbook_validate_sheet_name(book, name.constData());
    if (nameError != LXW_NO_ERROR) {
        // Closing is what frees the workbook, but it also writes a file to the path, so that file
        // is removed afterwards.
        workbook_close(book);
        QFile::remove(path);
        return QStringLiteral("Invalid sheet name \"%1\": %2").arg(sheetName, describe(nameError));
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());

    Formats formats;
    formats.heading = workbook_add_format(book);
    format_set_bold(formats.heading);
    formats.money = workbook_add_format(book);
    // The quotes make the sign a literal part of the format: 1234.5 is shown as ₦1,234.50 while
    // the cell keeps the bare number.
    format_set_num_format(formats.money, "\"\u20A6\"#,##0.00");
    formats.date = workbook_add_format(book);
    format_set_num_format(formats.date, "d mmm yyyy");

    const QStringList headings = headingsOf(rows);
    QList<CellKind> columnKinds;
    for (const QString &heading : headings)
        columnKinds << kinds.value(heading, CellKind::Plain);
    // Holds the first error; both loops stop on it, yet control still reaches the close below,
    // which has to run in either case.
    lxw_error failure = LXW_NO_ERROR;
    if (!rows.isEmpty()) {
        // Widths are in characters: "Amount" needs 6 + 2 = 8, so a plain column gets 10 and a
        // money column 16, while a 20-character heading gets 22.
        for (int col = 0; col < headings.size() && failure == LXW_NO_ERROR; ++col) {
            const QByteArray text = headings.at(col).toUtf8();
            failure = worksheet_write_string(sheet, 0, lxw_col_t(col), text.constData(), formats.heading);
            // Wide enough for the heading and for a date or an amount in millions.
            const double width =
                qMax<double>(headings.at(col).size() + 2, columnKinds.at(col) == CellKind::Plain ? 10 : 16);
            if (failure == LXW_NO_ERROR)
                failure = worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr);
        }
        if (failure == LXW_NO_ERROR)
            worksheet_freeze_panes(sheet, 1, 0);
    }
    for (int r = 0; r < rows.size() && failure == LXW_NO_ERROR; ++r) {
        for (const auto &[key, value] : rows.at(r)) {
            // The lookup cannot miss, since the headings were gathered from these same rows. Data
            // starts one line down, below the headings.
            const int col = int(headings.indexOf(key));
            failure = writeCell(sheet, lxw_row_t(r + 1), lxw_col_t(col), value, columnKinds.at(col), formats);
            if (failure != LXW_NO_ERROR)
                break;
        }
    }
    // The file is put together and written here, so a full disk or an unwritable path shows up as
    // this error. An earlier failure takes precedence, and either one removes the partial file.
    const lxw_error closeError = workbook_close(book);
    if (failure == LXW_NO_ERROR)
        failure = closeError;
    if (failure != LXW_NO_ERROR) {
        QFile::remove(path);
        return describe(failure);
    }
    return {};
}

fileDialogs::SaveOutcome exportWorkbook(const WorkbookRows &rows, const QString &sheetName, const QString &fileName,
                                        QWidget *parent, const ColumnKinds &kinds)
{
    // The workbook is built before the chooser opens so a failure never leaves a file behind.
    fileDialogs::SaveOutcome outcome;
    // The directory and the file in it are deleted when this goes out of scope, which is why the
    // bytes are read into memory first.
    QTemporaryDir scratch;
    const QString temp = scratch.filePath(QStringLiteral("export.xlsx"));
    QString error = scratch.isValid() ? writeWorkbook(rows, sheetName, temp, kinds) : scratch.errorString();
    QByteArray bytes;
    if (error.isEmpty()) {
        QFile built(temp);
        if (built.open(QIODevice::ReadOnly))
            bytes = built.readAll();
        else
            error = built.errorString();
    }
    if (!error.isEmpty()) {
        outcome.status = fileDialogs::SaveOutcome::Status::Failed;
        outcome.error = error;
        return outcome;
    }
    fileDialogs::Request request;
    request.parent = parent;
    request.caption = QStringLiteral("Export");
    request.suggestedName = fileName;
    request.filter = QStringLiteral("Excel workbook (*.xlsx)");
    return fileDialogs::saveBytes(request, bytes);
}

} // namespace korvex
