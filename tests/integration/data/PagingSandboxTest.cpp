/*
 * Reads student lists page by page from a sandbox service and checks what is returned, what was
 * requested and what the cache can answer afterwards. One sandbox process serves all the tests,
 * and init() puts it back into a known state before each of them. A test signs in a fresh client,
 * reads online, often after telling the sandbox to fail, and then may take the service down to
 * repeat the read. The id list fetched at the start, in the service's order, is the yardstick for
 * complete and partial results.
 */
#include "DataFixture.h"
#include "SandboxProcess.h"

#include "data/ApiClient.h"
#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/OfflineCache.h"
#include "data/Paging.h"
#include "data/SessionStore.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A signed-in data layer over a fresh directory, talking to the sandbox through Qt's own HTTP.
struct SignedIn {
    QTemporaryDir dir;
    ManualNetworkMonitor monitor{true};
    std::unique_ptr<DataLayer> layer;

    // A failed check in a constructor could not end the test, so the outcome of the sign-in is
    // kept in ok and the tests verify it before going on.
    SignedIn(const SandboxProcess &sandbox)
    {
        DataLayer::Options o;
        o.dataDir = dir.path();
        o.baseUrl = sandbox.apiBaseUrl();
        o.apiTimeoutMs = 5000;
        layer = std::make_unique<DataLayer>(nullptr, o, &monitor);
        finish(layer->offlineCache()->hydrate());
        finish(layer->sessionStore()->initAuth());
        ok = finish(layer->sessionStore()->login(SandboxProcess::directorEmail(), sandbox.options().demoPassword)).ok();
    }
    ApiClient *api() const { return layer->apiClient(); }
    bool ok = false;
};

// Keeps the order of the items. One without an id adds an empty string, so a malformed item shows
// up as a difference instead of vanishing.
QStringList idsOf(const QJsonArray &items)
{
    QStringList out;
    for (const QJsonValue &v : items)
        out.append(v.toObject().value(u"_id"_s).toString());
    return out;
}

RequestOptions withLimit(int limit)
{
    RequestOptions o;
    o.params = {{u"limit"_s, limit}};
    return o;
}

// Returns the query strings of the GET requests to exactly this path, in the order of the log, so
// both the number of pages asked for and their sequence can be checked.
QStringList pagesAsked(const SandboxProcess &sandbox, const QString &path)
{
    QStringList out;
    for (const QJsonValue &v : sandbox.requestLog()) {
        const QJsonObject e = v.toObject();
        if (e.value(u"method"_s).toString() == u"GET"_s && e.value(u"path"_s).toString() == path)
            out.append(e.value(u"query"_s).toString());
    }
    return out;
}

} // namespace

class PagingSandboxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void everyPageIsReadAndKeptForOffline();
    void aPageFailingMidwayLeavesTheListPartial();
    void aFailedFirstPageIsTheError();
    void bypassingTheCacheNeverStoresNorAnswersOffline();
    void offlineAnswersTellExactFromApproximate();

private:
    SandboxProcess m_sandbox;
    QString m_token;
    QStringList m_allStudents; // every student id, in the service's order
};

// Uses a token of its own, apart from the clients under test. The limit of 1000 is meant to bring
// the whole list in one answer; the minimum of 40 keeps the page sizes derived below large enough
// to be useful.
void PagingSandboxTest::initTestCase()
{
    QVERIFY(m_sandbox.start());
    m_token = m_sandbox.signIn(SandboxProcess::directorEmail());
    QVERIFY(!m_token.isEmpty());
    const auto all = m_sandbox.get(u"/student?limit=1000"_s, m_token);
    m_allStudents = idsOf(all.object().value(u"students"_s).toArray());
    QVERIFY2(m_allStudents.size() >= 40, "the demo school needs enough students to page");
}

// Needed because tests leave the sandbox down or with failures still set, and any of that would
// leak into the next one.
void PagingSandboxTest::init()
{
    QVERIFY(m_sandbox.resetControls());
    QVERIFY(m_sandbox.up());
    QVERIFY(m_sandbox.clearLog());
}

