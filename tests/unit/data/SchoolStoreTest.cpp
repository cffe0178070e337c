/*
 * Checks how a SchoolStore holds its state in memory, saves it to LocalStorage as a JSON envelope
 * of a version and a state, and fills it from the service. The storage tests build a store
 * directly on a LocalStorage, while the service tests take it from a DataFixture whose scripted
 * transport gives the answers. Saved text is read when a store is constructed, so a test that
 * needs earlier data must put it in place first. Many writes wait for the event loop, which is why
 * savedState runs the loop before it reads.
 */
#include "DataFixture.h"

#include "data/LocalStorage.h"
#include "data/ManualNetworkMonitor.h"
#include "data/SchoolStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// What is on disk once the changes made so far had their turn to be written.
QJsonObject savedState(LocalStorage &local)
{
    // Queued writes need a turn of the event loop. Without this, a read straight after a setter
    // would find the text from before the change, or none.
    QCoreApplication::processEvents();
    const auto text = local.getItem(SchoolStore::kStorageKey);
    const QJsonObject env = text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
    // A missing item, text that is not JSON, an absent version and a version other than 0 end
    // alike in an empty object, so a test expecting a saved value fails on the comparison.
    return env.value(u"version"_s) == QJsonValue(0) ? env.value(u"state"_s).toObject() : QJsonObject();
}

// Answers /school-settings and /exam-settings as given (a status of 0: no answer).
void answerSettings(DataFixture &f, int schoolStatus, const QJsonValue &schoolBody, int examStatus,
                    const QJsonValue &examBody)
{
    // Everything is captured by value because the handler runs later, when the request is sent,
    // and the arguments of this function are gone by then.
    f.transport.setHandler([=](const ScriptedTransport::Call &c) {
        // Whatever is not /school-settings gets the exam answer, so a test that must rule out the
        // second request has to look at the recorded calls.
        const bool school = c.request.url == u"/school-settings"_s;
        const int status = school ? schoolStatus : examStatus;
        const QJsonValue body = school ? schoolBody : examBody;
        // Tested before the status is used as an HTTP code: 0 becomes a network failure, 200 a
        // good answer, and another number an HTTP error that carries the body.
        if (status == 0)
            return ScriptedTransport::network(c);
        return status == 200 ? ScriptedTransport::ok(c, body) : ScriptedTransport::http(c, status, body);
    });
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class SchoolStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initialState();
    void columnCountInvariant_data();
    void columnCountInvariant();
    void persistedAfterEveryChange();
    void savedFieldsLaidOverInitialValues();
    void unreadableOrOtherVersionIgnored_data();
    void unreadableOrOtherVersionIgnored();
    void offlineModeAtStart_data();
    void offlineModeAtStart();
    void fetchSettingsFromSchoolSettings();
    void fetchSettingsRecordWithoutCountGivesTwo();
    void fetchSettingsFallsBackToExamSettings_data();
    void fetchSettingsFallsBackToExamSettings();
    void dashboardOverview();
    void studentCount();
    void removePersistedKeepsMemory();
    void onlyTheUsersChoiceIsWrittenAtOnce();
};

