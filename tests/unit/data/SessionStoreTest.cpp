/*
 * Drives SessionStore through login, restore, logout, the demo session, password change and role
 * checks, with a scripted transport in place of the service. Each test builds its own DataFixture,
 * and those that expect requests install a handler before the first one is sent. finish() runs a
 * returned task to its end, so the checks after it see the settled result. Outcomes are compared
 * in up to three places: the state in memory, the secure storage keys and the requests the
 * transport recorded. The log capture at file scope is shared state, used by the one test that
 * searches the log for tokens.
 */
#include "DataFixture.h"

#include "data/ApiClient.h"
#include "data/LocalStorage.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"
#include "data/SecureStorage.h"
#include "data/SessionStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Text that is not JSON, or whose top level is not an object, gives an empty object, so a
// comparison with a filled record fails instead of crashing.
QJsonObject parseObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Goes to secure storage itself and not to the session's state, so a test can tell what was
// persisted from what is only held in memory. The tests read an empty optional as "key not
// stored".
std::optional<QString> stored(DataFixture &f, const QString &key)
{
    return finish(f.layer->secureStorage()->get(key));
}

// Answers the login with `loginBody`, everything else with an empty record.
void answerLogin(DataFixture &f, const QJsonObject &loginBody, int status = 200)
{
    // Both values are captured by copy because the handler runs later, when a request is sent,
    // after this function has returned. A status of 0 stands for no answer at all, 200 for
    // success, and another number, such as 401, for a refusal that carries loginBody as its body.
    f.transport.setHandler([loginBody, status](const ScriptedTransport::Call &c) {
        if (c.request.url == u"/staff/login"_s)
            return status == 0     ? ScriptedTransport::network(c)
                   : status == 200 ? ScriptedTransport::ok(c, loginBody)
                                   : ScriptedTransport::http(c, status, loginBody);
        // A login can set off further requests, such as the settings fetch when its body has no
        // noOfCa, so other paths need an answer too.
        return ScriptedTransport::ok(c, QJsonObject());
    });
}

// A Qt message handler is a plain function pointer and cannot capture anything, so the collected
// lines and the replaced handler have to live at file scope.
QStringList g_logged;
QtMessageHandler g_previous = nullptr;
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_logged.append(message);
    // Forwarding keeps the test framework's own output working. The pointer stays null until
    // qInstallMessageHandler has returned, so a message arriving in that moment is collected but
    // not passed on.
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with the _data suffix has
// set up, and runs the remaining slots once.
class SessionStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginPayloads_data();
    void loginPayloads();
    void columnCount_data();
    void columnCount();
    void loginFailures_data();
    void loginFailures();
    void tokensAreNeverLogged();
    void restore_data();
    void restore();
    void restoreOfCorruptProfile();
    void logoutOnline();
    void logoutOffline();
    void demoSession();
    void passwordChange();
    void tokensChangeInMemoryFirst();
    void rolesAndFeatures();
};

