/*
 * Checks how the API client builds addresses, attaches tokens, renews an expired session, caches
 * answers and behaves when the network is gone. Each test that sends requests scripts the
 * transport's answers, drives a client through finish(), then reads the recorded calls and the
 * state of the stores. Handlers tell requests apart by relative path and bearer token, so the
 * tokens are numbered: tok-1 is the one a session starts with, and higher numbers come from a
 * sign-in or a renewal. Within a test the recorded calls pile up, so a count covers everything
 * sent so far.
 */
#include "DataFixture.h"

#include "data/ApiAddress.h"
#include "data/ApiClient.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"
#include "data/SecureStorage.h"
#include "data/SessionStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// QJsonObject sorts its members by key, so the order given here is lost. Where order matters, as
// in query strings, the tests carry it separately. A repeated key keeps the last value.
QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto &[k, v] : members)
        o.insert(k, v);
    return o;
}

// A page of the student list as the service answers it: what these tests send to /student must be
// readable as one, or it is refused before the behaviour under test is reached.
QJsonObject studentsPage()
{
    return obj({{u"students"_s, QJsonArray()}});
}

// Gives the whole header value, "Bearer " included, and an empty string when the header was not
// sent. A renewal carries the refresh token in this same header.
QString bearerOf(const ScriptedTransport::Call &c)
{
    return c.request.header(u"Authorization"_s);
}

} // namespace

// QtTest runs the private slots in the order declared and calls a _data slot once before the slot
// it feeds. No members are kept here: what a test needs lives in its own fixture, so tests can be
// moved or run singly.
class ApiClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addressBuilding_data();
    void addressBuilding();
    void publicPaths_data();
    void publicPaths();
    void bearerOnlyOnProtectedPaths();
    void unauthorizedOnPublicPathIsNotRenewed();
    void concurrentUnauthorizedShareOneRenewal();
    void renewalKeepsRefreshTokenWhenAnswerHasNone();
    void renewalFailure_data();
    void renewalFailure();
    void sessionWithoutRefreshTokenRenewsAfterSignIn();
    void replayedUnauthorizedReachesCaller();
    void successCachesGetUnderOrderedKey();
    void answerAfterSignOutClearIsNotCached();
    void offlineAnswers_data();
    void offlineAnswers();
    void offlineWithoutCacheFails();
    void offlineWriteFailsAndSwitchesModeOn();
    void firstSuccessSwitchesModeOff();
    void timeoutsOfTheTwoInstances();
    void uploadIsOneFilePart();
};

