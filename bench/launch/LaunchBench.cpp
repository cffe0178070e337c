// The real korvex binary launched as a process on an X server, as a user starts it: a saved session to
// restore, 10,000 cached answers and the Students tab open from the last run. Measures the launch to the
// first painted workspace frame, which the development build marks in KORVEX_FIRST_FRAME_FILE once the
// workspace has painted the active tab's screen (its loading state or its data, whichever it shows
// then), together with the CPU the process had used at that mark and the milestones on the way there;
// then the launch to the first status dump with the directory's total (that dump is rewritten on a
// 100 ms timer, so this one figure holds up to 100 ms of that timer). With the page cache warm and,
// where this process may drop it, cold. Last, the memory (PSS and private, /proc/<pid>/smaps_rollup)
// of the running application. Prints medians and spreads; asserts nothing.
// bench/run-user-figures runs it under scripts/with-test-session; --launch-only skips the memory.
#include "LaunchSupport.h"
#include "RealApp.h"
#include "SandboxProcess.h"

#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/OfflineCache.h"
#include "data/SessionStore.h"
#include "host/Host.h"
#include "screens/academic-common/StudentFields.h"
#include "shell/AppRoot.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QDeadlineTimer>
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
using namespace korvex::bench;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kEntries = 10000;
constexpr int kStudents = 500;
int g_runs = 15;     // --runs=N
int g_coldRuns = 7; // --cold-runs=N
// --wrap="perf record -g -o /tmp/p.data": each launch runs under this command (profiles; the figures
// then include the wrapper's own cost).
QStringList g_wrapper;
constexpr double kStartGoalMs = 300;

// Every tab the workspace has a screen for.
const QStringList kScreens{u"students"_s, u"admission"_s,     u"assessment"_s, u"attendance"_s,
                           u"expenses"_s, u"payments"_s,      u"results"_s,    u"schoolfees"_s,
                           u"subjects"_s, u"subscriptions"_s, u"timetable"_s};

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

// The milestones the application marks on its way to the first workspace frame, in their order (a
// build may mark more; those are shown as well).
const QList<QByteArray> kMilestones{"main",       "application",  "fonts",          "style-sheet",     "root-built",
                                    "root-start", "window-shown", "window-frame",   "cache-loaded",    "session-restored",
                                    "workspace-built", "workspace-frame"};

struct Launch {
    double firstDumpMs = -1; // the first dump of any screen: the window exists and runs its event loop
    double directoryMs = -1; // the first dump with the directory's total shown
    QHash<QByteArray, Mark> marks;
};

