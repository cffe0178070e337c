/*
 * Makes one change through a real screen while the service is down, then checks the words that
 * describe it in three places: the queued mutation's summary, the pending changes panel and the
 * sign-in screen's waiting notice. Each data row supplies a way to build the screen, a button that
 * shows it is ready, the clicks and keys that make the change, and the expected words. A single
 * test function runs them all against one shared environment. The order matters: the screen loads
 * while the service is up, the service goes down, and only then is the change made. Cleanup resets
 * the environment between rows.
 */
#include "SignedInSandbox.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/DateField.h"
#include "screens/branches/BranchDialog.h"
#include "screens/branches/BranchesScreen.h"
#include "screens/calendar/CalendarEventDialogs.h"
#include "screens/calendar/CalendarScreen.h"
#include "screens/classes/AddClassArmDialog.h"
#include "screens/classes/BulkClassArmsDialog.h"
#include "screens/classes/ClassesScreen.h"
#include "screens/inventory/InventoryDelegate.h"
#include "screens/inventory/InventoryDialogs.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/inventory/InventoryTableModel.h"
#include "screens/staff/StaffCard.h"
#include "screens/staff/StaffMemberDialog.h"
#include "screens/staff/StaffScreen.h"
#include "screens/students/EnrolStudentDialog.h"
#include "screens/students/StudentsScreen.h"
#include "screens/subjects/SubjectDialog.h"
#include "screens/subjects/SubjectsScreen.h"
#include "shell/PendingChangesPanel.h"
#include "shell/SignInScreen.h"

#include <QApplication>
#include <QComboBox>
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

// Builds the screen in the window, waits for it to be ready, and (called again with offline true)
// makes the change with clicks and keys.
using Fill = std::function<bool(QWidget *screen)>;
using Make = std::function<QWidget *(const ScreenContext &, QWidget *)>;

