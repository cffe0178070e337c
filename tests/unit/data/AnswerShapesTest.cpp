// Answers of the wrong shape for the screen that reads them are refused as unreadable: not stored
// for offline use, not served offline from a copy an earlier version kept, and never shown as
// zeros. Answers of the right shape pass and are kept as before.
#include "DataFixture.h"

#include "data/AnswerShapes.h"
#include "data/ApiClient.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Tries the text as an array first and falls back to an object. Malformed text ends as an empty
// object without a complaint, so a typing mistake in a row's body turns it into the {} case.
QJsonValue parsed(const char *text)
{
    return QJsonDocument::fromJson(text).isArray() ? QJsonValue(QJsonDocument::fromJson(text).array())
                                                   : QJsonValue(QJsonDocument::fromJson(text).object());
}

} // namespace

// Puts answers through a scripted transport and follows each one from the client to the offline
// cache and back. Each _data slot feeds the slot of the same name one row at a time, and each row
// builds its own DataFixture, so nothing cached by one row reaches the next. The last test goes
// one level up and checks what the dashboard's store makes of a refused answer.
class AnswerShapesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wrongShapesAreRefused_data();
    void wrongShapesAreRefused();
    void rightShapesPass_data();
    void rightShapesPass();
    void theOverviewIsNeverZeros();
};

// Crosses ten paths with four bodies and leaves out two pairs, which gives 38 rows; the five rows
// added by hand bring it to 43.
void AnswerShapesTest::wrongShapesAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("body");
    const QList<QPair<const char *, const char *>> wrong{
        {"a list of records", R"([{"summary":1}])"},
        {"data null", R"({"data":null})"},
        {"only a message", R"({"message":"ok"})"},
        {"an empty object", R"({})"},
    };
    const QStringList paths{u"/schools/dashboard/overview"_s,
                            u"/student"_s,
                            u"/session"_s,
                            u"/staff"_s,
                            u"/class"_s,
                            u"/inventory"_s,
                            u"/notification"_s,
                            u"/payment/get-all-school-fees-transaction"_s,
                            u"/school-settings"_s,
                            u"/subscriptions/check-status"_s};
    // Where the list is the payload itself, a list of records is what the screen reads.
    const QStringList payloadLists{u"/class"_s, u"/payment/get-all-school-fees-transaction"_s};
    // Just the first body starts with '[', so the condition drops that body for the two payload
    // lists and keeps the other three for them.
    for (const QString &path : paths)
        for (const auto &[name, text] : wrong)
            if (!(payloadLists.contains(path) && text[0] == '['))
                QTest::addRow("%s: %s", qPrintable(path), name) << path << parsed(text);
    // The member is there but is not what the screen reads.
    QTest::newRow("overview: summary is a number")
        << u"/schools/dashboard/overview"_s << parsed(R"({"data":{"summary":0}})");
    QTest::newRow("students: a record in place of the list") << u"/student"_s << parsed(R"({"students":{"a":1}})");
    QTest::newRow("classes: a record where the list belongs") << u"/class"_s << parsed(R"({"data":{"name":"JSS 1"}})");
    QTest::newRow("inventory: items null") << u"/inventory"_s << parsed(R"({"data":{"items":null}})");
    QTest::newRow("settings: a list where the record belongs")
        << u"/school-settings"_s << parsed(R"({"data":[{"_id":"x"}]})");
}

void AnswerShapesTest::wrongShapesAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, body);
    DataFixture f;
    bool online = true;
    // The handler reads online at each request, so setting the flag later cuts off the same
    // transport without installing another handler.
    f.transport.setHandler(
        [&](const auto &c) { return online ? ScriptedTransport::ok(c, body) : ScriptedTransport::network(c); });
    ApiClient *api = f.layer->apiClient();
    OfflineCache *cache = f.layer->offlineCache();
    const QString key = OfflineCache::keyFor(path, {});

    const ApiResult answer = finish(api->get(path));
    QVERIFY(!answer.ok());
    QVERIFY(isUnreadableAnswer(answer.error()));
    QCOMPARE(answer.error().message, QString::fromUtf8(kUnreadableMessage));
    // An answer came: it is not an outage.
    QVERIFY(!f.layer->schoolStore()->state().isOfflineMode);
    // Both lookups matter: an offline request can be served from its exact key or from the latest
    // entry of the endpoint under other parameters.
    QVERIFY(!cache->getExact(key));
    QVERIFY(!cache->getLatestForEndpoint(path));

    // Offline there is nothing to serve...
    online = false;
    QVERIFY(!finish(api->get(path)).ok());
    // ...not even a copy of that shape that an earlier version stored, after a restart.
    cache->put(key, body, path);
    // put() stores the body without going through the client's check on arrival, so this request
    // exercises the check on reading back. The client is taken from f.layer again; api and cache
    // date from before the reopen and are not used past it.
    f.reopen();
    QVERIFY(!finish(f.layer->apiClient()->get(path)).ok());
}

