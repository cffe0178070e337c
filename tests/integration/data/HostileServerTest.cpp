/*
 * Runs the client's data layer and its sign-in screen against an in-process peer whose answers are
 * broken, endless, oversized, redirected or absent, and checks what callers and users are told. A
 * test typically gives the peer a handler, builds a Client on the peer's address, then calls the
 * layer or types into the screen. Where a token is needed, the handler answers the login properly
 * and misbehaves on the other requests, so the sign-in must come first. The checks then look at
 * the error's kind and wording, and at what was left in the offline cache, the mutation queue and
 * the data directory.
 */
#include "DataFixture.h"
#include "HostilePeer.h"

#include "client/assets/assets.h"
#include "data/ApiClient.h"
#include "data/DataLayer.h"
#include "data/HttpExchange.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "data/SyncService.h"
#include "kit/ErrorText.h"
#include "shell/SignInScreen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray kJson = "application/json";
// One student and a total of 1: the tests read both numbers back to tell this answer, or its
// cached copy, from anything else.
const QByteArray kGoodList = R"({"message":"Students","students":[{"_id":"s1","firstName":"Ada"}],"total":1})";

bool isLogin(const HostilePeer::Request &r)
{
    // Matching the end of the target keeps this independent of the path prefix in the peer's base
    // address.
    return r.target.endsWith("/staff/login");
}

void answerLogin(QTcpSocket *s)
{
    // The token given here is the one redirects() later expects back as "Bearer access-1", so the
    // two must change together.
    HostilePeer::answer(s, 200, kJson,
                        R"({"data":{"token":"access-1","refreshToken":"refresh-1","noOfCa":2,)"
                        R"("staffMember":{"_id":"u1","email":"director@school.test","staffType":"director"}}})");
}

// The data layer of one test, over a fresh directory, talking to a hostile peer.
struct Client {
    // Members are destroyed in reverse order, so the layer goes first, while the monitor it points
    // to and the directory holding its files still exist. Keep the layer last.
    QTemporaryDir dir;
    ManualNetworkMonitor monitor{true};
    std::unique_ptr<DataLayer> layer;

    Client(const QString &baseUrl, int timeoutMs = 4000)
    {
        DataLayer::Options o;
        o.dataDir = dir.path();
        o.baseUrl = baseUrl;
        // Both limits get the same value, so a test's timeout holds whichever of the layer's two
        // clients sends the request.
        o.apiTimeoutMs = timeoutMs;
        o.plainTimeoutMs = timeoutMs;
        layer = std::make_unique<DataLayer>(nullptr, o, &monitor);
        // Both start-up steps are run to their end here, so a test starts with a loaded cache and
        // a settled session state.
        finish(layer->offlineCache()->hydrate());
        finish(layer->sessionStore()->initAuth());
    }
    bool signIn() { return finish(layer->sessionStore()->login(u"director@school.test"_s, u"pass-1"_s)).ok(); }
    ApiClient *api() const { return layer->apiClient(); }
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds; slots
// without such a partner run once.
class HostileServerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void garbageIsNeverTakenForData_data();
    void garbageIsNeverTakenForData();
    void redirects_data();
    void redirects();
    void oversizedAnswerIsRefused_data();
    void oversizedAnswerIsRefused();
    void drippingBodyEnds();
    void aHangingSignInCanBeCancelled();
    void directWriteResentAfterALostAnswerKeepsItsKey();
    void signInScreenNamesWhoseChangesWait();
    void aWebPageInTheWayIsNoService_data();
    void aWebPageInTheWayIsNoService();
    void anOnlineWriteSentElsewhereIsRefused();
    void noAnswerIsToldAsWhatHappened_data();
    void noAnswerIsToldAsWhatHappened();
};

