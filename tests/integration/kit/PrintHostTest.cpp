// The print host writing real PDF files: one A4 page per item, the print dialog's answer, a job
// replaced before the dialog opens, and no host mounted.
#include "kit/PrintHost.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;

namespace {

// The defaults double as the failure result: a file that cannot be opened gives zero pages and no
// boxes, so the callers' page counts fail instead of passing by accident.
struct PdfFacts {
    int pages = 0;
    QList<QSizeF> mediaBoxes; // points
};

// Reads the page objects of a PDF as written (Qt writes each page as its own, uncompressed object).
PdfFacts readPdf(const QString &path)
{
    PdfFacts facts;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return facts;
    // Latin-1 turns each byte into one character, so binary streams in the file cannot break the
    // decoding and the plain ASCII page objects stay matchable.
    const QString text = QString::fromLatin1(f.readAll());
    // The lookahead keeps the page tree's own /Type /Pages node out of the count: two pages under
    // one tree node count as 2, not 3.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    facts.pages = int(text.count(page));
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // A MediaBox holds two corners, not a size, so [0 0 595 842] gives 595 x 842 by
        // subtracting the first corner from the second.
        facts.mediaBoxes << QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                                   m.captured(4).toDouble() - m.captured(2).toDouble());
    }
    return facts;
}

// The widget has no parent, so each caller must own it or hand it to a print job. With the default
// of 8 lines the last label reads "Subject 7: 75".
QWidget *card(const QString &name, int lines = 8)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    layout->addWidget(new QLabel(QStringLiteral("Report card: ") + name));
    for (int i = 0; i < lines; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Subject %1: 75").arg(i)));
    return w;
}

// A4 is 210 x 297 mm, which at 72 points to the inch is 595.3 x 841.9. The tolerance admits sizes
// rounded to whole points, while a landscape page fails because width and height are checked
// separately.
bool isA4(const QSizeF &points)
{
    return qAbs(points.width() - 595.3) < 1.5 && qAbs(points.height() - 841.9) < 1.5;
}

} // namespace

// The tests that call printToPdf keep ownership of their widgets. Those that go through printNode
// or printReportCards give the widgets away and must not delete them.
class PrintHostTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test, passed or failed. The hooks capture locals of the test by reference,
    // so one left installed would refer to variables that are gone.
    void cleanup() { PrintHost::setDialogHook({}); }
    void twoItemsGiveTwoA4Pages();
    void tallPageStaysOnePage();
    void widePageStaysInsideTheMargins_data();
    void widePageStaysInsideTheMargins();
    void printedTextStaysText();
    void hostPrintsThroughDialog();
    void cancelledDialogPrintsNothing();
    void newJobReplacesPendingOne();
    void withoutHostNothingHappens();
};

void PrintHostTest::twoItemsGiveTwoA4Pages()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cards.pdf"));
    std::unique_ptr<QWidget> a(card(QStringLiteral("Ada"))), b(card(QStringLiteral("Bola")));
    QVERIFY(PrintHost::printToPdf({a.get(), b.get()}, pdf));
    const PdfFacts facts = readPdf(pdf);
    QCOMPARE(facts.pages, 2);
    // Without this check the loop below would pass on an empty list.
    QCOMPARE(facts.mediaBoxes.size(), 2);
    for (const QSizeF &box : facts.mediaBoxes)
        QVERIFY2(isA4(box), qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
}

void PrintHostTest::tallPageStaysOnePage()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tall.pdf"));
    std::unique_ptr<QWidget> tall(card(QStringLiteral("Long"), 200));
    QVERIFY(PrintHost::printToPdf({tall.get()}, pdf));
    QCOMPARE(readPdf(pdf).pages, 1);
}

void PrintHostTest::widePageStaysInsideTheMargins_data()
{
    QTest::addColumn<int>("width"); // the page's fixed width in logical pixels
    QTest::newRow("as wide as the sheet's printable area") << 718;
    // Two pixels over is about half a millimetre, the case where a missing shrink is easiest to
    // overlook.
    QTest::newRow("a little wider (a receipt)") << 720;
    QTest::newRow("much wider") << 1100;
}

// A page held at a fixed width wider than the sheet's printable area (190 mm, 718 px at 96 dpi) is
// shrunk onto it: the word at its right edge is printed whole inside the 10 mm margin, not cut.
void PrintHostTest::widePageStaysInsideTheMargins()
{
    QFETCH(int, width);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    QWidget page;
    page.setFixedWidth(width);
    auto *layout = new QHBoxLayout(&page);
    // With no layout margins and a stretch between the labels, the two words sit at the very edges
    // of the fixed width, where any cut would hit them first.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("LEFTWORD")));
    layout->addStretch(1);
    layout->addWidget(new QLabel(QStringLiteral("RIGHTWORD")));
    QVERIFY(PrintHost::printToPdf({&page}, pdf));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // This also fails when pdftotext cannot be started, so the tool must be installed for the test
    // to pass.
    QVERIFY(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">(LEFTWORD|RIGHTWORD)</word>)re"));
    // Converts millimetres to points: a 10 mm margin is 28.3 points, so with the one point of
    // slack words must lie between about 27.3 and 568.
    const double margin = PrintHost::kMarginMm * 72.0 / 25.4;
    const double sheet = 595.3;
    QStringList found;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        found << m.captured(3);
        QVERIFY2(m.captured(1).toDouble() >= margin - 1.0, qPrintable(m.captured(0)));
        QVERIFY2(m.captured(2).toDouble() <= sheet - margin + 1.0, qPrintable(m.captured(0)));
    }
    // The loop checks nothing if no word matched, so both words must also have been found, whole
    // and left one first.
    QCOMPARE(found, (QStringList{QStringLiteral("LEFTWORD"), QStringLiteral("RIGHTWORD")}));
}

