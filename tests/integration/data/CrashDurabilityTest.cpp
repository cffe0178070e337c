#include "DataFixture.h"
#include "SandboxProcess.h"

#include "data/DataLayer.h"
#include "data/LocalStorage.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "data/SessionStore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kBudgetMs = 18000;
constexpr int kMaxRounds = 400;

// Kills the process unless it has ended already, and waits for it. An ended process has no id any
// more (QProcess answers 0), and kill(0) would end this test's whole process group, the test itself
// with it (leaving its sandbox behind, and the test run waiting on it).
bool killAndWait(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(pid_t(pid), SIGKILL);
    return process.state() == QProcess::NotRunning || process.waitForFinished(5000);
}

// What the queue file holds after a kill: every entry must be whole.
struct QueueOnDisk {
    bool readable = false;
    QSet<QString> names;
    QStringList torn;
    int failed = 0;
};

QueueOnDisk readQueue(const QString &dir)
{
    QueueOnDisk out;
    LocalStorage local(dir + u"/local-storage.sqlite"_s);
    const auto text = local.getItem(MutationQueue::kStorageKey);
    if (!text) {
        out.readable = true;
        return out;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    out.readable = doc.isObject() && doc.object().value(u"version"_s) == QJsonValue(0);
    // A replay cut short leaves the writes it had accepted as done marks beside the list.
    QSet<QString> done;
    if (const auto progressText = local.getItem(MutationQueue::kProgressKey)) {
        const QJsonDocument progress = QJsonDocument::fromJson(progressText->toUtf8());
        out.readable = out.readable && progress.isObject();
        for (const QJsonValue &id : progress.object().value(u"done"_s).toArray())
            done.insert(id.toString());
    }
    for (const QJsonValue &v : doc.object().value(u"state"_s).toObject().value(u"mutations"_s).toArray()) {
        const QJsonObject e = v.toObject();
        if (done.contains(e.value(u"localId"_s).toString()))
            continue;
        const QString name = e.value(u"payload"_s).toObject().value(u"name"_s).toString();
        const QString status = e.value(u"status"_s).toString();
        const bool whole =
            !name.isEmpty() && e.value(u"localId"_s).toString().startsWith(u"offline-mut-"_s) &&
            e.value(u"path"_s).toString() == u"/section/create"_s && e.value(u"method"_s).toString() == u"POST"_s &&
            !e.value(u"idempotencyKey"_s).toString().isEmpty() && !e.value(u"createdAt"_s).toString().isEmpty() &&
            (status == u"PENDING"_s || status == u"SYNCING"_s || status == u"FAILED"_s);
        if (!whole)
            out.torn.append(QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact)));
        out.failed += status == u"FAILED"_s ? 1 : 0;
        out.names.insert(name);
    }
    return out;
}

} // namespace

class CrashDurabilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedAtRandomMomentsLosesAndDoublesNothing();
    void killedMidReplayKeepsEveryAnswerMarked();

private:
    QHash<QString, int> sectionCounts(const QString &prefix) const;
    SandboxProcess m_sandbox;
    QString m_token;
};

void CrashDurabilityTest::initTestCase()
{
    QVERIFY(!qEnvironmentVariable("KORVEX_DATA_PROBE").isEmpty());
    QVERIFY(m_sandbox.start());
    m_token = m_sandbox.signIn(SandboxProcess::directorEmail());
    QVERIFY(!m_token.isEmpty());
}

QHash<QString, int> CrashDurabilityTest::sectionCounts(const QString &prefix) const
{
    // The service answers at most 1,000 records a page.
    QHash<QString, int> counts;
    for (int page = 1, pages = 1; page <= pages; ++page) {
        const auto reply = m_sandbox.get(u"/section?limit=1000&page=%1"_s.arg(page), m_token);
        pages = reply.object().value(u"pagination"_s).toObject().value(u"totalPages"_s).toInt(1);
        for (const QJsonValue &s : reply.object().value(u"sections"_s).toArray()) {
            const QString name = s.toObject().value(u"name"_s).toString();
            if (name.startsWith(prefix))
                ++counts[name];
        }
    }
    return counts;
}

