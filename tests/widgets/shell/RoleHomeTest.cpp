/*
 * Drives the home that a teacher and a finance officer see on the dashboard, and compares what it
 * shows with what the service answers to direct requests from the same person. Two signed-in
 * sandboxes live for the whole run; init() resets both before a test and cleanup() drops its
 * window. A test opens the home, changes records through the sandbox or the mutation queue, then
 * reloads or waits for a refresh and compares again. Helpers that ask the service and helpers that
 * read the home build maps with the same keys, so a whole map is checked at once. Some tests leave
 * the service down, so the next one relies on init() for a working start.
 */
#include "SignedInSandbox.h"

#include "data/MutationDescriptor.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SessionStore.h"
#include "kit/ErrorBanner.h"
#include "kit/Money.h"
#include "screens/attendance/AttendanceScreen.h"
#include "shell/DashboardScreen.h"
#include "shell/RoleHome.h"
#include "shell/ShellStyle.h"
#include "shell/ShellSync.h"
#include "shell/SummaryCard.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

// The dashboard of roles whose home is their own work, against the sandbox: what it shows is what the
// service holds for that person, and offline it is the device's copy of the same.
class RoleHomeTest : public QObject {
    Q_OBJECT
private:
    // Both sandboxes are started once in initTestCase() and then reused, so what one test leaves
    // behind reaches the next unless reset() puts it back.
    SignedInSandbox m_teacher;
    SignedInSandbox m_finance;
    // Owns the window of the running test, and through it the dashboard and the home inside.
    std::unique_ptr<QWidget> m_window;
    // Not owned: a child of m_window, valid only as long as the window it was built in.
    DashboardScreen *m_dashboard = nullptr;

