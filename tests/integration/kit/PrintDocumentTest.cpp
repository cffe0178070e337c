// Documents printed to real PDF files and read back with pdftotext: every row of every table is on
// the paper exactly once, whole, inside the printable area of its page, with the heading row on each
// page a table runs onto, and a section asked to start a page starts one.
#include "kit/PrintDocument.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Word {
    int page = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double width = 0, height = 0; // of its page, points
    QString text;
};

QList<Word> readWords(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    if (!p.waitForFinished(30000))
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        uR"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"_s);
    QList<Word> words;
    int page = 0;
    double width = 0, height = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            ++page;
            width = m.captured(1).toDouble();
            height = m.captured(2).toDouble();
            continue;
        }
        words.append({page, m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5).toDouble(),
                      m.captured(6).toDouble(), width, height, m.captured(7)});
    }
    return words;
}

// A reference no other text contains, for row i of table t.
QString reference(int table, int row)
{
    return u"T%1R%2Z"_s.arg(table).arg(row, 4, 10, QChar(u'0'));
}

QString nameMark(int table, int row)
{
    return u"N%1R%2Z"_s.arg(table).arg(row, 4, 10, QChar(u'0'));
}

} // namespace

class PrintDocumentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRowPrintedOnce_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<int>("rows");          // per section
        QTest::addColumn<int>("wrappedEvery");  // a row with a long name that wraps onto several lines, every n rows
        QTest::addColumn<bool>("sectionPages"); // each section after the first on a page of its own
        QTest::addColumn<bool>("landscape");
        QTest::newRow("one line a row") << 1 << 400 << 0 << false << false;
        QTest::newRow("rows of one to five lines") << 1 << 300 << 1 << false << false;
        QTest::newRow("sections running on, landscape") << 3 << 90 << 3 << false << true;
        QTest::newRow("a section a page") << 4 << 70 << 2 << true << false;
    }

    void everyRowPrintedOnce()
    {
        QFETCH(int, sections);
        QFETCH(int, rows);
        QFETCH(int, wrappedEvery);
        QFETCH(bool, sectionPages);
        QFETCH(bool, landscape);
        PrintDocument document;
        document.schoolName = u"Sunrise Heights Academy"_s;
        document.title = u"Ledger"_s;
        document.details = {u"All sections"_s};
        document.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        for (int t = 0; t < sections; ++t) {
            PrintSection section;
            section.heading = u"Section HEAD%1X"_s.arg(t);
            section.newPage = sectionPages && t > 0;
            section.table.headings = {u"Reference"_s, u"Name"_s, u"Amount"_s};
            section.table.weights = {1, 3, 1};
            section.table.rightAligned = {2};
            for (int r = 0; r < rows; ++r) {
                QString name = u"Adaeze Okafor"_s;
                if (wrappedEvery > 0 && r % wrappedEvery == 0)
                    name = u"Adaeze Chiamaka Okafor-Nwosu of the boarding house "_s.repeated(1 + r % 5);
                // The name's first line carries a mark of its own: a row cut by a page break would
                // show its first lines on both pages.
                section.table.rows.append({reference(t, r), nameMark(t, r) + u" "_s + name, u"₦185,000.50"_s});
            }
            section.closing = {u"Closing CLOSE%1X"_s.arg(t)};
            document.sections.append(section);
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"document.pdf"_s);
        QVERIFY(printDocumentToPdf(document, pdf));
        const QList<Word> words = readWords(pdf);
        QVERIFY(!words.isEmpty());

        QHash<QString, QList<int>> pagesOf; // the pages each word was found on
        QStringList outside;
        const double margin = 10.0 * 72.0 / 25.4 - 1.0; // a glyph may overhang by its bearings
        int pages = 0;
        for (const Word &w : words) {
            pagesOf[w.text].append(w.page);
            pages = std::max(pages, w.page);
            if (w.x0 < margin || w.y0 < margin || w.x1 > w.width - margin || w.y1 > w.height - margin)
                outside.append(
                    u"page %1: \"%2\" at %3,%4-%5,%6"_s.arg(w.page).arg(w.text).arg(w.x0).arg(w.y0).arg(w.x1).arg(
                        w.y1));
        }
        QStringList faults;
        for (int t = 0; t < sections; ++t) {
            for (int r = 0; r < rows; ++r) {
                for (const QString &mark : {reference(t, r), nameMark(t, r)}) {
                    const int times = int(pagesOf.value(mark).size());
                    if (times != 1)
                        faults.append(u"%1 printed %2 times"_s.arg(mark).arg(times));
                }
            }
            QCOMPARE(pagesOf.value(u"HEAD%1X"_s.arg(t)).size(), 1);
            QCOMPARE(pagesOf.value(u"CLOSE%1X"_s.arg(t)).size(), 1);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(u'\n')));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.mid(0, 10).join(u'\n')));

        // Long enough to need several pages; each has its footer once and the heading row of the table
        // it shows.
        QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
        QCOMPARE(pagesOf.value(u"Page"_s).size(), pages);
        const QList<int> headings = pagesOf.value(u"Reference"_s);
        for (int page = 1; page <= pages; ++page)
            QVERIFY2(headings.count(page) >= 1, qPrintable(u"no heading row on page %1"_s.arg(page)));
        if (sectionPages) {
            for (int t = 1; t < sections; ++t) {
                const int page = pagesOf.value(u"HEAD%1X"_s.arg(t)).value(0);
                const int before = pagesOf.value(reference(t - 1, rows - 1)).value(0);
                QVERIFY2(
                    page > before,
                    qPrintable(u"section %1 starts on page %2, after a row on page %3"_s.arg(t).arg(page).arg(before)));
            }
        }
    }
};

QTEST_MAIN(PrintDocumentTest)
#include "PrintDocumentTest.moc"
