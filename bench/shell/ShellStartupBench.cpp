// Start-up to an interactive workspace with a restored session and 10,000 cached answers, and the
// memory (PSS) of the real binary with the dashboard shown. Prints medians and their ratio to the
// goals (300 ms, 70 MB); asserts nothing. Run under scripts/with-test-session (keychain, X server):
//   scripts/with-test-session build/dev/bench/shell/korvex-shell-bench
#include "SandboxProcess.h"

#include "client/assets/assets.h"
#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/OfflineCache.h"
#include "data/SecureStorage.h"
#include "data/SessionStore.h"
#include "host/Host.h"
#include "shell/AppRoot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kEntries = 10000;
// An odd count, so the median is a run that really happened: the fourth of the seven sorted times.
constexpr int kRuns = 7;
constexpr double kStartGoalMs = 300;
constexpr double kMemoryGoalMb = 70;

// Sorts its own copy and returns the middle value, or 0 for an empty list.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// The same folder goes to the preparation and to every measured start, which is how a later data
// layer finds the answers that an earlier one wrote.
DataLayer::Options optionsFor(const QString &dir, const QString &baseUrl)
{
    DataLayer::Options options;
    options.dataDir = dir;
    options.baseUrl = baseUrl;
    return options;
}

// Fills the cache file with answers shaped like the lists the sync prefetches, and signs the director
// in once so that the keychain holds a session to restore.
QCoro::Task<void> prepare(DataLayer *data, test::SandboxProcess *sandbox)
{
    for (int i = 0; i < kEntries; ++i) {
        QJsonArray rows;
        for (int r = 0; r < 3; ++r)
            rows.append(QJsonObject{{u"_id"_s, QString::number(i * 10 + r)},
                                    {u"firstName"_s, u"Student"_s},
                                    {u"surname"_s, QString::number(i)},
                                    {u"classArm"_s, u"JSS 1 A"_s}});
        const QString path = u"/student"_s;
        // The page number differs for each entry, which gives every answer its own request to be
        // stored under.
        const QString key = OfflineCache::keyFor(path, {{u"page"_s, i}, {u"limit"_s, 3}});
        data->offlineCache()->put(key, QJsonObject{{u"data"_s, rows}}, path);
    }
    // Awaited so that the writing is finished before the caller lets this data layer go.
    co_await data->offlineCache()->flush();
    co_await data->sessionStore()->login(test::SandboxProcess::directorEmail(), sandbox->options().demoPassword);
}

QCoro::Task<void> prepareOnce(DataLayer *data, test::SandboxProcess *sandbox)
{
    co_await prepare(data, sandbox);
}

// Measures one start inside this process, from before the data layer is built until the workspace
// has appeared and its pending events are handled. Returns milliseconds, or -1 if the workspace
// does not come within 20 seconds. The host is shared between runs, so its construction is not in
// the figure.
double startOnce(Host *host, const QString &dir, const QString &baseUrl)
{
    // Declared before the data layer that holds its address, so it is destroyed after it.
    ManualNetworkMonitor network(true);
    QElapsedTimer clock;
    clock.start();
    DataLayer data(host, optionsFor(dir, baseUrl), &network);
    const double built = clock.nsecsElapsed() / 1e6;
    AppRoot::Services services;
    services.data = &data;
    AppRoot root(host, services);
    root.resize(1280, 800);
    const double rooted = clock.nsecsElapsed() / 1e6;
    double ms = -1;
    // Connected before show(), so a change of screen during that call is not missed. Only the
    // first arrival at the workspace is recorded, as ms is negative only until then.
    QObject::connect(&root, &AppRoot::screenChanged, &root, [&](AppRoot::Screen s) {
        if (s == AppRoot::Screen::Workspace && ms < 0)
            ms = clock.nsecsElapsed() / 1e6;
    });
    double hydrated = -1;
    // Notes the first session change seen once the cache is loaded. It only feeds the detail line
    // and stays -1 if no such change comes.
    QObject::connect(data.sessionStore(), &SessionStore::changed, &root, [&] {
        if (hydrated < 0 && root.isCacheLoaded())
            hydrated = clock.nsecsElapsed() / 1e6;
    });
    root.show();
    const double shown = clock.nsecsElapsed() / 1e6;
    if (qEnvironmentVariableIsSet("KORVEX_BENCH_DETAIL"))
        std::printf("  shown %.1f ms\n", shown);
    // An event loop rather than QTest::qWaitFor: qWaitFor sleeps 10 ms whenever the queue runs dry,
    // and the restore's keychain reads are a chain of short D-Bus round trips, each of which would
    // pay that sleep. The application itself runs a plain event loop.
    if (ms < 0) {
        // Reached only if show() did not already lead to the workspace.
        QEventLoop loop;
        // Ends the wait after 20 seconds, so a restore that never reaches the workspace cannot
        // hang the bench.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        // Slots run in the order they were connected, so the handler above has stored the time
        // before this one quits the loop. With the loop as context, the connection ends when the
        // loop does.
        QObject::connect(&root, &AppRoot::screenChanged, &loop, [&](AppRoot::Screen s) {
            if (s == AppRoot::Screen::Workspace)
                loop.quit();
        });
        loop.exec();
    }
    if (ms < 0)
        return -1;
    if (ms >= 0) {
        // Interactive: the first frame of the workspace has been drawn.
        QCoreApplication::processEvents();
        // Replaces the time of the signal with the later one, so that the drawing counts.
        ms = clock.nsecsElapsed() / 1e6;
    }
    if (qEnvironmentVariableIsSet("KORVEX_BENCH_DETAIL"))
        std::printf("  data layer %.1f ms, root %.1f ms, cache loaded and restore under way by %.1f ms, workspace at "
                    "%.1f ms\n",
                    built, rooted, hydrated, ms);
    QTest::qWait(300); // let the restore's background requests land before the stores go
    return ms;
}