// Each row pairs a login answer with the session it must produce. Together they fix the accepted
// shapes: token or accessToken, refresh_token or refreshToken, a payload under "data" or the body
// itself, and a profile under staffMember, under user, or the payload as a whole.
// profileHoldsToken is true just for that last case, because the stored profile is then the very
// object that carries the token.
void SessionStoreTest::loginPayloads_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("mustChange");
    QTest::addColumn<bool>("profileHoldsToken");

    const QJsonObject ada{{u"firstName"_s, u"Ada"_s}, {u"surname"_s, u"Obi"_s}, {u"staffType"_s, u"teacher"_s}};
    // The missing otherName leaves its separators behind: "Ada", a space, nothing, a space, "Obi"
    // gives two spaces in a row.
    QTest::newRow("wrapped, staffMember, two spaces without otherName")
        << QJsonObject{{u"data"_s,
                        QJsonObject{{u"token"_s, u"a1"_s}, {u"refresh_token"_s, u"r1"_s}, {u"staffMember"_s, ada}}}}
        << u"a1"_s << u"r1"_s << u"Ada  Obi"_s << false << false;
    // A ready-made name wins over the separate parts, so firstName "X" must not show up.
    QTest::newRow("bare, accessToken, refreshToken, user with name")
        << QJsonObject{{u"accessToken"_s, u"a2"_s},
                       {u"refreshToken"_s, u"r2"_s},
                       {u"user"_s, QJsonObject{{u"name"_s, u"Mrs Bello"_s}, {u"firstName"_s, u"X"_s}}}}
        << u"a2"_s << u"r2"_s << u"Mrs Bello"_s << false << false;
    // Three fallbacks in one row: the payload serves as the profile, the e-mail address serves as
    // the name, and the access token is stored as the refresh token too, which is why a3 is
    // expected twice.
    QTest::newRow("payload is the profile, no refresh token")
        << QJsonObject{{u"data"_s, QJsonObject{{u"token"_s, u"a3"_s}, {u"email"_s, u"e@school.test"_s}}}} << u"a3"_s
        << u"a3"_s << u"e@school.test"_s << false << true;
    // With no name, name part or e-mail address to use, the fixed text "Staff Member" is the last
    // resort.
    QTest::newRow("nothing to name") << QJsonObject{{u"token"_s, u"a4"_s},
                                                    {u"staffMember"_s, QJsonObject{{u"staffType"_s, u"teacher"_s}}}}
                                     << u"a4"_s << u"a4"_s << u"Staff Member"_s << false << false;
    QTest::newRow("all three name parts")
        << QJsonObject{{u"token"_s, u"a5"_s},
                       {u"staffMember"_s,
                        QJsonObject{{u"firstName"_s, u"A"_s}, {u"otherName"_s, u"B"_s}, {u"surname"_s, u"C"_s}}}}
        << u"a5"_s << u"a5"_s << u"A B C"_s << false << false;
    // A false in the payload is an answer, not a gap. Testing the value for truth instead of
    // presence would fall through to the profile and wrongly demand a new password.
    QTest::newRow("payload false wins over profile true")
        << QJsonObject{{u"token"_s, u"a6"_s},
                       {u"passwordUpdateRequired"_s, false},
                       {u"staffMember"_s, QJsonObject{{u"passwordUpdateRequired"_s, true}}}}
        << u"a6"_s << u"a6"_s << u"Staff Member"_s << false << false;
    QTest::newRow("profile true") << QJsonObject{{u"token"_s, u"a7"_s},
                                                 {u"staffMember"_s, QJsonObject{{u"passwordUpdateRequired"_s, true}}}}
                                  << u"a7"_s << u"a7"_s << u"Staff Member"_s << true << false;
    // A null "data" does not count as a wrapper, so the token is read from the body. There is no
    // staffMember or user either, so the same body becomes the profile and keeps its token key.
    QTest::newRow("data falsy: the body is the payload")
        << QJsonObject{{u"data"_s, QJsonValue::Null}, {u"token"_s, u"a8"_s}, {u"passwordUpdateRequired"_s, true}}
        << u"a8"_s << u"a8"_s << u"Staff Member"_s << true << true;
}

