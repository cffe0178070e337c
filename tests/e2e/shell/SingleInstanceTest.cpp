// The real binary under Xvfb, started more than once on one data directory: the copy that runs keeps
// the directory, a later start hands it its arguments and ends with success, a copy on another
// directory runs alongside, and the lock of a copy killed outright is taken over by the next start.
#include "RealApp.h"
#include "SandboxProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

bool showsSignIn(const QJsonObject &d)
{
    return d.value(u"screen"_s) == u"sign-in"_s;
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private:
    test::SandboxProcess m_sandbox;
    QTemporaryDir m_dir;

    QString dataDir() const { return m_dir.filePath(u"data"_s); }
    QString dumpPath(const QString &name) const { return m_dir.filePath(name + u".json"_s); }

    // Starts a copy on `dir` and waits until it shows the sign-in screen.
    bool startRunning(test::RealApp &app, const QString &dir, const QString &dump)
    {
        if (!app.start(dir, m_sandbox.apiBaseUrl(), 400, dump))
            return false;
        return app.waitForDump(showsSignIn, 30000);
    }

    // A later start on the running copy's directory: it must end by itself, with success, having
    // written nothing of its own.
    void startSecond(const QString &dir, const QStringList &arguments, const QString &dump)
    {
        test::RealApp second;
        QVERIFY(second.start(dir, m_sandbox.apiBaseUrl(), 400, dump, arguments));
        int code = -1;
        QVERIFY2(second.waitForExit(20000, &code), "the second start did not end by itself");
        QCOMPARE(code, 0);
        QVERIFY2(!QFile::exists(dump), "the second start built a window of its own");
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = test::RealApp::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(m_dir.isValid());
        QVERIFY(m_sandbox.start());
    }

    void cleanupTestCase() { m_sandbox.stop(); }

    void secondStartHandsOverAndEnds()
    {
        test::RealApp first;
        QVERIFY(startRunning(first, dataDir(), dumpPath(u"first"_s)));
        QVERIFY(!first.dump().contains(u"activations"_s));

        startSecond(dataDir(), {u"--from-the-icon"_s, u"second argument"_s}, dumpPath(u"second"_s));
        if (QTest::currentTestFailed())
            return;
        // The running copy was asked, with the arguments of the start that ended.
        QVERIFY2(first.waitForDump([](const QJsonObject &d) { return d.value(u"activations"_s).toInt() == 1; }),
                 "the running copy was not asked to come to the front");
        QCOMPARE(first.dump().value(u"handedArguments"_s).toArray(),
                 QJsonArray({u"--from-the-icon"_s, u"second argument"_s}));
        QVERIFY(first.isRunning());

        // Each later start asks again.
        startSecond(dataDir(), {}, dumpPath(u"third"_s));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(first.waitForDump([](const QJsonObject &d) { return d.value(u"activations"_s).toInt() == 2; }));
        QCOMPARE(first.dump().value(u"handedArguments"_s).toArray(), QJsonArray());

        // Another data directory is another copy's: it runs alongside.
        test::RealApp other;
        QVERIFY2(startRunning(other, m_dir.filePath(u"other-data"_s), dumpPath(u"other"_s)),
                 "a copy on another data directory did not run");
        QVERIFY(first.isRunning());
        // It took nothing from the first copy.
        QCOMPARE(first.dump().value(u"activations"_s).toInt(), 2);
        other.stop();
        first.stop();
    }

    void aRestartWaitsForTheOldCopyToQuit()
    {
        // After an update the old copy starts the new one and then quits: the new one must wait for
        // the directory, not hand its arguments to the copy that is going away.
        const QString dir = m_dir.filePath(u"restart-data"_s);
        test::RealApp old;
        QVERIFY(startRunning(old, dir, dumpPath(u"old"_s)));
        qputenv("KORVEX_RESTARTED", "1");
        test::RealApp restarted;
        const bool started = restarted.start(dir, m_sandbox.apiBaseUrl(), 400, dumpPath(u"restarted"_s));
        qunsetenv("KORVEX_RESTARTED");
        QVERIFY(started);
        QVERIFY2(!restarted.waitForExit(1500), "the restarted copy ended while the old one was quitting");
        old.stop();
        QVERIFY2(restarted.waitForDump(showsSignIn, 30000), "the restarted copy did not run once the old one quit");
        QVERIFY(!old.dump().contains(u"activations"_s));
        restarted.stop();
    }

    void aKilledCopysLockIsTakenOver()
    {
        const QString dir = m_dir.filePath(u"crash-data"_s);
        test::RealApp first;
        QVERIFY(startRunning(first, dir, dumpPath(u"before-crash"_s)));
        first.kill();
        QVERIFY2(QFile::exists(dir + u"/korvex.lock"_s), "the killed copy's lock should still be on disk");

        // The lock names a process that no longer runs: the next start takes it over and runs.
        test::RealApp next;
        QVERIFY2(startRunning(next, dir, dumpPath(u"after-crash"_s)), "a start after the crash did not run");
        QVERIFY(next.isRunning());
        // And it is the one that answers now.
        startSecond(dir, {u"after the crash"_s}, dumpPath(u"after-crash-second"_s));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(next.waitForDump([](const QJsonObject &d) { return d.value(u"activations"_s).toInt() == 1; }));
        QCOMPARE(next.dump().value(u"handedArguments"_s).toArray(), QJsonArray({u"after the crash"_s}));
        next.stop();
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
