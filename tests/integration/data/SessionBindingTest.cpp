/*
 * Checks that queued writes and token renewals stay tied to the user who started them, even when
 * the session ends underneath them. The tests drive a real client against a sandbox service that
 * can be taken down, slowed, or told to refuse the next request on a path. Afterwards they compare
 * three views: the client's queue and session, the sandbox's request log, and the records the
 * service really holds. A separate director token, fetched once, reads those records without
 * touching the client's session.
 */
#include "DataFixture.h"
#include "SandboxProcess.h"

#include "data/ApiClient.h"
#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SessionStore.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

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

struct Client {
    QTemporaryDir dir;
    ManualNetworkMonitor monitor{true};
    std::unique_ptr<DataLayer> layer;
    QString password;

    Client(const SandboxProcess &sandbox) : password(sandbox.options().demoPassword) { open(sandbox); }
    // Also serves as a restart. The old layer is released before a new one opens the same
    // directory, so what was stored there carries over while everything held in memory is lost.
    void open(const SandboxProcess &sandbox)
    {
        layer.reset();
        DataLayer::Options o;
        o.dataDir = dir.path();
        o.baseUrl = sandbox.apiBaseUrl();
        o.apiTimeoutMs = 8000;
        layer = std::make_unique<DataLayer>(nullptr, o, &monitor);
        finish(layer->offlineCache()->hydrate());
        finish(layer->sessionStore()->initAuth());
    }
    // The one demo password is used for whichever user is named.
    bool signIn(const QString &email) { return finish(layer->sessionStore()->login(email, password)).ok(); }
    SessionStore *session() const { return layer->sessionStore(); }
    MutationQueue *queue() const { return layer->mutationQueue(); }
    ApiClient *api() const { return layer->apiClient(); }
    // Empty when nobody is signed in, so a comparison with a real address then fails instead of
    // reading a missing user.
    QString email() const { return session()->state().user ? session()->state().user->value(u"email"_s).toString() : QString(); }
};

// Counts instead of just looking for the name, so a write that was sent twice shows up as 2.
int sectionsNamed(const SandboxProcess &sandbox, const QString &token, const QString &name)
{
    const auto reply = sandbox.get(u"/section?limit=1000"_s, token);
    int n = 0;
    for (const QJsonValue &s : reply.object().value(u"sections"_s).toArray())
        n += s.toObject().value(u"name"_s).toString() == name ? 1 : 0;
    return n;
}

int logged(const SandboxProcess &sandbox, const QString &method, const QString &path)
{
    int n = 0;
    for (const QJsonValue &v : sandbox.requestLog()) {
        const QJsonObject e = v.toObject();
        n += e.value(u"method"_s).toString() == method && e.value(u"path"_s).toString() == path ? 1 : 0;
    }
    return n;
}

// Accepts the record either nested under staffMember or as the payload itself. A failed result
// gives an empty string, which matches no user.
QString emailOfMe(const ApiResult &r)
{
    if (!r.ok())
        return {};
    const QJsonValue p = json::payload(r.response().data);
    const QJsonValue staff = json::member(p, u"staffMember"_s);
    return json::member(staff.isObject() ? staff : p, u"email"_s).toString();
}

} // namespace

class SessionBindingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void forcedSignOutKeepsTheWritesForTheirOwner();
    void renewalOfAnEndedSessionIsDropped_data();
    void renewalOfAnEndedSessionIsDropped();

private:
    SandboxProcess m_sandbox;
    QString m_token;
};

void SessionBindingTest::initTestCase()
{
    QVERIFY(m_sandbox.start());
    m_token = m_sandbox.signIn(SandboxProcess::directorEmail());
    QVERIFY(!m_token.isEmpty());
}

void SessionBindingTest::init()
{
    QVERIFY(m_sandbox.resetControls());
    QVERIFY(m_sandbox.up());
    QVERIFY(m_sandbox.clearLog());
}

