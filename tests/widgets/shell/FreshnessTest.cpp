/*
 * Checks that screens, the notification bell and the pending list keep up with the service when it
 * goes away, returns, takes a queued write or refuses one. Most tests follow one path: open a
 * screen against a running sandbox service, take the service down, write or read offline, bring it
 * back, then run the connectivity tick or the queue and wait for the screen to change unaided. The
 * sandbox, with its signed-in session, queue and request log, is shared by the whole run, so init
 * and cleanup put it back in order around each test. Tests that count requests clear the log just
 * before the step they measure. The table-driven checks of matching and wording open no screen.
 */
#include "SignedInSandbox.h"

#include "data/DataChanges.h"
#include "data/MutationDescriptor.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "screens/activity/ActivityLogScreen.h"
#include "screens/admissions/AdmissionsScreen.h"
#include "screens/branches/BranchesScreen.h"
#include "screens/calendar/CalendarScreen.h"
#include "screens/classes/ClassesScreen.h"
#include "screens/complaints/ComplaintsScreen.h"
#include "screens/expenses/ExpensesScreen.h"
#include "screens/fees/FeesScreen.h"
#include "screens/inventory/InventoryDelegate.h"
#include "screens/inventory/InventoryDialogs.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/inventory/InventoryTableModel.h"
#include "screens/notifications/NotificationsScreen.h"
#include "screens/settings/SettingsScreen.h"
#include "screens/staff/StaffScreen.h"
#include "screens/subjects/SubjectsScreen.h"
#include "shell/DashboardScreen.h"
#include "shell/NotificationBellCount.h"
#include "shell/PendingChangesPanel.h"
#include "shell/ScreenFreshness.h"
#include "shell/SummaryCard.h"
#include "shell/TabActionBar.h"
#include "shell/TabStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {

using Factory = std::function<QWidget *(const ScreenContext &, QWidget *)>;

// Gives screens of different types one common Factory type, so that they can share a test data
// column. The type needs a constructor taking the context and a parent; a screen that needs more,
// such as the dashboard, gets its own lambda in its test.
template <typename Screen> Factory factory()
{
    return [](const ScreenContext &context, QWidget *parent) -> QWidget * { return new Screen(context, parent); };
}

// Visible words under the screen that describe the offline copy, which must go once the service answers.
QStringList offlineWords(QWidget *screen)
{
    QStringList found;
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        // A hidden notice may keep its old text, so only labels the user could see count.
        // isVisibleTo judges visibility relative to the screen and does not depend on the window
        // being shown.
        if (!label->isVisibleTo(screen))
            continue;
        const QString text = label->text();
        // Letter case is ignored, so "Offline" at the start of a sentence is found as well as
        // "offline" within one.
        if (text.contains(QStringLiteral("offline"), Qt::CaseInsensitive) ||
            text.contains(QStringLiteral("data saved at"), Qt::CaseInsensitive) ||
            text.contains(QStringLiteral("cached"), Qt::CaseInsensitive))
            found.append(text);
    }
    return found;
}

// The token is optional; without one this returns an empty string instead of reading an empty
// optional.
QString token(SignedInSandbox &env)
{
    return env.data->sessionStore()->accessToken().value_or(QString());
}

// Sends everything in the queue and spins the event loop until the pass ends, for up to 20
// seconds. A failed QVERIFY in here leaves only this helper, not the calling test, so the caller
// checks the queue itself afterwards.
void replayQueue(SignedInSandbox &env)
{
    bool done = false;
    // Bounds the life of the callback: declared after `done`, it is destroyed first, so a pass
    // that outlasts the wait cannot write to a variable that is gone.
    QObject context;
    QCoro::connect(env.data->mutationQueue()->processQueue(), &context, [&] { done = true; });
    QVERIFY(waitUntil([&] { return done; }, 20000));
}

