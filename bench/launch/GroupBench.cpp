// Figures of a school group, with the real korvex binary launched on an X server as a user starts it:
//   memory   the directory of a large school shown (restored session, Students tab in front, read from
//            the local service), against the demonstration school alone: PSS and what each student adds;
//   group    a group of 20,000 students with the whole directory on this computer and the service out
//            of reach: the launched application on its dashboard, Ctrl+Tab to the Students tab, and the
//            time from that key to the directory's first painted rows; then the memory;
//   sign-in  a new computer's first sign-in to a 2,300-student school, typed into the sign-in screen:
//            the time from Return until every list the sync prefetches is in the offline copy on disk,
//            and the size of that copy.
// With KORVEX_BIN_BEFORE, an earlier build is launched in turn with KORVEX_BIN, run for run, and the
// ratio of the medians is printed. Medians with their spread; asserts nothing.
//   korvex-bench-group [--runs=N] [--only=memory,group,sign-in] [--students=N] [--group=N] [--school=N]
//                      [--wrap="env LD_PRELOAD=… DUMP_HEAPTRACK_OUTPUT=…"]
// bench/run-user-figures runs it under scripts/with-test-session.
#include "LaunchSupport.h"
#include "SandboxProcess.h"

#include "data/LocalStorage.h"
#include "data/OfflineCache.h"
#include "data/SyncService.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace korvex;
using namespace korvex::bench;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kDemoStudents = 319; // the demonstration school's own
int g_runs = 5;
QByteArray g_service;
// A command the application is started under (a heap profiler), from --wrap; it must exec the
// application, so that the process measured is the application itself.
QStringList g_wrapper;

struct Binary {
    QString label;
    QString path;
};

QList<Binary> binaries()
{
    QList<Binary> out;
    if (const QString before = qEnvironmentVariable("KORVEX_BIN_BEFORE"); !before.isEmpty())
        out.append({u"before"_s, before});
    out.append({u"now"_s, qEnvironmentVariable("KORVEX_BIN")});
    return out;
}

// "median (min-max)".
QByteArray spread(const QList<double> &v, int decimals = 1)
{
    return QByteArray::number(median(v), 'f', decimals) + " (" + QByteArray::number(minOf(v), 'f', decimals) + "-" +
           QByteArray::number(maxOf(v), 'f', decimals) + ")";
}

// Each build goes first in every other run, so both meet the same machine.
template <typename Run> void alternate(const QList<Binary> &builds, int runs, Run run)
{
    for (int i = 0; i < runs; ++i) {
        for (qsizetype k = 0; k < builds.size(); ++k)
            run(builds.at(i % 2 ? builds.size() - 1 - k : k));
    }
}

bool startSandbox(test::SandboxProcess &sandbox, int students)
{
    test::SandboxProcess::Options o;
    if (students > kDemoStudents)
        o.extraArgs = QStringList{u"--students"_s, QString::number(students)};
    if (!sandbox.start(o)) {
        std::fprintf(stderr, "bench: the sandbox did not start with %d students\n", students);
        return false;
    }
    return true;
}

void setActiveTab(const QString &dir, const QString &tab)
{
    LocalStorage local(dir + u"/local-storage.sqlite"_s);
    TabStore store(&local);
    store.setActiveTab(tab);
}

QString totalText(int students)
{
    return u"%1 Total"_s.arg(students);
}

// ---- memory ---------------------------------------------------------------------------------------

struct Footprint {
    QList<double> pss, priv, palettePss;
};

