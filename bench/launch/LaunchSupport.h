#pragma once

// What the benchmarks of the launched korvex binary share: a data directory prepared as a returning
// user leaves it, the launched process with its start-up marks and status dump, its memory and CPU
// from /proc, keys sent to its window through xdotool, and medians.
#include "SandboxProcess.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace korvex::bench {

double median(QList<double> values);
double minOf(const QList<double> &values);
double maxOf(const QList<double> &values);

// The X display of the end-to-end runs (scripts/with-test-session), else DISPLAY.
QString display();
// The steady clock the application's marks use, in ns.
qint64 nowNs();

struct Memory {
    double pssMb = -1;
    double privateMb = -1;
};
// /proc/<pid>/smaps_rollup.
Memory memoryOf(qint64 pid);
// User and system CPU the process has used, in ms (-1 when unknown).
double cpuMsOf(qint64 pid);
// Waits until the process has used under 10 ms of CPU in each of two half seconds running, or until
// maxMs; true when it went quiet.
bool waitIdle(qint64 pid, int maxMs = 20000);

struct Mark {
    double ms = -1;    // since the launch began
    double cpuMs = -1; // CPU the process had used by then
};
// The trace file's "<name> <monotonic ns> <cpu ns>" lines, the first of each name, relative to startNs.
QHash<QByteArray, Mark> readMarks(const QString &path, qint64 startNs);

// A data directory as a returning user leaves it: `entries` cached answers shaped like the lists the
// sync prefetches, the director's session in the keychain, the given tabs open (the dashboard tab is
// always there) with `active` in front. With `wholeDirectory`, the device copy also holds the whole
// student list as the directory stores it after reading every page.
struct Prepared {
    bool ok = false;
    qsizetype cachedAnswers = 0;
    qsizetype directoryStudents = -1; // in the stored list, with wholeDirectory
};
Prepared prepareDir(const QString &dir, test::SandboxProcess &sandbox, int entries, const QStringList &tabs,
                    const QString &active, bool wholeDirectory = false);

// The application's environment for a launch on the bench's display with its data in dir.
QProcessEnvironment appEnvironment(const QString &dir, const QString &baseUrl, const QString &dump,
                                   const QString &marks = {});

// One launched korvex: its status dump and marks in its data directory.
class LaunchedApp {
public:
    LaunchedApp(QString binary, QString dir, QString baseUrl, QStringList wrapper = {});
    ~LaunchedApp();
    LaunchedApp(const LaunchedApp &) = delete;
    LaunchedApp &operator=(const LaunchedApp &) = delete;

    bool start();
    void stop();
    qint64 pid() const { return m_process.processId(); }
    qint64 startNs() const { return m_startNs; }

    QJsonObject dump() const;
    QHash<QByteArray, Mark> marks() const { return readMarks(m_marks, m_startNs); }
    // Polls every 2 ms; false at the deadline.
    bool waitFor(const std::function<bool()> &condition, int ms = 20000) const;
    bool waitForMark(const QByteArray &name, int ms = 20000) const;
    // The monotonic time (ns) of the first mark of that name, -1 when none.
    qint64 markNs(const QByteArray &name) const;

    bool xdotool(const QStringList &args, QString *out = nullptr) const;
    bool focusWindow() const;
    bool key(const QString &name) const { return xdotool({QStringLiteral("key"), name}); }

private:
    QString m_binary, m_dir, m_baseUrl, m_dump, m_marks;
    QStringList m_wrapper;
    QProcess m_process;
    qint64 m_startNs = 0;
};

} // namespace korvex::bench
