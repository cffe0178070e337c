#include "PrintDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <limits>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kMarginMm = 10.0;
constexpr double kBodyPt = 8.5;
constexpr QColor kText(0x30, 0x39, 0x72);
constexpr QColor kRule(0xC9, 0xCD, 0xE6);
constexpr QColor kHeadingFill(0xE8, 0xEA, 0xFB);
// A block that begins a page of its own (a section printed on a new page).
constexpr int kStartsPage = QTextFormat::UserProperty + 1;

QTextCharFormat charFormat(double points, bool bold = false)
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setForeground(kText);
    return f;
}

void addLine(QTextCursor &cursor, const QString &text, const QTextCharFormat &format, bool newPage = false,
             Qt::Alignment alignment = Qt::AlignLeft)
{
    QTextBlockFormat block;
    block.setAlignment(alignment);
    block.setBottomMargin(2);
    if (newPage)
        block.setProperty(kStartsPage, true);
    cursor.insertBlock(block, format);
    cursor.insertText(text, format);
}

void fillCell(QTextTable *table, int row, int column, const QString &text, bool bold, bool right)
{
    QTextTableCell cell = table->cellAt(row, column);
    QTextCursor at = cell.firstCursorPosition();
    QTextBlockFormat block;
    block.setAlignment(right ? Qt::AlignRight : Qt::AlignLeft);
    at.setBlockFormat(block);
    at.insertText(text, charFormat(kBodyPt, bold));
}

void addTable(QTextCursor &cursor, const PrintTable &t)
{
    const int columns = int(t.headings.size());
    if (columns == 0)
        return;
    const int rows = 1 + int(t.rows.size() + t.totals.size());
    QTextTableFormat format;
    format.setHeaderRowCount(1);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setCellPadding(3);
    format.setCellSpacing(0);
    format.setBorder(0.5);
    format.setBorderBrush(kRule);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setTopMargin(4);
    format.setBottomMargin(6);
    double total = 0;
    for (int c = 0; c < columns; ++c)
        total += c < t.weights.size() && t.weights.at(c) > 0 ? t.weights.at(c) : 1.0;
    QList<QTextLength> widths;
    for (int c = 0; c < columns; ++c) {
        const double w = c < t.weights.size() && t.weights.at(c) > 0 ? t.weights.at(c) : 1.0;
        widths << QTextLength(QTextLength::PercentageLength, 100.0 * w / total);
    }
    format.setColumnWidthConstraints(widths);
    QTextTable *table = cursor.insertTable(rows, columns, format);
    for (int c = 0; c < columns; ++c) {
        QTextTableCell cell = table->cellAt(0, c);
        QTextTableCellFormat shaded = cell.format().toTableCellFormat();
        shaded.setBackground(kHeadingFill);
        cell.setFormat(shaded);
        fillCell(table, 0, c, t.headings.at(c), true, t.rightAligned.contains(c));
    }
    int r = 1;
    const auto fillRow = [&](const QStringList &values, bool bold) {
        for (int c = 0; c < columns && c < values.size(); ++c)
            fillCell(table, r, c, values.at(c), bold, t.rightAligned.contains(c));
        ++r;
    };
    for (const QStringList &row : t.rows)
        fillRow(row, false);
    for (const QStringList &row : t.totals)
        fillRow(row, true);
    cursor.movePosition(QTextCursor::End);
}

QRectF paintRect(QPrinter &printer)
{
    return printer.pageLayout().paintRectPixels(printer.resolution());
}

double footerHeight(QPrinter &printer)
{
    return printer.resolution() * 0.25; // a quarter inch under the text for the page line
}

// One printed page: the stretch [top, bottom) of the document laid out as one long page, and, when
// it continues a table, that table's heading row [headingTop, headingBottom) drawn above it.
struct PageSlice {
    double top = 0;
    double bottom = 0;
    double headingTop = 0;
    double headingBottom = 0;
    double headingHeight() const { return headingBottom - headingTop; }
};

// What may not be cut by a page break: a line of text outside the tables, or a row of a table. A
// table's first row goes with its heading row.
struct PrintUnit {
    double top = 0;
    double bottom = 0;
    bool startsPage = false;
    double headingTop = 0; // of the table the row belongs to, when it does
    double headingBottom = 0;
};

QList<PrintUnit> printUnits(QTextDocument *doc)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    QList<PrintUnit> units;
    for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            const QRectF box = layout->frameBoundingRect(frame);
            if (!table || table->rows() <= 1) {
                units.append({box.top(), box.bottom()});
                continue;
            }
            const auto rowTop = [&](int row) {
                double top = std::numeric_limits<double>::max();
                for (int c = 0; c < table->columns(); ++c)
                    top = std::min(
                        top, layout->blockBoundingRect(table->cellAt(row, c).firstCursorPosition().block()).top());
                return top;
            };
            const auto rowBottom = [&](int row) {
                double bottom = 0;
                for (int c = 0; c < table->columns(); ++c)
                    bottom = std::max(
                        bottom, layout->blockBoundingRect(table->cellAt(row, c).lastCursorPosition().block()).bottom());
                return bottom;
            };
            // Rows meet half-way between the text of one and the text of the next.
            QList<double> edges{box.top()};
            for (int row = 1; row < table->rows(); ++row)
                edges.append((rowBottom(row - 1) + rowTop(row)) / 2);
            edges.append(box.bottom());
            const double headingTop = edges.at(0);
            const double headingBottom = edges.at(1);
            for (int row = 1; row < table->rows(); ++row)
                units.append(
                    {row == 1 ? headingTop : edges.at(row), edges.at(row + 1), false, headingTop, headingBottom});
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QRectF box = layout->blockBoundingRect(block);
        units.append({box.top(), box.bottom(), block.blockFormat().boolProperty(kStartsPage)});
    }
    return units;
}