// Runs one row through login() and follows it from the request on the transport, through the state
// in memory, to the three stored keys.
void SessionStoreTest::loginPayloads()
{
    QFETCH(QJsonObject, body);
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    QFETCH(QString, name);
    QFETCH(bool, mustChange);
    QFETCH(bool, profileHoldsToken);
    DataFixture f;
    answerLogin(f, body);
    SessionStore *s = f.layer->sessionStore();
    const LoginResult r = finish(s->login(u"e@school.test"_s, u" pw "_s));
    QVERIFY(r.ok());
    QCOMPARE(r.payload(), json::payload(body));

    const auto login = f.transport.callsTo(u"/staff/login"_s);
    QCOMPARE(login.size(), 1);
    // The password must arrive with its surrounding spaces: " pw " and "pw" are different
    // passwords, so trimming would lock out whoever chose the first.
    QCOMPARE(std::get<QJsonValue>(*login[0].request.data).toObject(),
             (QJsonObject{{u"email"_s, u"e@school.test"_s}, {u"password"_s, u" pw "_s}}));
    QVERIFY(login[0].request.header(u"Authorization"_s).isEmpty());

    QVERIFY(s->isAuthenticated());
    QVERIFY(!s->state().isLoading);
    QVERIFY(!s->state().error);
    QCOMPARE(s->accessToken(), access);
    QCOMPARE(s->refreshToken(), refresh);
    QCOMPARE(s->state().user->value(u"name"_s).toString(), name);
    // Comparing JSON values also proves that the key is there. A missing key reads as undefined,
    // which differs from false, so rows expecting false fail if the flag is left out.
    QCOMPARE(s->state().user->value(u"passwordUpdateRequired"_s), QJsonValue(mustChange));

    QCOMPARE(stored(f, SessionStore::kAccessTokenKey), access);
    QCOMPARE(stored(f, SessionStore::kRefreshTokenKey), refresh);
    const QJsonObject profile = parseObject(*stored(f, SessionStore::kStaffMemberKey));
    // The stored text and the user in memory must be the same record, because initAuth() rebuilds
    // the user from that text at the next start.
    QCOMPARE(profile, *s->state().user);
    QCOMPARE(profile.contains(u"token"_s), profileHoldsToken);
}

// Rows cover the places where noOfCa may be found: the payload, the profile, the profile's
// schoolSettings, and the payload's schoolSettings and examSettings. Of the numbers tried, 2 and 3
// are kept, while 0, 1 and 4 all become 2.
void SessionStoreTest::columnCount_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("logged"); // the shown number, or "" when none was found
    const QJsonObject start{{u"token"_s, u"t"_s}};
    // Works on a copy of the token-only body, so one row's key cannot leak into the next. The
    // token has to stay, since an answer without an access token is a failed login.
    auto with = [&start](const QString &k, const QJsonValue &v) {
        QJsonObject o = start;
        o.insert(k, v);
        return o;
    };
    QTest::newRow("text 3") << with(u"noOfCa"_s, u"3"_s) << 3 << u"3"_s;
    // The log shows the number as found and the store holds the corrected one: 4 is logged as "4"
    // but gives 2, not 3.
    QTest::newRow("4 clamps") << with(u"noOfCa"_s, 4) << 2 << u"4"_s;
    QTest::newRow("1 clamps") << with(u"noOfCa"_s, 1) << 2 << u"1"_s;
    // Zero counts as found. It is logged as "0" and corrected to 2, and no settings request
    // follows.
    QTest::newRow("0 clamps") << with(u"noOfCa"_s, 0) << 2 << u"0"_s;
    QTest::newRow("profile") << with(u"staffMember"_s, QJsonObject{{u"noOfCa"_s, 3}}) << 3 << u"3"_s;
    QTest::newRow("profile settings") << with(u"staffMember"_s,
                                              QJsonObject{{u"schoolSettings"_s, QJsonObject{{u"noOfCa"_s, 3}}}})
                                      << 3 << u"3"_s;
    QTest::newRow("payload settings") << with(u"schoolSettings"_s, QJsonObject{{u"noOfCa"_s, 3}}) << 3 << u"3"_s;
    QTest::newRow("exam settings") << with(u"examSettings"_s, QJsonObject{{u"noOfCa"_s, 3}}) << 3 << u"3"_s;
    QJsonObject order = with(u"noOfCa"_s, 2);
    // Two places disagree here, 2 in the payload and 3 in examSettings; the payload's own value
    // must win.
    order.insert(u"examSettings"_s, QJsonObject{{u"noOfCa"_s, 3}});
    QTest::newRow("payload first") << order << 2 << u"2"_s;
    QTest::newRow("absent: fetched") << start << 3 << QString();
}

