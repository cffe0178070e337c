// The workspace with the real score sheet, attendance register and timetable editor against the
// sandbox: unsaved work typed into each is asked about before it is thrown away (Ctrl+W, a tab's
// close button, another tab, a sidebar item, sign-out); staying keeps the work, the tabs and what
// the tab store saved; leaving forgets the work for good; nothing is asked once the work is saved,
// sent or kept on this computer.
#include "SignedInSandbox.h"

#include "screens/attendance/AttendanceRegisterModel.h"
#include "screens/attendance/AttendanceRegisterView.h"
#include "screens/attendance/AttendanceScreen.h"
#include "screens/results/ResultsScreen.h"
#include "screens/results/ScoreSheetDrafts.h"
#include "screens/results/ScoreSheetModel.h"
#include "screens/results/ScoreSheetView.h"
#include "screens/results/ScoreTableView.h"
#include "screens/timetable/TimetableGrid.h"
#include "screens/timetable/TimetableRecords.h"
#include "screens/timetable/TimetableScreen.h"

#include "client/assets/assets.h"
#include "data/LocalStorage.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/ErrorBanner.h"
#include "kit/Modal.h"
#include "shell/CommandPalette.h"
#include "shell/ContentRouter.h"
#include "shell/KeptDrafts.h"
#include "shell/KeptDraftsQuestion.h"
#include "shell/LeaveQuestion.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sidebar.h"
#include "shell/SignOutConfirmation.h"
#include "shell/TabStore.h"
#include "shell/TabStrip.h"
#include "shell/TopBar.h"
#include "shell/UserMenu.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives a real workspace against a sandbox service and checks when leaving a screen raises a
// question, and what each answer does to the work, the tabs and the storage. The helpers turn a
// screen kind into the right widget calls, so one case body can run for three screens. A typical
// case opens a screen, edits it, tries to leave, answers, then compares values read before and
// after. The environment, tab store and screen registry live for the whole run; the workspace is
// rebuilt around every case. The helpers read whichever screen is showing, so the kind passed must
// match it.
enum class Kind { ScoreSheet, Register, Timetable };
// The first two close the tab, the others only move to a different one. That is why the leaving
// branch of the main case checks for a missing tab after the first two alone.
enum class Action { CtrlW, CloseButton, OtherTab, Sidebar, Palette };
// The three ways of staying must end in the same state, so they share one set of checks; only the
// input that gives the answer differs.
enum class Answer { StayClick, StayEnter, StayEscape, Leave };
// The states in which a screen may be left without a question. Queued is reached by saving while
// the sandbox is down.
enum class Before { Untouched, Saved, Queued };
// What becomes of a save started from the question: the service takes it, is out of reach, or
// turns it down with a message.
enum class Outcome { Sent, Queued, Refused };

// These ids have to stay the same as the ones openScreen opens, because the cases look tabs up and
// compare the active tab by them.
QString tabOf(Kind kind)
{
    switch (kind) {
    case Kind::ScoreSheet:
        return u"results"_s;
    case Kind::Register:
        return u"attendance"_s;
    case Kind::Timetable:
        return u"timetable"_s;
    }
    // The switch has no default on purpose of coverage by enumerator; this return only serves a
    // value outside the enum.
    return {};
}

} // namespace

// Member order matters: members are destroyed in reverse, so the workspace goes before the
// registry and the tab store it was given pointers to, and the tab store goes before the
// environment that owns its storage.
class LeaveGuardTest : public QObject {
    Q_OBJECT
private:
    // Shared by every case, so whatever a case changes here (sandbox up or down, queue, stored
    // drafts) has to be put back by init and cleanup.
    SignedInSandbox m_env;
    std::unique_ptr<TabStore> m_tabs; // over the real local storage, so what it saved can be read back
    // Filled once in initTestCase; each new workspace receives a pointer to it.
    ScreenRegistry m_registry;
    // Null between cases, and also inside the cases that reset it themselves to imitate a window
    // that went away.
    std::unique_ptr<Workspace> m_workspace;
    QString m_allocation; // the score sheet the tests type into
    QString m_arm;        // the class arm whose register they mark

    // Takes the sandbox's context and puts this test's own tab store in it, so the workspace and
    // the assertions work on the same tabs. The store is passed as a raw pointer and must exist
    // before this is called.
    ScreenContext context()
    {
        ScreenContext c = m_env.context();
        c.tabs = m_tabs.get();
        return c;
    }

    // The widget changes as soon as navigation succeeds. Cases that compare screens before and
    // after keep the earlier pointer in a local variable.
    QWidget *current() const { return m_workspace->router()->currentWidget(); }
    LeaveQuestion *question() const { return m_workspace->leaveQuestion(); }
    bool asking() const { return question()->isOpen(); }

    // Keeps the order of the tabs, so comparing two of these lists notices a moved tab as well as
    // a missing or added one.
    QStringList openIds() const
    {
        QStringList ids;
        for (const Tab &t : m_tabs->openTabs())
            ids.append(t.id);
        return ids;
    }

    // Opens the screen's tab from the dashboard and waits until it shows its data.
    bool openScreen(Kind kind)
    {
        switch (kind) {
        case Kind::ScoreSheet: {
            // The parameter names the sheet to load, so the case always lands on the allocation
            // picked in initTestCase.
            m_tabs->openTab(u"results"_s, {u"Mathematics Sheet"_s, QJsonObject{{"subjectClassId", m_allocation}}});
            auto *screen = qobject_cast<ResultsScreen *>(current());
            // A wrong or missing screen makes the cast null and the result false at once. At least
            // one row is required because later helpers read row 0 without checking.
            return screen && waitUntil([&] {
                       return !screen->scoreSheet()->isLoading() && screen->scoreSheet()->model()->rowCount() > 0;
                   });
        }
        case Kind::Register: {
            m_tabs->openTab(u"attendance"_s);
            auto *screen = qobject_cast<AttendanceScreen *>(current());
            // The arms arrive asynchronously, and choosing one is only tried once they are loaded;
            // a timeout here is reported as a failure to open.
            if (!screen || !waitUntil([&] { return screen->armsLoaded(); }))
                return false;
            screen->chooseArm(m_arm);
            return waitUntil([&] { return !screen->isRegisterLoading() && screen->registerModel()->rowCount() > 0; });
        }
        case Kind::Timetable: {
            m_tabs->openTab(u"timetable"_s);
            auto *screen = qobject_cast<TimetableScreen *>(current());
            // An empty timetable counts as a failure, since makeWork changes it by removing a
            // period and needs one to remove.
            return screen && waitUntil([&] { return screen->isReady() && !screen->isLoading(); }) &&
                   !screen->periods().isEmpty();
        }
        }
        return false;
    }

