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

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kMarginMm = 10.0;
constexpr double kBodyPt = 8.5;
constexpr QColor kText(0x30, 0x39, 0x72);
constexpr QColor kRule(0xC9, 0xCD, 0xE6);
constexpr QColor kHeadingFill(0xE8, 0xEA, 0xFB);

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
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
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
    const QRectF page = paintRect(printer);
    doc->setPageSize(QSizeF(page.width(), page.height() - footerHeight(printer)));
    return doc;
}

bool printDocument(const PrintDocument &document, QPrinter &printer)
{
    std::unique_ptr<QTextDocument> doc = buildTextDocument(document, printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QSizeF body = doc->pageSize();
    const int pages = qMax(1, doc->pageCount());
    const QString name =
        document.schoolName.isEmpty() ? document.title : document.schoolName + u" · "_s + document.title;
    QFont footer = doc->defaultFont();
    footer.setPointSizeF(7.5);
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        painter.save();
        painter.translate(0, -i * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, i * body.height(), body.width(), body.height());
        context.palette.setColor(QPalette::Text, kText);
        painter.setClipRect(context.clip);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(QFont(footer, &printer));
        painter.setPen(kText);
        const QRectF line(0, body.height(), body.width(), footerHeight(printer));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignBottom, name);
        painter.drawText(line, Qt::AlignRight | Qt::AlignBottom, u"Page %1 of %2"_s.arg(i + 1).arg(pages));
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
