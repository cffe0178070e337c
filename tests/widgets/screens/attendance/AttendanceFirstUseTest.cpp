/*
 * Checks that the attendance screen can take a register offline with only the student list kept on
 * the computer, and that it says what is missing when that list is gone. One signed-in environment
 * serves both tests: initTestCase reads the student list through the application's own client, so
 * the offline cache holds it, and each test then opens a screen, takes the sandbox down and
 * chooses a class. Qt Test runs the slots in the order they are declared, and the test that
 * empties the cache comes last because nothing reads the list again after it.
 */
#include "SignedInSandbox.h"

#include "data/ApiClient.h"
#include "data/MutationDescriptor.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/OfflineBanner.h"
#include "data/DataLayer.h"
#include "data/LocalStorage.h"
#include "screens/attendance/AttendanceRegisterModel.h"
#include "screens/attendance/AttendanceRegisterView.h"
#include "screens/attendance/AttendanceScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

// A computer that signed in online (keeping the student list) but never opened a register: offline,
// the register is built from what it holds, says so, and what is saved follows its queue entry.
class AttendanceFirstUseTest : public QObject {
    Q_OBJECT
private:
    // Declared before the window, so it is destroyed after it: the screen in the window works on
    // this environment's context.
    SignedInSandbox m_env;
    std::unique_ptr<QWidget> m_window;

    // Reads the token at each call; a session without one gives an empty string.
    QString token() { return m_env.data->sessionStore()->accessToken().value_or(QString()); }

    // Opens a fresh screen in a new window and returns it, or null when the window is not exposed
    // in time. The class list may still be loading, so callers wait for armsLoaded(). A pointer
    // from an earlier call is dead afterwards.
    AttendanceScreen *open()
    {
        // The assignment deletes the previous window and, as its child, the previous screen.
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        auto *screen = new AttendanceScreen(m_env.context(), m_window.get());
        layout->addWidget(screen);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return screen;
    }