// A complete read is stored under the first request's key as one whole list. Offline, a plain get
// and a paged read of that same request therefore both return everything.
void PagingSandboxTest::everyPageIsReadAndKeptForOffline()
{
    SignedIn c(m_sandbox);
    QVERIFY(c.ok);
    // Four pages or more, the last one short when the count does not divide.
    const int limit = int(m_allStudents.size()) / 4;
    // Rounds up. With 43 students the limit is 43 / 4 = 10 and the pages are (43 + 9) / 10 = 5,
    // the last holding 3; with 40 there are exactly 4 full pages.
    const int expectedPages = int((m_allStudents.size() + limit - 1) / limit);
    QVERIFY(m_sandbox.clearLog());
    PageShape shape;
    shape.listKey = u"students"_s;
    const AllPages all = finish(readAllPages(c.api(), u"/student"_s, withLimit(limit), shape));
    QVERIFY(!all.error);
    QVERIFY(all.complete);
    QCOMPARE(all.totalPages, expectedPages);
    QCOMPARE(all.pagesRead, expectedPages);
    QVERIFY(!all.fromOfflineCache);
    QCOMPARE(idsOf(all.items), m_allStudents);
    QCOMPARE(all.firstPayload.toObject().value(u"total"_s).toInt(), int(m_allStudents.size()));

    // The first request went out exactly as given; the later ones only add the page.
    const QStringList asked = pagesAsked(m_sandbox, u"/student"_s);
    QCOMPARE(asked.size(), expectedPages);
    QCOMPARE(asked.first(), u"limit=%1"_s.arg(limit));
    // Page numbers start at 1 and the list at 0, so page 2 is found at index 1.
    for (int p = 2; p <= expectedPages; ++p)
        QCOMPARE(asked.at(p - 1), u"limit=%1&page=%2"_s.arg(limit).arg(p));
    // Only the first request's key is in the cache, holding the whole list.
    const QStringList keys = c.layer->offlineCache()->keys();
    // Comparing with a list of one also catches later pages stored under keys of their own.
    QCOMPARE(keys.filter(QRegularExpression(u"^/student:"_s)), QStringList{OfflineCache::keyFor(u"/student"_s, withLimit(limit).params)});

    QVERIFY(m_sandbox.down());
    const ApiResult offline = finish(c.api()->get(u"/student"_s, withLimit(limit)));
    QVERIFY(offline.ok());
    QVERIFY(offline.response().fromOfflineCache());
    QVERIFY(!offline.response().offlineApproximate());
    QCOMPARE(idsOf(offline.response().data.toObject().value(u"students"_s).toArray()), m_allStudents);

    const AllPages again = finish(readAllPages(c.api(), u"/student"_s, withLimit(limit), shape));
    QVERIFY(!again.error);
    QVERIFY(again.fromOfflineCache);
    // The stored entry belongs to this very request, so the answer must not be marked as
    // approximate.
    QVERIFY(!again.offlineApproximate);
    QVERIFY(again.complete);
    QCOMPARE(idsOf(again.items), m_allStudents);
}

void PagingSandboxTest::aPageFailingMidwayLeavesTheListPartial()
{
    SignedIn c(m_sandbox);
    QVERIFY(c.ok);
    // With 43 students this gives 14, hence 4 pages, and two good pages yield 28 ids. A third page
    // always exists, since three times the limit never exceeds the number of students.
    const int limit = int(m_allStudents.size()) / 3;
    // Page 1 and 2 pass, page 3 is refused.
    QVERIFY(m_sandbox.failNextAfter(u"/student"_s, 2, 1, 503));
    PageShape shape;
    shape.listKey = u"students"_s;
    const AllPages partial = finish(readAllPages(c.api(), u"/student"_s, withLimit(limit), shape));
    // A failure after the first page is no error of the whole read: the items so far are returned,
    // and only complete tells that some are missing.
    QVERIFY(!partial.error);
    QVERIFY(!partial.complete);
    QCOMPARE(partial.pagesRead, 2);
    QVERIFY(partial.totalPages >= 3);
    QCOMPARE(idsOf(partial.items), m_allStudents.mid(0, 2 * limit));

    // The cache keeps the first page as it came, never a list that claims to be whole.
    QVERIFY(m_sandbox.down());
    const ApiResult offline = finish(c.api()->get(u"/student"_s, withLimit(limit)));
    QVERIFY(offline.ok());
    QCOMPARE(idsOf(offline.response().data.toObject().value(u"students"_s).toArray()), m_allStudents.mid(0, limit));
    const AllPages offlineRead = finish(readAllPages(c.api(), u"/student"_s, withLimit(limit), shape));
    QVERIFY(offlineRead.fromOfflineCache);
    QVERIFY(!offlineRead.complete);
    // Offline just the first page is stored, so the paged read gets one page of items and must
    // still admit that the list is not whole.
    QCOMPARE(offlineRead.items.size(), limit);
}