// Each row gives a base, a path, the parameters and the order to send them in. The order column is
// needed because the parameters travel as a QJsonObject, which would hand them back sorted by key.
void ApiClientTest::addressBuilding_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("paramsObject");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("expected");

    const QString b = u"https://h/api/v1"_s;
    QTest::newRow("plain") << b << u"/student"_s << QJsonObject() << QStringList() << u"https://h/api/v1/student"_s;
    QTest::newRow("base trailing slash") << u"https://h/api/v1/"_s << u"/student"_s << QJsonObject() << QStringList()
                                         << u"https://h/api/v1/student"_s;
    // Three leading slashes, like none in the next row, must still end as exactly one between base
    // and path.
    QTest::newRow("leading slashes") << b << u"///student"_s << QJsonObject() << QStringList()
                                     << u"https://h/api/v1/student"_s;
    QTest::newRow("no leading slash") << b << u"student"_s << QJsonObject() << QStringList()
                                      << u"https://h/api/v1/student"_s;
    // A path that is already a full address ignores the base and keeps its own query.
    QTest::newRow("absolute unchanged") << b << u"https://other.test/x?y=1"_s << QJsonObject() << QStringList()
                                        << u"https://other.test/x?y=1"_s;
    // Sorted by key the parameters would read a, limit, page; the expected query follows the order
    // column instead: page, limit, a.
    QTest::newRow("params in given order")
        << b << u"/student"_s << obj({{u"limit"_s, 500}, {u"page"_s, 2}, {u"a"_s, u"x"_s}})
        << QStringList{u"page"_s, u"limit"_s, u"a"_s} << u"https://h/api/v1/student?page=2&limit=500&a=x"_s;
    // The path already holds a question mark, so the first parameter is joined with an ampersand.
    QTest::newRow("ampersand after existing query")
        << b << u"/fees?status=paid"_s << obj({{u"limit"_s, 100}}) << QStringList{u"limit"_s}
        << u"https://h/api/v1/fees?status=paid&limit=100"_s;
    // The space becomes a plus, while the colon, dollar sign and comma stay as they are.
    QTest::newRow("kept literal and plus for space") << b << u"/s"_s << obj({{u"q"_s, u"a b:c$d,e"_s}})
                                                     << QStringList{u"q"_s} << u"https://h/api/v1/s?q=a+b:c$d,e"_s;
    // Each of these characters would change the meaning of the query if left bare. The plus must
    // become %2B in particular, since a bare plus stands for a space.
    QTest::newRow("percent-encoded reserved")
        << b << u"/s"_s << obj({{u"q"_s, u"a&b=c/d?e#f+g%"_s}}) << QStringList{u"q"_s}
        << u"https://h/api/v1/s?q=a%26b%3Dc%2Fd%3Fe%23f%2Bg%25"_s;
    // The accented letter is two bytes in UTF-8, C3 and A9, and each is escaped on its own.
    QTest::newRow("non-ascii") << b << u"/s"_s << obj({{u"q"_s, u"Adé"_s}}) << QStringList{u"q"_s}
                               << u"https://h/api/v1/s?q=Ad%C3%A9"_s;
    QTest::newRow("null left out") << b << u"/s"_s << obj({{u"a"_s, QJsonValue::Null}, {u"b"_s, true}})
                                   << QStringList{u"a"_s, u"b"_s} << u"https://h/api/v1/s?b=true"_s;
    // The question mark must depend on what is left after nulls are dropped, not on whether
    // parameters were passed.
    QTest::newRow("only nulls gives no question mark")
        << b << u"/s"_s << obj({{u"a"_s, QJsonValue::Null}}) << QStringList{u"a"_s} << u"https://h/api/v1/s"_s;
    // The fragment has to go before the query is added; parameters placed after a '#' would belong
    // to the fragment and not be sent.
    QTest::newRow("fragment dropped") << b << u"/s#top"_s << obj({{u"x"_s, 1}}) << QStringList{u"x"_s}
                                      << u"https://h/api/v1/s?x=1"_s;
    QTest::newRow("unreserved marks kept") << b << u"/s"_s << obj({{u"q"_s, u"a-b_c.d!e~f*g'h(i)"_s}})
                                           << QStringList{u"q"_s} << u"https://h/api/v1/s?q=a-b_c.d!e~f*g'h(i)"_s;
}

// Rebuilds the ordered parameters by walking the order column, so a key left out of that column is
// not sent even if the object holds it.
void ApiClientTest::addressBuilding()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QJsonObject, paramsObject);
    QFETCH(QStringList, order);
    QFETCH(QString, expected);
    OrderedRecord params;
    for (const QString &k : order)
        params.append({k, paramsObject.value(k)});
    QCOMPARE(address::build(base, path, params), expected);
}

// A path counts as public when it contains one of the known pieces anywhere. That is why a version
// prefix or a query does not hide the login path, and why /publication is public as well. Changing
// a password while signed in stays protected, although its path resembles the reset one. An empty
// path is protected.
void ApiClientTest::publicPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isPublic");
    QTest::newRow("login") << u"/staff/login"_s << true;
    QTest::newRow("forget") << u"/staff/forget-password"_s << true;
    QTest::newRow("otp") << u"/staff/verify-email-otp"_s << true;
    QTest::newRow("reset") << u"/staff/reset-password"_s << true;
    QTest::newRow("refresh") << u"/staff/refresh-access-token"_s << true;
    QTest::newRow("public anywhere") << u"/school/public/logo"_s << true;
    QTest::newRow("public as part of a word") << u"/publication"_s << true;
    QTest::newRow("substring, not prefix") << u"/v2/staff/login?x=1"_s << true;
    QTest::newRow("protected") << u"/student"_s << false;
    QTest::newRow("update password") << u"/staff/update-password"_s << false;
    QTest::newRow("absent") << QString() << false;
}

void ApiClientTest::publicPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, isPublic);
    QCOMPARE(address::isPublicPath(path), isPublic);
}