void SchoolStoreTest::initialState()
{
    LocalStorage local(QString{});
    ManualNetworkMonitor online(true);
    // Locals are destroyed in reverse order, so declaring the store last makes it go before the
    // storage and the monitor it was given pointers to.
    SchoolStore store(&local, &online, nullptr);
    const SchoolStore::State &s = store.state();
    QVERIFY(s.school.isNull());
    QVERIFY(!s.currentSession && !s.currentTerm && !s.lastSyncTime && !s.dashboardLoadError);
    QVERIFY(s.classes.isEmpty());
    QCOMPARE(s.noOfCa, 2);
    QVERIFY(!s.isOfflineMode);
    QVERIFY(s.schoolSettings.isNull() && s.examSettings.isNull());
    const QJsonObject summary = s.dashboardOverview.value(u"summary"_s).toObject();
    // The size is checked before the loop, since a missing summary would have no keys and the loop
    // would then pass without comparing anything.
    QCOMPARE(summary.keys().size(), 6);
    for (const QString &k : summary.keys())
        QCOMPARE(summary.value(k), QJsonValue(0));
    const QJsonObject analytics = s.dashboardOverview.value(u"analytics"_s).toObject();
    // QJsonObject::keys() returns the names sorted, so the expected list has to be in alphabetical
    // order.
    QCOMPARE(analytics.keys(), (QStringList{u"classDistribution"_s, u"expensesByTerm"_s, u"feesByTerm"_s,
                                            u"genderDistribution"_s, u"topStudentsByTerm"_s}));
    QVERIFY(!local.getItem(SchoolStore::kStorageKey)); // nothing is written until something changes
}

void SchoolStoreTest::columnCountInvariant_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("3") << QJsonValue(3) << 3;
    // Text counts as a number when it reads as one, with surrounding spaces and a decimal part of
    // zero accepted.
    QTest::newRow("text 3") << QJsonValue(u"3"_s) << 3;
    QTest::newRow("3.0 text") << QJsonValue(u" 3.0 "_s) << 3;
    // A number out of range falls back to 2; it is not cut down to the nearest allowed value,
    // which would be 3.
    QTest::newRow("4") << QJsonValue(4) << 2;
    QTest::newRow("0") << QJsonValue(0) << 2;
    QTest::newRow("not a number") << QJsonValue(u"three"_s) << 2;
    // QJsonValue tells an undefined value from a null one, so both have a row.
    QTest::newRow("nothing") << QJsonValue(QJsonValue::Undefined) << 2;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 2;
}

void SchoolStoreTest::columnCountInvariant()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, expected);
    LocalStorage local(QString{});
    SchoolStore store(&local, nullptr, nullptr);
    // Starting from 3 makes the fallback visible. With the row "4" the count goes 3, then 2; a
    // store that merely ignored the bad value would stay at 3 and fail.
    store.setNoOfCa(3);
    store.setNoOfCa(value);
    QCOMPARE(store.noOfCa(), expected);
    // What is saved is the normalised number, not the value passed in: the text " 3.0 " is stored
    // as the JSON number 3.
    QCOMPARE(savedState(local).value(u"noOfCa"_s), QJsonValue(expected));
}

void SchoolStoreTest::persistedAfterEveryChange()
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/local-storage.sqlite"_s;
    const QJsonObject school{{u"_id"_s, u"s1"_s}, {u"schoolName"_s, u"Hill Top"_s}};
    const QJsonObject overview{{u"summary"_s, QJsonObject{{u"totalStudents"_s, 12}}}};
    {
        // The block destroys the first store and its storage before the file is opened again, so
        // what is checked below can only have come from disk.
        LocalStorage local(file);
        SchoolStore store(&local, nullptr, nullptr);
        QSignalSpy changed(&store, &SchoolStore::changed);
        store.setSchool(school);
        store.setAcademicPeriod(u"2025/2026"_s, u"First Term"_s);
        store.setClasses(QJsonArray{QJsonObject{{u"_id"_s, u"c1"_s}}});
        store.setLastSyncTime(u"10:42"_s);
        store.setDashboardOverview(overview);
        store.setOfflineMode(true);
        store.setNoOfCa(3);
        // Seven setter calls give seven signals, although setAcademicPeriod changes two fields.
        // They are counted before the event loop runs, so the signal does not wait for the write.
        QCOMPARE(changed.size(), 7);
        // Besides counting the keys of the saved state, this call runs the event loop, so the
        // queued write takes place before the block ends.
        QCOMPARE(savedState(local).size(), 13); // with the owner of the context
    }
    LocalStorage local(file);
    // The monitor says the opposite of the saved flag, so the offline check further down can tell
    // which of the two was used.
    ManualNetworkMonitor online(true);
    SchoolStore store(&local, &online, nullptr);
    const SchoolStore::State &s = store.state();
    QCOMPARE(s.school.toObject(), school);
    QCOMPARE(s.currentSession, u"2025/2026"_s);
    QCOMPARE(s.currentTerm, u"First Term"_s);
    QCOMPARE(s.classes.size(), 1);
    QCOMPARE(s.lastSyncTime, u"10:42"_s);
    QCOMPARE(s.dashboardOverview, overview);
    QVERIFY(s.isOfflineMode); // the saved flag, not the monitor's
    QCOMPARE(s.noOfCa, 3);
}