    // Gives the whole text of the first label that begins with start, or an empty string.
    // isVisibleTo() also looks at the parents up to root, so a label on a hidden page is passed
    // over.
    static QString visibleText(QWidget *root, const QString &start)
    {
        for (QLabel *l : root->findChildren<QLabel *>())
            if (l->isVisibleTo(root) && l->text().startsWith(start))
                return l->text();
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_env.start(SandboxProcess::adminOfficerEmail()));
        // What the sign-in pass keeps: the student list, the way the prefetch asks for it.
        RequestOptions options;
        options.params.append({QStringLiteral("limit"), 500});
        // Only success is checked here; what the tests need is the copy this read leaves in the
        // cache.
        QVERIFY(awaitTask(m_env.data->apiClient()->get(QStringLiteral("/student"), options)).ok());
    }
    void cleanup()
    {
        // The window goes first, so no live screen can write its shown key again after the loop
        // below removes it.
        m_window.reset();
        QVERIFY(m_env.sandbox.up());
        m_env.sandbox.resetControls();
        m_env.settle();
        // Each test opens the screen as a first visit does, not on the class the last one left.
        LocalStorage *local = m_env.data->localStorage();
        for (const QString &key : local->keysWithPrefix(AttendanceScreen::kShownKeyPrefix))
            local->removeItem(key);
    }

    void aRegisterNeverOpenedIsBuiltFromTheSavedStudentList()
    {
        // The class list is read online once (the screen's own list of arms); no register is.
        AttendanceScreen *screen = open();
        // This first screen is online and no class is chosen on it, which keeps the class list but
        // no register.
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->armsLoaded() && !screen->arms().isEmpty(), 15000);
        const QJsonObject arm = screen->arms().first().toObject();
        const QString armId = arm.value("_id").toString();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Asked of the sandbox directly, not through the application's client, so the answer gives
        // the expected size without leaving a saved register behind.
        const QJsonArray onService =
            m_env.sandbox.get("/attendance/register?classId=" + armId + "&date=" + today, token())
                .payload()
                .toObject()
                .value("students")
                .toArray();
        // An empty class would make the row count and the marking loop below prove nothing.
        QVERIFY(!onService.isEmpty());

        QVERIFY(m_env.sandbox.down());
        // A second screen, opened with the service down, has to find its classes in what the first
        // one left.
        screen = open();
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->armsLoaded() && !screen->arms().isEmpty(), 15000);
        screen->chooseArm(armId);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isRegisterLoading() && screen->registerModel()->rowCount() > 0, 15000);
        QCOMPARE(screen->registerModel()->rowCount(), onService.size());
        QVERIFY(screen->offlineBanner()->isVisibleTo(screen));
        QVERIFY(!visibleText(screen, "This register is built from the student list saved on this computer").isEmpty());

        // Marked with the keyboard and saved: kept on this computer, named in words.
        screen->registerTable()->setFocus();
        screen->registerTable()->setCurrentIndex(screen->registerModel()->index(0, 0));
        // P marks the current student and moves to the next, so one press per student from row 0
        // marks the class; a save with a student unmarked would be stopped.
        for (int i = 0; i < onService.size(); ++i)
            QTest::keyClick(screen->registerTable(), Qt::Key_P);
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(screen->notice().startsWith("Saved on this computer."), 10000);
        const QList<QueuedMutation> queued = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queued.size(), 1);
        QVERIFY2(summaryOf(queued[0].descriptor).startsWith("Attendance register · "),
                 qPrintable(summaryOf(queued[0].descriptor)));
        // The summary counts the students sent: a class of 12 ends in "12 students".
        QVERIFY(summaryOf(queued[0].descriptor).endsWith(QString::number(onService.size()) + " students"));

        // The service refuses it at replay: the register's notice gives the reason.
        QVERIFY(m_env.sandbox.up());
        QVERIFY(m_env.sandbox.failNext("/attendance/register", 1, 422,
                                       QJsonObject{{"message", "The register for this day is closed"}}));
        bool done = false;
        // Declared after done and so destroyed before it: the callback is tied to this object and
        // cannot write to a flag that is gone.
        QObject context;
        QCoro::connect(m_env.data->mutationQueue()->processQueue(), &context, [&] { done = true; });
        QVERIFY(waitUntil([&] { return done; }, 20000));
        // The notice wraps the service's own message and says where the queued change can be tried
        // again or dropped.
        QCOMPARE(screen->notice(), QStringLiteral("The school service refused this change: The register for this day "
                                                  "is closed. Open the pending changes in the status bar to try it "
                                                  "again or discard it."));
        // A refused change stays in the queue, so it is removed here before the next test.
        m_env.data->mutationQueue()->clearQueue();
    }

    void withoutASavedStudentListItSaysWhatIsMissing()
    {
        AttendanceScreen *screen = open();
        QVERIFY(screen);
        // The classes are loaded before the cache is emptied, so the screen still holds them in
        // memory and one can be chosen offline.
        QTRY_VERIFY_WITH_TIMEOUT(screen->armsLoaded() && !screen->arms().isEmpty(), 15000);
        const QString armId = screen->arms().first().toObject().value("_id").toString();
        bool cleared = false;
        QObject context;
        QCoro::connect(m_env.data->offlineCache()->clearAll(), &context, [&] { cleared = true; });
        QVERIFY(waitUntil([&] { return cleared; }));
        QVERIFY(m_env.sandbox.down());
        screen->chooseArm(armId);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isRegisterLoading(), 15000);
        // The end of loading is waited for, not rows, since none are expected.
        QCOMPARE(screen->registerModel()->rowCount(), 0);
        QVERIFY(!visibleText(screen, "This register cannot be built offline: no student list is saved").isEmpty());
    }
};

QTEST_MAIN(AttendanceFirstUseTest)
#include "AttendanceFirstUseTest.moc"
