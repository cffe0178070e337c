// Workbooks that unpack to far more than they look: small zip files built here with libzip whose
// sheet or shared texts expand past the reader's bounds. Each is refused with its own message, the
// window keeps running while one is read, and a reader that runs out of memory reports it.
#include "kit/Workbook.h"
#include "kit/WorkbookGrid.h"
#include "kit/WorkbookReadJob.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <zip.h>

#include <stdexcept>

#include "XlsxFixtures.h"

using namespace korvex;
using namespace korvex::workbook_detail;
using namespace fixtures;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(korvex::WorkbookLimits)

namespace {

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &[name, content] : entries) {
        zip_source_t *src = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0; // the buffers are read here, while `entries` still holds them
}

QByteArray sheetXml(const QByteArray &rows)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

// `lines` rows of `columns` numeric cells each, under one heading line.
QByteArray numberRows(int lines, int columns)
{
    QByteArray rows;
    rows.reserve(qsizetype(lines) * columns * 16);
    rows += R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Score</t></is></c></row>)";
    for (int r = 2; r <= lines; ++r) {
        rows += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < columns; ++c)
            rows += "<c><v>" + QByteArray::number(c) + "</v></c>";
        rows += "</row>";
    }
    return rows;
}

QByteArray sharedTexts(int count)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    xml.reserve(qsizetype(count) * 16 + 200);
    for (int i = 0; i < count; ++i)
        xml += "<si><t>Adaeze</t></si>";
    return xml + "</sst>";
}

// A workbook of the fixtures' workbook parts, the given first sheet and shared texts.
QString workbookFile(const QTemporaryDir &dir, const QString &name, const QByteArray &sheet,
                     const QByteArray &shared = kShared)
{
    const QString path = dir.filePath(name);
    const bool written = writeZip(path, {{u"_rels/.rels"_s, kRootRels},
                                         {u"xl/workbook.xml"_s, kWorkbook},
                                         {u"xl/_rels/workbook.xml.rels"_s, kWorkbookRels},
                                         {u"xl/strings.xml"_s, shared},
                                         {u"xl/worksheets/sheet2.xml"_s, sheet}});
    return written ? path : QString();
}

WorkbookLimits limits(qint64 rows, qint64 cells, qint64 bytes, qint64 texts)
{
    WorkbookLimits l;
    l.maxRows = rows;
    l.maxCells = cells;
    l.maxUnpackedBytes = bytes;
    l.maxSharedStrings = texts;
    return l;
}

} // namespace

class WorkbookBoundsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void bombsAreRefused_data();
    void bombsAreRefused();
    void boundsAreInclusive_data();
    void boundsAreInclusive();
    void windowRunsWhileABombIsRead();
    void runningOutOfMemoryWhileReadingIsAnError();
    void readerFailuresOnTheWorkerReachTheCaller_data();
    void readerFailuresOnTheWorkerReachTheCaller();

private:
    QTemporaryDir m_dir;
};

void WorkbookBoundsTest::bombsAreRefused_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QByteArray>("shared");
    QTest::addColumn<WorkbookLimits>("bounds");
    QTest::addColumn<QString>("message");
    const WorkbookLimits defaults;
    // The reader's own bounds, against bombs of the size seen in use.
    QTest::newRow("rows beyond 50,000") << sheetXml(numberRows(60000, 1)) << kShared << defaults
                                        << tooManyRows(defaults);
    QTest::newRow("cells beyond 500,000") << sheetXml(numberRows(20000, 30)) << kShared << defaults
                                          << tooManyCells(defaults);
    QTest::newRow("shared texts beyond 500,000") << sheetXml(numberRows(10, 1)) << sharedTexts(600000) << defaults
                                                 << tooManyTexts(defaults);
    // 130 MB of blanks inside the sheet: refused from its declared size, before it is unpacked.
    QTest::newRow("sheet unpacking beyond 128 MB")
        << sheetXml(QByteArray(130 * 1024 * 1024, ' ')) << kShared << defaults << tooLargeUnpacked(defaults);
    // Two parts each within the bound whose total is not.
    const WorkbookLimits small = limits(1000, 10000, 6 * 1024 * 1024, 1000);
    QTest::newRow("parts together beyond the bound")
        << sheetXml(QByteArray(4 * 1024 * 1024, ' ')) << (kShared + QByteArray(3 * 1024 * 1024, ' ')) << small
        << tooLargeUnpacked(small);
}