// Sends one protected request, two public ones and one through the plain client while the session
// holds a token. Just the first may carry it.
void ApiClientTest::bearerOnlyOnProtectedPaths()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, studentsPage()); });
    finish(f.layer->sessionStore()->setTokens(u"tok-1"_s, u"ref-1"_s));
    ApiClient *api = f.layer->apiClient();
    QVERIFY(finish(api->get(u"/student"_s)).ok());
    QVERIFY(finish(api->get(u"/school/public/info"_s)).ok());
    QVERIFY(finish(api->post(u"/staff/login"_s, QJsonValue(QJsonObject()))).ok());
    QVERIFY(finish(f.layer->plainClient()->get(u"/test"_s)).ok());
    const auto &calls = f.transport.calls();
    // An exact count also shows that no renewal or other request slipped in, which would shift the
    // indexes below.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(bearerOf(calls[0]), u"Bearer tok-1"_s);
    QVERIFY(bearerOf(calls[1]).isEmpty());
    QVERIFY(bearerOf(calls[2]).isEmpty());
    // This call went through the plain client, which sends no token even though the session has
    // one.
    QVERIFY(bearerOf(calls[3]).isEmpty());
    for (const auto &c : calls)
        QCOMPARE(c.request.header(u"Content-Type"_s), u"application/json"_s);
    // The transport is given the full address in url, while request.url keeps the relative path.
    // The handlers in this file compare the latter.
    QCOMPARE(calls[0].url, u"https://service.test/api/v1/student"_s);
}

// A 401 from the login path means the credentials were refused, not that a token ran out, so it
// goes straight back to the caller even though a refresh token is at hand.
void ApiClientTest::unauthorizedOnPublicPathIsNotRenewed()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) {
        return ScriptedTransport::http(c, 401, obj({{u"message"_s, u"no"_s}}));
    });
    finish(f.layer->sessionStore()->setTokens(u"tok-1"_s, u"ref-1"_s));
    const ApiResult r = finish(f.layer->apiClient()->post(u"/staff/login"_s, QJsonValue(QJsonObject())));
    QVERIFY(!r.ok());
    QCOMPARE(r.error().status(), 401);
    // The message is made from the status; the body's own text, "no" here, does not replace it.
    QCOMPARE(r.error().message, u"Request failed with status code 401"_s);
    QCOMPARE(r.error().code, u"ERR_BAD_REQUEST"_s);
    QVERIFY(f.transport.callsTo(ApiClient::kRefreshPath).isEmpty());
    // Passes if the session is still authenticated or holds no user. What it rules out is a user
    // left behind in a session that no longer counts as signed in.
    QVERIFY(f.layer->sessionStore()->isAuthenticated() || !f.layer->sessionStore()->state().user);
}