    // What the work of each screen looks like from outside: the first student's CA 1, the first
    // student's mark, the number of periods.
    QString workValue(Kind kind) const
    {
        switch (kind) {
        case Kind::ScoreSheet: {
            const std::optional<double> ca1 =
                qobject_cast<ResultsScreen *>(current())->scoreSheet()->model()->rows().at(0).ca1;
            // An unset mark becomes a word and not a number, so a blank CA 1 can be told apart
            // from a typed 0.
            return ca1 ? QString::number(*ca1) : u"blank"_s;
        }
        case Kind::Register:
            return qobject_cast<AttendanceScreen *>(current())->registerModel()->rows().at(0).status;
        // Only the count is compared, which is enough here because the edits made by these helpers
        // remove a period each time.
        case Kind::Timetable:
            return QString::number(qobject_cast<TimetableScreen *>(current())->periods().size());
        }
        return {};
    }

    // Changes something the way a person does: types a mark, presses a key on the register, clicks
    // a period's remove button.
    void makeWork(Kind kind)
    {
        // Each branch ends by checking that the edit really arrived, so a later missing question
        // cannot be blamed on input that never reached the widget.
        switch (kind) {
        case Kind::ScoreSheet: {
            ScoreSheetView *sheet = qobject_cast<ResultsScreen *>(current())->scoreSheet();
            // The marks are typed into the table, so the sheet is switched to it before a cell is
            // looked for.
            QTest::mouseClick(sheet->tableButton(), Qt::LeftButton);
            // Read before typing so the new mark can be chosen to differ. A blank or 8 becomes
            // 13.5; a sheet already at 13.5 becomes 12.5. Without this, typing the stored value
            // again would leave nothing unsaved.
            const std::optional<double> before = sheet->model()->rows().at(0).ca1;
            ScoreTableView *table = sheet->table();
            const QModelIndex index = sheet->model()->index(0, sheet->model()->viewColumnOf(ScoreSheetModel::Ca1));
            table->setCurrentIndex(index);
            table->setFocus();
            table->edit(index);
            // Editing a cell opens a line edit that takes the focus, so it is found as the
            // window's focus widget. It is null if the editor did not open.
            auto *line = qobject_cast<QLineEdit *>(table->window()->focusWidget());
            QVERIFY(line);
            // Selecting everything makes the typed text replace the old mark and not join it.
            line->selectAll();
            QTest::keyClicks(line, before == 13.5 ? u"12.5"_s : u"13.5"_s);
            // Tab commits the cell editor to the model; until then the mark exists only in the
            // line edit.
            QTest::keyClick(line, Qt::Key_Tab);
            QVERIFY(sheet->hasUnsavedChanges());
            break;
        }
        case Kind::Register: {
            auto *screen = qobject_cast<AttendanceScreen *>(current());
            // The button is pressed first and the first row is then changed by key, so the first
            // student ends with a known mark, absent, whatever the button set.
            QTest::mouseClick(screen->markAllButton(), Qt::LeftButton);
            screen->registerTable()->setCurrentIndex(screen->registerModel()->index(0, 0));
            screen->registerTable()->setFocus();
            QTest::keyClick(screen->registerTable(), Qt::Key_A);
            QCOMPARE(screen->registerModel()->rows().at(0).status, u"absent"_s);
            break;
        }
        case Kind::Timetable: {
            auto *screen = qobject_cast<TimetableScreen *>(current());
            // One matching button is taken, so a call removes a single period.
            auto *remove = screen->grid()->findChild<QToolButton *>(u"timetableRemove"_s);
            QVERIFY(remove);
            QTest::mouseClick(remove, Qt::LeftButton);
            QVERIFY(screen->isDirty());
            break;
        }
        }
    }

    // A second change on top of the first: another CA 1, another mark, another period removed.
    void makeMoreWork(Kind kind)
    {
        switch (kind) {
        case Kind::ScoreSheet:
            // After a first call left 13.5, the second types 12.5, and the other way round, so the
            // value always changes again.
            makeWork(kind); // types the other of its two values
            break;
        case Kind::Register: {
            auto *screen = qobject_cast<AttendanceScreen *>(current());
            screen->registerTable()->setCurrentIndex(screen->registerModel()->index(0, 0));
            screen->registerTable()->setFocus();
            // Late differs from the absent that makeWork left, so the second change shows up in
            // workValue.
            QTest::keyClick(screen->registerTable(), Qt::Key_L);
            QCOMPARE(screen->registerModel()->rows().at(0).status, u"late"_s);
            break;
        }
        case Kind::Timetable:
            // Needs a period to be left after the first removal, so the timetable under test must
            // start with two or more.
            makeWork(kind);
            break;
        }
    }

    // Asked straight after the save button is clicked, to prove that the next edit falls inside a
    // running save.
    bool isSaving(Kind kind) const
    {
        switch (kind) {
        case Kind::ScoreSheet:
            return qobject_cast<ResultsScreen *>(current())->scoreSheet()->isSaving();
        case Kind::Register:
            return qobject_cast<AttendanceScreen *>(current())->isSaving();
        case Kind::Timetable:
            return qobject_cast<TimetableScreen *>(current())->isSaving();
        }
        return false;
    }

