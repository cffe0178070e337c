/*
 * Runs sync passes against the sandbox and compares two records of them: the requests the service
 * logged and the state left in the client's SchoolStore. A test usually signs in a fresh client,
 * clears the log so that signing in does not count, sets up a delay, a prepared answer or an
 * outage, and then waits for the pass. A full pass sends a few head requests one after another and
 * then the role's prefetch list in batches. The helpers turn the log and the expected list into
 * text lines that can be compared.
 */
#include "SyncFixture.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <algorithm>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {
// Written in the form that requestLines produces, method, path and query, so they can be compared
// with the log directly. Each role's pass begins with some of these, in this order.
const QString kOverview = u"GET /schools/dashboard/overview"_s;
const QString kSchool = u"GET /schools/director/school"_s;
const QString kPeriod = u"GET /staff/last-term-session"_s;
const QString kClasses = u"GET /class?limit=200"_s;

// Takes the list from the service class itself, so the tests check order, batching and
// completeness without repeating the paths. An entry for /class with limit 200 becomes "GET
// /class?limit=200"; one without parameters gets no question mark.
QStringList prefetchLines(const QString &role)
{
    QStringList lines;
    for (const PrefetchEntry &e : SyncService::prefetchListFor(role)) {
        QString line = u"GET "_s + e.path;
        QStringList query;
        for (const auto &[name, value] : e.params)
            query << name + u"="_s + json::toText(value);
        if (!query.isEmpty())
            line += u"?"_s + query.join(u'&');
        lines << line;
    }
    return lines;
}

// Splits the log where the service saw no request for longer than gapMs.
QList<QStringList> clustersByTime(const QJsonArray &log, int gapMs)
{
    QList<QStringList> clusters;
    QDateTime previous;
    for (const QJsonValue &v : log) {
        // Milliseconds are needed because the gaps to be told apart are well under a second.
        const QDateTime at = QDateTime::fromString(v.toObject().value(u"time"_s).toString(), Qt::ISODateWithMs);
        // The first entry opens a cluster before previous holds a valid time. Each later one is
        // measured from the request just before it, not from the start of its cluster: with a gap
        // of 250, arrivals at 0, 10, 20 and 430 ms give clusters of 3 and 1.
        if (clusters.isEmpty() || previous.msecsTo(at) > gapMs)
            clusters.append(QStringList());
        clusters.last() << requestLines(QJsonArray{v}).first();
        previous = at;
    }
    return clusters;
}

// Takes its list by value, so the caller's order is untouched.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Requests of one batch run together, so their order on arrival is free; the batches are not.
void compareInBatches(const QStringList &actual, const QStringList &expected)
{
    // Compared first so that a missing or extra request is reported as such and not as a mismatch
    // in some batch.
    QCOMPARE(actual.size(), expected.size());
    // Steps through both lists one batch at a time and sorts within each. A request that slips
    // into a neighbouring batch still fails. mid stops at the end of the list, so a short last
    // batch needs no special case.
    for (qsizetype i = 0; i < expected.size(); i += SyncService::kPrefetchBatchSize)
        QCOMPARE(sorted(actual.mid(i, SyncService::kPrefetchBatchSize)),
                 sorted(expected.mid(i, SyncService::kPrefetchBatchSize)));
}

// The id is derived from the name, so records with different names also have different ids.
QJsonObject classRecord(const QString &name)
{
    return QJsonObject{{u"_id"_s, u"c-"_s + name}, {u"name"_s, name}};
}

// Keeps the order of the records, which the flattening test relies on.
QStringList classNames(const QJsonArray &classes)
{
    QStringList names;
    for (const QJsonValue &v : classes)
        names << v.toObject().value(u"name"_s).toString();
    return names;
}
} // namespace

