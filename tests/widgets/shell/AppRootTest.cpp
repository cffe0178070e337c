// The root against the sandbox over loopback: start-up order, the screen choice, the sign-in form
// while a sign-in runs, the forced password change and its failure wordings, and the push then
// sync-down each time a session becomes usable.
#include "SandboxProcess.h"

#include "data/DataLayer.h"
#include "data/LocalStorage.h"
#include "data/ManualNetworkMonitor.h"
#include "data/OfflineCache.h"
#include "data/SecureStorage.h"
#include "data/SessionStore.h"
#include "data/UpdateManager.h"
#include "host/Host.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "screens/academic-common/StudentFields.h"
#include "screens/attendance/AttendanceRegisterModel.h"
#include "screens/attendance/AttendanceRegisterView.h"
#include "screens/attendance/AttendanceScreen.h"
#include "shell/AppRoot.h"
#include "shell/ContentRouter.h"
#include "shell/DashboardScreen.h"
#include "shell/KeptDrafts.h"
#include "shell/KeptDraftsQuestion.h"
#include "shell/LeaveQuestion.h"
#include "shell/PasswordScreen.h"
#include "shell/RoleHome.h"
#include "shell/ShellSync.h"
#include "shell/Sidebar.h"
#include "shell/SignInScreen.h"
#include "shell/StartupTrace.h"
#include "shell/StatusBar.h"
#include "shell/SummaryCard.h"
#include "shell/TabStore.h"
#include "shell/TopBar.h"
#include "shell/UserMenu.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

// Reads a count at the first paint of a widget's tree.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<qsizetype()> count) : m_count(std::move(count)) {}
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    qsizetype seen = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && seen < 0)
            seen = m_count();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<qsizetype()> m_count;
};

class AppRootTest : public QObject {
    Q_OBJECT
private:
    test::SandboxProcess m_sandbox;
    Host m_host;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualNetworkMonitor> m_network;
    std::unique_ptr<DataLayer> m_data;
    std::unique_ptr<AppRoot> m_root;

    void makeRoot(ScreenRegistry registry = {})
    {
        m_root.reset();
        m_data.reset();
        DataLayer::Options options;
        options.dataDir = m_dir->path();
        options.baseUrl = m_sandbox.apiBaseUrl();
        // The real keychain (through the host) keeps the session across the two roots of one test.
        m_data = std::make_unique<DataLayer>(&m_host, options, m_network.get());
        AppRoot::Services services;
        services.data = m_data.get();
        services.tickIntervalMs = 600000; // no tick during a test; the root's own passes are what is tested
        m_root = std::make_unique<AppRoot>(&m_host, services, std::move(registry));
        m_root->resize(1280, 800);
    }

    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    void signIn(const QString &email, const QString &password)
    {
        QTRY_VERIFY(m_root->signInScreen());
        type(m_root->signInScreen()->emailField(), email);
        type(m_root->signInScreen()->passwordField(), password);
        QTest::keyClick(m_root->signInScreen()->passwordField(), Qt::Key_Return);
    }

    // Until the service has seen no new request for a while: nothing of the client is still under way.
    void settle()
    {
        qsizetype seen = -1;
        for (int round = 0; round < 80; ++round) {
            QTest::qWait(80);
            const qsizetype now = m_sandbox.requestLog().size();
            if (now == seen)
                return;
            seen = now;
        }
    }

    DashboardScreen *dashboard() const
    {
        return m_root->workspace() ? qobject_cast<DashboardScreen *>(m_root->workspace()->router()->currentWidget())
                                   : nullptr;
    }

    void clickNav(const QString &id)
    {
        for (QPushButton *b : m_root->workspace()->sidebar()->itemButtons()) {
            if (b->property("tabId").toString() == id)
                QTest::mouseClick(b, Qt::LeftButton);
        }
    }

