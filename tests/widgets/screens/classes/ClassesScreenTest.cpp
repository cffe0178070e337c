/*
 * Drives the classes screen through its real widgets against a sandbox service, and checks both
 * what the user sees and which requests went out. A test usually opens the screen through the
 * harness, which waits for the loads and clears the request log, then clicks or types, waits for
 * the screen's armsLoaded or writeFinished signal, and compares bodies, cards and dialogs. The
 * sandbox environment is started once and reset before a test, while the screen is thrown away
 * after it. Some tests make the sandbox fail, answer late or go down, to show refusals, busy
 * states and queued writes.
 */
#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "kit/ListStateStack.h"
#include "kit/QueuedInList.h"
#include "screens/classes/AddClassArmDialog.h"
#include "screens/classes/AssignFormMasterDialog.h"
#include "screens/classes/BulkClassArmsDialog.h"
#include "screens/classes/ClassArmCard.h"
#include "screens/classes/ClassArmFormat.h"
#include "screens/classes/ClassArmModel.h"
#include "screens/classes/ClassesScreen.h"
#include "screens/classes/EditClassArmDialog.h"
#include "screens/classes/SectionChoice.h"

#include "data/MutationQueue.h"
#include "data/SessionStore.h"
#include "kit/Pagination.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {
// Owns the window and the screen inside it. Assigning a fresh Harness destroys both, which the
// tests use to close the screen.
struct Harness : ScreenWindow<ClassesScreen> {
    void open(SignedInSandbox &env)
    {
        QVERIFY(show(env.context()));
        QVERIFY(waitUntil([&] { return !screen->isLoading(); }));
        // The four choice lists.
        QVERIFY(waitUntil([&] {
            return !screen->sections().isEmpty() && !screen->sessions().isEmpty() && !screen->terms().isEmpty() &&
                   !screen->teachers().isEmpty();
        }));
        // The loading requests must be finished before the log is cleared. A late one would
        // otherwise be counted among the requests the test itself causes.
        env.settle();
        env.sandbox.clearLog();
    }
};

// Takes the most recent request when there are several. With none logged it gives an empty object,
// so the comparison in the test fails with a readable difference.
QJsonObject bodyOf(const QJsonArray &requests)
{
    return requests.isEmpty() ? QJsonObject() : requests.last().toObject().value("body").toObject();
}

// The service's own view of the arms.
QList<QJsonObject> serviceArms(SignedInSandbox &env)
{
    // Uses the same limit as the screen's own request and the same flattening, so the two lists
    // can be compared entry by entry.
    const auto reply = env.sandbox.get("/class?limit=200", env.token());
    return classarms::flattenGroups(reply.json);
}

// Both members must match exactly. A missing subclass reads as empty text, so an arm without one
// is found by passing "". No match gives an empty object.
QJsonObject findArm(const QList<QJsonObject> &arms, const QString &code, const QString &subclass)
{
    for (const QJsonObject &a : arms) {
        if (a.value("code").toString() == code && a.value("subclass").toString() == subclass)
            return a;
    }
    return {};
}
} // namespace

class ClassesScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test; the sandbox then stays up for the whole class.
    void initTestCase() { QVERIFY(m_env.start()); }
    void init()
    {
        // QTest calls this before each test and each data row, so arms added or deleted by one do
        // not show up in the next.
        QVERIFY(m_env.reset());
        m_env.sandbox.clearLog();
    }
    void cleanup()
    {
        // The screen goes first and the environment settles afterwards, so requests the screen
        // left behind are done before the next reset. QTest runs this after a failed test too.
        m_harness = Harness();
        m_env.settle();
    }

    void loadsArmsWithFormMastersInCardsOfNine()
    {
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        const QList<QJsonObject> expected = serviceArms(m_env);
        // The service is asked directly and the model must hold the same arms in the same order,
        // so the screen neither sorts nor drops any.
        QCOMPARE(screen->model()->arms().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(screen->model()->arms()[i].value("_id"), expected[i].value("_id"));
        QCOMPARE(screen->listStates()->state(), ListStateStack::State::Content);
        QCOMPARE(screen->cards().size(), 9);
        QCOMPARE(screen->pagination()->pageSize(), 9);
        // The first page size, 9, is not among the sizes offered. It is the default of the cards,
        // and the list holds just the choices a user can change to.
        QCOMPARE(screen->pagination()->pageSizeOptions(), (QList<int>{10, 25, 50, 100}));

        // The seeded school gives every arm a current form master.
        const QJsonObject first = screen->model()->arms().first();
        QVERIFY(first.value("formMaster").toString() != QLatin1String("Unassigned"));
        ClassArmCard *card = screen->cards().first();
        QCOMPARE(card->findChild<QLabel *>("armFormMaster")->text(), first.value("formMaster").toString());
        QCOMPARE(card->findChild<QLabel *>("armHeading")->text(), classarms::heading(first));
        QCOMPARE(card->findChild<QLabel *>("armSection")->text(), classarms::sectionName(first));
        QCOMPARE(card->masterButton()->text(), "Master");
        QCOMPARE(card->masterButton()->toolTip(), "Assign Form Master");
        QCOMPARE(card->editButton()->toolTip(), "Edit Class Arm");
        QCOMPARE(card->deleteButton()->toolTip(), "Delete Class Arm");

        // The lists asked for, with their limits.
        m_harness = Harness();
        // Requests still running from the first screen have to end before the log is cleared, or
        // they would count towards the second screen's loads.
        m_env.settle();
        m_env.sandbox.clearLog();
        m_harness.window = std::make_unique<QWidget>();
        // Built by hand because the harness clears the log at the end of open(), and the loading
        // requests are what is checked here.
        auto *again = new ClassesScreen(m_env.context(), m_harness.window.get());
        QVERIFY(waitFor(again, SIGNAL(armsLoaded())));
        m_env.settle();
        QCOMPARE(m_env.requests("GET", "/class").first().toObject().value("query").toString(), "limit=200");
        // The count matters here: a single history request covers all arms, with no request per
        // arm.
        QCOMPARE(m_env.requests("GET", "/teacherClass/history").size(), 1);
        QCOMPARE(m_env.requests("GET", "/section").first().toObject().value("query").toString(), "limit=100");
        QCOMPARE(m_env.requests("GET", "/staff").first().toObject().value("query").toString(),
                 "staffType=teacher&limit=200");
        QCOMPARE(m_env.requests("GET", "/session").first().toObject().value("query").toString(), "limit=100");
        QCOMPARE(m_env.requests("GET", "/term").first().toObject().value("query").toString(), "limit=100");
    }

    void searchAndSectionFilterReturnToPageOne()
    {
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        // Pages of 5 make a fourth page possible with the seeded arms; it needs at least 16 of
        // them, and the check of the page below confirms that it exists.
        screen->model()->setPageSize(5);
        screen->model()->setPage(4);
        QCOMPARE(screen->model()->page(), 4);

        // A teacher's name finds the arms that teacher is form master of.
        const QString master = screen->model()->arms().first().value("formMaster").toString();
        // The last word of the form master's name, so "Ada Ngozi Obi" would give "Obi".
        const QString surname = master.section(' ', -1);
        // Typed in capitals but checked below with the original spelling, which shows that the
        // search field ignores case. The typing also has to bring both the model and the
        // pagination back to page 1.
        QTest::keyClicks(screen->searchField(), surname.toUpper());
        QCOMPARE(screen->model()->page(), 1);
        QCOMPARE(screen->pagination()->currentPage(), 1);
        QVERIFY(screen->model()->matchCount() >= 1);
        for (int r = 0; r < screen->model()->rowCount(); ++r)
            QVERIFY(classarms::matchesSearch(screen->model()->armAt(r), surname));

        screen->searchField()->clear();
        // Leaves page 1 again, so that the reset checked after choosing a section comes from the
        // filter and not from the search before it.
        screen->model()->setPage(2);
        QComboBox *filter = screen->sectionFilter();
        QCOMPARE(filter->itemText(0), "All Sections");
        // The extra entry is "All Sections", which stands at index 0 ahead of the loaded ones.
        QCOMPARE(filter->count(), screen->sections().size() + 1);
        const QString section = screen->sections().last().name;
        filter->setCurrentIndex(filter->findText(section));
        QCOMPARE(screen->model()->page(), 1);
        QVERIFY(screen->model()->matchCount() > 0);
        // The cards show the current page only; the match count above covers the rest.
        for (ClassArmCard *card : screen->cards())
            QCOMPARE(classarms::sectionName(card->arm()), section);

        QTest::keyClicks(screen->searchField(), QStringLiteral("no such arm anywhere"));
        // A search without matches uses the same empty state as a list without arms, and the old
        // cards are removed.
        QCOMPARE(screen->listStates()->state(), ListStateStack::State::Empty);
        QCOMPARE(screen->cards().size(), 0);
    }

    void addArmSendsSectionIdAndReloads_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("arm");
        QTest::addColumn<bool>("withSubclass");
        QTest::newRow("with arm") << "  JSS 4 "
                                  << " Gold " << true;
        // Spaces alone count as no subclass, so the expected body has no subclass member at all.
        QTest::newRow("without arm") << "JSS 5"
                                     << "   " << false;
    }
    void addArmSendsSectionIdAndReloads()
    {
        QFETCH(QString, code);
        QFETCH(QString, arm);
        QFETCH(bool, withSubclass);
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        AddClassArmDialog *dialog = screen->addDialog();
        QVERIFY(dialog->isOpen());
        // The first section is the default.
        QCOMPARE(dialog->sectionField()->chosen()->id, screen->sections().first().id);
        dialog->codeField()->setText(code);
        dialog->armField()->setText(arm);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // A successful write is followed by a reload, so waiting for armsLoaded covers both the
        // answer to the POST and the new list.
        QVERIFY(waitFor(screen, SIGNAL(armsLoaded())));

        // The expected body is built from the trimmed input: "  JSS 4 " must go out as "JSS 4",
        // and the section as its id.
        QJsonObject expected{{"sectionId", screen->sections().first().id}, {"code", code.trimmed()}};
        if (withSubclass)
            expected.insert("subclass", arm.trimmed());
        QCOMPARE(bodyOf(m_env.requests("POST", "/class")), expected);
        QVERIFY(!dialog->isOpen());
        // The fields are emptied after success, so the next arm starts from a blank form.
        QVERIFY(dialog->codeField()->text().isEmpty());
        QVERIFY(dialog->armField()->text().isEmpty());
        // Without an arm the trimmed text is "", which also matches an arm that has no subclass
        // member.
        QVERIFY(!findArm(screen->model()->arms(), code.trimmed(), arm.trimmed()).isEmpty());
    }

    void incompleteFormsSendNothing()
    {
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        screen->openAddDialog();
        // Spaces do not satisfy the required code, so the dialog has to stay open.
        screen->addDialog()->codeField()->setText(QStringLiteral("   "));
        QTest::mouseClick(screen->addDialog()->submitButton(), Qt::LeftButton);
        QVERIFY(screen->addDialog()->isOpen());

        screen->openBulkDialog();
        QVERIFY(!screen->addDialog()->isOpen()); // one dialog at a time
        BulkClassArmsDialog *bulk = screen->bulkDialog();
        bulk->levelField()->setText(QStringLiteral("SSS 4"));
        // Not empty as text, but it holds no name once split at the commas and trimmed.
        bulk->namesField()->setText(QStringLiteral(" , ,"));
        QTest::mouseClick(bulk->submitButton(), Qt::LeftButton);

        screen->openAssignDialog(screen->model()->arms().first());
        QTest::mouseClick(screen->assignDialog()->submitButton(), Qt::LeftButton); // no teacher chosen
        // Gives a wrongly sent request time to reach the log; checking at once could pass before
        // it arrived.
        m_env.settle();
        QVERIFY(m_env.requests("POST", "/class").isEmpty());
        QVERIFY(m_env.requests("POST", "/class/bulk").isEmpty());
        QVERIFY(m_env.requests("POST", "/teacherClass/assign").isEmpty());
        QVERIFY(screen->assignDialog()->isOpen());
    }

    void bulkGenerationCountsAndSendsSectionNames()
    {
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        screen->openBulkDialog();
        BulkClassArmsDialog *dialog = screen->bulkDialog();
        // The hint is already right before anything is typed.
        QCOMPARE(dialog->countHint()->text(), "Creates 0 distinct arms automatically");
        dialog->levelField()->setText(QStringLiteral(" Basic 7 "));
        // Typed key by key, as a user would. The blank piece between the commas and the trailing
        // comma are not counted, so the hint ends at 2.
        QTest::keyClicks(dialog->namesField(), QStringLiteral("Gold, ,Diamond,"));
        QCOMPARE(dialog->countHint()->text(), "Creates 2 distinct arms automatically");
        const SchoolSection section = screen->sections().at(1);
        // The second section is chosen so that the body must follow the choice and not the
        // default.
        dialog->sectionField()->choose(1);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(armsLoaded())));

        const QJsonObject gold{{"section", section.name}, {"code", "Basic 7"}, {"subclass", "Gold"}};
        const QJsonObject diamond{{"section", section.name}, {"code", "Basic 7"}, {"subclass", "Diamond"}};
        // Both arms travel in one request, with the section by name and the level trimmed.
        QCOMPARE(bodyOf(m_env.requests("POST", "/class/bulk")), (QJsonObject{{"classes", QJsonArray{gold, diamond}}}));
        QVERIFY(!dialog->isOpen());
        QVERIFY(dialog->namesField()->text().isEmpty());
        // The level keeps even its outer spaces, since only the names are cleared. More arms for
        // the same level can be typed straight away.
        QCOMPARE(dialog->levelField()->text(), " Basic 7 "); // the level stays
        QVERIFY(!findArm(screen->model()->arms(), "Basic 7", "Diamond").isEmpty());
    }

    void editFindsTheSectionAndSendsItsName()
    {
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        ClassArmCard *card = screen->cards().first();
        // Taken by value, so the checks after the reload compare with the arm as it was before the
        // edit.
        const QJsonObject arm = card->arm();
        QTest::mouseClick(card->editButton(), Qt::LeftButton);
        EditClassArmDialog *dialog = screen->editDialog();
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->codeField()->text(), arm.value("code").toString());
        QCOMPARE(dialog->armField()->text(), arm.value("subclass").toString());
        // Checked before chosen() is used on the next line, since it can be empty when the arm's
        // section is not found.
        QVERIFY(dialog->sectionField()->chosen());
        QCOMPARE(dialog->sectionField()->chosen()->name, classarms::sectionName(arm));

        const SchoolSection target = screen->sections().last();
        dialog->sectionField()->choose(int(screen->sections().size()) - 1);
        // An emptied subclass must reach the service as empty text; the comparison of the PUT body
        // below expects the member to be present.
        dialog->armField()->clear();
        dialog->codeField()->setText(arm.value("code").toString() + " ");
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(armsLoaded())));
        const QString id = arm.value("_id").toString();
        QCOMPARE(bodyOf(m_env.requests("PUT", "/class/" + id)),
                 (QJsonObject{{"section", target.name}, {"code", arm.value("code").toString()}, {"subclass", ""}}));
        QVERIFY(!dialog->isOpen());
        // The arm is found again by its id, because its code or subclass may have changed and its
        // place in the list is not promised.
        bool moved = false;
        for (const QJsonObject &a : screen->model()->arms())
            moved = moved || (a.value("_id").toString() == id && classarms::sectionName(a) == target.name);
        QVERIFY(moved);
    }

    void editFindsASectionStoredByName()
    {
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        const SchoolSection section = screen->sections().at(2);
        // This arm exists only in the test and carries its section as text. The dialog must find
        // the matching entry by name and so know its id.
        QJsonObject arm{{"_id", "x1"}, {"code", "JSS 1"}, {"subclass", "Gold"}, {"section", section.name}};
        screen->openEditDialog(arm);
        QCOMPARE(screen->editDialog()->sectionField()->chosen()->id, section.id);
        // A name that matches no section leaves the choice empty. Falling back to the first
        // section would move the arm on the next save without the user asking for it.
        arm.insert("section", QStringLiteral("A section that is gone"));
        screen->openEditDialog(arm);
        QVERIFY(!screen->editDialog()->sectionField()->chosen());
        QCOMPARE(screen->editDialog()->sectionField()->placeholderText(), "Select a section");
        QTest::mouseClick(screen->editDialog()->submitButton(), Qt::LeftButton);
        m_env.settle();
        // A missing section holds the save back, so no PUT goes out for the arm.
        QVERIFY(m_env.requests("PUT", "/class/x1").isEmpty());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        // An arm without students, which the service lets go.
        const QString token = m_env.token();
        const QString code = confirm ? QStringLiteral("Transit 1") : QStringLiteral("Transit 2");
        // Created straight through the service, before the screen opens, so the arm is part of the
        // first load and the screen's log stays free of this request.
        const auto made = m_env.sandbox.call(
            "POST", "/class/bulk",
            QJsonObject{
                {"classes", QJsonArray{QJsonObject{{"section", "Primary"}, {"code", code}, {"subclass", "Blue"}}}}},
            token);
        // Integer division accepts any 2xx status: 200 and 201 both give 2. On failure the body is
        // printed as the reason.
        QVERIFY2(made.status / 100 == 2, made.body.constData());
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        // Narrows the list to the new arm. One card must be left, so the delete button clicked
        // below belongs to it.
        screen->searchField()->setText(code);
        QCOMPARE(screen->cards().size(), 1);
        const QJsonObject arm = screen->cards().first()->arm();
        const QString id = arm.value("_id").toString();
        // Set up before the click, so a reload that comes quickly is still counted.
        QSignalSpy loaded(screen, &ClassesScreen::armsLoaded);
        QTest::mouseClick(screen->cards().first()->deleteButton(), Qt::LeftButton);
        QMessageBox *box = openMessageBox(screen);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Delete class arm \"%1 %2\"? This cannot be undone.")
                                  .arg(arm.value("code").toString(), arm.value("subclass").toString()));
        box->button(confirm ? QMessageBox::Yes : QMessageBox::Cancel)->click();
        // A cancelled question causes no reload, so waiting for one would run into the time limit.
        if (confirm)
            QVERIFY(waitUntil([&] { return loaded.count() > 0; }));
        m_env.settle();
        QCOMPARE(m_env.requests("DELETE", "/class/" + id).size(), confirm ? 1 : 0);
        bool listed = false;
        // The service is asked and not the screen, which shows that the arm is really gone or
        // really kept.
        for (const QJsonObject &a : serviceArms(m_env))
            listed = listed || a.value("_id").toString() == id;
        QCOMPARE(listed, !confirm);
    }

    void refusedWritesShowTheReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("add, message") << "add"
                                      << "Class arm JSS1 (A) already exists"
                                      << "Class arm JSS1 (A) already exists";
        // An empty message makes the screen use its own words, which differ for each kind of
        // write. Where the service gives a reason, that reason is shown unchanged.
        QTest::newRow("add, none") << "add"
                                   << ""
                                   << "Could not create class arm.";
        QTest::newRow("bulk, none") << "bulk"
                                    << ""
                                    << "Could not generate bulk class arms.";
        QTest::newRow("edit, none") << "edit"
                                    << ""
                                    << "Could not update class arm.";
        QTest::newRow("assign, none") << "assign"
                                      << ""
                                      << "Could not assign form master.";
        QTest::newRow("delete, message") << "delete"
                                         << "Arm has students"
                                         << "Arm has students";
        QTest::newRow("delete, none") << "delete"
                                      << ""
                                      << "Could not delete class arm.";
    }
    void refusedWritesShowTheReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        const QJsonObject arm = screen->model()->arms().first();
        const QString id = arm.value("_id").toString();
        const QJsonObject body{{"message", message}};
        // Stays null for a delete, which has no form. The two branches after the write use this to
        // look for the error in a dialog or in an alert.
        FormModal *dialog = nullptr;
        if (kind == "add") {
            // The failure is set after the screen has loaded. The list is read from the same path,
            // so a failure set earlier could be spent on loading.
            QVERIFY(m_env.sandbox.failNext("/class", 1, 409, body));
            screen->openAddDialog();
            screen->addDialog()->codeField()->setText(QStringLiteral("JSS1"));
            dialog = screen->addDialog();
        } else if (kind == "bulk") {
            QVERIFY(m_env.sandbox.failNext("/class/bulk", 1, 422, body));
            screen->openBulkDialog();
            screen->bulkDialog()->levelField()->setText(QStringLiteral("JSS1"));
            screen->bulkDialog()->namesField()->setText(QStringLiteral("A"));
            dialog = screen->bulkDialog();
        } else if (kind == "edit") {
            QVERIFY(m_env.sandbox.failNext("/class/" + id, 1, 422, body));
            screen->openEditDialog(arm);
            dialog = screen->editDialog();
        } else if (kind == "assign") {
            QVERIFY(m_env.sandbox.failNext("/teacherClass/assign", 1, 403, body));
            screen->openAssignDialog(arm);
            // The teacher has to be chosen by hand because the dialog opens with none, and without
            // one nothing would be sent.
            screen->assignDialog()->teacherField()->setCurrentIndex(0);
            dialog = screen->assignDialog();
        } else {
            QVERIFY(m_env.sandbox.failNext("/class/" + id, 1, 409, body));
            screen->confirmDelete(arm);
            openMessageBox(screen)->button(QMessageBox::Yes)->click();
        }
        if (dialog)
            QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // A refused write also ends with writeFinished. Waiting for armsLoaded would not fit here,
        // as the test expects no change to the list.
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        if (dialog) {
            // The dialog stays open with what was typed, and its button works again, so the user
            // can correct the form and retry.
            QVERIFY(dialog->isOpen());
            QCOMPARE(dialog->error(), shown);
            QVERIFY(dialog->submitButton()->isEnabled());
        } else {
            QMessageBox *alert = openMessageBox(screen);
            QVERIFY(alert);
            QCOMPARE(alert->text(), shown);
            alert->accept();
        }
        // A refusal is an answer from the service, so the write is not kept for later. Queueing is
        // for writes that could not reach it, as offlineWritesAreQueuedAndShownWaiting() shows.
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 0);
    }

    // Saving with a required field empty puts the cursor there and says what is missing; the dialogs
    // keep their inner margins so no field touches the panel's edge.
    void classFormsSayWhatIsMissing()
    {
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        screen->openAddDialog();
        AddClassArmDialog *add = screen->addDialog();
        QVERIFY(add->isOpen());
        QTest::keyClicks(add->armField(), "Gold");
        // Return in a field submits the form like the button does. It is pressed in the arm field,
        // so the focus has to move to the code field to pass the check below.
        QTest::keyClick(add->armField(), Qt::Key_Return);
        QCOMPARE(add->error(), "Class Code is required.");
        QCOMPARE(QApplication::focusWidget(), add->codeField());
        const QMargins margins = add->body()->layout()->contentsMargins();
        QVERIFY(margins.left() >= 16 && margins.right() >= 16);
        add->close();

        screen->openBulkDialog();
        BulkClassArmsDialog *bulk = screen->bulkDialog();
        QTest::keyClicks(bulk->levelField(), "JSS 4");
        // The field is not blank, yet it yields no names, and the message treats it like an empty
        // one.
        QTest::keyClicks(bulk->namesField(), " , ,");
        QTest::keyClick(bulk->namesField(), Qt::Key_Return);
        QCOMPARE(bulk->error(), "Arm / Subclass Names is required.");
        QCOMPARE(QApplication::focusWidget(), bulk->namesField());
        bulk->close();
        m_env.settle();
        QVERIFY(m_env.requests("POST", "/class").isEmpty());
        QVERIFY(m_env.requests("POST", "/class/bulk").isEmpty());
    }

    void assignFormMasterNamesTheTeacherOnTheCard()
    {
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        // The second card is used, so a dialog that took the first arm regardless would fail.
        ClassArmCard *card = screen->cards().at(1);
        const QJsonObject arm = card->arm();
        QTest::mouseClick(card->masterButton(), Qt::LeftButton);
        AssignFormMasterDialog *dialog = screen->assignDialog();
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->targetField()->text(), classarms::heading(arm));
        // No teacher is preselected, so a quick save cannot assign whoever is listed first.
        QCOMPARE(dialog->teacherField()->currentIndex(), -1);
        QCOMPARE(dialog->teacherField()->placeholderText(), "Select Teacher");
        // The school's active session and its active term are chosen, not the first ones listed.
        const auto activeSession = std::find_if(screen->sessions().begin(), screen->sessions().end(),
                                                [](const AcademicSession &s) { return s.isActive(); });
        QVERIFY(activeSession != screen->sessions().end());
        // Makes the next check meaningful: if the active session were also the first one, a dialog
        // that simply picked the first would pass.
        QVERIFY(activeSession->id != screen->sessions().first().id);
        QCOMPARE(dialog->sessionField()->currentData().toString(), activeSession->id);
        const auto activeTerm =
            std::find_if(screen->terms().begin(), screen->terms().end(),
                         [&](const AcademicTerm &t) { return t.isActive() && t.session == activeSession->session; });
        QVERIFY(activeTerm != screen->terms().end());
        QCOMPARE(dialog->termField()->currentData().toString(), activeTerm->id);

        // Pick a teacher who is not this arm's form master yet.
        int pick = -1;
        QJsonObject teacher;
        // The loop stops as soon as a pick is made, before the teacher is overwritten, so the
        // teacher object and the index still belong together afterwards. A surname already in the
        // arm's form master is passed over, as the final check could not tell a change from none.
        for (int i = 0; i < screen->teachers().size() && pick < 0; ++i) {
            teacher = screen->teachers().at(i);
            const QString name = teacher.value("firstName").toString() + ' ' + teacher.value("surname").toString();
            if (!arm.value("formMaster").toString().contains(teacher.value("surname").toString()))
                pick = i;
            Q_UNUSED(name);
        }
        QVERIFY(pick >= 0);
        // The box lists the teachers in the order of the screen's list, so the index found above
        // can be used for both.
        QCOMPARE(dialog->teacherField()->itemText(pick), classarms::teacherLabel(teacher));
        dialog->teacherField()->setCurrentIndex(pick);
        // The late answer keeps the write open long enough to see the button in its busy state.
        QVERIFY(m_env.sandbox.setDelay(300, "/teacherClass/assign"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->submitButton()->text(), "Saving...");
        // The disabled button keeps a second click from sending the same assignment again.
        QVERIFY(!dialog->submitButton()->isEnabled());
        QVERIFY(waitFor(screen, SIGNAL(armsLoaded())));
        QCOMPARE(dialog->submitButton()->text(), "Save Assignment");

        // All four ids are needed: the arm and teacher from the lists, the term and session from
        // the dialog's own choice.
        QCOMPARE(bodyOf(m_env.requests("POST", "/teacherClass/assign")),
                 (QJsonObject{{"classId", arm.value("_id")},
                              {"teacherId", teacher.value("_id")},
                              {"termId", activeTerm->id},
                              {"sessionId", activeSession->id}}));
        QVERIFY(!dialog->isOpen());
        QString shown;
        for (const QJsonObject &a : screen->model()->arms()) {
            if (a.value("_id") == arm.value("_id"))
                shown = a.value("formMaster").toString();
        }
        // The reloaded arm must carry the new name, so the form masters are read again along with
        // the arms. The text found is printed when the check fails.
        QVERIFY2(shown.contains(teacher.value("surname").toString()), qPrintable(shown));
    }

    void failedListsLeaveTheirMarks()
    {
        // Set before the screen exists, because it starts loading on its own. The harness's open()
        // cannot be used here: it waits for the sections, which stay empty in this test.
        QVERIFY(m_env.sandbox.failNext("/class", 1, 500, {{"message", "Classes are resting"}}));
        QVERIFY(m_env.sandbox.failNext("/section", 1, 500));
        m_harness.window = std::make_unique<QWidget>();
        auto *screen = new ClassesScreen(m_env.context(), m_harness.window.get());
        // The signal comes after a failed load too, so it means the load has ended and not that
        // arms arrived.
        QVERIFY(waitFor(screen, SIGNAL(armsLoaded())));
        QCOMPARE(screen->loadError(), "Classes are resting");
        QVERIFY(screen->model()->arms().isEmpty());
        QCOMPARE(screen->listStates()->state(), ListStateStack::State::Empty);
        m_env.settle();
        QVERIFY(screen->sections().isEmpty());
        // Only "All Sections" is left when the section list fails, and the filter stays usable.
        QCOMPARE(screen->sectionFilter()->count(), 1);

        // A failing history leaves every arm unassigned; the refresh clears the old error.
        QVERIFY(m_env.sandbox.failNext("/teacherClass/history", 1, 500));
        QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(armsLoaded())));
        QVERIFY(screen->loadError().isEmpty());
        QVERIFY(!screen->model()->arms().isEmpty());
        for (const QJsonObject &a : screen->model()->arms())
            QCOMPARE(a.value("formMaster").toString(), "Unassigned");
    }

    void offlineWritesAreQueuedAndShownWaiting()
    {
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        // Counted and copied while the service is still up; both are compared with the list shown
        // once it is down.
        const qsizetype before = screen->model()->arms().size();
        const QJsonObject arm = screen->model()->arms().first();
        // The lists were loaded before this point, so the reloads after each write can be answered
        // from the cache.
        QVERIFY(m_env.sandbox.down());

        screen->openAddDialog();
        screen->addDialog()->codeField()->setText(QStringLiteral("Primary 7"));
        screen->addDialog()->armField()->setText(QStringLiteral("Emerald"));
        QTest::mouseClick(screen->addDialog()->submitButton(), Qt::LeftButton);
        // A write that is queued counts as finished for the form: the dialog closes and empties
        // itself as it does after a real success.
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(!screen->addDialog()->isOpen());
        QVERIFY(screen->addDialog()->codeField()->text().isEmpty());

        screen->confirmDelete(arm);
        openMessageBox(screen)->button(QMessageBox::Yes)->click();
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        // The queued delete brings up no alert, since being offline is not treated as a refusal.
        QVERIFY(!openMessageBox(screen));

        const QList<QueuedMutation> queued = m_env.data->mutationQueue()->mutations();
        // The queue keeps the order in which the writes were made: the create first, then the
        // delete.
        QCOMPARE(queued.size(), 2);
        QCOMPARE(queued[0].descriptor.feature, "classes");
        QCOMPARE(queued[0].descriptor.operation, "CREATE");
        QCOMPARE(queued[0].descriptor.path, "/class");
        QCOMPARE(queued[0].descriptor.payload->toObject(),
                 (QJsonObject{
                     {"sectionId", screen->sections().first().id}, {"code", "Primary 7"}, {"subclass", "Emerald"}}));
        // A new arm has no id from the service yet, so the create names no entity. The delete
        // does, and has no payload, since its path says everything.
        QVERIFY(!queued[0].descriptor.entityId);
        QCOMPARE(queued[1].descriptor.operation, "DELETE");
        QCOMPARE(queued[1].descriptor.method, "DELETE");
        QCOMPARE(queued[1].descriptor.path, "/class/" + arm.value("_id").toString());
        QCOMPARE(queued[1].descriptor.entityId, arm.value("_id").toString());
        QVERIFY(!queued[1].descriptor.payload);
        // Each is named in words in the pending changes.
        QCOMPARE(summaryOf(queued[0].descriptor), "New class arm · Primary 7 Emerald");
        // Trimmed because an arm without a subclass would leave a space at the end: code "JSS 1"
        // and no subclass give "JSS 1 " before trimming.
        QCOMPARE(summaryOf(queued[1].descriptor),
                 ("Delete class arm · " + arm.value("code").toString() + " " + arm.value("subclass").toString()).trimmed());

        // The quiet reloads were answered from the cache, and the writes kept on this computer lie over
        // it: the new arm first, the arm to delete still there, each marked.
        QVERIFY(waitUntil([&] { return screen->model()->arms().size() == before + 1; }));
        const QList<QJsonObject> shown = screen->model()->arms();
        QCOMPARE(classarms::heading(shown.first()), QStringLiteral("Primary 7 (Emerald)"));
        QCOMPARE(queuedinlist::markOf(shown.first()), QStringLiteral("Waiting to sync"));
        // The new arm takes the first place, so the arm that was first is now second. It still
        // counts, which is why the total grew by one although a delete waits as well.
        QCOMPARE(shown.at(1).value("_id"), arm.value("_id"));
        QCOMPARE(queuedinlist::markOf(shown.at(1)), QStringLiteral("Waiting to sync · to be deleted"));
        // The sandbox serves the whole class, so it is brought back up for the tests that follow.
        QVERIFY(m_env.sandbox.up());
    }

    void closingWhileWritesAndListsWaitIsSafe()
    {
        m_harness.open(m_env);
        ClassesScreen *screen = m_harness.screen;
        // A QPointer turns null when its object is destroyed, which lets the test prove that
        // closing really removed the screen.
        QPointer<ClassesScreen> guard(screen);
        QVERIFY(m_env.sandbox.setDelay(400, "/class/bulk"));
        screen->openBulkDialog();
        screen->bulkDialog()->levelField()->setText(QStringLiteral("Closing 1"));
        screen->bulkDialog()->namesField()->setText(QStringLiteral("Red"));
        QTest::mouseClick(screen->bulkDialog()->submitButton(), Qt::LeftButton);
        // Lets the request leave before the screen closes. With the answer held back for 400 ms,
        // the write is still open at that moment.
        QTest::qWait(50);
        m_harness = Harness(); // the tab closes while the write waits
        QVERIFY(!guard);
        // The write still reaches the service once (after its delay), and nothing is queued.
        QVERIFY(waitUntil([&] { return !findArm(serviceArms(m_env), "Closing 1", "Red").isEmpty(); }));
        // A little more time, in which a repeated write would show up in the log before the count
        // is checked.
        QTest::qWait(100);
        QCOMPARE(m_env.requests("POST", "/class/bulk").size(), 1);
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 0);
    }

private:
    // Declared before the harness on purpose: members are destroyed in reverse order, so the
    // screen goes before the environment whose context it was given.
    SignedInSandbox m_env;
    Harness m_harness;
};

// Creates a full QApplication, which widgets, focus and key events need; the format tests manage
// with the guiless main.
QTEST_MAIN(ClassesScreenTest)
#include "ClassesScreenTest.moc"