// Row of the first item with exactly this name among the rows the model now holds, or -1. Look it
// up again after each read or filter change, since a row number kept from before may point at
// another item.
int rowOf(InventoryScreen *screen, const QString &name)
{
    for (int r = 0; r < screen->model()->rowCount(); ++r)
        if (screen->model()->itemAt(r).itemName == name)
            return r;
    return -1;
}

// Presses a row's action with a real mouse click, sent to the viewport at the centre of the
// rectangle the delegate gives for that action.
void clickAction(InventoryScreen *screen, int row, InventoryTableView::Action action)
{
    InventoryTableView *table = screen->table();
    // A row scrolled out of sight has its rectangle outside the viewport, where the click would
    // miss it, so it is brought into view before visualRect is asked.
    table->scrollTo(screen->model()->index(row, 0));
    const QRect cell = table->visualRect(screen->model()->index(row, InventoryTableModel::ActionsColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, InventoryDelegate::actionRect(cell, action).center());
}

} // namespace

// The Qt Test runner calls init before and cleanup after each data row as well as each plain test,
// so every row starts with the service up and an empty queue.
class FreshnessTest : public QObject {
    Q_OBJECT
private:
    // Declared before the window so that it is destroyed after it: the screen in the window works
    // with the context this hands out.
    SignedInSandbox m_env;
    // Holds the screen under test; open() replaces it and cleanup() empties it.
    std::unique_ptr<QWidget> m_window;