// Two requests meet a 401 with the same old token. They must wait on one renewal and then both be
// sent again with its token. A second renewal would present a refresh token that the first had
// already replaced.
void ApiClientTest::concurrentUnauthorizedShareOneRenewal()
{
    DataFixture f;
    // The delay keeps both requests in flight together, so the second leaves with tok-1 before the
    // first has its 401.
    f.transport.setDelayMs(20);
    f.transport.setHandler([](const ScriptedTransport::Call &c) {
        if (c.request.url == ApiClient::kRefreshPath) {
            // A renewal sent with the expired access token would be refused here, and both
            // requests would then fail.
            if (bearerOf(c) != u"Bearer ref-1"_s)
                return ScriptedTransport::http(c, 401);
            return ScriptedTransport::ok(
                c, obj({{u"data"_s, obj({{u"token"_s, u"tok-2"_s}, {u"refresh_token"_s, u"ref-2"_s}})}}));
        }
        // One body serves both paths: it has the students list that /student must contain and the
        // data list that /class must contain. The path member shows afterwards that each caller
        // got its own answer.
        if (bearerOf(c) == u"Bearer tok-2"_s)
            return ScriptedTransport::ok(
                c, obj({{u"path"_s, c.request.url}, {u"students"_s, QJsonArray()}, {u"data"_s, QJsonArray()}}));
        return ScriptedTransport::http(c, 401, obj({{u"message"_s, u"expired"_s}}));
    });
    SessionStore *session = f.layer->sessionStore();
    finish(session->setTokens(u"tok-1"_s, u"ref-1"_s));

    ApiClient *api = f.layer->apiClient();
    // Both requests are made before either is finished; finishing the first right away would turn
    // this into two requests in sequence.
    auto first = api->get(u"/student"_s);
    auto second = api->get(u"/class"_s);
    const ApiResult a = finish(std::move(first));
    const ApiResult b = finish(std::move(second));
    QVERIFY(a.ok());
    QVERIFY(b.ok());
    QCOMPARE(a.response().data.toObject().value(u"path"_s).toString(), u"/student"_s);
    QCOMPARE(b.response().data.toObject().value(u"path"_s).toString(), u"/class"_s);

    QCOMPARE(f.transport.callsTo(ApiClient::kRefreshPath).size(), 1);
    // Each path is seen twice, first with the old token and then with the renewed one, so neither
    // request was lost or sent a third time.
    for (const QString &p : {u"/student"_s, u"/class"_s}) {
        const auto calls = f.transport.callsTo(p);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(bearerOf(calls[0]), u"Bearer tok-1"_s);
        QCOMPARE(bearerOf(calls[1]), u"Bearer tok-2"_s);
    }
    QCOMPARE(session->accessToken(), u"tok-2"_s);
    QCOMPARE(session->refreshToken(), u"ref-2"_s);
    // The new pair must reach secure storage as well as memory, or a restart would bring back the
    // replaced tokens.
    QCOMPARE(finish(f.layer->secureStorage()->get(SessionStore::kAccessTokenKey)), u"tok-2"_s);
    QCOMPARE(finish(f.layer->secureStorage()->get(SessionStore::kRefreshTokenKey)), u"ref-2"_s);

    // The renewal was forgotten once done: a later 401 starts a new one.
    f.transport.setHandler([](const ScriptedTransport::Call &c) {
        // This renewal answers with accessToken at the top level, where the first had token inside
        // data; both forms have to be read. The stored tok-2 is now refused, which is what sets
        // off the renewal.
        if (c.request.url == ApiClient::kRefreshPath)
            return ScriptedTransport::ok(c, obj({{u"accessToken"_s, u"tok-3"_s}}));
        if (bearerOf(c) == u"Bearer tok-3"_s)
            return ScriptedTransport::ok(c, studentsPage());
        return ScriptedTransport::http(c, 401);
    });
    QVERIFY(finish(api->get(u"/student"_s)).ok());
    // Two in all: one from the shared renewal above and one from this request. The second one
    // presents ref-2, the refresh token that the first renewal brought.
    QCOMPARE(f.transport.callsTo(ApiClient::kRefreshPath).size(), 2);
    QCOMPARE(bearerOf(f.transport.callsTo(ApiClient::kRefreshPath).last()), u"Bearer ref-2"_s);
}

// The renewal answers with an access token alone. The old refresh token must then stay in place:
// clearing it would leave the session unable to renew a second time.
void ApiClientTest::renewalKeepsRefreshTokenWhenAnswerHasNone()
{
    DataFixture f;
    f.transport.setHandler([](const ScriptedTransport::Call &c) {
        if (c.request.url == ApiClient::kRefreshPath)
            return ScriptedTransport::ok(c, obj({{u"data"_s, obj({{u"accessToken"_s, u"tok-2"_s}})}}));
        return bearerOf(c) == u"Bearer tok-2"_s ? ScriptedTransport::ok(c, studentsPage())
                                                : ScriptedTransport::http(c, 401);
    });
    finish(f.layer->sessionStore()->setTokens(u"tok-1"_s, u"ref-1"_s));
    QVERIFY(finish(f.layer->apiClient()->get(u"/student"_s)).ok());
    QCOMPARE(f.layer->sessionStore()->accessToken(), u"tok-2"_s);
    QCOMPARE(f.layer->sessionStore()->refreshToken(), u"ref-1"_s);
}

