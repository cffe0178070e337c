/*
 * Runs the data layer end to end against a live sandbox service: sign-in and restore, token
 * renewal, cached reads in an outage, and replay of queued writes. Each test builds a Client and
 * drives its coroutines to completion through finish. Results are checked from both sides, in the
 * client's own state and in the service's section list and request log. One sandbox and one
 * director token are shared by the tests, so init puts the sandbox back in order first; the token
 * renewal test starts a sandbox of its own.
 */
#include "DataFixture.h"
#include "IsolatedHost.h"
#include "SandboxProcess.h"

#include "data/ApiClient.h"
#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the queue entry for creating one section. The name is the only payload, so the tests use
// it to find the write again in the request log and the section list.
MutationDescriptor sectionWrite(const QString &name)
{
    MutationDescriptor d;
    d.feature = u"general"_s;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    d.path = u"/section/create"_s;
    d.payload = QJsonObject{{u"name"_s, name}};
    return d;
}

// The client side of one test: the real host (native transport, real keychain under a service
// name of its own) over a fresh data directory.
struct Client {
    // Member order matters: host is built from service, and layer points at host and monitor, so
    // it is declared last and destroyed first.
    QTemporaryDir dir;
    // Process id plus object address keeps the keychain entries of two live clients, or of two
    // test runs at once, apart.
    QString service = u"com.korvex.desktop.test-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(quintptr(this));
    IsolatedHost host{service};
    ManualNetworkMonitor monitor{true};
    std::unique_ptr<DataLayer> layer;

    // Hydrates the cache before restoring the session, the same order the probe's restore command
    // uses.
    explicit Client(const QString &baseUrl)
    {
        DataLayer::Options o;
        o.dataDir = dir.path();
        o.baseUrl = baseUrl;
        o.apiTimeoutMs = 4000;
        layer = std::make_unique<DataLayer>(&host, o, &monitor);
        finish(layer->offlineCache()->hydrate());
        finish(layer->sessionStore()->initAuth());
    }
    // Logs out while the layer still exists, since members are destroyed only after this body. It
    // also runs when a failed check leaves a test early.
    ~Client() { finish(layer->sessionStore()->logout()); }
    bool signIn(const QString &email, const QString &password)
    {
        return finish(layer->sessionStore()->login(email, password)).ok();
    }
};

// Restores the session in a second process over the same data directory and keychain service, as a
// restart would. A timeout gives an empty object, whose missing "authenticated" equals neither
// true nor false, so callers that compare that key fail instead of passing by accident.
QJsonObject probeRestore(const Client &c, const QString &baseUrl)
{
    QProcess p;
    p.start(qEnvironmentVariable("KORVEX_DATA_PROBE"), {u"restore"_s, c.dir.path(), baseUrl, c.service});
    if (!p.waitForFinished(20000))
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
}

// Counts exact name matches as the service sees them, so a write applied twice shows up as 2. It
// takes the token from the caller and does not depend on the client under test.
int sectionsNamed(const SandboxProcess &sandbox, const QString &token, const QString &name)
{
    const auto reply = sandbox.get(u"/section?limit=1000"_s, token);
    int n = 0;
    for (const QJsonValue &s : reply.object().value(u"sections"_s).toArray())
        n += s.toObject().value(u"name"_s).toString() == name ? 1 : 0;
    return n;
}

// Keeps the order of the request log, which the outage test relies on to check the replay order.
QList<QJsonObject> logOf(const SandboxProcess &sandbox, const QString &method, const QString &path)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : sandbox.requestLog()) {
        const QJsonObject e = v.toObject();
        if (e.value(u"method"_s).toString() == method && e.value(u"path"_s).toString() == path)
            out.append(e);
    }
    return out;
}

} // namespace

class DataSandboxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void signInAndRestoreInANewProcess();
    void expiredTokenIsRenewedOnce();
    void outageServesCacheAndQueuesWrites();
    void refusedEntryFailsAndTheRestGoThrough();
    void lostAnswerIsAppliedOnce();

private:
    SandboxProcess m_sandbox;
    QString m_token;
};

void DataSandboxTest::initTestCase()
{
    // Without the probe's path the restore test could not start its second process, so the whole
    // run stops here.
    QVERIFY(!qEnvironmentVariable("KORVEX_DATA_PROBE").isEmpty());
    QVERIFY(m_sandbox.start());
    m_token = m_sandbox.signIn(SandboxProcess::directorEmail());
    QVERIFY(!m_token.isEmpty());
}

void DataSandboxTest::init()
{
    // A test that fails between down() and up() returns at once and leaves the service down, so
    // the state is restored here and not at the end of each test.
    QVERIFY(m_sandbox.resetControls());
    QVERIFY(m_sandbox.up());
    QVERIFY(m_sandbox.clearLog());
}

