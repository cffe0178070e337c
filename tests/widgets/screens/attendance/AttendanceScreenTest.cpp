/*
 * Drives the attendance screen with real keys and clicks against a sandbox service, and compares
 * what the screen shows, which requests the service logged and which register it holds afterwards.
 * A Harness opens a window with one screen; a test chooses an arm, marks students, saves, and
 * takes the sandbox down and up to bring the cache and the mutation queue into play. The tests
 * share one signed-in teacher and one service, and registers saved by one test remain for the
 * next. The order of the slots therefore matters for today's register, and tests that need an
 * untaken day use a past one of their own.
 */
#include "FinanceHarness.h"
#include "ScreenWindow.h"
#include "SignedInSandbox.h"
#include "SpreadsheetReadBack.h"
#include "WheelProbe.h"

#include "screens/attendance/AttendanceDrafts.h"
#include "screens/attendance/AttendanceRecords.h"
#include "screens/attendance/AttendanceRegisterModel.h"
#include "screens/attendance/AttendanceRegisterView.h"
#include "screens/attendance/AttendanceScreen.h"
#include "screens/attendance/AttendanceSummaryModel.h"

#include "data/ApiClient.h"
#include "data/DataLayer.h"
#include "data/LocalStorage.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/Chart.h"
#include "shell/QueuedOutcome.h"
#include "kit/DateField.h"
#include "kit/EmptyState.h"
#include "kit/FileDialogs.h"
#include "kit/ListStateStack.h"
#include "kit/OfflineBanner.h"
#include "kit/PageFrame.h"
#include "shell/ConflictView.h"
#include "shell/KeptDrafts.h"
#include "shell/PendingChangesPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;

namespace {

// One attendance screen in a window of its own over a signed-in client of the sandbox.
struct Harness : ScreenWindow<AttendanceScreen> {
    // Returns once the window is shown and the class list has been answered. Loaded does not mean
    // filled: offline with an empty cache it still succeeds, with no arms.
    bool open(SignedInSandbox &env)
    {
        return show(env.context()) && waitUntil([&] { return screen->armsLoaded(); });
    }
    // Chooses an arm by its place in the class list; the index must exist. True says that loading
    // ended, not that it succeeded, so callers check the rows or the messages.
    bool choose(int index)
    {
        const QString arm = screen->arms().at(index).toObject().value("_id").toString();
        screen->chooseArm(arm);
        return waitUntil([&] { return !screen->isRegisterLoading(); });
    }
    // Loads the same arm and day again, for instance to see what the screen finds after the
    // service went down.
    bool reload()
    {
        screen->reloadRegister();
        return waitUntil([&] { return !screen->isRegisterLoading(); });
    }
    // True once the save has ended, whether it was stored, queued or refused; the notice and the
    // error message tell which.
    bool saveAndWait()
    {
        // The spy is set up before the click, and its count is looked at before waiting, because a
        // save may finish during the click and wait() would then miss the signal.
        QSignalSpy done(screen, &AttendanceScreen::saveFinished);
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        return done.count() > 0 || done.wait(15000);
    }
    // Types one key into the register table.
    void type(const QString &keys)
    {
        screen->registerTable()->setFocus();
        // The keys go to the current row onwards, since each mark moves to the next student: "al"
        // from row 0 marks row 0 absent and row 1 late.
        QTest::keyClicks(screen->registerTable(), keys);
    }
    // The statuses in row order, with an empty string for a student not marked yet.
    QStringList marks() const
    {
        QStringList out;
        for (const auto &row : screen->registerModel()->rows())
            out.append(row.status);
        return out;
    }
};

// What the workspace leaves a screen of a 1024 x 640 window with the sidebar open.
constexpr QSize kWorkspacePage{784, 438};

// The school's day as the service writes it, such as "2026-12-21", taken from the same function as
// the dates the screen is compared with.
QString today()
{
    return attendance::schoolToday().toString(Qt::ISODate);
}

} // namespace

// The attendance screen against the sandbox: the teacher's register taken by keyboard and saved
// online, queued and replayed once, refused; the offline register from each saved shape; the summary.
class AttendanceScreenTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;

    // Reads the register the service holds, signed in as the admin officer and past the client's
    // cache. The sandbox must be up; an answer without an object gives an empty one.
    QJsonObject storedRegister(const QString &arm, const QString &date)
    {
        const QString admin = m_env.sandbox.signIn(SandboxProcess::adminOfficerEmail());
        return m_env.sandbox.get(QStringLiteral("/attendance/register?classId=%1&date=%2").arg(arm, date), admin)
            .payload()
            .toObject();
    }