// Checks the resolved count together with the way it was reached: from the login answer alone, or
// through one request to /school-settings when the answer has no count.
void SessionStoreTest::columnCount()
{
    QFETCH(QJsonObject, body);
    QFETCH(int, expected);
    QFETCH(QString, logged);
    DataFixture f;
    f.transport.setHandler([body](const ScriptedTransport::Call &c) {
        if (c.request.url == u"/staff/login"_s)
            return ScriptedTransport::ok(c, body);
        // The fetched value is 3 because 2 is what out-of-range numbers turn into; ending at 3
        // shows that the fetched settings were really applied.
        if (c.request.url == u"/school-settings"_s)
            return ScriptedTransport::ok(c, QJsonObject{{u"data"_s, QJsonObject{{u"noOfCa"_s, 3}}}});
        return ScriptedTransport::http(c, 404);
    });
    // ignoreMessage() also asserts: Qt Test fails the row if an announced message does not come.
    // The calls must stand before login(), and the texts differ by branch, so they prove which
    // route was taken.
    if (logged.isEmpty()) {
        QTest::ignoreMessage(QtInfoMsg, "[authStore] noOfCa not present on login response; fetching from "
                                        "/school-settings & /exam-settings API...");
        QTest::ignoreMessage(QtInfoMsg, "[schoolStore] Loaded school settings: noOfCa = 3");
    } else {
        QTest::ignoreMessage(QtInfoMsg,
                             qPrintable(u"[authStore] Resolved noOfCa = %1 from login response"_s.arg(logged)));
    }
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"^\\[authStore\\] Successfully logged in as: "_s));
    QVERIFY(finish(f.layer->sessionStore()->login(u"e"_s, u"p"_s)).ok());
    // Polls while events keep running, so the row passes whether the settings answer arrives
    // before or after login() returns. The request count below is read only once the value is
    // there.
    QTRY_COMPARE(f.layer->schoolStore()->noOfCa(), expected);
    QCOMPARE(f.transport.callsTo(u"/school-settings"_s).size(), logged.isEmpty() ? 1 : 0);
}

void SessionStoreTest::loginFailures_data()
{
    QTest::addColumn<int>("status"); // 0: no answer
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("error");
    QTest::newRow("refused with message")
        << 401 << QJsonObject{{u"message"_s, u"Invalid email or password"_s}} << u"Invalid email or password"_s;
    QTest::newRow("refused without message") << 500 << QJsonObject() << u"Request failed with status code 500"_s;
    QTest::newRow("no answer") << 0 << QJsonObject() << u"Network Error"_s;
    // A 200 is not enough. Without an access token the login fails, a lone refresh token does not
    // help, and the service's "Login successful" must give way to the fixed text.
    QTest::newRow("answer without access token")
        << 200
        << QJsonObject{{u"message"_s, u"Login successful"_s}, {u"data"_s, QJsonObject{{u"refresh_token"_s, u"r"_s}}}}
        << u"Login failed. Please check credentials."_s;
}

// A failed login must leave an error to show and nothing else: no tokens in memory, no stored keys
// and no loading flag left on.
void SessionStoreTest::loginFailures()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, body);
    QFETCH(QString, error);
    DataFixture f;
    answerLogin(f, body, status);
    SessionStore *s = f.layer->sessionStore();
    QSignalSpy changed(s, &SessionStore::changed);
    const LoginResult r = finish(s->login(u"e"_s, u"p"_s));
    QVERIFY(!r.ok());
    QCOMPARE(s->state().error, error);
    QVERIFY(!s->state().isLoading);
    QVERIFY(!s->isAuthenticated());
    QVERIFY(!s->accessToken());
    QVERIFY(!stored(f, SessionStore::kAccessTokenKey));
    QVERIFY(!stored(f, SessionStore::kStaffMemberKey));
    // Just the row without an answer is a network failure. A refusal, and a 200 that lacks a
    // token, both prove that the service was reached.
    QCOMPARE(r.error().isNetworkFailure(), status == 0);
    // A lower bound, since one attempt changes the state more than once and additional signals do
    // no harm.
    QVERIFY(changed.size() >= 2);
    s->clearError();
    QVERIFY(!s->state().error);
}