Launch launchOnce(const QString &binary, const QString &dir, const QString &baseUrl)
{
    const QString dump = dir + u"/status.json"_s;
    const QString marksFile = dir + u"/first-frame.txt"_s;
    QFile::remove(dump);
    QFile::remove(marksFile);
    QProcess app;
    app.setProcessEnvironment(appEnvironment(dir, baseUrl, dump, marksFile));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Launch l;
    QElapsedTimer clock;
    clock.start();
    const qint64 startNs = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    if (g_wrapper.isEmpty())
        app.start(binary, {});
    else
        app.start(g_wrapper.first(), g_wrapper.mid(1) << binary);
    if (!app.waitForStarted(10000))
        return l;
    // Until the directory's total is shown and the workspace frame has been marked, in either order.
    const auto marked = [&] { return readMarks(marksFile, startNs).contains("workspace-frame"); };
    while (clock.elapsed() < 20000 && (l.directoryMs < 0 || !marked())) {
        const QJsonObject d = readDump(dump);
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (!d.isEmpty() && l.firstDumpMs < 0)
            l.firstDumpMs = now;
        if (!d.value(u"studentsTotal"_s).toString().isEmpty() && l.directoryMs < 0)
            l.directoryMs = now;
        QThread::msleep(2);
    }
    l.marks = readMarks(marksFile, startNs);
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
    for (const QString &arg : app.arguments()) {
        if (arg.startsWith(u"--runs="_s))
            g_runs = std::max(1, arg.mid(7).toInt());
        else if (arg.startsWith(u"--cold-runs="_s))
            g_coldRuns = std::max(0, arg.mid(12).toInt());
        else if (arg.startsWith(u"--wrap="_s))
            g_wrapper = QProcess::splitCommand(arg.mid(7));
    }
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
    if (!prepareDir(full, sandbox, kEntries, kScreens, u"students"_s).ok)
        return 1;

    // Cold: the page cache dropped before each launch (binary, libraries, fonts, the data files, and
    // the local service's pages as well), as after a reboot; warm: straight after a launch.
    const bool canDrop = g_coldRuns > 0 && dropPageCache();
    if (!canDrop)
        std::printf("page cache: %s: warm only\n",
                    g_coldRuns > 0 ? "cannot be dropped here (no write access to /proc/sys/vm/drop_caches)"
                                   : "no cold runs asked for");
    // KORVEX_BIN_BEFORE: an earlier build launched in turn with KORVEX_BIN, run for run, so both see
    // the same machine; its figures and the ratio of the two medians come first.
    struct Series {
        QString binary;
        QList<double> first, directory, frameCpu;
        QHash<QByteArray, QList<double>> at;
        void add(const Launch &l)
        {
            first << l.firstDumpMs;
            directory << l.directoryMs;
            for (const QByteArray &name : kMilestones)
                at[name] << l.marks.value(name).ms;
            for (auto it = l.marks.cbegin(); it != l.marks.cend(); ++it) {
                if (!kMilestones.contains(it.key()))
                    at[it.key()] << it->ms; // marks of a build that has more than these
            }
            frameCpu << l.marks.value("workspace-frame").cpuMs;
        }
    };
    const QString before = qEnvironmentVariable("KORVEX_BIN_BEFORE");
    const auto row = [](const QByteArray &what, const QList<double> &v) {
        std::printf("  %-48s %10.1f %8.1f %8.1f\n", what.constData(), median(v), *std::min_element(v.cbegin(), v.cend()),
                    *std::max_element(v.cbegin(), v.cend()));
    };
    const auto print = [&](const Series &series, const char *label) {
        std::printf("  %s (%s)\n", label, qPrintable(series.binary));
        std::printf("  %-48s %10s %8s %8s\n", "to", "median ms", "min", "max");
        QList<QByteArray> names = series.at.keys();
        std::sort(names.begin(), names.end(), [&](const QByteArray &a, const QByteArray &b) {
            return median(series.at.value(a)) < median(series.at.value(b));
        });
        for (const QByteArray &name : names)
            row("mark " + name, series.at.value(name));
        row("CPU burned by the workspace frame", series.frameCpu);
        row("first status dump (window up, any screen)", series.first);
        row("first dump with the directory's total (+timer)", series.directory);
        std::printf("  (a mark of -1 ms: the run never reached it)\n");
        std::printf("  ratio of the workspace frame's median to the %.0f ms goal: %.2f\n", kStartGoalMs,
                    median(series.at.value("workspace-frame")) / kStartGoalMs);
    };
    for (const bool cold : {false, true}) {
        if (cold && (!canDrop || g_coldRuns == 0))
            continue;
        const int runs = cold ? g_coldRuns : g_runs;
        Series now, then;
        now.binary = qEnvironmentVariable("KORVEX_BIN");
        then.binary = before;
        // The first launch after the preparation is neither.
        launchOnce(now.binary, full, sandbox.apiBaseUrl());
        for (int i = 0; i < runs; ++i) {
            // Each build goes first in every other run.
            for (const bool earlier : {i % 2 == 0, i % 2 != 0}) {
                Series &series = earlier ? then : now;
                if (series.binary.isEmpty())
                    continue;
                if (cold)
                    dropPageCache();
                series.add(launchOnce(series.binary, full, sandbox.apiBaseUrl()));
            }
        }
        std::printf("launch of the real binary, restored session, %d cached answers, Students tab, %d runs, %s page "
                    "cache:\n",
                    kEntries, runs, cold ? "COLD" : "warm");
        if (!before.isEmpty()) {
            print(then, "before");
            print(now, "now");
            std::printf("  ratio now / before of the workspace frame's median: %.2f; of the CPU by then: %.2f\n",
                        median(now.at.value("workspace-frame")) / median(then.at.value("workspace-frame")),
                        median(now.frameCpu) / median(then.frameCpu));
        } else {
            print(now, "now");
        }
        if (!cold)
            std::printf("FIGURE start-to-workspace-frame-ms %.1f (%s)\n", median(now.at.value("workspace-frame")),
                        before.isEmpty()
                            ? "no earlier build given"
                            : qPrintable(u"ratio to the earlier build %1"_s.arg(
                                  median(now.at.value("workspace-frame")) / median(then.at.value("workspace-frame")), 0,
                                  'f', 2)));
    }
    const auto forgetSession = [&] {
        if (!QStandardPaths::findExecutable(u"secret-tool"_s).isEmpty())
            QProcess::execute(u"secret-tool"_s, {u"clear"_s, u"server"_s, QString::fromLatin1(service)});
        sandbox.stop();
    };
    if (app.arguments().contains(u"--launch-only"_s)) {
        forgetSession();
        return 0;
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
    if (prepareDir(light, sandbox, 0, {u"students"_s}, u"students"_s).ok) {
        QList<double> pss, priv;
        for (int i = 0; i < 3; ++i) {
            const Footprint f = footprintOnce(light, sandbox.apiBaseUrl(), 0);
            pss << f.directory.pssMb;
            priv << f.directory.privateMb;
        }
        std::printf("  %-44s %10.1f %12.1f\n", "directory shown, no extra cached answers", median(pss), median(priv));
        std::printf("  the 10,000 cached answers add %.1f MB PSS\n", median(dirPss) - median(pss));
    }

    forgetSession();
    return 0;
}
