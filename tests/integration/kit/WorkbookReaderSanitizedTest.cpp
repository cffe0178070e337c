// The workbook readers built with AddressSanitizer and UndefinedBehaviorSanitizer read the valid .xls
// and every file of the damaged corpus. Each damaged file is read by a child run of this same
// executable, as the application's reader process reads it: a memory fault or undefined behaviour
// the sanitizers find in the readers ends that child with their exit status and fails this test. The
// system's .xls library is not built with the sanitizers; a fault inside it kills the child with a
// signal, which is what the reader process is there to absorb, and is counted, not failed.
#include "XlsCorpus.h"

#include "kit/Workbook.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace korvex;
using namespace korvex::test;

namespace {

constexpr int kAsanExit = 86;
constexpr int kUbsanExit = 87;

// The child's work: read one file; a refusal is as good an end as rows, only faults count.
int readOne(const char *path)
{
    const WorkbookReadResult result = readWorkbookRows(QString::fromLocal8Bit(path));
    return result.ok() || result.rows.isEmpty() ? 0 : 1;
}

} // namespace

class WorkbookReaderSanitizedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheDamagedCorpus()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString error;
        const QByteArray valid = xlscorpus::validXls(dir.path(), &error);
        if (valid.isEmpty())
            QSKIP(qPrintable(error));
        const WorkbookReadResult read = readWorkbookBytes(valid);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.rows.size(), 120);

        const QList<xlscorpus::Sample> corpus = xlscorpus::damaged(valid, 28, 40);
        QVERIFY(corpus.size() >= 200);
        const QString path = dir.filePath(QStringLiteral("damaged.xls"));
        // The library's own small leaks on damaged input end with the reader process; leaks of the
        // readers' code still fail.
        const QString suppressions = dir.filePath(QStringLiteral("lsan.supp"));
        QFile supp(suppressions);
        QVERIFY(supp.open(QIODevice::WriteOnly));
        supp.write("leak:libfreexl.so\n");
        supp.close();
        int signalled = 0;
        QStringList signalledNames;
        for (const xlscorpus::Sample &sample : corpus) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(sample.bytes), sample.bytes.size());
            file.close();
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // A plain segmentation fault stays a signal, so a fault in the uninstrumented library is
            // told apart from what the sanitizers report.
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("exitcode=%1:handle_segv=0:handle_abort=0:detect_leaks=1").arg(kAsanExit));
            env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
            env.insert(QStringLiteral("UBSAN_OPTIONS"),
                       QStringLiteral("halt_on_error=1:print_stacktrace=1:exitcode=%1").arg(kUbsanExit));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-one"), path});
            QVERIFY2(child.waitForFinished(60000), qPrintable(sample.name));
            if (child.exitStatus() == QProcess::CrashExit) {
                ++signalled;
                signalledNames << sample.name;
                continue;
            }
            QVERIFY2(child.exitCode() != kAsanExit, qPrintable(QStringLiteral("AddressSanitizer: ") + sample.name));
            QVERIFY2(child.exitCode() != kUbsanExit,
                     qPrintable(QStringLiteral("UndefinedBehaviorSanitizer: ") + sample.name));
            QVERIFY2(child.exitCode() == 0, qPrintable(sample.name));
        }
        qInfo("%lld damaged files read under the sanitizers; %d faulted inside the system .xls library: %s",
              qlonglong(corpus.size()), signalled, qPrintable(signalledNames.join(QStringLiteral("; "))));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--read-one") == 0)
        return readOne(argv[2]);
    WorkbookReaderSanitizedTest test;
    QCoreApplication app(argc, argv);
    return QTest::qExec(&test, argc, argv);
}

#include "WorkbookReaderSanitizedTest.moc"