void SchoolStoreTest::savedFieldsLaidOverInitialValues()
{
    LocalStorage local(QString{});
    // The text must be stored before the store is constructed. The count is saved as the text "3"
    // to show that loading normalises it as setNoOfCa does, and currentSession is left out to show
    // that an absent field keeps its initial value.
    local.setItem(SchoolStore::kStorageKey,
                  u"{\"state\":{\"currentTerm\":\"Second Term\",\"noOfCa\":\"3\","
                  "\"dashboardOverview\":{\"summary\":{\"totalStudents\":5}}},\"version\":0}"_s);
    SchoolStore store(&local, nullptr, nullptr);
    QCOMPARE(store.state().currentTerm, u"Second Term"_s);
    QVERIFY(!store.state().currentSession);
    QCOMPARE(store.noOfCa(), 3);
    // A saved record replaces the initial one whole: no analytics are merged in.
    QCOMPARE(store.state().dashboardOverview, (QJsonObject{{u"summary"_s, QJsonObject{{u"totalStudents"_s, 5}}}}));
}

void SchoolStoreTest::unreadableOrOtherVersionIgnored_data()
{
    QTest::addColumn<QString>("text");
    // The rows with readable JSON carry a count of 3, which differs from the initial 2, so a
    // record accepted by mistake would show.
    QTest::newRow("other version") << u"{\"state\":{\"noOfCa\":3,\"currentTerm\":\"T\"},\"version\":1}"_s;
    QTest::newRow("not JSON") << u"{\"state\":"_s;
    // An absent version is not taken for version 0; the whole record is passed over.
    QTest::newRow("no version") << u"{\"state\":{\"noOfCa\":3}}"_s;
}

void SchoolStoreTest::unreadableOrOtherVersionIgnored()
{
    QFETCH(QString, text);
    LocalStorage local(QString{});
    local.setItem(SchoolStore::kStorageKey, text);
    SchoolStore store(&local, nullptr, nullptr);
    QCOMPARE(store.noOfCa(), 2);
    QVERIFY(!store.state().currentTerm);
}

void SchoolStoreTest::offlineModeAtStart_data()
{
    QTest::addColumn<bool>("systemOnline");
    QTest::addColumn<QString>("saved"); // "" nothing saved
    QTest::addColumn<bool>("offline");
    QTest::newRow("no network, nothing saved") << false << QString() << true;
    QTest::newRow("network, nothing saved") << true << QString() << false;
    // A saved flag wins over the monitor, even when it says online and the system has no network.
    QTest::newRow("no network, saved online")
        << false << u"{\"state\":{\"isOfflineMode\":false},\"version\":0}"_s << false;
    QTest::newRow("network, saved offline") << true << u"{\"state\":{\"isOfflineMode\":true},\"version\":0}"_s << true;
    // A saved record that lacks the flag leaves the decision to the monitor: the state holds just
    // a count, so no network means offline mode.
    QTest::newRow("no network, saved without the flag")
        << false << u"{\"state\":{\"noOfCa\":3},\"version\":0}"_s << true;
}

