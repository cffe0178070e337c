/*
 * Saves pictures of widgets as image files for programs that run against the sandbox. The
 * constructor prepares the application's look and the output folder, signIn() starts the sandbox,
 * and showWorkspace() opens the window to be pictured. shoot() then waits for the content to
 * settle and hands the grabbed picture to save().
 */
#include "Screenshots.h"

#include "assets.h"
#include "kit/ListStateStack.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellSync.h"
#include "shell/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cstdio>

#include <qcoro/qcorotask.h>

namespace korvex::test {

namespace {
bool listsLoaded(QWidget *root)
{
    // Hidden lists are passed over, so one that stays in its loading state out of sight cannot
    // hold up a picture.
    for (ListStateStack *s : root->findChildren<ListStateStack *>()) {
        if (s->isVisible() && s->state() == ListStateStack::State::Loading)
            return false;
    }
    return true;
}
} // namespace

Screenshots::Screenshots(int &argc, char **argv, const QString &defaultDir) : m_app(argc, argv)
{
    assets::loadFonts();
    m_app.setStyleSheet(assets::styleSheet());
    // The application object, built first, removes Qt's own options from argc and argv, so argv[1]
    // is the first argument left. It wins over defaultDir, and the current directory is the last
    // resort.
    m_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : !defaultDir.isEmpty() ? defaultDir : QDir::currentPath();
    QDir().mkpath(m_out);
}

bool Screenshots::signIn(SignedInSandbox &env, const QString &email)
{
    if (env.start(email))
        return true;
    std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
    return false;
}

std::unique_ptr<Workspace> Screenshots::showWorkspace(SignedInSandbox &env, const ScreenContext &context,
                                                      ScreenRegistry &registry, QSize size)
{
    auto workspace = std::make_unique<Workspace>(context, &registry, env.sandbox.apiBaseUrl());
    // An invalid size, such as a default QSize, leaves the workspace at the size it gives itself.
    if (size.isValid())
        workspace->resize(size);
    workspace->show();
    if (!QTest::qWaitForWindowExposed(workspace.get()))
        return nullptr;
    return workspace;
}

std::unique_ptr<Workspace> Screenshots::showWorkspace(SignedInSandbox &env, ScreenRegistry &registry, QSize size)
{
    return showWorkspace(env, env.context(), registry, size);
}

void Screenshots::syncDown(SignedInSandbox &env)
{
    QCoro::waitFor(env.shellSync->pushThenSyncDown());
}

bool Screenshots::shoot(QWidget *widget, const QString &name)
{
    // The result is ignored: if a list is still loading after 15 s, the picture is taken as things
    // stand.
    if (waitForLists)
        waitUntil([&] { return listsLoaded(widget); }, 15000);
    QTest::qWait(settleMs);
    return save(widget->grab(), name);
}

bool Screenshots::save(const QPixmap &picture, const QString &name)
{
    const QString path = m_out + QLatin1Char('/') + name;
    // A name may start with the screen's folder ("fees/fees-receipt.png"), as docs/screenshots is laid out.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool ok = picture.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

QString Screenshots::sizeTag(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A size of 1280 by 840 gives -1280x840.png.
QString Screenshots::pngSuffix(QSize size)
{
    return QLatin1Char('-') + sizeTag(size) + QStringLiteral(".png");
}

} // namespace korvex::test
