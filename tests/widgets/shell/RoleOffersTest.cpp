/*
 * Checks, role by role, that the controls on offer are those whose request the service does not
 * refuse. A test takes the sandbox of its row's role from env(), usually builds a screen with
 * show(), and compares the visible buttons with the answers of serviceAllows(). The expected
 * values come from the service, so apart from a few things open to everybody no table of rights is
 * kept here. Sandboxes are made on first use and kept for later tests, while the window is built
 * anew. The last tests apply the same comparison to the top bar, the tab action bar, the command
 * palette and the router's page for a refused screen.
 */
#include "SignedInSandbox.h"

#include "screens/academic-setup/AcademicSetupScreen.h"
#include "screens/calendar/CalendarEventDialogs.h"
#include "screens/calendar/CalendarScreen.h"
#include "screens/classes/ClassArmCard.h"
#include "screens/classes/ClassesScreen.h"
#include "screens/expenses/ExpenseDetailsDialog.h"
#include "screens/expenses/ExpensesScreen.h"
#include "screens/results/ResultsScreen.h"
#include "screens/settings/SettingsScreen.h"
#include "screens/staff/StaffScreen.h"
#include "screens/students/StudentCellDelegate.h"
#include "screens/students/StudentProfileDialog.h"
#include "screens/students/StudentTableView.h"
#include "screens/students/StudentsScreen.h"
#include "screens/subjects/SubjectsScreen.h"
#include "screens/timetable/TimetableScreen.h"

#include "data/SessionStore.h"
#include "shell/ContentRouter.h"
#include "shell/PaletteCommands.h"
#include "shell/TabActionBar.h"
#include "shell/TopBar.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <map>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

// For each role of the demonstration school: what a screen offers equals what the service lets that
// role do. The service is asked with the role's own sign-in; a request with an empty body or an unknown
// record is refused with 403 when the role may not make it, and answered otherwise (invalid, not found
// or done), so asking changes nothing the other checks read.
class RoleOffersTest : public QObject {
    Q_OBJECT
private:
    // One sandbox for each email, kept until the run ends, so that a role signs in once and not
    // again for each test.
    std::map<QString, std::unique_ptr<SignedInSandbox>> m_envs;
    // Owns the screen under test. It is declared after the sandboxes, so it is destroyed before
    // them.
    std::unique_ptr<QWidget> m_window;

    // Gives the role's sandbox, started on first use and reset on each call. The map keeps
    // ownership, and callers check for null, which stands for a failed start.
    SignedInSandbox *env(const QString &email)
    {
        // The reference is to the map's own entry, which operator[] creates empty for a new email,
        // so filling slot stores the sandbox.
        auto &slot = m_envs[email];
        if (!slot) {
            slot = std::make_unique<SignedInSandbox>();
            if (!slot->start(email))
                return nullptr;
        }
        slot->reset();
        return slot.get();
    }

    // Whether the service accepts the request from this role (anything but a refusal of the role).
    static bool serviceAllows(SignedInSandbox &e, const QByteArray &method, const QString &path,
                              const QJsonObject &body = {})
    {
        // A GET is sent without a body; the other methods send a JSON object, empty unless the
        // caller gives one.
        const auto reply = e.sandbox.call(method, path, method == "GET" ? QJsonValue() : QJsonValue(body), e.token());
        // What matters is whether the role was let through, not whether the request worked: 400
        // for an empty body or 404 for an unknown id counts as allowed. Status 0 is no HTTP
        // answer, so it must not pass for permission.
        return reply.status != 403 && reply.status != 0;
    }

    // Put where a route expects an id, so that a change the role may make finds no record to act
    // on.
    static inline const QString kNoRecord = u"000000000000000000000000"_s;