// Sync-down passes against the sandbox over loopback: what each role asks for and in which order,
// the prefetch batches, what lands in the school context, and how a pass ends early.
class SyncDownTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sandbox.start()); }
    void init()
    {
        // A test may have taken the service down and failed before bringing it back, so it is
        // raised before its controls and log are reset.
        QVERIFY(m_sandbox.up());
        QVERIFY(m_sandbox.resetControls());
        QVERIFY(m_sandbox.clearLog());
    }
    void cleanupTestCase() { m_sandbox.stop(); }

    void teacherPrefetchRunsInBatchesOfFour()
    {
        SyncClient client(m_sandbox);
        // Signs in before the delay is set, so only the prefetch is slowed.
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::teacherEmail()));
        // Every answer is held back, so a batch that waited for the one before shows as a group
        // arriving after a silence.
        QVERIFY(m_sandbox.setDelay(400));
        QVERIFY(m_sandbox.clearLog());
        // Calls the prefetch directly, so no head requests appear in the log.
        QCoro::waitFor(client.sync->prefetchLists(u"teacher"_s));

        const QJsonArray log = m_sandbox.requestLog();
        const QStringList expected = prefetchLines(u"teacher"_s);
        // The group sizes checked below rest on this count: 14 requests in fours are three full
        // batches and one of two.
        QCOMPARE(expected.size(), 14);
        compareInBatches(requestLines(log), expected);
        // The gap lies between the two spacings: requests of one batch arrive close together,
        // while the next batch has to wait out the 400 ms delay.
        const QList<QStringList> batches = clustersByTime(log, 250);
        QList<qsizetype> sizes;
        for (const QStringList &b : batches)
            sizes << b.size();
        QCOMPARE(sizes, (QList<qsizetype>{4, 4, 4, 2}));
    }

    void passByRole_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("role");
        // Lists the requests that must come first and in exactly this order. Only the director and
        // the head-mistress ask for the school, and the teacher and the non-academic role skip the
        // overview as well.
        QTest::addColumn<QStringList>("head");
        QTest::newRow("teacher") << SandboxProcess::teacherEmail() << u"teacher"_s << QStringList{kPeriod, kClasses};
        QTest::newRow("finance-officer") << SandboxProcess::financeEmail() << u"finance-officer"_s
                                         << QStringList{kOverview, kPeriod, kClasses};
        QTest::newRow("director") << SandboxProcess::directorEmail() << u"director"_s
                                  << QStringList{kOverview, kSchool, kPeriod, kClasses};
        QTest::newRow("head-mistress") << SandboxProcess::headMistressEmail() << u"head-mistress"_s
                                       << QStringList{kOverview, kSchool, kPeriod, kClasses};
        QTest::newRow("exam-officer") << SandboxProcess::examOfficerEmail() << u"exam-officer"_s
                                      << QStringList{kOverview, kPeriod, kClasses};
        QTest::newRow("admin-officer") << SandboxProcess::adminOfficerEmail() << u"admin-officer"_s
                                       << QStringList{kOverview, kPeriod, kClasses};
        QTest::newRow("non-academic") << SandboxProcess::nonAcademicEmail() << u"non-academic"_s
                                      << QStringList{kPeriod, kClasses};
    }
    void passByRole()
    {
        QFETCH(QString, email);
        QFETCH(QString, role);
        QFETCH(QStringList, head);
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, email));
        SchoolStore *school = client.data->schoolStore();
        // A copy, because state() is read again after the pass to see whether the overview
        // changed.
        const QJsonObject overviewBefore = school->state().dashboardOverview;
        QVERIFY(m_sandbox.clearLog());

        // The clock can move on while the pass runs, so the displayed time is taken on both sides
        // and the stored one may equal either.
        const QString before = SyncService::formatSyncTime(QTime::currentTime());
        QVERIFY(QCoro::waitFor(client.sync->syncDown()));
        const QString after = SyncService::formatSyncTime(QTime::currentTime());

        const QStringList lines = requestLines(m_sandbox.requestLog());
        // Head requests are compared in strict order, while what follows is compared batch by
        // batch.
        QCOMPARE(lines.mid(0, head.size()), head);
        compareInBatches(lines.mid(head.size()), prefetchLines(role));

        const SchoolStore::State &state = school->state();
        QVERIFY(state.lastSyncTime == before || state.lastSyncTime == after);
        // What is stored follows from what was asked: a role without the school or overview
        // request must end with no school object or an unchanged overview.
        QCOMPARE(state.school.isObject(), head.contains(kSchool));
        QCOMPARE(state.dashboardOverview != overviewBefore, head.contains(kOverview));
        QVERIFY(state.currentSession.has_value() && !state.currentSession->isEmpty());
        QVERIFY(state.currentTerm.has_value() && !state.currentTerm->isEmpty());
        QVERIFY(!state.classes.isEmpty());
        // The flag has to be lowered once the pass ends, even though the pass itself returned
        // success.
        QVERIFY(!client.sync->isSyncing());
    }

    void overviewShapes_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QJsonObject>("stored"); // empty: the previous overview stays
        QTest::addColumn<bool>("passCompletes");
        const QJsonObject summary{{u"totalStudents"_s, 12}, {u"activeStudents"_s, 11}};
        const QJsonObject wrapped{{u"summary"_s, summary}, {u"analytics"_s, QJsonObject()}};
        // Only the content of data is kept; the message beside it is dropped.
        QTest::newRow("wrapped in data") << QJsonObject{{u"data"_s, wrapped}, {u"message"_s, u"ok"_s}} << wrapped
                                         << true;
        // Without a data wrapper, an answer that holds a summary is taken whole as the overview.
        QTest::newRow("bare with summary")
            << QJsonObject{{u"summary"_s, summary}} << QJsonObject{{u"summary"_s, summary}} << true;
        // An answer without the overview is unreadable: the pass does not count as done.
        QTest::newRow("neither") << QJsonObject{{u"message"_s, u"nothing yet"_s}} << QJsonObject() << false;
    }
    void overviewShapes()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QJsonObject, stored);
        QFETCH(bool, passCompletes);
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::financeEmail()));
        SchoolStore *school = client.data->schoolStore();
        const QJsonObject previous = school->state().dashboardOverview;
        // Replaces the next overview answer only. The other requests of the pass get the sandbox's
        // normal answers, so the outcome depends on this body alone.
        QVERIFY(m_sandbox.failNext(u"/schools/dashboard/overview"_s, 1, 200, body));
        QCOMPARE(QCoro::waitFor(client.sync->syncDown()), passCompletes);
        // For the unreadable answer the expected value is the overview held before the pass, which
        // shows it was neither cleared nor overwritten.
        QCOMPARE(school->state().dashboardOverview, stored.isEmpty() ? previous : stored);
    }

    void classesAreFlattened()
    {
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::teacherEmail()));
        SchoolStore *school = client.data->schoolStore();
        // The service nests classes under sections, here three and four of them. The store must
        // hold one list of seven in the order sent, without the section records.
        const QJsonObject junior{
            {u"name"_s, u"Junior"_s},
            {u"classes"_s, QJsonArray{classRecord(u"JSS 1"_s), classRecord(u"JSS 2"_s), classRecord(u"JSS 3"_s)}}};
        const QJsonObject senior{{u"name"_s, u"Senior"_s},
                                 {u"classes"_s, QJsonArray{classRecord(u"SSS 1A"_s), classRecord(u"SSS 1B"_s),
                                                           classRecord(u"SSS 2"_s), classRecord(u"SSS 3"_s)}}};
        QVERIFY(m_sandbox.failNext(u"/class"_s, 1, 200, QJsonObject{{u"data"_s, QJsonArray{junior, senior}}}));
        QVERIFY(QCoro::waitFor(client.sync->syncDown()));
        const QStringList seven{u"JSS 1"_s, u"JSS 2"_s, u"JSS 3"_s, u"SSS 1A"_s, u"SSS 1B"_s, u"SSS 2"_s, u"SSS 3"_s};
        QCOMPARE(classNames(school->state().classes), seven);

        // An empty answer keeps the classes the client knew.
        QVERIFY(m_sandbox.failNext(u"/class"_s, 1, 200, QJsonObject{{u"data"_s, QJsonArray{}}}));
        // The empty list still counts as a completed pass; it just does not replace the classes.
        QVERIFY(QCoro::waitFor(client.sync->syncDown()));
        QCOMPARE(classNames(school->state().classes), seven);
    }

    void passwordChangeBlocksSyncDownButNotThePush()
    {
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::mustChangePasswordEmail()));
        // Confirms that this account really carries the flag, since the refusal below would prove
        // little without it.
        QVERIFY(client.data->sessionStore()->state().user->value(u"passwordUpdateRequired"_s).toBool());
        SchoolStore *school = client.data->schoolStore();
        QVERIFY(m_sandbox.clearLog());
        QVERIFY(!QCoro::waitFor(client.sync->syncDown()));
        // The pass is refused before anything is sent, not stopped by an answer.
        QCOMPARE(m_sandbox.requestLog().size(), 0);
        QVERIFY(!school->state().lastSyncTime.has_value());

        // The second round starts with the store marked offline, to show that the push still goes
        // out and clears that mark. The first round must leave the queue empty, or the second
        // would send more than its own two writes.
        for (const bool storeOffline : {false, true}) {
            QVERIFY(client.queueWrites(m_sandbox, 2));
            school->setOfflineMode(storeOffline);
            QVERIFY(m_sandbox.clearLog());
            QCoro::waitFor(client.sync->tick());
            const QStringList lines = requestLines(m_sandbox.requestLog());
            const QString write = u"POST "_s + queuedWritePath();
            // One probe comes first and then the queued writes. No other line may follow, so the
            // tick pushes without starting a sync-down.
            QCOMPARE(lines, (QStringList{u"GET /test"_s, write, write}));
            QCOMPARE(client.data->mutationQueue()->getPendingCount(), 0);
            QVERIFY(!school->isOfflineMode());
            // A push on its own does not count as a sync.
            QVERIFY(!school->state().lastSyncTime.has_value());
        }
    }

    void failedOverviewEndsThePass_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("failure");
        // The warning expected in the log. The unreachable row has none, so the test sets up no
        // expectation for it.
        QTest::addColumn<QString>("message");
        const QString prefix = u"[SyncService] Sync down encountered network/offline issue: "_s;
        QTest::newRow("finance-officer, refused")
            << SandboxProcess::financeEmail() << u"500"_s << prefix + u"Request failed with status code 500"_s;
        QTest::newRow("director, forbidden")
            << SandboxProcess::directorEmail() << u"403"_s << prefix + u"Request failed with status code 403"_s;
        QTest::newRow("director, unreachable") << SandboxProcess::directorEmail() << u"down"_s << QString();
    }
    void failedOverviewEndsThePass()
    {
        QFETCH(QString, email);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, email));
        SchoolStore *school = client.data->schoolStore();
        // A recognisable time, so that a failed pass overwriting it would show.
        school->setLastSyncTime(u"06:30"_s);
        const QJsonValue schoolBefore = school->state().school;
        QVERIFY(m_sandbox.clearLog());
        if (failure == u"down"_s)
            QVERIFY(m_sandbox.down());
        else
            QVERIFY(m_sandbox.failNext(u"/schools/dashboard/overview"_s, 1, failure.toInt()));
        // Has to be set before the pass runs. It also works as a check, because Qt Test fails a
        // test whose expected message never arrives.
        if (!message.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(message));

        QVERIFY(!QCoro::waitFor(client.sync->syncDown()));
        QVERIFY(m_sandbox.up());
        const QStringList lines = requestLines(m_sandbox.requestLog());
        // Nothing follows the failed overview, although both roles have further requests to make.
        // While the service is down, not even the overview reaches its log.
        QCOMPARE(lines, failure == u"down"_s ? QStringList() : QStringList{kOverview});
        QCOMPARE(school->state().lastSyncTime, std::optional<QString>(u"06:30"_s));
        QCOMPARE(school->state().school, schoolBefore);
    }

    // A pass that only met the offline cache did not reach the school: it reports no sync.
    void passAnsweredOnlyFromCacheIsNoSync()
    {
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::teacherEmail()));
        // A complete pass first, so that the cache and the store have content for the pass made
        // without a connection.
        QVERIFY(QCoro::waitFor(client.sync->syncDown()));
        SchoolStore *school = client.data->schoolStore();
        const QJsonArray classes = school->state().classes;
        // Replaces the real time of the first pass, so the check below can tell whether the second
        // one wrote its own.
        school->setLastSyncTime(u"06:30"_s);
        QVERIFY(m_sandbox.down());
        QTest::ignoreMessage(
            QtWarningMsg, "[SyncService] Sync down encountered network/offline issue: no request reached the service");
        // The pass must report failure even where stored answers could be served.
        QVERIFY(!QCoro::waitFor(client.sync->syncDown()));
        QVERIFY(m_sandbox.up());
        QCOMPARE(school->state().lastSyncTime, std::optional<QString>(u"06:30"_s));
        QVERIFY(school->isOfflineMode());
        // Losing the connection turns offline mode on but takes away none of the known classes.
        QCOMPARE(school->state().classes, classes);
    }

    void signOutDuringPassStoresNothing()
    {
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::teacherEmail()));
        // Holds back only the first request of a teacher's pass, which leaves time to sign out
        // while its answer is still on the way.
        QVERIFY(m_sandbox.setDelay(400, u"/staff/last-term-session"_s));
        QVERIFY(m_sandbox.clearLog());
        // The pass starts running here and is awaited later. The short wait after it lets the
        // request go out and stays far below the 400 ms delay.
        auto pass = client.sync->syncDown();
        QTest::qWait(50);
        QCoro::waitFor(client.data->sessionStore()->logout());
        // The task is moved into the wait. It has to be finished before the state is read, or a
        // late write could be missed.
        QVERIFY(!QCoro::waitFor(std::move(pass)));

        const SchoolStore::State &state = client.data->schoolStore()->state();
        QVERIFY(!state.currentSession.has_value());
        QVERIFY(state.classes.isEmpty());
        QVERIFY(!state.lastSyncTime.has_value());
        // The classes request comes next in a teacher's pass, so its absence shows that the pass
        // stopped at the sign-out and did not merely discard later answers.
        QVERIFY(!requestLines(m_sandbox.requestLog()).contains(kClasses));
    }

    void signedOutPassDoesNothing()
    {
        SyncClient client(m_sandbox);
        QVERIFY(!QCoro::waitFor(client.sync->syncDown()));
        // The log was cleared in init and nobody signs in here, so a single entry would have to
        // come from the pass.
        QCOMPARE(m_sandbox.requestLog().size(), 0);
    }

private:
    // One process serves all the tests and is set back by init; clients are made anew in each
    // test.
    SandboxProcess m_sandbox;
};

QTEST_GUILESS_MAIN(SyncDownTest)
#include "SyncDownTest.moc"