private Q_SLOTS:
    // A teacher's session, so the screen lists only that teacher's arms.
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::teacherEmail())); }

    // Runs after the test's own Harness is destroyed, so no screen is left to react while the
    // service comes back and the queue is emptied. Refused and conflicting changes would otherwise
    // be replayed in the next test.
    void cleanup()
    {
        QVERIFY(m_env.sandbox.up());
        m_env.sandbox.resetControls();
        m_env.data->mutationQueue()->clearQueue();
        // Each test opens the screen as a first visit does.
        LocalStorage *local = m_env.data->localStorage();
        // The part of the key after the prefix is not known here, so the keys are looked up by
        // prefix.
        for (const QString &key : local->keysWithPrefix(AttendanceScreen::kShownKeyPrefix))
            local->removeItem(key);
    }

    // The whole path online: an incomplete register is stopped on the screen, a complete one goes
    // out as a single PUT, and the service is asked what it stored.
    void teacherTakesTheRegisterByKeyboardOnline()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(!h.screen->isManagement());
        QCOMPARE(h.screen->arms().size(), 2); // the teacher's two form-master arms, neither chosen yet
        QCOMPARE(h.screen->pageEmptyState()->title(), QStringLiteral("Select a class"));
        QCOMPARE(h.screen->dateField()->value(), attendance::schoolToday());
        QVERIFY(h.choose(0));
        const int n = h.screen->registerModel()->rowCount();
        // With more than three students the n - 4 below cannot be negative.
        QVERIFY(n > 3);
        QCOMPARE(h.screen->saveButton()->text(), QStringLiteral("Save register"));
        QVERIFY(h.screen->statusLineText().startsWith("Register not taken yet for this day."));

        // Every student but the last by keyboard: P, then L, A and E on the first three, then P.
        h.screen->registerTable()->setCurrentIndex(h.screen->registerModel()->index(0, 0));
        // Three marks and n - 4 times P make n - 1 keys, so exactly the last student is left: in a
        // class of 12, 3 + 8 = 11.
        h.type(QStringLiteral("LAE") + QString(n - 4, QLatin1Char('p')));
        QCOMPARE(h.marks().mid(0, 3), (QStringList{"late", "absent", "excused"}));
        QVERIFY(h.marks().last().isEmpty());
        // Emptied before the first attempt, so the log shows that the stopped save sent nothing
        // and the good one sent one request.
        m_env.sandbox.clearLog();
        QTest::mouseClick(h.screen->saveButton(), Qt::LeftButton);
        QCOMPARE(h.screen->errorMessage(), QStringLiteral("Mark every student first (1 left)."));
        QCOMPARE(h.screen->registerTable()->currentIndex().row(), n - 1); // the unmarked student has the focus
        QVERIFY(m_env.requests("PUT", "/attendance/register").isEmpty());

        // Right steps the last student's mark to "present"; Left then to nothing before it stays "present".
        QTest::keyClick(h.screen->registerTable(), Qt::Key_Right);
        QCOMPARE(h.marks().last(), QStringLiteral("present"));
        // The n - 4 typed as P and the last one set with the Right key make n - 3 present.
        QVERIFY(h.screen->statusLineText().endsWith(QStringLiteral("%1 present · 1 late · 1 absent · 1 excused").arg(n - 3)));
        QVERIFY(h.saveAndWait());
        QCOMPARE(h.screen->notice(), QStringLiteral("Attendance saved."));
        QCOMPARE(h.screen->saveButton()->text(), QStringLiteral("Update register"));
        // The screen counts the register as taken right after the save, without loading it again.
        QVERIFY(h.screen->isTaken());

        const QJsonArray puts = m_env.requests("PUT", "/attendance/register");
        QCOMPARE(puts.size(), 1);
        const QJsonObject body = puts.first().toObject().value("body").toObject();
        QCOMPARE(body.value("classId").toString(), h.screen->chosenArm());
        QCOMPARE(body.value("date").toString(), today());
        const QJsonArray records = body.value("records").toArray();
        QCOMPARE(records.size(), n);
        // The records must follow the rows of the table, one for each student, with the marks
        // shown on the screen.
        for (int i = 0; i < n; ++i) {
            QCOMPARE(records.at(i).toObject().value("studentId").toString(),
                     h.screen->registerModel()->rows().at(i).studentId);
            QCOMPARE(records.at(i).toObject().value("status").toString(), h.marks().at(i));
        }
        const QJsonObject stored = storedRegister(h.screen->chosenArm(), today());
        QVERIFY(stored.value("taken").toBool());
        // Row 1 was typed as A, the second key.
        QCOMPARE(stored.value("students").toArray().at(1).toObject().value("status").toString(), QStringLiteral("absent"));
    }

    void registerKeysStopOnlyAtTheMarks_data()
    {
        // From a click on the third student's name: the keys, the row then current, the marks of rows 0–4
        // ("" for a mark the keys leave as it was).
        QTest::addColumn<QList<int>>("keys");
        // Each case starts on row 2. The expected row is where the keys leave the selection, not
        // where the last mark fell.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("marks");
        const QString e;
        QTest::newRow("a letter that is no mark searches nothing")
            << QList<int>{Qt::Key_S, Qt::Key_1} << 2 << QStringList{e, e, e, e, e};
        // Two Tabs go to row 4 and one back to row 3; A marks that student and moves on to row 4.
        QTest::newRow("Tab and Shift+Tab move a student")
            << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_A} << 4
            << QStringList{e, e, e, "absent", e};
        // Down and two Ups end on row 1; L marks it and moves to row 2.
        QTest::newRow("Down and Up move a student")
            << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_L} << 2 << QStringList{e, "late", e, e, e};
        // P marks row 2 and E row 3, which leaves row 4 current without any key to move there.
        QTest::newRow("a mark moves to the next student")
            << QList<int>{Qt::Key_P, Qt::Key_E} << 4 << QStringList{e, e, "present", "excused", e};
    }

    void registerKeysStopOnlyAtTheMarks()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        QFETCH(QStringList, marks);
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(0));
        AttendanceRegisterView *table = h.screen->registerTable();
        // Six rows or more keep rows 0 to 4 clear of the end of the register, where moving on
        // behaves differently.
        QVERIFY(h.screen->registerModel()->rowCount() > 5);
        table->setFocus();
        const QRect name =
            table->visualRect(h.screen->registerModel()->index(2, AttendanceRegisterModel::StudentColumn));
        // Earlier tests may have saved marks for today, so the starting marks are read and not
        // taken as empty.
        const QStringList before = h.marks().mid(0, 5);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
        // The click lands on the name but the status cell becomes current: a selection in another
        // column would leave the letter keys without a mark to set.
        QCOMPARE(table->currentIndex(), h.screen->registerModel()->index(2, AttendanceRegisterModel::StatusColumn));
        for (int key : keys)
            QTest::keyClick(table, Qt::Key(key));
        QCOMPARE(table->currentIndex(), h.screen->registerModel()->index(row, AttendanceRegisterModel::StatusColumn));
        for (int i = 0; i < marks.size(); ++i) {
            // An empty expectation means unchanged, so it is filled with the mark from before the
            // keys.
            if (marks[i].isEmpty())
                marks[i] = before.at(i);
        }
        QCOMPARE(h.marks().mid(0, 5), marks);
    }

    // In the page a 1024 x 640 window leaves a screen (sidebar open), choosing a class hands the
    // keys to the register; five Tabs and "p" mark the sixth student, whose row is then in view, and
    // the register shows as many rows as the page allows.
    void keysKeepTheirStudentInView()
    {
        Harness h;
        // Shown in the given page size instead of through open(), which is why the class list is
        // waited for separately.
        QVERIFY(h.show(m_env.context(), kWorkspacePage));
        QVERIFY(waitUntil([&] { return h.screen->armsLoaded(); }));
        // Keyboard focus is given only inside an active window, so the focus check below would
        // fail without this.
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QVERIFY(h.choose(0));
        AttendanceRegisterView *table = h.screen->registerTable();
        QTRY_VERIFY(table->hasFocus());
        // Rows up to 6 are used, and a register of eight is long enough to make the small page
        // scroll.
        QVERIFY(h.screen->registerModel()->rowCount() >= 8);
        QCOMPARE(table->currentIndex().row(), 0);
        QStringList marked = h.marks(); // today's register may have been taken already
        // If the sixth student were already present, pressing P would change nothing and the check
        // could pass without it. The mark is set to another value first.
        if (marked.at(5) == QStringLiteral("present"))
            h.screen->registerModel()->setMark(5, QStringLiteral("absent"));
        marked = h.marks();
        // From row 0 five Tabs reach row 5; P marks it and moves to row 6.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(table, Qt::Key_Tab);
        QTest::keyClick(table, Qt::Key_P);
        marked[5] = QStringLiteral("present");
        QCOMPARE(h.marks(), marked);
        QCOMPARE(table->currentIndex().row(), 6);

        auto *page = h.screen->findChild<PageFrame *>();
        QVERIFY(page);
        const QRect shown = page->viewport()->rect();
        // A row counts as in view only when its whole rectangle lies in the page's viewport. The
        // table's coordinates are mapped to the page because the page may scroll as well as the
        // table.
        const auto inView = [&](int row) {
            const QRect r = table->visualRect(h.screen->registerModel()->index(row, 0));
            const QRect onPage(table->viewport()->mapTo(page->viewport(), r.topLeft()), r.size());
            return shown.contains(onPage);
        };
        // Both the student just marked and the one now current must be visible. Scrolling may
        // settle after the key press, hence the retry.
        QTRY_VERIFY(inView(5) && inView(6));
        int rows = 0;
        for (int row = 0; row < h.screen->registerModel()->rowCount(); ++row)
            rows += inView(row) ? 1 : 0;
        // A floor for the small window: a layout that leaves fewer than five whole rows fails
        // here, with the number found.
        QVERIFY2(rows >= 5, qPrintable(QString::number(rows)));
        // Save stays in reach below the register.
        const QRect save(h.screen->saveButton()->mapTo(page->viewport(), QPoint(0, 0)), h.screen->saveButton()->size());
        QVERIFY(shown.contains(save));
    }

    // Marks move only between students, and Tab past the last one (Shift+Tab before the first)
    // leaves the register for the control beside it.
    void tabLeavesTheRegisterAtItsEnds_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab from the last student") << true;
        QTest::newRow("Shift+Tab from the first student") << false;
    }
    // The marks are compared before and after, so a Tab that leaves the table must not count as a
    // mark.
    void tabLeavesTheRegisterAtItsEnds()
    {
        QFETCH(bool, forward);
        Harness h;
        QVERIFY(h.show(m_env.context(), kWorkspacePage));
        QVERIFY(waitUntil([&] { return h.screen->armsLoaded(); }));
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QVERIFY(h.choose(0));
        AttendanceRegisterView *table = h.screen->registerTable();
        QTRY_VERIFY(table->hasFocus());
        const int last = h.screen->registerModel()->rowCount() - 1;
        const QStringList before = h.marks();
        // End and Home go straight to the row at the edge, where the next Tab has no student left
        // to move to.
        QTest::keyClick(table, forward ? Qt::Key_End : Qt::Key_Home);
        QCOMPARE(table->currentIndex().row(), forward ? last : 0);
        // Shift+Tab reaches a widget as the Backtab key with the Shift modifier, so both are
        // given.
        QTest::keyClick(table, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QTRY_VERIFY(!table->hasFocus());
        // The cast gives both branches the type of focusWidget(). Forward leads to the save
        // button, backward to the button that marks the whole class.
        QCOMPARE(QApplication::focusWidget(),
                 forward ? static_cast<QWidget *>(h.screen->saveButton()) : h.screen->markAllButton());
        // The current row stays, so coming back into the table continues at the same student.
        QCOMPARE(table->currentIndex().row(), forward ? last : 0);
        QCOMPARE(h.marks(), before); // nothing was marked on the way out
    }

    void wheelWithoutFocusChangesNoChoice()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(0));
        const QString arm = h.screen->chosenArm();
        const QDate day = h.screen->dateField()->value();
        // The table takes the focus, so none of the class and date fields has it when the wheel
        // turns over them.
        h.screen->registerTable()->setFocus();
        m_env.sandbox.clearLog();
        const QStringList changed = fieldsChangedByTheWheel(h.screen);
        // The names of the changed fields are joined into the failure message.
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QStringLiteral(", "))));
        QCOMPARE(h.screen->chosenArm(), arm);
        QCOMPARE(h.screen->dateField()->value(), day);
        // These two counts make sure there were fields to turn the wheel over; with none found,
        // the check above would pass for nothing.
        QVERIFY(h.screen->findChildren<QComboBox *>().size() >= 1);
        QVERIFY(h.screen->findChildren<DateField *>().size() >= 3); // the register's day, From and To
        // A changed class or day would have loaded a register, so an empty log confirms the choice
        // from the service's side.
        QVERIFY(m_env.requests("GET", "/attendance/register").isEmpty());
    }

    // A refusal while the service is in reach is shown as an error at once and is not put in the
    // queue; only the marks on the screen keep the work.
    void refusedSaveKeepsTheMarks()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        // The second arm, since the first one's register for today was saved by an earlier test
        // and this one must still be untaken.
        QVERIFY(h.choose(1));
        QTest::mouseClick(h.screen->markAllButton(), Qt::LeftButton);
        QVERIFY(m_env.sandbox.failNext("/attendance/register", 1, 422, {{"message", "The register is closed for this term"}}));
        QVERIFY(h.saveAndWait());
        // An immediate refusal shows the service's message as it is, without the wrapping a queued
        // change gets.
        QCOMPARE(h.screen->errorMessage(), QStringLiteral("The register is closed for this term"));
        QVERIFY(h.screen->notice().isEmpty());
        QVERIFY(!h.screen->isTaken());
        // The marks stay as set, so the teacher can save again without marking the class anew.
        for (const QString &m : h.marks())
            QCOMPARE(m, QStringLiteral("present"));
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    }

    void offlineSaveIsQueuedAndReachesTheServiceOnce()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(1)); // online: today's register of this arm is now saved on this computer
        QVERIFY(m_env.sandbox.down());
        // Loading again with the service down makes the screen fall back on the copy kept by
        // choose().
        QVERIFY(h.reload());
        QVERIFY(h.screen->loadedRegister().offline);
        QVERIFY(!h.screen->loadedRegister().builtFromStudents); // the exact copy
        QVERIFY(h.screen->offlineBanner()->isVisibleTo(h.window.get()));
        h.screen->registerTable()->setCurrentIndex(h.screen->registerModel()->index(0, 0));
        QTest::mouseClick(h.screen->markAllButton(), Qt::LeftButton);
        // Typed after the whole class is marked, so row 0 ends absent and the others present.
        h.type(QStringLiteral("a"));
        QVERIFY(h.saveAndWait());
        QCOMPARE(h.screen->notice(), QStringLiteral("Saved on this computer. It will sync when you are back online."));
        // The tone is "waiting" while the change is queued and turns "good" after the replay,
        // which tells the two kinds of saved apart.
        QCOMPARE(h.screen->noticeTone(), QStringLiteral("waiting"));
        QCOMPARE(h.screen->saveButton()->text(), QStringLiteral("Update register"));
        const auto &queued = m_env.data->mutationQueue()->mutations();
        // One save makes one entry; the fields checked below are what the replay and the pending
        // list go by.
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().descriptor.feature, QStringLiteral("attendance"));
        QCOMPARE(queued.first().descriptor.operation, QStringLiteral("RECORD"));
        QCOMPARE(queued.first().descriptor.method, QStringLiteral("PUT"));
        QCOMPARE(queued.first().descriptor.path, QStringLiteral("/attendance/register"));

        QVERIFY(m_env.sandbox.up());
        // Emptied after the service is back, so the log counts only what the replays send.
        m_env.sandbox.clearLog();
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue()); // nothing is sent twice
        QCOMPARE(m_env.requests("PUT", "/attendance/register").size(), 1);
        // The open screen follows its queued change and rewrites the notice when it is done, which
        // may come a moment after the queue is empty.
        QTRY_COMPARE_WITH_TIMEOUT(h.screen->notice(), QStringLiteral("Attendance saved."), 10000);
        QCOMPARE(h.screen->noticeTone(), QStringLiteral("good"));
        // The service's copy decides: the queued marks must arrive as they stood when saved, row 0
        // absent and row 1 present.
        const QJsonArray stored = storedRegister(h.screen->chosenArm(), today()).value("students").toArray();
        QCOMPARE(stored.size(), h.screen->registerModel()->rowCount());
        QCOMPARE(stored.at(0).toObject().value("status").toString(), QStringLiteral("absent"));
        QCOMPARE(stored.at(1).toObject().value("status").toString(), QStringLiteral("present"));
    }

    // A queued change that the service refuses is kept as failed with the service's reason, so the
    // work is not lost and the user can decide.
    void queuedSaveRefusedAtReplayFails()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(0));
        // The register is loaded online first and only the save happens offline.
        QVERIFY(m_env.sandbox.down());
        QTest::mouseClick(h.screen->markAllButton(), Qt::LeftButton);
        QVERIFY(h.saveAndWait());
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
        QVERIFY(m_env.sandbox.up());
        QVERIFY(m_env.sandbox.failNext("/attendance/register", 1, 403,
                                       {{"message", "Only this class's form master can take its register"}}));
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        const auto &queued = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queued.size(), 1);
        // One replay is enough to mark it failed; the entry is still there.
        QCOMPARE(queued.first().status, MutationQueue::kFailed);
        QCOMPARE(queued.first().errorMessage.value_or(QString()),
                 QStringLiteral("Only this class's form master can take its register"));
        // The register's notice turns into the refusal, told as one.
        QTRY_COMPARE_WITH_TIMEOUT(h.screen->notice(), queuedoutcome::refusedText(queued.first()), 10000);
        QCOMPARE(h.screen->noticeTone(), QStringLiteral("bad"));
    }

    // Offline, a day's register this computer never saw is marked all present and saved; the office
    // has taken that register meanwhile, with two children absent and two excused. The replay must
    // not send it: the pending panel shows the register per student, and the user's choice decides
    // what the service ends up holding.
    void replayNeverOverwritesARegisterTakenMeanwhile_data()
    {
        // The expected register depends on the choice: mine gives all present, theirs the office's
        // marks, and merge a mix of the two.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("daysBack"); // a day of its own for each row
        QTest::newRow("send mine") << "mine" << 3;
        QTest::newRow("keep theirs") << "theirs" << 4;
        QTest::newRow("merge") << "merge" << 5;
    }
    // Runs in four steps: save offline without having seen the register, let the office save its
    // own, replay, then settle the conflict in the panel and read the service.
    void replayNeverOverwritesARegisterTakenMeanwhile()
    {
        QFETCH(QString, choice);
        QFETCH(int, daysBack);
        MutationQueue *queue = m_env.data->mutationQueue();
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(0));
        const QString arm = h.screen->chosenArm();
        RequestOptions options;
        options.params.append({"limit", 500});
        QVERIFY(awaitTask(m_env.data->apiClient()->get("/student", options)).ok()); // the list offline registers use

        QVERIFY(m_env.sandbox.down());
        // The service is down before the day is chosen, so this day's register is not fetched and
        // the screen has only the student list to build from.
        const QDate day = attendance::schoolToday().addDays(-daysBack);
        const QString date = day.toString(Qt::ISODate);
        h.screen->setRegisterDate(day);
        QVERIFY(waitUntil([&] { return !h.screen->isRegisterLoading(); }));
        QVERIFY(h.screen->loadedRegister().builtFromStudents);
        const int n = h.screen->registerModel()->rowCount();
        // The office changes four students; two more are needed as students on whom both sides
        // agree.
        QVERIFY(n >= 6);
        QTest::mouseClick(h.screen->markAllButton(), Qt::LeftButton);
        QVERIFY(h.saveAndWait());
        QCOMPARE(queue->mutations().size(), 1);

        // The office's register: the first two absent, the next two excused, the rest present.
        QVERIFY(m_env.sandbox.up());
        QJsonArray office;
        QStringList ids;
        for (const auto &row : h.screen->registerModel()->rows()) {
            const int i = int(ids.size());
            ids.append(row.studentId);
            // Rows 0 and 1 are absent, 2 and 3 excused, the rest present. Against a register
            // marked all present, exactly the first four differ.
            office.append(QJsonObject{{"studentId", row.studentId},
                                      {"status", i < 2   ? "absent"
                                                 : i < 4 ? "excused"
                                                         : "present"}});
        }
        const QString admin = m_env.sandbox.signIn(SandboxProcess::adminOfficerEmail());
        // Sent straight to the service as the admin officer, so the teacher's client learns of it
        // only at the replay.
        QCOMPARE(m_env.sandbox
                     .call("PUT", "/attendance/register",
                           QJsonObject{{"classId", arm}, {"date", date}, {"records", office}}, admin)
                     .status,
                 200);

        // Emptied after the office's own PUT, which would otherwise be counted as the replay's.
        m_env.sandbox.clearLog();
        QCoro::waitFor(queue->processQueue());
        QVERIFY(m_env.requests("PUT", "/attendance/register").isEmpty());
        QCOMPARE(queue->mutations().size(), 1);
        // The entry is held as a conflict, a state of its own beside failed.
        QCOMPARE(queue->mutations().first().status, MutationQueue::kConflict);
        // The register's own notice no longer says it is saved: it says the change waits for a decision.
        QCOMPARE(h.screen->notice(), queuedoutcome::conflictText());
        QCOMPARE(queue->getPendingCount(), 0); // not sent by any later replay until the user decides
        // A second replay shows that the held change stays back even when the queue runs again.
        QCoro::waitFor(queue->processQueue());
        QVERIFY(m_env.requests("PUT", "/attendance/register").isEmpty());

        // The panel works on the same queue as the screen, so a button pressed in it settles the
        // change held above.
        PendingChangesPanel panel(queue, m_env.data->schoolStore(), m_env.shellSync.get(), nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.rows().size(), 1);
        auto *view = panel.rows().first()->findChild<ConflictView *>();
        QVERIFY(view);
        // Per student, side by side: the four children the office marked otherwise, and no one else.
        QCOMPARE(view->shownRows(), ids.mid(0, 4));
        const auto &rows = h.screen->registerModel()->rows();
        // A row reads the name, this computer's mark, then the service's mark.
        QCOMPARE(view->rowTexts(ids.at(0)), (QStringList{rows.at(0).name, "Present", "Absent"}));
        QCOMPARE(view->rowTexts(ids.at(3)), (QStringList{rows.at(3).name, "Present", "Excused"}));
        QVERIFY(view->noteLabel()->text().contains("was saved on the service at"));
        QVERIFY(!view->mergeButton()->isEnabled()); // both changed those four: the merge asks first

        QStringList expected;
        for (const QJsonValue &v : office)
            expected.append(v.toObject().value("status").toString());
        if (choice == "mine") {
            QTest::mouseClick(view->sendMineButton(), Qt::LeftButton);
            // The whole register of this computer replaces the office's, including the four
            // differing marks.
            expected = QStringList(n, QStringLiteral("present"));
        } else if (choice == "theirs") {
            // The expectation stays at the office's marks, collected above.
            QTest::mouseClick(view->keepTheirsButton(), Qt::LeftButton);
        } else {
            // This computer for the first absent and the first excused child, the service's for the others.
            for (int i = 0; i < 4; ++i) {
                // Each student changed on both sides has a box to answer, found by student id.
                QComboBox *box = view->askBox(ids.at(i));
                QVERIFY(box);
                box->setFocus();
                const bool mine = i == 0 || i == 2;
                // The box opens without an answer: one Down chooses this computer, a second one
                // the service.
                QTest::keyClick(box, Qt::Key_Down);
                if (!mine)
                    QTest::keyClick(box, Qt::Key_Down);
                QCOMPARE(box->currentText(), mine ? QStringLiteral("This computer") : QStringLiteral("Service"));
                // This computer had marked everyone present. Taking it for rows 0 and 2 gives
                // present, absent, present, excused, then present for the rest.
                if (mine)
                    expected[i] = "present";
            }
            // The last answer enables the merge, which was disabled while questions were open.
            QVERIFY(view->mergeButton()->isEnabled());
            QTest::mouseClick(view->mergeButton(), Qt::LeftButton);
        }
        // Send mine and the merge go at once; keeping theirs sends nothing.
        QVERIFY(waitUntil([&] { return queue->mutations().isEmpty() && !queue->isSyncing(); }, 15000));
        QCOMPARE(m_env.requests("PUT", "/attendance/register").size(), choice == "theirs" ? 0 : 1);
        QStringList stored;
        for (const QJsonValue &v : storedRegister(arm, date).value("students").toArray()) {
            const QString id = v.toObject().value("studentId").toString();
            // Only students of the register built here are compared. The order counts too, since
            // expected follows the rows of this screen.
            if (ids.contains(id))
                stored.append(v.toObject().value("status").toString());
        }
        QCOMPARE(stored, expected);
    }

    // A register loaded online and saved offline, which nobody changed meanwhile, is sent as it is;
    // a second offline save of it follows the first without being taken for a conflict.
    void unchangedRegisterIsSentAndLaterSavesFollow()
    {
        MutationQueue *queue = m_env.data->mutationQueue();
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(1));
        // Six days back, a day the other tests leave alone, so the first save below creates the
        // register.
        const QDate day = attendance::schoolToday().addDays(-6);
        h.screen->setRegisterDate(day);
        QVERIFY(waitUntil([&] { return !h.screen->isRegisterLoading(); }));
        QTest::mouseClick(h.screen->markAllButton(), Qt::LeftButton);
        QVERIFY(h.saveAndWait()); // online: taken now
        QCOMPARE(h.screen->notice(), QStringLiteral("Attendance saved."));
        QVERIFY(m_env.sandbox.down());
        h.screen->registerTable()->setCurrentIndex(h.screen->registerModel()->index(0, 0));
        // Row 0 becomes absent and row 1 late, as a change to the register just saved online.
        h.type(QStringLiteral("al"));
        QVERIFY(h.saveAndWait());
        // The first child turns out to be here after all: the second save puts back what the
        // service had before the first, which is no reason to ask anyone.
        h.screen->registerTable()->setCurrentIndex(h.screen->registerModel()->index(0, 0));
        // Row 0 goes back to present, the mark the service already has, so only row 1 differs in
        // the end.
        h.type(QStringLiteral("p"));
        QVERIFY(h.saveAndWait());
        // The two saves stay separate entries and are replayed in order.
        QCOMPARE(queue->mutations().size(), 2);
        // basedOn records the register the change was made from: that it existed, and which
        // version it was. The replay needs this to tell an untouched register from one saved by
        // somebody else.
        QVERIFY(queue->mutations().first().descriptor.basedOn->exists);
        QVERIFY(!queue->mutations().first().descriptor.basedOn->version.isEmpty());

        QVERIFY(m_env.sandbox.up());
        m_env.sandbox.clearLog();
        QCoro::waitFor(queue->processQueue());
        QVERIFY(queue->mutations().isEmpty());
        // One read for the register: the second save follows the first, whose answer gave its time.
        QCOMPARE(m_env.requests("GET", "/attendance/register").size(), 1);
        // Both saves are sent although the second undoes part of the first; neither is dropped or
        // taken for a conflict.
        QCOMPARE(m_env.requests("PUT", "/attendance/register").size(), 2);
        const QJsonArray stored =
            storedRegister(h.screen->chosenArm(), day.toString(Qt::ISODate)).value("students").toArray();
        // The marks after both saves: row 0 put back to present, row 1 late from the first save,
        // row 2 untouched.
        QCOMPARE(stored.at(0).toObject().value("status").toString(), QStringLiteral("present"));
        QCOMPARE(stored.at(1).toObject().value("status").toString(), QStringLiteral("late"));
        QCOMPARE(stored.at(2).toObject().value("status").toString(), QStringLiteral("present"));
    }

    // A register saved online reads offline as saved, with its marks, not as the copy loaded before
    // the save. Marked again offline, it reaches the service as a change of the teacher's own save:
    // no conflict, unless somebody else took it in between, which still holds the change.
    void registerSavedOnlineReadsSavedOfflineAndReplaysAsItsOwnChange_data()
    {
        QTest::addColumn<bool>("officeMeanwhile");
        QTest::addColumn<int>("daysBack"); // a day of its own for each row
        QTest::newRow("nobody else took it") << false << 8;
        QTest::newRow("the office took it in between") << true << 9;
    }
    // Both cases go the same way until the service is back; then the office either saves its own
    // register or does not, which decides between a replay and a conflict.
    void registerSavedOnlineReadsSavedOfflineAndReplaysAsItsOwnChange()
    {
        QFETCH(bool, officeMeanwhile);
        QFETCH(int, daysBack);
        MutationQueue *queue = m_env.data->mutationQueue();
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(0));
        const QString arm = h.screen->chosenArm();
        // Needed later as the class to switch to, so that the first arm's register has to be
        // loaded again from the computer.
        const QString other = h.screen->arms().at(1).toObject().value("_id").toString();
        const QDate day = attendance::schoolToday().addDays(-daysBack);
        const QString date = day.toString(Qt::ISODate);
        h.screen->setRegisterDate(day);
        QVERIFY(waitUntil([&] { return !h.screen->isRegisterLoading(); }));
        // Loaded online, and so kept on this computer as it stood before the save below.
        const int n = h.screen->registerModel()->rowCount();
        QVERIFY(n >= 3);
        QTest::mouseClick(h.screen->markAllButton(), Qt::LeftButton);
        h.screen->registerTable()->setCurrentIndex(h.screen->registerModel()->index(0, 0));
        h.type(QStringLiteral("a"));
        // Taken just before the save and set back one second, as the lower limit for the time on
        // the saved copy checked below.
        const QDateTime savedFrom = QDateTime::currentDateTimeUtc().addSecs(-1);
        QVERIFY(h.saveAndWait());
        QCOMPARE(h.screen->notice(), QStringLiteral("Attendance saved."));

        // Offline, another class and back: the copy on this computer is the saved register.
        QVERIFY(m_env.sandbox.down());
        h.screen->chooseArm(other);
        QVERIFY(waitUntil([&] { return !h.screen->isRegisterLoading(); }));
        // Choosing the arm again forces a fresh load; the marks below therefore come from the
        // cache and not from what the table still held.
        h.screen->chooseArm(arm);
        QVERIFY(waitUntil([&] { return !h.screen->isRegisterLoading(); }));
        QVERIFY(h.screen->loadedRegister().offline);
        // The register must be the exact copy. One built from the student list would have no marks
        // and would not count as taken.
        QVERIFY(!h.screen->loadedRegister().builtFromStudents);
        QVERIFY(h.screen->isTaken());
        QVERIFY2(h.screen->statusLineText().startsWith("Register already taken for this day."),
                 qPrintable(h.screen->statusLineText()));
        // One student is absent, so n - 1 are present; in a class of 12 the line ends in 11
        // present and 1 absent.
        QVERIFY(h.screen->statusLineText().endsWith(
            QStringLiteral("%1 present · 0 late · 1 absent · 0 excused").arg(n - 1)));
        QStringList saved = QStringList(n, QStringLiteral("present"));
        saved[0] = QStringLiteral("absent");
        QCOMPARE(h.marks(), saved);
        // The copy must carry a time from the save onwards, since the notes about conflicts are
        // told by time.
        QVERIFY(QDateTime::fromString(h.screen->loadedRegister().cachedAt, Qt::ISODateWithMs) >= savedFrom);
        QCOMPARE(h.screen->saveButton()->text(), QStringLiteral("Update register"));

        // The second child is late after all.
        h.screen->registerTable()->setCurrentIndex(h.screen->registerModel()->index(1, 0));
        h.type(QStringLiteral("l"));
        QVERIFY(h.saveAndWait());
        QCOMPARE(queue->mutations().size(), 1);
        // The offline change knows the register it was made from, here the teacher's own save.
        QVERIFY(queue->mutations().first().descriptor.basedOn->exists);

        QVERIFY(m_env.sandbox.up());
        QStringList expected = saved;
        // Without the office the service ends with the online save and this one change: row 0
        // absent, row 1 late, the rest present.
        expected[1] = QStringLiteral("late");
        if (officeMeanwhile) {
            QJsonArray office;
            QStringList officeMarks;
            for (const auto &row : h.screen->registerModel()->rows()) {
                // The size is read before the append, so the third student is excused and the
                // others are present.
                officeMarks.append(officeMarks.size() == 2 ? "excused" : "present");
                office.append(QJsonObject{{"studentId", row.studentId}, {"status", officeMarks.last()}});
            }
            const QString admin = m_env.sandbox.signIn(SandboxProcess::adminOfficerEmail());
            QCOMPARE(m_env.sandbox
                         .call("PUT", "/attendance/register",
                               QJsonObject{{"classId", arm}, {"date", date}, {"records", office}}, admin)
                         .status,
                     200);
            // With a conflict nothing is sent, so the service must still hold exactly the office's
            // marks.
            expected = officeMarks;
        }
        m_env.sandbox.clearLog();
        QCoro::waitFor(queue->processQueue());
        if (officeMeanwhile) {
            QCOMPARE(queue->mutations().size(), 1);
            QCOMPARE(queue->mutations().first().status, MutationQueue::kConflict);
            QVERIFY(m_env.requests("PUT", "/attendance/register").isEmpty());
            // The office saved after the change was made here, and the note says so with both times.
            PendingChangesPanel panel(queue, m_env.data->schoolStore(), m_env.shellSync.get(), nullptr);
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
            QCOMPARE(panel.rows().size(), 1);
            auto *view = panel.rows().first()->findChild<ConflictView *>();
            QVERIFY(view);
            // Here the change has a known time on this side as well, so the note can place the
            // office's save after it.
            QVERIFY2(view->noteLabel()->text().contains("after this change was made here at"),
                     qPrintable(view->noteLabel()->text()));
        } else {
            QVERIFY(queue->mutations().isEmpty());
            // The replay sends the change once and asks nobody, because the register on the
            // service is still the teacher's own version.
            QCOMPARE(m_env.requests("PUT", "/attendance/register").size(), 1);
        }
        QStringList stored;
        for (const QJsonValue &v : storedRegister(arm, date).value("students").toArray())
            stored.append(v.toObject().value("status").toString());
        QCOMPARE(stored, expected);
    }

    // A register saved offline and replayed reads offline afterwards as the service took it, even
    // on a screen opened after the replay.
    void registerReplayedReadsSavedOfflineAfterwards()
    {
        MutationQueue *queue = m_env.data->mutationQueue();
        // Held by a pointer so that the screen can be destroyed in the middle of the test.
        auto h = std::make_unique<Harness>();
        QVERIFY(h->open(m_env));
        QVERIFY(h->choose(1));
        const QString arm = h->screen->chosenArm();
        const QDate day = attendance::schoolToday().addDays(-11);
        h->screen->setRegisterDate(day);
        QVERIFY(waitUntil([&] { return !h->screen->isRegisterLoading(); })); // kept on this computer as it was
        // The service goes down only after the untaken register was loaded and kept. That older
        // copy must not be what the last part reads.
        QVERIFY(m_env.sandbox.down());
        QTest::mouseClick(h->screen->markAllButton(), Qt::LeftButton);
        h->screen->registerTable()->setCurrentIndex(h->screen->registerModel()->index(2, 0));
        h->type(QStringLiteral("e"));
        QVERIFY(h->saveAndWait());
        QCOMPARE(queue->mutations().size(), 1);
        // The marks are copied out, since the screen they come from is destroyed on the next line.
        const QStringList saved = h->marks();
        h.reset(); // the tab is left before the connection is back

        QVERIFY(m_env.sandbox.up());
        // No attendance screen is open now, so the saved copy has to be brought up to date by the
        // replay itself.
        QCoro::waitFor(queue->processQueue());
        QVERIFY(queue->mutations().isEmpty());
        QCOMPARE(storedRegister(arm, day.toString(Qt::ISODate)).value("students").toArray().at(2).toObject().value(
                     "status").toString(),
                 QStringLiteral("excused"));

        QVERIFY(m_env.sandbox.down());
        Harness again;
        QVERIFY(again.open(m_env));
        again.screen->chooseArm(arm);
        again.screen->setRegisterDate(day);
        // The class and the day are chosen without a wait between them, so today's register may
        // still be on its way. The day and the offline flag are checked along with the end of
        // loading, to be sure the right one has arrived.
        QVERIFY(waitUntil([&] {
            return !again.screen->isRegisterLoading() && again.screen->registerDate() == day &&
                   again.screen->loadedRegister().offline;
        }));
        QVERIFY(!again.screen->loadedRegister().builtFromStudents);
        // Taken and with the saved marks: the offline copy is the register after the replay and
        // not the empty one loaded first.
        QVERIFY(again.screen->isTaken());
        QCOMPARE(again.marks(), saved);
    }

    void offlineRegisterBuiltFromTheSavedStudentList_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("list body of the prefetch") << "body";
        QTest::newRow("directory's bare list") << "bare";
        QTest::newRow("part of the school") << "partial";
        QTest::newRow("no saved list") << "none";
    }
    // Each case prepares the cache differently while online, then goes offline and asks for a day
    // that was not loaded, so the register has to be built from whatever list is there.
    void offlineRegisterBuiltFromTheSavedStudentList()
    {
        QFETCH(QString, shape);
        // Emptied first, because student lists left by earlier tests would otherwise decide the
        // case.
        QCoro::waitFor(m_env.data->offlineCache()->clearAll());
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(0)); // today's register of the first arm is saved on this computer
        const QString arm = h.screen->chosenArm();
        // The class as the service lists it, used as the expected set of students. Today's list
        // serves for yesterday too, since only the ids are compared.
        const QJsonArray roll = storedRegister(arm, today()).value("students").toArray();
        RequestOptions options;
        options.params.append({"limit", 500});
        // Reading the list through the client leaves its body in the cache, which is already all
        // the "body" case needs.
        const ApiResult list = awaitTask(m_env.data->apiClient()->get("/student", options));
        QVERIFY(list.ok());
        const QJsonObject listBody = list.response().data.toObject();
        OfflineCache *cache = m_env.data->offlineCache();
        if (shape == "none") {
            // This removes the list just read and the register with it; the reload then puts back
            // the register alone.
            QCoro::waitFor(cache->clearAll());
            QVERIFY(h.reload()); // online again: only the register is saved
        } else if (shape == "bare") {
            QTest::qWait(5); // a later cachedAt, so the directory's copy is the newest of /student
            // Stores the bare array under the directory's own key but for the same path, so both
            // copies are found as answers of /student.
            cache->put(StudentsScreenKey(), listBody.value("students"), "/student");
        } else if (shape == "partial") {
            QTest::qWait(5);
            QJsonObject part = listBody;
            QJsonArray first;
            for (const QJsonValue &v : listBody.value("students").toArray()) {
                // Cuts the list to its first 100 students and leaves the total in the body alone.
                // That difference is what shows the list to be partial.
                if (first.size() < 100)
                    first.append(v);
            }
            part.insert("students", first);
            cache->put("/student:{\"limit\":500,\"page\":1}", part, "/student");
        }
        QVERIFY(m_env.sandbox.down());
        // Only today's register was loaded, so yesterday has no exact copy to fall back on.
        const QDate yesterday = attendance::schoolToday().addDays(-1);
        h.screen->setRegisterDate(yesterday);
        QVERIFY(waitUntil([&] { return !h.screen->isRegisterLoading(); }));
        QCOMPARE(h.screen->registerDate(), yesterday);
        const attendance::Register &reg = h.screen->loadedRegister();
        QVERIFY(reg.offline);
        QVERIFY(reg.builtFromStudents);
        QVERIFY(!reg.taken);
        QVERIFY(h.screen->statusLineText().startsWith("Register not taken yet for this day."));
        // Without a list the register is empty and explains itself with the empty state. The rest
        // of the test compares rows, so it ends here.
        if (shape == "none") {
            QCOMPARE(h.screen->registerModel()->rowCount(), 0);
            QCOMPARE(h.screen->registerState()->state(), ListStateStack::State::Empty);
            QCOMPARE(h.screen->registerState()->emptyState()->title(), QStringLiteral("No students"));
            return;
        }
        QStringList expected;
        for (const QJsonValue &v : roll)
            expected.append(v.toObject().value("studentId").toString());
        QStringList built;
        for (const auto &row : h.screen->registerModel()->rows()) {
            built.append(row.studentId);
            // A built register carries names but no marks; today's marks must not appear on
            // yesterday's.
            QVERIFY(row.status.isEmpty());
            QVERIFY(!row.name.isEmpty());
        }
        if (shape == "partial") {
            QVERIFY(h.screen->partialWarning().contains("holds 100 of the school's"));
            // The cut may have removed some of the class, so the built rows need only be part of
            // the expected ones.
            for (const QString &id : built)
                QVERIFY(expected.contains(id));
            QTest::mouseClick(h.screen->markAllButton(), Qt::LeftButton);
            QVERIFY(h.saveAndWait());
            // The warning is repeated after the save, because the queued register lacks the same
            // students.
            QVERIFY(h.screen->notice().contains("Students missing from the saved student list are not on it."));
        } else {
            QVERIFY(h.screen->partialWarning().isEmpty());
            // Both lists are sorted because the check is about who is on the register, not the
            // order.
            built.sort();
            expected.sort();
            QCOMPARE(built, expected);
        }
    }

    void offlineWithNothingSavedSaysSo()
    {
        // Clearing the cache takes the class list away too, so the screen has no arms to offer.
        QCoro::waitFor(m_env.data->offlineCache()->clearAll());
        QVERIFY(m_env.sandbox.down());
        Harness h;
        // open() still succeeds: the class list counts as loaded once the attempt has ended, even
        // without an answer.
        QVERIFY(h.open(m_env));
        QVERIFY(h.screen->arms().isEmpty());
        QCOMPARE(h.screen->errorMessage(), QStringLiteral("You appear to be offline. This needs an internet connection."));
        QCOMPARE(h.screen->pageEmptyState()->title(), QStringLiteral("No class assigned"));
    }

    // Leaving the tab and coming back opens the class and day it showed, the day only on the day it
    // was left: a screen left yesterday starts on today.
    void comingBackShowsTheClassAndDayItShowed_data()
    {
        QTest::addColumn<bool>("leftToday");
        QTest::newRow("left today") << true;
        QTest::newRow("left on an earlier day") << false;
    }
    // The first screen leaves its class and day in local storage; the second one is opened without
    // any choice by the test and must find them by itself.
    void comingBackShowsTheClassAndDayItShowed()
    {
        QFETCH(bool, leftToday);
        auto h = std::make_unique<Harness>();
        QVERIFY(h->open(m_env));
        QVERIFY(h->choose(1));
        const QString arm = h->screen->chosenArm();
        const QDate day = attendance::schoolToday().addDays(-10);
        h->screen->setRegisterDate(day);
        QVERIFY(waitUntil([&] { return !h->screen->isRegisterLoading(); }));
        // The register is saved, so no unsaved marks are left behind to affect the second visit.
        QTest::mouseClick(h->screen->markAllButton(), Qt::LeftButton);
        QVERIFY(h->saveAndWait());
        h.reset(); // the tab is left
        LocalStorage *local = m_env.data->localStorage();
        // value(0) gives an empty string when there is no key, which the next check reports
        // instead of a crash.
        const QString key = local->keysWithPrefix(AttendanceScreen::kShownKeyPrefix).value(0);
        QVERIFY(!key.isEmpty());
        if (!leftToday) {
            QJsonObject shown = QJsonDocument::fromJson(local->getItem(key).value_or(QString()).toUtf8()).object();
            // The entry notes the day it was written under "on". Setting that to yesterday plays a
            // screen left the day before without waiting a night.
            shown.insert("on", attendance::schoolToday().addDays(-1).toString(Qt::ISODate));
            QVERIFY(local->setItem(key, QString::fromUtf8(QJsonDocument(shown).toJson())));
        }

        Harness again;
        QVERIFY(again.open(m_env));
        // Waits for rows as well, since a screen that has not begun to load is also not loading.
        QVERIFY(waitUntil([&] { return !again.screen->isRegisterLoading() && again.screen->registerModel()->rowCount(); }));
        QCOMPARE(again.screen->chosenArm(), arm);
        QCOMPARE(again.screen->classChoice()->currentData().toString(), arm);
        QVERIFY(again.screen->registerCardShown());
        // The class is kept in both cases; only the day falls back to today when the visit was on
        // an earlier day.
        const QDate expected = leftToday ? day : attendance::schoolToday();
        QCOMPARE(again.screen->registerDate(), expected);
        QCOMPARE(again.screen->dateField()->value(), expected);
        if (leftToday) {
            QVERIFY(again.screen->isTaken());
            QCOMPARE(again.marks(), QStringList(again.screen->registerModel()->rowCount(), QStringLiteral("present")));
        }
        const QJsonArray asked = m_env.requests("GET", "/attendance/register");
        QVERIFY(!asked.isEmpty());
        // The log is not emptied in this test, so the last request is the one that belongs to the
        // second screen. It must ask for the restored day and not load another one first and stay
        // there.
        QVERIFY(asked.last().toObject().value("query").toString().contains("date=" + expected.toString(Qt::ISODate)));
    }

    void unsavedMarksComeBackOnTheNextVisit()
    {
        auto h = std::make_unique<Harness>();
        QVERIFY(h->open(m_env));
        QVERIFY(h->choose(1));
        h->screen->registerTable()->setCurrentIndex(h->screen->registerModel()->index(0, 0));
        // Two students are marked late and nothing is saved; destroying the screen below must keep
        // these marks.
        h->type(QStringLiteral("ll"));
        const QString arm = h->screen->chosenArm();
        h.reset(); // the tab is left
        Harness again;
        QVERIFY(again.open(m_env));
        again.screen->chooseArm(arm);
        QVERIFY(waitUntil([&] { return !again.screen->isRegisterLoading() && again.screen->registerModel()->rowCount(); }));
        QCOMPARE(again.marks().mid(0, 2), (QStringList{"late", "late"}));
        // The notice tells the user that the marks shown are not on the service yet.
        QCOMPARE(again.screen->notice(),
                 QStringLiteral("Your unsaved marks for this day were kept. Save the register to send them."));
    }

    void marksSetAsideByADateChangeAreKeptOnDiskAndAskedAbout()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(1));
        const QString arm = h.screen->chosenArm();
        // Hides the function of the same name inside this test, so the ISO text is made from the
        // date where it is needed.
        const QDate today = attendance::schoolToday();
        h.screen->registerTable()->setCurrentIndex(h.screen->registerModel()->index(0, 0));
        h.type(QStringLiteral("ae"));
        const QStringList typed = h.marks().mid(0, 2);
        QCOMPARE(typed, (QStringList{"absent", "excused"}));
        const QStringList marks = h.marks();
        // Counts the marks of the whole register and not just the two typed, because today's
        // register may already hold marks from an earlier test.
        const auto marked = std::count_if(marks.cbegin(), marks.cend(), [](const QString &m) { return !m.isEmpty(); });
        // Another day: today's marks are set aside on disk. Leaving the screen loses nothing of them,
        // so the screen's own question does not ask; the kept drafts the workspace lists at quit and
        // sign-out name them in words.
        h.screen->setRegisterDate(today.addDays(-2));
        QVERIFY(waitUntil([&] { return !h.screen->isRegisterLoading(); }));
        QVERIFY(!h.screen->hasUnsavedWork());
        // Drafts are filed under the user's id, so the one signed in here has to be known to find
        // them.
        const QString userId = m_env.data->sessionStore()->state().user->value("_id").toString();
        const QList<KeptDraft> kept = keptdrafts::of(m_env.data->localStorage(), userId);
        QCOMPARE(kept.size(), 1);
        // The words give the class as the choice box names it, the day and the number of marks.
        QCOMPARE(kept.first().words,
                 QStringLiteral("Attendance register · %1 · %2 · %3 marks not saved")
                     .arg(h.screen->classChoice()->itemText(h.screen->classChoice()->findData(arm)),
                          today.toString(QStringLiteral("ddd d MMM yyyy")), QString::number(marked)));

        // On disk, for this user: the next run of the application reads them from the same file.
        const QString path = m_env.data->localStorage()->path();
        QVERIFY(!path.isEmpty());
        {
            // A second storage on the same path, while the first is still open, can only know what
            // has been written to the file.
            LocalStorage nextRun(path);
            QCOMPARE(attendance::Drafts(&nextRun).keysOf(userId),
                     QStringList{attendance::Drafts::keyOf(userId, arm, today.toString(Qt::ISODate))});
        }
        // Opening that day again offers them back, once.
        h.screen->setRegisterDate(today);
        QVERIFY(waitUntil([&] { return !h.screen->isRegisterLoading(); }));
        // Both marks are back in the rows they were typed in.
        QCOMPARE(h.marks().mid(0, 2), typed);
        QCOMPARE(h.screen->notice(),
                 QStringLiteral("Your unsaved marks for this day were kept. Save the register to send them."));
        // Offered once: restoring the marks removed the draft from the disk, so they now live on
        // the screen alone.
        QVERIFY(attendance::Drafts(m_env.data->localStorage()).keysOf(userId).isEmpty());
        // Leaving without saving, when the user says so, forgets them.
        QVERIFY(h.screen->hasUnsavedWork());
        h.screen->discardUnsavedWork();
        QVERIFY(!h.screen->hasUnsavedWork());
    }

    void theSummaryPrintsAndExportsEveryStudent()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(0));
        // Stands in for the workspace's print host, with the test's window as its parent.
        PrintHost host(h.window.get(), 0);
        const QString pdf = m_env.dir.filePath("attendance.pdf");
        // The hook takes the place of the print dialog: it turns the job into a PDF file and
        // answers true, as if the user had accepted.
        PrintHost::setDialogHook([pdf](QPrinter &p, QWidget *) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        });
        // The hooks are static and outlive the test. A failing check returns early, so they are
        // removed by a guard and not by a last statement.
        const auto restore = qScopeGuard([] {
            PrintHost::setDialogHook({});
            fileDialogs::setSaveHook({});
        });
        // Set up before the click, so a summary that arrives quickly is not missed.
        QSignalSpy loaded(h.screen, &AttendanceScreen::summaryLoaded);
        QTest::mouseClick(h.screen->summaryViewButton(), Qt::LeftButton);
        QVERIFY(loaded.wait(10000));
        const QList<attendance::SummaryRow> rows = h.screen->summaryModel()->rows();
        QVERIFY(!rows.isEmpty());
        QSignalSpy printed(&host, &PrintHost::jobFinished);
        QTest::mouseClick(h.screen->printSummaryButton(), Qt::LeftButton);
        QVERIFY(printed.wait(15000));
        // The first argument of the signal tells whether the job succeeded; a finished job alone
        // would not prove it.
        QCOMPARE(printed.first().first().toBool(), true);
        // Line breaks become spaces, so a name wrapped inside its cell is still found as one text.
        const QString text = pdfText(pdf).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
        int present = 0;
        for (const attendance::SummaryRow &r : rows) {
            QVERIFY2(text.contains(r.name), qPrintable(r.name));
            QVERIFY2(text.contains(r.registrationNumber), qPrintable(r.registrationNumber));
            // Added up to compare with the total row printed under the list.
            present += r.present;
        }
        QVERIFY(text.contains(h.screen->classChoice()->currentText()));
        QVERIFY(text.contains("Attendance"));
        QVERIFY2(text.contains(QStringLiteral("Total %1 students %2 ").arg(rows.size()).arg(present)),
                 qPrintable(text.right(400)));
        // The list of words that stick out into the margins must be empty.
        QCOMPARE(pdfWordsOutsideMargins(pdf), QStringList());

        const QString path = m_env.dir.filePath("attendance.xlsx");
        // Answers the save dialog with a fixed path.
        fileDialogs::setSaveHook([path](const fileDialogs::Request &) { return path; });
        QTest::mouseClick(h.screen->exportSummaryButton(), Qt::LeftButton);
        // Read back by another program, which shows that the file opens outside the application.
        const QList<QStringList> sheet = readWithLibreOffice(path, false);
        // One row more than the students, for the headings.
        QCOMPARE(sheet.size(), rows.size() + 1);
        QCOMPARE(sheet.first().last(), QStringLiteral("Attendance (%)"));
        for (int i = 0; i < rows.size(); ++i) {
            // Student i stands on sheet row i + 1. The columns compared are the name, the present
            // and absent counts and the rate.
            QCOMPARE(sheet.at(i + 1).at(0), rows.at(i).name);
            QCOMPARE(sheet.at(i + 1).at(2).toInt(), rows.at(i).present);
            QCOMPARE(sheet.at(i + 1).at(4).toInt(), rows.at(i).absent);
            // A student without a rate has no number to compare.
            if (rows.at(i).rate)
                QCOMPARE(sheet.at(i + 1).at(6).toDouble(), *rows.at(i).rate);
        }
    }

    void summaryOverTheRange()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.choose(0));
        m_env.sandbox.clearLog();
        QSignalSpy loaded(h.screen, &AttendanceScreen::summaryLoaded);
        QTest::mouseClick(h.screen->summaryViewButton(), Qt::LeftButton);
        QVERIFY(loaded.wait(10000));
        // The range starts 29 days before today, which makes 30 days with both ends.
        QCOMPARE(h.screen->fromField()->value(), attendance::schoolToday().addDays(-29));
        const QJsonArray asked = m_env.requests("GET", "/attendance/summary");
        // Opening the summary asks the service once, with the range shown in the fields.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().toObject().value("query").toString().contains("from=" +
                                                                         attendance::schoolToday().addDays(-29).toString(Qt::ISODate)));
        AttendanceSummaryModel *model = h.screen->summaryModel();
        QVERIFY(model->rowCount() > 0);
        bool sawAbsent = false;
        for (int r = 0; r < model->rowCount(); ++r) {
            const auto &row = model->rows().at(r);
            // The demonstration school's data gives each student of this arm ten marks or more in
            // the range, so a summary over a wrong, shorter range is likely to fail here.
            QVERIFY(row.present + row.late + row.absent + row.excused >= 10);
            const bool alert = model->data(model->index(r, AttendanceSummaryModel::AbsentColumn),
                                           AttendanceSummaryModel::AlertRole).toBool();
            // The absent count is highlighted exactly when it is above 0, and sawAbsent makes sure
            // the class has at least one such student.
            QCOMPARE(alert, row.absent > 0);
            sawAbsent = sawAbsent || alert;
        }
        QVERIFY(sawAbsent);
        // The chart has one bar per student with a rate, at the rate the service gave.
        const QList<ChartDatum> bars = h.screen->summaryChart()->data();
        // The chart leaves out students without a rate. All in this class have marks, so the
        // number of bars equals the number of rows.
        QCOMPARE(bars.size(), model->rowCount());
        // A missing rate becomes -1, which no bar could show, so it fails the comparison.
        QCOMPARE(bars.first().value, model->rows().first().rate.value_or(-1));
        QVERIFY(bars.first().tooltip.startsWith(model->rows().first().name + " (" +
                                                model->rows().first().registrationNumber + "): "));
        // Every bar of the class can be told apart by its label.
        QSet<QString> labels;
        // A set drops repeated labels, so its size equals the number of bars only if no two are
        // the same.
        for (const ChartDatum &bar : bars)
            labels.insert(bar.label);
        QCOMPARE(labels.size(), bars.size());

        // A From after To is refused and the field keeps its value; so is a To after today.
        const attendance::Range before = h.screen->summaryRange();
        // Three days after today lies after To, whatever To is.
        h.screen->fromField()->setValue(attendance::schoolToday().addDays(3));
        QCOMPARE(h.screen->summaryRange().from, before.from);
        QCOMPARE(h.screen->fromField()->value(), before.from);
        h.screen->toField()->setValue(attendance::schoolToday().addDays(1));
        // To starts at today, so tomorrow is refused and the field goes back.
        QCOMPARE(h.screen->toField()->value(), before.to);

        // Offline, another range's saved summary is not shown as this one.
        QVERIFY(m_env.sandbox.down());
        // A valid From, but a range that was not opened online, so the cache has no answer for it.
        h.screen->fromField()->setValue(attendance::schoolToday().addDays(-5));
        // The signal also comes when no summary could be loaded, which lets the test wait for the
        // outcome.
        QVERIFY(loaded.wait(10000));
        // The rows of the earlier range are cleared, so they cannot be read as those of the new
        // one.
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(h.screen->errorMessage().contains("has not been opened on this computer yet"));
    }

private:
    // The cache key under which the "bare" case stores the directory's student list.
    static QString StudentsScreenKey() { return QStringLiteral("students_list"); }
};

// This main creates a full widget application, which the windows and the keyboard focus in these
// tests need.
QTEST_MAIN(AttendanceScreenTest)
#include "AttendanceScreenTest.moc"
