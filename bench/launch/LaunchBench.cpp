// The real korvex binary launched as a process on an X server, as a user starts it: a saved session to
// restore, 10,000 cached answers and the Students tab open from the last run. Measures the launch to the
// first status dump that shows the workspace (the application has no first-frame marker of its own; its
// development build rewrites the dump on a 100 ms timer, so each figure holds up to 100 ms of that
// timer), with the page cache warm and, where this process may drop it, cold; the CPU the process burned
// by then; and the memory (PSS and private, /proc/<pid>/smaps_rollup) of the running application.
// Prints medians; asserts nothing. bench/run-user-figures runs it under scripts/with-test-session.
#include "RealApp.h"
#include "SandboxProcess.h"

#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/OfflineCache.h"
#include "data/SessionStore.h"
#include "host/Host.h"
#include "screens/academic/StudentFields.h"
#include "shell/AppRoot.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kEntries = 10000;
constexpr int kStudents = 500;
constexpr int kRuns = 7;
constexpr int kColdRuns = 5;
constexpr double kStartGoalMs = 300;

// Every tab the workspace has a screen for.
const QStringList kScreens{u"students"_s, u"admission"_s,     u"assessment"_s, u"attendance"_s,
                           u"expenses"_s, u"payments"_s,      u"results"_s,    u"schoolfees"_s,
                           u"subjects"_s, u"subscriptions"_s, u"timetable"_s};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

QString display()
{
    const QString e2e = qEnvironmentVariable("KORVEX_E2E_DISPLAY");
    return e2e.isEmpty() ? qEnvironmentVariable("DISPLAY") : e2e;
}

bool growSchool(test::SandboxProcess &sandbox)
{
    const QString token = sandbox.signIn(test::SandboxProcess::directorEmail());
    const auto total = [&] { return sandbox.get(u"/student?limit=1"_s, token).json.toObject().value("total").toInt(); };
    const QJsonArray arms = studentfields::flattenClassGroups(sandbox.get(u"/class?limit=200"_s, token).json);
    int serial = 0;
    while (total() < kStudents) {
        const int missing = kStudents - total();
        QJsonArray rows;
        for (int i = 0; i < missing; ++i, ++serial) {
            const QJsonObject arm = arms.at(serial % arms.size()).toObject();
            rows.append(QJsonObject{{"firstName", u"Pupil%1"_s.arg(serial)},
                                    {"lastName", u"Bench"_s},
                                    {"gender", serial % 2 ? "female" : "male"},
                                    {"registrationNumber", u"LAU/2026/%1"_s.arg(serial, 5, 10, QChar(u'0'))},
                                    {"classId", arm.value("_id")},
                                    {"classCode", arm.value("code")},
                                    {"sectionName", arm.value("section").toObject().value("name")},
                                    {"address", "1 Marina"},
                                    {"city", "Lagos"},
                                    {"state", "Lagos"},
                                    {"nextOfKinFullname", "Guardian"},
                                    {"nextOfKinPhoneNumber", "08030000000"},
                                    {"nextOfKinRelationship", "Parent"}});
        }
        if (sandbox.call("POST", u"/student/bulk-create"_s, rows, token, {}, 120000).status != 201)
            return false;
    }
    return total() >= kStudents;
}

// A data directory as a returning user leaves it: `entries` cached answers shaped like the lists the
// sync prefetches, a session in the keychain, and the given tabs open with the Students tab in front.
QCoro::Task<bool> prepare(DataLayer *data, test::SandboxProcess *sandbox, int entries, QStringList tabs)
{
    for (int i = 0; i < entries; ++i) {
        QJsonArray rows;
        for (int r = 0; r < 3; ++r)
            rows.append(QJsonObject{{u"_id"_s, QString::number(i * 10 + r)},
                                    {u"firstName"_s, u"Student"_s},
                                    {u"surname"_s, QString::number(i)},
                                    {u"classArm"_s, u"JSS 1 A"_s}});
        const QString path = u"/cached-list"_s;
        const QString key = OfflineCache::keyFor(path, {{u"page"_s, i}, {u"limit"_s, 3}});
        data->offlineCache()->put(key, QJsonObject{{u"data"_s, rows}}, path);
    }
    co_await data->offlineCache()->flush();
    const LoginResult login =
        co_await data->sessionStore()->login(test::SandboxProcess::directorEmail(), sandbox->options().demoPassword);
    if (!login.ok() || !data->sessionStore()->state().user)
        co_return false;
    TabStore store(data->localStorage());
    store.claimFor(AppRoot::userKey(*data->sessionStore()->state().user));
    for (const QString &tab : tabs)
        store.openTab(tab);
    store.setActiveTab(u"students"_s);
    co_return true;
}