    // Fits a screen type that can be built from a context and a parent. The screen belongs to
    // m_window and lives until the next show() or cleanup(); null means that the window was not
    // exposed in time. Loading is not awaited here, so tests that read rows wait for them on their
    // own.
    template <typename Screen> Screen *show(SignedInSandbox &e)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        auto *screen = new Screen(e.context(), m_window.get());
        layout->addWidget(screen);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get()) ? screen : nullptr;
    }

    // A button that is not found counts as not offered, so a renamed button shows up as a failure
    // only for the roles that should have it.
    static bool offered(QWidget *screen, const QString &name)
    {
        auto *button = screen->findChild<QPushButton *>(name);
        // isHidden() tells whether the button itself was hidden, whatever its parents do, so this
        // also works in a dialog that has not been opened.
        return button && !button->isHidden();
    }

    // Fills the table for the tests that run once for each role. The column name has to match the
    // variable that QFETCH declares.
    static void roles()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("director") << SandboxProcess::directorEmail();
        QTest::newRow("principal") << SandboxProcess::principalEmail();
        QTest::newRow("head master") << SandboxProcess::headMasterEmail();
        QTest::newRow("head mistress") << SandboxProcess::headMistressEmail();
        QTest::newRow("admin officer") << SandboxProcess::adminOfficerEmail();
        QTest::newRow("exam officer") << SandboxProcess::examOfficerEmail();
        QTest::newRow("finance officer") << SandboxProcess::financeEmail();
        QTest::newRow("teacher") << SandboxProcess::teacherEmail();
        QTest::newRow("non-academic") << SandboxProcess::nonAcademicEmail();
    }