    // Shows a dashboard in a new window and returns its role home after the first load. Null means
    // that the window was not exposed, that the dashboard has no role home for this person, or
    // that loading took longer than 15 seconds, so callers check the pointer first.
    RoleHome *openHome(SignedInSandbox &env)
    {
        // Replacing the window destroys the one before it, so a home returned by an earlier call
        // is no longer valid.
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        m_dashboard = new DashboardScreen(env.context(), env.sandbox.apiBaseUrl(), m_window.get());
        layout->addWidget(m_dashboard);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()) || !m_dashboard->roleHome())
            return nullptr;
        RoleHome *home = m_dashboard->roleHome();
        // The state is polled instead of the loaded signal, because the load may already have
        // finished while the window was being exposed, and a spy made here would then wait for a
        // signal that has passed.
        if (!QTest::qWaitFor([&] { return home->isLoaded(); }, 15000))
            return nullptr;
        return home;
    }

    // Reloads the home and tells whether it reported loaded within 15 seconds.
    static bool reloaded(RoleHome *home)
    {
        QSignalSpy done(home, &RoleHome::loaded);
        home->reload();
        // wait() counts only signals that arrive while it runs, so this depends on reload()
        // finishing later, from the event loop, and not inside the call.
        return done.wait(15000);
    }

    // Needs a signed-in session, because the optional user is dereferenced without a check.
    QString teacherId() { return m_teacher.data->sessionStore()->state().user->value("_id").toString(); }

    // What the service holds about the teacher's classes today: class id -> register taken.
    QMap<QString, bool> serviceRegisters()
    {
        // A QMap is sorted by class id, so two maps compare equal whatever order the rows came in,
        // and firstKey() picks the same class each time.
        QMap<QString, bool> out;
        const QString token = m_teacher.token();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        for (const QJsonValue &c :
             m_teacher.sandbox.get("/attendance/my-classes", token).object().value("data").toArray()) {
            const QString id = c.toObject().value("_id").toString();
            // An answer without data or taken counts as not taken: a missing JSON step gives an
            // empty object, and toBool() then gives false.
            out.insert(id, m_teacher.sandbox.get("/attendance/register?classId=" + id + "&date=" + today, token)
                               .object()
                               .value("data")
                               .toObject()
                               .value("taken")
                               .toBool());
        }
        return out;
    }

    // Classes whose register state the home does not know are left out, so a comparison with
    // serviceRegisters() fails for them instead of reading unknown as not taken.
    static QMap<QString, bool> shownRegisters(RoleHome *home)
    {
        QMap<QString, bool> out;
        for (const RoleHome::ClassRow &c : home->classes())
            if (c.taken)
                out.insert(c.id, *c.taken);
        return out;
    }

    // Students of each of the teacher's sheets that the service holds no exam mark for.
    QMap<QString, int> serviceMissing()
    {
        QMap<QString, int> out;
        const QString token = m_teacher.token();
        const QJsonArray groups = m_teacher.sandbox.get("/subject-class/get?limit=200&teacher=" + teacherId(), token)
                                      .object()
                                      .value("data")
                                      .toArray();
        // A group holds several classes. The key is the id of the entry inside classes, not that
        // of the group, because the home's rows carry the same id as subjectClassId.
        for (const QJsonValue &g : groups)
            for (const QJsonValue &c : g.toObject().value("classes").toArray()) {
                const QString id = c.toObject().value("_id").toString();
                const QJsonObject sheet = m_teacher.sandbox.get("/result/get-assignment?subjectClass=" + id, token)
                                              .object()
                                              .value("data")
                                              .toObject();
                QSet<QString> marked;
                // The presence of the exam key decides, not its value, so a recorded mark of 0
                // counts as marked.
                for (const QJsonValue &a : sheet.value("assignments").toArray())
                    if (a.toObject().contains("exam"))
                        marked.insert(a.toObject().value("studentId").toObject().value("_id").toString());
                int missing = 0;
                // The count goes by the sheet's students and not by its assignments, so a student
                // without any assignment is missing too: 30 students of whom 28 are marked give 2.
                for (const QJsonValue &s : sheet.value("students").toArray())
                    missing += marked.contains(s.toObject().value("_id").toString()) ? 0 : 1;
                out.insert(id, missing);
            }
        return out;
    }

    // Sheets not marked as known are skipped, so that their count is never taken for a real zero.
    static QMap<QString, int> shownMissing(RoleHome *home)
    {
        QMap<QString, int> out;
        for (const RoleHome::SheetRow &s : home->sheets())
            if (s.known)
                out.insert(s.subjectClassId, s.missing);
        return out;
    }

    // Only the service goes away; the session, the cache and the open dashboard stay, which leaves
    // the home nothing but the device to read from.
    bool goOffline(SignedInSandbox &env) { return env.sandbox.down(); }

    // The section, term and session an expense of the finance officer's is filed under.
    QJsonObject expensePeriod()
    {
        QJsonObject ids;
        for (const char *list : {"section", "term", "session"}) {
            const QJsonObject body =
                m_finance.sandbox.get(QStringLiteral("/%1?limit=100").arg(list), m_finance.token()).object();
            // The list may sit under data or at the top level of the answer, under its plural
            // name: for "term" that is data.terms or terms.
            const QJsonValue inData = body.value("data").toObject().value(QLatin1String(list) + "s");
            const QJsonArray items =
                inData.isArray() ? inData.toArray() : body.value(QLatin1String(list) + "s").toArray();
            // first() needs a non-empty array, so the seed has to hold at least one section, term
            // and session. The first of each is taken, whether or not it is the active one.
            ids.insert(list, items.first().toObject().value("_id"));
        }
        // The keys are already the field names of an expense, so callers add just the reason and
        // the amount.
        return ids;
    }