// Takes the session through the paths that handle tokens: login, a request refused with 401, the
// renewal, the repeat that gets no answer, and a restore. Both tokens contain "secret", and the
// renewed one is built from the old, so one search covers all three.
void SessionStoreTest::tokensAreNeverLogged()
{
    DataFixture f;
    const QString access = u"access-secret-7f3a"_s;
    const QString refresh = u"refresh-secret-91bc"_s;
    f.transport.setHandler([&](const ScriptedTransport::Call &c) {
        if (c.request.url == u"/staff/login"_s)
            return ScriptedTransport::ok(
                c, QJsonObject{{u"token"_s, access}, {u"refresh_token"_s, refresh}, {u"staffType"_s, u"director"_s}});
        if (c.request.url == ApiClient::kRefreshPath)
            return ScriptedTransport::ok(c, QJsonObject{{u"token"_s, access + u"-2"_s}});
        // The "-2" ending marks the renewed token. Requests carrying it get no answer, so the
        // failure path is logged as well; the first token falls through to the 401 below, which is
        // what forces the renewal.
        if (c.request.header(u"Authorization"_s).endsWith(u"-2"_s))
            return ScriptedTransport::network(c);
        return ScriptedTransport::http(c, 401);
    });
    g_logged.clear();
    g_previous = qInstallMessageHandler(capture);
    QVERIFY(finish(f.layer->sessionStore()->login(u"e"_s, u"p"_s)).ok());
    finish(f.layer->apiClient()->get(u"/student"_s));
    finish(f.layer->sessionStore()->initAuth());
    // The former handler returns before the list is read, so no new line can be appended while the
    // loop walks it.
    qInstallMessageHandler(g_previous);
    QVERIFY(f.layer->sessionStore()->isAuthenticated());
    // With nothing captured the loop below would pass without having checked a single line.
    QVERIFY(!g_logged.isEmpty());
    for (const QString &line : std::as_const(g_logged)) {
        QVERIFY2(!line.contains(u"secret"_s), qPrintable(line));
    }
}

// A session comes back only when both the access token and the profile are stored. The refresh
// token is optional, and neither of the other two is enough alone.
void SessionStoreTest::restore_data()
{
    QTest::addColumn<QString>("access"); // "" : not stored
    QTest::addColumn<QString>("refresh");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("restored");
    const QString p = u"{\"name\":\"Mr Ade\",\"staffType\":\"principal\"}"_s;
    QTest::newRow("all three") << u"a"_s << u"r"_s << p << true;
    QTest::newRow("no refresh token") << u"a"_s << QString() << p << true;
    QTest::newRow("token without profile") << u"a"_s << u"r"_s << QString() << false;
    QTest::newRow("profile without token") << QString() << u"r"_s << p << false;
    QTest::newRow("nothing") << QString() << QString() << QString() << false;
}

void SessionStoreTest::restore()
{
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    QFETCH(QString, profile);
    QFETCH(bool, restored);
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    SecureStorage *secure = f.layer->secureStorage();
    // An empty column means the key is left out altogether, which is not the same as storing an
    // empty string.
    if (!access.isEmpty())
        finish(secure->set(SessionStore::kAccessTokenKey, access));
    if (!refresh.isEmpty())
        finish(secure->set(SessionStore::kRefreshTokenKey, refresh));
    if (!profile.isEmpty())
        finish(secure->set(SessionStore::kStaffMemberKey, profile));
    SessionStore *s = f.layer->sessionStore();
    QVERIFY(!s->state().isAuthReady);
    finish(s->initAuth());
    // isAuthReady says that the check of the stored session is over, not that somebody is signed
    // in, so it must turn true for the rows without a session too.
    QVERIFY(s->state().isAuthReady);
    QCOMPARE(s->isAuthenticated(), restored);
    if (restored) {
        QCOMPARE(s->accessToken(), access);
        QCOMPARE(s->refreshToken().has_value(), !refresh.isEmpty());
        QCOMPARE(s->state().user->value(u"name"_s).toString(), u"Mr Ade"_s);
        // A restored session asks for the school settings once. The wait allows that request to go
        // out after initAuth() has returned.
        QTRY_COMPARE(f.transport.callsTo(u"/school-settings"_s).size(), 1);
    } else {
        QVERIFY(!s->state().user);
        QVERIFY(f.transport.calls().isEmpty());
    }
}