// The restored directory of `students` read from the service and shown, the application quiet again.
void directoryFootprint(const QList<Binary> &builds, int students, QHash<QString, Footprint> *out)
{
    test::SandboxProcess sandbox;
    if (!startSandbox(sandbox, students))
        return;
    QTemporaryDir root;
    const QString dir = root.filePath(u"app"_s);
    if (!prepareDir(dir, sandbox, 0, {u"students"_s}, u"students"_s).ok)
        return;
    alternate(builds, g_runs, [&](const Binary &b) {
        LaunchedApp app(b.path, dir, sandbox.apiBaseUrl(), g_wrapper);
        if (!app.start() ||
            !app.waitFor([&] { return app.dump().value(u"studentsTotal"_s).toString() == totalText(students); },
                         120000)) {
            std::printf("  %s: the directory of %d students was not shown\n", qPrintable(b.label), students);
            return;
        }
        if (!waitIdle(app.pid(), 30000))
            std::printf("  %s: the application did not go quiet within 30 s\n", qPrintable(b.label));
        const Memory m = memoryOf(app.pid());
        (*out)[b.label].pss << m.pssMb;
        (*out)[b.label].priv << m.privateMb;
        // The command palette opened once (it reads every list on the device) and closed again.
        if (!app.focusWindow() || !app.key(u"ctrl+k"_s) ||
            !app.waitFor([&] { return app.dump().value(u"paletteRecords"_s).toInt() >= students; }, 30000)) {
            std::printf("  %s: the command palette did not open\n", qPrintable(b.label));
            return;
        }
        app.key(u"Escape"_s);
        waitIdle(app.pid(), 30000);
        (*out)[b.label].palettePss << memoryOf(app.pid()).pssMb;
    });
}

void memoryFigures(int students)
{
    const QList<Binary> builds = binaries();
    QHash<QString, Footprint> demo, large;
    directoryFootprint(builds, kDemoStudents, &demo);
    directoryFootprint(builds, students, &large);
    std::printf("memory of the launched application, restored session, Students tab shown, read from the local "
                "service, quiet again; %d runs per build:\n",
                g_runs);
    std::printf("  %-7s %-38s %-38s %s\n", "build", "PSS MB, demo school (319 students)",
                qPrintable(u"PSS MB, %1 students"_s.arg(students)), "per further student");
    for (const Binary &b : builds) {
        const double per = (median(large[b.label].pss) - median(demo[b.label].pss)) * 1024.0 / (students - kDemoStudents);
        std::printf("  %-7s %-38s %-38s %.2f KB\n", qPrintable(b.label), spread(demo[b.label].pss).constData(),
                    spread(large[b.label].pss).constData(), per);
        std::printf("  %-7s private MB: %s and %s\n", "", spread(demo[b.label].priv).constData(),
                    spread(large[b.label].priv).constData());
        std::printf("  %-7s PSS MB after the palette opened once: %s and %s\n", "",
                    spread(demo[b.label].palettePss).constData(), spread(large[b.label].palettePss).constData());
    }
    if (builds.size() == 2)
        std::printf("  ratio now / before of the %d-student PSS: %.2f\n", students,
                    median(large[u"now"_s].pss) / median(large[u"before"_s].pss));
    std::printf("FIGURE memory-%d-students-pss-mb %.1f goal<45\n", students, median(large[u"now"_s].pss));
    std::printf("FIGURE memory-per-student-kb %.2f\n",
                (median(large[u"now"_s].pss) - median(demo[u"now"_s].pss)) * 1024.0 / (students - kDemoStudents));
}

// ---- group ----------------------------------------------------------------------------------------