void HostileServerTest::garbageIsNeverTakenForData_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("proxy error page") << QByteArray("text/html")
                                      << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>");
    QTest::newRow("Wi-Fi login page") << QByteArray("text/html; charset=utf-8")
                                      << QByteArray("<!doctype html><form action=/login>Accept terms</form>");
    QTest::newRow("truncated JSON") << kJson << QByteArray(R"({"message":"Students","students":[{"_id":"s1")");
    // This body is valid JSON, so a check that merely parses the answer would let it through; the
    // shape has to be looked at as well.
    QTest::newRow("a list where a record was") << kJson << QByteArray("[]");
    QTest::newRow("empty body") << kJson << QByteArray();
}

void HostileServerTest::garbageIsNeverTakenForData()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    HostilePeer peer;
    // The handler captures this by reference, so setting it to true later turns the same peer bad
    // without installing a new handler.
    bool garbage = false;
    peer.setHandler([&](QTcpSocket *s, const HostilePeer::Request &r, int) {
        if (isLogin(r))
            return answerLogin(s);
        if (garbage)
            return HostilePeer::answer(s, 200, type, body);
        HostilePeer::answer(s, 200, kJson, kGoodList);
    });
    Client c(peer.apiBase());
    QVERIFY(c.signIn());
    // The good answer has to come first: it fills the cache entry that the garbage must not
    // replace and that the offline read at the end depends on.
    QVERIFY(finish(c.api()->get(u"/student"_s)).ok());
    const QString key = OfflineCache::keyFor(u"/student"_s, {});
    const QJsonValue good = c.layer->offlineCache()->getExact(key)->data;

    garbage = true;
    const ApiResult r = finish(c.api()->get(u"/student"_s));
    QVERIFY(!r.ok());
    QCOMPARE(r.error().code, QString::fromLatin1(kUnreadableCode));
    // An answer did arrive, so this must not count as a lost connection. The difference is visible
    // below: garbage gives an error although a good copy is cached, while a peer that is gone
    // gives the cached copy.
    QVERIFY(!r.error().isNetworkFailure());
    QCOMPARE(r.error().serviceMessage(), QString::fromUtf8(kUnreadableMessage));
    // The good copy stays, and is what the computer answers once the service is gone.
    QCOMPARE(c.layer->offlineCache()->getExact(key)->data, good);
    peer.closeAll();
    const ApiResult offline = finish(c.api()->get(u"/student"_s));
    QVERIFY(offline.ok());
    QVERIFY(offline.response().fromOfflineCache());
    QCOMPARE(offline.response().data.toObject().value(u"students"_s).toArray().size(), 1);
    QCOMPARE(offline.response().data.toObject().value(u"total"_s).toInt(), 1);
}

void HostileServerTest::redirects_data()
{
    QTest::addColumn<bool>("sameOrigin");
    QTest::newRow("within the service") << true;
    QTest::newRow("to another address") << false;
}

void HostileServerTest::redirects()
{
    QFETCH(bool, sameOrigin);
    HostilePeer elsewhere;
    elsewhere.setHandler([](QTcpSocket *s, const HostilePeer::Request &, int) {
        HostilePeer::answer(s, 200, kJson, R"({"message":"elsewhere"})");
    });
    HostilePeer peer;
    // The first form is a bare path, which stays on the peer's own origin; the second is a full
    // address on the other peer, with a different origin.
    const QByteArray target = sameOrigin ? QByteArray("/api/v1/student/moved")
                                         : (elsewhere.origin() + u"/api/v1/student"_s).toUtf8();
    peer.setHandler([&](QTcpSocket *s, const HostilePeer::Request &r, int) {
        if (isLogin(r))
            return answerLogin(s);
        // Must be tested before the redirect below, or the moved address would itself answer 302
        // and the client would go round in circles.
        if (r.target.startsWith("/api/v1/student/moved"))
            return HostilePeer::answer(s, 200, kJson, kGoodList);
        HostilePeer::answer(s, 302, "text/html", "<a>moved</a>", "Location: " + target + "\r\n");
    });
    Client c(peer.apiBase());
    QVERIFY(c.signIn());
    const ApiResult r = finish(c.api()->get(u"/student"_s));
    if (sameOrigin) {
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().message));
        QCOMPARE(r.response().status, 200);
        QCOMPARE(r.response().data.toObject().value(u"total"_s).toInt(), 1);
        // The last request is the one made after the redirect, so this shows that the token is
        // still sent when the target stays within the service.
        QCOMPARE(peer.requests().last().header("Authorization"), QByteArray("Bearer access-1"));
    } else {
        QVERIFY(!r.ok());
        QVERIFY(r.error().isNetworkFailure());
        QVERIFY2(r.error().message.contains(u"another address"_s), qPrintable(r.error().message));
        // The token never left for the other address.
        for (const HostilePeer::Request &seen : elsewhere.requests())
            QVERIFY(seen.header("Authorization").isEmpty());
        // The refused redirect must leave no cache entry either, or a later offline read could
        // return it as student data.
        QVERIFY(!c.layer->offlineCache()->getExact(OfflineCache::keyFor(u"/student"_s, {})));
    }
}