// What ends a session is the service refusing the refresh token with a 401. A server error, or an
// answer with no token in it, says nothing about whether the session is still good, so the user
// stays signed in.
void ApiClientTest::renewalFailure_data()
{
    QTest::addColumn<int>("renewalStatus");
    QTest::addColumn<bool>("signedInAfter");
    QTest::newRow("500 keeps the session") << 500 << true;
    QTest::newRow("401 signs out") << 401 << false;
    QTest::newRow("answer without tokens keeps the session") << 200 << true;
}

void ApiClientTest::renewalFailure()
{
    QFETCH(int, renewalStatus);
    QFETCH(bool, signedInAfter);
    DataFixture f;
    f.transport.setHandler([renewalStatus](const ScriptedTransport::Call &c) {
        // The 200 row stands for an answer that arrives but holds no token, so its body has an
        // unrelated member instead.
        if (c.request.url == ApiClient::kRefreshPath)
            return renewalStatus == 200 ? ScriptedTransport::ok(c, obj({{u"data"_s, obj({{u"other"_s, 1}})}}))
                                        : ScriptedTransport::http(c, renewalStatus);
        return ScriptedTransport::http(c, 401, obj({{u"message"_s, u"expired"_s}}));
    });
    SessionStore *session = f.layer->sessionStore();
    finish(session->demoLogin());
    QVERIFY(session->isAuthenticated());

    const ApiResult r = finish(f.layer->apiClient()->get(u"/student"_s));
    QVERIFY(!r.ok());
    QCOMPARE(r.error().status(), 401);
    // The caller is given the first request's 401 and its text, not the outcome of the renewal; in
    // the first row it sees 401 and not 500.
    QCOMPARE(r.error().serviceMessage(), u"expired"_s);
    // Without a new token there is nothing to try again with, so the request goes out once.
    QCOMPARE(f.transport.callsTo(u"/student"_s).size(), 1);
    QCOMPARE(f.transport.callsTo(ApiClient::kRefreshPath).size(), 1);
    // Sign-out is not awaited by the client: let it run.
    QTRY_COMPARE(session->isAuthenticated(), signedInAfter);
    QCOMPARE(session->accessToken().has_value(), signedInAfter);
    // The service did answer, though with refusals, so this does not count as being offline.
    QCOMPARE(f.layer->schoolStore()->isOfflineMode(), false);
}

// A session restored without a refresh token cannot renew, so its 401 goes to the caller and no
// renewal is sent. That earlier failure must not stop renewals after a new sign-in brings a
// refresh token.
void ApiClientTest::sessionWithoutRefreshTokenRenewsAfterSignIn()
{
    DataFixture f;
    SecureStorage *secure = f.layer->secureStorage();
    finish(secure->set(SessionStore::kAccessTokenKey, u"tok-1"_s));
    // initAuth() restores the session from what is stored. The refresh token is deliberately not
    // among it, and the session still counts as signed in.
    finish(secure->set(SessionStore::kStaffMemberKey, u"{\"name\":\"A\"}"_s));
    SessionStore *session = f.layer->sessionStore();
    finish(session->initAuth());
    QVERIFY(session->isAuthenticated());
    QVERIFY(!session->refreshToken());

    f.transport.setHandler([](const ScriptedTransport::Call &c) {
        if (c.request.url == u"/staff/login"_s)
            return ScriptedTransport::ok(c, obj({{u"token"_s, u"tok-5"_s}, {u"refreshToken"_s, u"ref-5"_s}}));
        if (c.request.url == ApiClient::kRefreshPath)
            return ScriptedTransport::ok(c, obj({{u"token"_s, u"tok-6"_s}}));
        // These two paths are answered whatever token they carry. A 401 on either would start a
        // renewal of its own and upset the count of one below.
        if (c.request.url == u"/school-settings"_s || c.request.url == u"/exam-settings"_s)
            return ScriptedTransport::ok(c, studentsPage());
        return bearerOf(c) == u"Bearer tok-6"_s ? ScriptedTransport::ok(c, studentsPage())
                                                : ScriptedTransport::http(c, 401);
    });
    QVERIFY(!finish(f.layer->apiClient()->get(u"/student"_s)).ok());
    QVERIFY(f.transport.callsTo(ApiClient::kRefreshPath).isEmpty());

    QVERIFY(finish(session->login(u"a@b.c"_s, u"pw"_s)).ok());
    // The sign-in gave tok-5, which the handler refuses for /student. The request therefore
    // succeeds by way of a renewal: ref-5 is presented, tok-6 comes back, and the request is sent
    // again.
    QVERIFY(finish(f.layer->apiClient()->get(u"/student"_s)).ok());
    QCOMPARE(f.transport.callsTo(ApiClient::kRefreshPath).size(), 1);
    QCOMPARE(bearerOf(f.transport.callsTo(ApiClient::kRefreshPath).first()), u"Bearer ref-5"_s);
}