void SchoolStoreTest::offlineModeAtStart()
{
    QFETCH(bool, systemOnline);
    QFETCH(QString, saved);
    QFETCH(bool, offline);
    LocalStorage local(QString{});
    if (!saved.isEmpty())
        local.setItem(SchoolStore::kStorageKey, saved);
    ManualNetworkMonitor monitor(systemOnline);
    SchoolStore store(&local, &monitor, nullptr);
    QCOMPARE(store.isOfflineMode(), offline);
}

void SchoolStoreTest::fetchSettingsFromSchoolSettings()
{
    DataFixture f;
    const QJsonObject settings{{u"noOfCa"_s, 3}, {u"gradeBands"_s, QJsonArray{u"A"_s}}};
    // The exam answer would succeed as well, so a needless second request would raise no error.
    // The check on callsTo at the end is what catches it.
    answerSettings(f, 200, QJsonObject{{u"data"_s, settings}}, 200, QJsonObject());
    SchoolStore *store = f.layer->schoolStore();
    // Has to be registered before the fetch. Qt Test also fails the case if the announced message
    // never arrives, so this checks the log line as well as hiding it.
    QTest::ignoreMessage(QtInfoMsg, "[schoolStore] Loaded school settings: noOfCa = 3");
    QCOMPARE(finish(store->fetchSettings()), 3);
    QCOMPARE(store->noOfCa(), 3);
    // The record is kept whole, including members such as gradeBands that play no part in the
    // count.
    QCOMPARE(store->state().schoolSettings.toObject(), settings);
    QVERIFY(f.transport.callsTo(u"/exam-settings"_s).isEmpty());
}

void SchoolStoreTest::fetchSettingsRecordWithoutCountGivesTwo()
{
    DataFixture f;
    // With 3 in place beforehand, a result of 2 shows that a settings record without a count
    // resets it instead of leaving the old one.
    f.layer->schoolStore()->setNoOfCa(3);
    answerSettings(f, 200, QJsonObject{{u"data"_s, QJsonObject{{u"ranking"_s, u"position"_s}}}}, 200, QJsonObject());
    QTest::ignoreMessage(QtInfoMsg, "[schoolStore] Loaded school settings: noOfCa = 2");
    QCOMPARE(finish(f.layer->schoolStore()->fetchSettings()), 2);
    QCOMPARE(f.layer->schoolStore()->noOfCa(), 2);
}

void SchoolStoreTest::fetchSettingsFallsBackToExamSettings_data()
{
    QTest::addColumn<int>("schoolStatus");
    QTest::addColumn<QJsonValue>("schoolBody");
    QTest::addColumn<int>("examStatus");
    QTest::addColumn<QJsonValue>("examBody");
    QTest::addColumn<int>("examCount"); // -1: examSettings stays null
    QTest::addColumn<bool>("schoolLogged");
    QTest::addColumn<bool>("examLogged");

    // The exam record says 2 while the test sets the store to 3 and expects 3 afterwards, so these
    // rows also prove that exam settings do not change the count.
    const QJsonObject one{{u"_id"_s, u"e1"_s}, {u"noOfCa"_s, 2}};
    // A single record under data is stored as a list of one, hence the count of 1.
    QTest::newRow("school refused, one exam record")
        << 500 << QJsonValue(QJsonObject()) << 200 << QJsonValue(QJsonObject{{u"data"_s, one}}) << 1 << true << false;
    QTest::newRow("school unreachable, exam list")
        << 0 << QJsonValue() << 200 << QJsonValue(QJsonObject{{u"data"_s, QJsonArray{one, one}}}) << 2 << true << false;
    // A 200 without a settings record is not treated as a failure: the fallback runs, but no
    // warning is logged. The exam answer here is a bare list, which is accepted like one wrapped
    // in data.
    QTest::newRow("school empty, no log line")
        << 200 << QJsonValue(u""_s) << 200 << QJsonValue(QJsonArray{one}) << 1 << false << false;
    // When neither request succeeds the fetch still finishes with a value: the count already held,
    // 3.
    QTest::newRow("both fail") << 404 << QJsonValue(QJsonObject()) << 0 << QJsonValue() << -1 << true << true;
}