    // Saves through the screen's own button and waits for the answer (sent or queued).
    bool save(Kind kind)
    {
        // Holds the object that emits the finished signal. For two kinds that is the screen
        // itself; the score sheet branch replaces it with the inner view.
        QWidget *screen = current();
        QPushButton *button = nullptr;
        // The string form of the signal lets one spy serve three unrelated classes, one of which
        // emits two arguments.
        const char *finished = nullptr;
        switch (kind) {
        case Kind::ScoreSheet:
            screen = qobject_cast<ResultsScreen *>(screen)->scoreSheet();
            button = qobject_cast<ScoreSheetView *>(screen)->saveButton();
            finished = SIGNAL(saveFinished(bool, bool));
            break;
        case Kind::Register:
            button = qobject_cast<AttendanceScreen *>(screen)->saveButton();
            finished = SIGNAL(saveFinished());
            break;
        case Kind::Timetable:
            button = qobject_cast<TimetableScreen *>(screen)->saveButton();
            finished = SIGNAL(saveFinished());
            break;
        }
        // The spy has to exist before the click, because a save may finish while the click is
        // still being handled.
        QSignalSpy done(screen, finished);
        QTest::mouseClick(button, Qt::LeftButton);
        // Waiting only notices a new emission, so one that has already happened is counted first.
        // Without that check a quick save would run into the 15 second timeout and look like a
        // failure.
        return done.count() > 0 || done.wait(15000);
    }

    // The tab id is used by the close button alone. Ctrl+W acts on the active tab, so the caller
    // must have the screen under test in front.
    void act(Action action, const QString &tabId)
    {
        switch (action) {
        case Action::CtrlW:
            QTest::keyClick(m_workspace.get(), Qt::Key_W, Qt::ControlModifier);
            break;
        case Action::CloseButton: {
            QWidget *tab = m_workspace->tabStrip()->tabWidget(tabId);
            QVERIFY(tab);
            auto *close = tab->findChild<QPushButton *>(u"tabClose"_s);
            QVERIFY(close);
            QTest::mouseClick(close, Qt::LeftButton);
            break;
        }
        case Action::OtherTab: {
            // The dashboard serves as the other tab because init leaves it open and active before
            // every case.
            QWidget *tab = m_workspace->tabStrip()->tabWidget(TabStore::kDashboard);
            QVERIFY(tab);
            // Clicks near the left edge at half height, so a tab 40 pixels high is hit at (10,
            // 20), and not at its centre as a plain click would.
            QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(10, tab->height() / 2));
            break;
        }
        case Action::Sidebar: {
            QPushButton *item = sidebarItem();
            QVERIFY(item);
            QTest::mouseClick(item, Qt::LeftButton);
            break;
        }
        case Action::Palette: {
            QTest::keyClick(m_workspace.get(), Qt::Key_K, Qt::ControlModifier);
            QLineEdit *search = m_workspace->palette()->searchField();
            // Checks that the shortcut opened the palette before anything is typed into it.
            QVERIFY(search->isVisible());
            // Text left from an earlier search would otherwise be joined to the new one and change
            // the matches.
            search->clear();
            QTest::keyClicks(search, u"staff"_s);
            QTest::keyClick(search, Qt::Key_Return);
            break;
        }
        }
    }

    // A sidebar entry served by another screen than the three here.
    QPushButton *sidebarItem() const
    {
        // Results and assessment are both listed because one screen serves both, and moving
        // between them need not raise a question. The dashboard is left out as well, so the entry
        // leads to a screen no other action here uses.
        const QStringList ours{u"results"_s, u"assessment"_s, u"attendance"_s, u"timetable"_s, TabStore::kDashboard};
        // Hidden entries are skipped since a person could not click them.
        for (QPushButton *b : m_workspace->sidebar()->itemButtons())
            if (!ours.contains(b->property("tabId").toString()) && b->isVisible())
                return b;
        // Null when nothing suits; act checks for it before clicking.
        return nullptr;
    }

    // The path a screen saves to, for the sandbox's refusals.
    QString savePath(Kind kind) const
    {
        // Used three ways: to make the sandbox refuse or delay a save, and to recognise the queued
        // change. It must equal the path the screen really sends, including the allocation id at
        // the end of the score sheet's.
        switch (kind) {
        case Kind::ScoreSheet:
            return u"/result/add-assignment/"_s + m_allocation;
        case Kind::Register:
            return u"/attendance/register"_s;
        case Kind::Timetable:
            return u"/timetable/manage"_s;
        }
        return {};
    }

    // The score sheet shows its error in a banner of the inner view, while the other two screens
    // hand out the message themselves.
    QString errorShown(Kind kind) const
    {
        switch (kind) {
        case Kind::ScoreSheet:
            return qobject_cast<ResultsScreen *>(current())->scoreSheet()->errorBanner()->message();
        case Kind::Register:
            return qobject_cast<AttendanceScreen *>(current())->errorMessage();
        case Kind::Timetable:
            return qobject_cast<TimetableScreen *>(current())->errorMessage();
        }
        return {};
    }

    // What the service holds of the work, read back through its API: the first student's CA 1 and
    // mark for the sheet and the register, the number of periods of the timetable.
    QString storedValue(Kind kind, const QString &studentId, const QStringList &choices)
    {
        // Signs in separately and asks the service directly, so the answer does not depend on what
        // the workspace or its local data believes.
        const QString admin = m_env.sandbox.signIn(SandboxProcess::adminOfficerEmail());
        switch (kind) {
        case Kind::ScoreSheet:
            // Looks for the row of the given student and formats the mark with the same number
            // conversion as workValue, so 13.5 reads as 13.5 on both sides and the strings can be
            // compared.
            for (const QJsonValue &v : m_env.sandbox.get(u"/result/get-assignment?subjectClass="_s + m_allocation, admin)
                                           .payload()
                                           .toObject()
                                           .value("assignments")
                                           .toArray())
                if (v.toObject().value("studentId").toObject().value("_id").toString() == studentId)
                    return QString::number(v.toObject().value("firstCA").toDouble());
            // A marker no typed value equals, so a student missing from the answer fails the
            // comparison in readable form.
            return u"(none)"_s;
        case Kind::Register:
            // For the register the choices hold one entry, the date in ISO form.
            for (const QJsonValue &v :
                 m_env.sandbox.get(u"/attendance/register?classId=%1&date=%2"_s.arg(m_arm, choices.value(0)), admin)
                     .payload()
                     .toObject()
                     .value("students")
                     .toArray())
                if (v.toObject().value("studentId").toString() == studentId)
                    return v.toObject().value("status").toString();
            return u"(none)"_s;
        case Kind::Timetable: {
            // The choices are read by position: session, term, class arm, section. The list made
            // by choicesOf has to keep this order.
            const auto r = m_env.sandbox.get(u"/timetable/get?session=%1&term=%2&class=%3&section=%4"_s.arg(
                                                 choices.value(0), choices.value(1), choices.value(2), choices.value(3)),
                                             admin);
            // A reply other than 200 counts as no periods, so a timetable that was never stored
            // gives 0.
            return QString::number(r.status == 200 ? timetable::slotsOf(r.json).size() : 0);
        }
        }
        return {};
    }

    // Has to be read before leaving, because afterwards the current screen is another one. A
    // timetable belongs to no student and gives an empty string.
    QString firstStudent(Kind kind) const
    {
        if (kind == Kind::ScoreSheet)
            return qobject_cast<ResultsScreen *>(current())->scoreSheet()->model()->rows().at(0).studentId;
        if (kind == Kind::Register)
            return qobject_cast<AttendanceScreen *>(current())->registerModel()->rows().at(0).studentId;
        return {};
    }

    // Collects what storedValue needs to find the same register or timetable again. Like the
    // student, it must be taken while the screen is still showing. The score sheet needs nothing,
    // as its allocation is fixed.
    QStringList choicesOf(Kind kind) const
    {
        if (kind == Kind::Register)
            return {qobject_cast<AttendanceScreen *>(current())->registerDate().toString(Qt::ISODate)};
        if (kind == Kind::Timetable) {
            const auto *t = qobject_cast<TimetableScreen *>(current());
            return {t->sessionId(), t->termId(), t->armId(), t->sectionId()};
        }
        return {};
    }

    // The raw stored text, empty when nothing was stored. Comparing it whole shows that a refused
    // departure left the saved tabs exactly as they were.
    QString savedTabs() const { return m_env.data->localStorage()->getItem(TabStore::kStorageKey).value_or(QString()); }

