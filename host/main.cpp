// The desktop host: the application's identity, its one window and the facilities the client uses.
#include "client/assets/assets.h"
#include "data/Config.h"
#include "data/HeapTrim.h"
#include "host/Host.h"
#include "host/MainWindow.h"
#include "host/SingleInstance.h"
#include "kit/InputGuard.h"
#include "screens/ScreenCatalogue.h"
#include "shell/AppRoot.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartupTrace.h"
#include "shell/StatusDump.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// A fatal failure while the application is being built (no display, no platform plugin) ends the
// process with the host's one line on the error output and a failure status.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "error while running Korvex desktop application: %s\n", qPrintable(message));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    g_defaultHandler = qInstallMessageHandler(messageHandler);
    korvex::heaptrim::keepLargeBlocksApart();
#if KORVEX_DEV_OVERRIDES
    // Launch benchmarks read the start-up milestones and the first frames from this file.
    korvex::startuptrace::enable(qEnvironmentVariable("KORVEX_FIRST_FRAME_FILE"));
#endif
    korvex::startuptrace::mark("main");
    QApplication::setApplicationName(QString::fromLatin1(korvex::kProductName));
    QApplication::setApplicationVersion(QStringLiteral(KORVEX_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("korvex.com"));
    QApplication::setDesktopFileName(QString::fromLatin1(korvex::kIdentifier));

    QApplication app(argc, argv);
    korvex::startuptrace::mark("application");
    korvex::InputGuard::ensureInstalled();
    // Secrets and school records travel to the service: a release build refuses a plain address.
    if (const auto problem = korvex::config::addressProblem(korvex::config::apiBaseUrl(), korvex::config::requiresHttps())) {
        std::fprintf(stderr, "error while running Korvex desktop application: %s\n", qPrintable(*problem));
        return EXIT_FAILURE;
    }
    // One copy per data directory: a second start hands its arguments to the running copy and ends
    // before it opens any file the first one writes.
    korvex::SingleInstance instance(korvex::config::dataDir());
    const bool restarted = qEnvironmentVariableIsSet(korvex::SingleInstance::kRestartVariable);
    qunsetenv(korvex::SingleInstance::kRestartVariable);
    switch (instance.claim(app.arguments().mid(1), restarted ? 30000 : 10000, restarted)) {
    case korvex::SingleInstance::Claim::First:
        break;
    case korvex::SingleInstance::Claim::HandedOver:
        return 0;
    case korvex::SingleInstance::Claim::NoAnswer:
        std::fprintf(stderr,
                     "error while running Korvex desktop application: another copy of Korvex is using %s and does "
                     "not answer\n",
                     qPrintable(QDir::toNativeSeparators(korvex::config::dataDir())));
        return EXIT_FAILURE;
    }
    korvex::startuptrace::mark("single-instance");
    korvex::Host host;
    auto *root = new korvex::AppRoot(&host, korvex::screenCatalogue());
    // The cache loads on its own thread, and the saved session is asked of the keychain, while the
    // typeface and the style sheet are set up and the window shows its first frame.
    root->preloadCache();
    korvex::startuptrace::mark("root-built");
    app.setWindowIcon(korvex::MainWindow::appIcon());
    korvex::assets::loadFonts();
    korvex::startuptrace::mark("fonts");
    app.setStyleSheet(korvex::assets::styleSheet());
    korvex::startuptrace::mark("style-sheet");
#if KORVEX_DEV_OVERRIDES
    if (korvex::startuptrace::isEnabled())
        new korvex::FirstFrameWatch(root);
    // End-to-end runs watch the visible status texts through this file.
    if (const QString dump = qEnvironmentVariable("KORVEX_STATUS_DUMP"); !dump.isEmpty())
        new korvex::StatusDump(root, dump);
#endif
    korvex::MainWindow window(root);
    QObject::connect(&instance, &korvex::SingleInstance::activated, &window, &korvex::MainWindow::bringToFront);
    window.show();
    korvex::startuptrace::mark("window-shown");

    const int status = app.exec();
    if (status != 0) {
        std::fprintf(stderr, "error while running Korvex desktop application: event loop ended with status %d\n",
                     status);
        return status;
    }
    return 0;
}