// The pages of a document laid out as one long page, each at most `height` tall: a page ends before
// the unit that would cross its end, so that no line is cut and none is drawn on two pages.
QList<PageSlice> paginate(QTextDocument *doc, double height)
{
    QList<PageSlice> pages;
    PageSlice page;
    bool empty = true;
    for (const PrintUnit &unit : printUnits(doc)) {
        const bool continuesTable = unit.headingBottom > 0 && unit.top > unit.headingTop;
        const auto startAt = [&](double top) {
            page.bottom = top;
            pages.append(page);
            page = PageSlice{top, top};
            if (continuesTable) {
                page.headingTop = unit.headingTop;
                page.headingBottom = unit.headingBottom;
            }
        };
        if (!empty && (unit.startsPage || unit.bottom - page.top + page.headingHeight() > height))
            startAt(unit.top);
        // A unit taller than a page is cut where the page ends.
        while (unit.bottom - page.top + page.headingHeight() > height && height > page.headingHeight() + 1) {
            const double end = page.top + height - page.headingHeight();
            page.bottom = end;
            pages.append(page);
            page = PageSlice{end, end, page.headingTop, page.headingBottom};
        }
        page.bottom = unit.bottom;
        empty = false;
    }
    if (pages.isEmpty() || page.bottom > page.top)
        pages.append(page);
    return pages;
}

} // namespace

void prepareDocumentPrinter(const PrintDocument &document, QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), document.orientation,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    printer.setFullPage(false);
    printer.setColorMode(QPrinter::Color);
}

std::unique_ptr<QTextDocument> buildTextDocument(const PrintDocument &document, QPrinter &printer)
{
    auto doc = std::make_unique<QTextDocument>();
    // The text goes in as one edit, laid out once at the end: laid out after every cell, a long list
    // would take minutes.
    doc->setUndoRedoEnabled(false);
    QFont font = QGuiApplication::font();
    font.setPointSizeF(kBodyPt);
    // No ligatures: "Outflow" stays six letters a search or a copy finds, not "Out" + "ﬂ" + "ow".
    font.setStyleStrategy(QFont::PreferNoShaping);
    doc->setDefaultFont(font);
    QTextOption option = doc->defaultTextOption();
    // A reference or a name with no space in it still breaks inside its cell instead of running out.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    doc->setDocumentMargin(0);

    QTextCursor cursor(doc.get());
    cursor.beginEditBlock();
    QTextBlockFormat first;
    first.setAlignment(Qt::AlignLeft);
    cursor.setBlockFormat(first);
    cursor.insertText(document.schoolName, charFormat(14, true));
    addLine(cursor, document.title, charFormat(11.5, true));
    for (const QString &detail : document.details)
        addLine(cursor, detail, charFormat(kBodyPt));
    for (const PrintSection &section : document.sections) {
        if (section.newPage) {
            addLine(cursor, document.schoolName, charFormat(12, true), true);
            addLine(cursor, section.heading, charFormat(11, true));
        } else if (!section.heading.isEmpty()) {
            addLine(cursor, section.heading, charFormat(10.5, true));
        }
        for (const QString &line : section.lines)
            addLine(cursor, line, charFormat(kBodyPt));
        addTable(cursor, section.table);
        for (const QString &line : section.closing)
            addLine(cursor, line, charFormat(9.5, true));
    }
    cursor.endEditBlock();
    // Laid out for the printer itself: point sizes and page breaks are the printer's, not the screen's.
    doc->documentLayout()->setPaintDevice(&printer);
    // As one long page: the pages are cut from it between lines and rows (see paginate).
    doc->setPageSize(QSizeF(paintRect(printer).width(), std::numeric_limits<int>::max()));
    return doc;
}

bool printDocument(const PrintDocument &document, QPrinter &printer)
{
    std::unique_ptr<QTextDocument> doc = buildTextDocument(document, printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = paintRect(printer);
    const double width = paper.width();
    const double bodyHeight = paper.height() - footerHeight(printer);
    const QList<PageSlice> pages = paginate(doc.get(), bodyHeight);
    const QString name =
        document.schoolName.isEmpty() ? document.title : document.schoolName + u" · "_s + document.title;
    QFont footer = doc->defaultFont();
    footer.setPointSizeF(7.5);
    // Draws the stretch [top, bottom) of the long page at `at` on the sheet. The layout leaves out
    // what lies wholly outside the stretch, so a row of another page is not drawn, even unseen.
    const auto drawStretch = [&](double top, double bottom, double at) {
        painter.save();
        painter.translate(0, at - top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, top, width, bottom - top);
        context.palette.setColor(QPalette::Text, kText);
        painter.setClipRect(context.clip);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
    };
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        const PageSlice &page = pages.at(i);
        if (page.headingHeight() > 0)
            drawStretch(page.headingTop, page.headingBottom, 0);
        drawStretch(page.top, page.bottom, page.headingHeight());
        painter.setFont(QFont(footer, &printer));
        painter.setPen(kText);
        const QRectF line(0, bodyHeight, width, footerHeight(printer));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignBottom, name);
        painter.drawText(line, Qt::AlignRight | Qt::AlignBottom, u"Page %1 of %2"_s.arg(i + 1).arg(pages.size()));
    }
    return painter.end();
}

bool printDocumentToPdf(const PrintDocument &document, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    prepareDocumentPrinter(document, printer);
    return printDocument(document, printer);
}

QString printedAtLine()
{
    return u"Printed "_s +
           QLocale(QLocale::English, QLocale::Nigeria).toString(QDateTime::currentDateTime(), u"d MMM yyyy, h:mm AP"_s);
}

} // namespace korvex
