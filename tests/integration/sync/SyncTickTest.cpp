/*
 * Drives the sync service against one shared sandbox process and judges it by three things: the
 * sandbox's request log, the store's offline flag and the number of writes still queued. Most
 * cases put the client into a known state, clear the log, run a tick and then read what reached
 * the service. The order matters, because sign-in and queueing talk to the sandbox too and would
 * otherwise be counted. Later cases leave the ticks to network events and timers instead.
 */
#include "SyncFixture.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {
// The probe is compared with a whole log line, so it must carry no query string.
const QString kProbe = u"GET /test"_s;
// This request stands for a sync-down pass: its presence in the log is how the tests tell that a
// pass ran.
const QString kPeriod = u"GET /staff/last-term-session"_s;

// Matching by prefix also counts lines that go on with a query string.
qsizetype countOf(const QStringList &lines, const QString &prefix)
{
    return std::count_if(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(prefix); });
}
} // namespace

// The connectivity side of the sync service against the sandbox over loopback: the probe, the tick's
// outcomes, the operating system's network events and the two timers.
class SyncTickTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sandbox.start()); }
    void init()
    {
        // A case that fails halfway can leave the service down, delayed or set to fail, so the
        // sandbox is brought up first and then reset before the next case or data row.
        QVERIFY(m_sandbox.up());
        QVERIFY(m_sandbox.resetControls());
        QVERIFY(m_sandbox.clearLog());
    }
    void cleanupTestCase() { m_sandbox.stop(); }

    void probe_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("answers") << u"ok"_s << true;
        QTest::newRow("answers 404") << u"404"_s << true;
        QTest::newRow("answers 500") << u"500"_s << true;
        QTest::newRow("refuses connections") << u"down"_s << false;
        QTest::newRow("answers after the limit") << u"hang"_s << false;
    }
    void probe()
    {
        QFETCH(QString, stage);
        QFETCH(bool, reachable);
        SyncClient client(m_sandbox);
        // The limit sits well below the 1500 ms delay of the "hang" stage, so that stage times out
        // while a normal loopback answer has time to arrive.
        client.sync->setProbeTimeoutMs(400);
        // The stage name doubles as the status code: "404" becomes 404 for the next request to
        // /test. Reachable means that an answer came, whatever its status, so both codes expect
        // true.
        if (stage == u"404"_s || stage == u"500"_s)
            QVERIFY(m_sandbox.failNext(u"/test"_s, 1, stage.toInt()));
        else if (stage == u"down"_s)
            QVERIFY(m_sandbox.down());
        else if (stage == u"hang"_s)
            QVERIFY(m_sandbox.setDelay(1500, u"/test"_s));
        QCOMPARE(QCoro::waitFor(client.sync->probeConnectivity()), reachable);
        // The probe goes without interceptors: it never changes the offline mode itself.
        QCOMPARE(client.data->schoolStore()->isOfflineMode(), false);
    }

    // Store online/offline x service reachable/unreachable x queued writes.
    void tick_data()
    {
        // Two rules give the last three columns. Writes are pushed when the service is reachable
        // and something is queued; a pass runs only on the change from offline to online. So
        // "still online, two queued" pushes but does not sync down, and "back online, nothing
        // queued" does the reverse.
        QTest::addColumn<bool>("storeOffline");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("offlineAfter");
        QTest::addColumn<bool>("pushes");
        QTest::addColumn<bool>("syncsDown");
        QTest::newRow("back online, three queued") << true << true << 3 << false << true << true;
        QTest::newRow("back online, nothing queued") << true << true << 0 << false << false << true;
        QTest::newRow("still online, two queued") << false << true << 2 << false << true << false;
        QTest::newRow("still online, nothing queued") << false << true << 0 << false << false << false;
        QTest::newRow("connection lost, two queued") << false << false << 2 << true << false << false;
        QTest::newRow("connection lost, nothing queued") << false << false << 0 << true << false << false;
        QTest::newRow("still offline, two queued") << true << false << 2 << true << false << false;
        QTest::newRow("still offline, nothing queued") << true << false << 0 << true << false << false;
    }
    void tick()
    {
        QFETCH(bool, storeOffline);
        QFETCH(bool, reachable);
        QFETCH(int, queued);
        QFETCH(bool, offlineAfter);
        QFETCH(bool, pushes);
        QFETCH(bool, syncsDown);

        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::teacherEmail()));
        if (queued > 0)
            QVERIFY(client.queueWrites(m_sandbox, queued));
        SchoolStore *school = client.data->schoolStore();
        MutationQueue *queue = client.data->mutationQueue();
        // Set after sign-in and queueing, since both involve requests that could move the flag
        // away from the row's starting value.
        school->setOfflineMode(storeOffline);
        const std::optional<QString> syncTimeBefore = school->state().lastSyncTime;
        QVERIFY(m_sandbox.clearLog());
        if (!reachable)
            QVERIFY(m_sandbox.down());

        QCoro::waitFor(client.sync->tick());
        // The service is brought back before its log is read; this also covers the rows that took
        // it down.
        QVERIFY(m_sandbox.up());
        const QStringList lines = requestLines(m_sandbox.requestLog());

        QCOMPARE(school->isOfflineMode(), offlineAfter);
        // value(0) gives an empty string for an empty list, so an unreachable row demands that
        // nothing at all was logged, while a reachable row demands that the probe came first.
        QCOMPARE(lines.value(0), reachable ? kProbe : QString());
        QCOMPARE(countOf(lines, u"POST "_s + queuedWritePath()), pushes ? queued : 0);
        QCOMPARE(queue->getPendingCount(), pushes ? 0 : queued);
        QCOMPARE(lines.contains(kPeriod), syncsDown);
        // Sign-in may already have left a sync time, so a row without a pass only has to keep what
        // was there before.
        QCOMPARE(school->state().lastSyncTime.has_value(), syncsDown || syncTimeBefore.has_value());
        if (pushes && syncsDown) {
            // The queue reaches the service before the pass asks for anything.
            const qsizetype lastWrite = lines.lastIndexOf(u"POST "_s + queuedWritePath());
            QVERIFY(lastWrite < lines.indexOf(kPeriod));
        }
        QVERIFY(!client.sync->isTickRunning());
    }

    void noSystemNetworkSendsNoProbe()
    {
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::teacherEmail()));
        QVERIFY(client.queueWrites(m_sandbox, 1));
        client.data->schoolStore()->setOfflineMode(false);
        // Set the flag without the event, so that only the tick can act on it.
        QSignalSpy offlineEvents(&client.monitor, &NetworkMonitor::offline);
        client.monitor.setOnline(false);
        QCOMPARE(offlineEvents.size(), 1);
        QVERIFY(m_sandbox.clearLog());

        QCoro::waitFor(client.sync->tick());
        QCOMPARE(m_sandbox.requestLog().size(), 0);
        QVERIFY(client.data->schoolStore()->isOfflineMode());
        QCOMPARE(client.data->mutationQueue()->getPendingCount(), 1);
    }

    // Nobody is signed in, so the tick must stop before its probe: the service is up, yet the log
    // stays empty and the store stays offline.
    void signedOutTickDoesNothing()
    {
        SyncClient client(m_sandbox);
        client.data->schoolStore()->setOfflineMode(true);
        QCoro::waitFor(client.sync->tick());
        QCOMPARE(m_sandbox.requestLog().size(), 0);
        QVERIFY(client.data->schoolStore()->isOfflineMode());
    }

    void overlappingTicksProbeOnce()
    {
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::teacherEmail()));
        // The delay holds the first tick in its probe long enough for the second call to meet it
        // still running.
        QVERIFY(m_sandbox.setDelay(300, u"/test"_s));
        QVERIFY(m_sandbox.clearLog());
        QSignalSpy finished(client.sync.get(), &SyncService::tickFinished);
        // A QCoro task starts running when it is called, so the tick is under way before anything
        // waits for it. The task is kept in order to be awaited below.
        auto first = client.sync->tick();
        QVERIFY(client.sync->isTickRunning());
        QCoro::waitFor(client.sync->tick());
        QCoro::waitFor(std::move(first));
        // The second call returns without a run of its own: one finished signal and one probe for
        // two calls.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(requestLines(m_sandbox.requestLog()), QStringList{kProbe});
        QVERIFY(!client.sync->isTickRunning());
    }

    void networkEvents()
    {
        SyncClient client(m_sandbox);
        SchoolStore *school = client.data->schoolStore();
        // The returned function is the way to stop the service again, so it is kept until the end
        // of the case.
        std::function<void()> stop = client.sync->startSyncService();
        QVERIFY(client.sync->isStarted());

        // Nobody signed in: the "offline" event still counts, the "online" event's tick does not.
        school->setOfflineMode(false);
        client.monitor.setOnline(false);
        QVERIFY(school->isOfflineMode());
        client.monitor.setOnline(true);
        // Gives a tick started by the "online" event time to send a request, so that the empty log
        // means something.
        QTest::qWait(100);
        QCOMPARE(m_sandbox.requestLog().size(), 0);

        QVERIFY(client.signIn(m_sandbox, SandboxProcess::teacherEmail()));
        school->setOfflineMode(false);
        QVERIFY(m_sandbox.clearLog());
        client.monitor.setOnline(false);
        QVERIFY(school->isOfflineMode());
        QCOMPARE(m_sandbox.requestLog().size(), 0);

        // "online": probe at once, find the service and run the return to online.
        QSignalSpy passes(client.sync.get(), &SyncService::syncDownFinished);
        client.monitor.setOnline(true);
        QVERIFY(passes.wait(10000));
        // The signal's first argument must be true for a pass that went through.
        QCOMPARE(passes.first().first().toBool(), true);
        QVERIFY(!school->isOfflineMode());
        const QStringList lines = requestLines(m_sandbox.requestLog());
        QCOMPARE(lines.value(0), kProbe);
        QVERIFY(lines.contains(kPeriod));

        // Once stopped, the events change nothing.
        stop();
        QVERIFY(!client.sync->isStarted());
        client.monitor.setOnline(false);
        QVERIFY(!school->isOfflineMode());
    }

    void aPushThatGetsNothingThroughBacksOff()
    {
        // The service answers the probe but turns every write away as unauthorised: the writes stay
        // queued, and the pushes that get nothing through come further and further apart.
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::teacherEmail()));
        QVERIFY(client.queueWrites(m_sandbox, 1));
        SchoolStore *school = client.data->schoolStore();
        MutationQueue *queue = client.data->mutationQueue();
        school->setOfflineMode(false);
        // Far more failures than the 12 ticks below can use up, so each push in the loop is turned
        // away.
        QVERIFY(m_sandbox.failNext(queuedWritePath(), 1000, 401));
        QVERIFY(m_sandbox.clearLog());
        QList<int> pushedAt;
        for (int tick = 1; tick <= 12; ++tick) {
            // The log keeps growing over the loop, so a push shows as a higher count after the
            // tick than before it.
            const qsizetype before = countOf(requestLines(m_sandbox.requestLog()), u"POST "_s + queuedWritePath());
            QCoro::waitFor(client.sync->tick());
            if (countOf(requestLines(m_sandbox.requestLog()), u"POST "_s + queuedWritePath()) > before)
                pushedAt << tick;
        }
        QCOMPARE(queue->getPendingCount(), 1);
        // The wait doubles after each fruitless push: tick 1 pushes and tick 2 is skipped, tick 3
        // pushes and 4 to 5 are skipped, tick 6 pushes and 7 to 10 are skipped, then tick 11
        // pushes.
        QCOMPARE(pushedAt, (QList<int>{1, 3, 6, 11}));

        // The service takes writes again: the next push that is due gets it through and the pushes
        // are due at every tick again.
        QVERIFY(m_sandbox.resetControls());
        // At worst the longest wait is still ahead, followed by the tick that pushes, hence the
        // bound of kMaxPushBackoffTicks + 1.
        for (int tick = 0; tick < SyncService::kMaxPushBackoffTicks + 1 && queue->getPendingCount() > 0; ++tick)
            QCoro::waitFor(client.sync->tick());
        QCOMPARE(queue->getPendingCount(), 0);
        QCOMPARE(client.sync->pushTicksToWait(), 0);
    }

    void timers()
    {
        // Short intervals replace the one-hour defaults, which would never fire within a test.
        SyncClient client(m_sandbox, 150, 200);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::teacherEmail()));
        SchoolStore *school = client.data->schoolStore();
        school->setOfflineMode(false);
        QVERIFY(m_sandbox.clearLog());
        QSignalSpy ticks(client.sync.get(), &SyncService::tickFinished);
        QSignalSpy passes(client.sync.get(), &SyncService::syncDownFinished);
        std::function<void()> stop = client.sync->startSyncService();
        // The first tick runs at start, the next ones on the timer; the periodic pass on its own.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(passes.size() >= 1, 10000);
        QVERIFY(school->state().lastSyncTime.has_value());

        // Offline: the periodic pass does nothing.
        stop();
        // A pass still under way after the stop could report its end after passes.clear() and be
        // taken for a new one.
        QTRY_VERIFY_WITH_TIMEOUT(!client.sync->isSyncing(), 10000);
        school->setOfflineMode(true);
        // With the network flag off as well, the tick that runs at start cannot find the service
        // and put the store back online.
        client.monitor.setOnline(false);
        passes.clear();
        stop = client.sync->startSyncService();
        // Covers three periods of 200 ms, so a periodic pass would have had its chance.
        QTest::qWait(700);
        QCOMPARE(passes.size(), 0);
        stop();
    }

private:
    SandboxProcess m_sandbox;
};

QTEST_GUILESS_MAIN(SyncTickTest)
#include "SyncTickTest.moc"