// What is printed can be searched and copied: the PDF holds text, not a picture of the page.
void PrintHostTest::printedTextStaysText()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("text.pdf"));
    std::unique_ptr<QWidget> a(card(QStringLiteral("Adaeze Okafor"))), b(card(QStringLiteral("Bola Ade")));
    QVERIFY(PrintHost::printToPdf({a.get(), b.get()}, pdf));
    QProcess extract;
    extract.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished(30000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so the split leaves an empty last piece that has
    // to be dropped before counting.
    const QStringList pages = text.split(QChar(u'\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages.at(0).contains(QStringLiteral("Report card: Adaeze Okafor")), qPrintable(text));
    QVERIFY(pages.at(0).contains(QStringLiteral("Subject 7: 75")));
    QVERIFY(pages.at(1).contains(QStringLiteral("Report card: Bola Ade")));
    QVERIFY(!pages.at(1).contains(QStringLiteral("Adaeze")));
}

void PrintHostTest::hostPrintsThroughDialog()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
    QWidget window;
    PrintHost host(&window, 5);
    // Constructing the host makes it the current one, which is how the free printReportCards below
    // reaches it without being passed a host.
    QCOMPARE(PrintHost::current(), &host);
    int dialogs = 0;
    QPageLayout seen;
    PrintHost::setDialogHook([&](QPrinter &printer, QWidget *) {
        ++dialogs;
        // Taken before the hook changes the printer, so it records the layout the host had set up
        // for the dialog.
        seen = printer.pageLayout();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QSignalSpy finished(&host, &PrintHost::jobFinished);
    QPointer<QWidget> a = card(QStringLiteral("Ada"));
    QPointer<QWidget> b = card(QStringLiteral("Bola"));
    printReportCards({a, b});
    QVERIFY(host.hasPendingJob());
    // The hook can run only once the event loop turns, which first happens in the wait below.
    QCOMPARE(dialogs, 0); // the dialog waits a moment
    QVERIFY(finished.wait(2000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(dialogs, 1);
    QCOMPARE(seen.pageSize().id(), QPageSize::A4);
    QCOMPARE(seen.orientation(), QPageLayout::Portrait);
    QCOMPARE(seen.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
    QCOMPARE(readPdf(pdf).pages, 2);
    QVERIFY(!host.hasPendingJob());
    QTRY_VERIFY(a.isNull() && b.isNull()); // the job's pages go with the job
}

void PrintHostTest::cancelledDialogPrintsNothing()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("none.pdf"));
    QWidget window;
    PrintHost host(&window, 5);
    PrintHost::setDialogHook([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Refuses the job after naming an output file, so that a host printing regardless would
        // leave a file for the test to find.
        return false;
    });
    QSignalSpy finished(&host, &PrintHost::jobFinished);
    host.printNode(card(QStringLiteral("Receipt")));
    QVERIFY(finished.wait(2000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!host.hasPendingJob());
}

void PrintHostTest::newJobReplacesPendingOne()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("second.pdf"));
    QWidget window;
    PrintHost host(&window, 50);
    int dialogs = 0;
    PrintHost::setDialogHook([&](QPrinter &printer, QWidget *) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QSignalSpy finished(&host, &PrintHost::jobFinished);
    QPointer<QWidget> first = card(QStringLiteral("First"));
    // The replaced job has two pages and the new one has one, so the page count at the end tells
    // which of them was printed.
    host.printReportCards({first, card(QStringLiteral("First, page 2"))});
    host.printNode(card(QStringLiteral("Second")));
    QVERIFY(finished.wait(2000));
    // Gives a first job that was wrongly kept time to open its own dialog before the counts are
    // compared.
    QTest::qWait(100);
    QCOMPARE(dialogs, 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(readPdf(pdf).pages, 1);
    QTRY_VERIFY(first.isNull());
}

void PrintHostTest::withoutHostNothingHappens()
{
    // The hosts of the earlier tests were locals, and destroying them must have cleared the
    // current host.
    QCOMPARE(PrintHost::current(), nullptr);
    int dialogs = 0;
    PrintHost::setDialogHook([&](QPrinter &, QWidget *) { return ++dialogs > 0; });
    QPointer<QWidget> view = card(QStringLiteral("Orphan"));
    printNode(view);
    // Checked before any event loop runs: with no host, printNode still takes the widget and
    // deletes it at once, so callers need no cleanup of their own.
    QVERIFY(view.isNull());
    QTest::qWait(80);
    QCOMPARE(dialogs, 0);
}

QTEST_MAIN(PrintHostTest)
#include "PrintHostTest.moc"
