// Workbooks are read by the reader process: a valid .xls reads as it does in-process, a corpus of
// damaged .xls files made from it never takes the caller down, and a reader that crashes, hangs,
// passes its memory limit or answers nonsense ends as "This file is damaged and could not be read."
#include "XlsCorpus.h"

#include "kit/Workbook.h"
#include "kit/WorkbookReadJob.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

WorkbookReadResult readThroughProcess(const QString &path, const QString &program = {}, int timeLimitMs = 0,
                                      qint64 memoryLimit = 0, QList<int> *progress = nullptr)
{
    auto *job = new WorkbookReadJob(path);
    if (!program.isEmpty())
        job->setReaderProgram(program);
    if (timeLimitMs > 0)
        job->setTimeLimit(timeLimitMs);
    if (memoryLimit > 0)
        job->setMemoryLimit(memoryLimit);
    return QCoro::waitFor(readWorkbookAsync(job, [progress](int p) {
        if (progress)
            *progress << p;
    }));
}

bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class WorkbookReaderProcessTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QByteArray m_valid;
    QString m_validPath;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!WorkbookReadJob::readerProgram().isEmpty(), "the workbook reader is not built");
        QString error;
        m_valid = xlscorpus::validXls(m_dir.path(), &error);
        if (m_valid.isEmpty())
            QSKIP(qPrintable(error));
        // The damage goes into the sheet's records, so the container must be one this test can follow.
        QVERIFY(xlscorpus::workbookStream(m_valid).size > 4096);
        m_validPath = m_dir.filePath(u"valid.xls"_s);
        QVERIFY(writeFile(m_validPath, m_valid));
    }

    void aValidWorkbookReadsAsInProcess()
    {
        QList<int> progress;
        const WorkbookReadResult read = readThroughProcess(m_validPath, {}, 0, 0, &progress);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.rows.size(), 120);
        const WorkbookReadResult here = readWorkbookRows(m_validPath);
        QCOMPARE(here.error, QString());
        QCOMPARE(read.rows, here.rows);
        QCOMPARE(read.rows.first().first().first, u"Admission No"_s);
        QCOMPARE(read.rows.first().first().second.toString(), u"KVX/1001"_s);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 100);
    }

    void theReadersOwnRefusalsReachTheCaller()
    {
        const QString text = m_dir.filePath(u"notes.xls"_s);
        QVERIFY(writeFile(text, "these are notes, not a workbook\n"));
        QCOMPARE(readThroughProcess(text).error, u"The file is not an .xlsx or .xls workbook."_s);
    }

    void aDamagedCorpusNeverEndsTheCaller()
    {
        const QList<xlscorpus::Sample> corpus = xlscorpus::damaged(m_valid, 28, 40);
        QVERIFY(corpus.size() >= 200);
        const QString path = m_dir.filePath(u"damaged.xls"_s);
        int read = 0, refused = 0, damaged = 0;
        for (const xlscorpus::Sample &sample : corpus) {
            QVERIFY(writeFile(path, sample.bytes));
            const WorkbookReadResult result = readThroughProcess(path);
            if (result.ok())
                ++read;
            else if (result.error == damagedWorkbook())
                ++damaged;
            else
                ++refused;
            QVERIFY2(result.ok() || result.rows.isEmpty(), qPrintable(sample.name));
        }
        qInfo("%lld damaged files: %d read, %d refused by the reader, %d ended the reader", qlonglong(corpus.size()),
              read, refused, damaged);
        // The corpus does damage: most of it must be refused one way or the other.
        QVERIFY(refused + damaged > corpus.size() / 4);
    }

    void aReaderThatFailsIsADamagedFile_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("timeLimitMs");
        QTest::newRow("crashes") << "#!/bin/sh\nkill -SEGV $$\n"_ba << 0;
        QTest::newRow("aborts after some progress")
            << "#!/bin/sh\nprintf 'P\\000\\000\\000\\001\\050'\nkill -ABRT $$\n"_ba << 0;
        QTest::newRow("never answers") << "#!/bin/sh\nexec sleep 60\n"_ba << 400;
        QTest::newRow("ends without an answer") << "#!/bin/sh\nexit 0\n"_ba << 0;
        QTest::newRow("ends with a failure") << "#!/bin/sh\nprintf 'E\\000\\000\\000\\005Nope.'\nexit 1\n"_ba << 0;
        QTest::newRow("answers nonsense") << "#!/bin/sh\nprintf 'Zzzzzzzzzz'\n"_ba << 0;
        QTest::newRow("cuts its answer short") << "#!/bin/sh\nprintf 'R\\000\\000\\001\\000[[['\n"_ba << 0;
        QTest::newRow("rows that are not rows") << "#!/bin/sh\nprintf 'R\\000\\000\\000\\004{}{}'\n"_ba << 0;
        QTest::newRow("says more after its answer")
            << "#!/bin/sh\nprintf 'R\\000\\000\\000\\002[]E\\000\\000\\000\\001x'\n"_ba << 0;
    }

    void aReaderThatFailsIsADamagedFile()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, timeLimitMs);
        const QString program = m_dir.filePath(u"reader-%1.sh"_s.arg(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(writeFile(program, script, true));
        QElapsedTimer clock;
        clock.start();
        const WorkbookReadResult result = readThroughProcess(m_validPath, program, timeLimitMs);
        QCOMPARE(result.error, damagedWorkbook());
        QVERIFY(result.rows.isEmpty());
        if (timeLimitMs > 0)
            QVERIFY2(clock.elapsed() < 20000, "the reader was not stopped at its time limit");
    }

    void aReaderThatSaysOnlyItsRefusalIsBelieved()
    {
        // The same frames as above, well formed: the refusal is the reader's and reaches the caller.
        const QString program = m_dir.filePath(u"refuses.sh"_s);
        QVERIFY(writeFile(program, "#!/bin/sh\nprintf 'E\\000\\000\\000\\005Nope.'\n"_ba, true));
        QCOMPARE(readThroughProcess(m_validPath, program).error, u"Nope."_s);
    }

    void theMemoryLimitHolds()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("an AddressSanitizer build reads without the address-space cap");
#endif
        // The real reader given far too little address space to load: it cannot answer, and the
        // caller hears of a damaged file rather than running out of memory itself.
        const WorkbookReadResult result = readThroughProcess(m_validPath, {}, 0, 8LL * 1024 * 1024);
        QCOMPARE(result.error, damagedWorkbook());
    }

    void aMissingReaderIsSaid()
    {
        const WorkbookReadResult result = readThroughProcess(m_validPath, m_dir.filePath(u"no-such-reader"_s));
        QCOMPARE(result.error, u"The workbook reader could not be started."_s);
    }
};

QTEST_GUILESS_MAIN(WorkbookReaderProcessTest)
#include "WorkbookReaderProcessTest.moc"