private Q_SLOTS:
    // Destroys the screen while the sandbox whose context it was built on still exists.
    void cleanup() { m_window.reset(); }

    // Qt Test finds the rows of a test in the slot of the same name with _data added, so the two
    // names have to change together, here and in the tests below.
    void subjectsOfferOnlyAllowedChanges_data() { roles(); }
    void subjectsOfferOnlyAllowedChanges()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        auto *screen = show<SubjectsScreen>(*e);
        QVERIFY(screen);
        // The row buttons checked further down come with the loaded list; looked for too early,
        // they would be missing for a role that may edit.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 15000);
        const bool creates = serviceAllows(*e, "POST", u"/subject"_s);
        QCOMPARE(!screen->addButton()->isHidden(), creates);
        QCOMPARE(!screen->bulkButton()->isHidden(), serviceAllows(*e, "POST", u"/subject/bulk"_s));
        QCOMPARE(!screen->assignButton()->isHidden(), serviceAllows(*e, "POST", u"/subject-class/create"_s));
        // Edit and Deactivate sit on every row, or on none.
        const bool edits = serviceAllows(*e, "PUT", u"/subject/update/000000000000000000000000"_s);
        // Finding no button has to go together with not being allowed, hence the negation. For a
        // role that may edit, this needs at least one subject in the list.
        QCOMPARE(screen->findChildren<QPushButton *>(u"editSubject"_s).isEmpty(), !edits);
        QCOMPARE(screen->findChildren<QPushButton *>(u"toggleSubject"_s).isEmpty(),
                 !serviceAllows(*e, "PATCH", u"/subject/000000000000000000000000/deactivate"_s));
    }

    void studentsOfferChangesToThoseWhoMay_data() { roles(); }
    void studentsOfferChangesToThoseWhoMay()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        auto *screen = show<StudentsScreen>(*e);
        QVERIFY(screen);
        // Finds a button by its text. The first match decides, and a text that no button has
        // counts as not shown.
        const auto shown = [&](const QString &text) {
            for (QPushButton *b : screen->findChildren<QPushButton *>())
                if (b->text() == text)
                    return !b->isHidden();
            return false;
        };
        QCOMPARE(shown(u"Enroll New Student"_s), serviceAllows(*e, "POST", u"/student/create"_s));
        QCOMPARE(shown(u"Bulk Upload"_s), serviceAllows(*e, "POST", u"/student/bulk-create"_s));
        QCOMPARE(shown(u"Promote / Demote"_s), serviceAllows(*e, "POST", u"/student/promote"_s));
        QCOMPARE(shown(u"Graduate"_s), serviceAllows(*e, "POST", u"/student/graduate"_s));
        QVERIFY(shown(u"Export XLSX"_s)); // reading is everybody's
    }

    void expensesOfferOnlyAllowedDecisions_data() { roles(); }
    void expensesOfferOnlyAllowedDecisions()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        auto *screen = show<ExpensesScreen>(*e);
        QVERIFY(screen);
        QCOMPARE(offered(screen, u"newExpense"_s), serviceAllows(*e, "POST", u"/expenses"_s));
        // The search starts at the window, so the dialog is found whether it hangs on the screen
        // or on the window itself.
        auto *details = m_window->findChild<ExpenseDetailsDialog *>();
        QVERIFY(details);
        // A made-up expense is given straight to the dialog, so no record has to exist. Its status
        // is pending so that there is still a decision to offer, and its id matches no record, so
        // the requests below change nothing.
        Expense pending;
        pending.id = u"000000000000000000000000"_s;
        pending.reason = u"Generator diesel"_s;
        pending.status = u"pending"_s;
        details->setExpense(pending);
        const bool decides = serviceAllows(*e, "PATCH", u"/expenses/approve/"_s + pending.id);
        // One value stands for both decision buttons below, so the service first has to treat
        // approving and rejecting alike.
        QCOMPARE(decides, serviceAllows(*e, "PATCH", u"/expenses/reject/"_s + pending.id));
        QCOMPARE(offered(details, u"expenseApprove"_s), decides);
        QCOMPARE(offered(details, u"expenseReject"_s), decides);
        QCOMPARE(offered(details, u"expenseEdit"_s), serviceAllows(*e, "PUT", u"/expenses/"_s + pending.id));
    }

    void resultsOfferGenerationToThoseWhoMay_data() { roles(); }
    void resultsOfferGenerationToThoseWhoMay()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        auto *screen = show<ResultsScreen>(*e);
        QVERIFY(screen);
        QCOMPARE(offered(screen, u"generateResult"_s), serviceAllows(*e, "POST", u"/result/generate-result"_s));
        // Whoever cannot reach the curriculum's allocations is shown the way to their own sheets instead.
        const bool keepsCurriculum = serviceAllows(*e, "POST", u"/subject-class/create"_s);
        // A role sees one way or the other, never both or neither.
        QCOMPARE(offered(screen, u"myScoreSheets"_s), !keepsCurriculum);
        bool namesAllocations = false;
        for (QLabel *l : screen->findChildren<QLabel *>())
            namesAllocations = namesAllocations || l->text().contains(u"Teacher Allocations"_s);
        // findChildren() returns hidden labels too, so for a role without the curriculum the words
        // have to be absent, not merely hidden.
        QCOMPARE(namesAllocations, keepsCurriculum);
    }

    void studentRowsOfferOnlyAllowedChanges_data() { roles(); }
    void studentRowsOfferOnlyAllowedChanges()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        auto *screen = show<StudentsScreen>(*e);
        QVERIFY(screen);
        // The end of loading is not enough: the checks below read row 0, so there has to be a row.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->model()->rowCount() > 0, 15000);
        StudentTableView *table = screen->table();
        // An empty rectangle is how the table says that a row does not offer an action.
        QVERIFY(!table->actionRect(0, StudentTableView::ViewProfile).isEmpty()); // reading is everybody's
        // Pairs each action with the request behind it, written as the method, a blank and the
        // path.
        const std::pair<int, QString> changes[] = {
            {StudentTableView::EditStudent, u"PUT /student/update/"_s},
            {StudentTableView::ResetPassword, u"POST /student/%1/reset-password"_s},
            {StudentTableView::ToggleStatus, u"PATCH /student/deactivate/"_s},
        };
        for (const auto &[action, route] : changes) {
            const QString method = route.section(u' ', 0, 0);
            QString path = route.section(u' ', 1);
            // The id replaces %1 where the path has it and is added at the end otherwise:
            // /student/%1/reset-password gets it in the middle, /student/update/ at the end.
            path = path.contains(u"%1"_s) ? path.arg(kNoRecord) : path + kNoRecord;
            const bool allowed = serviceAllows(*e, method.toLatin1(), path);
            QCOMPARE(!table->actionRect(0, action).isEmpty(), allowed);
            // Neither the pointer nor the row's accessible name reaches an action not offered.
            const QRect drawnAt = StudentCellDelegate::actionRect(
                table->visualRect(screen->model()->index(0, StudentTableModel::ActionsColumn)), action);
            // The delegate's rectangle is not empty even for a refused action, so its centre is
            // the very spot where the button would be, and a click there must find nothing.
            QVERIFY(!drawnAt.isEmpty());
            QCOMPARE(table->actionAt(drawnAt.center()) == action, allowed);
            const QString names =
                screen->model()->index(0, StudentTableModel::ActionsColumn).data(Qt::AccessibleTextRole).toString();
            // The accessible text is searched for the action's own wording, so a refused action
            // must not be read out either.
            QCOMPARE(names.contains(table->actionTextAt(0, action)), allowed);
        }
        // The profile, open to everybody, offers the reset only to those who may make it.
        table->setFocus();
        // The student column is made current so that Return opens the profile and does not run one
        // of the row's actions.
        table->setCurrentIndex(screen->model()->index(0, StudentTableModel::StudentColumn));
        QTest::keyClick(table, Qt::Key_Return);
        QTRY_VERIFY(screen->profileDialog()->isOpen());
        QCOMPARE(!screen->profileDialog()->resetButton()->isHidden(),
                 serviceAllows(*e, "POST", u"/student/%1/reset-password"_s.arg(kNoRecord)));
        // The dialog is closed so that the arrow keys below go to the table again.
        screen->profileDialog()->close();
        // The keyboard stops at the last offered action.
        table->setFocus();
        table->setCurrentIndex(screen->model()->index(0, StudentTableModel::StudentColumn));
        // One press more than a row can have actions, so the focus would run past the end if
        // nothing stopped it.
        for (int i = 0; i < StudentTableView::RowActionCount + 1; ++i)
            QTest::keyClick(table, Qt::Key_Right);
        // Actions count from 0, so with four on offer the focus ends at 3, and with the profile
        // alone at 0.
        QCOMPARE(table->focusedAction(), table->offeredActionCount() - 1);
    }

    void classesOfferOnlyAllowedChanges_data() { roles(); }
    void classesOfferOnlyAllowedChanges()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        auto *screen = show<ClassesScreen>(*e);
        QVERIFY(screen);
        // Waits for a card as well as for the end of loading, because the loop below would check
        // nothing without one.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && !screen->findChildren<ClassArmCard *>().isEmpty(), 15000);
        QCOMPARE(!screen->addButton()->isHidden(), serviceAllows(*e, "POST", u"/class"_s));
        QCOMPARE(!screen->bulkButton()->isHidden(), serviceAllows(*e, "POST", u"/class/bulk"_s));
        const bool assigns = serviceAllows(*e, "POST", u"/teacherClass/assign"_s);
        const bool edits = serviceAllows(*e, "PUT", u"/class/"_s + kNoRecord);
        const bool deletes = serviceAllows(*e, "DELETE", u"/class/"_s + kNoRecord);
        // The requests name no existing class, so their answers are about the role alone and hold
        // for all the cards.
        for (ClassArmCard *card : screen->findChildren<ClassArmCard *>()) {
            QCOMPARE(!card->masterButton()->isHidden(), assigns);
            QCOMPARE(!card->editButton()->isHidden(), edits);
            QCOMPARE(!card->deleteButton()->isHidden(), deletes);
        }
    }

    void academicSetupOffersOnlyAllowedChanges_data() { roles(); }
    void academicSetupOffersOnlyAllowedChanges()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        auto *screen = show<AcademicSetupScreen>(*e);
        QVERIFY(screen);
        // The demonstration school keeps past sessions and terms, each of which can be made active.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isRefreshing() && screen->sessions().size() > 1, 15000);
        // One create button covers sessions, terms and sections, so the three routes have to agree
        // before its visibility can be compared with a single answer.
        const bool creates = serviceAllows(*e, "POST", u"/session/create"_s);
        QCOMPARE(serviceAllows(*e, "POST", u"/term"_s), creates);
        QCOMPARE(serviceAllows(*e, "POST", u"/section/create"_s), creates);
        QCOMPARE(!screen->createButton()->isHidden(), creates);
        // Sessions and terms share the check on their buttons below in the same way, so these two
        // routes have to agree as well.
        const bool activates = serviceAllows(*e, "PATCH", u"/session/deactivate/"_s + kNoRecord);
        QCOMPARE(serviceAllows(*e, "PATCH", u"/term/"_s + kNoRecord), activates);
        // Buttons are known by their makeActive property, and one is enough. Hidden ones count
        // too, so for a refused role there must be none at all.
        bool offered = false;
        for (QPushButton *b : screen->findChildren<QPushButton *>())
            offered = offered || b->property("makeActive").toBool();
        QCOMPARE(offered, activates);
    }

    void calendarOffersOnlyAllowedChanges_data() { roles(); }
    void calendarOffersOnlyAllowedChanges()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        auto *screen = show<CalendarScreen>(*e);
        QVERIFY(screen);
        // A row is needed for the key presses below, which act on the current event.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->model()->rowCount() > 0, 15000);
        QCOMPARE(!screen->addButton()->isHidden(), serviceAllows(*e, "POST", u"/calendar"_s));
        const bool edits = serviceAllows(*e, "PUT", u"/calendar/"_s + kNoRecord);
        // The actions column and both keys are compared with this one answer, so changing and
        // deleting have to be open to the same roles.
        QCOMPARE(serviceAllows(*e, "DELETE", u"/calendar/"_s + kNoRecord), edits);
        QCOMPARE(!screen->table()->isColumnHidden(CalendarTableModel::Actions), edits);
        // Delete and Enter on an event open its removal and its editor only for a role that may change it.
        screen->table()->setFocus();
        // The first event is made current, since the keys act on the current row. It stays current
        // for Return further down.
        screen->table()->setCurrentIndex(screen->model()->index(0, 0));
        QTest::keyClick(screen->table(), Qt::Key_Delete);
        QCOMPARE(screen->deleteDialog()->isOpen(), edits);
        screen->deleteDialog()->close();
        // The focus is set again because the removal dialog may have taken it, and Return has to
        // reach the table.
        screen->table()->setFocus();
        QTest::keyClick(screen->table(), Qt::Key_Return);
        QCOMPARE(screen->eventDialog()->isOpen(), edits);
    }

    void timetableOffersChangesToThoseWhoMay_data() { roles(); }
    void timetableOffersChangesToThoseWhoMay()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        auto *screen = show<TimetableScreen>(*e);
        QVERIFY(screen);
        // Adding and saving go through the same route, so one answer covers both buttons.
        const bool manages = serviceAllows(*e, "POST", u"/timetable/manage"_s);
        QCOMPARE(!screen->addButton()->isHidden(), manages);
        QCOMPARE(!screen->saveButton()->isHidden(), manages);
        QVERIFY(!screen->printButton()->isHidden());
    }

    void settingsOfferOnlySectionsTheRoleMayChange_data() { roles(); }
    void settingsOfferOnlySectionsTheRoleMayChange()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        auto *screen = show<SettingsScreen>(*e);
        QVERIFY(screen);
        // A section that the role may not change has to be missing from the list, so the ids alone
        // tell what is offered.
        const QStringList ids = screen->sectionIds();
        QVERIFY(ids.contains(u"profile"_s)); // one's own profile is everybody's
        // Bodies the service finds invalid, so that asking changes nothing.
        QCOMPARE(ids.contains(u"school-info"_s), serviceAllows(*e, "PUT", u"/schools/update-by-director"_s));
        // The route has no record id that could miss, so it is the invalid value that keeps an
        // allowed role's request from changing the settings.
        QCOMPARE(ids.contains(u"school-settings"_s),
                 serviceAllows(*e, "POST", u"/school-settings"_s, QJsonObject{{u"noOfCa"_s, 0}}));
        QCOMPARE(ids.contains(u"exam-settings"_s), serviceAllows(*e, "PUT", u"/exam-settings/"_s + kNoRecord));
        QCOMPARE(ids.contains(u"bank-details"_s), serviceAllows(*e, "POST", u"/school-bank-details"_s));
    }

    // The top bar's quick buttons and the action bar of each tab offer only what the role may use; a
    // tab whose screen the role cannot use has no action buttons at all.
    void topBarAndActionBarOfferOnlyWhatTheRoleMayUse_data() { roles(); }
    void topBarAndActionBarOfferOnlyWhatTheRoleMayUse()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        // The screen is built first because the action bar is given it further down, when the
        // students tab is open.
        auto *students = show<StudentsScreen>(*e);
        QVERIFY(students);
        const bool enrols = serviceAllows(*e, "POST", u"/student/create"_s);
        const bool readsFees = serviceAllows(*e, "GET", u"/schoolfees"_s);
        const bool readsPayments = serviceAllows(*e, "GET", u"/payment/get-all-school-fees-transaction"_s);
        // One answer stands for both fee tabs and the fee buttons below, so the two lists have to
        // be open to the same roles.
        QCOMPARE(readsPayments, readsFees);

        TopBar top(e->context(), e->sandbox.apiBaseUrl(), nullptr);
        top.resize(1280, TopBar::kHeight);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        // Only buttons that are not hidden are collected, since a refused one may still exist.
        QStringList quick;
        for (QPushButton *b : top.findChildren<QPushButton *>(u"quickButton"_s))
            if (!b->isHidden())
                quick.append(b->text());
        QCOMPARE(quick.contains(u"+ Student"_s), enrols);
        QCOMPARE(quick.contains(u"+ Fee Payment"_s), readsFees);

        TabActionBar bar(e->tabs.get(), e->shellSync.get());
        // The bar is given the session before its buttons are read, because what it offers depends
        // on who is signed in.
        bar.setSession(e->context().session);
        e->tabs->openTab(TabStore::kDashboard);
        // The button texts depend on the active tab, so the test waits for the change before it
        // reads them, here and after each openTab() below.
        QTRY_COMPARE(e->tabs->activeTabId(), TabStore::kDashboard);
        QVERIFY(bar.buttonTexts().contains(u"Refresh Overview"_s));
        QCOMPARE(bar.buttonTexts().contains(u"Collect Fees"_s), readsFees);
        QCOMPARE(bar.buttonTexts().contains(u"Enroll Student"_s), enrols);
        QCOMPARE(bar.buttonTexts().contains(u"Manage Classes"_s), serviceAllows(*e, "POST", u"/class"_s));

        e->tabs->openTab(u"students"_s);
        bar.setScreen(students);
        QTRY_COMPARE(e->tabs->activeTabId(), u"students"_s);
        QCOMPARE(bar.buttonTexts().contains(u"Add Single Student"_s), enrols);
        QCOMPARE(bar.buttonTexts().contains(u"Import Excel"_s), serviceAllows(*e, "POST", u"/student/bulk-create"_s));
        QVERIFY(bar.buttonTexts().contains(u"Export CSV"_s));

        // The fee tabs, as the window shows them: through the router, so a refused one is the page that
        // says so.
        for (const QString &tab : {u"schoolfees"_s, u"payments"_s}) {
            // A new router for each tab, so that nothing remains of the page shown before.
            ContentRouter router(nullptr, e->context());
            router.showTab(tab);
            bar.setScreen(router.currentWidget());
            e->tabs->openTab(tab);
            QTRY_COMPARE(e->tabs->activeTabId(), tab);
            QCOMPARE(bar.buttonTexts().contains(u"Record Fee Payment"_s), readsFees);
            if (!readsFees)
                QCOMPARE(bar.buttonTexts(), QStringList());
            // The bar lets go of the page before the router goes out of scope at the end of the
            // pass, as the page may be destroyed with it.
            bar.setScreen(nullptr);
        }
        // Any other screen the role cannot use: not even "Refresh Page".
        for (const auto &[tab, read] : {std::pair{u"staffs"_s, u"/staff"_s}, std::pair{u"expenses"_s, u"/expenses"_s},
                                        std::pair{u"activity_log"_s, u"/activity-logs/school"_s}}) {
            // No screen is handed to the bar here, so it has to decide by the tab and the role
            // alone.
            e->tabs->openTab(tab);
            QTRY_COMPARE(e->tabs->activeTabId(), tab);
            QCOMPARE(bar.buttonTexts().contains(u"Refresh Page"_s), serviceAllows(*e, "GET", read));
        }
    }

    // The palette offers a role only the screens it can use and the quick actions it may take: a
    // teacher searching "Record" is not offered "Record Fee Payment".
    void paletteOffersOnlyWhatTheRoleMayUse_data() { roles(); }
    void paletteOffersOnlyWhatTheRoleMayUse()
    {
        QFETCH(QString, email);
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        const std::optional<QJsonObject> staff = e->context().session->state().user;
        QVERIFY(staff);
        // Looks the command up by id and asks whether it is offered to this person. An id that no
        // command has counts as not offered, so a renamed command fails for the roles that may use
        // it.
        const auto offered = [&](const QString &id) {
            for (const PaletteCommand &command : palette::commands())
                if (command.id == id)
                    return palette::offeredTo(command, staff);
            return false;
        };
        QCOMPARE(offered(u"act-add-student"_s), serviceAllows(*e, "POST", u"/student/create"_s));
        // Recording a payment is measured by whether the role can read the fee list, the same
        // measure as for the fee buttons of the top bar and the action bar.
        QCOMPARE(offered(u"act-record-payment"_s), serviceAllows(*e, "GET", u"/schoolfees"_s));
        QCOMPARE(offered(u"act-manage-classes"_s), serviceAllows(*e, "POST", u"/class"_s));
        QCOMPARE(offered(u"act-new-expense"_s), serviceAllows(*e, "POST", u"/expenses"_s));
        QCOMPARE(offered(u"act-announce"_s), serviceAllows(*e, "POST", u"/notification"_s));
        QCOMPARE(offered(u"nav-expenses"_s), serviceAllows(*e, "GET", u"/expenses"_s));
        QCOMPARE(offered(u"nav-staff"_s), serviceAllows(*e, "GET", u"/staff"_s));
        QVERIFY(offered(u"nav-dashboard"_s));
        QVERIFY(offered(u"act-sync"_s));
    }

    // A screen opened from the palette (or a saved tab) whose lists the service refuses to the role says
    // so instead of showing the screen.
    void screensTheRoleCannotUseSaySo_data()
    {
        // This test needs a screen as well as a role, so it fills its own table in place of
        // roles().
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("read"); // the list the screen cannot work without
        const QList<std::pair<const char *, QString>> people = {{"director", SandboxProcess::directorEmail()},
                                                                {"admin officer", SandboxProcess::adminOfficerEmail()},
                                                                {"exam officer", SandboxProcess::examOfficerEmail()},
                                                                {"finance officer", SandboxProcess::financeEmail()},
                                                                {"teacher", SandboxProcess::teacherEmail()},
                                                                {"non-academic", SandboxProcess::nonAcademicEmail()}};
        // Pairs a tab with the list its screen depends on. The two names can differ: the admission
        // tab reads /application.
        const QList<std::pair<QString, QString>> screens = {
            {u"staffs"_s, u"/staff"_s},
            {u"schoolfees"_s, u"/schoolfees"_s},
            {u"expenses"_s, u"/expenses"_s},
            {u"inventory"_s, u"/inventory"_s},
            {u"activity_log"_s, u"/activity-logs/school"_s},
            {u"branches"_s, u"/branches"_s},
            {u"subscriptions"_s, u"/subscriptions/check-status"_s},
            {u"admission"_s, u"/application"_s},
            {u"complain"_s, u"/complain/school"_s},
            {u"timetable"_s, u"/timetable/get"_s},
            {u"students"_s, u"/student"_s},
            {u"notifications"_s, u"/notification"_s},
        };
        // Six people on twelve screens give 72 rows, with names such as "teacher on staffs".
        for (const auto &[who, email] : people)
            for (const auto &[tab, read] : screens)
                QTest::addRow("%s on %s", who, qPrintable(tab)) << email << tab << read;
    }
    void screensTheRoleCannotUseSaySo()
    {
        QFETCH(QString, email);
        QFETCH(QString, tab);
        QFETCH(QString, read);
        // Rows with the same email share one sandbox, which is reset between them.
        SignedInSandbox *e = env(email);
        QVERIFY(e);
        // The router has no parent and is not shown, because which page it chose can be read
        // without a window.
        ContentRouter router(nullptr, e->context());
        router.showTab(tab);
        QVERIFY(router.currentWidget());
        // The page that stands in for a refused screen is known by its object name.
        const bool refused = router.currentWidget()->objectName() == u"roleUnavailable"_s;
        // Checked both ways: a refused list has to lead to that page, and a list the role may read
        // must not.
        QCOMPARE(refused, !serviceAllows(*e, "GET", read));
        if (refused) {
            bool saysRole = false;
            for (QLabel *l : router.currentWidget()->findChildren<QLabel *>())
                saysRole = saysRole || l->text().contains(u"not open to your role"_s);
            QVERIFY(saysRole);
        }
    }
};

// Supplies main() with the application object for the widgets. The moc output has to follow the
// class, which is defined in this source file.
QTEST_MAIN(RoleOffersTest)
#include "RoleOffersTest.moc"