// Three writes are queued offline, and the session is ended by the service while they are
// replayed. They have to stay pending for the director through a restart and a teacher's session,
// and go out only when the director is back.
void SessionBindingTest::forcedSignOutKeepsTheWritesForTheirOwner()
{
    Client c(m_sandbox);
    QVERIFY(c.signIn(SandboxProcess::directorEmail()));
    const QStringList names{u"Owned A"_s, u"Owned B"_s, u"Owned C"_s};
    QVERIFY(m_sandbox.down());
    for (const QString &n : names)
        QVERIFY(finish(c.queue()->run(sectionWrite(n))).outcome().pending);
    QCOMPARE(c.queue()->getPendingCount(), 3);

    // Back online, the service refuses the token and then the renewal: the user is signed out
    // in the middle of the replay.
    QVERIFY(m_sandbox.up());
    // The two refusals work together: the first 401 makes the client try a renewal, and the second
    // leaves it without a usable token, which forces the sign-out.
    QVERIFY(m_sandbox.failNext(u"/section/create"_s, 1, 401));
    QVERIFY(m_sandbox.failNext(u"/staff/refresh-access-token"_s, 1, 401));
    finish(c.queue()->processQueue());
    QTRY_VERIFY_WITH_TIMEOUT(!c.session()->isAuthenticated(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!c.session()->state().user, 10000);
    QCOMPARE(c.queue()->allMutations().size(), 3);
    for (const QueuedMutation &m : c.queue()->allMutations()) {
        QCOMPARE(m.ownerEmail, SandboxProcess::directorEmail());
        // The refused write has to return to pending like the two behind it; marked as failed, it
        // would not be sent for its owner later.
        QCOMPARE(m.status, MutationQueue::kPending);
    }
    for (const QString &n : names)
        QCOMPARE(sectionsNamed(m_sandbox, m_token, n), 0);

    // They survive a restart, and another user neither sees nor sends them.
    c.open(m_sandbox);
    QVERIFY(c.signIn(SandboxProcess::teacherEmail()));
    // The two lists differ on purpose: mutations() shows what belongs to the current user, here
    // nothing, while allMutations() still holds the director's three.
    QVERIFY(c.queue()->mutations().isEmpty());
    QCOMPARE(c.queue()->getPendingCount(), 0);
    QCOMPARE(c.queue()->waitingCountFor(SandboxProcess::directorEmail()), 3);
    finish(c.queue()->processQueue());
    QCOMPARE(logged(m_sandbox, u"POST"_s, u"/section/create"_s), 1); // only the refused first attempt
    finish(c.session()->logout()); // confirmed by the teacher: discards only the teacher's writes
    QCOMPARE(c.queue()->allMutations().size(), 3);

    // Their owner signs in again and the writes reach the service, once each, in order.
    QVERIFY(c.signIn(SandboxProcess::directorEmail()));
    QCOMPARE(c.queue()->mutations().size(), 3);
    finish(c.queue()->processQueue());
    QVERIFY(c.queue()->allMutations().isEmpty());
    for (const QString &n : names)
        QCOMPARE(sectionsNamed(m_sandbox, m_token, n), 1);
}

void SessionBindingTest::renewalOfAnEndedSessionIsDropped_data()
{
    QTest::addColumn<int>("renewalAnswer");
    QTest::newRow("renewal granted late") << 200;
    QTest::newRow("renewal refused late") << 401;
}

// A renewal started for the director is answered only after a teacher has signed in. Granted or
// refused, the late answer must neither replace the teacher's token nor sign the teacher out.
void SessionBindingTest::renewalOfAnEndedSessionIsDropped()
{
    QFETCH(int, renewalAnswer);
    Client c(m_sandbox);
    QVERIFY(c.signIn(SandboxProcess::directorEmail()));
    // The director's next request is refused, and the renewal it starts answers slowly.
    QVERIFY(m_sandbox.failNext(u"/staff/me"_s, 1, 401));
    // The 1500 ms delay opens the gap in which the users change.
    QVERIFY(m_sandbox.setDelay(1500, u"/staff/refresh-access-token"_s));
    // A granted renewal needs no preparation, as the sandbox then answers in its normal way.
    if (renewalAnswer != 200)
        QVERIFY(m_sandbox.failNext(u"/staff/refresh-access-token"_s, 1, renewalAnswer));
    // The task is kept and not finished yet. It already runs, and it advances whenever the event
    // loop turns in the lines below.
    QCoro::Task<ApiResult> directorsRead = c.api()->get(u"/staff/me"_s);
    // Waits until the renewal has reached the service. Signing out any earlier could end the
    // session before a renewal was under way, and the test would no longer cover the late answer.
    QTRY_VERIFY_WITH_TIMEOUT(logged(m_sandbox, u"GET"_s, u"/staff/refresh-access-token"_s) == 1, 10000);

    // Meanwhile the director signs out and a teacher signs in.
    finish(c.session()->logout());
    QVERIFY(c.signIn(SandboxProcess::teacherEmail()));
    // Copied now, before the late answer comes in, so that any change to the token shows in the
    // comparison below.
    const QString teachersToken = *c.session()->accessToken();

    const ApiResult late = finish(std::move(directorsRead));
    // The director's read ends with the refusal it met, never with an answer under the teacher's token.
    QVERIFY(!late.ok());
    QCOMPARE(late.error().status(), 401);
    QVERIFY(c.session()->isAuthenticated());
    QCOMPARE(c.email(), SandboxProcess::teacherEmail());
    QCOMPARE(*c.session()->accessToken(), teachersToken);
    // The director's replay never went out under anybody's token.
    QCOMPARE(logged(m_sandbox, u"GET"_s, u"/staff/me"_s), 1);
    // Lifts the delay, so a renewal during the last read would not be held up.
    QVERIFY(m_sandbox.setDelay(0, u"/staff/refresh-access-token"_s));
    const ApiResult me = finish(c.api()->get(u"/staff/me"_s));
    QCOMPARE(emailOfMe(me), SandboxProcess::teacherEmail());
    // The teacher's own read is cached as usual, so dropping the director's answer has not stopped
    // the cache from working for the new session.
    QVERIFY(c.layer->offlineCache()->getExact(OfflineCache::keyFor(u"/staff/me"_s, {})));
}

QTEST_MAIN(SessionBindingTest)
#include "SessionBindingTest.moc"