// Returns the first button with exactly this text that is both visible and enabled, or null. The
// test also uses it as its sign of readiness, so a button that exists but is still disabled or
// hidden counts as not ready.
QPushButton *buttonIn(QWidget *screen, const QString &text)
{
    for (QPushButton *b : screen->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

} // namespace

// A write kept on this computer is named in words a person reads, in the queue and on the sign-in
// screen's list of changes waiting, never by its request path.
class QueuedWordsTest : public QObject {
    Q_OBJECT
private:
    // Shared by all rows: started once, then reset after each. It is declared before m_window, so
    // at destruction the window and its screen go first, while the data they were given still
    // exists.
    SignedInSandbox m_env;
    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the rows.
    void initTestCase() { QVERIFY(m_env.start()); }
    void cleanup()
    {
        // The window goes before the reset, so no screen is left reading data that is being
        // replaced. A row ends with the service down and a change in the queue, and nothing else
        // here undoes that, so the next row depends on this reset.
        m_window.reset();
        QVERIFY(m_env.reset());
    }

    // Qt Test finds this table by the _data suffix. The values of a row must follow the order and
    // types of the columns, which is why the lambdas are wrapped in Fill and Make: a bare lambda
    // has a type of its own. Fills return false when a button, field or dialog is not there, and
    // the test function turns that into a failure. Despite the name, the rows go well beyond class
    // arms.
    void aClassArmWriteKeptOfflineIsNamedInWords_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("ready"); // the button that shows the screen is ready
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("area"); // the pending list's line under the words
        const Make classes = [](const ScreenContext &c, QWidget *p) -> QWidget * { return new ClassesScreen(c, p); };
        QTest::newRow("new arm") << classes << "Add Class Arm" << Fill([](QWidget *w) {
            auto *s = static_cast<ClassesScreen *>(w);
            QPushButton *add = buttonIn(s, "Add Class Arm");
            if (!add)
                return false;
            QTest::mouseClick(add, Qt::LeftButton);
            AddClassArmDialog *d = s->addDialog();
            QTest::keyClicks(d->codeField(), "JSS1");
            QTest::keyClicks(d->armField(), "C");
            // Return in the last field submits the form, so this row covers the keyboard where the
            // bulk row uses the button.
            QTest::keyClick(d->armField(), Qt::Key_Return);
            return true;
        }) << "New class arm · JSS1 C"
                                 << "Create · Classes";
        QTest::newRow("arms in bulk") << classes << "Add Class Arm" << Fill([](QWidget *w) {
            auto *s = static_cast<ClassesScreen *>(w);
            QPushButton *bulk = buttonIn(s, "Generate Bulk Arms");
            if (!bulk)
                return false;
            QTest::mouseClick(bulk, Qt::LeftButton);
            BulkClassArmsDialog *d = s->bulkDialog();
            QTest::keyClicks(d->levelField(), "JSS3");
            // Two arms typed in one field must still make one queued change, since the test
            // expects a queue of exactly one; its words list both, "JSS3 A, B".
            QTest::keyClicks(d->namesField(), "A, B");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
            return true;
        }) << "New class arms · JSS3 A, B"
                                      << "Create · Classes";
        QTest::newRow("new subject") << Make([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new SubjectsScreen(c, p);
        }) << "Add Subject" << Fill([](QWidget *s) {
            QPushButton *add = buttonIn(s, "Add Subject");
            if (!add)
                return false;
            QTest::mouseClick(add, Qt::LeftButton);
            SubjectDialog *d = nullptr;
            // The dialog is looked for among all widgets of the application, and only a visible
            // one is accepted. None visible means the click opened nothing, and the row fails.
            for (QWidget *w : QApplication::allWidgets())
                if (auto *found = qobject_cast<SubjectDialog *>(w); found && found->isVisible())
                    d = found;
            if (!d)
                return false;
            QTest::keyClicks(d->titleField(), "Agricultural Science");
            QTest::keyClicks(d->codeField(), "AGR");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
            return true;
        }) << "New subject · Agricultural Science"
                                     << "Create · Subjects";
        QTest::newRow("new branch") << Make([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new BranchesScreen(c, p);
        }) << "Add Campus Branch" << Fill([](QWidget *w) {
            auto *s = static_cast<BranchesScreen *>(w);
            QTest::mouseClick(s->addButton(), Qt::LeftButton);
            BranchDialog *d = s->dialog();
            if (!d->isVisible())
                return false;
            // The stray spaces are deliberate: the expected words are "Sunrise Annex Lekki", with
            // the ends trimmed and the inner run of three spaces reduced to one.
            QTest::keyClicks(d->nameField(), "  Sunrise Annex   Lekki ");
            QTest::keyClicks(d->codeField(), "SAL");
            QTest::keyClicks(d->cityField(), "Lekki");
            QTest::keyClicks(d->stateField(), "Lagos");
            QTest::keyClick(d->stateField(), Qt::Key_Return);
            return true;
        }) << "New branch · Sunrise Annex Lekki"
                                    << "Create · Branches";
        QTest::newRow("calendar event") << Make([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new CalendarScreen(c, p);
        }) << "Add event" << Fill([](QWidget *w) {
            auto *s = static_cast<CalendarScreen *>(w);
            QTest::mouseClick(s->addButton(), Qt::LeftButton);
            CalendarEventDialog *d = s->eventDialog();
            if (!d->isOpen())
                return false;
            QTest::keyClicks(d->titleField(), "Inter-house sports");
            // Only the start is set, and the words show a single date with its weekday: 12
            // February 2027 becomes "Fri 12 Feb 2027".
            d->startField()->setValue(QDate(2027, 2, 12));
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
            return true;
        }) << "Calendar event · Inter-house sports · Fri 12 Feb 2027"
                                        << "Create · Calendar";
        QTest::newRow("new student") << Make([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new StudentsScreen(c, p);
        }) << "Enroll New Student" << Fill([](QWidget *w) {
            auto *s = static_cast<StudentsScreen *>(w);
            QTest::mouseClick(buttonIn(s, "Enroll New Student"), Qt::LeftButton);
            EnrolStudentDialog *d = s->enrolDialog();
            if (!d->isOpen())
                return false;
            // Finds an input by its accessible name, which must match in full, including the " *"
            // at its end. A changed label therefore gives null and fails the row.
            auto field = [d](const QString &label) -> QWidget * {
                for (QWidget *f : d->findChildren<QWidget *>())
                    if (f->accessibleName() == label)
                        return f;
                return nullptr;
            };
            const QList<QPair<QString, QString>> typed{{"First Name *", "Ifeoma"},
                                                       {"Last Name / Surname *", "Chukwu"},
                                                       {"Registration Number *", "KVX/WORDS/001"},
                                                       {"Address *", "12 Allen Avenue"},
                                                       {"City *", "Ikeja"},
                                                       {"State *", "Lagos"},
                                                       {"Guardian Name *", "Ngozi Chukwu"},
                                                       {"Relationship *", "Mother"}};
            for (const auto &[label, text] : typed) {
                QWidget *f = field(label);
                if (!f)
                    return false;
                QTest::keyClicks(f, text);
            }
            auto *arm = qobject_cast<QComboBox *>(field("Class & Arm *"));
            if (!arm)
                return false;
            // One press of Down is expected to land on the first arm. The check after it matters
            // because the words must end in that arm's name, and because a click on a disabled
            // submit button would do nothing and show up only later as an empty queue.
            arm->setFocus();
            QTest::keyClick(arm, Qt::Key_Down);
            // The words name the class the person picked: the school's first arm.
            if (arm->currentText() != "Nursery 1 A" || !d->submitButton()->isEnabled())
                return false;
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
            return true;
        }) << "New student · Ifeoma Chukwu · Nursery 1 A"
                                     << "Create · Students";
        QTest::newRow("edit staff") << Make([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new StaffScreen(c, p);
        }) << "Add Staff Member" << Fill([](QWidget *w) {
            auto *s = static_cast<StaffScreen *>(w);
            StaffCard *card = nullptr;
            // Waits up to ten seconds for a card with a visible edit button; cards may have none,
            // hence the null check. When several qualify the last one is taken, and which person
            // it is does not matter because both names are replaced below.
            const bool found = QTest::qWaitFor(
                [&] {
                    for (StaffCard *c : s->cards())
                        if (c->editButton() && c->editButton()->isVisible())
                            card = c;
                    return card != nullptr;
                },
                10000);
            if (!found || !card)
                return false;
            QTest::mouseClick(card->editButton(), Qt::LeftButton);
            StaffMemberDialog *d = s->memberDialog();
            if (!d->isOpen())
                return false;
            // Both names are emptied first, as typing would otherwise add to the stored ones.
            for (QLineEdit *f : {d->firstNameField(), d->surnameField()}) {
                f->setFocus();
                QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(f, Qt::Key_Delete);
            }
            QTest::keyClicks(d->firstNameField(), "Tolu");
            // The spaces around the surname must not reach the words, which read "Tolu
            // Adeyemi-Bello".
            QTest::keyClicks(d->surnameField(), " Adeyemi-Bello ");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
            return true;
        }) << "Edit staff · Tolu Adeyemi-Bello"
                                    << "Update · Staff";
        QTest::newRow("inventory issue") << Make([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new InventoryScreen(c, p);
        }) << "Add item" << Fill([](QWidget *w) {
            auto *s = static_cast<InventoryScreen *>(w);
            QTest::keyClicks(s->searchField(), "Footballs");
            // The click below goes to row 0, so the search must first have narrowed the table to a
            // single row.
            if (!QTest::qWaitFor([&] { return s->model()->rowCount() == 1; }, 10000))
                return false;
            // The Issue action is a rectangle inside the cell, worked out by the delegate, so it
            // is clicked by position. visualRect gives viewport coordinates, and the click is
            // therefore sent to the viewport and not to the table.
            const QRect cell = s->table()->visualRect(s->model()->index(0, InventoryTableModel::ActionsColumn));
            QTest::mouseClick(s->table()->viewport(), Qt::LeftButton, {},
                              InventoryDelegate::actionRect(cell, InventoryTableView::Action::Issue).center());
            InventoryStockDialog *d = s->stockDialog();
            if (!d->isOpen())
                return false;
            // Selecting the old quantity lets the typed 2 replace it; the words must say "Issue
            // 2", not a number made of both.
            d->quantityField()->selectAll();
            QTest::keyClicks(d->quantityField(), "2");
            QTest::keyClicks(d->issuedToField(), "JSS2 A");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
            return true;
        }) << "Issue 2 × Footballs to JSS2 A"
                                         << "Update · Inventory";
    }
    // Runs once for each row, in the order load, disconnect, change, compare. The checks on the
    // panel and on the sign-in screen reuse the one change that fill left in the queue.
    void aClassArmWriteKeptOfflineIsNamedInWords()
    {
        QFETCH(Make, make);
        QFETCH(QString, ready);
        QFETCH(Fill, fill);
        QFETCH(QString, words);
        QFETCH(QString, area);
        // The school the signed-in person works in, as the sync pass records it after sign-in.
        m_env.data->schoolStore()->setSchool(m_env.sandbox.get("/schools/director/school", m_env.token()).payload());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        QWidget *screen = make(m_env.context(), m_window.get());
        layout->addWidget(screen);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Fill looks for its buttons without waiting in most rows, so the screen has to be usable
        // before the service goes away.
        QTRY_VERIFY_WITH_TIMEOUT(buttonIn(screen, ready), 10000);
        m_env.settle(); // the screen's first reads are answered

        QVERIFY(m_env.sandbox.down());
        MutationQueue *queue = m_env.data->mutationQueue();
        // Starting from an empty queue proves that the single change found below came from fill.
        QVERIFY(queue->allMutations().isEmpty());
        QVERIFY(fill(screen));
        // The change may reach the queue some time after the last click, so the size is polled for
        // up to 15 seconds. Reading first() below relies on this having passed.
        QTRY_COMPARE_WITH_TIMEOUT(queue->allMutations().size(), 1, 15000);
        QCOMPARE(summaryOf(queue->allMutations().first().descriptor), words);
        // The pending list names the change by its words, and under them the area it belongs to.
        {
            // The panel lives only in this block, so it is gone before the queue's owner is
            // cleared.
            PendingChangesPanel panel(queue, m_env.data->schoolStore(), nullptr, nullptr);
            panel.show();
            QCOMPARE(panel.rows().size(), 1);
            QCOMPARE(panel.rows().first()->findChild<QLabel *>("pendingRowTitle")->text(), words);
            const QString detail = panel.rows().first()->findChild<QLabel *>("pendingRowDetail")->text();
            // Only the start is compared, for example "Create · Classes · "; whatever follows the
            // second dot is left open.
            QVERIFY2(detail.startsWith(area + " · "), qPrintable(detail));
        }

        // Signed out with the change still waiting: the sign-in screen names it to the one who made it.
        const QueueOwner owner = queue->owner();
        SignInScreen signIn(m_env.data->sessionStore(), &m_env.monitor);
        signIn.show();
        QVERIFY(QTest::qWaitForWindowExposed(&signIn));
        // An empty owner stands for being signed out. The email is typed after this, so the notice
        // is read in the state where nobody is signed in.
        queue->setOwner({});
        QTest::keyClicks(signIn.emailField(), owner.email);
        const QString note = signIn.waitingNotice()->text();
        QVERIFY2(note.contains(QStringLiteral("· ") + words), qPrintable(note));
        // The request paths of the areas covered by the rows, apart from subjects, must not appear
        // in the notice. A row for a new area needs its path added here to be covered.
        QVERIFY2(!note.contains("/class") && !note.contains("/branches") && !note.contains("/calendar") &&
                     !note.contains("/student") && !note.contains("/staff") && !note.contains("/inventory"),
                 qPrintable(note));
        // Gives the queue its owner back before cleanup resets the environment.
        queue->setOwner(owner);
    }
};

// Supplies main with an application object, which the widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(QueuedWordsTest)
#include "QueuedWordsTest.moc"