void groupFigures(int students)
{
    test::SandboxProcess sandbox;
    if (!startSandbox(sandbox, students))
        return;
    QTemporaryDir root;
    const QString dir = root.filePath(u"app"_s);
    const Prepared prepared = prepareDir(dir, sandbox, 0, {u"students"_s}, TabStore::kDashboard, true);
    if (!prepared.ok || prepared.directoryStudents != students)
        return;
    const QList<Binary> builds = binaries();
    struct Series {
        QList<double> keyToRows, keyToDump, pss, priv, onlinePss, palettePss;
    };
    QHash<QString, Series> series;
    sandbox.down(); // from here on the service cannot be reached
    alternate(builds, g_runs, [&](const Binary &b) {
        setActiveTab(dir, TabStore::kDashboard);
        LaunchedApp app(b.path, dir, sandbox.apiBaseUrl(), g_wrapper);
        if (!app.start() || !app.waitFor([&] { return app.dump().value(u"screen"_s) == u"workspace"_s; }, 30000)) {
            std::printf("  %s: the workspace did not open\n", qPrintable(b.label));
            return;
        }
        waitIdle(app.pid(), 30000);
        if (!app.focusWindow()) {
            std::printf("  %s: no window to send keys to\n", qPrintable(b.label));
            return;
        }
        const qint64 pressed = nowNs();
        app.key(u"ctrl+Tab"_s);
        double dumpMs = -1;
        // The directory's total in the status dump (rewritten on a 100 ms timer: both builds have it),
        // and the mark of its first painted rows (builds that make it).
        app.waitFor(
            [&] {
                if (dumpMs < 0 && app.dump().value(u"studentsTotal"_s).toString() == totalText(students))
                    dumpMs = double(nowNs() - pressed) / 1e6;
                return dumpMs >= 0 && (app.markNs("directory-shown") > 0 || b.label == u"before"_s);
            },
            60000);
        Series &s = series[b.label];
        s.keyToDump << dumpMs;
        if (const qint64 shown = app.markNs("directory-shown"); shown > 0)
            s.keyToRows << double(shown - pressed) / 1e6;
        waitIdle(app.pid(), 30000);
        const Memory m = memoryOf(app.pid());
        s.pss << m.pssMb;
        s.priv << m.privateMb;
        // The command palette opened once (it reads every list on the device) and closed again.
        app.key(u"ctrl+k"_s);
        if (app.waitFor([&] { return app.dump().value(u"paletteRecords"_s).toInt() >= students; }, 60000)) {
            app.key(u"Escape"_s);
            waitIdle(app.pid(), 30000);
            s.palettePss << memoryOf(app.pid()).pssMb;
        }
    });
    // Online: the directory read from the service, every page, and stored again.
    sandbox.up();
    alternate(builds, std::max(1, g_runs / 2), [&](const Binary &b) {
        setActiveTab(dir, u"students"_s);
        LaunchedApp app(b.path, dir, sandbox.apiBaseUrl(), g_wrapper);
        if (!app.start() ||
            !app.waitFor([&] { return app.dump().value(u"studentsTotal"_s).toString() == totalText(students); },
                         120000))
            return;
        waitIdle(app.pid(), 30000);
        series[b.label].onlinePss << memoryOf(app.pid()).pssMb;
    });
    std::printf("a group of %d students across campuses, the whole directory on this computer, the service out of "
                "reach; the launched application on its dashboard, Ctrl+Tab to the Students tab; %d runs per "
                "build:\n",
                students, g_runs);
    for (const Binary &b : builds) {
        const Series &s = series[b.label];
        std::printf("  %s (%s)\n", qPrintable(b.label), qPrintable(b.path));
        if (!s.keyToRows.isEmpty())
            std::printf("    key to the directory's first painted rows:     %s ms\n", spread(s.keyToRows).constData());
        std::printf("    key to its total in the status dump (+timer):  %s ms\n", spread(s.keyToDump).constData());
        std::printf("    PSS with the directory shown, offline:         %s MB (private %s MB)\n",
                    spread(s.pss).constData(), spread(s.priv).constData());
        std::printf("    PSS with the directory read online:            %s MB\n", spread(s.onlinePss).constData());
        std::printf("    PSS offline after the palette opened once:     %s MB\n", spread(s.palettePss).constData());
    }
    if (builds.size() == 2) {
        std::printf("  ratio now / before: key to the total in the dump %.2f; offline PSS %.2f\n",
                    median(series[u"now"_s].keyToDump) / median(series[u"before"_s].keyToDump),
                    median(series[u"now"_s].pss) / median(series[u"before"_s].pss));
    }
    std::printf("FIGURE group-%d-directory-open-ms %.1f goal<300\n", students, median(series[u"now"_s].keyToRows));
    std::printf("FIGURE group-%d-pss-mb %.1f goal<120 (online %.1f; palette opened once %.1f)\n", students,
                median(series[u"now"_s].pss), median(series[u"now"_s].onlinePss),
                median(series[u"now"_s].palettePss));
}

