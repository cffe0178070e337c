// Renders the academic setup views and the classes cards inside the workspace at 1280 x 840, signed
// in to the sandbox's demonstration school, into the directory given as the first argument.
#include "Screenshots.h"

#include "screens/academic-setup/AcademicSetupScreen.h"
#include "screens/classes/ClassesScreen.h"

#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

using namespace korvex;
using namespace korvex::test;

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    shots.settleMs = 400;
    shots.waitForLists = true;
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    // What the sign-in sync would have put there: the service's active session and term.
    env.useCurrentPeriod();
    ScreenRegistry registry;
    ClassesScreen::registerIn(registry);
    AcademicSetupScreen::registerIn(registry);
    const auto workspace = shots.showWorkspace(env, registry, kLargeWindow);
    if (!workspace)
        return 1;

    bool ok = true;
    env.tabs->openTab(QStringLiteral("classes"));
    ok = shots.shoot(workspace.get(), QStringLiteral("classes/classes.png")) && ok;
    env.tabs->openTab(QStringLiteral("session"));
    ok = shots.shoot(workspace.get(), QStringLiteral("academic-setup/academic-session.png")) && ok;
    env.tabs->openTab(QStringLiteral("term"));
    ok = shots.shoot(workspace.get(), QStringLiteral("academic-setup/academic-term.png")) && ok;
    env.tabs->openTab(QStringLiteral("section"));
    ok = shots.shoot(workspace.get(), QStringLiteral("academic-setup/academic-section.png")) && ok;
    return ok ? 0 : 1;
}