void HostileServerTest::oversizedAnswerIsRefused_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("200 MB announced") << true;
    QTest::newRow("length not announced") << false;
}

void HostileServerTest::oversizedAnswerIsRefused()
{
    QFETCH(bool, announced);
    HostilePeer peer;
    // The announced case claims 200 * 1024 * 1024 = 209,715,200 bytes, which can be refused from
    // the header alone. The other goes 4 MB past the limit with no length given, so the excess
    // shows up only while the body is being read.
    const qint64 size = announced ? qint64(200) * 1024 * 1024 : HttpExchange::kMaxBodyBytes + 4 * 1024 * 1024;
    peer.setHandler([&](QTcpSocket *s, const HostilePeer::Request &r, int) {
        if (isLogin(r))
            return answerLogin(s);
        HostilePeer::stream(s, HostilePeer::head(200, "OK", kJson, announced ? size : -1), size);
    });
    // A longer limit than the default 4 seconds, so that the size check ends the request and not
    // the clock: a timeout would be a network failure and break the check below.
    Client c(peer.apiBase(), 20000);
    QVERIFY(c.signIn());
    const ApiResult r = finish(c.api()->get(u"/school-overview"_s));
    QVERIFY(!r.ok());
    QVERIFY(!r.error().isNetworkFailure());
    QVERIFY2(r.error().serviceMessage().contains(u"too large"_s), qPrintable(r.error().serviceMessage()));
    QVERIFY(!c.layer->offlineCache()->getExact(OfflineCache::keyFor(u"/school-overview"_s, {})));
    // Pending cache writes are brought to disk before the files are measured; otherwise a stored
    // body could be missed.
    finish(c.layer->offlineCache()->flush());
    // Nothing of it reached the data directory.
    qint64 stored = 0;
    for (const QFileInfo &f : QDir(c.dir.path()).entryInfoList(QDir::Files))
        stored += f.size();
    QVERIFY2(stored < 8 * 1024 * 1024, qPrintable(QString::number(stored)));
}

void HostileServerTest::drippingBodyEnds()
{
    HostilePeer peer;
    peer.setHandler([&](QTcpSocket *s, const HostilePeer::Request &r, int) {
        if (isLogin(r))
            return answerLogin(s);
        HostilePeer::drip(s, HostilePeer::head(200, "OK", kJson, 1000000), 100);
    });
    // The peer announces 1,000,000 bytes and keeps the body trickling, so the 500 ms limit has to
    // cover the whole exchange. A limit that restarted with each arriving piece might not run out.
    Client c(peer.apiBase(), 500);
    QVERIFY(c.signIn());
    const ApiResult r = finish(c.api()->get(u"/student"_s));
    QVERIFY(!r.ok());
    QVERIFY(r.error().isNetworkFailure());
    QCOMPARE(r.error().code, u"ECONNABORTED"_s);
}