// Here the renewal works but the new token is refused too. The second 401 must end the matter: two
// requests and one renewal. If it started another renewal, the client would go round without end.
void ApiClientTest::replayedUnauthorizedReachesCaller()
{
    DataFixture f;
    f.transport.setHandler([](const ScriptedTransport::Call &c) {
        if (c.request.url == ApiClient::kRefreshPath)
            return ScriptedTransport::ok(c, obj({{u"token"_s, u"tok-2"_s}}));
        return ScriptedTransport::http(c, 401);
    });
    finish(f.layer->sessionStore()->setTokens(u"tok-1"_s, u"ref-1"_s));
    const ApiResult r = finish(f.layer->apiClient()->get(u"/student"_s));
    QCOMPARE(r.error().status(), 401);
    QCOMPARE(f.transport.callsTo(u"/student"_s).size(), 2);
    QCOMPARE(f.transport.callsTo(ApiClient::kRefreshPath).size(), 1);
}

void ApiClientTest::answerAfterSignOutClearIsNotCached()
{
    DataFixture f;
    // Long enough for the clear to finish while the answer is still on its way.
    f.transport.setDelayMs(40);
    f.transport.setHandler([](const auto &c) {
        return ScriptedTransport::ok(c, obj({{u"data"_s, QJsonArray{1}}, {u"students"_s, QJsonArray{1}}}));
    });
    OfflineCache *cache = f.layer->offlineCache();
    // A prefetch is under way when sign-out empties the cache...
    auto inFlight = f.layer->apiClient()->get(u"/student"_s);
    finish(cache->clearAll());
    // The caller still receives its answer; what the clear prevents is the storing of it.
    QVERIFY(finish(std::move(inFlight)).ok());
    // ...and its late answer does not put the signed-out user's list back.
    QVERIFY(!cache->getExact(OfflineCache::keyFor(u"/student"_s, {})));
    QVERIFY(!cache->getLatestForEndpoint(u"/student"_s));
    // Requests sent after the clear are cached as usual.
    QVERIFY(finish(f.layer->apiClient()->get(u"/student"_s)).ok());
    QVERIFY(cache->getExact(OfflineCache::keyFor(u"/student"_s, {})));
}

// The cache key is the path followed by the parameters in the order sent, so the same two
// parameters reversed make a second entry. Writes and the plain client's requests leave no entry.
void ApiClientTest::successCachesGetUnderOrderedKey()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) {
        // Holds a list under data for /class and one under staffMembers for /staff, so the same
        // body is readable for both.
        return ScriptedTransport::ok(c, obj({{u"data"_s, QJsonArray{1, 2}}, {u"staffMembers"_s, QJsonArray{1, 2}}}));
    });
    RequestOptions o;
    o.params = {{u"limit"_s, 200}, {u"a"_s, u"x"_s}};
    QVERIFY(finish(f.layer->apiClient()->get(u"/class"_s, o)).ok());
    RequestOptions reversed;
    reversed.params = {{u"a"_s, u"x"_s}, {u"limit"_s, 200}};
    QVERIFY(finish(f.layer->apiClient()->get(u"/class"_s, reversed)).ok());
    QVERIFY(finish(f.layer->apiClient()->get(u"/staff"_s)).ok());
    QVERIFY(finish(f.layer->apiClient()->post(u"/class/create"_s, QJsonValue(QJsonObject()))).ok());
    QVERIFY(finish(f.layer->plainClient()->get(u"/test"_s)).ok());

    OfflineCache *cache = f.layer->offlineCache();
    // Five requests leave three keys, listed in the order they were stored: the POST and the plain
    // client's GET are absent. A request without parameters ends in an empty pair of braces.
    QCOMPARE(cache->keys(), (QStringList{u"/class:{\"limit\":200,\"a\":\"x\"}"_s,
                                         u"/class:{\"a\":\"x\",\"limit\":200}"_s, u"/staff:{}"_s}));
    const auto entry = cache->getExact(u"/class:{\"limit\":200,\"a\":\"x\"}"_s);
    QVERIFY(entry);
    QCOMPARE(entry->endpoint, u"/class"_s);
    QCOMPARE(entry->data.toObject().value(u"data"_s).toArray().size(), 2);
}