bool prepareDir(const QString &dir, test::SandboxProcess &sandbox, int entries, const QStringList &tabs)
{
    Host host;
    ManualNetworkMonitor network(true);
    DataLayer::Options options;
    options.dataDir = dir;
    options.baseUrl = sandbox.apiBaseUrl();
    DataLayer data(&host, options, &network);
    const bool ok = QCoro::waitFor(prepare(&data, &sandbox, entries, tabs));
    QTest::qWait(500); // the session's and the tabs' writes reach the disk
    std::printf("prepared %s: %lld cached answers, %lld tabs, session %s\n", qPrintable(dir),
                qlonglong(data.offlineCache()->size()), qlonglong(tabs.size()), ok ? "saved" : "NOT saved");
    return ok;
}

// Writes back and drops the kernel's page cache; false where this process may not.
bool dropPageCache()
{
    ::sync();
    QFile file(u"/proc/sys/vm/drop_caches"_s);
    return file.open(QIODevice::WriteOnly) && file.write("3\n") == 2 && file.flush();
}

QJsonObject readDump(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// CPU time (user + system) the process has used, in ms.
double cpuMs(qint64 pid)
{
    QFile file(u"/proc/%1/stat"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct Memory {
    double pssMb = -1;
    double privateMb = -1;
};

Memory memoryOf(qint64 pid)
{
    QFile file(u"/proc/%1/smaps_rollup"_s.arg(pid));
    Memory m;
    if (!file.open(QIODevice::ReadOnly))
        return m;
    double priv = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const double kb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble();
        if (line.startsWith("Pss:"))
            m.pssMb = kb / 1024.0;
        else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            priv += kb;
    }
    m.privateMb = priv / 1024.0;
    return m;
}

QProcessEnvironment appEnvironment(const QString &dir, const QString &baseUrl, const QString &dump)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display());
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"KORVEX_DATA_DIR"_s, dir);
    env.insert(u"KORVEX_API_BASE_URL"_s, baseUrl);
    env.insert(u"KORVEX_STATUS_DUMP"_s, dump);
    return env;
}

struct Launch {
    double firstDumpMs = -1; // the first dump of any screen: the window exists and runs its event loop
    double workspaceMs = -1; // the first dump that shows the workspace
    double directoryMs = -1; // the first dump with the directory's total shown
    double cpuAtWorkspaceMs = -1;
};

Launch launchOnce(const QString &dir, const QString &baseUrl)
{
    const QString dump = dir + u"/status.json"_s;
    QFile::remove(dump);
    QProcess app;
    app.setProcessEnvironment(appEnvironment(dir, baseUrl, dump));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Launch l;
    QElapsedTimer clock;
    clock.start();
    app.start(qEnvironmentVariable("KORVEX_BIN"), {});
    if (!app.waitForStarted(10000))
        return l;
    while (clock.elapsed() < 20000 && l.directoryMs < 0) {
        const QJsonObject d = readDump(dump);
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (!d.isEmpty() && l.firstDumpMs < 0)
            l.firstDumpMs = now;
        if (d.value(u"screen"_s) == u"workspace"_s && l.workspaceMs < 0) {
            l.workspaceMs = now;
            l.cpuAtWorkspaceMs = cpuMs(app.processId());
        }
        if (!d.value(u"studentsTotal"_s).toString().isEmpty())
            l.directoryMs = now;
        QThread::msleep(2);
    }
    QThread::msleep(500);
    app.terminate();
    if (!app.waitForFinished(10000))
        app.kill();
    return l;
}

// Memory of the launched application: with the restored directory shown, then after every other
// screen has been opened once (Ctrl+Tab through the open tabs, back to the directory).
struct Footprint {
    Memory directory;
    Memory everyScreen;
    qsizetype screensVisited = 0;
};

