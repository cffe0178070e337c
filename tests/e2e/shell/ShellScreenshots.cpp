// Renders the shell's main screens at 1280 x 840 into a folder, against a seeded sandbox, on whatever
// platform it is started on (scripts/screenshots runs it under Xvfb). Each state is reached the way a
// user reaches it: the sign-in form, the sidebar toggle, the palette key, the avatar, a real loss of
// the service and writes queued while it is gone.
#include "SandboxProcess.h"

#include "client/assets/assets.h"
#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "data/SyncService.h"
#include "host/MainWindow.h"
#include "shell/AppRoot.h"
#include "shell/CommandPalette.h"
#include "shell/PasswordScreen.h"
#include "shell/ShellSync.h"
#include "shell/Sidebar.h"
#include "shell/SignInScreen.h"
#include "shell/StatusBar.h"
#include "shell/TabStore.h"
#include "shell/TopBar.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

bool waitFor(const std::function<bool()> &condition, int ms = 20000)
{
    return QTest::qWaitFor(condition, ms);
}

class Shooter {
public:
    Shooter(QWidget *window, QString dir) : m_window(window), m_dir(std::move(dir)) {}
    bool shoot(const QString &name)
    {
        QTest::qWait(450); // animations and pulses settle
        const QString path = QDir(m_dir).filePath(u"shell/"_s + name + u".png"_s);
        const bool ok = m_window->grab().save(path);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
        m_ok = m_ok && ok;
        return ok;
    }
    bool ok() const { return m_ok; }

private:
    QWidget *m_window;
    QString m_dir;
    bool m_ok = true;
};

void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
}

bool signIn(AppRoot &root, const QString &email, const QString &password)
{
    if (!waitFor([&] { return root.screen() == AppRoot::Screen::SignIn && root.signInScreen(); }))
        return false;
    SignInScreen *screen = root.signInScreen();
    type(screen->emailField(), email);
    type(screen->passwordField(), password);
    QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
    return true;
}

MutationDescriptor write(const QString &feature, const QString &operation, const QString &method, const QString &path,
                         const QJsonObject &payload)
{
    MutationDescriptor d;
    d.feature = feature;
    d.operation = operation;
    d.method = method;
    d.path = path;
    d.payload = payload;
    return d;
}

// RunResult has no empty state, so the wait is on a coroutine that drops it.
QCoro::Task<void> queueWrite(MutationQueue *queue, MutationDescriptor descriptor)
{
    co_await queue->run(std::move(descriptor));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"docs/screenshots"_s;
    QDir().mkpath(outDir + u"/shell"_s);

    test::SandboxProcess sandbox;
    if (!sandbox.start()) {
        std::fprintf(stderr, "screenshots: the sandbox did not start\n");
        return 1;
    }
    QTemporaryDir dataDir;
    ManualNetworkMonitor network(true);
    DataLayer::Options options;
    options.dataDir = dataDir.path();
    options.baseUrl = sandbox.apiBaseUrl();
    DataLayer data(nullptr, options, &network);
    AppRoot::Services services;
    services.data = &data;
    services.tickIntervalMs = 600000; // ticks are run by hand below
    auto *root = new AppRoot(nullptr, services);
    MainWindow window(root);
    window.resize(MainWindow::kInitialSize);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    Shooter shots(&window, outDir);
    const auto fail = [](const char *what) {
        std::fprintf(stderr, "screenshots: %s\n", what);
        return 1;
    };

    // Sign-in, then a refused attempt.
    if (!waitFor([&] { return root->screen() == AppRoot::Screen::SignIn; }))
        return fail("no sign-in screen");
    shots.shoot(u"sign-in"_s);
    signIn(*root, test::SandboxProcess::directorEmail(), u"not-the-password"_s);
    if (!waitFor([&] {
            return root->signInScreen()->errorNotice()->isVisible() && !data.sessionStore()->state().isLoading;
        }))
        return fail("no sign-in error");
    root->signInScreen()->passwordField()->clear();
    root->signInScreen()->passwordField()->setFocus(); // where the user retypes
    shots.shoot(u"sign-in-error"_s);

    // The forced password change of a teacher with a temporary password.
    signIn(*root, test::SandboxProcess::mustChangePasswordEmail(), sandbox.options().demoPassword);
    if (!waitFor([&] { return root->screen() == AppRoot::Screen::Password; }))
        return fail("no password screen");
    shots.shoot(u"password-change"_s);
    QCoro::waitFor(data.sessionStore()->logout());

    // The director's workspace once the first sync has filled the dashboard.
    signIn(*root, test::SandboxProcess::directorEmail(), sandbox.options().demoPassword);
    if (!waitFor([&] { return root->screen() == AppRoot::Screen::Workspace; }))
        return fail("no workspace");
    if (!waitFor([&] { return data.schoolStore()->state().lastSyncTime.has_value(); }))
        return fail("no sync-down pass");
    waitFor([&] { return !data.schoolStore()->state().isDashboardLoading; }, 5000);
    Workspace *workspace = root->workspace();
    shots.shoot(u"workspace-online"_s);

    // Collapsed sidebar, the palette and the user menu.
    QTest::mouseClick(workspace->sidebar()->toggleButton(), Qt::LeftButton);
    QTest::qWait(Sidebar::kAnimationMs + 100);
    shots.shoot(u"sidebar-collapsed"_s);
    QTest::mouseClick(workspace->sidebar()->toggleButton(), Qt::LeftButton);
    QTest::qWait(Sidebar::kAnimationMs + 100);
    QTest::keyClick(workspace, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClicks(workspace->palette()->searchField(), u"sch"_s);
    shots.shoot(u"command-palette"_s);
    QTest::keyClick(workspace->palette()->searchField(), Qt::Key_Escape);
    QTest::mouseClick(workspace->topBar()->avatar(), Qt::LeftButton);
    shots.shoot(u"user-menu"_s);
    QTest::mouseClick(workspace->topBar()->avatar(), Qt::LeftButton);

    // The service goes away; three writes are kept on this computer.
    sandbox.down();
    QCoro::waitFor(queueWrite(data.mutationQueue(), write(u"attendance"_s, u"RECORD"_s, u"PUT"_s,
                                                          u"/attendance/register"_s, {{u"classId"_s, u"jss1-a"_s}})));
    QCoro::waitFor(queueWrite(data.mutationQueue(), write(u"expenses"_s, u"CREATE"_s, u"POST"_s, u"/expenses"_s,
                                                          {{u"title"_s, u"Generator diesel"_s}})));
    QCoro::waitFor(queueWrite(data.mutationQueue(), write(u"results"_s, u"UPDATE"_s, u"PUT"_s,
                                                          u"/result/update-score"_s, {{u"score"_s, 18}})));
    SyncService *sync = root->context().sync->service();
    QCoro::waitFor(sync->tick());
    if (!waitFor([&] { return data.schoolStore()->isOfflineMode(); }))
        return fail("not offline");
    shots.shoot(u"offline-queued"_s);

    // Back up: the service refuses the first write and the answer to the second is lost on the way, so
    // one entry is rejected and two still wait.
    sandbox.up();
    sandbox.failNext(u"/attendance/register"_s, 1, 422, {{u"message"_s, u"Register already closed for this date"_s}});
    sandbox.dropNext(u"/expenses"_s);
    data.schoolStore()->setOfflineMode(false);
    QCoro::waitFor(sync->pushPendingChanges());
    workspace->statusBar()->togglePanel();
    shots.shoot(u"pending-panel"_s);

    sandbox.stop();
    return shots.ok() ? 0 : 1;
}