// An unreadable profile must not block the start: the session is reported ready but signed out,
// with a warning. The stored keys stay exactly as they were, so a failed restore destroys nothing.
void SessionStoreTest::restoreOfCorruptProfile()
{
    DataFixture f;
    finish(f.layer->secureStorage()->set(SessionStore::kAccessTokenKey, u"a"_s));
    finish(f.layer->secureStorage()->set(SessionStore::kStaffMemberKey, u"{broken"_s));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^\\[authStore\\] Failed to restore session from secure storage: "_s));
    finish(f.layer->sessionStore()->initAuth());
    QVERIFY(f.layer->sessionStore()->state().isAuthReady);
    QVERIFY(!f.layer->sessionStore()->isAuthenticated());
    QCOMPARE(stored(f, SessionStore::kStaffMemberKey), u"{broken"_s);
    QCOMPARE(stored(f, SessionStore::kAccessTokenKey), u"a"_s);
}

// Leaves something in each store, queues a change while the network is down, comes back online and
// logs out. The queued change must reach the service before the queue is emptied, and after that
// the stored traces of the session are gone.
void SessionStoreTest::logoutOnline()
{
    DataFixture f;
    // Having noOfCa in the answer spares the settings fetch, and 3 lets the check after logout
    // tell a kept value from the usual 2.
    answerLogin(f, QJsonObject{{u"token"_s, u"t"_s}, {u"noOfCa"_s, 3}});
    SessionStore *s = f.layer->sessionStore();
    finish(s->initAuth());
    QVERIFY(finish(s->login(u"e"_s, u"p"_s)).ok());
    f.layer->offlineCache()->put(u"/student:{}"_s, QJsonArray{1}, u"/student"_s);
    f.layer->localStorage()->setItem(OfflineCache::kLegacyPrefix + u"x"_s, u"{}"_s);
    f.layer->schoolStore()->setClasses(QJsonArray{u"JSS1"_s});

    f.transport.setHandler([](const ScriptedTransport::Call &c) {
        return c.request.url == u"/refused"_s ? ScriptedTransport::http(c, 422) : ScriptedTransport::network(c);
    });
    // A write that gets no answer is not lost: run() reports it as pending and keeps it in the
    // queue for a later push.
    MutationDescriptor d;
    d.method = u"POST"_s;
    d.path = u"/queued"_s;
    QVERIFY(finish(f.layer->mutationQueue()->run(d)).outcome().pending);
    // A write without an answer switches the store to offline mode, and logout sends nothing in
    // that mode, so it has to be switched off here for the push to happen.
    f.layer->schoolStore()->setOfflineMode(false);
    f.transport.clearCalls();
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });

    finish(s->logout());
    QCOMPARE(f.transport.callsTo(u"/queued"_s).size(), 1); // pushed before the queue was emptied
    QVERIFY(f.layer->mutationQueue()->mutations().isEmpty());
    QVERIFY(!stored(f, SessionStore::kAccessTokenKey));
    QVERIFY(!stored(f, SessionStore::kRefreshTokenKey));
    QVERIFY(!stored(f, SessionStore::kStaffMemberKey));
    QCOMPARE(f.layer->offlineCache()->size(), 0);
    QVERIFY(f.layer->localStorage()->keysWithPrefix(OfflineCache::kLegacyPrefix).isEmpty());
    // Logout removes the school store's saved copy but does not reset the live object, as the next
    // two checks show.
    QVERIFY(!f.layer->localStorage()->getItem(SchoolStore::kStorageKey));
    QCOMPARE(f.layer->schoolStore()->state().classes, QJsonArray{u"JSS1"_s}); // memory stays
    QCOMPARE(f.layer->schoolStore()->noOfCa(), 3);
    QVERIFY(!s->isAuthenticated());
    QVERIFY(!s->state().user);
    QVERIFY(!s->accessToken());
    QVERIFY(!s->refreshToken());
    QVERIFY(s->state().isAuthReady);
}

