/*
 * Appends named timing lines to a trace file and decides when the first painted frames count as
 * reached. The free functions share one path, whose emptiness means the trace is off.
 * FirstFrameWatch filters events on the root for the window's frame, then follows the root's
 * screen to the workspace, the router's current widget and that widget's first paint. Both marks
 * go out from a zero timer, after the paint event has been handled.
 */
#include "StartupTrace.h"

#include "AppRoot.h"
#include "ContentRouter.h"
#include "Workspace.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <ctime>

namespace korvex {

namespace startuptrace {

namespace {
QString &tracePath()
{
    static QString path;
    return path;
}

qint64 cpuNs()
{
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0)
        return -1;
    // Widened to 64 bits before multiplying: 1 s and 500000000 ns give 1500000000.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

void enable(const QString &path)
{
    tracePath() = path;
}

bool isEnabled()
{
    return !tracePath().isEmpty();
}

void mark(const char *name)
{
    if (!isEnabled())
        return;
    // Both clocks are read before the file is opened, so the cost of writing is not in this mark's
    // own figures.
    const qint64 now = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    const qint64 cpu = cpuNs();
    QFile file(tracePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(QByteArray(name) + ' ' + QByteArray::number(now) + ' ' + QByteArray::number(cpu) + '\n');
}

namespace {
// Removes itself at the first paint of the widget it watches.
class PaintMark : public QObject {
public:
    PaintMark(QWidget *widget, const char *name) : QObject(widget), m_name(name) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The lambda takes the pointer by value because this object may be deleted before the
            // timer fires.
            const char *name = m_name;
            QTimer::singleShot(0, [name] { mark(name); });
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const char *m_name;
};
} // namespace

void markAfterPaint(QWidget *widget, const char *name)
{
    if (isEnabled() && widget)
        new PaintMark(widget, name);
}

} // namespace startuptrace

FirstFrameWatch::FirstFrameWatch(AppRoot *root) : QObject(root), m_root(root)
{
    root->installEventFilter(this);
    connect(root, &AppRoot::screenChanged, this, &FirstFrameWatch::follow);
    follow();
}

void FirstFrameWatch::follow()
{
    // Called again at every screen change of the root, so it must cope with no workspace yet and
    // with repeats; the unique connection below keeps repeats from stacking.
    if (m_workspaceMarked || m_root->screen() != AppRoot::Screen::Workspace || !m_root->workspace())
        return;
    ContentRouter *router = m_root->workspace()->router();
    // The restored tab may hand over to another screen before anything is painted.
    connect(router, &ContentRouter::screenChanged, this, &FirstFrameWatch::watchScreen, Qt::UniqueConnection);
    watchScreen(router->currentWidget());
}

void FirstFrameWatch::watchScreen(QWidget *screen)
{
    if (m_screen)
        m_screen->removeEventFilter(this);
    m_screen = screen;
    if (screen && !m_workspaceMarked)
        screen->installEventFilter(this);
}

bool FirstFrameWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return QObject::eventFilter(watched, event);
    if (watched == m_root && !m_windowMarked) {
        // The flag is set in the paint itself, so a second paint before the timer fires cannot
        // queue a second mark.
        m_windowMarked = true;
        m_root->removeEventFilter(this);
        QTimer::singleShot(0, this, [] { startuptrace::mark("window-frame"); });
    } else if (watched == m_screen && !m_workspaceMarked && m_root->screen() == AppRoot::Screen::Workspace) {
        m_workspaceMarked = true;
        m_screen->removeEventFilter(this);
        QTimer::singleShot(0, this, [] { startuptrace::mark("workspace-frame"); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvex
