// A second process of the data layer for the integration tests:
//   korvex-data-probe restore <dataDir> <baseUrl> <keychainService>
//       restores the session and prints {"authenticated", "name", "hasRefreshToken", "cached"}.
//   korvex-data-probe writer <dataDir> <baseUrl> <token> <namePrefix>
//       replays the queue, then creates sections <namePrefix>-<n> one after another for ever,
//       printing "ACK <name> <pending|sent>" once run has answered. The test kills it at will.
//   korvex-data-probe replayer <dataDir> <baseUrl> <token>
//       replays what the writer's user queued, printing "ANSWERED <name>" for each accepted write,
//       then "DONE". The test kills it mid-way.
//   korvex-data-probe filler <dataDir> <unreachableBaseUrl> <fileSizeLimit> <count>
//       limits the size of every file it writes (as a full disk would), queues <count> writes of a
//       few kilobytes each, printing "ACK <name> pending" or "REFUSED <name> <code> <message>".
#include "IsolatedHost.h"

#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SessionStore.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

#include <csignal>
#include <sys/resource.h>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<void> restore(DataLayer *layer)
{
    co_await layer->offlineCache()->hydrate();
    co_await layer->sessionStore()->initAuth();
    const SessionStore::State &s = layer->sessionStore()->state();
    QJsonObject out;
    out.insert(u"authenticated"_s, s.isAuthenticated);
    out.insert(u"name"_s, s.user ? s.user->value(u"name"_s) : QJsonValue());
    out.insert(u"hasRefreshToken"_s, s.refreshToken.has_value());
    out.insert(u"cached"_s, int(layer->offlineCache()->size()));
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

QCoro::Task<void> write(DataLayer *layer, QString token, QString prefix)
{
    co_await layer->sessionStore()->setTokens(token, token);
    // Every round is the same user: what an earlier round queued is theirs to replay.
    layer->mutationQueue()->setOwner(QueueOwner{u"probe-writer"_s, u"writer@school.test"_s, u"Writer"_s});
    co_await layer->mutationQueue()->processQueue();
    for (int n = 0;; ++n) {
        const QString name = u"%1-%2"_s.arg(prefix).arg(n);
        MutationDescriptor d;
        d.feature = u"general"_s;
        d.operation = u"CREATE"_s;
        d.method = u"POST"_s;
        d.path = u"/section/create"_s;
        QJsonObject body;
        body.insert(u"name"_s, name);
        d.payload = body;
        const RunResult r = co_await layer->mutationQueue()->run(d);
        if (r.ok()) {
            std::printf("ACK %s %s\n", qPrintable(name), r.outcome().pending ? "pending" : "sent");
            std::fflush(stdout);
        }
        if (n % 4 == 3)
            co_await layer->mutationQueue()->processQueue();
    }
}

QCoro::Task<void> replay(DataLayer *layer, QString token)
{
    co_await layer->sessionStore()->setTokens(token, token);
    layer->mutationQueue()->setOwner(QueueOwner{u"probe-writer"_s, u"writer@school.test"_s, u"Writer"_s});
    QObject::connect(layer->mutationQueue(), &MutationQueue::replayAnswered, [](const QueuedMutation &entry) {
        std::printf("ANSWERED %s\n", qPrintable(entry.descriptor.payload.value_or(QJsonValue()).toObject().value(u"name"_s).toString()));
        std::fflush(stdout);
    });
    co_await layer->mutationQueue()->processQueue();
    std::printf("DONE\n");
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

QCoro::Task<void> fill(DataLayer *layer, int count)
{
    for (int n = 0; n < count; ++n) {
        const QString name = u"filler-%1"_s.arg(n);
        MutationDescriptor d;
        d.feature = u"general"_s;
        d.operation = u"CREATE"_s;
        d.method = u"POST"_s;
        d.path = u"/section/create"_s;
        d.payload = QJsonObject{{u"name"_s, name}, {u"note"_s, QString(2048, QLatin1Char('n'))}};
        const RunResult r = co_await layer->mutationQueue()->run(d);
        if (r.ok())
            std::printf("ACK %s %s\n", qPrintable(name), r.outcome().pending ? "pending" : "sent");
        else
            std::printf("REFUSED %s %s %s\n", qPrintable(name), qPrintable(r.error().code), qPrintable(r.error().message));
        std::fflush(stdout);
    }
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5)
        return 2;
    DataLayer::Options o;
    o.dataDir = a[2];
    o.baseUrl = a[3];
    o.apiTimeoutMs = 3000;
    ManualNetworkMonitor monitor(true);
    if (a[1] == u"restore"_s) {
        test::IsolatedHost host(a[4]);
        DataLayer layer(&host, o, &monitor);
        QTimer::singleShot(0, &app, [&] { restore(&layer); });
        return app.exec();
    }
    if (a[1] == u"writer"_s && a.size() >= 6) {
        DataLayer layer(nullptr, o, &monitor);
        QTimer::singleShot(0, &app, [&] { write(&layer, a[4], a[5]); });
        return app.exec();
    }
    if (a[1] == u"replayer"_s && a.size() >= 5) {
        DataLayer layer(nullptr, o, &monitor);
        QTimer::singleShot(0, &app, [&] { replay(&layer, a[4]); });
        return app.exec();
    }
    if (a[1] == u"filler"_s && a.size() >= 6) {
        DataLayer layer(nullptr, o, &monitor);
        // A write past the limit fails with EFBIG instead of killing the process, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t(a[4].toLongLong());
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        QTimer::singleShot(0, &app, [&] { fill(&layer, a[5].toInt()); });
        return app.exec();
    }
    return 2;
}
