// Reading workbooks: the parts of the format other writers use (sheet order from the workbook,
// inline and rich strings, booleans, error cells), files that are not workbooks, and the
// worker-thread read of a large sheet.
#include "kit/Workbook.h"
#include "kit/WorkbookReadJob.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <zip.h>

#include "XlsxFixtures.h"

using namespace korvex;
using namespace fixtures;

namespace {

// Builds a zip archive from (name, content) pairs with libzip.
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    // Growing the list may move its QByteArray objects but not the bytes they point to, so
    // pointers already given to libzip stay valid.
    QList<QByteArray> keep; // libzip reads the buffers when the archive is closed
    for (const auto &[name, content] : entries) {
        keep << content;
        zip_source_t *src = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // The archive takes over the source only when the add succeeds. On failure it is still
        // ours to free, and zip_discard drops the archive without writing it.
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    // The file is written here, so write errors show up only in this result.
    return zip_close(z) == 0;
}

} // namespace

class WorkbookReadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsFirstSheetInWorkbookOrder();
    void notAWorkbookFailsCleanly_data();
    void notAWorkbookFailsCleanly();
    void largeSheetReadsOnWorkerThread();
    void exportRefusesBadSheetName();
};

void WorkbookReadTest::readsFirstSheetInWorkbookOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scores.xlsx"));
    // Both sheets are in the archive, so a reader that took the lowest file number instead of the
    // workbook's order would return the wrong rows.
    QVERIFY(writeZip(path, {{"_rels/.rels", kRootRels},
                            {"xl/workbook.xml", kWorkbook},
                            {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                            {"xl/strings.xml", kShared},
                            {"xl/worksheets/sheet1.xml", kOldSheet},
                            {"xl/worksheets/sheet2.xml", kScoresSheet}}));
    const WorkbookReadResult result = readWorkbookRows(path);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rows.size(), 2);
    // The trailing space in "Passed " and the bare carriage return in the remark are expected to
    // survive unchanged.
    QCOMPARE(result.rows.at(0),
             (OrderedRecord{{"Name", "Ada"}, {"CA1", 17.5}, {"Passed ", true}, {"Remark", "Line\rTwo"}}));
    // A repeated heading gets a suffix, so the second CA1 becomes CA1_1. The two records also have
    // different keys: Remark appears only in the first and CA1_1 only in the second.
    QCOMPARE(result.rows.at(1), (OrderedRecord{{"Name", "Bola"}, {"CA1", 3}, {"Passed ", false}, {"CA1_1", 4}}));
}

void WorkbookReadTest::notAWorkbookFailsCleanly_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Name,Age\nAda,12\n");
    // The length is given because the bytes contain zeros; without it the array would end after
    // the first 8 of the 16.
    QTest::newRow("image") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("zip magic, then garbage") << QByteArray("PK\x03\x04garbage-that-is-not-a-zip");
    QTest::newRow("compound magic, then garbage")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x');
}

void WorkbookReadTest::notAWorkbookFailsCleanly()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("upload.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the content, so the reader sees the whole file.
    f.close();
    const WorkbookReadResult result = readWorkbookRows(path);
    QVERIFY(!result.ok());
    QVERIFY(!result.error.isEmpty());
    QVERIFY(result.rows.isEmpty());

    // A real archive that is no workbook, a truncated workbook and a missing file fail the same way.
    const QString zipPath = dir.filePath(QStringLiteral("other.xlsx"));
    QVERIFY(writeZip(zipPath, {{"readme.txt", "hello"}}));
    QVERIFY(!readWorkbookRows(zipPath).ok());
    // writeWorkbook returns an error text, so empty means success. It replaces the archive written
    // just above at the same path.
    QVERIFY(writeWorkbook({{{"A", 1}}}, QStringLiteral("S"), zipPath).isEmpty());
    QFile whole(zipPath);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // A zip keeps its directory of entries at the end, so the first half of the file lacks it.
    QVERIFY(!readWorkbookBytes(bytes.left(bytes.size() / 2)).ok());
    QVERIFY(!readWorkbookRows(dir.filePath(QStringLiteral("missing.xlsx"))).ok());
}

void WorkbookReadTest::largeSheetReadsOnWorkerThread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bulk.xlsx"));
    WorkbookRows rows;
    // Ages cycle from 10 to 17, so the last row, 1999, has 10 + 1999 % 8 = 17.
    for (int i = 0; i < 2000; ++i)
        rows << OrderedRecord{
            {"Surname", QStringLiteral("Student %1").arg(i)}, {"Age", 10 + i % 8}, {"Class", "JSS 1"}};
    QVERIFY(writeWorkbook(rows, QStringLiteral("Students"), path).isEmpty());

    QList<int> progress;
    bool progressOnGuiThread = true;
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    // A zero interval fires on each pass of the event loop, so any tick shows the loop kept
    // turning during the read.
    ticker.start(0);
    const WorkbookReadResult result = QCoro::waitFor(readWorkbookRowsAsync(path, [&](int percent) {
        progress << percent;
        // One call on another thread turns this false for good. It starts true, so the check that
        // progress is not empty is needed to show that calls came at all.
        progressOnGuiThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
    }));
    ticker.stop();
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rows.size(), 2000);
    QCOMPARE(result.rows.at(1999), rows.at(1999));
    QVERIFY(progressOnGuiThread);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), 100);
    // Repeated percentages are allowed; going backwards is not.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QVERIFY2(ticks > 0, "the event loop did not run while the sheet was read");
}

void WorkbookReadTest::exportRefusesBadSheetName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xlsx"));
    // Square brackets are not allowed in Excel sheet names. The export must report that and leave
    // no file behind.
    const QString error = writeWorkbook({{{"A", 1}}}, QStringLiteral("Scores [2024]"), path);
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
}

// Creates the application object whose thread the progress check compares against.
QTEST_MAIN(WorkbookReadTest)
#include "WorkbookReadTest.moc"
