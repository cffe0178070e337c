#include "PrintHost.h"

#include <QLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace korvex {

namespace {

PrintHost *&mounted()
{
    static PrintHost *host = nullptr;
    return host;
}

PrintHost::DialogHook &dialogHook()
{
    static PrintHost::DialogHook hook;
    return hook;
}

bool runDialog(QPrinter &printer, QWidget *parent)
{
    if (dialogHook())
        return dialogHook()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Lays a page out off screen at the given logical width and returns its height there.
int layOut(QWidget *page, int width)
{
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->ensurePolished();
    page->show();
    int height = page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
    height = qMax(1, height);
    page->resize(width, height);
    if (QLayout *layout = page->layout())
        layout->activate();
    return height;
}

// The resolution widgets are laid out at; pages are scaled from it to the printer's resolution.
constexpr double kLogicalDpi = 96.0;

} // namespace

PrintHost::PrintHost(QWidget *window, int delayMs) : QObject(window), m_window(window), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(delayMs);
    connect(m_timer, &QTimer::timeout, this, &PrintHost::runJob);
    mounted() = this;
}

PrintHost::~PrintHost()
{
    if (mounted() == this)
        mounted() = nullptr;
}

PrintHost *PrintHost::current()
{
    return mounted();
}

void PrintHost::printNode(QWidget *view)
{
    setJob(view ? QList<QWidget *>{view} : QList<QWidget *>{});
}

void PrintHost::printReportCards(const QList<QWidget *> &cards)
{
    setJob(cards);
}

void PrintHost::printDocument(const PrintDocument &document)
{
    clearJob();
    m_document = document;
    m_timer->start();
}

PrintHost::DialogHook PrintHost::setDialogHook(DialogHook hook)
{
    return std::exchange(dialogHook(), std::move(hook));
}

bool PrintHost::askToPrint(QPrinter &printer, QWidget *parent)
{
    return runDialog(printer, parent);
}

void PrintHost::preparePrinter(QPrinter &printer)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    printer.setFullPage(false);
    printer.setColorMode(QPrinter::Color);
}

bool PrintHost::renderPages(const QList<QWidget *> &pages, QPrinter &printer)
{
    if (pages.isEmpty())
        return false;
    // Pages are laid out in the screen's logical pixels and their fonts take their size from the
    // device they are drawn on: a printer at its own resolution would draw the recorded text many
    // times too large for its boxes. At the logical resolution text and boxes agree; the output stays
    // vector, so nothing prints coarser for it.
    printer.setResolution(int(kLogicalDpi));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale = printer.resolution() / kLogicalDpi;
    const int logicalWidth = qMax(1, int(paint.width() / scale));
    bool first = true;
    for (QWidget *page : pages) {
        if (!page)
            continue;
        if (!first && !printer.newPage())
            return false;
        first = false;
        const int logicalHeight = layOut(page, logicalWidth);
        // A page taller than the sheet, or held wider than it (a fixed width), is shrunk onto it
        // rather than cut at the printable area's edge.
        const double fit = std::min({scale, paint.height() / logicalHeight, paint.width() / qMax(1, page->width())});
        // Drawn straight onto a printer, a widget is first turned into one bitmap, so the PDF would
        // hold no text to search or copy and print soft. Recorded as drawing commands and replayed,
        // text stays text and lines stay sharp.
        QPicture picture;
        {
            QPainter recorder(&picture);
            page->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        painter.save();
        painter.scale(fit, fit);
        painter.drawPicture(0, 0, picture);
        painter.restore();
        page->hide();
    }
    return painter.end();
}

bool PrintHost::printToPdf(const QList<QWidget *> &pages, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    preparePrinter(printer);
    return renderPages(pages, printer);
}

void PrintHost::setJob(const QList<QWidget *> &pages)
{
    clearJob();
    for (QWidget *page : pages) {
        if (!page)
            continue;
        page->setParent(nullptr);
        m_pages.emplace_back(page);
    }
    if (m_pages.empty())
        return;
    m_timer->start();
}

void PrintHost::clearJob()
{
    m_timer->stop();
    // Pages may still be referenced by queued events; let the event loop delete them.
    for (auto &page : m_pages)
        page.release()->deleteLater();
    m_pages.clear();
    m_document.reset();
}

void PrintHost::runJob()
{
    if (m_document) {
        const PrintDocument document = *m_document;
        QPrinter printer(QPrinter::HighResolution);
        prepareDocumentPrinter(document, printer);
        bool printed = runDialog(printer, m_window);
        if (printed)
            printed = korvex::printDocument(document, printer);
        clearJob();
        Q_EMIT jobFinished(printed);
        return;
    }
    if (m_pages.empty())
        return;
    QList<QWidget *> pages;
    for (auto &page : m_pages)
        pages << page.get();
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    bool printed = runDialog(printer, m_window);
    if (printed)
        printed = renderPages(pages, printer);
    clearJob();
    Q_EMIT jobFinished(printed);
}

void printNode(QWidget *view)
{
    if (PrintHost *host = PrintHost::current())
        host->printNode(view);
    else
        delete view;
}

void printDocumentJob(const PrintDocument &document)
{
    if (PrintHost *host = PrintHost::current())
        host->printDocument(document);
}

void printReportCards(const QList<QWidget *> &cards)
{
    if (PrintHost *host = PrintHost::current())
        host->printReportCards(cards);
    else
        qDeleteAll(cards);
}

} // namespace korvex