    // Shows a new screen alone in a 1280 × 840 window and returns it, or null if the window never
    // got exposed, which callers must check. The window owns the screen. A second call destroys
    // the previous window, so pointers to the earlier screen are dead from then on.
    QWidget *open(const Factory &make)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *screen = make(m_env.context(), m_window.get());
        layout->addWidget(screen);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return screen;
    }

    // Creates an item by calling the service directly, past the application's queue and store, as
    // another computer would. A screen already open is therefore not told of it. Returns the new
    // record's id, which is empty if the reply carries none.
    QString makeItem(const QString &name, double quantity)
    {
        const auto r = m_env.sandbox.call("POST", "/inventory",
                                          QJsonObject{{"itemName", name},
                                                      {"quantity", quantity},
                                                      {"unit", "pieces"},
                                                      {"unitCost", 1000},
                                                      {"minThreshold", 1}},
                                          m_env.token());
        return r.payload().toObject().value("_id").toString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.start()); }
    // Undoes what an earlier test may have left behind: injected failures, a stopped service,
    // queued writes and offline mode.
    void init()
    {
        m_env.sandbox.resetControls();
        QVERIFY(m_env.sandbox.up());
        m_env.data->mutationQueue()->clearQueue();
        m_env.data->schoolStore()->setOfflineMode(false);
        // Comes last, so that requests made while the state is being restored are not counted by
        // the test.
        m_env.sandbox.clearLog();
    }
    // Runs after a failed test too, which may have stopped while the service was down. The window
    // goes first, so that its screen cannot start new reads while the environment settles.
    void cleanup()
    {
        m_window.reset();
        QVERIFY(m_env.sandbox.up());
        m_env.settle();
    }

    // Each row pairs a change with the endpoints a view reads. For a replayed or refused write the
    // resource decides: "/inventory/66a/issue" reaches "/inventory". For a sync pass the paths
    // themselves are compared: "/complain/school" reaches "/complain", but
    // "/attendance/my-classes" does not reach "/attendance/register", although both belong to
    // attendance.
    void changesReachTheViewsOfTheirResource_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("endpoints");
        QTest::addColumn<bool>("touches");
        const int replayed = int(DataChanges::Reason::Replayed);
        QTest::newRow("an issue of one item reaches the register")
            << replayed << QStringList{"/inventory/66a/issue"} << QStringList{"/inventory"} << true;
        QTest::newRow("a query part is not part of the resource")
            << replayed << QStringList{"/students/9?status=inactive"} << QStringList{"/students"} << true;
        QTest::newRow("a reply to a ticket reaches the desk")
            << int(DataChanges::Reason::Refused) << QStringList{"/complain/reply/4"} << QStringList{"/complain/school"}
            << true;
        QTest::newRow("another resource is left alone")
            << replayed << QStringList{"/expenses"} << QStringList{"/inventory", "/session"} << false;
        // Both paths begin with the letters "/school", so this row fails if names are compared by
        // their opening letters instead of as whole segments.
        QTest::newRow("a resource named like the start of another is another")
            << replayed << QStringList{"/schoolfees"} << QStringList{"/schools/director/school"} << false;
        QTest::newRow("a sync pass reaches the lists it refreshed")
            << int(DataChanges::Reason::SyncedDown) << QStringList{"/session", "/notification"}
            << QStringList{"/notification"} << true;
        QTest::newRow("a sync pass leaves other paths of a resource alone")
            << int(DataChanges::Reason::SyncedDown) << QStringList{"/attendance/my-classes"}
            << QStringList{"/attendance/register", "/attendance/summary"} << false;
        QTest::newRow("a sync pass reaches a view of a path its list lies under")
            << int(DataChanges::Reason::SyncedDown) << QStringList{"/complain/school"} << QStringList{"/complain"}
            << true;
        // The change carries no paths at all, so the reason alone has to make it reach the view.
        QTest::newRow("coming back online reaches every view")
            << int(DataChanges::Reason::BackOnline) << QStringList{} << QStringList{"/branches"} << true;
        QTest::newRow("a log of everything hears every write")
            << replayed << QStringList{"/expenses/3"} << QStringList{"*"} << true;
    }
    void changesReachTheViewsOfTheirResource()
    {
        QFETCH(int, reason);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, endpoints);
        QFETCH(bool, touches);
        // The reason travels through the table as an int and is turned back into the enum here.
        const DataChanges::Change change{DataChanges::Reason(reason), paths, {}};
        QCOMPARE(DataChanges::touches(change, endpoints), touches);
    }

    // A null payload or snapshot in a row means that the write has none. The feature is "general"
    // throughout, so where an area appears in the expected words it comes from the path.
    void aQueuedWriteIsNamedInWords_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("payload");
        QTest::addColumn<QJsonValue>("snapshot");
        QTest::addColumn<QString>("words");
        QTest::newRow("the screen's words")
            << "RECORD"
            << "/attendance/register" << QJsonValue(QJsonObject{{"classId", "a1"}})
            << snapshotSaying("Attendance register · JSS1 B · Fri 1 Jan 2027 · 44 students")
            << "Attendance register · JSS1 B · Fri 1 Jan 2027 · 44 students";
        QTest::newRow("a bare text is words too")
            << "UPDATE"
            << "/inventory/6/issue" << QJsonValue() << QJsonValue("Issue 2 × Chemistry textbook to JSS2 A")
            << "Issue 2 × Chemistry textbook to JSS2 A";
        // Three parts are joined: CREATE becomes "New", "/staff/create" becomes "Staff", and
        // firstName and surname make "Ada Obi".
        QTest::newRow("without words: the kind, the area and the record's name")
            << "CREATE"
            << "/staff/create" << QJsonValue(QJsonObject{{"firstName", "Ada"}, {"surname", "Obi"}}) << QJsonValue()
            << "New · Staff · Ada Obi";
        // With no name to show, the third part is left out; the id 9 and the query must not appear
        // in its place.
        QTest::newRow("without words or a name: never the path")
            << "UPDATE"
            << "/student/deactivate/9?status=inactive" << QJsonValue() << QJsonValue() << "Change · Student";
        // The snapshot's text is two spaces, so blank words have to count as no words.
        QTest::newRow("empty words fall back")
            << "DELETE"
            << "/calendar/4" << QJsonValue() << snapshotSaying("  ") << "Delete · Calendar";
    }
    void aQueuedWriteIsNamedInWords()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QJsonValue, payload);
        QFETCH(QJsonValue, snapshot);
        QFETCH(QString, words);
        MutationDescriptor d = makeWrite("general", operation, "POST", path,
                                         payload.isNull() ? std::nullopt : std::optional<QJsonValue>(payload));
        // Set only when the row has one, so that the other rows test a descriptor as makeWrite
        // leaves it.
        if (!snapshot.isNull())
            d.displaySnapshot = snapshot;
        QCOMPARE(summaryOf(d), words);
    }

    // Under its words the pending list names the area of a write by the screen it belongs to, also for
    // the many screens whose writes are filed under "general".
    void aQueuedWritesAreaIsItsScreen_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("area");
        // The one row whose feature names the area by itself; the rows below are filed under
        // "general" and must get theirs from the path.
        QTest::newRow("its own feature") << "results"
                                         << "/result/add-assignment/7"
                                         << "Results";
        QTest::newRow("inventory issue") << "general"
                                         << "/inventory/6/issue"
                                         << "Inventory";
        QTest::newRow("notice switched") << "general"
                                         << "/notification/2?status=active"
                                         << "Notifications";
        QTest::newRow("ticket reply") << "general"
                                      << "/complain/school/3/reply"
                                      << "Complaints";
        // Several resources can share one area: "/application" and "/admission" both give
        // Admissions, just as "/term" and "/session" below both give Academic setup.
        QTest::newRow("admission cycle") << "general"
                                         << "/application"
                                         << "Admissions";
        QTest::newRow("admission decision") << "general"
                                            << "/admission/4/status"
                                            << "Admissions";
        QTest::newRow("term made current") << "general"
                                           << "/term/5"
                                           << "Academic setup";
        QTest::newRow("session switched off") << "general"
                                              << "/session/deactivate/1"
                                              << "Academic setup";
        QTest::newRow("timetable") << "general"
                                   << "/timetable/manage"
                                   << "Timetable";
        QTest::newRow("allocation") << "general"
                                    << "/subject-class/create"
                                    << "Subjects";
        QTest::newRow("staff switched off") << "general"
                                            << "/staff/deactivate/9?status=inactive"
                                            << "Staff";
        // An unknown path falls back to the feature's own name instead of showing the path.
        QTest::newRow("a path no screen writes") << "general"
                                                 << "/somewhere/else"
                                                 << "General";
    }
    void aQueuedWritesAreaIsItsScreen()
    {
        QFETCH(QString, feature);
        QFETCH(QString, path);
        QFETCH(QString, area);
        // Operation and method are the same for each row, so only the feature and the path can
        // account for a different area.
        QCOMPARE(areaOf(makeWrite(feature, "UPDATE", "PUT", path)), area);
    }

    // A screen read while the service was gone shows the offline copy; when the service is back the
    // screen is read again from it without anyone pressing anything, and the words about the
    // offline copy are gone.
    void aScreenReadOfflineFollowsTheServiceWhenItReturns_data()
    {
        // The factory is itself a column, which lets one test body run against every screen listed
        // below.
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("endpoint");
        // How often the sync pass that follows reconnection reads that path itself: the screen's own
        // read comes on top.
        QTest::addColumn<int>("readBySync");
        QTest::newRow("inventory") << factory<InventoryScreen>() << "/inventory" << 1;
        QTest::newRow("expenses") << factory<ExpensesScreen>() << "/expenses" << 1;
        QTest::newRow("branches") << factory<BranchesScreen>() << "/branches" << 0;
        QTest::newRow("complaints") << factory<ComplaintsScreen>() << "/complain/school" << 1;
        QTest::newRow("notifications") << factory<NotificationsScreen>() << "/notification" << 1;
        QTest::newRow("calendar") << factory<CalendarScreen>() << "/calendar" << 1;
        QTest::newRow("staff") << factory<StaffScreen>() << "/staff" << 1;
        QTest::newRow("subjects") << factory<SubjectsScreen>() << "/subject" << 1;
        // The pass reads this path twice by itself, so it takes a third request to show that the
        // screen asked as well.
        QTest::newRow("classes") << factory<ClassesScreen>() << "/class" << 2;
        QTest::newRow("fees") << factory<FeesScreen>() << "/schoolfees" << 1;
        QTest::newRow("admissions") << factory<AdmissionsScreen>() << "/application" << 0;
        QTest::newRow("activity") << factory<ActivityLogScreen>() << "/activity-logs/school" << 0;
        QTest::newRow("exam settings") << factory<SettingsScreen>() << "/exam-settings" << 1;
    }
    // Opens the screen twice, first online to fill the local copy and then with the service down,
    // and runs one connectivity tick after the service is back. Nothing in the test touches the
    // screen after that.
    void aScreenReadOfflineFollowsTheServiceWhenItReturns()
    {
        QFETCH(Factory, make);
        QFETCH(QString, endpoint);
        QFETCH(int, readBySync);
        // Read online once, so that the computer holds a copy to show offline.
        QWidget *first = open(make);
        QVERIFY(first);
        m_env.settle();
        QVERIFY(m_env.sandbox.down());
        QWidget *screen = open(make);
        QVERIFY(screen);
        // Without this wait the service could be back before the application noticed it was gone,
        // and there would be no return for the screen to follow.
        QTRY_VERIFY_WITH_TIMEOUT(m_env.data->schoolStore()->isOfflineMode(), 10000);
        m_env.settle();
        QVERIFY(m_env.sandbox.up());
        // Cleared once the service is up and before the tick, so that only reads caused by the
        // reconnection are counted.
        m_env.sandbox.clearLog();

        bool ticked = false;
        QObject context;
        QCoro::connect(m_env.sync->tick(), &context, [&] { ticked = true; });
        QVERIFY(waitUntil([&] { return ticked; }, 20000));
        // Strictly more than the pass's own reads: for inventory, where the pass makes one, a
        // second GET must arrive. A screen that never asked again would stop at one and time out.
        QTRY_VERIFY_WITH_TIMEOUT(m_env.requests("GET", endpoint).size() > readBySync, 10000);
        m_env.settle();
        QVERIFY(!m_env.data->schoolStore()->isOfflineMode());
        // Polled, because the labels change only when the answer has been handled, which is later
        // than the request showing up in the log.
        QTRY_COMPARE_WITH_TIMEOUT(offlineWords(screen), QStringList(), 10000);
    }

    // After an offline issue reaches the service, the register shows the service's stock and the
    // place the user was at, with nobody pressing anything.
    void aReplayedIssueRefreshesTheRegisterWhereTheUserWas()
    {
        // The stock starts at 7, so the offline issue of 2 must end as 5 at the service.
        const QString id = makeItem(QStringLiteral("Copper wire spool"), 7);
        auto *screen = qobject_cast<InventoryScreen *>(open(factory<InventoryScreen>()));
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        // The filter and the selected row are set before the service goes, as the place that the
        // later refresh has to leave alone.
        QTest::keyClicks(screen->searchField(), QStringLiteral("Copper wire"));
        QTRY_COMPARE(screen->model()->rowCount(), 1);
        screen->table()->selectRow(0);

        QVERIFY(m_env.sandbox.down());
        clickAction(screen, rowOf(screen, "Copper wire spool"), InventoryTableView::Action::Issue);
        InventoryStockDialog *dialog = screen->stockDialog();
        // Selects what the field already holds, so that the typed number replaces it instead of
        // being added to its digits.
        dialog->quantityField()->selectAll();
        QTest::keyClicks(dialog->quantityField(), QStringLiteral("2"));
        QTest::keyClicks(dialog->issuedToField(), QStringLiteral("JSS2 A"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        // The write ended by being kept, not sent: exactly one waits in the queue.
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
        m_env.settle();
        {
            // The pending changes name the issue in words, never by its request path.
            PendingChangesPanel panel(m_env.data->mutationQueue(), m_env.data->schoolStore(), m_env.shellSync.get(),
                                      m_window.get());
            panel.show();
            // One write is waiting, so one title is expected. The panel lives only in this block
            // and is gone before the queue is replayed.
            const QList<QLabel *> titles = panel.findChildren<QLabel *>(QStringLiteral("pendingRowTitle"));
            QCOMPARE(titles.size(), 1);
            QCOMPARE(titles[0]->text(), QStringLiteral("Issue 2 × Copper wire spool to JSS2 A"));
            for (QLabel *label : panel.findChildren<QLabel *>())
                QVERIFY2(!label->text().contains(QStringLiteral("/inventory")), qPrintable(label->text()));
        }

        QVERIFY(m_env.sandbox.up());
        // Any GET found below must then come from after the replay, not from opening the screen.
        m_env.sandbox.clearLog();
        m_env.replayQueue();
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!m_env.requests("GET", "/inventory").isEmpty(), 10000);
        // 7 - 2 = 5, as the service counts it. The row is looked up again on each retry because
        // the refresh may replace the model's rows.
        QTRY_COMPARE_WITH_TIMEOUT(screen->model()->itemAt(rowOf(screen, "Copper wire spool")).quantity, 5.0, 10000);
        // The filter and the selected row stayed.
        QCOMPARE(screen->searchField()->text(), QStringLiteral("Copper wire"));
        // Still one row although the whole register was read again: the filter is applied to the
        // new data, not merely left standing in the search field.
        QCOMPARE(screen->model()->rowCount(), 1);
        QVERIFY(screen->table()->selectionModel()->isRowSelected(0, {}));
        // "On this computer" is over: the notice says what became of the issue.
        QCOMPARE(screen->notice(), QStringLiteral("Items issued."));
        Q_UNUSED(id);
    }

    // An issue refused at replay turns its screen's notice into the refusal, with the service's reason
    // and the way to the pending changes.
    void aRefusedIssueSaysWhyOnItsScreen()
    {
        // Traces a conflict: 5 in stock, 4 issued offline, then 3 issued at the service by someone
        // else. That leaves 2, so the replayed issue of 4 is refused.
        const QString id = makeItem(QStringLiteral("Bunsen burner"), 5);
        auto *screen = qobject_cast<InventoryScreen *>(open(factory<InventoryScreen>()));
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        QVERIFY(m_env.sandbox.down());
        clickAction(screen, rowOf(screen, "Bunsen burner"), InventoryTableView::Action::Issue);
        InventoryStockDialog *dialog = screen->stockDialog();
        dialog->quantityField()->selectAll();
        QTest::keyClicks(dialog->quantityField(), QStringLiteral("4"));
        QTest::keyClicks(dialog->issuedToField(), QStringLiteral("SS1 Chemistry"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(screen->notice().contains(QStringLiteral("on this computer")));

        QVERIFY(m_env.sandbox.up());
        // Goes straight to the service before the replay. In the other order the queued 4 would be
        // accepted, and there would be no refusal to show.
        QCOMPARE(m_env.sandbox
                     .call("PATCH", "/inventory/" + id + "/issue",
                           QJsonObject{{"quantity", 3}, {"issuedTo", "Exams office"}}, m_env.token())
                     .status,
                 200);
        m_env.replayQueue();
        // Compared without waiting: the notice has to be in place by the time the replay has
        // finished.
        QCOMPARE(screen->notice(),
                 QStringLiteral("The school service refused this change: Only 2 pieces in stock. Open the pending "
                                "changes in the status bar to try it again or discard it."));
        // The register shows the service's stock, not the one the issue was typed against.
        QTRY_COMPARE_WITH_TIMEOUT(screen->model()->itemAt(rowOf(screen, "Bunsen burner")).quantity, 2.0, 10000);

        // Discarded in the pending changes: the refusal is over too.
        m_env.data->mutationQueue()->removeMutation(m_env.data->mutationQueue()->mutations().at(0).localId);
        // Also compared at once, so removing the write must clear the notice right away, without a
        // new read.
        QCOMPARE(screen->notice(), QString());
    }

    // Issues kept on this computer count against the stock: the dialog says how many wait, and an
    // issue beyond what they leave is refused at once, before anything is queued.
    void queuedIssuesCountAgainstTheStock()
    {
        // With 4 in stock and 2 already waiting, 2 are left. The second issue asks for 3, which
        // fits the stock on record but not what is left, so the waiting issues have to be counted
        // for it to be refused.
        makeItem(QStringLiteral("Meter rule"), 4);
        auto *screen = qobject_cast<InventoryScreen *>(open(factory<InventoryScreen>()));
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        QVERIFY(m_env.sandbox.down());
        // Fetched once and used for both issues, so the test relies on the screen keeping one
        // stock dialog and opening it again.
        InventoryStockDialog *dialog = screen->stockDialog();
        const auto issue = [&](const QString &quantity) {
            clickAction(screen, rowOf(screen, "Meter rule"), InventoryTableView::Action::Issue);
            dialog->quantityField()->selectAll();
            QTest::keyClicks(dialog->quantityField(), quantity);
            QTest::keyClicks(dialog->issuedToField(), QStringLiteral("SS3 Physics"));
            QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        };
        issue(QStringLiteral("2"));
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);

        // No writeFinished is awaited this time: the dialog refuses the number itself and no write
        // begins.
        issue(QStringLiteral("3"));
        QCOMPARE(dialog->stockLabel()->text(), QStringLiteral("In stock: 4 pieces, 2 waiting to be issued"));
        QCOMPARE(dialog->error(), QStringLiteral("Only 2 pieces left once the 2 waiting to be issued are sent."));
        // The dialog stays open with its message, so the number can be corrected, and the queue
        // still holds only the first issue.
        QVERIFY(dialog->isOpen());
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
        dialog->close();
        // Emptied while the service is still down, so that the waiting issue cannot be sent when
        // cleanup brings it back.
        m_env.data->mutationQueue()->clearQueue();
    }

    // Another user publishes a notice: the bell counts it after the next sync pass, without the
    // notification screen being opened.
    void theBellFollowsANoticeAnotherUserPublishes()
    {
        // Declared before the counter that is given its address, so that it outlives it.
        QPushButton bellButton;
        bellButton.resize(38, 38);
        NotificationBellCount bell(m_env.context(), &bellButton);
        bellButton.show();
        // Waits for the first count to arrive; this needs the sandbox school to have at least one
        // notice the user has not read or otherwise still counts.
        QVERIFY(waitUntil([&] { return bell.count() > 0; }));
        // Lets reads under way finish first, since one landing later could change the count behind
        // `before`.
        m_env.settle();
        const int before = bell.count();
        // A separate sign-in whose token is used only for this direct call; the application's own
        // session stays as it was.
        const QString other = m_env.sandbox.signIn(SandboxProcess::principalEmail());
        QVERIFY(!other.isEmpty());
        // Whole-number division keeps only the class of the status: 200 and 201 both give 2, so
        // any success passes.
        QCOMPARE(m_env.sandbox
                         .call("POST", "/notification",
                               QJsonObject{{"header", "Inter-house sports on Friday"},
                                           {"message", "Assemble at the field by 8 am."},
                                           {"notificationType", "school-to-both"}},
                               other)
                         .status /
                     100,
                 2);
        // Nothing has told the application about the notice yet, so a rise here would mean that
        // the later one proves nothing about the sync pass.
        QCOMPARE(bell.count(), before);
        bool passed = false;
        QObject context;
        // The callback ignores the pass's result, so `passed` means only that it ended; the count
        // below shows whether it brought the notice.
        QCoro::connect(m_env.shellSync->syncDown(), &context, [&](bool) { passed = true; });
        QVERIFY(waitUntil([&] { return passed; }, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(bell.count(), before + 1, 10000);
    }

    // "Refresh Page" reads the screen itself again from the service, not only the offline copy.
    // A student switched off offline: once the replay has sent it, the dashboard's figures are the
    // service's, read again without a sync pass or a click.
    void theDashboardFollowsAReplayedWrite()
    {
        // This screen also takes the service address, which factory() cannot supply, hence a
        // lambda that captures it by value.
        const QString base = m_env.sandbox.apiBaseUrl();
        auto *dashboard =
            qobject_cast<DashboardScreen *>(open([base](const ScreenContext &context, QWidget *parent) -> QWidget * {
                return new DashboardScreen(context, base, parent);
            }));
        QVERIFY(dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(dashboard->card("students")->badge().endsWith(" Active"), 10000);
        m_env.settle();
        // Takes the part before the first space and drops the thousands commas, so "1,234 Active"
        // is read as 1234.
        const int active = dashboard->card("students")->badge().section(' ', 0, 0).remove(',').toInt();
        QVERIFY(active > 0);
        QString id;
        // Keeps the id of the last student in the reply. Which one does not matter, as long as the
        // student is active and switching them off lowers the figure by one.
        for (const QJsonValue &v :
             m_env.sandbox.get("/student?status=active&limit=5", token(m_env)).object().value("students").toArray())
            id = v.toObject().value("_id").toString();
        QVERIFY(!id.isEmpty());

        QVERIFY(m_env.sandbox.down());
        const RunResult queued = awaitTask(m_env.data->mutationQueue()->run(
            makeWrite("students", "UPDATE", "PATCH", "/student/deactivate/" + id + "?status=inactive", QJsonObject())));
        // Offline, a successful run means the write was kept: the outcome is ok and marked as
        // pending, not sent.
        QVERIFY(queued.ok() && queued.outcome().pending);
        QVERIFY(m_env.sandbox.up());
        m_env.sandbox.clearLog();
        replayQueue(m_env);
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        // One student fewer than before, with no sync pass run and nothing clicked on the
        // dashboard.
        QTRY_COMPARE_WITH_TIMEOUT(dashboard->card("students")->badge(), QString::number(active - 1) + " Active", 10000);
        // Shows that the new figure was read from the service, not just lowered by one on this
        // computer.
        QVERIFY(!m_env.requests("GET", "/schools/dashboard/overview").isEmpty());
    }

    // Adds an item behind the open screen's back, so that only a real read of the service can make
    // it appear after the click.
    void refreshPageReadsTheScreenAgain()
    {
        auto *screen = qobject_cast<InventoryScreen *>(open(factory<InventoryScreen>()));
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        TabActionBar bar(m_env.tabs.get(), m_env.shellSync.get());
        m_env.tabs->openTab(QStringLiteral("inventory"));
        bar.setScreen(screen);
        makeItem(QStringLiteral("Football nets"), 2);
        // Proves the screen does not know the item yet; otherwise finding it later would say
        // nothing about the button.
        QCOMPARE(rowOf(screen, "Football nets"), -1);
        // The button is found by its text; if the text changes, the pointer stays null and the
        // check below stops the test before the click.
        QPushButton *refresh = nullptr;
        for (QPushButton *b : bar.findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Refresh Page"))
                refresh = b;
        QVERIFY(refresh);
        m_env.sandbox.clearLog();
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(screen, "Football nets") >= 0, 10000);
        // Exactly one read: the button must not make the screen ask twice for the same list.
        QCOMPARE(m_env.requests("GET", "/inventory").size(), 1);
    }
};

// Supplies main() with a full application object, which the widgets need. The moc output is
// included after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(FreshnessTest)
#include "FreshnessTest.moc"
