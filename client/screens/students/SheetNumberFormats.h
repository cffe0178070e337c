#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace korvex {

// How the numeric cells of a workbook's first sheet are shown where their number format pads them:
// a guardian phone typed into a spreadsheet becomes the number 8031110001, and only its format
// ("00000000000", or a literal "0" before the digits) still shows the leading zero the office typed.
// The reader hands the number over; this tells what the sheet showed, by column heading.
//
// Only .xlsx workbooks carry their formats where this can read them; for anything else the lookups
// find nothing and the number's own digits stand.
class SheetNumberFormats {
public:
    SheetNumberFormats() = default;
    static SheetNumberFormats fromXlsx(const QByteArray &bytes);

    // The text a whole number under this heading is shown as, when its cell's format adds digits or
    // characters to it; empty otherwise.
    QString shown(const QString &heading, double value) const;
    bool isEmpty() const { return m_shown.isEmpty(); }

    // The number as a format code shows it ("00000000000" -> leading zeros, "\"0\"#" -> a literal
    // zero, "0000 000 0000" -> grouped digits). Empty when the code is not a plain digit pattern
    // (decimals, dates, percentages, several sections that this does not handle) or the value is not
    // a whole, non-negative number.
    static QString applyDigitPattern(const QString &formatCode, double value);

private:
    // heading -> (the number's own digits -> the text shown)
    QHash<QString, QHash<QString, QString>> m_shown;
};

} // namespace korvex