private Q_SLOTS:
    // Runs once before the tests; when a sign-in fails here, Qt Test skips all of them.
    void initTestCase()
    {
        QVERIFY(m_teacher.start(SandboxProcess::teacherEmail()));
        QVERIFY(m_finance.start(SandboxProcess::financeEmail()));
    }
    // Both sandboxes are reset, whichever one the coming test uses, because the test before it may
    // have changed records or taken a service down.
    void init()
    {
        QVERIFY(m_teacher.reset());
        QVERIFY(m_finance.reset());
    }
    // Runs after a failed test as well, so the dashboard is gone before init() resets the sandbox
    // it reads from.
    void cleanup() { m_window.reset(); }

    // Another user takes a register of the teacher's class: after the next sync pass the teacher's home
    // says it is taken, with no click, and the keyboard and the scroll stay where the teacher left them.
    void teacherHomeFollowsASyncPass()
    {
        // As in the workspace: a button reached with the keyboard is marked so.
        shellstyle::trackKeyboardFocus();
        // Built here and not with openHome(), because the dashboard has to sit in a scroll area,
        // in a window low enough that the page can be scrolled.
        m_window = std::make_unique<QWidget>();
        m_window->resize(1024, 420);
        auto *layout = new QVBoxLayout(m_window.get());
        auto *area = new QScrollArea(m_window.get());
        area->setWidgetResizable(true);
        layout->addWidget(area);
        m_dashboard = new DashboardScreen(m_teacher.context(), m_teacher.sandbox.apiBaseUrl(), area->viewport());
        area->setWidget(m_dashboard);
        m_window->show();
        m_window->activateWindow();
        // hasFocus() is true only in the active window, so an exposed window is not enough for the
        // focus checks below.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        RoleHome *home = m_dashboard->roleHome();
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->isLoaded(), 15000);
        // Work left over from opening the home is settled first, so that it cannot pass for the
        // effect of the sync pass.
        m_teacher.settle();

        QString armId;
        const QMap<QString, bool> registers = serviceRegisters();
        // The last class without a register is kept; which one it is does not matter, as long as
        // there is one.
        for (auto it = registers.cbegin(); it != registers.cend(); ++it)
            if (!it.value())
                armId = it.key();
        QVERIFY2(!armId.isEmpty(), "a class of the teacher's without today's register");
        // The default of true makes a class that the home does not show fail here as well.
        QCOMPARE(shownRegisters(home).value(armId, true), false);

        // The keyboard on that class's row, brought there with Tab.
        QPushButton *row = nullptr;
        for (QPushButton *b : home->findChildren<QPushButton *>())
            if (b->property("homeKey").toString() == u"class:"_s + armId)
                row = b;
        QVERIFY(row);
        // Walks back along the focus chain to the nearest visible widget that takes Tab, so that
        // one press of Tab lands on the row. The chain is a ring, so the walk ends at the row
        // itself when there is no other.
        QWidget *before = row->previousInFocusChain();
        while (before != row && !(before->isVisible() && (before->focusPolicy() & Qt::TabFocus)))
            before = before->previousInFocusChain();
        before->setFocus(Qt::TabFocusReason);
        // A real key press is used and not row->setFocus(), because the keyboardFocus mark checked
        // at the end depends on how the focus arrived.
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(row->hasFocus());
        // And the page scrolled to its end, as the wheel leaves it.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const int scrolled = area->verticalScrollBar()->value();
        QVERIFY2(scrolled > 0, "the home is taller than the window");

        // The other person gets a token of their own, and the teacher's session is not touched, so
        // the home has no part in the write.
        const QString principal = m_teacher.sandbox.signIn(SandboxProcess::principalEmail());
        QVERIFY(!principal.isEmpty());
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QJsonArray records;
        for (const QJsonValue &s :
             m_teacher.sandbox.get("/attendance/register?classId=" + armId + "&date=" + today, principal)
                 .object()
                 .value("data")
                 .toObject()
                 .value("students")
                 .toArray())
            records.append(QJsonObject{{"studentId", s.toObject().value("studentId")}, {"status", "present"}});
        QVERIFY(!records.isEmpty());
        const auto put =
            m_teacher.sandbox.call("PUT", "/attendance/register",
                                   QJsonObject{{"classId", armId}, {"date", today}, {"records", records}}, principal);
        QVERIFY2(put.status == 200 || put.status == 201, put.body.constData());
        QCOMPARE(serviceRegisters().value(armId), true);
        // The service has the register and the home does not yet, which shows that the later
        // change comes from the sync pass.
        QCOMPARE(shownRegisters(home).value(armId), false);

        bool passed = false;
        QObject context;
        // The callback is tied to the local context object, which is destroyed before passed, so a
        // check that fails early does not leave a callback writing to a dead variable.
        QCoro::connect(m_teacher.shellSync->syncDown(), &context, [&](bool) { passed = true; });
        // The flag tells that the pass has ended, not that it succeeded; the comparisons below
        // decide that.
        QVERIFY(waitUntil([&] { return passed; }, 30000));
        QTRY_COMPARE_WITH_TIMEOUT(shownRegisters(home).value(armId), true, 15000);
        QCOMPARE(shownRegisters(home), serviceRegisters());
        // The focused widget is looked up again and compared by homeKey, because a refresh may
        // replace the row's button and the old pointer may no longer be valid.
        QWidget *at = QApplication::focusWidget();
        QVERIFY(at);
        QCOMPARE(at->property("homeKey").toString(), u"class:"_s + armId);
        QVERIFY2(at->property("keyboardFocus").toBool(), "the row shows it still has the keyboard");
        QVERIFY(at->findChildren<QLabel *>().last()->text() == u"Register taken"_s);
        QCOMPARE(area->verticalScrollBar()->value(), scrolled);
    }

    // Compares the home with the service after opening, after a register is taken, and once more
    // offline.
    void teacherSeesTheirWorkNotARefusal()
    {
        RoleHome *home = openHome(m_teacher);
        QVERIFY(home);
        QCOMPARE(home->kind(), RoleHome::Kind::Teacher);
        // No overview request, no refusal, no school-wide cards.
        QVERIFY(m_teacher.requests("GET", "/schools/dashboard/overview").isEmpty());
        QVERIFY(m_dashboard->errorBanner()->message().isEmpty());
        // isVisibleTo() asks whether the card would show along with the dashboard, so the state of
        // the window plays no part.
        QVERIFY(!m_dashboard->card("students")->isVisibleTo(m_dashboard));
        // The school is the teacher's own, never the placeholder.
        QVERIFY(m_dashboard->label("schoolLine")->text().startsWith("Sunrise Heights Academy • Academic Session:"));

        const QMap<QString, bool> registers = serviceRegisters();
        QVERIFY(!registers.isEmpty());
        QCOMPARE(shownRegisters(home), registers);
        const QMap<QString, int> missing = serviceMissing();
        QVERIFY(!missing.isEmpty());
        QCOMPARE(shownMissing(home), missing);
        QVERIFY(!home->findChild<QLabel *>("roleHomeNote")->isVisibleTo(home));

        // Taking a register today shows on the next load.
        const QString armId = registers.firstKey();
        const QJsonObject reg =
            m_teacher.sandbox
                .get("/attendance/register?classId=" + armId + "&date=" + QDate::currentDate().toString(Qt::ISODate),
                     m_teacher.token())
                .object()
                .value("data")
                .toObject();
        QJsonArray records;
        for (const QJsonValue &s : reg.value("students").toArray())
            records.append(QJsonObject{{"studentId", s.toObject().value("studentId")}, {"status", "present"}});
        QVERIFY(!records.isEmpty());
        const auto put = m_teacher.sandbox.call(
            "PUT", "/attendance/register",
            QJsonObject{{"classId", armId}, {"date", QDate::currentDate().toString(Qt::ISODate)}, {"records", records}},
            m_teacher.token());
        QVERIFY2(put.status == 200 || put.status == 201, put.body.constData());
        QVERIFY(reloaded(home));
        QCOMPARE(shownRegisters(home).value(armId), true);
        QCOMPARE(shownRegisters(home), serviceRegisters());

        // Offline, the same from the device's copy.
        const QMap<QString, bool> online = shownRegisters(home);
        // From here on the service cannot be asked, so the expected values are the maps read while
        // it was up.
        QVERIFY(goOffline(m_teacher));
        QVERIFY(reloaded(home));
        QCOMPARE(shownRegisters(home), online);
        QCOMPARE(shownMissing(home), missing);
        QVERIFY(m_dashboard->errorBanner()->message().isEmpty());
    }

    // A class on the teacher's home opens that class's register for today, by the keyboard as by the
    // mouse, not the register's "Select a class".
    void aClassOnTheHomeOpensItsRegister()
    {
        RoleHome *home = openHome(m_teacher);
        QVERIFY(home);
        const QList<QPushButton *> rows = home->findChildren<QPushButton *>("homeClass");
        QVERIFY(rows.size() >= 2);
        // The second row is used because a handler that opened the first class whatever was
        // pressed would pass with the first one.
        QPushButton *second = rows.at(1);
        // The key is "class:" followed by the id, so cutting the prefix leaves the id that
        // chosenArm() is compared with.
        const QString armId = second->property("homeKey").toString().mid(QStringLiteral("class:").size());
        QVERIFY(!armId.isEmpty());
        second->setFocus();
        QTest::keyClick(second, Qt::Key_Space);
        QTRY_COMPARE(m_teacher.tabs->activeTabId(), QStringLiteral("attendance"));
        // The attendance screen as the router builds it when its tab opens.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The screen is given nothing but the context, so the class chosen on the home has to
        // reach it from there.
        auto *screen = new AttendanceScreen(m_teacher.context(), &window);
        layout->addWidget(screen);
        // The spy is made before the window is shown, so that the signal cannot come before anyone
        // listens.
        QSignalSpy arms(screen, &AttendanceScreen::armsReady);
        window.resize(1024, 640);
        window.show();
        QVERIFY(arms.wait(15000));
        QTRY_COMPARE(screen->chosenArm(), armId);
        QCOMPARE(screen->classChoice()->currentData().toString(), armId);
        QCOMPARE(screen->registerDate(), QDate::currentDate());
    }

    // A teacher's first use offline: what the device has no copy of is said to be unknown, not zero.
    void teacherOfflineWithoutACopySaysSo()
    {
        // The service goes down before the cache is cleared; the other way round, a late answer
        // could fill the cache again.
        QVERIFY(goOffline(m_teacher));
        awaitDone(m_teacher.data->offlineCache()->clearAll());
        RoleHome *home = openHome(m_teacher);
        QVERIFY(home);
        // An empty optional stands for unknown, while false would claim that the register was not
        // taken.
        QVERIFY(home->classes().isEmpty() || !home->classes().first().taken);
        QVERIFY(home->findChild<QLabel *>("roleHomeNote")->isVisibleTo(home));
        QVERIFY(m_dashboard->errorBanner()->message().isEmpty());
    }

    // An expense recorded offline: once the queue has replayed it, the finance officer's home counts it
    // as waiting, read again with no click.
    void financeHomeFollowsAReplayedWrite()
    {
        RoleHome *home = openHome(m_finance);
        QVERIFY(home);
        m_finance.settle();
        const int before = home->pendingExpenses();
        const qint64 beforeAmount = home->pendingExpensesAmount();
        // The period is read before going offline, because expensePeriod() asks the service
        // directly.
        QJsonObject expense = expensePeriod();
        expense.insert("reason", "Generator diesel");
        expense.insert("amountSpent", 5000.25);
        QVERIFY(goOffline(m_finance));
        const RunResult queued = awaitTask(
            m_finance.data->mutationQueue()->run(makeWrite("expenses", "CREATE", "POST", "/expenses", expense)));
        // A pending outcome shows that the write was put in the queue and did not reach the
        // service.
        QVERIFY(queued.ok() && queued.outcome().pending);
        QVERIFY(m_finance.sandbox.up());
        m_finance.replayQueue();
        // An empty queue shows that the replay is through, so the wait below is for the home
        // alone.
        QVERIFY(m_finance.data->mutationQueue()->mutations().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(home->pendingExpenses(), before + 1, 15000);
        // The home counts in kobo, a hundredth of the unit sent: 5000.25 adds 500025.
        QCOMPARE(home->pendingExpensesAmount(), beforeAmount + 500025);
    }

    void financeOfficerSeesCollectionsAndPendingExpenses()
    {
        const QString token = m_finance.token();
        // Two payments made today at the bursary: one went through, one is still pending.
        const QJsonObject user = *m_finance.data->sessionStore()->state().user;
        // The session may hold the school as an object or as a plain id; both give the id.
        const QJsonValue school = user.value("school");
        const QString schoolId = school.isObject() ? school.toObject().value("_id").toString() : school.toString();
        // An existing payment lends its student and fee ids to the staged ones, so the seed has to
        // hold at least one.
        const QJsonObject earlier = m_finance.sandbox.get("/payment/get-all-school-fees-transaction?limit=1", token)
                                        .object()
                                        .value("data")
                                        .toArray()
                                        .first()
                                        .toObject();
        const auto idOf = [](const QJsonValue &v) { return v.isObject() ? v.toObject().value("_id") : v; };
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        QJsonArray staged;
        // The pending payment must stay out of the total, which shows that the home goes by status
        // and not by date alone.
        for (const auto &[ref, status, amount] :
             {std::tuple{"KVX-TODAY-1", "successful", 45000.5}, std::tuple{"KVX-TODAY-2", "pending", 30000.0}})
            staged.append(QJsonObject{{"reference", ref},
                                      {"amount", amount},
                                      {"status", status},
                                      {"studentId", idOf(earlier.value("studentId"))},
                                      {"schoolFeesId", idOf(earlier.value("schoolFeesId"))},
                                      {"method", "cash"},
                                      {"source", "office"},
                                      {"school", schoolId},
                                      {"createdAt", now},
                                      {"updatedAt", now}});
        // The records go in before the home opens, because its figures are compared after the
        // first load without a reload.
        QVERIFY(m_finance.sandbox.insertRecords("payments", staged));

        RoleHome *home = openHome(m_finance);
        QVERIFY(home);
        QCOMPARE(home->kind(), RoleHome::Kind::Finance);
        // What the service holds: today's successful payments and the expenses still pending.
        qint64 collected = 0;
        int payments = 0;
        for (const QJsonValue &v : m_finance.sandbox.get("/payment/get-all-school-fees-transaction?limit=1000", token)
                                       .object()
                                       .value("data")
                                       .toArray()) {
            const QJsonObject p = v.toObject();
            const QDateTime at = QDateTime::fromString(p.value("createdAt").toString(), Qt::ISODateWithMs);
            // The day is the local one: on a clock one hour ahead of UTC, a payment stamped 23:30
            // UTC belongs to the next date.
            if (p.value("status") == "successful" && at.toLocalTime().date() == QDate::currentDate()) {
                // Each amount is turned into whole kobo before it is added, so no rounding error
                // builds up. One that cannot be converted adds 0 but still counts as a payment.
                collected += koboFromJson(p.value("amount")).value_or(0);
                ++payments;
            }
        }
        // Asks the service again at each call, so the same lambda gives the expected count and
        // total before and after the new expense.
        const auto pendingOf = [&] {
            std::pair<int, qint64> out{0, 0};
            for (const QJsonValue &v :
                 m_finance.sandbox.get("/expenses?limit=1000", token).object().value("expenses").toArray())
                if (v.toObject().value("status") == "pending") {
                    ++out.first;
                    out.second += koboFromJson(v.toObject().value("amountSpent")).value_or(0);
                }
            return out;
        };
        // The staged payment alone guarantees these minimums, 45000.5 being 4500050 kobo; without
        // them two zeros could agree by accident.
        QVERIFY(payments >= 1 && collected >= 4500050);
        QCOMPARE(home->collectedToday(), collected);
        QCOMPARE(home->paymentsToday(), payments);
        // The outer parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE((std::pair{home->pendingExpenses(), home->pendingExpensesAmount()}), pendingOf());
        QVERIFY(home->pendingExpenses() > 0);

        // A new expense waits for a decision: one more, its amount added to the kobo.
        QJsonObject expense = expensePeriod();
        expense.insert("reason", "Borehole pump repair");
        expense.insert("amountSpent", 12345.67);
        const int before = home->pendingExpenses();
        const qint64 beforeAmount = home->pendingExpensesAmount();
        const auto made = m_finance.sandbox.call("POST", "/expenses", expense, token);
        QVERIFY2(made.status == 201 || made.status == 200, made.body.constData());
        QVERIFY(reloaded(home));
        QCOMPARE(home->pendingExpenses(), before + 1);
        // 12345.67 is 1234567 kobo, so an amount rounded to whole units would fail here.
        QCOMPARE(home->pendingExpensesAmount(), beforeAmount + 1234567);
        QCOMPARE((std::pair{home->pendingExpenses(), home->pendingExpensesAmount()}), pendingOf());

        // Offline, the same figures from the device's copy, and no refusal anywhere.
        QVERIFY(goOffline(m_finance));
        QVERIFY(reloaded(home));
        QCOMPARE(home->pendingExpenses(), before + 1);
        QCOMPARE(home->collectedToday(), collected);
        QVERIFY(!home->findChild<QLabel *>("roleHomeNote")->isVisibleTo(home));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(RoleHomeTest)
#include "RoleHomeTest.moc"
