/*
 * Starts the sandbox as a command-line process: it parses and checks the options, starts the
 * service and runs the event loop until a termination request ends it. parseOptions() fills a
 * SandboxOptions that already holds defaults, and main() passes it on only if every check passed.
 * Failures go to standard error, with exit code 2 for bad options and 1 for a failed start.
 */
#include "SandboxApp.h"
#include "SignalWatcher.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using korvex::sandbox::SandboxApp;
using korvex::sandbox::SandboxOptions;

namespace {

// Returns false with a message in `error` at the first bad value; `o` may then be partly filled
// and is not to be used.
bool parseOptions(const QCoreApplication &app, SandboxOptions *o, QString *error)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Local school service for the Korvex demo and tests"));
    p.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("API port (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption control(QStringLiteral("control-port"),
                                     QStringLiteral("Port of the test controls (0: any free port)."),
                                     QStringLiteral("port"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("SQLite file (default: a temporary one)."),
                                  QStringLiteral("file"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed an empty store: demo."),
                                  QStringLiteral("name"));
    const QCommandLineOption students(
        QStringLiteral("students"),
        QStringLiteral("With --seed demo on an empty file: grow the school to N students, spread over every arm "
                       "and four campuses' registration prefixes."),
        QStringLiteral("N"), QStringLiteral("0"));
    // The defaults for the password and the token lifetime are taken from the struct, so they are
    // defined in one place.
    const QCommandLineOption password(QStringLiteral("demo-password"), QStringLiteral("Password of the demo accounts."),
                                      QStringLiteral("password"), o->demoPassword);
    const QCommandLineOption ttl(QStringLiteral("token-ttl"), QStringLiteral("Access token lifetime in seconds."),
                                 QStringLiteral("seconds"), QString::number(o->tokenTtlSeconds));
    p.addOptions({port, control, data, seed, students, password, ttl});
    // process() itself handles --help and unknown options by printing and ending the program, so
    // only bad values are left to check below.
    p.process(app);

    bool ok = false;
    const uint portValue = p.value(port).toUInt(&ok);
    // toUInt() clears ok for text such as "abc" or "-1". The range check must come before the cast
    // to quint16, which would turn 65536 into 0, the value for any free port.
    if (!ok || portValue > 65535) {
        *error = QStringLiteral("--port needs a number from 0 to 65535");
        return false;
    }
    o->port = quint16(portValue);
    // Without the option controlPort keeps -1, meaning no controls, which differs from 0, meaning
    // any free port.
    if (p.isSet(control)) {
        const uint c = p.value(control).toUInt(&ok);
        if (!ok || c > 65535) {
            *error = QStringLiteral("--control-port needs a number from 0 to 65535");
            return false;
        }
        o->controlPort = int(c);
    }
    o->dataFile = p.value(data);
    o->seed = p.value(seed);
    if (!o->seed.isEmpty() && o->seed != QLatin1String("demo")) {
        *error = QStringLiteral("--seed knows only: demo");
        return false;
    }
    o->students = p.value(students).toInt(&ok);
    if (!ok || o->students < 0 || o->students > 200000) {
        *error = QStringLiteral("--students needs a number from 0 to 200000");
        return false;
    }
    // By now the seed is either empty or "demo", so testing for empty is enough.
    if (o->students > 0 && o->seed.isEmpty()) {
        *error = QStringLiteral("--students needs --seed demo");
        return false;
    }
    o->demoPassword = p.value(password);
    if (o->demoPassword.isEmpty()) {
        *error = QStringLiteral("--demo-password must not be empty");
        return false;
    }
    o->tokenTtlSeconds = p.value(ttl).toInt(&ok);
    if (!ok || o->tokenTtlSeconds < 1) {
        *error = QStringLiteral("--token-ttl needs a positive number of seconds");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The application object comes first because the parser reads its arguments from it and the
    // event loop needs it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvex-sandbox"));
    SandboxOptions options;
    QString error;
    if (!parseOptions(app, &options, &error)) {
        std::fprintf(stderr, "korvex-sandbox: %s\n", qPrintable(error));
        return 2;
    }
    korvex::sandbox::SignalWatcher watcher;
    // Quitting the loop instead of ending the process lets exec() return, so the sandbox is
    // destroyed normally, before the watcher and the application object declared above it.
    QObject::connect(&watcher, &korvex::sandbox::SignalWatcher::terminationRequested, &app,
                     [] { QCoreApplication::quit(); });
    SandboxApp sandbox(options);
    if (!sandbox.start(&error)) {
        std::fprintf(stderr, "korvex-sandbox: %s\n", qPrintable(error));
        return 1;
    }
    sandbox.printBanner();
    return app.exec();
}
