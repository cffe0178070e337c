// The real binary, started where no window can be made, ends with the host's one line and a failure
// status instead of crashing.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class StartupFailureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unusablePlatformIsAFatalStartupFailure()
    {
        QTemporaryDir data;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s);
        env.insert(u"KORVEX_DATA_DIR"_s, data.path());
        app.setProcessEnvironment(env);
        app.start(qEnvironmentVariable("KORVEX_BIN"), {});
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY(app.exitCode() != 0);
        const QString err = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(err.contains(u"error while running Korvex desktop application: "_s), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(StartupFailureTest)
#include "StartupFailureTest.moc"
