/*
 * Prepares a data directory, starts the application on it as a separate process, and measures that
 * process from outside. prepareDir drives a short-lived DataLayer inside the bench and blocks
 * until it is done, so a LaunchedApp can open the same directory afterwards. The launch writes a
 * status dump and a file of marks there, which the waiting and reading methods poll, while /proc
 * supplies memory and CPU by pid. Start and mark times share one clock, so they can be subtracted.
 */
#include "LaunchSupport.h"

#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/OfflineCache.h"
#include "data/Paging.h"
#include "data/SessionStore.h"
#include "host/Host.h"
#include "shell/AppRoot.h"
#include "shell/TabStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace korvex::bench {

using namespace Qt::Literals::StringLiterals;

// Sorts its own copy, so the caller's order of runs survives. An even count yields the upper of
// the two middle values: 1, 2, 3, 4 gives 3.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double minOf(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::min_element(values.cbegin(), values.cend());
}

double maxOf(const QList<double> &values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
}

QString display()
{
    const QString e2e = qEnvironmentVariable("KORVEX_E2E_DISPLAY");
    return e2e.isEmpty() ? qEnvironmentVariable("DISPLAY") : e2e;
}

qint64 nowNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

Memory memoryOf(qint64 pid)
{
    QFile file(u"/proc/%1/smaps_rollup"_s.arg(pid));
    Memory m;
    if (!file.open(QIODevice::ReadOnly))
        return m;
    double priv = 0;
    // A line such as "Pss: 204800 kB" becomes 200 MB. The colon in the compared names matters,
    // since it keeps Pss_Anon and its like from overwriting the total.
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

double cpuMsOf(qint64 pid)
{
    QFile file(u"/proc/%1/stat"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The command name may itself hold spaces or parentheses, so counting starts from the last
    // closing one; the 2 skips it and the space after it.
    const QByteArray text = file.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th of them.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return -1;
    return double(f.at(11).toLongLong() + f.at(12).toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

bool waitIdle(qint64 pid, int maxMs)
{
    QDeadlineTimer deadline(maxMs);
    int quiet = 0;
    double last = cpuMsOf(pid);
    // One busy half second sets the count back to zero, so the shortest success takes about a
    // second. The deadline is tested between samples, so the call may overrun maxMs by up to one
    // of them.
    while (!deadline.hasExpired() && quiet < 2) {
        QTest::qWait(500);
        const double now = cpuMsOf(pid);
        if (now < 0)
            return false;
        quiet = now - last < 10 ? quiet + 1 : 0;
        last = now;
    }
    return quiet >= 2;
}

QHash<QByteArray, Mark> readMarks(const QString &path, qint64 startNs)
{
    QHash<QByteArray, Mark> marks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return marks;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // Drops the empty piece after the last newline and a line still lacking fields, and keeps
        // the first mark of a repeated name.
        if (f.size() != 3 || marks.contains(f[0]))
            continue;
        // With startNs 3000000, a line holding 5000000 and 2000000 gives 2 ms since the launch and
        // 2 ms of CPU.
        marks.insert(f[0], {double(f[1].toLongLong() - startNs) / 1e6, double(f[2].toLongLong()) / 1e6});
    }
    return marks;
}

namespace {

// A coroutine: tabs and active are taken by value so they live in its frame across each co_await,
// while data and sandbox are bare pointers that the caller must keep alive until it finishes.
QCoro::Task<Prepared> prepare(DataLayer *data, test::SandboxProcess *sandbox, int entries, QStringList tabs,
                              QString active, bool wholeDirectory)
{
    Prepared p;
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
    const LoginResult login =
        co_await data->sessionStore()->login(test::SandboxProcess::directorEmail(), sandbox->options().demoPassword);
    // Leaves ok false, and guards the dereference of user further down.
    if (!login.ok() || !data->sessionStore()->state().user)
        co_return p;
    if (wholeDirectory) {
        // As the directory reads it: the prefetch's first page, then every later one; the whole list
        // is then stored under the first page's key.
        RequestOptions options;
        options.params.append({u"limit"_s, 500});
        PageShape shape;
        shape.listKey = u"students"_s;
        const AllPages pages = co_await readAllPages(data->apiClient(), u"/student"_s, options, shape);
        if (pages.error || !pages.complete)
            co_return p;
        p.directoryStudents = pages.items.size();
    }
    co_await data->offlineCache()->flush();
    TabStore store(data->localStorage());
    store.claimFor(AppRoot::userKey(*data->sessionStore()->state().user));
    for (const QString &tab : tabs)
        store.openTab(tab);
    store.setActiveTab(active);
    p.ok = true;
    p.cachedAnswers = data->offlineCache()->size();
    co_return p;
}

} // namespace

Prepared prepareDir(const QString &dir, test::SandboxProcess &sandbox, int entries, const QStringList &tabs,
                    const QString &active, bool wholeDirectory)
{
    // Declared before data, which is given pointers to host and network, so that both are
    // destroyed after it.
    Host host;
    ManualNetworkMonitor network(true);
    DataLayer::Options options;
    options.dataDir = dir;
    options.baseUrl = sandbox.apiBaseUrl();
    DataLayer data(&host, options, &network);
    const Prepared p = QCoro::waitFor(prepare(&data, &sandbox, entries, tabs, active, wholeDirectory));
    QTest::qWait(500); // the session's and the tabs' writes reach the disk
    std::printf("prepared %s: %lld cached answers, %lld tabs (%s in front), session %s", qPrintable(dir),
                qlonglong(p.cachedAnswers), qlonglong(tabs.size()), qPrintable(active), p.ok ? "saved" : "NOT saved");
    if (wholeDirectory)
        std::printf(", the whole directory of %lld students stored", qlonglong(p.directoryStudents));
    std::printf("\n");
    return p;
}

QProcessEnvironment appEnvironment(const QString &dir, const QString &baseUrl, const QString &dump,
                                   const QString &marks)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The launched app and xdotool have to be on the same X display, and xdotool needs an X11
    // window, hence xcb whatever the session's own platform is.
    env.insert(u"DISPLAY"_s, display());
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"KORVEX_DATA_DIR"_s, dir);
    env.insert(u"KORVEX_API_BASE_URL"_s, baseUrl);
    env.insert(u"KORVEX_STATUS_DUMP"_s, dump);
    if (!marks.isEmpty())
        env.insert(u"KORVEX_FIRST_FRAME_FILE"_s, marks);
    return env;
}

// The two file paths are built from m_dir, since dir has been moved from by then. This relies on
// m_dir being declared ahead of m_dump and m_marks in the class.
LaunchedApp::LaunchedApp(QString binary, QString dir, QString baseUrl, QStringList wrapper)
    : m_binary(std::move(binary)), m_dir(std::move(dir)), m_baseUrl(std::move(baseUrl)),
      m_dump(m_dir + u"/status.json"_s), m_marks(m_dir + u"/first-frame.txt"_s), m_wrapper(std::move(wrapper))
{
}

LaunchedApp::~LaunchedApp()
{
    stop();
}

bool LaunchedApp::start()
{
    // Files left by an earlier launch in this directory could satisfy waitForMark at once, with
    // times from before this start.
    QFile::remove(m_dump);
    QFile::remove(m_marks);
    m_process.setProcessEnvironment(appEnvironment(m_dir, m_baseUrl, m_dump, m_marks));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Taken before the process is created, so the marks include the cost of spawning it and of a
    // wrapper.
    m_startNs = nowNs();
    if (m_wrapper.isEmpty())
        m_process.start(m_binary, {});
    else
        m_process.start(m_wrapper.first(), m_wrapper.mid(1) << m_binary);
    return m_process.waitForStarted(10000);
}

void LaunchedApp::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
}