void AnswerShapesTest::rightShapesPass_data()
{
    // As the service answers them (the sandbox's answers, trimmed).
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("body");
    QTest::newRow("overview") << u"/schools/dashboard/overview"_s
                              << parsed(R"({"data":{"summary":{"totalStudents":4},"analytics":{}},"message":"ok"})");
    QTest::newRow("overview without a wrapper")
        << u"/schools/dashboard/overview"_s << parsed(R"({"summary":{"totalStudents":4}})");
    // An empty list passes: the member has to be a list, not a filled one.
    QTest::newRow("students") << u"/student"_s << parsed(R"({"students":[],"pagination":{"totalPages":1}})");
    QTest::newRow("students wrapped") << u"/student"_s << parsed(R"({"data":{"students":[{"_id":"a"}]}})");
    QTest::newRow("sessions") << u"/session"_s << parsed(R"({"sessions":[{"_id":"s"}],"message":"ok"})");
    QTest::newRow("classes") << u"/class"_s << parsed(R"({"data":[],"message":"ok"})");
    QTest::newRow("classes bare") << u"/class"_s << parsed(R"([{"name":"JSS 1"}])");
    QTest::newRow("inventory") << u"/inventory"_s << parsed(R"({"data":{"items":[],"pagination":{}}})");
    QTest::newRow("notifications") << u"/notification"_s << parsed(R"({"data":{"notifications":[]}})");
    QTest::newRow("settings") << u"/school-settings"_s << parsed(R"({"data":{"_id":"x","noOfCa":2}})");
    QTest::newRow("settings bare") << u"/school-settings"_s << parsed(R"({"_id":"x","noOfCa":2,"message":"ok"})");
    // The same body is refused for /student in the other table. A path below it is not held to the
    // list's shape.
    QTest::newRow("a record by id, not in the table") << u"/student/abc123"_s << parsed(R"({"message":"ok"})");
}

void AnswerShapesTest::rightShapesPass()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, body);
    DataFixture f;
    bool online = true;
    f.transport.setHandler(
        [&](const auto &c) { return online ? ScriptedTransport::ok(c, body) : ScriptedTransport::network(c); });
    const ApiResult answer = finish(f.layer->apiClient()->get(path));
    QVERIFY(answer.ok());
    // The caller gets the body whole, wrapper and message included; the check does not unwrap it.
    QCOMPARE(answer.response().data, body);
    QVERIFY(f.layer->offlineCache()->getExact(OfflineCache::keyFor(path, {})));
    online = false;
    const ApiResult offline = finish(f.layer->apiClient()->get(path));
    QVERIFY(offline.ok());
    QVERIFY(offline.response().fromOfflineCache());
}

void AnswerShapesTest::theOverviewIsNeverZeros()
{
    // The dashboard's store keeps the overview it had and says it could not read the new one.
    DataFixture f;
    // Captured by reference below, so assigning a new body changes what the next fetch receives.
    QJsonValue body = parsed(R"({"data":{"summary":{"totalStudents":412,"totalStaffs":37}}})");
    f.transport.setHandler([&](const auto &c) { return ScriptedTransport::ok(c, body); });
    SchoolStore *store = f.layer->schoolStore();
    finish(store->fetchDashboardOverview());
    QCOMPARE(store->state().dashboardOverview.value(u"summary"_s).toObject().value(u"totalStudents"_s).toInt(), 412);
    for (const char *wrong : {R"([{"summary":1}])", R"({"data":null})", R"({"message":"ok"})"}) {
        body = parsed(wrong);
        finish(store->fetchDashboardOverview());
        // toInt() gives 0 for an absent member, so an overview that had been emptied or
        // overwritten would show here as 0 in place of 412.
        QCOMPARE(store->state().dashboardOverview.value(u"summary"_s).toObject().value(u"totalStudents"_s).toInt(),
                 412);
        QCOMPARE(store->state().dashboardLoadError.value_or(QString()), QString::fromUtf8(kUnreadableMessage));
    }
}

// The guiless main supplies a QCoreApplication, so the asynchronous requests have an event loop
// and no display is needed.
QTEST_GUILESS_MAIN(AnswerShapesTest)
#include "AnswerShapesTest.moc"
