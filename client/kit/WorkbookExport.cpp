/*
 * Writes records to an .xlsx file with libxlsxwriter and offers the result for saving. Headings
 * are gathered over all rows first, which fixes the column of each key before any cell is written.
 * An export builds the file in a temporary folder, reads it back and hands the bytes to the save
 * chooser. Errors travel as text, where empty means success.
 */
#include "Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace korvex {

namespace {

// Rows with keys A, B and then B, C give A, B, C. A position in this list is the column number
// that writeWorkbook uses.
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

// Arrays and objects are stored as their JSON text. Null and undefined write nothing and count as
// success, so the cell stays empty and the row goes on.
lxw_error writeCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return worksheet_write_number(sheet, row, col, value.toDouble(), nullptr);
    case QJsonValue::Bool:
        return worksheet_write_boolean(sheet, row, col, value.toBool() ? 1 : 0, nullptr);
    case QJsonValue::String: {
        const QByteArray text = value.toString().toUtf8();
        return worksheet_write_string(sheet, row, col, text.constData(), nullptr);
    }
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

QString writeWorkbook(const WorkbookRows &rows, const QString &sheetName, const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return QStringLiteral("The workbook could not be created.");
    const QByteArray name = sheetName.toUtf8();
    // Checked first because workbook_add_worksheet returns null for an invalid name, and the cells
    // below are written through the pointer it returns.
    lxw_error nameError = workbook_validate_sheet_name(book, name.constData());
    if (nameError != LXW_NO_ERROR) {
        // Closing is what frees the book, but it also writes the file, so the file is removed
        // afterwards.
        workbook_close(book);
        QFile::remove(path);
        return QStringLiteral("Invalid sheet name \"%1\": %2").arg(sheetName, describe(nameError));
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());

    const QStringList headings = headingsOf(rows);
    lxw_error failure = LXW_NO_ERROR;
    if (!rows.isEmpty()) {
        for (int col = 0; col < headings.size() && failure == LXW_NO_ERROR; ++col)
            failure = writeCell(sheet, 0, lxw_col_t(col), headings.at(col));
    }
    for (int r = 0; r < rows.size() && failure == LXW_NO_ERROR; ++r) {
        for (const auto &[key, value] : rows.at(r)) {
            // Row 0 holds the headings, so record 0 goes to row 1. The key is always found, since
            // the headings were collected from these same rows.
            failure = writeCell(sheet, lxw_row_t(r + 1), lxw_col_t(headings.indexOf(key)), value);
            if (failure != LXW_NO_ERROR)
                break;
        }
    }
    // Runs after a failed cell too, because it frees the book. The first error is the one
    // reported; a closing error counts only when the cells were all written.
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
                                        QWidget *parent)
{
    // The workbook is built before the chooser opens so a failure never leaves a file behind.
    fileDialogs::SaveOutcome outcome;
    // The folder and its contents are deleted when this function returns, so the workbook is read
    // into memory and the chooser gets bytes rather than a path.
    QTemporaryDir scratch;
    const QString temp = scratch.filePath(QStringLiteral("export.xlsx"));
    // An unusable folder gives its own error here, and nothing is written.
    QString error = scratch.isValid() ? writeWorkbook(rows, sheetName, temp) : scratch.errorString();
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
