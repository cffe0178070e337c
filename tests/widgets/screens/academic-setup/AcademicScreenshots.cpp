// Renders the academic setup views and the classes cards inside the workspace at 1280 x 840, signed
// in to the sandbox's demonstration school, into the directory given as the first argument.
#include "SignedInSandbox.h"

#include "kit/ListStateStack.h"
#include "screens/academic-setup/AcademicSetupScreen.h"
#include "screens/classes/ClassesScreen.h"

#include "assets.h"
#include "data/SchoolStore.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;

namespace {
bool loaded(QWidget *root)
{
    for (ListStateStack *s : root->findChildren<ListStateStack *>()) {
        if (s->isVisible() && s->state() == ListStateStack::State::Loading)
            return false;
    }
    return true;
}

bool shoot(QWidget *window, const QString &path)
{
    waitUntil([&] { return loaded(window); }, 15000);
    QTest::qWait(400);
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    SignedInSandbox env;
    if (!env.start()) {
        std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
        return 1;
    }
    // What the sign-in sync would have put there: the service's active session and term.
    env.data->schoolStore()->setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("Second Term"));
    ScreenRegistry registry;
    ClassesScreen::registerIn(registry);
    AcademicSetupScreen::registerIn(registry);
    Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
    workspace.resize(1280, 840);
    workspace.show();
    if (!QTest::qWaitForWindowExposed(&workspace))
        return 1;

    bool ok = true;
    env.tabs->openTab(QStringLiteral("classes"));
    ok = shoot(&workspace, out + QStringLiteral("/classes.png")) && ok;
    env.tabs->openTab(QStringLiteral("session"));
    ok = shoot(&workspace, out + QStringLiteral("/academic-session.png")) && ok;
    env.tabs->openTab(QStringLiteral("term"));
    ok = shoot(&workspace, out + QStringLiteral("/academic-term.png")) && ok;
    env.tabs->openTab(QStringLiteral("section"));
    ok = shoot(&workspace, out + QStringLiteral("/academic-section.png")) && ok;
    return ok ? 0 : 1;
}
