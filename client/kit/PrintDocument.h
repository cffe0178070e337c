#pragma once

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class QTextDocument;

namespace korvex {

// A table to print: every row given is printed, across as many pages as it takes, with the heading row
// repeated at the top of each page and long texts wrapped inside their cells. Texts are plain: a name
// with "<b>" in it prints as those characters.
struct PrintTable {
    QStringList headings;
    QList<QStringList> rows;
    // Share of the page width per column (any positive weights); equal shares when empty.
    QList<double> weights;
    // Columns whose texts sit at the right (amounts, counts).
    QList<int> rightAligned;
    // Rows printed in bold after the body ("Total", …), on the page where the table ends.
    QList<QStringList> totals;
};

// One part of a document: a heading, a table, and lines under it. A part may start on a page of its own
// (the timetable prints one class a page).
struct PrintSection {
    QString heading;
    QStringList lines; // under the heading, before the table
    PrintTable table;
    QStringList closing; // after the table (the totals a head signs, say)
    bool newPage = false;
};

// A printout that is a document: the school's name and the title at the top, what it shows (the filter,
// the day it was printed), then its sections; a footer on every page names the document and the page.
struct PrintDocument {
    QString schoolName;
    QString title;
    QStringList details;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<PrintSection> sections;
};

// The document laid out as one long page of the width of the given printer's pages (A4, 10 mm
// margins, the document's orientation); printing cuts it into pages between its lines and rows.
std::unique_ptr<QTextDocument> buildTextDocument(const PrintDocument &document, QPrinter &printer);

// Prints page after page on a printer set up for the document (see preparePrinter); false when the
// printer could not be started.
bool printDocument(const PrintDocument &document, QPrinter &printer);

// Sets A4 with 10 mm margins in the document's orientation.
void prepareDocumentPrinter(const PrintDocument &document, QPrinter &printer);

// Prints straight to a PDF file: what tests read back and what "save as PDF" gives.
bool printDocumentToPdf(const PrintDocument &document, const QString &path);

// "Printed 3 Jan 2027, 7:45 PM": the detail line that says when a printout was made.
QString printedAtLine();

} // namespace korvex