// Offline, logout does not try to push: it sends no request and drops the queued change. The demo
// login gives a session without needing the network.
void SessionStoreTest::logoutOffline()
{
    DataFixture f;
    finish(f.layer->sessionStore()->demoLogin());
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    MutationDescriptor d;
    d.method = u"POST"_s;
    d.path = u"/queued"_s;
    QVERIFY(finish(f.layer->mutationQueue()->run(d)).outcome().pending);
    QVERIFY(f.layer->schoolStore()->isOfflineMode());
    f.transport.clearCalls();
    finish(f.layer->sessionStore()->logout());
    QVERIFY(f.transport.calls().isEmpty());
    QVERIFY(f.layer->mutationQueue()->mutations().isEmpty());
    QVERIFY(!f.layer->sessionStore()->isAuthenticated());
    f.reopen();
    // Checked again after reopen(), because emptying just the list in memory would let the change
    // come back.
    QVERIFY(f.layer->mutationQueue()->mutations().isEmpty());
}

void SessionStoreTest::demoSession()
{
    DataFixture f;
    // Set before the demo login, whose profile has no noOfCa: the count already in the store must
    // survive instead of being reset or fetched.
    f.layer->schoolStore()->setNoOfCa(3);
    SessionStore *s = f.layer->sessionStore();
    finish(s->demoLogin());
    QVERIFY(f.transport.calls().isEmpty());
    QVERIFY(s->isAuthenticated());
    QVERIFY(!s->state().isLoading);
    // Lower-case words joined by hyphens, two words at least: "a-b" matches, while "a", "A-b" and
    // "a-1" do not.
    const QRegularExpression form(u"^[a-z]+(-[a-z]+)+$"_s);
    QCOMPARE(SessionStore::kDemoAccessToken.size(), 25);
    QCOMPARE(SessionStore::kDemoRefreshToken.size(), 26);
    QVERIFY(form.match(SessionStore::kDemoAccessToken).hasMatch());
    QVERIFY(form.match(SessionStore::kDemoRefreshToken).hasMatch());
    QCOMPARE(s->accessToken(), SessionStore::kDemoAccessToken);
    QCOMPARE(stored(f, SessionStore::kRefreshTokenKey), SessionStore::kDemoRefreshToken);

    const QJsonObject user = *s->state().user;
    QCOMPARE(user.value(u"_id"_s).toString(), u"director-demo-1"_s);
    QCOMPARE(user.value(u"staffType"_s).toString(), u"director"_s);
    QCOMPARE(user.value(u"school"_s).toObject().value(u"_id"_s).toString(), u"school-101"_s);
    QCOMPARE(user.value(u"school"_s).toObject().value(u"schoolName"_s).toString(), u"Korvex Demonstration Academy"_s);
    QCOMPARE(user.value(u"features"_s).toArray(), (QJsonArray{u"students"_s, u"fees"_s, u"results"_s, u"timetable"_s,
                                                              u"expenses"_s, u"branches"_s, u"settings"_s}));
    // These keys must be absent, not merely false or empty.
    QVERIFY(!user.contains(u"passwordUpdateRequired"_s));
    QVERIFY(!user.contains(u"permissions"_s));
    QVERIFY(!user.contains(u"noOfCa"_s));
    QVERIFY(!user.value(u"name"_s).toString().isEmpty());
    QCOMPARE(parseObject(*stored(f, SessionStore::kStaffMemberKey)), user);
    QCOMPARE(f.layer->schoolStore()->noOfCa(), 3);
}