// Reads the kernel's summed memory figures for the process and converts kB to MB: "Pss: 71680 kB"
// gives 70. The colon in the prefix keeps out longer names such as "Pss_Anon:". Returns -1 if the
// file cannot be opened or has no such line.
double pssMb(qint64 pid)
{
    QFile file(u"/proc/%1/smaps_rollup"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Starts the program named by KORVEX_BIN on the prepared folder, waits until its status file
// reports the workspace with student figures, and then reads its memory. Returns -1 if it does not
// start or does not get that far.
double binaryPss(const QString &dir, const QString &baseUrl)
{
    const QString dump = dir + u"/status.json"_s;
    // A status file left by the previous run would satisfy the wait below before the new process
    // has shown anything.
    QFile::remove(dump);
    QProcess app;
    // Starts from the full environment, because the program also needs the display and session bus
    // settings found there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"KORVEX_DATA_DIR"_s, dir);
    env.insert(u"KORVEX_API_BASE_URL"_s, baseUrl);
    env.insert(u"KORVEX_STATUS_DUMP"_s, dump);
    app.setProcessEnvironment(env);
    app.start(qEnvironmentVariable("KORVEX_BIN"), {});
    if (!app.waitForStarted(10000))
        return -1;
    const bool shown = QTest::qWaitFor(
        [&] {
            QFile f(dump);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            // A file caught half written does not parse and yields an empty object, so the check
            // fails and is simply tried again.
            const QJsonObject d = QJsonDocument::fromJson(f.readAll()).object();
            return d.value(u"screen"_s) == u"workspace"_s &&
                   d.value(u"dashboard"_s).toObject().value(u"students"_s).toObject().value(u"figure"_s) != u"0"_s;
        },
        20000);
    // Gives the program another second to settle before its memory is read.
    QTest::qWait(1000);
    const double mb = shown ? pssMb(app.processId()) : -1;
    // Asks the program to close first, and kills it only if it is still running after 10 seconds.
    app.terminate();
    if (!app.waitForFinished(10000))
        app.kill();
    return mb;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    test::SandboxProcess sandbox;
    if (!sandbox.start()) {
        std::fprintf(stderr, "bench: the sandbox did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    Host host;
    {
        // The enclosing block destroys this data layer before the measured ones open the same
        // folder.
        ManualNetworkMonitor network(true);
        DataLayer data(&host, optionsFor(dir.path(), sandbox.apiBaseUrl()), &network);
        QCoro::waitFor(prepareOnce(&data, &sandbox));
        QTest::qWait(300);
        std::printf("prepared: %lld cached answers, session saved\n", qlonglong(data.offlineCache()->size()));
    }

    if (qEnvironmentVariableIsSet("KORVEX_BENCH_DETAIL")) {
        // The parts before the workspace: the cache load and the keychain reads of the restore.
        ManualNetworkMonitor network(true);
        DataLayer data(&host, optionsFor(dir.path(), sandbox.apiBaseUrl()), &network);
        QElapsedTimer clock;
        clock.start();
        // Awaited by itself before the session restore, so that each gets its own time.
        QCoro::waitFor(data.offlineCache()->hydrate());
        const double hydrate = clock.nsecsElapsed() / 1e6;
        clock.restart();
        QCoro::waitFor(data.sessionStore()->initAuth());
        std::printf("  cache load %.1f ms, session restore %.1f ms\n", hydrate, clock.nsecsElapsed() / 1e6);
        QTest::qWait(300);
    }

    QList<double> starts;
    for (int i = 0; i < kRuns; ++i)
        starts.append(startOnce(&host, dir.path(), sandbox.apiBaseUrl()));
    const double start = median(starts);
    std::printf("start-up to workspace (restored session, %d cached answers): median %.1f ms over %d runs "
                "(min %.1f, max %.1f); ratio to the 300 ms goal %.2f\n",
                kEntries, start, kRuns, *std::min_element(starts.cbegin(), starts.cend()),
                *std::max_element(starts.cbegin(), starts.cend()), start / kStartGoalMs);

    // The memory part runs the real program in a real window, so it needs both the path of the
    // binary and a display.
    if (qEnvironmentVariableIsSet("KORVEX_BIN") && qEnvironmentVariableIsSet("DISPLAY")) {
        QList<double> pss;
        for (int i = 0; i < 3; ++i)
            pss.append(binaryPss(dir.path(), sandbox.apiBaseUrl()));
        const double mb = median(pss);
        std::printf("PSS of the application with the dashboard shown: median %.1f MB over 3 runs; ratio to the "
                    "70 MB goal %.2f\n",
                    mb, mb / kMemoryGoalMb);
    } else {
        std::printf("PSS: skipped (needs KORVEX_BIN and DISPLAY)\n");
    }
    // Stopped last, since the starts and the launched program above all talk to it.
    sandbox.stop();
    return 0;
}
