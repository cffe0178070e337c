/*
 * Puts a local HTTP service together and takes it down again. start builds the parts in dependency
 * order, from the store through the tokens, the optional controls and the routes to the listeners,
 * and stops at the first failure. printBanner reads the API listener, so it needs a start that
 * succeeded. The destructor closes the listeners first, and the other members then go in reverse
 * order of declaration.
 */
#include "SandboxApp.h"

#include "core/Secrets.h"
#include "routes/Routes.h"
#include "seed/DemoAccounts.h"
#include "seed/DemoSeed.h"

#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace korvex::sandbox {

SandboxApp::SandboxApp(SandboxOptions options) : m_options(std::move(options))
{
}

SandboxApp::~SandboxApp()
{
    // Listeners go first so that no request reaches a half-destroyed service.
    m_controlEndpoint.reset();
    // The control handler dereferences m_apiEndpoint, so this listener goes second.
    m_apiEndpoint.reset();
}

bool SandboxApp::openStore(QString *error)
{
    QString file = m_options.dataFile;
    if (file.isEmpty()) {
        m_tempDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvex-sandbox-XXXXXX"));
        if (!m_tempDir->isValid()) {
            *error = QStringLiteral("cannot create a temporary directory");
            return false;
        }
        // m_tempDir is declared before m_store, so the store is destroyed before the directory and
        // this file are removed.
        file = m_tempDir->filePath(QStringLiteral("sandbox.sqlite"));
    }
    if (!m_store.open(file, error))
        return false;
    if (m_options.seed == QLatin1String("demo"))
        return DemoSeed(m_store, m_options.demoPassword, m_options.students).run(error);
    return true;
}

bool SandboxApp::start(QString *error)
{
    if (!secrets::init()) {
        *error = QStringLiteral("libsodium failed to start");
        return false;
    }
    if (!openStore(error))
        return false;
    m_tokens = std::make_unique<TokenStore>(m_store, m_options.tokenTtlSeconds);
    // A negative control port means no test controls; m_controls then stays null, and the later
    // steps test for that.
    if (m_options.controlPort >= 0)
        m_controls = std::make_unique<Controls>();
    if (m_controls)
        m_controls->setStore(&m_store);
    m_services = std::make_unique<Services>(Services{m_store, *m_tokens, m_options});
    m_api = std::make_unique<ApiService>(*m_services, m_controls.get());
    // Routes are in place before the listener opens, so the first request already finds them.
    addAllRoutes(m_api->router(), *m_services);

    m_apiEndpoint = std::make_unique<HttpEndpoint>([this](const HttpExchange &ex) { m_api->handle(ex); });
    if (!m_apiEndpoint->listenOn(m_options.port)) {
        *error =
            QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(m_options.port).arg(m_apiEndpoint->errorString());
        return false;
    }
    if (m_controls) {
        m_controlEndpoint = std::make_unique<HttpEndpoint>(
            [this](const HttpExchange &ex) { ex.respond(m_controls->handle(ex.request(), *m_apiEndpoint)); });
        if (!m_controlEndpoint->listenOn(quint16(m_options.controlPort))) {
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                         .arg(m_options.controlPort)
                         .arg(m_controlEndpoint->errorString());
            return false;
        }
    }
    return true;
}

void SandboxApp::printBanner() const
{
    QTextStream out(stdout);
    // The port comes from the listener, not from the options.
    out << "api http://127.0.0.1:" << m_apiEndpoint->port() << "/api/v1\n";
    if (m_controlEndpoint)
        out << "control http://127.0.0.1:" << m_controlEndpoint->port() << "\n";
    if (m_options.seed == QLatin1String("demo")) {
        out << "\nDemo sign-in details (password for every account: " << m_options.demoPassword << ")\n";
        // A negative width pads on the right: "Role" gets 12 spaces to fill 16 columns.
        out << QStringLiteral("  %1  %2  %3\n")
                   .arg(QStringLiteral("Role"), -16)
                   .arg(QStringLiteral("E-mail"), -40)
                   .arg(QStringLiteral("Note"));
        for (const DemoAccount &a : demoAccounts()) {
            QString note;
            // When both notes apply, the password note wins.
            if (a.mustChangePassword)
                note = QStringLiteral("must change the password at first sign-in");
            else if (a.branchSchool)
                note = QStringLiteral("Lekki Campus");
            out << QStringLiteral("  %1  %2  %3\n").arg(a.staffType, -16).arg(a.email, -40).arg(note);
        }
    }
    // The stream empties into stdout's own buffer, and fflush then passes it on, so a reader on a
    // pipe sees the banner at once.
    out.flush();
    std::fflush(stdout);
}

} // namespace korvex::sandbox