// The flag that demands a new password may be cleared only by an accepted change. A refusal comes
// first and must leave it true; the success after it must clear it in memory and in storage.
void SessionStoreTest::passwordChange()
{
    DataFixture f;
    answerLogin(f, QJsonObject{{u"token"_s, u"t"_s}, {u"noOfCa"_s, 2}, {u"passwordUpdateRequired"_s, true}});
    SessionStore *s = f.layer->sessionStore();
    QVERIFY(finish(s->login(u"e"_s, u"p"_s)).ok());

    f.transport.setHandler([](const auto &c) {
        return ScriptedTransport::http(c, 400, QJsonObject{{u"message"_s, u"Wrong"_s}});
    });
    const ApiResult refused = finish(s->completePasswordUpdate(u"old"_s, u"new"_s));
    QCOMPARE(refused.error().serviceMessage(), u"Wrong"_s);
    QCOMPARE(s->state().user->value(u"passwordUpdateRequired"_s), QJsonValue(true));

    // Login and the refused attempt are already recorded, so the list is cleared to make the first
    // call the accepted one.
    f.transport.clearCalls();
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    QVERIFY(finish(s->completePasswordUpdate(u"old"_s, u"new"_s)).ok());
    // This refers into the transport's own list, so no request may be sent and the list may not be
    // cleared while it is in use.
    const auto &call = f.transport.calls().first();
    QCOMPARE(call.request.method, u"PUT"_s);
    QCOMPARE(call.request.url, u"/staff/update-password"_s);
    QCOMPARE(std::get<QJsonValue>(*call.request.data).toObject(),
             (QJsonObject{{u"currentPassword"_s, u"old"_s}, {u"newPassword"_s, u"new"_s}}));
    QCOMPARE(call.request.header(u"Authorization"_s), u"Bearer t"_s);
    QCOMPARE(s->state().user->value(u"passwordUpdateRequired"_s), QJsonValue(false));
    QCOMPARE(parseObject(*stored(f, SessionStore::kStaffMemberKey)).value(u"passwordUpdateRequired"_s),
             QJsonValue(false));
    QCOMPARE(s->accessToken(), u"t"_s);
}

// A QCoro task starts running when it is called, so the new tokens must be readable before the
// write to secure storage has been awaited. Whoever reads the token in between then gets the new
// one.
void SessionStoreTest::tokensChangeInMemoryFirst()
{
    DataFixture f;
    SessionStore *s = f.layer->sessionStore();
    auto writing = s->setTokens(u"n1"_s, u"n2"_s);
    QCOMPARE(s->accessToken(), u"n1"_s);
    QCOMPARE(s->refreshToken(), u"n2"_s);
    // A task can only be moved, and finishing it before the storage checks makes sure that both
    // writes are done.
    finish(std::move(writing));
    QCOMPARE(stored(f, SessionStore::kAccessTokenKey), u"n1"_s);
    QCOMPARE(stored(f, SessionStore::kRefreshTokenKey), u"n2"_s);
}

// Roles match without regard to case, and one hit in the list is enough; an empty list matches
// nobody. Feature names must match exactly, so "Fees" fails where "fees" passes. Without a user
// both answers are false.
void SessionStoreTest::rolesAndFeatures()
{
    DataFixture f;
    SessionStore *s = f.layer->sessionStore();
    QVERIFY(!s->hasRole({u"director"_s}));
    QVERIFY(!s->hasFeature(u"fees"_s));
    finish(s->demoLogin());
    QVERIFY(s->hasRole({u"Teacher"_s, u"DIRECTOR"_s}));
    QVERIFY(!s->hasRole({u"teacher"_s}));
    QVERIFY(!s->hasRole({}));
    QVERIFY(s->hasFeature(u"fees"_s));
    QVERIFY(!s->hasFeature(u"Fees"_s));
    QVERIFY(!s->hasFeature(u"inventory"_s));
}

// The delayed answers need an event loop but no window, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(SessionStoreTest)
#include "SessionStoreTest.moc"