void DataSandboxTest::signInAndRestoreInANewProcess()
{
    Client c(m_sandbox.apiBaseUrl());
    QVERIFY(!c.layer->sessionStore()->isAuthenticated());
    // The refused login comes first, to show that it leaves an error in the state and does not
    // block the correct login after it.
    QVERIFY(!c.signIn(SandboxProcess::directorEmail(), u"wrong password"_s));
    QVERIFY(c.layer->sessionStore()->state().error);
    QVERIFY(c.signIn(SandboxProcess::directorEmail(), m_sandbox.options().demoPassword));
    const QString name = c.layer->sessionStore()->state().user->value(u"name"_s).toString();
    QVERIFY(!name.isEmpty());
    QVERIFY(finish(c.layer->apiClient()->get(u"/staff/me"_s)).ok());

    // The client is still signed in here, so the probe must find the session and the cached data
    // from storage alone.
    const QJsonObject restored = probeRestore(c, m_sandbox.apiBaseUrl());
    QCOMPARE(restored.value(u"authenticated"_s), QJsonValue(true));
    QCOMPARE(restored.value(u"name"_s).toString(), name);
    QCOMPARE(restored.value(u"hasRefreshToken"_s), QJsonValue(true));
    QVERIFY(restored.value(u"cached"_s).toInt() >= 1);

    finish(c.layer->sessionStore()->logout());
    const QJsonObject after = probeRestore(c, m_sandbox.apiBaseUrl());
    // This comparison must come with the next one: a probe that printed nothing would also give 0
    // for "cached", but not false here.
    QCOMPARE(after.value(u"authenticated"_s), QJsonValue(false));
    QCOMPARE(after.value(u"cached"_s).toInt(), 0);
}

void DataSandboxTest::expiredTokenIsRenewedOnce()
{
    // A separate sandbox, so that the one-second token lifetime does not reach the other tests.
    SandboxProcess shortLived;
    SandboxProcess::Options o;
    o.tokenTtlSeconds = 1;
    QVERIFY(shortLived.start(o));
    Client c(shortLived.apiBaseUrl());
    QVERIFY(c.signIn(SandboxProcess::directorEmail(), o.demoPassword));
    const QString first = *c.layer->sessionStore()->accessToken();
    // 1.3 seconds outlasts the one-second token. The log is cleared afterwards, so only requests
    // made with the expired token and later are counted.
    QTest::qWait(1300);
    QVERIFY(shortLived.clearLog());
    const ApiResult r = finish(c.layer->apiClient()->get(u"/staff/me"_s));
    QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().message));
    QCOMPARE(logOf(shortLived, u"GET"_s, u"/staff/refresh-access-token"_s).size(), 1);
    // Two reads and one renewal: the first read goes out with the expired token, the second
    // repeats it with the new one.
    QCOMPARE(logOf(shortLived, u"GET"_s, u"/staff/me"_s).size(), 2);
    QVERIFY(*c.layer->sessionStore()->accessToken() != first);
    QVERIFY(c.layer->sessionStore()->isAuthenticated());
}

void DataSandboxTest::outageServesCacheAndQueuesWrites()
{
    Client c(m_sandbox.apiBaseUrl());
    QVERIFY(c.signIn(SandboxProcess::directorEmail(), m_sandbox.options().demoPassword));
    ApiClient *api = c.layer->apiClient();
    RequestOptions five;
    five.params = {{u"limit"_s, 500}};
    // The live answer for limit=500 fills the cache and is kept to compare with the offline
    // answer.
    const ApiResult live = finish(api->get(u"/student"_s, five));
    QVERIFY(live.ok());
    QVERIFY(!c.layer->schoolStore()->isOfflineMode());

    QVERIFY(m_sandbox.down());
    // Same path and same parameters as the live read, so the cached answer is exact and not marked
    // approximate.
    const ApiResult exact = finish(api->get(u"/student"_s, five));
    QVERIFY(exact.ok());
    QVERIFY(c.layer->schoolStore()->isOfflineMode());
    const QJsonObject body = exact.response().data.toObject();
    QCOMPARE(body.value(u"_fromOfflineCache"_s), QJsonValue(true));
    QCOMPARE(body.value(u"_offlineApproximate"_s), QJsonValue(false));
    QVERIFY(!body.value(u"_cachedAt"_s).toString().isEmpty());
    QCOMPARE(body.value(u"students"_s), live.response().data.toObject().value(u"students"_s));
    QVERIFY(!body.value(u"students"_s).toArray().isEmpty());

    RequestOptions other;
    // limit=100 was not requested while the service was up, so the answer can only be drawn from
    // another cached one and must say that it is approximate.
    other.params = {{u"limit"_s, 100}};
    const ApiResult approx = finish(api->get(u"/student"_s, other));
    QVERIFY(approx.ok());
    QCOMPARE(approx.response().data.toObject().value(u"_offlineApproximate"_s), QJsonValue(true));

    MutationQueue *q = c.layer->mutationQueue();
    const QStringList names{u"Outage A"_s, u"Outage B"_s, u"Outage C"_s};
    for (const QString &n : names) {
        const RunResult r = finish(q->run(sectionWrite(n)));
        QVERIFY(r.ok());
        QVERIFY(r.outcome().pending);
    }
    QCOMPARE(q->getPendingCount(), 3);

    // The service must be back before the queue is run. The replay then empties the queue and also
    // ends offline mode.
    QVERIFY(m_sandbox.up());
    finish(q->processQueue());
    QVERIFY(q->mutations().isEmpty());
    QVERIFY(!c.layer->schoolStore()->isOfflineMode());
    const QList<QJsonObject> posts = logOf(m_sandbox, u"POST"_s, u"/section/create"_s);
    QCOMPARE(posts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Entry i of the log must carry name i: writes are replayed in the order they were queued,
        // and each is applied once.
        QCOMPARE(posts[i].value(u"body"_s).toObject().value(u"name"_s).toString(), names[i]);
        QCOMPARE(sectionsNamed(m_sandbox, m_token, names[i]), 1);
    }
}