// The copy is stored with limit 500. Asking for 500 again finds that exact entry; asking for 100
// finds no entry of its own and falls back to the endpoint's latest, which is marked approximate.
void ApiClientTest::offlineAnswers_data()
{
    QTest::addColumn<QJsonValue>("cachedBody");
    QTest::addColumn<int>("askedLimit");
    QTest::addColumn<bool>("approximate");

    const QJsonValue record = obj({{u"data"_s, QJsonArray{u"s1"_s}}, {u"message"_s, u"ok"_s}});
    QTest::newRow("exact") << record << 500 << false;
    QTest::newRow("other params") << record << 100 << true;
    QTest::newRow("list exact") << QJsonValue(QJsonArray{1, 2, 3}) << 500 << false;
    QTest::newRow("list other params") << QJsonValue(QJsonArray{1, 2, 3}) << 100 << true;
}

void ApiClientTest::offlineAnswers()
{
    QFETCH(QJsonValue, cachedBody);
    QFETCH(int, askedLimit);
    QFETCH(bool, approximate);
    // A list endpoint whose answers are the payload itself, so both a wrapped and a bare list are
    // answers its screen reads.
    DataFixture f;
    bool online = true;
    f.transport.setHandler([&online, cachedBody](const ScriptedTransport::Call &c) {
        return online ? ScriptedTransport::ok(c, cachedBody) : ScriptedTransport::network(c);
    });
    ApiClient *api = f.layer->apiClient();
    RequestOptions cached;
    cached.params = {{u"limit"_s, 500}};
    QVERIFY(finish(api->get(u"/class"_s, cached)).ok());
    // Read before going offline, because the expected log line and the response both have to carry
    // this very time.
    const QString cachedAt = f.layer->offlineCache()->getExact(u"/class:{\"limit\":500}"_s)->cachedAt;

    online = false;
    RequestOptions asked;
    asked.params = {{u"limit"_s, askedLimit}};
    // Has to be set up before the request. QtTest also fails the test if the announced message
    // does not come, so this checks the log line too.
    QTest::ignoreMessage(
        QtInfoMsg,
        qPrintable(u"[apiClient] Offline Fallback: Serving cached data for /class (cached at %1)"_s.arg(cachedAt)));
    const ApiResult r = finish(api->get(u"/class"_s, asked));
    QVERIFY(r.ok());
    QCOMPARE(r.response().status, 200);
    QCOMPARE(r.response().statusText, u"OK (Offline Cache)"_s);
    QVERIFY(r.response().headers.isEmpty());
    QVERIFY(f.layer->schoolStore()->isOfflineMode());
    // Where the answer came from is told beside the body, bare lists included.
    QVERIFY(r.response().fromOfflineCache());
    QCOMPARE(r.response().offlineApproximate(), approximate);
    QCOMPARE(isApproximateAnswer(r), approximate);
    QCOMPARE(r.response().cachedAt(), cachedAt);
    // A bare list has no place for extra members, so it must come back unchanged and its origin is
    // told by the response alone. A record gets three members added, and the comparison is on the
    // whole object, so a further or absent one fails.
    if (cachedBody.isArray()) {
        QCOMPARE(r.response().data, cachedBody);
    } else {
        QJsonObject expected = cachedBody.toObject();
        expected.insert(u"_fromOfflineCache"_s, true);
        expected.insert(u"_offlineApproximate"_s, approximate);
        expected.insert(u"_cachedAt"_s, cachedAt);
        QCOMPARE(r.response().data.toObject(), expected);
    }
    // The offline answer is not cached again.
    QCOMPARE(f.layer->offlineCache()->keys(), QStringList{u"/class:{\"limit\":500}"_s});
}