// ---- first sign-in --------------------------------------------------------------------------------

qint64 offlineCopyBytes(const QString &dir)
{
    qint64 bytes = 0;
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        bytes += QFileInfo(dir + u"/"_s + OfflineCache::kFileName + suffix).size();
    return bytes;
}

qint64 directoryBytes(const QString &dir)
{
    qint64 bytes = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

// The keys of the offline copy on disk, read as another program would (the file is in WAL mode).
QSet<QString> keysOnDisk(const QString &dir, int serial)
{
    QSet<QString> keys;
    const QString name = u"group-bench-%1"_s.arg(serial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(dir + u"/"_s + OfflineCache::kFileName);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(u"SELECT key FROM entries"_s)) {
                while (q.next())
                    keys.insert(q.value(0).toString());
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return keys;
}

// Students in the stored answer of the prefetch's student list.
qsizetype studentsOnDisk(const QString &dir, const QString &key)
{
    qsizetype n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"group-bench-students"_s);
        db.setDatabaseName(dir + u"/"_s + OfflineCache::kFileName);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(u"SELECT data FROM bodies WHERE key = ?"_s);
            q.addBindValue(key);
            if (q.exec() && q.next())
                n = QJsonDocument::fromJson(q.value(0).toByteArray()).object().value(u"students"_s).toArray().size();
        }
    }
    QSqlDatabase::removeDatabase(u"group-bench-students"_s);
    return n;
}

void signInFigures(int students)
{
    test::SandboxProcess sandbox;
    if (!startSandbox(sandbox, students))
        return;
    QSet<QString> wanted;
    for (const PrefetchEntry &e : SyncService::prefetchListFor(u"director"_s))
        wanted.insert(OfflineCache::keyFor(e.path, e.params));
    const QString studentKey = OfflineCache::keyFor(u"/student"_s, {{u"limit"_s, 500}});
    const QList<Binary> builds = binaries();
    struct Series {
        QList<double> allLists, sizeMb, dirMb, storedStudents;
    };
    QHash<QString, Series> series;
    int serial = 0;
    alternate(builds, g_runs, [&](const Binary &b) {
        // A new computer: no data directory, nothing in the keychain.
        if (!QStandardPaths::findExecutable(u"secret-tool"_s).isEmpty())
            QProcess::execute(u"secret-tool"_s, {u"clear"_s, u"server"_s, QString::fromLatin1(g_service)});
        QTemporaryDir root;
        const QString dir = root.filePath(u"app"_s);
        LaunchedApp app(b.path, dir, sandbox.apiBaseUrl(), g_wrapper);
        if (!app.start() || !app.waitFor([&] { return app.dump().value(u"screen"_s) == u"sign-in"_s; }, 30000)) {
            std::printf("  %s: the sign-in screen did not show\n", qPrintable(b.label));
            return;
        }
        waitIdle(app.pid(), 10000);
        if (!app.focusWindow() ||
            !app.xdotool({u"type"_s, u"--delay"_s, u"12"_s, test::SandboxProcess::directorEmail()}) ||
            !app.key(u"Tab"_s) ||
            !app.xdotool({u"type"_s, u"--delay"_s, u"12"_s, sandbox.options().demoPassword})) {
            std::printf("  %s: could not type into the sign-in screen\n", qPrintable(b.label));
            return;
        }
        const qint64 pressed = nowNs();
        app.key(u"Return"_s);
        double allMs = -1;
        app.waitFor(
            [&] {
                if (!keysOnDisk(dir, ++serial).contains(wanted))
                    return false;
                allMs = double(nowNs() - pressed) / 1e6;
                return true;
            },
            120000);
        if (allMs < 0) {
            const QSet<QString> missing = wanted - keysOnDisk(dir, ++serial);
            std::printf("  %s: still missing after 120 s: %s\n", qPrintable(b.label),
                        qPrintable(QStringList(missing.cbegin(), missing.cend()).join(u", "_s)));
            return;
        }
        waitIdle(app.pid(), 30000);
        Series &s = series[b.label];
        s.allLists << allMs;
        s.sizeMb << double(offlineCopyBytes(dir)) / (1024.0 * 1024.0);
        s.dirMb << double(directoryBytes(dir)) / (1024.0 * 1024.0);
        s.storedStudents << double(studentsOnDisk(dir, studentKey));
    });
    std::printf("a new computer's first sign-in to a school of %d students (director), typed on the sign-in screen; "
                "%lld prefetched lists; %d runs per build:\n",
                students, qlonglong(wanted.size()), g_runs);
    for (const Binary &b : builds) {
        const Series &s = series[b.label];
        std::printf("  %s (%s)\n", qPrintable(b.label), qPrintable(b.path));
        std::printf("    Return to every prefetched list on disk:  %s ms\n", spread(s.allLists, 0).constData());
        std::printf("    the offline copy on disk (file, -wal, -shm), quiet again: %s MB; the whole data "
                    "directory %s MB\n",
                    spread(s.sizeMb, 2).constData(), spread(s.dirMb, 2).constData());
        std::printf("    students in the stored first page of the student list: %.0f of %d\n", median(s.storedStudents),
                    students);
    }
    std::printf("FIGURE sign-in-%d-all-lists-ms %.0f goal<10000\n", students, median(series[u"now"_s].allLists));
    std::printf("FIGURE sign-in-%d-offline-copy-mb %.2f goal<60\n", students, median(series[u"now"_s].sizeMb));
}

} // namespace