void DataSandboxTest::refusedEntryFailsAndTheRestGoThrough()
{
    Client c(m_sandbox.apiBaseUrl());
    QVERIFY(c.signIn(SandboxProcess::directorEmail(), m_sandbox.options().demoPassword));
    MutationQueue *q = c.layer->mutationQueue();
    QVERIFY(m_sandbox.down());
    // The blank name is queued like the others, because nobody can judge it while the service is
    // down. It goes first to show that its refusal does not hold up the entries behind it.
    QVERIFY(finish(q->run(sectionWrite(u"   "_s))).outcome().pending);
    QVERIFY(finish(q->run(sectionWrite(u"Refusal D"_s))).outcome().pending);
    QVERIFY(finish(q->run(sectionWrite(u"Refusal E"_s))).outcome().pending);
    QVERIFY(m_sandbox.up());
    finish(q->processQueue());
    QCOMPARE(q->mutations().size(), 1);
    QCOMPARE(q->mutations()[0].status, u"FAILED"_s);
    QCOMPARE(q->mutations()[0].errorMessage, u"Section name is required"_s);
    QCOMPARE(sectionsNamed(m_sandbox, m_token, u"Refusal D"_s), 1);
    QCOMPARE(sectionsNamed(m_sandbox, m_token, u"Refusal E"_s), 1);
    // The refused entry is still in the queue, yet the pending count is 0: FAILED entries are not
    // counted as pending.
    QCOMPARE(q->getPendingCount(), 0);
}

void DataSandboxTest::lostAnswerIsAppliedOnce()
{
    Client c(m_sandbox.apiBaseUrl());
    QVERIFY(c.signIn(SandboxProcess::directorEmail(), m_sandbox.options().demoPassword));
    MutationQueue *q = c.layer->mutationQueue();
    // Makes the service drop the connection on the next create request, so the write is applied
    // but its answer is lost.
    QVERIFY(m_sandbox.dropNext(u"/section/create"_s));
    const RunResult r = finish(q->run(sectionWrite(u"Lost Answer F"_s)));
    QVERIFY(r.ok());
    QVERIFY(r.outcome().pending); // applied by the service, but the client never heard
    QCOMPARE(sectionsNamed(m_sandbox, m_token, u"Lost Answer F"_s), 1);
    // Taken before the replay, because the entry leaves the queue once it is answered.
    const QString key = q->mutations().first().idempotencyKey;

    // The service treats an identical write seen right after a drop as the connection's own
    // resend and drops it too; the queue simply tries again on its next run.
    for (int attempt = 0; attempt < 3 && !q->mutations().isEmpty(); ++attempt)
        finish(q->processQueue());
    QVERIFY(q->mutations().isEmpty());
    QCOMPARE(sectionsNamed(m_sandbox, m_token, u"Lost Answer F"_s), 1);
    const QList<QJsonObject> posts = logOf(m_sandbox, u"POST"_s, u"/section/create"_s);
    // At least the first attempt and one replay. All must carry the same idempotency key, which is
    // how a repeated write can be recognised and applied once.
    QVERIFY(posts.size() >= 2);
    for (const QJsonObject &p : posts)
        QCOMPARE(p.value(u"headers"_s).toObject().value(u"idempotency-key"_s).toString(), key);
}

QTEST_MAIN(DataSandboxTest)
#include "DataSandboxTest.moc"
