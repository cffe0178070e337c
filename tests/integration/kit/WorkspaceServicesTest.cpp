// What the workspace hands every screen it makes: the link opener, the image loader and the one print
// host, made with the workspace after a real sign-in against the sandbox.
#include "SandboxProcess.h"

#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/SecureStorage.h"
#include "data/SessionStore.h"
#include "host/Host.h"
#include "kit/LinkOpener.h"
#include "kit/PrintHost.h"
#include "kit/RemoteImageLoader.h"
#include "shell/AppRoot.h"
#include "shell/ScreenRegistry.h"
#include "shell/SignInScreen.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the context it was made with, as a screen would.
class ProbeScreen : public QLabel {
    Q_OBJECT
public:
    // The context is copied into a member, so a test can still read it after the factory call that
    // supplied it has returned.
    explicit ProbeScreen(const ScreenContext &context, QWidget *parent) : QLabel(parent), context(context) {}
    ScreenContext context;
};

} // namespace

// One sandbox process serves the whole class, while each test gets its own data directory, network
// monitor, data layer and root window. The tests go through signInAndOpenProbe() to reach a
// signed-in workspace with a probe in it, then check what the probe was given.
class WorkspaceServicesTest : public QObject {
    Q_OBJECT
private:
    test::SandboxProcess m_sandbox;
    Host m_host;
    // Members are destroyed in reverse order of declaration, so the root goes before the data
    // layer it points to, and the data layer before the monitor and directory it was given.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualNetworkMonitor> m_network;
    std::unique_ptr<DataLayer> m_data;
    std::unique_ptr<AppRoot> m_root;

    // Returns null when the sign-in screen, the workspace or the probe doesn't appear in time, so
    // callers verify the pointer before using it. The probe belongs to the root's widget tree and
    // dies with m_root.
    ProbeScreen *signInAndOpenProbe()
    {
        ScreenRegistry registry;
        registry.add(u"probe"_s, {u"students"_s}, [](const ScreenContext &context, QWidget *parent) -> QWidget * {
            return new ProbeScreen(context, parent);
        });
        DataLayer::Options options;
        options.dataDir = m_dir->path();
        options.baseUrl = m_sandbox.apiBaseUrl();
        m_data = std::make_unique<DataLayer>(&m_host, options, m_network.get());
        // Leftover session keys are removed before the root exists, so it starts at the sign-in
        // screen. Each removal is waited for, because AppRoot must not start while one is still
        // pending.
        for (const QString &key :
             {SessionStore::kAccessTokenKey, SessionStore::kRefreshTokenKey, SessionStore::kStaffMemberKey})
            QCoro::waitFor(m_data->secureStorage()->remove(key));
        AppRoot::Services services;
        services.data = m_data.get();
        // Ten minutes, far beyond the 50 seconds that the three waits below can add up to.
        services.tickIntervalMs = 600000;
        m_root = std::make_unique<AppRoot>(&m_host, services, std::move(registry));
        m_root->resize(1280, 800);
        m_root->show();
        if (!QTest::qWaitFor([&] { return m_root->signInScreen() != nullptr; }, 20000))
            return nullptr;
        SignInScreen *signIn = m_root->signInScreen();
        signIn->emailField()->setFocus();
        QTest::keyClicks(signIn->emailField(), test::SandboxProcess::directorEmail());
        signIn->passwordField()->setFocus();
        QTest::keyClicks(signIn->passwordField(), m_sandbox.options().demoPassword);
        QTest::keyClick(signIn->passwordField(), Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return m_root->screen() == AppRoot::Screen::Workspace; }, 20000))
            return nullptr;
        m_root->context().tabs->openTab(u"students"_s);
        ProbeScreen *probe = nullptr;
        // The lambda assigns as well as tests: it searches the widget tree again on each poll and
        // leaves the hit in probe.
        if (!QTest::qWaitFor([&] { return (probe = m_root->findChild<ProbeScreen *>()) != nullptr; }, 10000))
            return nullptr;
        return probe;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sandbox.start()); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_network = std::make_unique<ManualNetworkMonitor>(true);
    }
    void cleanup()
    {
        // The root holds a raw pointer to the data layer, so it goes first. The short wait runs
        // the event loop, letting work queued during teardown finish while the data layer still
        // exists. The directory and the monitor stay until the next init() replaces them.
        m_root.reset();
        QTest::qWait(100);
        m_data.reset();
    }
    void cleanupTestCase() { m_sandbox.stop(); }

    void screensAreHandedTheSharedServices()
    {
        ProbeScreen *probe = signInAndOpenProbe();
        QVERIFY(probe);
        const ScreenContext &ctx = probe->context;
        QVERIFY(ctx.links);
        QVERIFY(ctx.images);
        QVERIFY(ctx.printer);
        // One print host, the mounted one, living in the workspace.
        QCOMPARE(PrintHost::current(), ctx.printer);
        QCOMPARE(ctx.printer->parent(), m_root->workspace());
        // The opener keeps its rule when reached through the context.
        QVERIFY(!ctx.links->open(QUrl(u"file:///etc/passwd"_s)));
    }

    void printJobFromAScreenReachesTheDialog()
    {
        ProbeScreen *probe = signInAndOpenProbe();
        QVERIFY(probe);
        bool dialogShown = false;
        const PrintHost::DialogHook previous = PrintHost::setDialogHook([&](QPrinter &, QWidget *) {
            dialogShown = true;
            return false; // the user cancels
        });
        // The spy is connected before printing starts, so a signal sent from inside printNode() is
        // counted too.
        QSignalSpy finished(probe->context.printer, &PrintHost::jobFinished);
        probe->context.printer->printNode(new QLabel(u"Receipt"_s));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        PrintHost::setDialogHook(previous);
        QVERIFY(dialogShown);
        QCOMPARE(finished.first().first().toBool(), false);
    }

    void printHostEndsWithTheWorkspace()
    {
        QVERIFY(signInAndOpenProbe());
        QVERIFY(PrintHost::current());
        // Destroying the root early is fine for cleanup(), where resetting an empty pointer does
        // nothing.
        m_root.reset();
        QCOMPARE(PrintHost::current(), nullptr);
    }
};

QTEST_MAIN(WorkspaceServicesTest)
#include "WorkspaceServicesTest.moc"
