// Stands in for the application in the end-to-end update run. Started from an installed copy, it
// checks, downloads, verifies and installs through the real Host, then restarts through it; the copy
// it restarts into says which release it belongs to and stops. Every step is a line in the file
// named by KORVEX_UPDATE_DRIVER_LOG.
#include "host/Host.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void note(const QString &line)
{
    QFile log(qEnvironmentVariable("KORVEX_UPDATE_DRIVER_LOG"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line.toUtf8() + '\n');
}

QString installedRelease()
{
    QFile release(QCoreApplication::applicationDirPath() + u"/../share/korvex/release"_s);
    return release.open(QIODevice::ReadOnly) ? QString::fromUtf8(release.readAll()).trimmed() : u"none"_s;
}

QCoro::Task<void> update(korvex::Host *host)
{
    const korvex::UpdateCheckResult check = co_await host->checkForUpdate();
    if (!check.error.isEmpty()) {
        note(u"check-error "_s + check.error);
        QCoreApplication::exit(4);
        co_return;
    }
    if (!check.update) {
        note(u"no-update"_s);
        QCoreApplication::exit(3);
        co_return;
    }
    note(u"found "_s + check.update->version);
    auto counter = std::make_shared<qint64>(0);
    // A named function, not a lambda made inside the co_await expression: built with GCC 12, the
    // counter such a lambda holds was freed while the updater's copy still held it.
    const std::function<void(const korvex::UpdateProgress &)> onProgress = [counter](const korvex::UpdateProgress &p) {
        if (p.kind == korvex::UpdateProgress::Progress)
            *counter += p.chunkLength;
    };
    const QString error = co_await host->downloadAndInstall(*check.update, onProgress);
    if (!error.isEmpty()) {
        note(u"install-error "_s + error);
        QCoreApplication::exit(5);
        co_return;
    }
    note(u"installed %1 bytes"_s.arg(*counter));
    host->restart();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString release = installedRelease();
    note(u"started "_s + release);
    if (release != u"none"_s) {
        note(u"running "_s + release);
        return 0;
    }
    korvex::Host host;
    QTimer::singleShot(0, &app, [&host] { update(&host); });
    return app.exec();
}
