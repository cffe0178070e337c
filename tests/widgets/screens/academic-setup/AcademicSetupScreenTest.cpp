/*
 * Drives the academic setup screen against a running sandbox service and checks what the user
 * sees, which requests were sent, and what lands in the school store and the mutation queue. The
 * class keeps one signed-in sandbox for all tests, while each test opens its own screen through
 * Harness, which waits until the three lists have loaded. Tests then click, type or call the
 * screen, wait for one of its signals and read the sandbox's request log. init() sets the starting
 * period, and cleanup() closes the screen before it empties the log, so that one test's requests
 * are not counted in the next. Tests that change the active session put it back themselves.
 */
#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "kit/DateField.h"
#include "screens/academic-common/AcademicFormat.h"
#include "screens/academic-setup/AcademicSetupScreen.h"
#include "screens/academic-setup/AddSectionDialog.h"
#include "screens/academic-setup/AddSessionDialog.h"
#include "screens/academic-setup/AddTermDialog.h"

#include "kit/ListStateStack.h"
#include "screens/academic-setup/SessionTableModel.h"
#include "screens/academic-setup/TermTableModel.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;
using View = AcademicSetupScreen::View;

// Lets the enum be stored in a QVariant, which test data columns use for their values.
Q_DECLARE_METATYPE(AcademicSetupScreen::View)

namespace {
// The signed-in client and a window holding one screen, fully loaded.
struct Harness : ScreenWindow<AcademicSetupScreen> {
    // Set the active tab and any planned failures or delays before calling this, because showing
    // the screen starts its requests. A failed check inside returns from open() alone; the calling
    // test carries on.
    void open(SignedInSandbox &env)
    {
        QVERIFY(show(env.context()));
        // A list that failed to load also leaves the Loading state and ends up Empty, so tests
        // with planned failures get through this wait too.
        QVERIFY(waitUntil([&] {
            return screen->listStates(View::Sessions)->state() != ListStateStack::State::Loading &&
                   screen->listStates(View::Terms)->state() != ListStateStack::State::Loading &&
                   screen->listStates(View::Sections)->state() != ListStateStack::State::Loading;
        }));
    }
};

// Returns null when the cell has no widget. The active row is such a case: it shows "Current
// Active" as text and offers no button.
QPushButton *actionButton(QTableView *table, int row, int column)
{
    QWidget *cell = table->indexWidget(table->model()->index(row, column));
    return cell ? cell->findChild<QPushButton *>() : nullptr;
}

// Gives the first row with exactly this text, or -1. Callers also use the result as an index into
// sessions(), which holds as long as the table lists the sessions in the same order from the first
// one on.
int rowOf(const QAbstractItemModel *model, int column, const QString &text)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, column).data().toString() == text)
            return r;
    }
    return -1;
}
} // namespace

class AcademicSetupScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The sandbox is started once and shared, so what a test changes in the service can reach
    // later tests.
    void initTestCase() { QVERIFY(m_env.start()); }
    void init()
    {
        // The period is set after the reset, so each test starts from 2025/2026, Second Term, in
        // the local store.
        QVERIFY(m_env.reset());
        m_env.data->schoolStore()->setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("Second Term"));
    }
    void cleanup()
    {
        // The order matters. Replacing the harness destroys the window and its screen, settling
        // lets requests still under way finish, and clearing the log last removes those late
        // entries as well.
        m_harness = Harness();
        m_env.settle();
        m_env.sandbox.clearLog();
    }

    void viewFollowsTheActiveTab_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<View>("view");
        QTest::addColumn<QString>("createText");
        QTest::newRow("session") << "session" << View::Sessions << "Create Session";
        QTest::newRow("term") << "term" << View::Terms << "Create Term";
        QTest::newRow("section") << "section" << View::Sections << "Create Section";
        // A tab that belongs to another screen falls back to the sessions view when the screen is
        // created.
        QTest::newRow("other tab") << "dashboard" << View::Sessions << "Create Session";
    }
    void viewFollowsTheActiveTab()
    {
        QFETCH(QString, tab);
        QFETCH(View, view);
        QFETCH(QString, createText);
        // The tab is chosen before the screen exists, so the first checks cover the initial view
        // and not a reaction to a change.
        m_env.tabs->setActiveTab(tab);
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        QCOMPARE(screen->view(), view);
        QCOMPARE(screen->createButton()->text(), createText);

        // Later tab changes move the view; a tab of another screen leaves it.
        m_env.tabs->setActiveTab(QStringLiteral("section"));
        QCOMPARE(screen->view(), View::Sections);
        m_env.tabs->setActiveTab(QStringLiteral("term"));
        QCOMPARE(screen->view(), View::Terms);
        // Unlike at creation, a foreign tab now keeps the current view: it stays on Terms and does
        // not fall back to Sessions.
        m_env.tabs->setActiveTab(QStringLiteral("students"));
        QCOMPARE(screen->view(), View::Terms);
    }

    // One pass over the loaded screen: the queries sent, the counts on the view buttons, the badge
    // in the header and the cells of an active and a past session.
    void listsLoadWithCountsHeadingAndCells()
    {
        m_env.tabs->setActiveTab(QStringLiteral("session"));
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        // Each log entry is an object with the query and the body of one request; the first entry
        // is the load made on opening.
        QCOMPARE(m_env.requests("GET", "/session").first().toObject().value("query").toString(), "limit=100");
        QCOMPARE(m_env.requests("GET", "/term").first().toObject().value("query").toString(), "limit=100");
        QCOMPARE(m_env.requests("GET", "/section").first().toObject().value("query").toString(), "limit=100");

        // The expected counts come from the loaded lists, so the check does not depend on how many
        // records the sandbox holds. Two sessions are needed because an active and a past one are
        // compared below.
        const int sessions = int(screen->sessions().size());
        QVERIFY(sessions >= 2);
        QCOMPARE(screen->viewButton(View::Sessions)->text(), QStringLiteral("Academic Sessions (%1)").arg(sessions));
        QCOMPARE(screen->viewButton(View::Terms)->text(),
                 QStringLiteral("Academic Terms (%1)").arg(screen->terms().size()));
        QCOMPARE(screen->viewButton(View::Sections)->text(),
                 QStringLiteral("School Sections (%1)").arg(screen->sections().size()));
        QCOMPARE(screen->header()->badge(), "Active: 2025/2026 • Second Term");
        QVERIFY(screen->errorMessage().isEmpty());

        const QAbstractItemModel *model = screen->sessionTable()->model();
        const int current = rowOf(model, SessionTableModel::Name, "2025/2026");
        QVERIFY(current >= 0);
        QCOMPARE(model->index(current, SessionTableModel::Start).data().toString(), "2025-09-08");
        QCOMPARE(model->index(current, SessionTableModel::Actions).data().toString(), "Current Active");
        QVERIFY(!model->index(current, SessionTableModel::CreatedBy).data().toString().isEmpty());
        // The active session cannot be activated again, so its cell must hold no button, while the
        // past session's cell does.
        QVERIFY(!actionButton(screen->sessionTable(), current, SessionTableModel::Actions));
        const int past = rowOf(model, SessionTableModel::Name, "2024/2025");
        QCOMPARE(actionButton(screen->sessionTable(), past, SessionTableModel::Actions)->text(), "Make Active");

        const QAbstractItemModel *terms = screen->termTable()->model();
        QVERIFY(rowOf(terms, TermTableModel::Title, "Second Term") >= 0);

        // The store is changed directly and nothing is reloaded: the badge has to follow the store
        // by itself. Without a session there is no badge; a session without a term shows a dash
        // for the term.
        m_env.data->schoolStore()->setAcademicPeriod(std::nullopt, std::nullopt);
        QCOMPARE(screen->header()->badge(), QString());
        m_env.data->schoolStore()->setAcademicPeriod(QStringLiteral("2025/2026"), std::nullopt);
        QCOMPARE(screen->header()->badge(), "Active: 2025/2026 • —");
    }

    // Follows a create from the button to the reloaded list: open the dialog, fill it, save, wait
    // for the reload, then check the body sent, the closed and emptied form, and the list.
    void createSessionSendsTheDaysAsTimestamps()
    {
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        screen->setView(View::Sessions);
        QTest::mouseClick(screen->createButton(), Qt::LeftButton);
        AddSessionDialog *dialog = screen->sessionDialog();
        QVERIFY(dialog->isOpen());
        // The spaces around the title are typed on purpose; the body checked below must hold
        // "2031/2032" without them.
        dialog->titleField()->setText(QStringLiteral(" 2031/2032 "));
        dialog->startField()->setValue(QDate(2031, 9, 8));
        dialog->endField()->setValue(QDate(2032, 7, 23));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // The list is loaded again after a successful create, so this signal marks the end of the
        // whole sequence and not just of the write.
        QVERIFY(waitFor(screen, SIGNAL(sessionsLoaded())));

        const QJsonArray sent = m_env.requests("POST", "/session/create");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toObject().value("body").toObject(),
                 (QJsonObject{{"session", "2031/2032"},
                              {"openDate", "2031-09-08T00:00:00.000Z"},
                              {"closeDate", "2032-07-23T00:00:00.000Z"}}));
        QVERIFY(!dialog->isOpen());
        // The dialog object is kept and reused, so its fields must be cleared for the next
        // session.
        QVERIFY(dialog->titleField()->text().isEmpty());
        QVERIFY(dialog->startField()->isEmpty());
        const QAbstractItemModel *model = screen->sessionTable()->model();
        screen->pagination(View::Sessions)->setCurrentPage(1);
        // The loaded list is searched by title, so it does not matter where the service places the
        // new session.
        bool listed = false;
        for (const AcademicSession &s : screen->sessions())
            listed = listed || s.session == QLatin1String("2031/2032");
        QVERIFY(listed);
        Q_UNUSED(model);
    }

    // Everything typed, the way the office fills the form: an empty date is typed into directly, Save
    // says which field is missing and puts the cursor there, and the calendar opens on this month.
    void typedSessionWithWhatIsMissing()
    {
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        screen->setView(View::Sessions);
        QTest::mouseClick(screen->createButton(), Qt::LeftButton);
        AddSessionDialog *dialog = screen->sessionDialog();
        QVERIFY(dialog->isOpen());
        // Save reports one problem at a time, in the order of the fields: title, start, end. With
        // an empty form the title comes first.
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->error(), "Session Title is required.");
        QCOMPARE(QApplication::focusWidget(), dialog->titleField());
        QTest::keyClicks(dialog->titleField(), "2035/2036");
        // Return in the title field submits just like the button, and the check now gets as far as
        // the start date.
        QTest::keyClick(dialog->titleField(), Qt::Key_Return);
        QCOMPARE(dialog->error(), "Start Date is required.");
        QCOMPARE(QApplication::focusWidget(), dialog->startField());

        // The calendar of an empty field opens on today, never on a far-off minimum.
        QTest::keyClick(dialog->startField(), Qt::Key_Down, Qt::AltModifier);
        QVERIFY(dialog->startField()->isCalendarOpen());
        QCOMPARE(dialog->startField()->calendar()->yearShown(), QDate::currentDate().year());
        QCOMPARE(dialog->startField()->calendar()->monthShown(), QDate::currentDate().month());
        // Escape closes the calendar without taking the day it stands on, so the field must still
        // be empty afterwards.
        QTest::keyClick(dialog->startField()->calendar(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->startField()->isCalendarOpen());
        QVERIFY(dialog->startField()->isEmpty());

        // Typed into the empty field.
        dialog->startField()->setFocus();
        // Digits alone are enough: "20350908" is read as 2035-09-08. The end date below is typed
        // with its hyphens and must work just as well.
        QTest::keyClicks(dialog->startField(), "20350908");
        QCOMPARE(dialog->startField()->value(), QDate(2035, 9, 8));
        dialog->endField()->setFocus();
        QTest::keyClicks(dialog->endField(), "2036-07-23");
        QCOMPARE(dialog->endField()->value(), QDate(2036, 7, 23));
        QCOMPARE(dialog->endField()->text(), "2036-07-23");
        // Clearing works: the field is empty again and Save says so.
        dialog->endField()->setFocus();
        // Everything is selected first, so a single Backspace removes the whole date and not just
        // its last digit.
        dialog->endField()->selectAll();
        QTest::keyClick(dialog->endField(), Qt::Key_Backspace);
        QVERIFY(dialog->endField()->isEmpty());
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->error(), "End Date is required.");
        QCOMPARE(QApplication::focusWidget(), dialog->endField());
        // Picked from the calendar, which opens on today.
        dialog->endField()->openCalendar();
        QVERIFY(dialog->endField()->isCalendarOpen());
        QCalendarWidget *calendar = dialog->endField()->calendar();
        QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
        // Selecting a date only moves the calendar's mark; Return in the day grid is what picks
        // it. The 24th is used because the 23rd was typed before, so a leftover value would be
        // noticed.
        calendar->setSelectedDate(QDate(2036, 7, 24));
        // QCalendarWidget shows its days in an inner item view, and that view has to receive the
        // key.
        auto *days = calendar->findChild<QAbstractItemView *>();
        QVERIFY(days);
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_VERIFY(!dialog->endField()->isCalendarOpen());
        QCOMPARE(dialog->endField()->value(), QDate(2036, 7, 24));

        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(sessionsLoaded())));
        QVERIFY(!dialog->isOpen());
        // What the service stored.
        bool stored = false;
        const QString token = m_env.token();
        // Asks the service directly and not the screen, so this proves what was saved. Comparing
        // only the start of each date leaves the time part open.
        for (const QJsonValue &v :
             m_env.sandbox.get("/session?limit=100", token).json.toObject().value("sessions").toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value("session").toString() == "2035/2036") {
                stored = true;
                QVERIFY(o.value("openDate").toString().startsWith("2035-09-08"));
                QVERIFY(o.value("closeDate").toString().startsWith("2036-07-24"));
            }
        }
        QVERIFY(stored);
    }

    // The messages use the labels of the fields, and the cursor goes to the field named. The term
    // dialog asks for the opening day before the closing day.
    void termAndSectionFormsSayWhatIsMissing()
    {
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        screen->setView(View::Terms);
        // Opens the dialog of the view that is showing, so setView() has to come first.
        screen->openCreateDialog();
        AddTermDialog *term = screen->termDialog();
        QVERIFY(term->isOpen());
        QTest::mouseClick(term->submitButton(), Qt::LeftButton);
        QCOMPARE(term->error(), "Open / Resumption is required.");
        QCOMPARE(QApplication::focusWidget(), term->openField());
        QTest::keyClicks(term->openField(), "2036-01-05");
        QTest::mouseClick(term->submitButton(), Qt::LeftButton);
        QCOMPARE(term->error(), "Vacation Date is required.");
        QCOMPARE(QApplication::focusWidget(), term->closeField());
        term->close();

        screen->setView(View::Sections);
        screen->openCreateDialog();
        AddSectionDialog *section = screen->sectionDialog();
        QVERIFY(section->isOpen());
        // A name made of spaces counts as missing, because it is empty once trimmed.
        QTest::keyClicks(section->nameField(), "   ");
        QTest::keyClick(section->nameField(), Qt::Key_Return);
        QCOMPARE(section->error(), "Section Name is required.");
        QCOMPARE(QApplication::focusWidget(), section->nameField());
        // Gives a request sent by mistake time to reach the log; without this wait the two checks
        // below could pass too early.
        m_env.settle();
        QVERIFY(m_env.requests("POST", "/term").isEmpty());
        QVERIFY(m_env.requests("POST", "/section/create").isEmpty());
    }

    // The rows mix two reasons for refusal: a title that is wrong or blank, with both dates set,
    // and a good title without dates.
    void sessionFormRefusesOtherTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withDates");
        QTest::newRow("hyphenated") << "2025-2026" << true;
        QTest::newRow("short years") << "25/26" << true;
        QTest::newRow("no start or end") << "2033/2034" << false;
        QTest::newRow("blank title") << "   " << true;
    }
    void sessionFormRefusesOtherTitles()
    {
        QFETCH(QString, title);
        QFETCH(bool, withDates);
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        screen->setView(View::Sessions);
        screen->openCreateDialog();
        AddSessionDialog *dialog = screen->sessionDialog();
        dialog->titleField()->setText(title);
        if (withDates) {
            dialog->startField()->setValue(QDate(2033, 9, 1));
            dialog->endField()->setValue(QDate(2034, 7, 1));
        }
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        m_env.settle();
        QVERIFY(m_env.requests("POST", "/session/create").isEmpty());
        QVERIFY(dialog->isOpen());
        // The hint turns "bad" only for a title that was typed and has the wrong form. For "25/26"
        // with dates this is true; for the blank title it is false, as nothing was typed; for
        // "2033/2034" it is false because withDates is false, and that title is well formed.
        const bool wrongFormat = !title.trimmed().isEmpty() && withDates;
        QCOMPARE(dialog->formatHint()->property("status").toString(), wrongFormat ? QString("bad") : QString());
        QCOMPARE(dialog->formatHint()->text(), "Format: YYYY/YYYY, e.g. 2025/2026");
    }

    // The service's own message is shown when there is one. A body with only an "error" key has
    // none, so the dialog uses its general sentence.
    void refusedCreateKeepsTheDialogWithTheReason_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("service message") << QJsonObject{{"message", "Session 2031/2032 already exists"}}
                                         << "Session 2031/2032 already exists";
        QTest::newRow("no message") << QJsonObject{{"error", "conflict"}} << "Could not create session.";
    }
    void refusedCreateKeepsTheDialogWithTheReason()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, shown);
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        // The next request to this path is answered with 409 and the given body; requests after it
        // are served normally.
        QVERIFY(m_env.sandbox.failNext("/session/create", 1, 409, body));
        screen->setView(View::Sessions);
        screen->openCreateDialog();
        AddSessionDialog *dialog = screen->sessionDialog();
        dialog->titleField()->setText(QStringLiteral("2031/2032"));
        dialog->startField()->setValue(QDate(2031, 9, 8));
        dialog->endField()->setValue(QDate(2032, 7, 23));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // This signal also arrives for a refused write, with nothing created.
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->error(), shown);
        QCOMPARE(dialog->titleField()->text(), "2031/2032");
        // The service did answer, so the write is not kept for a later replay. Only the offline
        // case below fills the queue.
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 0);

        // Opening the dialog again starts without the old refusal.
        dialog->close();
        screen->openCreateDialog();
        QVERIFY(dialog->error().isEmpty());
    }

    void createTermSendsTheDaysAsEntered()
    {
        // A session of its own, so the new term is no duplicate of a seeded one.
        const auto made = m_env.sandbox.call(
            "POST", "/session/create",
            QJsonObject{{"session", "2041/2042"}, {"openDate", "2041-09-01"}, {"closeDate", "2042-07-20"}},
            m_env.token());
        // Integer division accepts any success code, for example 201 / 100 == 2; on failure the
        // service's reply is printed.
        QVERIFY2(made.status / 100 == 2, made.body.constData());
        m_env.tabs->setActiveTab(QStringLiteral("term"));
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        QVERIFY(screen->createButton()->isEnabled());
        screen->openCreateDialog();
        AddTermDialog *dialog = screen->termDialog();
        QVERIFY(dialog->isOpen());
        // Preset with the first active session.
        QCOMPARE(dialog->session(), "2025/2026");
        QCOMPARE(dialog->termField()->currentText(), "First Term");
        // Index 2 is the third entry, "Third Term", which must be sent as the stored value "3rd".
        dialog->termField()->setCurrentIndex(2);
        dialog->setSession(QStringLiteral("2041/2042"));
        dialog->openField()->setValue(QDate(2042, 4, 27));
        dialog->closeField()->setValue(QDate(2042, 7, 17));
        // Both spies are set up before the click, so neither signal can be missed, whichever comes
        // first.
        QSignalSpy loaded(screen, &AcademicSetupScreen::termsLoaded);
        QSignalSpy written(screen, &AcademicSetupScreen::writeFinished);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return loaded.count() > 0; }));
        QCOMPARE(written.first().first().toBool(), true);
        // The days are sent as plain dates, unlike the timestamps of a session.
        const QJsonArray sent = m_env.requests("POST", "/term");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(
            sent.first().toObject().value("body").toObject(),
            (QJsonObject{
                {"term", "3rd"}, {"session", "2041/2042"}, {"openDate", "2042-04-27"}, {"closeDate", "2042-07-17"}}));
        // Term and session stay for the next term; the dates go.
        QVERIFY(!dialog->isOpen());
        QCOMPARE(dialog->termField()->currentText(), "Third Term");
        QCOMPARE(dialog->session(), "2041/2042");
        QVERIFY(dialog->openField()->isEmpty());
        QVERIFY(dialog->closeField()->isEmpty());
    }

    // Saves twice with one date missing each time: first only the opening day is set, then only
    // the closing day. Neither attempt may send a request, and the dialog stays open.
    void termFormNeedsSessionAndDates()
    {
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        screen->setView(View::Terms);
        screen->openCreateDialog();
        AddTermDialog *dialog = screen->termDialog();
        dialog->openField()->setValue(QDate(2030, 1, 5));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        dialog->openField()->clearValue();
        dialog->closeField()->setValue(QDate(2030, 4, 2));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        m_env.settle();
        QVERIFY(m_env.requests("POST", "/term").isEmpty());
        QVERIFY(dialog->isOpen());
    }

    // A real failure shows its reason, while a 404 for terms means there are none yet. Both lists
    // end up empty, but only the first sets the error line.
    void failedListsShowTheirReasonsAndRefreshClearsThem()
    {
        // Sessions fail with a message, terms answer "not found" (an empty list, no error).
        QVERIFY(m_env.sandbox.failNext("/session", 1, 500, {{"message", "Sessions are resting"}}));
        QVERIFY(m_env.sandbox.failNext("/term", 1, 404, {{"message", "No terms found"}}));
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        QCOMPARE(screen->errorMessage(), "Sessions are resting");
        QVERIFY(screen->sessions().isEmpty());
        QVERIFY(screen->terms().isEmpty());
        QCOMPARE(screen->listStates(View::Sessions)->state(), ListStateStack::State::Empty);
        QCOMPARE(screen->listStates(View::Terms)->state(), ListStateStack::State::Empty);
        screen->setView(View::Terms);
        QVERIFY(!screen->createButton()->isEnabled()); // no session to put a term in
        // The disabled button is not the only guard: calling the method directly must not open the
        // term dialog either.
        screen->openCreateDialog();
        QVERIFY(!screen->termDialog()->isOpen());

        // The planned failures covered one request each, so this refresh gets normal answers. The
        // old error has to vanish on the click itself, before those answers arrive.
        QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
        QVERIFY(screen->errorMessage().isEmpty());
        QVERIFY(waitUntil([&] { return !screen->isRefreshing(); }));
        QVERIFY(!screen->sessions().isEmpty());
        QVERIFY(screen->createButton()->isEnabled());
        QVERIFY(screen->errorMessage().isEmpty());
    }

    void failingTermsOtherThanNotFoundAreReported()
    {
        // This body has no "message", so the screen falls back to a sentence with the status code:
        // "Request failed with status code 500".
        QVERIFY(m_env.sandbox.failNext("/term", 1, 500, {{"error", "x"}}));
        QVERIFY(m_env.sandbox.failNext("/section", 1, 503, {{"message", "Sections unavailable"}}));
        m_harness.open(m_env);
        // One line: the last failure to arrive.
        const QString error = m_harness.screen->errorMessage();
        // The two answers may arrive in either order, so both texts are accepted.
        QVERIFY2(error == "Request failed with status code 500" || error == "Sections unavailable", qPrintable(error));
        QVERIFY(m_harness.screen->sections().isEmpty());
    }

    // Clicks "Make Active" on a past session and checks four places: the local store, the request,
    // the reloaded table and the header badge.
    void makeSessionActiveSetsThePeriodAndTheServiceAgrees()
    {
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        const QAbstractItemModel *model = screen->sessionTable()->model();
        const int row = rowOf(model, SessionTableModel::Name, "2024/2025");
        // The id is read before the click, while the row number still belongs to the list it was
        // found in.
        const QString id = screen->sessions().at(row).id;
        QSignalSpy loaded(screen, &AcademicSetupScreen::sessionsLoaded);
        QTest::mouseClick(actionButton(screen->sessionTable(), row, SessionTableModel::Actions), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return loaded.count() > 0; }));
        QCOMPARE(m_env.data->schoolStore()->state().currentSession, QString("2024/2025"));
        QCOMPARE(m_env.data->schoolStore()->state().currentTerm, QString("Second Term"));
        // Despite its name this path is also used to activate: the query status=active decides,
        // and the body stays empty.
        const QJsonArray sent = m_env.requests("PATCH", "/session/deactivate/" + id);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toObject().value("query").toString(), "status=active");
        QCOMPARE(sent.first().toObject().value("body").toObject(), QJsonObject());
        // The list has been reloaded and may be in another order, so the row is looked up again.
        const int after = rowOf(screen->sessionTable()->model(), SessionTableModel::Name, "2024/2025");
        QCOMPARE(screen->sessionTable()->model()->index(after, SessionTableModel::Actions).data().toString(),
                 "Current Active");
        QCOMPARE(screen->header()->badge(), "Active: 2024/2025 • Second Term");

        // Put the demo school back as it was.
        const int current = rowOf(screen->sessionTable()->model(), SessionTableModel::Name, "2025/2026");
        screen->activateSessionAt(current);
        QVERIFY(waitFor(screen, SIGNAL(sessionsLoaded())));
    }

    void makeTermActiveNamesItsSessionAndDisplayName()
    {
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        int row = -1;
        // Several sessions can have a "First Term", so title and session must both match; rowOf()
        // compares a single column and could return another session's term.
        for (int r = 0; r < screen->termTable()->model()->rowCount(); ++r) {
            const auto *model = screen->termTable()->model();
            if (model->index(r, TermTableModel::Title).data() == "First Term" &&
                model->index(r, TermTableModel::Session).data() == "2025/2026")
                row = r;
        }
        QVERIFY(row >= 0);
        const QString id = screen->terms().at(row).id;
        QSignalSpy loaded(screen, &AcademicSetupScreen::termsLoaded);
        QSignalSpy written(screen, &AcademicSetupScreen::writeFinished);
        screen->activateTermAt(row);
        QVERIFY(waitUntil([&] { return loaded.count() > 0; }));
        QCOMPARE(written.first().first().toBool(), true);
        QCOMPARE(m_env.data->schoolStore()->state().currentSession, QString("2025/2026"));
        // The store holds the display name and not the stored value "1st".
        QCOMPARE(m_env.data->schoolStore()->state().currentTerm, QString("First Term"));
        const QJsonArray sent = m_env.requests("PATCH", "/term/" + id);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toObject().value("query").toString(), "status=active");
        // A term is activated differently from a session: the path is the term itself, and the
        // status goes in both the query and the body.
        QCOMPARE(sent.first().toObject().value("body").toObject(), (QJsonObject{{"status", "active"}}));
        QCOMPARE(screen->termTable()->model()->index(row, TermTableModel::Actions).data().toString(), "Current Active");
    }

    // Each row says whether a term or a session is activated, what the service replies and what
    // the alert must show. An empty body stands for a reply without a message.
    void refusedActivationAlertsAndKeepsThePeriod_data()
    {
        QTest::addColumn<bool>("term");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("session, message")
            << false << QJsonObject{{"message", "Only directors may do this"}} << "Only directors may do this";
        QTest::newRow("session, none") << false << QJsonObject{} << "Could not activate this session.";
        QTest::newRow("term, none") << true << QJsonObject{} << "Could not activate this term.";
    }
    void refusedActivationAlertsAndKeepsThePeriod()
    {
        QFETCH(bool, term);
        QFETCH(QJsonObject, body);
        QFETCH(QString, shown);
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        // The planned failure must hit the same record that is activated below, so the path uses
        // the id of the first entry and the call uses row 0.
        const QString path =
            term ? "/term/" + screen->terms().first().id : "/session/deactivate/" + screen->sessions().first().id;
        // The sandbox's default failure body has a message; an empty "message" makes it messageless.
        QJsonObject reply = body.isEmpty() ? QJsonObject{{"message", ""}} : body;
        QVERIFY(m_env.sandbox.failNext(path, 1, 403, reply));
        if (term)
            screen->activateTermAt(0);
        else
            screen->activateSessionAt(0);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QMessageBox *alert = openMessageBox(screen);
        QVERIFY(alert);
        QCOMPARE(alert->text(), shown);
        alert->accept();
        // After a refusal the store keeps the old period and nothing is queued, in contrast to the
        // offline case, where the period changes at once.
        QCOMPARE(m_env.data->schoolStore()->state().currentSession, QString("2025/2026"));
        QCOMPARE(m_env.data->schoolStore()->state().currentTerm, QString("Second Term"));
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 0);
    }

    // With the service unreachable, a create and an activation are both accepted and queued; once
    // it is back, the queue is replayed in order. The lists are not changed by the queued writes
    // themselves.
    void offlineWritesAreQueuedAndTheDialogCloses()
    {
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        const int sectionsBefore = int(screen->sections().size());
        // A copy taken while online, so the id of the past session stays at hand for the checks
        // after the lists are refreshed.
        const QList<AcademicSession> sessions = screen->sessions();
        const int past = rowOf(screen->sessionTable()->model(), SessionTableModel::Name, "2024/2025");
        QVERIFY(m_env.sandbox.down());

        screen->setView(View::Sections);
        screen->openCreateDialog();
        AddSectionDialog *dialog = screen->sectionDialog();
        dialog->nameField()->setText(QStringLiteral("  Evening Annex  "));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        // For the form, a queued write counts as done: the dialog closes and is cleared, just as
        // after an answer from the service.
        QVERIFY(!dialog->isOpen());
        QVERIFY(dialog->nameField()->text().isEmpty());

        screen->activateSessionAt(past);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        // The period changes at once, while the lists still show the old active session.
        QCOMPARE(m_env.data->schoolStore()->state().currentSession, QString("2024/2025"));
        QVERIFY(!openMessageBox(screen));

        const QList<QueuedMutation> queued = m_env.data->mutationQueue()->mutations();
        // The queue keeps the order of the actions: the section first, then the session.
        QCOMPARE(queued.size(), 2);
        QCOMPARE(queued[0].descriptor.feature, "general");
        QCOMPARE(queued[0].descriptor.operation, "CREATE");
        QCOMPARE(queued[0].descriptor.method, "POST");
        QCOMPARE(queued[0].descriptor.path, "/section/create");
        QCOMPARE(queued[0].descriptor.payload->toObject(), (QJsonObject{{"name", "Evening Annex"}}));
        QCOMPARE(queued[1].descriptor.operation, "UPDATE");
        QCOMPARE(queued[1].descriptor.method, "PATCH");
        // The query is part of the queued path, so the replay needs nothing else to ask for the
        // same change.
        QCOMPARE(queued[1].descriptor.path, "/session/deactivate/" + sessions.at(past).id + "?status=active");
        QCOMPARE(queued[1].descriptor.entityId, sessions.at(past).id);
        // Activating a session has no body, and this is stored as an absent payload, not as an
        // empty object.
        QVERIFY(!queued[1].descriptor.payload);

        QVERIFY(m_env.sandbox.up());
        m_env.settle();
        // Coming back online does not replay anything here, so the queued section must not show up
        // in the list yet.
        QCOMPARE(int(screen->sections().size()), sectionsBefore);

        // Replayed in order, the service takes both.
        m_env.sandbox.clearLog();
        // The log was cleared just before, so the counts of one below belong to the replay alone
        // and show that each write was sent once.
        m_env.replayQueue();
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 0);
        QCOMPARE(m_env.requests("POST", "/section/create").size(), 1);
        const QJsonArray replayed = m_env.requests("PATCH", "/session/deactivate/" + sessions.at(past).id);
        QCOMPARE(replayed.size(), 1);
        QCOMPARE(replayed.first().toObject().value("query").toString(), "status=active");

        // Put the demo school back as it was.
        screen->refresh();
        QVERIFY(waitUntil([&] { return !screen->isRefreshing(); }));
        // The row is searched again because the refresh has replaced the list.
        screen->activateSessionAt(rowOf(screen->sessionTable()->model(), SessionTableModel::Name, "2025/2026"));
        QVERIFY(waitFor(screen, SIGNAL(sessionsLoaded())));
    }

    void sectionsShowCodesInPagesOfEight()
    {
        m_env.tabs->setActiveTab(QStringLiteral("section"));
        m_harness.open(m_env);
        AcademicSetupScreen *screen = m_harness.screen;
        // Enough sections for two pages.
        for (int i = screen->sections().size(); i < 10; ++i) {
            // The sections are created behind the screen's back, which is why a refresh follows.
            // With 3 sections loaded, i runs from 3 to 9 and seven are added, making ten: eight on
            // the first page and two on the second.
            const auto reply =
                m_env.sandbox.call("POST", "/section/create",
                                   QJsonObject{{"name", QStringLiteral("Annex %1 Block").arg(i)}}, m_env.token());
            QVERIFY2(reply.status / 100 == 2, reply.body.constData());
        }
        screen->refresh();
        QVERIFY(waitUntil([&] { return !screen->isRefreshing(); }));
        Pagination *pages = screen->pagination(View::Sections);
        QCOMPARE(pages->pageSize(), 8);
        QCOMPARE(pages->pageSizeOptions(), (QList<int>{4, 8, 16}));
        QList<QLabel *> codes = screen->sectionGrid()->findChildren<QLabel *>("sectionCodeBadge");
        QCOMPARE(codes.size(), 8);
        const QList<QLabel *> names = screen->sectionGrid()->findChildren<QLabel *>("sectionName");
        // Names and badges are found in the same child order, so the same index belongs to one
        // card. For "Annex 3 Block" the expected code is "AB", since the number gives no letter.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString name = names[i]->text();
            QCOMPARE(codes[i]->text(), academic::sectionCode(name));
        }
        QCOMPARE(screen->sectionGrid()->findChildren<QLabel *>("sectionUsage").first()->text(),
                 "Integrated into timetable & result modules");
        // Sends the page change directly, which tests the screen's reaction and not the buttons of
        // the control. The old cards must be gone when the signal returns, or their badges would
        // be counted too.
        Q_EMIT pages->pageChanged(2);
        codes = screen->sectionGrid()->findChildren<QLabel *>("sectionCodeBadge");
        // Holds as long as all sections fit on two pages, so for up to sixteen.
        QCOMPARE(codes.size(), int(screen->sections().size()) - 8);
    }

    void closingWhileAListWaitsIsSafe()
    {
        // The answer takes 400 ms and the screen is closed after about 50, so the request is under
        // way when the screen is destroyed.
        QVERIFY(m_env.sandbox.setDelay(400, "/session"));
        // Built by hand because open() would wait for the lists to load, and this test needs them
        // still loading.
        m_harness.window = std::make_unique<QWidget>();
        auto *screen = new AcademicSetupScreen(m_env.context(), m_harness.window.get());
        // Turns null when the screen is destroyed, which proves that closing the window really
        // deleted it.
        QPointer<AcademicSetupScreen> guard(screen);
        QTest::qWait(50);
        m_harness = Harness(); // the tab closes while GET /session waits
        QVERIFY(!guard);
        m_env.settle(); // the answer arrives for a screen that is gone
        // One logged request shows that the load had started; otherwise the test would have closed
        // an idle screen.
        QCOMPARE(m_env.requests("GET", "/session").size(), 1);
    }

    void aTeacherIsRefusedByTheService()
    {
        // A separate sandbox and harness are used, so the sign-in shared by the other tests stays
        // as it is.
        SignedInSandbox teacher;
        QVERIFY(teacher.start(SandboxProcess::teacherEmail()));
        Harness harness;
        harness.open(teacher);
        AcademicSetupScreen *screen = harness.screen;
        screen->setView(View::Sections);
        screen->openCreateDialog();
        screen->sectionDialog()->nameField()->setText(QStringLiteral("Staff Room"));
        QTest::mouseClick(screen->sectionDialog()->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(screen->sectionDialog()->isOpen());
        const QJsonArray sent = teacher.requests("POST", "/section/create");
        QCOMPARE(sent.size(), 1);
        QVERIFY(!screen->sectionDialog()->error().isEmpty());
        // The reason has to come from the service; the general sentence would mean that its
        // message was lost.
        QVERIFY(screen->sectionDialog()->error() != QLatin1String("Could not create section."));
        QCOMPARE(teacher.data->mutationQueue()->mutations().size(), 0);
    }

private:
    // The harness is declared after the environment and so is destroyed before it, which keeps the
    // environment alive for as long as a screen uses its context.
    SignedInSandbox m_env;
    Harness m_harness;
};

// These tests need a full QApplication, because they work with real widgets, keyboard focus and
// the calendar popup.
QTEST_MAIN(AcademicSetupScreenTest)
#include "AcademicSetupScreenTest.moc"
