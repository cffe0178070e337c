/*
 * Drives the activity log screen against a running service and checks what it shows, what it asks
 * for and how it copes with an offline or slow service. Each test that needs the screen opens its
 * own, but all share one signed-in environment, so the writes, request log, delays and up or down
 * state of one test carry into the next. Tests that stop the service or slow it down therefore put
 * it back before they end. Most steps change a control, wait for the request or for loading to
 * finish, and then read the entries.
 */
#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "screens/activity/ActivityDelegate.h"
#include "screens/activity/ActivityListModel.h"
#include "screens/activity/ActivityLogScreen.h"
#include "screens/activity/ActivityRecords.h"

#include "data/DataLayer.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/Pagination.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {
// A fixed author line in the shape the first test builds from real entries. The cut test relies on
// its opening letters, so a new name here needs a new prefix there.
QString author()
{
    return QStringLiteral("Chinweike Nwosu (teacher)  •  09:41");
}

// QVERIFY returns without a value when it fails, so open() has to be a void function.
struct Harness : ScreenWindow<ActivityLogScreen> {
    void open(SignedInSandbox &env) { QVERIFY(showLoaded(env)); }
};

// Reads the latest request only. With no request yet it gives an empty string, so a waiting
// condition that looks for a parameter stays false and is tried again.
QString queryOf(const QJsonArray &requests)
{
    return requests.isEmpty() ? QString() : requests.last().toObject().value("query").toString();
}
} // namespace

// Qt Test runs the slots in the order they are declared. The offline test counts on no earlier
// test having filtered by "session", so a new test that does so would break it.
class ActivityLogScreenTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;