    QStringList openTabIds() const
    {
        QStringList ids;
        for (const Tab &tab : m_root->context().tabs->openTabs())
            ids.append(tab.id);
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sandbox.start()); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_network = std::make_unique<ManualNetworkMonitor>(true);
        m_sandbox.resetControls();
        makeRoot();
        // Every case starts signed out: the keychain still holds the last case's session.
        for (const QString &key :
             {SessionStore::kAccessTokenKey, SessionStore::kRefreshTokenKey, SessionStore::kStaffMemberKey})
            QCoro::waitFor(m_data->secureStorage()->remove(key));
    }
    void cleanup()
    {
        m_root.reset();
        QTest::qWait(100);
        m_data.reset();
    }
    void cleanupTestCase() { m_sandbox.stop(); }

    void splashUntilCacheAndRestoreThenSignIn()
    {
        QCOMPARE(m_root->screen(), AppRoot::Screen::Splash);
        QVERIFY(!m_root->isStarted());
        m_root->show(); // the first show starts everything
        QVERIFY(m_root->isStarted());
        QCOMPARE(m_root->screen(), AppRoot::Screen::Splash);
        QTRY_COMPARE(m_root->screen(), AppRoot::Screen::SignIn);
        QVERIFY(m_root->isCacheLoaded());
        QVERIFY(m_data->sessionStore()->state().isAuthReady);
        // The sign-in notice follows the operating system's network flag.
        QVERIFY(!m_root->signInScreen()->offlineNotice()->isVisibleTo(m_root.get()));
        m_network->setOnline(false);
        QVERIFY(m_root->signInScreen()->offlineNotice()->isVisibleTo(m_root.get()));
    }

    void signInDisablesBothButtonsThenPushesAndSyncs()
    {
        m_root->show();
        QSignalSpy pushes(m_root->context().sync, &ShellSync::pushStarted);
        QSignalSpy passes(m_root->context().sync, &ShellSync::syncDownStarted);
        QSignalSpy finished(m_root.get(), &AppRoot::sessionSyncFinished);
        QVERIFY(m_sandbox.setDelay(700, u"/staff/login"_s));
        signIn(test::SandboxProcess::directorEmail(), m_sandbox.options().demoPassword);
        SignInScreen *screen = m_root->signInScreen();
        QTRY_VERIFY(m_data->sessionStore()->state().isLoading);
        QVERIFY(!screen->submitButton()->isEnabled());
        QVERIFY(!screen->demoButton()->isEnabled());
        QCOMPARE(screen->submitButton()->text(), u"Authenticating..."_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(pushes.count(), 1);
        QCOMPARE(passes.count(), 1);
        // The sign-in screen was discarded with its form.
        QTRY_VERIFY(!m_root->signInScreen());
    }

    void refusedSignInShowsTheServiceMessage()
    {
        m_root->show();
        signIn(test::SandboxProcess::directorEmail(), u"wrong-password"_s);
        QTRY_VERIFY(m_root->signInScreen()->errorNotice()->isVisibleTo(m_root.get()));
        QVERIFY(!m_root->signInScreen()->errorNotice()->text().isEmpty());
        QCOMPARE(m_root->screen(), AppRoot::Screen::SignIn);
        // Empty fields are not sent.
        QSignalSpy changes(m_data->sessionStore(), &SessionStore::changed);
        m_root->signInScreen()->passwordField()->clear();
        m_root->signInScreen()->submit();
        QCOMPARE(changes.count(), 0);
        QVERIFY(m_root->signInScreen()->passwordField()->hasFocus());
    }

    // The sign-in screen tells what happened in the system's words: the demo session the reachable
    // service ended, and a sign-in that reached nobody (never the socket's "Connection refused").
    void signInSaysWhatHappened()
    {
        m_root->show();
        QTRY_VERIFY(m_root->signInScreen());
        QVERIFY(!m_root->signInScreen()->errorNotice()->isVisibleTo(m_root.get()));
        // The reachable service may end the demo before a poll would see its workspace: the screens
        // shown are recorded as they change.
        QList<AppRoot::Screen> shown;
        const auto record = connect(m_root.get(), &AppRoot::screenChanged, this,
                                    [&shown](AppRoot::Screen s) { shown.append(s); });
        QPushButton *demo = m_root->signInScreen()->demoButton();
        QTRY_VERIFY(demo->isVisible() && demo->isEnabled());
        QTest::mouseClick(demo, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(AppRoot::Screen::Workspace), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(shown.lastIndexOf(AppRoot::Screen::SignIn) > shown.indexOf(AppRoot::Screen::Workspace),
                                 20000);
        disconnect(record);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::SignIn, 20000);
        QTRY_VERIFY(m_root->signInScreen());
        QLabel *notice = m_root->signInScreen()->errorNotice();
        QVERIFY(notice->isVisibleTo(m_root.get()));
        QCOMPARE(notice->text(), AppRoot::kDemoEndedNotice);

        QVERIFY(m_sandbox.down());
        signIn(test::SandboxProcess::directorEmail(), m_sandbox.options().demoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->signInScreen()->errorNotice()->text(),
                                  QString::fromUtf8(kOfflineSentence), 20000);
        QVERIFY(!m_data->sessionStore()->state().isLoading);
        QVERIFY(m_sandbox.up());
        settle(); // nothing of this case is still under way when the next one starts
    }

    // Clicking the version text checks for updates and always answers: no update (a build without the
    // updater's host) says so, a failed check (no network) says why.
    void updateCheckFromTheStatusBarAnswers()
    {
        m_root.reset();
        UpdateManager updates(nullptr, m_network.get());
        AppRoot::Services services;
        services.data = m_data.get();
        services.updates = &updates;
        services.tickIntervalMs = 600000;
        m_root = std::make_unique<AppRoot>(&m_host, services);
        m_root->resize(1280, 800);
        m_root->show();
        signIn(test::SandboxProcess::directorEmail(), m_sandbox.options().demoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        StatusBar *bar = m_root->workspace()->statusBar();
        QVERIFY(!bar->checkNote()->isVisible());
        QTest::mouseClick(bar->updateButton(), Qt::LeftButton);
        QTRY_VERIFY(bar->checkNote()->isVisible());
        QCOMPARE(bar->checkNote()->text(), StatusBar::kLatestVersion);

        m_network->setOnline(false);
        QTest::mouseClick(bar->updateButton(), Qt::LeftButton);
        QTRY_COMPARE(bar->checkNote()->text(),
                     StatusBar::kCheckFailed + u"No internet connection. Please check your network connectivity."_s);
        QCOMPARE(bar->checkNote()->property("status").toString(), u"bad"_s);
        m_network->setOnline(true);
        settle();
        m_root.reset();
    }

    void restoredSessionNeedingAPasswordSyncsNothing()
    {
        // A saved profile that still needs its password changed comes back on the password screen.
        m_root->show();
        signIn(test::SandboxProcess::mustChangePasswordEmail(), m_sandbox.options().demoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Password, 10000);
        makeRoot();
        QSignalSpy passes(m_root->context().sync, &ShellSync::syncDownStarted);
        m_root->show();
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Password, 10000);
        QTest::qWait(200);
        QCOMPARE(passes.count(), 0);
        // Its "Sign out" with nothing queued goes straight back to the sign-in screen.
        QTest::mouseClick(m_root->passwordScreen()->signOutButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::SignIn, 10000);
    }

    // The school context and the tabs belong to the user who made them: the director gets hers back
    // after a restart; a teacher signing in after her on this computer starts from a clean dashboard and
    // never sees the totals the service refuses to show her role.
    void anotherUserStartsFromACleanDashboard()
    {
        m_root->show();
        QSignalSpy synced(m_root.get(), &AppRoot::sessionSyncFinished);
        signIn(test::SandboxProcess::directorEmail(), m_sandbox.options().demoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(dashboard() && dashboard()->card(u"schoolfees"_s)->figure() != u"₦0"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(synced.count(), 1, 30000);
        clickNav(u"students"_s);
        clickNav(u"classes"_s);
        QCOMPARE(openTabIds(), (QStringList{u"dashboard"_s, u"students"_s, u"classes"_s}));
        settle();

        makeRoot(); // a restart restores the same director with her tabs
        m_root->show();
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        QCOMPARE(openTabIds(), (QStringList{u"dashboard"_s, u"students"_s, u"classes"_s}));
        QCOMPARE(m_root->context().tabs->activeTabId(), u"classes"_s);

        TopBar *top = m_root->workspace()->topBar();
        QTest::mouseClick(top->avatar(), Qt::LeftButton);
        QTest::mouseClick(top->userMenu()->signOutItem(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::SignIn, 10000);
        signIn(test::SandboxProcess::teacherEmail(), m_sandbox.options().demoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        QCOMPARE(openTabIds(), QStringList{u"dashboard"_s});
        QVERIFY(dashboard());
        // The teacher's home is her own work: no refusal of the overview, whose cards are not shown and
        // never hold the director's totals.
        QVERIFY(dashboard()->roleHome());
        QTRY_VERIFY_WITH_TIMEOUT(dashboard()->roleHome()->isLoaded(), 20000);
        QVERIFY(dashboard()->errorBanner()->message().isEmpty());
        QVERIFY(!dashboard()->card(u"schoolfees"_s)->isVisibleTo(dashboard()));
        QCOMPARE(dashboard()->card(u"schoolfees"_s)->figure(), u"₦0"_s);
        QCOMPARE(dashboard()->card(u"expenses"_s)->figure(), u"₦0"_s);
        QCOMPARE(dashboard()->card(u"students"_s)->figure(), u"0"_s);
        settle();
    }

    // The host begins the cache load before it builds the window. The load is over before the root
    // starts, the restore still waits for it, and the push and sync-down that a restored session
    // starts come once, after the workspace has been built, not inside its construction.
    void preloadedCacheThenRestoreThenOneSyncAfterTheWorkspace()
    {
        m_root->show();
        QSignalSpy synced(m_root.get(), &AppRoot::sessionSyncFinished);
        signIn(test::SandboxProcess::directorEmail(), m_sandbox.options().demoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(synced.count(), 1, 30000);
        const QString key = OfflineCache::keyFor(u"/preloaded"_s, {});
        m_data->offlineCache()->put(key, QJsonObject{{u"marker"_s, 7}}, u"/preloaded"_s);
        QCoro::waitFor(m_data->offlineCache()->flush());
        settle();

        makeRoot();
        QVERIFY(!m_data->offlineCache()->getExact(key));
        m_root->preloadCache();
        QVERIFY(!m_root->isStarted());
        QTRY_VERIFY(m_data->offlineCache()->getExact(key));
        QCOMPARE(m_data->offlineCache()->getExact(key)->data.toObject().value(u"marker"_s).toInt(), 7);
        QCOMPARE(m_root->screen(), AppRoot::Screen::Splash);
        QVERIFY(!m_data->sessionStore()->state().isAuthReady); // nothing restored before the start

        QSignalSpy pushes(m_root->context().sync, &ShellSync::pushStarted);
        QSignalSpy passes(m_root->context().sync, &ShellSync::syncDownStarted);
        QSignalSpy finished(m_root.get(), &AppRoot::sessionSyncFinished);
        // How many pushes had begun when the workspace's first frame was painted.
        PaintWatch painted([&] { return pushes.count(); });
        QList<AppRoot::Screen> shown;
        connect(m_root.get(), &AppRoot::screenChanged, this, [&](AppRoot::Screen screen) {
            shown.append(screen);
            if (screen == AppRoot::Screen::Workspace)
                painted.watch(m_root->workspace());
        });
        m_root->show();
        // The keychain may have answered while the cache loaded: then the workspace comes at once.
        // Either way a restored session never passes through the sign-in screen.
        QVERIFY2(m_root->screen() == AppRoot::Screen::Splash || m_root->screen() == AppRoot::Screen::Workspace,
                 qPrintable(QString::number(int(m_root->screen()))));
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        QVERIFY(!shown.contains(AppRoot::Screen::SignIn));
        QVERIFY(m_root->isCacheLoaded());
        QTRY_VERIFY(painted.seen >= 0);
        QCOMPARE(painted.seen, 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.first().first().toBool(), true);
        settle();
        QCOMPARE(pushes.count(), 1);
        QCOMPARE(passes.count(), 1);
        QCOMPARE(finished.count(), 1);
    }

    // The first-frame marks of development builds: the window's first frame on any screen, and the
    // workspace's only once the workspace itself has been painted (never for the sign-in screen).
    void firstFrameMarksWaitForTheWorkspace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"frames.txt"_s);
        startuptrace::enable(path);
        const auto marks = [&path] {
            QFile file(path);
            QHash<QByteArray, qint64> found;
            if (file.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : file.readAll().split('\n')) {
                    const QList<QByteArray> f = line.split(' ');
                    if (f.size() == 3 && f[1].toLongLong() > 0 && f[2].toLongLong() > 0)
                        found.insert(f[0], f[1].toLongLong());
                }
            }
            return found;
        };
        new FirstFrameWatch(m_root.get());
        m_root->show();
        QTRY_COMPARE(m_root->screen(), AppRoot::Screen::SignIn);
        QTRY_VERIFY(marks().contains("window-frame"));
        QTest::qWait(300);
        QVERIFY(!marks().contains("workspace-frame"));
        QSignalSpy synced(m_root.get(), &AppRoot::sessionSyncFinished);
        signIn(test::SandboxProcess::directorEmail(), m_sandbox.options().demoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        QTRY_VERIFY(marks().contains("workspace-frame"));
        QVERIFY(marks().value("workspace-frame") > marks().value("window-frame"));
        QTRY_COMPARE_WITH_TIMEOUT(synced.count(), 1, 30000);
        settle();
        startuptrace::enable({});
    }

    void forcedPasswordChange()
    {
        m_root->show();
        QSignalSpy passes(m_root->context().sync, &ShellSync::syncDownStarted);
        signIn(test::SandboxProcess::mustChangePasswordEmail(), m_sandbox.options().demoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Password, 10000);
        PasswordScreen *screen = m_root->passwordScreen();
        QVERIFY(screen->introLine()->text().endsWith(
            u", you're signed in with a temporary password. Set a new one to continue."_s));
        QCOMPARE(passes.count(), 0); // nothing syncs before the password is changed

        const auto fill = [&](const QString &temporary, const QString &fresh, const QString &confirmation) {
            for (QLineEdit *f : {screen->temporaryField(), screen->newField(), screen->confirmField()})
                f->clear();
            type(screen->temporaryField(), temporary);
            type(screen->newField(), fresh);
            type(screen->confirmField(), confirmation);
            QTest::keyClick(screen->confirmField(), Qt::Key_Return);
        };
        fill(m_sandbox.options().demoPassword, u"short"_s, u"other"_s);
        QCOMPARE(screen->errorBox()->text(), u"Choose a password with at least 8 characters."_s);
        fill(m_sandbox.options().demoPassword, m_sandbox.options().demoPassword, m_sandbox.options().demoPassword);
        QCOMPARE(screen->errorBox()->text(), u"Your new password must be different from the temporary one."_s);

        // The service refuses a wrong temporary password in its own words.
        fill(u"not-the-temporary"_s, u"Fresh-Pass-2025"_s, u"Fresh-Pass-2025"_s);
        QTRY_VERIFY(!screen->isBusy());
        QTRY_VERIFY(!screen->errorBox()->text().isEmpty());
        QVERIFY(screen->errorBox()->text() != u"Could not update your password."_s);

        // Without the service: the offline wording, and the screen stays.
        QVERIFY(m_sandbox.down());
        fill(m_sandbox.options().demoPassword, u"Fresh-Pass-2025"_s, u"Fresh-Pass-2025"_s);
        QTRY_COMPARE_WITH_TIMEOUT(screen->errorBox()->text(),
                                  u"You need an internet connection to set your password."_s, 20000);
        QCOMPARE(m_root->screen(), AppRoot::Screen::Password);
        QVERIFY(m_sandbox.up());

        // Saved: the workspace, and only now the push and the sync-down.
        fill(m_sandbox.options().demoPassword, u"Fresh-Pass-2025"_s, u"Fresh-Pass-2025"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(passes.count(), 1, 10000);
    }

    // Closing the window (the menu's Quit closes it the same way) over a register marked and not
    // saved asks first: staying keeps the window and the marks, leaving closes it.
    void closingTheWindowOverUnsavedWorkAsks()
    {
        ScreenRegistry registry;
        AttendanceScreen::registerIn(registry);
        makeRoot(std::move(registry));
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        signIn(test::SandboxProcess::directorEmail(), m_sandbox.options().demoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        // Nothing unsaved: the window closes at once.
        m_root->context().tabs->openTab(u"attendance"_s);
        auto *screen = qobject_cast<AttendanceScreen *>(m_root->workspace()->router()->currentWidget());
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->armsLoaded() && !screen->arms().isEmpty(), 10000);
        QVERIFY(m_root->close());
        QVERIFY(!m_root->isVisible());
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));

        screen->chooseArm(screen->arms().first().toObject().value(u"_id"_s).toString());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isRegisterLoading() && screen->registerModel()->rowCount() > 0, 10000);
        QTest::mouseClick(screen->markAllButton(), Qt::LeftButton);
        QVERIFY(screen->hasUnsavedWork());
        LeaveQuestion *question = m_root->workspace()->leaveQuestion();
        QVERIFY(!m_root->close());
        QVERIFY(m_root->isVisible());
        QVERIFY(question->isOpen());
        QTest::mouseClick(question->stayButton(), Qt::LeftButton);
        QVERIFY(m_root->isVisible());
        QVERIFY(screen->hasUnsavedWork());
        QCOMPARE(screen->registerModel()->rows().first().status, u"present"_s);

        // Saving first, refused by the service: the window stays, with the reason on the screen.
        QVERIFY(m_sandbox.failNext(u"/attendance/register"_s, 1, 422, QJsonObject{{"message", "The term is closed"}}));
        QVERIFY(!m_root->close());
        QTest::mouseClick(question->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!question->isOpen(), 15000);
        QVERIFY(m_root->isVisible());
        QCOMPARE(screen->errorMessage(), u"The term is closed"_s);
        QVERIFY(screen->hasUnsavedWork());

        QVERIFY(!m_root->close());
        QVERIFY(question->isOpen());
        QTest::mouseClick(question->leaveButton(), Qt::LeftButton);
        QVERIFY(!m_root->isVisible());
    }

    // Marks set aside on a register are kept on this computer and asked about when the window closes
    // and at sign-out, whatever screen shows: kept for later they survive a restart over the same
    // files and come back when their class and day are opened; discarded they are gone. Another
    // user's draft on the same computer is never listed, opened or removed.
    void keptDraftsAreAskedAboutWhicheverScreenShows()
    {
        ScreenRegistry registry;
        AttendanceScreen::registerIn(registry);
        makeRoot(std::move(registry));
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        signIn(test::SandboxProcess::directorEmail(), m_sandbox.options().demoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        const QString me = m_root->context().session->state().user->value(u"_id"_s).toString();
        QVERIFY(!me.isEmpty());
        LocalStorage *storage = m_data->localStorage();
        const QString othersKey = keptdrafts::kAttendancePrefix + u"someone-else|arm|2026-12-21"_s;
        QVERIFY(storage->setItem(othersKey, u"[{\"studentId\":\"s1\",\"status\":\"absent\"}]"_s));

        m_root->context().tabs->openTab(u"attendance"_s);
        auto *screen = qobject_cast<AttendanceScreen *>(m_root->workspace()->router()->currentWidget());
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->armsLoaded() && !screen->arms().isEmpty(), 10000);
        const QJsonObject arm = screen->arms().first().toObject();
        const QString armId = arm.value(u"_id"_s).toString();
        screen->chooseArm(armId);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isRegisterLoading() && screen->registerModel()->rowCount() > 0, 10000);
        // A day the sandbox holds no register for, so that every mark made is the user's.
        const QDate day = screen->registerDate().addDays(-3);
        screen->setRegisterDate(day);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isRegisterLoading() && screen->registerModel()->rowCount() > 0, 10000);
        QTest::mouseClick(screen->markAllButton(), Qt::LeftButton);
        screen->registerTable()->setCurrentIndex(screen->registerModel()->index(0, 0));
        screen->registerTable()->setFocus();
        QTest::keyClick(screen->registerTable(), Qt::Key_A);
        QCOMPARE(screen->registerModel()->rows().first().status, u"absent"_s);
        const qsizetype students = screen->registerModel()->rowCount();
        // Another day set aside the marks: nothing is lost by leaving the screen now, so it asks nothing.
        screen->setRegisterDate(day.addDays(-1));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isRegisterLoading(), 10000);
        QVERIFY(!screen->hasUnsavedWork());
        QTest::keyClick(m_root->workspace(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!m_root->workspace()->leaveQuestion()->isOpen());
        QTRY_VERIFY(dashboard());

        const QString words = u"Attendance register · %1 · %2 · %3 marks not saved"_s.arg(
            studentfields::armLabel(arm), day.toString(u"ddd d MMM yyyy"_s), QString::number(students));
        KeptDraftsQuestion *question = m_root->workspace()->keptDraftsQuestion();
        // Closing the window over the dashboard lists the kept register; Escape stays.
        QVERIFY(!m_root->close());
        QVERIFY(m_root->isVisible());
        QVERIFY(question->isOpen());
        QCOMPARE(question->listedWords(), QStringList{words});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!question->isOpen());
        QVERIFY(m_root->isVisible());

        // Kept for later: the window closes and the marks stay on this computer.
        QVERIFY(!m_root->close());
        QTest::mouseClick(question->keepButton(), Qt::LeftButton);
        QVERIFY(!m_root->isVisible());

        // A restart over the same files: the session comes back, and signing out asks about the draft
        // kept before it; opening it shows that class and day with the marks back.
        makeRoot([] {
            ScreenRegistry r;
            AttendanceScreen::registerIn(r);
            return r;
        }());
        storage = m_data->localStorage();
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::Workspace, 10000);
        QTRY_VERIFY(dashboard());
        QSignalSpy signedOut(m_root->workspace(), &Workspace::signOutConfirmed);
        question = m_root->workspace()->keptDraftsQuestion();
        TopBar *top = m_root->workspace()->topBar();
        top->toggleUserMenu();
        QTest::mouseClick(top->userMenu()->signOutItem(), Qt::LeftButton);
        QVERIFY(question->isOpen());
        QCOMPARE(question->listedWords(), QStringList{words});
        QCOMPARE(question->openButtons().size(), 1);
        QTest::mouseClick(question->openButtons().first(), Qt::LeftButton);
        QCOMPARE(signedOut.count(), 0);
        screen = qobject_cast<AttendanceScreen *>(m_root->workspace()->router()->currentWidget());
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->chosenArm() == armId && screen->registerDate() == day &&
                                     !screen->isRegisterLoading() && screen->registerModel()->rowCount() > 0,
                                 10000);
        const auto rows = screen->registerModel()->rows();
        QCOMPARE(rows.first().status, u"absent"_s);
        for (qsizetype i = 1; i < rows.size(); ++i)
            QCOMPARE(rows.at(i).status, u"present"_s);
        QVERIFY(screen->hasUnsavedWork());
        QCOMPARE(screen->notice(), u"Your unsaved marks for this day were kept. Save the register to send them."_s);

        // Set aside again, then discarded at sign-out: gone from this computer, the other user's kept.
        screen->setRegisterDate(day.addDays(-1));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isRegisterLoading(), 10000);
        QCOMPARE(keptdrafts::of(storage, me).size(), 1);
        top->toggleUserMenu();
        QTest::mouseClick(top->userMenu()->signOutItem(), Qt::LeftButton);
        QVERIFY(question->isOpen());
        QTest::mouseClick(question->discardButton(), Qt::LeftButton);
        QTRY_COMPARE(signedOut.count(), 1);
        QVERIFY(keptdrafts::of(storage, me).isEmpty());
        QVERIFY(storage->keysWithPrefix(keptdrafts::kAttendancePrefix + me).isEmpty());
        QVERIFY(storage->getItem(othersKey).has_value());
        QTRY_COMPARE_WITH_TIMEOUT(m_root->screen(), AppRoot::Screen::SignIn, 10000);
        storage->removeItem(othersKey);
    }
};

QTEST_MAIN(AppRootTest)
#include "AppRootTest.moc"