void WorkbookBoundsTest::bombsAreRefused()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, shared);
    QFETCH(WorkbookLimits, bounds);
    QFETCH(QString, message);
    const QString path = workbookFile(m_dir, QString::fromLatin1(QTest::currentDataTag()) + u".xlsx"_s, sheet, shared);
    QVERIFY(!path.isEmpty());
    // A bomb: the file is a small fraction of what it unpacks to.
    QVERIFY(QFileInfo(path).size() * 10 < sheet.size() + shared.size());
    sheet.clear();
    shared.clear();
    const WorkbookReadResult result = readWorkbookRows(path, {}, bounds);
    QCOMPARE(result.error, message);
    QVERIFY(result.rows.isEmpty());
}

void WorkbookBoundsTest::boundsAreInclusive_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("message");
    const WorkbookLimits bounds = limits(10, 40, 64 * 1024 * 1024, 10);
    QTest::newRow("ten lines") << 10 << 1 << QString();
    QTest::newRow("eleven lines") << 11 << 1 << tooManyRows(bounds);
    QTest::newRow("forty cells") << 4 << 13 << QString(); // 1 heading cell + 3 x 13
    QTest::newRow("forty-one cells") << 5 << 10 << tooManyCells(bounds);
}

void WorkbookBoundsTest::boundsAreInclusive()
{
    QFETCH(int, lines);
    QFETCH(int, columns);
    QFETCH(QString, message);
    const WorkbookLimits bounds = limits(10, 40, 64 * 1024 * 1024, 10);
    const WorkbookReadResult result = readWorkbookBytes(
        [&] {
            const QString path = workbookFile(m_dir, u"edge.xlsx"_s, sheetXml(numberRows(lines, columns)));
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }(),
        {}, bounds);
    QCOMPARE(result.error, message);
    if (message.isEmpty())
        QCOMPARE(result.rows.size(), lines - 1);
}

void WorkbookBoundsTest::windowRunsWhileABombIsRead()
{
    const QString path = workbookFile(m_dir, u"rows.xlsx"_s, sheetXml(numberRows(60000, 1)));
    QVERIFY(!path.isEmpty());
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(0);
    const WorkbookReadResult result = QCoro::waitFor(readWorkbookRowsAsync(path));
    ticker.stop();
    QCOMPARE(result.error, tooManyRows(WorkbookLimits{}));
    QVERIFY2(ticks > 0, "the event loop did not run while the workbook was read");
}

void WorkbookBoundsTest::runningOutOfMemoryWhileReadingIsAnError()
{
    // The allocation that fails is staged in the progress report, which runs inside the sheet's read.
    const QString path = workbookFile(m_dir, u"plain.xlsx"_s, sheetXml(numberRows(100, 3)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    int calls = 0;
    const WorkbookReadResult result = readWorkbookBytes(bytes, [&](int) {
        if (++calls == 3)
            throw std::bad_alloc();
    });
    QCOMPARE(result.error, notEnoughMemory());
    QVERIFY(result.rows.isEmpty());
    // The same workbook reads in full when memory holds.
    QCOMPARE(readWorkbookBytes(bytes).rows.size(), 99);
}

void WorkbookBoundsTest::readerFailuresOnTheWorkerReachTheCaller_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("out of memory") << 0 << notEnoughMemory();
    QTest::newRow("other exception") << 1 << u"The workbook could not be read: inflate failed"_s;
    QTest::newRow("anything thrown") << 2 << u"The workbook could not be read."_s;
}

void WorkbookBoundsTest::readerFailuresOnTheWorkerReachTheCaller()
{
    // Running out of memory on the worker cannot be staged with a real file on a machine with memory
    // to spare, so the worker is given a reader that fails the way the allocator does.
    QFETCH(int, failure);
    QFETCH(QString, message);
    auto *job = new WorkbookReadJob(WorkbookReadJob::Reader([failure](const std::function<void(int)> &progress) {
        progress(40);
        if (failure == 0)
            throw std::bad_alloc();
        if (failure == 1)
            throw std::runtime_error("inflate failed");
        throw 42;
        return WorkbookReadResult{};
    }));
    QList<int> progress;
    const WorkbookReadResult result = QCoro::waitFor(readWorkbookAsync(job, [&](int p) { progress << p; }));
    QCOMPARE(result.error, message);
    QCOMPARE(progress, QList<int>{40});
}

QTEST_GUILESS_MAIN(WorkbookBoundsTest)
#include "WorkbookBoundsTest.moc"
