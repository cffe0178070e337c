#pragma once

#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include <QApplication>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace korvex {
class ScreenRegistry;
class Workspace;
} // namespace korvex

namespace korvex::test {

// A program that renders screens to PNG files on the offscreen platform: the application with the
// house typeface and style sheet, the output directory (the first argument, else defaultDir, else the
// current one),
// and one way to write a shot and say so ("wrote <path>" or "FAILED <path>").
class Screenshots {
public:
    Screenshots(int &argc, char **argv, const QString &defaultDir = {});

    // Starts the sandbox and signs in as email; says why on stderr when it cannot.
    bool signIn(SignedInSandbox &env, const QString &email = SandboxProcess::directorEmail());
    // The workspace over the given context, shown; null when its window never appeared. With a size,
    // it is resized before it is shown; without one, it shows at its own size until the program
    // resizes it (as when a program goes through its sizes one after the other).
    std::unique_ptr<Workspace> showWorkspace(SignedInSandbox &env, const ScreenContext &context,
                                             ScreenRegistry &registry, QSize size = {});
    std::unique_ptr<Workspace> showWorkspace(SignedInSandbox &env, ScreenRegistry &registry, QSize size = {});
    // Runs the signed-in client's sync once, as a sign-in does: what waits is sent, then the school, the
    // period and the figures come down.
    static void syncDown(SignedInSandbox &env);

    // Waits settleMs (and, with waitForLists, until no visible list is still loading), then grabs the
    // widget into <output>/<name>.
    bool shoot(QWidget *widget, const QString &name);
    // Writes a picture composed by the program into <output>/<name>.
    bool save(const QPixmap &picture, const QString &name);

    // "1280x840".
    static QString sizeTag(QSize size);
    // "-1280x840.png", the ending most shots carry.
    static QString pngSuffix(QSize size);

    QString outputDir() const { return m_out; }

    // How long a shot waits for the last repaints and images to land.
    int settleMs = 500;
    // Whether a shot also waits for the lists on show to finish loading (up to 15 s).
    bool waitForLists = false;

private:
    QApplication m_app;
    QString m_out;
};

// The screen of type T on show under root, once there is one (up to timeoutMs); null if none came.
template <typename T> T *shownScreen(QWidget *root, int timeoutMs = 10000)
{
    T *found = nullptr;
    waitUntil(
        [&] {
            for (T *w : root->findChildren<T *>()) {
                if (w->isVisible()) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

} // namespace korvex::test