void CrashDurabilityTest::killedAtRandomMomentsLosesAndDoublesNothing()
{
    QTemporaryDir dir;
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo() << "seed" << seed;
    QRandomGenerator rng(seed);
    const QString prefix = u"crash-%1"_s.arg(seed);

    QSet<QString> ackedPending, ackedSent;
    QElapsedTimer clock;
    clock.start();
    int rounds = 0;
    int queuedAtKill = 0;
    while (clock.elapsed() < kBudgetMs && rounds < kMaxRounds) {
        const bool serviceDown = rng.bounded(2) == 0;
        QVERIFY(serviceDown ? m_sandbox.down() : m_sandbox.up());

        QProcess writer;
        writer.start(qEnvironmentVariable("KORVEX_DATA_PROBE"),
                     {u"writer"_s, dir.path(), m_sandbox.apiBaseUrl(), m_token, u"%1-%2"_s.arg(prefix).arg(rounds)});
        QVERIFY(writer.waitForStarted(5000));
        QTest::qWait(int(rng.bounded(5, 120)));
        QVERIFY(killAndWait(writer));
        for (const QByteArray &line : writer.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() != 3 || parts[0] != "ACK")
                continue;
            (parts[2] == "pending" ? ackedPending : ackedSent).insert(QString::fromUtf8(parts[1]));
        }

        const QueueOnDisk queue = readQueue(dir.path());
        QVERIFY(queue.readable);
        QVERIFY2(queue.torn.isEmpty(), qPrintable(queue.torn.join(u'\n')));
        QCOMPARE(queue.failed, 0); // a duplicate would be refused (names are unique) and show here
        queuedAtKill += int(queue.names.size());

        // Every acknowledged write is either still queued or at the service.
        QVERIFY(m_sandbox.up());
        const QHash<QString, int> counts = sectionCounts(prefix);
        for (const QString &name : std::as_const(ackedPending))
            QVERIFY2(queue.names.contains(name) || counts.contains(name), qPrintable(name));
        for (const QString &name : std::as_const(ackedSent))
            QVERIFY2(counts.value(name) == 1, qPrintable(name));
        ++rounds;
    }
    qInfo() << "rounds" << rounds << "acknowledged pending" << ackedPending.size() << "sent" << ackedSent.size()
            << "entries found queued after kills" << queuedAtKill;
    QVERIFY(rounds >= 50);
    QVERIFY(!ackedPending.isEmpty());

    // Drain what is left, as the next start of the application would.
    QVERIFY(m_sandbox.up());
    {
        ManualNetworkMonitor monitor(true);
        DataLayer::Options o;
        o.dataDir = dir.path();
        o.baseUrl = m_sandbox.apiBaseUrl();
        DataLayer layer(nullptr, o, &monitor);
        finish(layer.sessionStore()->setTokens(m_token, m_token));
        // The writer's own session sends what it queued; nobody else's would.
        layer.mutationQueue()->setOwner(QueueOwner{u"probe-writer"_s, u"writer@school.test"_s, u"Writer"_s});
        for (int i = 0; i < 5 && layer.mutationQueue()->getPendingCount() > 0; ++i)
            finish(layer.mutationQueue()->processQueue());
        QCOMPARE(layer.mutationQueue()->getPendingCount(), 0);
        QVERIFY(layer.mutationQueue()->allMutations().isEmpty());
    }

    const QHash<QString, int> counts = sectionCounts(prefix);
    for (auto it = counts.begin(); it != counts.end(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(u"%1 applied %2 times"_s.arg(it.key()).arg(it.value())));
    for (const QString &name : std::as_const(ackedPending))
        QVERIFY2(counts.value(name) == 1, qPrintable(name));
    for (const QString &name : std::as_const(ackedSent))
        QVERIFY2(counts.value(name) == 1, qPrintable(name));
}