private Q_SLOTS:
    // Runs once. The order matters: the environment is started first, since the period, the ids
    // and the tab store below all depend on it.
    void initTestCase()
    {
        assets::loadFonts();
        qApp->setStyleSheet(assets::styleSheet());
        QVERIFY(m_env.start(SandboxProcess::adminOfficerEmail()));
        const QString admin = m_env.sandbox.signIn(SandboxProcess::adminOfficerEmail());
        const QJsonObject period = m_env.sandbox.get(u"/staff/last-term-session"_s, admin).payload().toObject();
        // The period comes from the service itself, so the screens work in a term the sandbox
        // knows.
        m_env.data->schoolStore()->setAcademicPeriod(period.value("session").toString(),
                                                     period.value("term").toString());
        // The case about a screen that was just left changes this number and puts back 3, so the
        // two places belong together.
        m_env.data->schoolStore()->setNoOfCa(3);
        // Walks every group but stores an id only while none is held, so the first class found
        // wins and empty groups are passed over.
        for (const QJsonValue &g : m_env.sandbox.get(u"/subject-class/get?limit=200"_s, admin).object().value("data").toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                if (m_allocation.isEmpty())
                    m_allocation = c.toObject().value("_id").toString();
        // The same search for a class arm: the first one found is kept.
        for (const QJsonValue &g : m_env.sandbox.get(u"/class?limit=200"_s, admin).object().value("data").toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                if (m_arm.isEmpty())
                    m_arm = c.toObject().value("_id").toString();
        // Without these ids every later case would fail for want of data, so the run stops here;
        // QtTest skips the cases when initTestCase fails.
        QVERIFY(!m_allocation.isEmpty());
        QVERIFY(!m_arm.isEmpty());
        m_tabs = std::make_unique<TabStore>(m_env.data->localStorage());
        ResultsScreen::registerIn(m_registry);
        AttendanceScreen::registerIn(m_registry);
        TimetableScreen::registerIn(m_registry);
    }

    // Runs before every data row and undoes what the last one may have left: a stopped sandbox, a
    // pending refusal or delay, offline mode, queued changes and open tabs.
    void init()
    {
        QVERIFY(m_env.sandbox.up());
        QVERIFY(m_env.sandbox.resetControls());
        m_env.monitor.setOnline(true);
        m_env.data->schoolStore()->setOfflineMode(false);
        m_env.data->mutationQueue()->clearQueue();
        // The tab store outlives the workspaces, so tabs of the last case are still there. They
        // are closed from the end until one remains: three tabs become two, then one.
        while (m_tabs->openTabs().size() > 1)
            m_tabs->closeTab(m_tabs->openTabs().last().id);
        m_tabs->setActiveTab(TabStore::kDashboard);
        // Built only after the tabs were reset, so the new window starts from the dashboard and
        // not from the last case's screen.
        m_workspace = std::make_unique<Workspace>(context(), &m_registry, m_env.sandbox.apiBaseUrl());
        m_workspace->resize(1280, 840);
        m_workspace->show();
        // Focus and key events need a window that is really showing, and several cases depend on
        // which widget has the focus.
        QVERIFY(QTest::qWaitForWindowExposed(m_workspace.get()));
    }

    void cleanup()
    {
        // A case that stayed leaves its work on screen; gone with the workspace it would be kept for
        // the next visit (as after a forced sign-out) and show up in the next case.
        if (LeaveGuard *guard = m_workspace ? m_workspace->router()->currentGuard() : nullptr)
            guard->discardUnsavedWork();
        // Comes after the work was discarded; in the other order the closing screen would put it
        // aside as a draft.
        m_workspace.reset();
        // Runs before the clearing below, so the queue and the drafts are emptied after the
        // environment has come to rest.
        m_env.settle();
        m_env.data->mutationQueue()->clearQueue();
        // These drafts sit in one shared instance, not in the workspace, so destroying the window
        // does not remove them.
        ScoreSheetDrafts::instance().clear(m_env.data->localStorage());
        // Drafts set aside on other days or classes are kept on disk until opened or discarded.
        for (const KeptDraft &d : keptdrafts::of(m_env.data->localStorage(), userId()))
            keptdrafts::drop(m_env.data->localStorage(), d);
    }

    // Stands among the slots, but QtTest only runs slots that return nothing, so it is not taken
    // for a case. Kept drafts are stored per user and are looked up with this id.
    QString userId() const { return m_env.data->sessionStore()->state().user->value(u"_id"_s).toString(); }

    void unsavedWorkIsAskedAbout_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Action>("action");
        QTest::addColumn<Answer>("answer");
        const std::pair<const char *, Kind> kinds[] = {
            {"score sheet", Kind::ScoreSheet}, {"register", Kind::Register}, {"timetable", Kind::Timetable}};
        // Ten rows per screen, five staying and five leaving, which makes thirty. The name is put
        // in front, as in "register, sidebar, Leave", so a failing row says which screen it was.
        for (const auto &[name, kind] : kinds) {
            const QByteArray n(name);
            QTest::newRow(n + ", Ctrl+W, Enter stays") << kind << Action::CtrlW << Answer::StayEnter;
            QTest::newRow(n + ", close button, Stay") << kind << Action::CloseButton << Answer::StayClick;
            QTest::newRow(n + ", other tab, Escape stays") << kind << Action::OtherTab << Answer::StayEscape;
            QTest::newRow(n + ", sidebar, Stay") << kind << Action::Sidebar << Answer::StayClick;
            QTest::newRow(n + ", palette, Stay") << kind << Action::Palette << Answer::StayClick;
            QTest::newRow(n + ", Ctrl+W, Leave") << kind << Action::CtrlW << Answer::Leave;
            QTest::newRow(n + ", close button, Leave") << kind << Action::CloseButton << Answer::Leave;
            QTest::newRow(n + ", other tab, Leave") << kind << Action::OtherTab << Answer::Leave;
            QTest::newRow(n + ", sidebar, Leave") << kind << Action::Sidebar << Answer::Leave;
            QTest::newRow(n + ", palette, Leave") << kind << Action::Palette << Answer::Leave;
        }
    }

    void unsavedWorkIsAskedAbout()
    {
        QFETCH(Kind, kind);
        QFETCH(Action, action);
        QFETCH(Answer, answer);
        const QString tab = tabOf(kind);
        QVERIFY(openScreen(kind));
        // Taken before the edit: this is what the service holds, and what must show again after
        // leaving and coming back.
        const QString stored = workValue(kind);
        makeWork(kind);
        const QString typed = workValue(kind);
        // Guards the rest of the case, since equal values could not show whether the work was kept
        // or dropped.
        QVERIFY(typed != stored);

        // The pointer, the tabs and the stored text are captured before the attempt, as they are
        // the reference for "nothing moved".
        QWidget *screen = current();
        const QStringList tabsBefore = openIds();
        const QString savedBefore = savedTabs();
        QVERIFY(savedBefore.contains(tab));
        act(action, tab);
        QVERIFY(asking());
        auto *text = question()->dialog()->body()->findChild<QLabel *>(u"leaveMessage"_s);
        QVERIFY(text && text->isVisible());
        // The message must open with the summary the screen's own guard gives, so the user reads
        // what exactly would be lost.
        QVERIFY(text->text().startsWith(LeaveGuard::of(screen)->unsavedWorkSummary()));
        // Nothing moved under the question.
        QCOMPARE(m_tabs->activeTabId(), tab);
        QCOMPARE(current(), screen);
        // The workspace's keys stay with the question while it is open.
        QTest::keyClick(m_workspace.get(), Qt::Key_W, Qt::ControlModifier);
        // Had the shortcut reached the workspace, the tab would be gone from this list.
        QCOMPARE(openIds(), tabsBefore);

        // Enter and Escape are sent to whatever holds the focus, as a keyboard would do, and not
        // straight to a button.
        QWidget *focused = m_workspace->window()->focusWidget();
        switch (answer) {
        case Answer::StayEnter:
            // Staying has the focus when the question opens, so a hasty Enter keeps the work.
            QCOMPARE(focused, question()->stayButton());
            QTest::keyClick(focused, Qt::Key_Return);
            break;
        case Answer::StayEscape:
            QTest::keyClick(focused, Qt::Key_Escape);
            break;
        case Answer::StayClick:
            QTest::mouseClick(question()->stayButton(), Qt::LeftButton);
            break;
        case Answer::Leave:
            QTest::mouseClick(question()->leaveButton(), Qt::LeftButton);
            break;
        }
        QVERIFY(!asking());

        // For every form of staying the screen must be the same object with the same value, not a
        // reloaded copy of it.
        if (answer != Answer::Leave) {
            QCOMPARE(openIds(), tabsBefore);
            QCOMPARE(m_tabs->activeTabId(), tab);
            QCOMPARE(current(), screen);
            QCOMPARE(workValue(kind), typed);
            QVERIFY(LeaveGuard::of(screen)->hasUnsavedWork());
            // What the store saved is what it was: read back by a store of its own.
            QCOMPARE(savedTabs(), savedBefore);
            // A second store over the same storage sees only what was saved, so it shows what the
            // next start would open.
            const TabStore reread(m_env.data->localStorage());
            QCOMPARE(reread.activeTabId(), tab);
            QCOMPARE(reread.openTabs(), m_tabs->openTabs());
            return;
        }

        QVERIFY(m_tabs->activeTabId() != tab);
        QVERIFY(current() != screen);
        // Another tab, the sidebar and the palette leave the old tab open, so its absence is
        // checked only for the two actions that close it.
        if (action == Action::CtrlW || action == Action::CloseButton)
            QVERIFY(!openIds().contains(tab));
        const TabStore reread(m_env.data->localStorage());
        QCOMPARE(reread.activeTabId(), m_tabs->activeTabId());
        // The work is gone for good: coming back shows what the service holds, with no kept copy.
        if (m_tabs->tab(tab))
            m_tabs->closeTab(tab);
        // The tab was closed first, if it was still open, so this visit loads afresh and a
        // surviving draft would show up in the value or the guard.
        QVERIFY(openScreen(kind));
        QCOMPARE(workValue(kind), stored);
        QVERIFY(!LeaveGuard::of(current())->hasUnsavedWork());
    }

    void savedWorkLeavesWithoutAsking_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Before>("before");
        const std::pair<const char *, Kind> kinds[] = {
            {"score sheet", Kind::ScoreSheet}, {"register", Kind::Register}, {"timetable", Kind::Timetable}};
        // Three rows per screen, nine in all.
        for (const auto &[name, kind] : kinds) {
            const QByteArray n(name);
            QTest::newRow(n + ", untouched") << kind << Before::Untouched;
            QTest::newRow(n + ", saved") << kind << Before::Saved;
            QTest::newRow(n + ", kept on this computer") << kind << Before::Queued;
        }
    }

    void savedWorkLeavesWithoutAsking()
    {
        QFETCH(Kind, kind);
        QFETCH(Before, before);
        QVERIFY(openScreen(kind));
        if (before != Before::Untouched) {
            makeWork(kind);
            // The sandbox goes down after the screen has loaded and been edited but before the
            // save, so only the save meets the missing service.
            if (before == Before::Queued)
                QVERIFY(m_env.sandbox.down());
            QVERIFY(save(kind));
            // A save that was sent leaves the queue empty; one kept on this computer leaves
            // exactly one entry. This tells the two outcomes apart, as both report that they
            // finished.
            QCOMPARE(m_env.data->mutationQueue()->mutations().size(), before == Before::Queued ? 1 : 0);
        }
        // Checked before closing, so a failure shows whether the guard or the workspace is at
        // fault.
        QVERIFY(!LeaveGuard::of(current())->hasUnsavedWork());
        QTest::keyClick(m_workspace.get(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!asking());
        QVERIFY(!openIds().contains(tabOf(kind)));
        QCOMPARE(m_tabs->activeTabId(), TabStore::kDashboard);
    }

    void screenLeftGoesWithItsWorkspace_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("score sheet") << Kind::ScoreSheet;
        QTest::newRow("register") << Kind::Register;
        QTest::newRow("timetable") << Kind::Timetable;
    }

    // A screen just left waits for its deferred deletion outside the window, while its dialogs are the
    // window's. Closing the window takes that screen too: a school change arriving next reaches none
    // of its parts.
    void screenLeftGoesWithItsWorkspace()
    {
        QFETCH(Kind, kind);
        QVERIFY(openScreen(kind));
        // A guarded pointer turns null when the widget is destroyed, which makes its deletion
        // visible without touching freed memory.
        const QPointer<QWidget> screen = current();
        QTest::keyClick(m_workspace.get(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!asking());
        QVERIFY(current() != screen.data());
        // No event loop runs between here and the last check, so a deferred deletion alone could
        // not have removed the screen.
        m_workspace.reset();
        // Changes the number and restores it, which sends changes through the shared store and
        // still leaves 3 for the cases that follow.
        m_env.data->schoolStore()->setNoOfCa(2);
        m_env.data->schoolStore()->setNoOfCa(3);
        QVERIFY(screen.isNull());
    }

    void saveFromTheQuestion_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Outcome>("outcome");
        const std::pair<const char *, Kind> kinds[] = {
            {"score sheet", Kind::ScoreSheet}, {"register", Kind::Register}, {"timetable", Kind::Timetable}};
        for (const auto &[name, kind] : kinds) {
            const QByteArray n(name);
            QTest::newRow(n + ", sent") << kind << Outcome::Sent;
            QTest::newRow(n + ", kept on this computer") << kind << Outcome::Queued;
            QTest::newRow(n + ", refused") << kind << Outcome::Refused;
        }
    }

    // "Save and leave" saves the way the screen's own button does and goes on only once the work was
    // sent or kept on this computer; a refusal keeps the user, the tab and the work, with the reason.
    void saveFromTheQuestion()
    {
        QFETCH(Kind, kind);
        QFETCH(Outcome, outcome);
        const QString tab = tabOf(kind);
        QVERIFY(openScreen(kind));
        makeWork(kind);
        const QString typed = workValue(kind);
        // The student and the choices are noted now, because after a successful save the screen is
        // gone and the service has to be asked without it.
        const QString student = firstStudent(kind);
        const QStringList choices = choicesOf(kind);
        QWidget *screen = current();
        if (outcome == Outcome::Queued)
            QVERIFY(m_env.sandbox.down());
        // Only the next request to this path is refused, with status 422 and a message that the
        // screen must then show word for word.
        if (outcome == Outcome::Refused)
            QVERIFY(m_env.sandbox.failNext(savePath(kind), 1, 422, QJsonObject{{"message", "The term is closed"}}));
        QTest::keyClick(m_workspace.get(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(asking());
        QVERIFY(question()->saveButton()->isVisible());
        QTest::mouseClick(question()->saveButton(), Qt::LeftButton);
        // The save runs in the background and the question stays open meanwhile. It closes for a
        // refusal too, so closing alone says nothing about the outcome.
        QVERIFY(waitUntil([&] { return !asking(); }, 20000));

        if (outcome == Outcome::Refused) {
            QCOMPARE(m_tabs->activeTabId(), tab);
            QVERIFY(openIds().contains(tab));
            QCOMPARE(current(), screen);
            QCOMPARE(workValue(kind), typed);
            QVERIFY(LeaveGuard::of(screen)->hasUnsavedWork());
            QCOMPARE(errorShown(kind), u"The term is closed"_s);
            // A refusal is an answer from the service, not a lost connection, so the change must
            // not be queued to be tried again.
            QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
            return;
        }
        QVERIFY(!openIds().contains(tab));
        QCOMPARE(m_tabs->activeTabId(), TabStore::kDashboard);
        if (outcome == Outcome::Queued) {
            // One entry with the screen's own path shows that the work was kept once and goes to
            // the right place.
            const QList<QueuedMutation> &queued = m_env.data->mutationQueue()->mutations();
            QCOMPARE(queued.size(), 1);
            QCOMPARE(queued.first().descriptor.path, savePath(kind));
            // The service comes back and the queue is replayed, so the queued row can end with the
            // same check as the sent one.
            QVERIFY(m_env.sandbox.up());
            QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
            QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        }
        // Compares what the service now holds with what was on the screen: for the register, for
        // instance, absent on both sides.
        QCOMPARE(storedValue(kind, student, choices), typed);
    }

    void changesMadeWhileSavingStayUnsaved_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("score sheet") << Kind::ScoreSheet;
        QTest::newRow("register") << Kind::Register;
        QTest::newRow("timetable") << Kind::Timetable;
    }

    // A change made while the save was on its way did not travel with it: it is still unsaved when
    // the save answers, so leaving still asks.
    void changesMadeWhileSavingStayUnsaved()
    {
        QFETCH(Kind, kind);
        QVERIFY(openScreen(kind));
        makeWork(kind);
        // Set after the first edit, so the answer to the save takes 1.5 seconds and leaves time
        // for a second change.
        QVERIFY(m_env.sandbox.setDelay(1500, savePath(kind)));
        QWidget *screen = current();
        // The score sheet's finished signal comes from its inner view, with two arguments; the
        // other screens emit their own without any.
        QWidget *emitter = kind == Kind::ScoreSheet ? qobject_cast<ResultsScreen *>(screen)->scoreSheet() : screen;
        QSignalSpy done(emitter, kind == Kind::ScoreSheet ? SIGNAL(saveFinished(bool, bool)) : SIGNAL(saveFinished()));
        QPushButton *button = kind == Kind::ScoreSheet ? qobject_cast<ScoreSheetView *>(emitter)->saveButton()
                              : kind == Kind::Register ? qobject_cast<AttendanceScreen *>(screen)->saveButton()
                                                       : qobject_cast<TimetableScreen *>(screen)->saveButton();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(isSaving(kind));
        // Must happen while the save is still running, which the line above has just confirmed.
        makeMoreWork(kind);
        const QString later = workValue(kind);
        // The answer may have arrived during the second edit, so earlier emissions are counted
        // before waiting.
        QVERIFY(done.count() > 0 || done.wait(20000));
        QVERIFY(m_env.sandbox.setDelay(0, savePath(kind)));
        // The answer must not put the value that was sent back over the newer one.
        QCOMPARE(workValue(kind), later);
        QVERIFY(LeaveGuard::of(screen)->hasUnsavedWork());
        QTest::keyClick(m_workspace.get(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(asking());
        // Closes the question and keeps the work, which cleanup then discards through the guard.
        QTest::mouseClick(question()->stayButton(), Qt::LeftButton);
    }

    // Moving between the results tabs: the overview keeps the typed marks behind it, so nothing is
    // asked; another sheet, or closing the sheet's own tab, would drop them, so that is asked.
    void otherResultsTabsAskOnlyWhenTheMarksWouldGo()
    {
        QVERIFY(openScreen(Kind::ScoreSheet));
        makeWork(Kind::ScoreSheet);
        auto *screen = qobject_cast<ResultsScreen *>(current());
        const QString typed = workValue(Kind::ScoreSheet);
        // Opens the overview over the sheet; the same widget serves both tabs and only changes its
        // mode, so the marks stay in memory.
        m_tabs->openTab(u"assessment"_s);
        QVERIFY(!asking());
        QCOMPARE(screen->mode(), ResultsScreen::Mode::Overview);
        QCOMPARE(current(), screen);

        // Closing the sheet's tab from the overview would leave the marks out of reach.
        QWidget *sheetTab = m_workspace->tabStrip()->tabWidget(u"results"_s);
        QTest::mouseClick(sheetTab->findChild<QPushButton *>(u"tabClose"_s), Qt::LeftButton);
        // The active tab is the overview here, so the question must come from closing a tab that
        // is not in front.
        QVERIFY(asking());
        QTest::mouseClick(question()->stayButton(), Qt::LeftButton);
        QVERIFY(m_tabs->tab(u"results"_s));
        // Going back to the sheet loses nothing either, so no question may appear and the typed
        // mark must still be there.
        m_tabs->setActiveTab(u"results"_s);
        QVERIFY(!asking());
        QCOMPARE(screen->mode(), ResultsScreen::Mode::ScoreSheet);
        QCOMPARE(workValue(Kind::ScoreSheet), typed);
        QVERIFY(!screen->pendingQuestion()); // one question, the workspace's
    }

    // Sign-out over unsaved work asks first. Leaving goes on to sign-out; when sign-out then asks
    // about waiting changes and is cancelled, the work is still on the screen.
    void signOutAsksFirst()
    {
        QVERIFY(openScreen(Kind::Register));
        makeWork(Kind::Register);
        const QString typed = workValue(Kind::Register);
        // Counts confirmed sign-outs, and so tells a finished one from an attempt that was broken
        // off at a question.
        QSignalSpy confirmed(m_workspace.get(), &Workspace::signOutConfirmed);
        TopBar *top = m_workspace->topBar();
        top->toggleUserMenu();
        QTest::mouseClick(top->userMenu()->signOutItem(), Qt::LeftButton);
        QVERIFY(asking());
        QTest::mouseClick(question()->stayButton(), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 0);
        QCOMPARE(workValue(Kind::Register), typed);

        // A change waits in the queue: sign-out asks about it after the work.
        MutationDescriptor d;
        d.feature = u"expenses"_s;
        d.operation = u"CREATE"_s;
        d.method = u"POST"_s;
        d.path = u"/expenses"_s;
        d.payload = QJsonObject{{u"title"_s, u"Chalk"_s}};
        // With the service out of reach the change goes into the queue, which gives sign-out a
        // second thing to ask about.
        QVERIFY(m_env.sandbox.down());
        awaitTask(m_env.data->mutationQueue()->run(d));
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);

        top->toggleUserMenu();
        QTest::mouseClick(top->userMenu()->signOutItem(), Qt::LeftButton);
        QVERIFY(asking());
        QTest::mouseClick(question()->leaveButton(), Qt::LeftButton);
        // Leaving opens the sign-out dialog at once, because a change is waiting.
        QVERIFY(m_workspace->signOut()->dialog() && m_workspace->signOut()->dialog()->isOpen());
        QTest::mouseClick(m_workspace->signOut()->cancelButton(), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 0);
        // Choosing to leave has not discarded the work yet; that waits until sign-out itself is
        // confirmed, or a cancelled sign-out would cost the user their marks.
        QVERIFY(LeaveGuard::of(current())->hasUnsavedWork());
        QCOMPARE(workValue(Kind::Register), typed);

        // The third round: the work and the queued change are both still there, so both questions
        // come again, and this time both are passed.
        top->toggleUserMenu();
        QTest::mouseClick(top->userMenu()->signOutItem(), Qt::LeftButton);
        QTest::mouseClick(question()->leaveButton(), Qt::LeftButton);
        QTest::mouseClick(m_workspace->signOut()->confirmButton(), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 1);
        // Once sign-out is confirmed the work is given up, so closing the workspace later has
        // nothing to keep.
        QVERIFY(!LeaveGuard::of(current())->hasUnsavedWork());
    }

    // Marks typed on a sheet whose workspace went away unasked (a forced sign-out) are kept on disk
    // for their user; signing out later, from another screen, lists them in words, and opening them
    // shows the sheet with the marks back.
    void sheetMarksKeptOnDiskAreListedAtSignOutAndOpened()
    {
        QVERIFY(openScreen(Kind::ScoreSheet));
        // A copy, because the view goes with the workspace while the subject and class names are
        // needed further down.
        const ScoreSheetData sheet = qobject_cast<ResultsScreen *>(current())->scoreSheet()->sheet();
        makeWork(Kind::ScoreSheet);
        const QString typed = workValue(Kind::ScoreSheet);
        // Closed without discarding first, unlike in cleanup, so the unsaved marks are set aside
        // for the user.
        m_workspace.reset();
        {
            // A second storage opened on the same path reads what reached the disk, as the next
            // run of the program would. The block ends its life before the new workspace starts.
            LocalStorage nextRun(m_env.data->localStorage()->path());
            QCOMPARE(nextRun.keysWithPrefix(keptdrafts::kScoreSheetPrefix + userId()).size(), 1);
        }
        // Makes the new window open on the dashboard, so sign-out is tried from a screen with no
        // unsaved work of its own.
        m_tabs->setActiveTab(TabStore::kDashboard);
        m_workspace = std::make_unique<Workspace>(context(), &m_registry, m_env.sandbox.apiBaseUrl());
        m_workspace->resize(1280, 840);
        m_workspace->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_workspace.get()));

        QSignalSpy confirmed(m_workspace.get(), &Workspace::signOutConfirmed);
        TopBar *top = m_workspace->topBar();
        top->toggleUserMenu();
        QTest::mouseClick(top->userMenu()->signOutItem(), Qt::LeftButton);
        KeptDraftsQuestion *drafts = m_workspace->keptDraftsQuestion();
        // The list of kept drafts opens in place of the leave question, since the screen in front
        // has nothing to lose.
        QVERIFY(drafts->isOpen());
        QVERIFY(!asking());
        // The full text is compared, so both the labels of the sheet and the count of one student
        // have to be right.
        QCOMPARE(drafts->listedWords(), QStringList{u"Score sheet · %1 · %2 · marks of 1 student not saved"_s.arg(
                                            sheet.subjectName, sheet.classLabel)});
        QTest::mouseClick(drafts->openButtons().first(), Qt::LeftButton);
        // Opening a draft breaks off the sign-out.
        QCOMPARE(confirmed.count(), 0);
        auto *screen = qobject_cast<ResultsScreen *>(current());
        QVERIFY(screen);
        QVERIFY(waitUntil(
            [&] { return !screen->scoreSheet()->isLoading() && screen->scoreSheet()->model()->rowCount() > 0; }));
        QCOMPARE(workValue(Kind::ScoreSheet), typed);
        QVERIFY(screen->hasUnsavedWork());
        QCOMPARE(screen->scoreSheet()->noticeText(), ScoreSheetView::kDraftRestored);
        // Once opened, the marks live on the screen again and the copy on disk is gone, so they
        // are not listed twice.
        QVERIFY(keptdrafts::of(m_env.data->localStorage(), userId()).isEmpty());
    }

    // Periods set aside by another class arm are not asked about when another arm is chosen or at
    // sign-out's first question (nothing of them is lost); the kept drafts are listed, and opening
    // them from the other arm's timetable brings back their arm with the edits.
    void timetableEditsSetAsideAreListedAtSignOutAndOpened()
    {
        QVERIFY(openScreen(Kind::Timetable));
        auto *screen = qobject_cast<TimetableScreen *>(current());
        const QString arm = screen->armId();
        const QString armName = screen->armChoice()->currentText();
        makeWork(Kind::Timetable);
        // The whole list is kept, not just its size, so the final comparison also notices a period
        // that came back changed.
        const QJsonArray edited = screen->periods();
        QComboBox *arms = screen->armChoice();
        // The case needs a second arm to move to.
        QVERIFY(arms->count() > 1);
        // Picks any other arm: index 0 goes to 1, and an index such as 2 goes to 0.
        arms->setCurrentIndex(arms->currentIndex() == 0 ? 1 : 0);
        // Both conditions are needed, as the arm can change before its periods have loaded.
        QVERIFY(waitUntil([&] { return screen->armId() != arm && !screen->isLoading(); }));
        QVERIFY(!screen->hasUnsavedWork());

        QSignalSpy confirmed(m_workspace.get(), &Workspace::signOutConfirmed);
        TopBar *top = m_workspace->topBar();
        top->toggleUserMenu();
        QTest::mouseClick(top->userMenu()->signOutItem(), Qt::LeftButton);
        QVERIFY(!asking());
        KeptDraftsQuestion *drafts = m_workspace->keptDraftsQuestion();
        QVERIFY(drafts->isOpen());
        QCOMPARE(drafts->listedWords().size(), 1);
        const QString words = drafts->listedWords().first();
        // Only the beginning and the end of the text are fixed here; what stands between them is
        // left open and printed if the check fails.
        QVERIFY2(words.startsWith(u"Timetable · "_s + armName + u" · "_s), qPrintable(words));
        // The number is that of the edited periods, so with 12 left after the removal the text
        // ends in "12 periods, changes not saved".
        QVERIFY2(words.endsWith(u" · %1 periods, changes not saved"_s.arg(edited.size())), qPrintable(words));
        QTest::mouseClick(drafts->openButtons().first(), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 0);
        // The timetable is already the current screen, so it must switch arms in place and not be
        // replaced.
        QCOMPARE(qobject_cast<TimetableScreen *>(current()), screen);
        QVERIFY(waitUntil([&] { return screen->armId() == arm && !screen->isLoading(); }));
        QCOMPARE(screen->armChoice()->currentText(), armName);
        QCOMPARE(screen->periods(), edited);
        QVERIFY(screen->hasUnsavedWork());
        QVERIFY(keptdrafts::of(m_env.data->localStorage(), userId()).isEmpty());
    }
};

// Supplies the main function that creates the application and runs the slots. The moc include
// below it is needed because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(LeaveGuardTest)
#include "LeaveGuardTest.moc"