// Without a first page there is nothing to return, so here the failure itself is the result. With
// at least 40 students and a limit of 10 more pages would follow, so the single logged request
// shows that reading stopped.
void PagingSandboxTest::aFailedFirstPageIsTheError()
{
    SignedIn c(m_sandbox);
    QVERIFY(c.ok);
    QVERIFY(m_sandbox.failNext(u"/student"_s, 1, 500));
    PageShape shape;
    shape.listKey = u"students"_s;
    const AllPages failed = finish(readAllPages(c.api(), u"/student"_s, withLimit(10), shape));
    QVERIFY(failed.error);
    QCOMPARE(failed.error->status(), 500);
    QVERIFY(!failed.complete);
    QVERIFY(failed.items.isEmpty());
    QCOMPARE(pagesAsked(m_sandbox, u"/student"_s).size(), 1);
}

// The option works both ways: the answer is not written to the cache, and a stored one is not used
// when the service is down.
void PagingSandboxTest::bypassingTheCacheNeverStoresNorAnswersOffline()
{
    SignedIn c(m_sandbox);
    QVERIFY(c.ok);
    OfflineCache *cache = c.layer->offlineCache();
    RequestOptions check = withLimit(7);
    check.bypassCache = true;
    // Built from the same parameters as the ordinary read below, so both requests share one key
    // and only the option tells them apart.
    const QString key = OfflineCache::keyFor(u"/student"_s, check.params);

    const ApiResult live = finish(c.api()->get(u"/student"_s, check));
    QVERIFY(live.ok());
    QVERIFY(!live.response().fromOfflineCache());
    QVERIFY(!cache->getExact(key));

    // An ordinary read of the same request is cached; the bypassing one still does not use it.
    QVERIFY(finish(c.api()->get(u"/student"_s, withLimit(7))).ok());
    QVERIFY(cache->getExact(key));
    QVERIFY(m_sandbox.down());
    const ApiResult offline = finish(c.api()->get(u"/student"_s, check));
    QVERIFY(!offline.ok());
    QVERIFY(offline.error().isNetworkFailure());
}

// Only the read with limit 5 is ever stored. Asking for 5 again is an exact hit; asking for 6 is
// still answered from the cache but has to be marked as approximate, so callers can tell the
// difference.
void PagingSandboxTest::offlineAnswersTellExactFromApproximate()
{
    SignedIn c(m_sandbox);
    QVERIFY(c.ok);
    QVERIFY(finish(c.api()->get(u"/student"_s, withLimit(5))).ok());
    QVERIFY(m_sandbox.down());

    const ApiResult exact = finish(c.api()->get(u"/student"_s, withLimit(5)));
    QVERIFY(exact.ok());
    QVERIFY(exact.response().fromOfflineCache());
    QVERIFY(!isApproximateAnswer(exact));
    QVERIFY(!exact.response().cachedAt().isEmpty());
    // The time is also placed inside the payload, and the two values have to agree.
    QCOMPARE(exact.response().data.toObject().value(u"_cachedAt"_s).toString(), exact.response().cachedAt());

    const ApiResult other = finish(c.api()->get(u"/student"_s, withLimit(6)));
    QVERIFY(other.ok());
    QVERIFY(other.response().fromOfflineCache());
    QVERIFY(isApproximateAnswer(other));
    QVERIFY(other.response().offlineApproximate());
}

QTEST_MAIN(PagingSandboxTest)
#include "PagingSandboxTest.moc"