// A replay killed between two writes: every write the service answered before the one in flight
// is marked done on disk, so the next start sends again at most that one write (under its key).
void CrashDurabilityTest::killedMidReplayKeepsEveryAnswerMarked()
{
    constexpr int kRounds = 6;
    constexpr int kWrites = 24;
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo() << "seed" << seed;
    QRandomGenerator rng(seed);
    const QString prefix = u"midreplay-%1"_s.arg(seed);
    const QueueOwner writer{u"probe-writer"_s, u"writer@school.test"_s, u"Writer"_s};
    int killedMidway = 0;

    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir dir;
        const QString roundPrefix = u"%1-%2-"_s.arg(prefix).arg(round);
        QStringList names;
        QVERIFY(m_sandbox.down());
        {
            ManualNetworkMonitor monitor(true);
            DataLayer::Options o;
            o.dataDir = dir.path();
            o.baseUrl = m_sandbox.apiBaseUrl();
            o.apiTimeoutMs = 3000;
            DataLayer layer(nullptr, o, &monitor);
            finish(layer.sessionStore()->setTokens(m_token, m_token));
            layer.mutationQueue()->setOwner(writer);
            for (int i = 0; i < kWrites; ++i) {
                MutationDescriptor d;
                d.feature = u"general"_s;
                d.operation = u"CREATE"_s;
                d.method = u"POST"_s;
                d.path = u"/section/create"_s;
                d.payload = QJsonObject{{u"name"_s, roundPrefix + QString::number(i)}};
                QVERIFY(finish(layer.mutationQueue()->run(d)).outcome().pending);
                names.append(roundPrefix + QString::number(i));
            }
        }
        QVERIFY(m_sandbox.up());
        QVERIFY(m_sandbox.clearLog());
        // Slow enough that the kill lands between writes, not after the last.
        QVERIFY(m_sandbox.setDelay(15, u"/section/create"_s));

        QProcess replayer;
        replayer.start(qEnvironmentVariable("KORVEX_DATA_PROBE"),
                       {u"replayer"_s, dir.path(), m_sandbox.apiBaseUrl(), m_token});
        QVERIFY(replayer.waitForStarted(5000));
        // Kill once a random number of answers has come back.
        const int answersBeforeKill = int(rng.bounded(1, kWrites - 2));
        int answered = 0;
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (answered < answersBeforeKill && !out.contains("DONE") && waited.elapsed() < 30000) {
            replayer.waitForReadyRead(200);
            out += replayer.readAllStandardOutput();
            answered = int(out.count("ANSWERED "));
        }
        QTest::qWait(int(rng.bounded(0, 15)));
        QVERIFY(killAndWait(replayer));
        out += replayer.readAllStandardOutput();
        QVERIFY(m_sandbox.setDelay(0, u"/section/create"_s));

        const QueueOnDisk queue = readQueue(dir.path());
        QVERIFY(queue.readable);
        QVERIFY2(queue.torn.isEmpty(), qPrintable(queue.torn.join(u'\n')));
        QCOMPARE(queue.failed, 0);
        const QHash<QString, int> applied = sectionCounts(roundPrefix);
        QStringList appliedButQueued;
        for (const QString &name : std::as_const(names)) {
            QVERIFY2(queue.names.contains(name) || applied.contains(name), qPrintable(name + u" was lost"_s));
            QVERIFY2(applied.value(name) <= 1, qPrintable(name));
            if (queue.names.contains(name) && applied.contains(name))
                appliedButQueued.append(name);
        }
        // Only the write in flight may be applied and still waiting; more would mean answers whose
        // done marks were not on disk when the next write went out.
        QVERIFY2(appliedButQueued.size() <= 1, qPrintable(appliedButQueued.join(u", "_s)));
        // Order: what reached the service is a prefix of the queue.
        for (int i = 1; i < names.size(); ++i)
            QVERIFY2(!applied.contains(names[i]) || applied.contains(names[i - 1]), qPrintable(names[i]));
        if (!queue.names.isEmpty())
            ++killedMidway;

        // The next start sends the rest; only the write in flight may go out a second time.
        {
            ManualNetworkMonitor monitor(true);
            DataLayer::Options o;
            o.dataDir = dir.path();
            o.baseUrl = m_sandbox.apiBaseUrl();
            DataLayer layer(nullptr, o, &monitor);
            finish(layer.sessionStore()->setTokens(m_token, m_token));
            layer.mutationQueue()->setOwner(writer);
            finish(layer.mutationQueue()->processQueue());
            QCOMPARE(layer.mutationQueue()->getPendingCount(), 0);
            QVERIFY(layer.mutationQueue()->allMutations().isEmpty());
        }
        const QHash<QString, int> after = sectionCounts(roundPrefix);
        for (const QString &name : std::as_const(names))
            QVERIFY2(after.value(name) == 1, qPrintable(u"%1 applied %2 times"_s.arg(name).arg(after.value(name))));
        QHash<QString, int> sends;
        for (const QJsonValue &v : m_sandbox.requestLog()) {
            const QJsonObject r = v.toObject();
            if (r.value(u"path"_s).toString() == u"/section/create"_s)
                ++sends[r.value(u"headers"_s).toObject().value(u"idempotency-key"_s).toString()];
        }
        int sentTwice = 0;
        for (auto it = sends.cbegin(); it != sends.cend(); ++it) {
            QVERIFY2(it.value() <= 2, qPrintable(it.key()));
            sentTwice += it.value() == 2 ? 1 : 0;
        }
        QVERIFY2(sentTwice <= 1, qPrintable(u"%1 writes sent twice"_s.arg(sentTwice)));
        QCOMPARE(int(sends.size()), kWrites);
    }
    // The kills must have met replays under way, or nothing above was tried.
    QVERIFY(killedMidway >= kRounds / 2);
}

QTEST_GUILESS_MAIN(CrashDurabilityTest)
#include "CrashDurabilityTest.moc"
