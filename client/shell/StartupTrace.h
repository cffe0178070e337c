#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace korvex {

class AppRoot;

// Start-up milestones of one run, for development builds (the host turns it on from
// KORVEX_FIRST_FRAME_FILE). Each mark appends one line "<name> <monotonic ns> <cpu ns>" to the file:
// the steady clock's reading (the same clock a launching process reads, so it can subtract its own
// start) and the CPU time the process has used so far. While off, a mark costs one test of a flag.
namespace startuptrace {

// Marks go to path from now on; an empty path turns the trace off.
void enable(const QString &path);
bool isEnabled();
void mark(const char *name);
// Marks `name` once the widget's next paint has been flushed (from a zero timer started in that
// paint); nothing while the trace is off. The name must outlive the mark (a literal).
void markAfterPaint(QWidget *widget, const char *name);

} // namespace startuptrace

// Watches the root for its first frames: "window-frame" once the window's first paint has reached
// the screen, and "workspace-frame" once the workspace has painted the active tab's screen (in
// whatever state that screen is in at that moment: its loading state or its data). Both are marked
// from a zero timer started in the paint, so the mark follows the flush of that frame.
class FirstFrameWatch : public QObject {
    Q_OBJECT
public:
    explicit FirstFrameWatch(AppRoot *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void watchScreen(QWidget *screen);

    AppRoot *m_root;
    QPointer<QWidget> m_screen;
    bool m_windowMarked = false;
    bool m_workspaceMarked = false;
};

} // namespace korvex