void SchoolStoreTest::fetchSettingsFallsBackToExamSettings()
{
    QFETCH(int, schoolStatus);
    QFETCH(QJsonValue, schoolBody);
    QFETCH(int, examStatus);
    QFETCH(QJsonValue, examBody);
    QFETCH(int, examCount);
    QFETCH(bool, schoolLogged);
    QFETCH(bool, examLogged);
    DataFixture f;
    SchoolStore *store = f.layer->schoolStore();
    store->setNoOfCa(3);
    answerSettings(f, schoolStatus, schoolBody, examStatus, examBody);
    // A message is announced just for the rows that should log one, because an announced message
    // that does not come fails the case. The pattern stops after the colon, as the rest depends on
    // the failure.
    if (schoolLogged)
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(u"^\\[schoolStore\\] Could not load /school-settings, trying /exam-settings: "_s));
    if (examLogged)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[schoolStore\\] Could not load /exam-settings: "_s));
    QCOMPARE(finish(store->fetchSettings()), 3);
    QCOMPARE(store->noOfCa(), 3);
    if (examCount < 0)
        QVERIFY(store->state().examSettings.isNull());
    else
        QCOMPARE(store->state().examSettings.toArray().size(), examCount);
    QVERIFY(store->state().schoolSettings.isNull());
}

void SchoolStoreTest::dashboardOverview()
{
    DataFixture f;
    SchoolStore *store = f.layer->schoolStore();
    const QJsonObject overview{{u"summary"_s, QJsonObject{{u"totalStudents"_s, 300}}}, {u"analytics"_s, QJsonObject()}};
    // The handler captures status and body by reference, so each phase below changes the next
    // answer by assigning to them. That holds because each fetch is waited for before the
    // variables change or go out of scope.
    int status = 200;
    QJsonObject body{{u"data"_s, overview}};
    bool loadingWhileSent = false;
    f.transport.setHandler([&](const ScriptedTransport::Call &c) {
        // The flag is read inside the handler because that is the moment the request is sent; once
        // finish returns it is already false again.
        loadingWhileSent = store->state().isDashboardLoading;
        return status == 200 ? ScriptedTransport::ok(c, body) : ScriptedTransport::http(c, status, body);
    });
    finish(store->fetchDashboardOverview());
    QCOMPARE(f.transport.calls().first().request.url, u"/schools/dashboard/overview"_s);
    QVERIFY(loadingWhileSent);
    QCOMPARE(store->state().dashboardOverview, overview);
    QVERIFY(!store->state().isDashboardLoading);

    // An answer without the overview is one the dashboard cannot read: said so, the overview kept.
    body = QJsonObject{{u"message"_s, u"no data member"_s}};
    finish(store->fetchDashboardOverview());
    QCOMPARE(store->state().dashboardOverview, overview);
    QCOMPARE(store->state().dashboardLoadError.value_or(QString()), QString::fromUtf8(kUnreadableMessage));
    QVERIFY(!store->state().isDashboardLoading);

    // For a refused request the service's own message becomes the load error, and the overview
    // from the first fetch stays.
    status = 403;
    body = QJsonObject{{u"message"_s, u"Not allowed"_s}};
    finish(store->fetchDashboardOverview());
    QCOMPARE(store->state().dashboardLoadError, u"Not allowed"_s);
    QCOMPARE(store->state().dashboardOverview, overview);
    QVERIFY(!store->state().isDashboardLoading);

    // Still 403, but with no message in the body, so the general text with the status code is
    // used.
    body = QJsonObject();
    finish(store->fetchDashboardOverview());
    QCOMPARE(store->state().dashboardLoadError, u"Request failed with status code 403"_s);

    // A good answer has to clear the error left by the phases before it.
    status = 200;
    body = QJsonObject{{u"data"_s, overview}};
    finish(store->fetchDashboardOverview());
    QVERIFY(!store->state().dashboardLoadError);
}