int main(int argc, char **argv)
{
    // A keychain entry of its own, so that the bench never restores or replaces another run's session.
    g_service = "com.korvex.desktop.bench-group-" + QByteArray::number(QCoreApplication::applicationPid());
    qputenv("KORVEX_KEYCHAIN_SERVICE", g_service);
    QApplication app(argc, argv);
    QStringList only{u"memory"_s, u"group"_s, u"sign-in"_s};
    int students = 5000, group = 20000, school = 2300;
    for (const QString &arg : app.arguments()) {
        if (arg.startsWith(u"--runs="_s))
            g_runs = std::max(1, arg.mid(7).toInt());
        else if (arg.startsWith(u"--only="_s))
            only = arg.mid(7).split(u',');
        else if (arg.startsWith(u"--students="_s))
            students = std::max(kDemoStudents + 1, arg.mid(11).toInt());
        else if (arg.startsWith(u"--group="_s))
            group = std::max(kDemoStudents + 1, arg.mid(8).toInt());
        else if (arg.startsWith(u"--school="_s))
            school = std::max(kDemoStudents + 1, arg.mid(9).toInt());
        else if (arg.startsWith(u"--wrap="_s))
            g_wrapper = QProcess::splitCommand(arg.mid(7));
    }
    if (qEnvironmentVariable("KORVEX_BIN").isEmpty() || display().isEmpty()) {
        std::fprintf(stderr, "bench: needs KORVEX_BIN and an X display (run under scripts/with-test-session)\n");
        return 1;
    }
    if (only.contains(u"memory"_s))
        memoryFigures(students);
    if (only.contains(u"group"_s))
        groupFigures(group);
    if (only.contains(u"sign-in"_s))
        signInFigures(school);
    if (!QStandardPaths::findExecutable(u"secret-tool"_s).isEmpty())
        QProcess::execute(u"secret-tool"_s, {u"clear"_s, u"server"_s, QString::fromLatin1(g_service)});
    return 0;
}