Footprint footprintOnce(const QString &dir, const QString &baseUrl, int tabs)
{
    Footprint f;
    test::RealApp app;
    const QString dump = dir + u"/status.json"_s;
    QFile::remove(dump);
    if (!app.start(dir, baseUrl, 30000, dump))
        return f;
    if (!app.waitForDump([](const QJsonObject &d) { return !d.value(u"studentsTotal"_s).toString().isEmpty(); }))
        return f;
    QTest::qWait(2000); // the restore's requests and the first sync settle
    QString pid;
    app.xdotool({u"search"_s, u"--sync"_s, u"--name"_s, u"Korvex - School Management System"_s, u"getwindowpid"_s},
                &pid);
    const qint64 id = pid.section(u'\n', 0, 0).toLongLong();
    f.directory = memoryOf(id);
    if (tabs > 1 && app.focusMainWindow()) {
        for (int i = 0; i < tabs; ++i) {
            app.key(u"ctrl+Tab"_s);
            QTest::qWait(1500);
            // Away from the directory, its total is no longer shown: the press opened another tab.
            if (i + 1 < tabs && app.dump().value(u"studentsTotal"_s).toString().isEmpty())
                ++f.screensVisited;
        }
        if (app.dump().value(u"studentsTotal"_s).toString().isEmpty())
            std::printf("  the last Ctrl+Tab did not come back to the directory\n");
        QTest::qWait(1000);
        f.everyScreen = memoryOf(id);
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // A keychain entry of its own, so that the bench never restores or replaces another run's session.
    const QByteArray service =
        "com.korvex.desktop.bench-launch-" + QByteArray::number(QCoreApplication::applicationPid());
    qputenv("KORVEX_KEYCHAIN_SERVICE", service);
    QApplication app(argc, argv);
    if (qEnvironmentVariable("KORVEX_BIN").isEmpty() || display().isEmpty()) {
        std::fprintf(stderr, "bench: needs KORVEX_BIN and an X display (run under scripts/with-test-session)\n");
        return 1;
    }
    test::SandboxProcess sandbox;
    if (!sandbox.start() || !growSchool(sandbox)) {
        std::fprintf(stderr, "bench: the sandbox did not start with %d students\n", kStudents);
        return 1;
    }
    QTemporaryDir root;
    const QString full = root.filePath(u"full"_s);
    if (!prepareDir(full, sandbox, kEntries, kScreens))
        return 1;

    // Cold: the page cache dropped before each launch (binary, libraries, fonts, the data files, and
    // the local service's pages as well), as after a reboot; warm: straight after a launch.
    const bool canDrop = dropPageCache();
    if (!canDrop)
        std::printf("page cache: cannot be dropped here (no write access to /proc/sys/vm/drop_caches): warm only\n");
    for (const bool cold : {false, true}) {
        if (cold && !canDrop)
            continue;
        const int runs = cold ? kColdRuns : kRuns;
        QList<double> first, workspace, directory, cpu;
        launchOnce(full, sandbox.apiBaseUrl()); // the first launch after the preparation is neither
        for (int i = 0; i < runs; ++i) {
            if (cold)
                dropPageCache();
            const Launch l = launchOnce(full, sandbox.apiBaseUrl());
            first << l.firstDumpMs;
            workspace << l.workspaceMs;
            directory << l.directoryMs;
            cpu << l.cpuAtWorkspaceMs;
        }
        std::printf("launch of the real binary, restored session, %d cached answers, Students tab, %d runs, %s page "
                    "cache:\n",
                    kEntries, runs, cold ? "COLD" : "warm");
        std::printf("  %-44s %10s %8s %8s\n", "to", "median ms", "min", "max");
        const auto row = [](const char *what, const QList<double> &v) {
            std::printf("  %-44s %10.1f %8.1f %8.1f\n", what, median(v), *std::min_element(v.cbegin(), v.cend()),
                        *std::max_element(v.cbegin(), v.cend()));
        };
        row("first status dump (window up, any screen)", first);
        row("first dump showing the workspace", workspace);
        row("first dump with the directory's total", directory);
        row("CPU burned by the workspace dump", cpu);
        std::printf("  ratio of the workspace median to the %.0f ms goal: %.2f\n", kStartGoalMs,
                    median(workspace) / kStartGoalMs);
    }

    QList<double> dirPss, dirPriv, allPss, allPriv;
    qsizetype visited = 0;
    for (int i = 0; i < 3; ++i) {
        // The dashboard tab every workspace keeps, then the screens' tabs: one more press is back home.
        const Footprint f = footprintOnce(full, sandbox.apiBaseUrl(), int(kScreens.size()) + 1);
        dirPss << f.directory.pssMb;
        dirPriv << f.directory.privateMb;
        allPss << f.everyScreen.pssMb;
        allPriv << f.everyScreen.privateMb;
        visited = f.screensVisited;
    }
    std::printf("memory of the launched application, %d-student directory shown, %d cached answers, 3 runs:\n",
                kStudents, kEntries);
    std::printf("  %-44s %10s %12s\n", "state", "PSS MB", "private MB");
    std::printf("  %-44s %10.1f %12.1f\n", "directory shown (restored)", median(dirPss), median(dirPriv));
    const QString everyScreen =
        u"after every screen opened once (%1 of %2 other tabs)"_s.arg(visited).arg(kScreens.size());
    std::printf("  %-52s %10.1f %12.1f\n", qPrintable(everyScreen), median(allPss), median(allPriv));
    std::printf("  ratio of the directory's PSS to the 60 MB goal: %.2f\n", median(dirPss) / 60.0);

    // The same directory from a data directory without the 10,000 answers: what the cache itself costs.
    const QString light = root.filePath(u"light"_s);
    if (prepareDir(light, sandbox, 0, {u"students"_s})) {
        QList<double> pss, priv;
        for (int i = 0; i < 3; ++i) {
            const Footprint f = footprintOnce(light, sandbox.apiBaseUrl(), 0);
            pss << f.directory.pssMb;
            priv << f.directory.privateMb;
        }
        std::printf("  %-44s %10.1f %12.1f\n", "directory shown, no extra cached answers", median(pss), median(priv));
        std::printf("  the 10,000 cached answers add %.1f MB PSS\n", median(dirPss) - median(pss));
    }

    if (!QStandardPaths::findExecutable(u"secret-tool"_s).isEmpty())
        QProcess::execute(u"secret-tool"_s, {u"clear"_s, u"server"_s, QString::fromLatin1(service)});
    sandbox.stop();
    return 0;
}