QJsonObject LaunchedApp::dump() const
{
    QFile file(m_dump);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file caught half written fails to parse and gives an empty object, the same as no file.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool LaunchedApp::waitFor(const std::function<bool()> &condition, int ms) const
{
    QDeadlineTimer deadline(ms);
    // The condition is tried before the deadline, so one that already holds succeeds even with ms
    // at 0. The sleep runs no event loop, so the condition should look at something outside this
    // thread, such as a file.
    while (!condition()) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(2);
    }
    return true;
}

bool LaunchedApp::waitForMark(const QByteArray &name, int ms) const
{
    return waitFor([&] { return marks().contains(name); }, ms);
}

qint64 LaunchedApp::markNs(const QByteArray &name) const
{
    QFile file(m_marks);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3 && f[0] == name)
            return f[1].toLongLong();
    }
    return -1;
}

bool LaunchedApp::xdotool(const QStringList &args, QString *out) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display());
    p.setProcessEnvironment(env);
    p.start(u"xdotool"_s, args);
    if (!p.waitForFinished(15000))
        return false;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitCode() == 0;
}

// Needed before key(), whose keystroke goes to whichever window has the focus. The search waits
// for a window to appear, bounded by the 15 s in xdotool(), and the first id is used if several
// match.
bool LaunchedApp::focusWindow() const
{
    QString windows;
    if (!xdotool({u"search"_s, u"--sync"_s, u"--pid"_s, QString::number(pid()), u"--name"_s,
                  u"Korvex - School Management System"_s},
                 &windows))
        return false;
    const QString window = windows.section(u'\n', 0, 0);
    return !window.isEmpty() && xdotool({u"windowfocus"_s, u"--sync"_s, window});
}

} // namespace korvex::bench