// With no entry for the endpoint the network error itself reaches the caller, and the school store
// still switches to offline mode.
void ApiClientTest::offlineWithoutCacheFails()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    const ApiResult r = finish(f.layer->apiClient()->get(u"/never"_s));
    QVERIFY(!r.ok());
    QVERIFY(r.error().isNetworkFailure());
    QCOMPARE(r.error().code, u"ERR_NETWORK"_s);
    QVERIFY(f.layer->schoolStore()->isOfflineMode());
}

void ApiClientTest::offlineWriteFailsAndSwitchesModeOn()
{
    DataFixture f;
    bool online = true;
    f.transport.setHandler([&online](const auto &c) {
        return online ? ScriptedTransport::ok(c, obj({{u"x"_s, 1}})) : ScriptedTransport::network(c);
    });
    // Stores a copy under the very path the write will use, so the failure below shows that a POST
    // is not answered from the cache.
    QVERIFY(finish(f.layer->apiClient()->get(u"/student/create"_s)).ok());
    online = false;
    const ApiResult r = finish(f.layer->apiClient()->post(u"/student/create"_s, QJsonValue(obj({{u"a"_s, 1}}))));
    QVERIFY(!r.ok());
    // A network failure carries no response, which sets it apart from a refusal by the service.
    QVERIFY(!r.error().response);
    QVERIFY(f.layer->schoolStore()->isOfflineMode());
}

void ApiClientTest::firstSuccessSwitchesModeOff()
{
    DataFixture f;
    int status = 0;
    f.transport.setHandler([&status](const auto &c) {
        // A status of 0 stands for no network at all; other values are sent as an answer with that
        // status.
        return status == 0 ? ScriptedTransport::network(c) : ScriptedTransport::http(c, status, QJsonObject());
    });
    SchoolStore *school = f.layer->schoolStore();
    QSignalSpy flips(school, &SchoolStore::offlineModeChanged);
    QVERIFY(!finish(f.layer->apiClient()->get(u"/a"_s)).ok());
    QVERIFY(school->isOfflineMode());
    status = 404; // a refusal is an answer, but not a success: the mode stays
    QVERIFY(!finish(f.layer->apiClient()->get(u"/a"_s)).ok());
    QVERIFY(school->isOfflineMode());
    status = 200;
    QVERIFY(finish(f.layer->apiClient()->get(u"/a"_s)).ok());
    QVERIFY(!school->isOfflineMode());
    // One change on and one off. The 404 in between adds none, so the signal marks real changes
    // and not each request.
    QCOMPARE(flips.size(), 2);
}

// The two clients have different default limits, 15 seconds and 10 seconds, and a limit given with
// the request takes the place of the default.
void ApiClientTest::timeoutsOfTheTwoInstances()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    QVERIFY(finish(f.layer->apiClient()->get(u"/a"_s)).ok());
    QVERIFY(finish(f.layer->plainClient()->get(u"/a"_s)).ok());
    RequestOptions probe;
    probe.timeoutMs = 6000;
    QVERIFY(finish(f.layer->plainClient()->get(u"/test"_s, probe)).ok());
    QCOMPARE(f.transport.calls()[0].timeoutMs, 15000);
    QCOMPARE(f.transport.calls()[1].timeoutMs, 10000);
    QCOMPARE(f.transport.calls()[2].timeoutMs, 6000);
}

void ApiClientTest::uploadIsOneFilePart()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, obj({{u"url"_s, u"u"_s}})); });
    QVERIFY(finish(f.layer->apiClient()->upload(u"logo.png"_s, QByteArray("PNG"), u"image/png"_s)).ok());
    const auto &c = f.transport.calls().first();
    QCOMPARE(c.request.url, ApiClient::kUploadPath);
    QCOMPARE(c.request.method, u"POST"_s);
    // The check comes before std::get, which would throw if the body were of another kind.
    QVERIFY(c.request.data && std::holds_alternative<MultipartForm>(*c.request.data));
    const MultipartForm &form = std::get<MultipartForm>(*c.request.data);
    QCOMPARE(form.parts.size(), 1);
    QCOMPARE(form.parts[0].name, u"file"_s);
    QCOMPARE(form.parts[0].fileName, u"logo.png"_s);
}

QTEST_GUILESS_MAIN(ApiClientTest)
#include "ApiClientTest.moc"
