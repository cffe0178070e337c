// Renders the teacher's home (the dashboard of a role the school overview is refused to) at the two
// window sizes, against the seeded sandbox. Not a test; run with the output directory
// (docs/screenshots/shell).
#include "Screenshots.h"

#include "shell/DashboardScreen.h"
#include "shell/RoleHome.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv, u"docs/screenshots"_s);
    shots.settleMs = 600;
    SignedInSandbox env;
    if (!shots.signIn(env, SandboxProcess::teacherEmail()))
        return 1;
    ScreenRegistry registry;
    const ScreenContext context = env.context();
    Screenshots::syncDown(env); // the school and period as after a sign-in

    bool ok = true;
    for (const QSize size : {QSize(1024, 640), QSize(1280, 840)}) {
        const auto shown = shots.showWorkspace(env, context, registry, size);
        if (!shown)
            return 1;
        auto *dashboard = shownScreen<DashboardScreen>(shown.get());
        ok = dashboard && dashboard->roleHome() && waitUntil([&] { return dashboard->roleHome()->isLoaded(); }) && ok;
        ok = shots.shoot(shown.get(), u"shell/teacher-home"_s + Screenshots::pngSuffix(size)) && ok;
    }
    env.settle();
    return ok ? 0 : 1;
}