void SchoolStoreTest::studentCount()
{
    LocalStorage local(QString{});
    SchoolStore store(&local, nullptr, nullptr);
    // The first call counts an active student and the second, with false, one that is not active:
    // the total goes 0, 1, 2 and the active count 0, 1, 1.
    store.incrementStudentCount();
    store.incrementStudentCount(false);
    const QJsonObject summary = store.state().dashboardOverview.value(u"summary"_s).toObject();
    QCOMPARE(summary.value(u"totalStudents"_s).toInt(), 2);
    QCOMPARE(summary.value(u"activeStudents"_s).toInt(), 1);
    QCOMPARE(summary.value(u"totalStaffs"_s).toInt(), 0);
    // The increment alters the summary inside the overview and must keep its other members, here
    // the analytics.
    QVERIFY(store.state().dashboardOverview.contains(u"analytics"_s));
    QCOMPARE(savedState(local)
                 .value(u"dashboardOverview"_s)
                 .toObject()
                 .value(u"summary"_s)
                 .toObject()
                 .value(u"totalStudents"_s),
             QJsonValue(2));
}

void SchoolStoreTest::removePersistedKeepsMemory()
{
    LocalStorage local(QString{});
    SchoolStore store(&local, nullptr, nullptr);
    store.setAcademicPeriod(u"S"_s, u"T"_s);
    store.removePersisted();
    // Reads the storage directly, not through savedState, so the event loop does not run between
    // the removal and the check.
    QVERIFY(!local.getItem(SchoolStore::kStorageKey));
    QCOMPARE(store.state().currentSession, u"S"_s);
    // A later change writes the full state again, so the session reappears on disk although just
    // the sync time was set.
    store.setLastSyncTime(u"09:00"_s);
    QCOMPARE(savedState(local).value(u"currentSession"_s).toString(), u"S"_s);
}

void SchoolStoreTest::onlyTheUsersChoiceIsWrittenAtOnce()
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/local-storage.sqlite"_s;
    LocalStorage local(file);
    LocalStorage reader(file); // what another process would read now
    // Reads without running the event loop. Using savedState here would carry out the waiting
    // writes and hide the delay this test is about.
    const auto onDisk = [&reader] {
        const auto text = reader.getItem(SchoolStore::kStorageKey);
        return text ? QJsonDocument::fromJson(text->toUtf8()).object().value(u"state"_s).toObject() : QJsonObject();
    };
    SchoolStore store(&local, nullptr, nullptr);
    store.setLastSyncTime(u"08:00"_s);
    store.setOfflineMode(true);
    QVERIFY(onDisk().isEmpty()); // the service's and the sync's changes wait for their turn
    store.setAcademicPeriod(u"2025/2026"_s, u"Second Term"_s);
    // The user's choice is on disk when the call returns, with everything changed before it.
    QCOMPARE(onDisk().value(u"currentTerm"_s).toString(), u"Second Term"_s);
    QCOMPARE(onDisk().value(u"lastSyncTime"_s).toString(), u"08:00"_s);

    store.setLastSyncTime(u"08:05"_s);
    store.setNoOfCa(3);
    // One turn of the loop is enough to write both waiting changes.
    QCoreApplication::processEvents();
    QCOMPARE(onDisk().value(u"lastSyncTime"_s).toString(), u"08:05"_s);
    QCOMPARE(onDisk().value(u"noOfCa"_s).toInt(), 3);

    // A change still waiting when the session ends does not bring the copy back.
    store.setLastSyncTime(u"08:10"_s);
    store.removePersisted();
    // Gives the write queued before the removal its chance to run; without this turn of the loop
    // the check below would prove nothing.
    QCoreApplication::processEvents();
    QVERIFY(!reader.getItem(SchoolStore::kStorageKey));
}

QTEST_GUILESS_MAIN(SchoolStoreTest)
#include "SchoolStoreTest.moc"