private Q_SLOTS:
    // The director's account matters: showsTheWriteJustMade() expects that staff type on its
    // entry. If this fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::directorEmail())); }

    // The author and time of every entry fit whole on a 1280-wide window; none is cut from the left.
    void authorsShowWholeWhereThereIsRoom()
    {
        Harness h;
        h.open(m_env);
        QListView *list = h.screen->listView();
        const QFontMetrics fm(list->font());
        const int width = list->viewport()->width() - 32;
        int entries = 0;
        for (int r = 0; r < h.screen->model()->rowCount(); ++r) {
            const QModelIndex i = h.screen->model()->index(r, 0);
            // Day headings are rows of the same model and have no author to measure.
            if (i.data(ActivityListModel::IsHeadingRole).toBool())
                continue;
            const QJsonObject e = i.data(ActivityListModel::EntryRole).toJsonObject();
            const QString who =
                activity::author(e) + QStringLiteral("  •  ") + activity::timeOf(e.value("createdAt").toString());
            const auto line = ActivityDelegate::secondLine(fm, e.value("details").toString(), who, width);
            // Equal text proves that nothing was cut; the next check proves that the width set
            // aside for it is enough to draw it.
            QCOMPARE(line.who, who);
            QVERIFY(fm.horizontalAdvance(line.who) <= line.whoWidth);
            ++entries;
        }
        // Without this, a list holding no entries would pass, as the loop would check nothing.
        QVERIFY(entries > 0);
    }

    void authorsAreCutAtTheirEndOnlyWhenNeeded_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        const QFontMetrics fm(QApplication::font());
        // The smallest width that keeps the author whole: its own advance, 2 spare pixels, the gap
        // and the least room for the details. Taking 4 off uses up the spare 2 and leaves the
        // author 2 pixels under its advance, so it must be cut.
        const int need = fm.horizontalAdvance(author()) + 2 + ActivityDelegate::kGap + ActivityDelegate::kMinDetails;
        QTest::newRow("exactly enough") << need << true;
        QTest::newRow("ample") << need + 300 << true;
        QTest::newRow("a few pixels short") << need - 4 << false;
        QTest::newRow("narrow") << need / 2 << false;
    }
    void authorsAreCutAtTheirEndOnlyWhenNeeded()
    {
        QFETCH(int, width);
        QFETCH(bool, whole);
        // The same font as in the data function, or the widths worked out there would not match.
        const QFontMetrics fm(QApplication::font());
        const auto line =
            ActivityDelegate::secondLine(fm, QStringLiteral("Updated the JSS1 A register"), author(), width);
        QCOMPARE(line.who == author(), whole);
        if (!whole) {
            // The start of the name survives and the ellipsis (U+2026) stands at the end, so the
            // cut came off the right-hand side.
            QVERIFY2(line.who.startsWith(QStringLiteral("Chinw")), qPrintable(line.who));
            QVERIFY(line.who.endsWith(QChar(0x2026)));
        }
        // Either the author leaves the details their minimum room, or it is given no width at all.
        QVERIFY(line.whoWidth + ActivityDelegate::kGap + ActivityDelegate::kMinDetails <= std::max(width, 0) ||
                line.whoWidth == 0);
        // The details get what the author and the gap leave over, with 2 pixels of tolerance.
        QVERIFY(fm.horizontalAdvance(line.details) <= width - line.whoWidth - ActivityDelegate::kGap + 2);
    }

    // A write made just before is on the first page, under "Today", with its author.
    void showsTheWriteJustMade()
    {
        // A few writes, so the log runs past its first page.
        for (int i = 0; i < 4; ++i) {
            const auto made = m_env.sandbox.call("POST", "/calendar",
                                                 QJsonObject{{"title", QStringLiteral("Audit me %1").arg(i)},
                                                             {"category", "other"},
                                                             {"startDate", "2026-09-01"},
                                                             {"endDate", QJsonValue::Null}},
                                                 m_env.token());
            QCOMPARE(made.status, 201);
        }
        Harness h;
        h.open(m_env);
        QVERIFY(!h.screen->entries().isEmpty());
        // The writes above are the latest activity, so the first entry has to be one of them.
        const QJsonObject first = h.screen->entries().first();
        QCOMPARE(first.value("module").toString(), QStringLiteral("calendar"));
        QCOMPARE(first.value("userId").toObject().value("staffType").toString(), QStringLiteral("director"));
        QCOMPARE(h.screen->model()->groups().first().title, QStringLiteral("Today"));
        // A total above the number of entries shows that it counts the whole log and not just the
        // loaded page.
        QVERIFY(h.screen->total() > h.screen->entries().size());
        QCOMPARE(h.screen->totalLabel()->text(), QStringLiteral("%1 Recorded Activities").arg(h.screen->total()));
        QCOMPARE(h.screen->pagination()->totalItems(), h.screen->total());
    }

    void filtersGoToTheService()
    {
        Harness h;
        h.open(m_env);
        // Moving to page 2 first gives the later check for page 1 its meaning: a changed filter
        // has to go back to the start.
        h.screen->pagination()->setCurrentPage(2);
        Q_EMIT h.screen->pagination()->pageChanged(2);
        // The service sees a request before the screen has its answer, so the test waits for the
        // request and then for loading to end.
        QVERIFY(waitUntil([&] { return queryOf(m_env.requests("GET", "/activity-logs/school")).contains("page=2"); }));
        QVERIFY(waitUntil([&] { return !h.screen->isLoading(); }));
        h.screen->moduleFilter()->setCurrentIndex(h.screen->moduleFilter()->findData("fees"));
        QVERIFY(waitUntil([&] {
            const QUrlQuery q(queryOf(m_env.requests("GET", "/activity-logs/school")));
            return q.queryItemValue("module") == "fees" && q.queryItemValue("page") == "1";
        }));
        // Entries must be present, or the loop below would pass without checking any.
        QVERIFY(waitUntil([&] { return !h.screen->isLoading() && !h.screen->entries().isEmpty(); }));
        for (const QJsonObject &e : h.screen->entries())
            QCOMPARE(e.value("module").toString(), QStringLiteral("fees"));
        // Index 0 lifts the module filter, so the last query must carry the status and no module
        // at all.
        h.screen->moduleFilter()->setCurrentIndex(0);
        h.screen->statusFilter()->setCurrentIndex(h.screen->statusFilter()->findData("failed"));
        QVERIFY(waitUntil([&] {
            const QUrlQuery q(queryOf(m_env.requests("GET", "/activity-logs/school")));
            return q.queryItemValue("status") == "failed" && !q.hasQueryItem("module");
        }));
        QVERIFY(waitUntil([&] { return !h.screen->isLoading() && !h.screen->entries().isEmpty(); }));
        for (const QJsonObject &e : h.screen->entries())
            QVERIFY(e.value("status").toString() != "success");
    }

    // The search narrows this page only: the total stays.
    void searchNarrowsThePage()
    {
        Harness h;
        h.open(m_env);
        const int total = h.screen->total();
        QTest::keyClicks(h.screen->searchField(), "zzz-nothing");
        // Checked without any waiting, so the search has to act on the loaded rows at once.
        QCOMPARE(h.screen->model()->rowCount(), 0);
        QCOMPARE(h.screen->total(), total);
        h.screen->searchField()->clear();
        QVERIFY(h.screen->model()->rowCount() > 0);
    }

    // Offline, a page the device never saw is answered from another page's copy, and the screen says so.
    void offlineBorrowedPageSaysSo()
    {
        Harness h;
        h.open(m_env);
        QVERIFY(!h.screen->offlineNote()->isVisible());
        QVERIFY(m_env.sandbox.down());
        // No earlier load asked for this module, so only another filter's copy can answer.
        h.screen->moduleFilter()->setCurrentIndex(h.screen->moduleFilter()->findData("session"));
        QVERIFY(waitUntil([&] { return !h.screen->isLoading(); }, 20000));
        // A borrowed copy counts as an answer, not as a failed load; only the note tells the user.
        QVERIFY(h.screen->loadError().isEmpty());
        QVERIFY(h.screen->offlineNote()->isVisible());
        QVERIFY(h.screen->offlineNote()->text().contains("offline"));
        QVERIFY(m_env.sandbox.up());
        // Offline mode is switched off before the filter changes, so that the next load is made
        // online and the note can go away.
        m_env.data->schoolStore()->setOfflineMode(false);
        h.screen->moduleFilter()->setCurrentIndex(0);
        QVERIFY(waitUntil([&] { return !h.screen->isLoading() && h.screen->loadError().isEmpty(); }, 20000));
        QVERIFY(!h.screen->offlineNote()->isVisible());
    }

    // A slow answer to an older page never replaces the newer one.
    void olderAnswersAreDropped()
    {
        Harness h;
        h.open(m_env);
        QVERIFY(m_env.sandbox.setDelay(1500, "/activity-logs/school"));
        h.screen->statusFilter()->setCurrentIndex(h.screen->statusFilter()->findData("failed"));
        // The delay may be lifted only once the slow request has reached the service; sooner, and
        // it could be answered without delay and never be the older answer.
        QVERIFY(waitUntil([&] { return m_env.requests("GET", "/activity-logs/school").size() == 1; }));
        QVERIFY(m_env.sandbox.setDelay(0, "/activity-logs/school"));
        h.screen->statusFilter()->setCurrentIndex(h.screen->statusFilter()->findData("success"));
        QVERIFY(waitUntil([&] { return !h.screen->isLoading(); }));
        QVERIFY(!h.screen->entries().isEmpty());
        // A request sent now with the same delay is answered after the slow one, so once it is back the
        // slow answer has reached the screen too.
        QVERIFY(m_env.sandbox.setDelay(1500, "/activity-logs/school"));
        QCOMPARE(m_env.sandbox.get("/activity-logs/school?limit=1", m_env.token()).status, 200);
        QVERIFY(m_env.sandbox.setDelay(0, "/activity-logs/school"));
        // Lets answers that have already arrived be handled before the entries are checked.
        QCoreApplication::processEvents();
        for (const QJsonObject &e : h.screen->entries())
            QCOMPARE(e.value("status").toString(), QStringLiteral("success"));
    }
};

// Widgets and font metrics need a full QApplication, which this macro creates.
QTEST_MAIN(ActivityLogScreenTest)
#include "ActivityLogScreenTest.moc"