void HostileServerTest::aHangingSignInCanBeCancelled()
{
    HostilePeer peer;
    peer.setHandler([&](QTcpSocket *s, const HostilePeer::Request &, int) {
        HostilePeer::drip(s, HostilePeer::head(200, "OK", kJson, 1000000), 200);
    });
    // The two waits below take at most 5 + 5 = 10 seconds, less than this limit, so it is the
    // Cancel button that ends the attempt and not a timeout.
    Client c(peer.apiBase(), 15000);
    SessionStore *session = c.layer->sessionStore();
    SignInScreen screen(session, &c.monitor);
    screen.resize(1024, 640);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QVERIFY(!screen.cancelButton()->isVisible());
    QTest::keyClicks(screen.emailField(), u"director@school.test"_s);
    QTest::keyClicks(screen.passwordField(), u"pass-1"_s);
    QTest::keyClick(screen.passwordField(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(session->state().isLoading, 5000);
    QCOMPARE(screen.submitButton()->text(), u"Authenticating..."_s);
    QTRY_VERIFY_WITH_TIMEOUT(screen.cancelButton()->isVisible(), 5000);

    QTest::mouseClick(screen.cancelButton(), Qt::LeftButton);
    // Checked straight after the click with no waiting, so cancelling has to reset the session and
    // the buttons at once, not when the request winds up.
    QVERIFY(!session->state().isLoading);
    QCOMPARE(screen.submitButton()->text(), u"Sign In to School"_s);
    QVERIFY(screen.submitButton()->isEnabled());
    QVERIFY(!screen.cancelButton()->isVisible());
    QVERIFY(!session->isAuthenticated());

    // A second attempt gets an answer; the first one's, had it come, starts nothing.
    peer.setHandler([&](QTcpSocket *s, const HostilePeer::Request &, int) { answerLogin(s); });
    // Nothing is typed again: the second attempt goes out with what the form still holds after the
    // cancel.
    QTest::mouseClick(screen.submitButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(session->isAuthenticated(), 10000);
    QVERIFY(!session->state().isLoading);
}

void HostileServerTest::directWriteResentAfterALostAnswerKeepsItsKey()
{
    HostilePeer peer;
    int writes = 0;
    peer.setHandler([&](QTcpSocket *s, const HostilePeer::Request &r, int) {
        if (isLogin(r))
            return answerLogin(s);
        // The first attempt is read and the connection dropped before any answer.
        if (++writes == 1) {
            // Drops the connection with the request already read, so the client cannot tell
            // whether the write was carried out.
            s->abort();
            return;
        }
        HostilePeer::answer(s, 200, kJson, R"({"message":"Password reset"})");
    });
    Client c(peer.apiBase());
    QVERIFY(c.signIn());
    const QJsonValue body(QJsonObject{{u"staffId"_s, u"t1"_s}});
    const ApiResult r = finish(c.api()->post(u"/staff/reset-password"_s, body));
    QList<QByteArray> keys;
    for (const HostilePeer::Request &seen : peer.requests()) {
        if (seen.target.endsWith("/staff/reset-password"))
            keys.append(seen.header("Idempotency-Key"));
    }
    // The list must be known to hold something before first() is called on it. An equal, non-empty
    // key on both attempts is what lets a service recognise the second as a repeat and not apply
    // the write twice.
    QVERIFY(!keys.isEmpty());
    QVERIFY(!keys.first().isEmpty());
    for (const QByteArray &k : keys)
        QCOMPARE(k, keys.first());
    // The HTTP layer resent it once and the second attempt was answered.
    QCOMPARE(keys.size(), 2);
    QVERIFY(r.ok());
}

void HostileServerTest::signInScreenNamesWhoseChangesWait()
{
    HostilePeer peer;
    peer.closeAll(); // nobody answers: every write is queued
    Client c(peer.apiBase());
    MutationQueue *queue = c.layer->mutationQueue();
    // The screen is built before any change is queued, so its notice has to follow the queue while
    // it is open, not just read it once at the start.
    SignInScreen screen(c.layer->sessionStore(), &c.monitor);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QVERIFY(!screen.waitingNotice()->isVisible());

    // The owner is set before the writes so that they are recorded under this person; the name and
    // address come back in the notice below.
    queue->setOwner(QueueOwner{u"d1"_s, u"director@school.test"_s, u"Ada Director"_s});
    for (int i = 0; i < 3; ++i) {
        MutationDescriptor d;
        d.feature = u"general"_s;
        d.operation = u"CREATE"_s;
        d.method = u"POST"_s;
        d.path = u"/section/create"_s;
        d.payload = QJsonObject{{u"name"_s, u"Waiting %1"_s.arg(i)}};
        QVERIFY(finish(queue->run(d)).outcome().pending);
    }
    queue->setOwner({}); // signed out without being asked
    QVERIFY(screen.waitingNotice()->isVisible());
    // Name and address are text from outside the screen, so they must be shown as typed and not
    // read as markup.
    QCOMPARE(screen.waitingNotice()->textFormat(), Qt::PlainText);
    const QString note = screen.waitingNotice()->text();
    QVERIFY2(note.startsWith(u"3 changes made offline by Ada Director (director@school.test)"_s), qPrintable(note));
    QVERIFY(note.contains(u"until they sign in again"_s));
    // Typed with other capitals than the owner's stored address, so the match that changes the
    // notice's wording has to ignore case.
    QTest::keyClicks(screen.emailField(), u"Director@School.test"_s);
    QVERIFY2(screen.waitingNotice()->text().contains(u"will be sent after you sign in"_s),
             qPrintable(screen.waitingNotice()->text()));
}

void HostileServerTest::aWebPageInTheWayIsNoService_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("the service") << 200 << kJson << QByteArray(R"({"message":"API is running"})") << true;
    // A refusal still proves that the service is there. The status does not decide: this 503
    // counts as reachable, while the web page below counts as unreachable with a 200.
    QTest::newRow("the service refusing") << 503 << kJson << QByteArray(R"({"message":"busy"})") << true;
    QTest::newRow("the service in plain words") << 200 << QByteArray("text/plain") << QByteArray("OK") << true;
    QTest::newRow("a Wi-Fi login page") << 200 << QByteArray("text/html") << QByteArray("<html>Accept</html>") << false;
}

void HostileServerTest::aWebPageInTheWayIsNoService()
{
    QFETCH(int, status);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    QFETCH(bool, reachable);
    HostilePeer peer;
    peer.setHandler([&](QTcpSocket *s, const HostilePeer::Request &, int) { HostilePeer::answer(s, status, type, body); });
    Client c(peer.apiBase());
    // The service under test is put together by hand from the layer's own parts, so the probe can
    // be called directly and its verdict compared with the row.
    SyncService::Dependencies deps;
    deps.apiClient = c.api();
    deps.plainClient = c.layer->plainClient();
    deps.mutationQueue = c.layer->mutationQueue();
    deps.sessionStore = c.layer->sessionStore();
    deps.schoolStore = c.layer->schoolStore();
    deps.networkMonitor = &c.monitor;
    SyncService sync(deps, 600000);
    QCOMPARE(finish(sync.probeConnectivity()), reachable);
    QVERIFY(peer.requests().last().target.endsWith("/test"));
}

void HostileServerTest::anOnlineWriteSentElsewhereIsRefused()
{
    HostilePeer elsewhere;
    elsewhere.setHandler([](QTcpSocket *s, const HostilePeer::Request &, int) {
        HostilePeer::answer(s, 200, kJson, R"({"message":"elsewhere"})");
    });
    HostilePeer peer;
    const QByteArray target = (elsewhere.origin() + u"/portal"_s).toUtf8();
    peer.setHandler([&](QTcpSocket *s, const HostilePeer::Request &r, int) {
        if (isLogin(r))
            return answerLogin(s);
        // A 307 asks for the same method and body to be repeated at the new address, so a client
        // that followed it would hand the whole write to the other peer.
        HostilePeer::answer(s, 307, "text/html", "<a>moved</a>", "Location: " + target + "\r\n");
    });
    Client c(peer.apiBase());
    QVERIFY(c.signIn());
    MutationQueue *queue = c.layer->mutationQueue();
    MutationDescriptor d;
    d.feature = u"general"_s;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    d.path = u"/section/create"_s;
    d.payload = QJsonObject{{u"name"_s, u"Blue"_s}};
    const RunResult r = finish(queue->run(d));
    // Refused with what happened, not kept as if the computer were offline.
    QVERIFY(!r.ok());
    // This flag tells a redirected write from a missing connection. Were it handled as the latter,
    // the change would be queued as pending and the app shown as offline, which the checks below
    // rule out.
    QVERIFY(r.error().redirected);
    const QString words = errorText(r.error(), u"Could not create the section."_s);
    QVERIFY2(words.startsWith(u"The service redirected this request to another address"_s), qPrintable(words));
    QCOMPARE(queue->getPendingCount(), 0);
    QVERIFY(queue->mutations().isEmpty());
    QVERIFY(!c.layer->schoolStore()->isOfflineMode());
    // Neither the write nor the token went to the other address.
    QVERIFY(elsewhere.requests().isEmpty());
}

void HostileServerTest::noAnswerIsToldAsWhatHappened_data()
{
    QTest::addColumn<int>("kind"); // 0 the head never comes, 1 the body never ends, 2 nobody listens
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("twoLines"); // the sentence wraps on the sign-in card
    // A missing head and an endless body get the same sentence, since for the user both are a
    // service that is too slow; a refused connection gets the offline one.
    const QString slow = QString::fromUtf8(kTooSlowSentence);
    QTest::newRow("an answer that never starts") << 0 << slow << true;
    QTest::newRow("an answer that never ends") << 1 << slow << true;
    QTest::newRow("nobody answers") << 2 << QString::fromUtf8(kOfflineSentence) << false;
}

void HostileServerTest::noAnswerIsToldAsWhatHappened()
{
    QFETCH(int, kind);
    QFETCH(QString, words);
    QFETCH(bool, twoLines);
    // The card as the application styles it (the notice's padding and type size).
    qApp->setStyleSheet(assets::styleSheet());
    // A failing check returns from the function early, so the guard is what resets the
    // application-wide style for the rows and tests that follow.
    const auto plain = qScopeGuard([] { qApp->setStyleSheet({}); });
    HostilePeer peer;
    peer.setHandler([&](QTcpSocket *s, const HostilePeer::Request &, int) {
        if (kind == 1)
            HostilePeer::drip(s, HostilePeer::head(200, "OK", kJson, 1000000), 100);
        // kind 0: read and never answered
    });
    if (kind == 2)
        peer.closeAll();
    // The short limit lets the two slow cases give up long before the 15-second wait below runs
    // out.
    Client c(peer.apiBase(), 600);
    SessionStore *session = c.layer->sessionStore();
    SignInScreen screen(session, &c.monitor);
    screen.resize(1024, 640);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTest::keyClicks(screen.emailField(), u"director@school.test"_s);
    QTest::keyClicks(screen.passwordField(), u"pass-1"_s);
    QTest::keyClick(screen.passwordField(), Qt::Key_Return);
    // Waits for both conditions, so the text is compared once the attempt is over and not while it
    // is still under way.
    QTRY_VERIFY_WITH_TIMEOUT(screen.errorNotice()->isVisible() && !session->state().isLoading, 15000);
    QCOMPARE(screen.errorNotice()->text(), words);
    // The whole sentence is shown: the notice is as tall as its wrapped text.
    QLabel *notice = screen.errorNotice();
    QVERIFY2(notice->height() >= notice->heightForWidth(notice->width()),
             qPrintable(u"%1 < %2"_s.arg(notice->height()).arg(notice->heightForWidth(notice->width()))));
    // One and a half line heights separates wrapped text from a single line: with a font 16 pixels
    // high the bound is 24, which two lines of 32 exceed. It makes sure the height check above was
    // made on wrapped text.
    if (twoLines)
        QVERIFY(notice->heightForWidth(notice->width()) > notice->fontMetrics().height() * 3 / 2);
}

// The variant with a full application object is needed because the tests show widgets and set a
// style sheet on qApp.
QTEST_MAIN(HostileServerTest)
#include "HostileServerTest.moc"
