// Renders the workspace at the smallest window (1024 x 640) into a folder, against the seeded sandbox:
// the dashboard, the students screen, and the pending-changes panel after a change was refused while
// it was open. Not a test; run with the output directory (docs/screenshots).
#include "Screenshots.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "screens/students/StudentsScreen.h"
#include "shell/ContentRouter.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sidebar.h"
#include "shell/StatusBar.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QPushButton>
#include <QTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<void> queueWrite(MutationQueue *queue)
{
    MutationDescriptor d;
    d.feature = u"expenses"_s;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    d.path = u"/expenses/create"_s;
    d.payload = QJsonObject{{u"title"_s, u"Diesel for the generator"_s}};
    co_await queue->run(d);
}

QPushButton *navButton(Sidebar *sidebar, const QString &id)
{
    for (QPushButton *b : sidebar->itemButtons()) {
        if (b->property("tabId").toString() == id)
            return b;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv, u"docs/screenshots"_s);
    shots.settleMs = 600; // pulses and layouts settle
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    ScreenRegistry registry;
    StudentsScreen::registerIn(registry);
    const ScreenContext context = env.context();
    Screenshots::syncDown(env); // the school, period and figures as after a sign-in

    const auto shown = shots.showWorkspace(env, context, registry, kSmallWindow);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;
    bool ok = waitUntil([&] { return !env.data->schoolStore()->state().isDashboardLoading; });
    ok = shots.shoot(&workspace, u"shell/dashboard-1024x640.png"_s) && ok;

    QTest::mouseClick(navButton(workspace.sidebar(), u"students"_s), Qt::LeftButton);
    auto *students = qobject_cast<StudentsScreen *>(workspace.router()->currentWidget());
    ok = students && waitUntil([&] { return !students->isLoading() && !students->students().isEmpty(); }) && ok;
    ok = shots.shoot(&workspace, u"shell/students-1024x640.png"_s) && ok;

    // The panel is open when a change waits and then comes back refused.
    QTest::mouseClick(workspace.statusBar()->pendingButton(), Qt::LeftButton);
    env.sandbox.down();
    QCoro::waitFor(queueWrite(env.data->mutationQueue()));
    env.sandbox.up();
    env.sandbox.failNext(u"/expenses/create"_s, 1, 422,
                         QJsonObject{{u"message"_s, u"An expense needs an amount above zero."_s}});
    QCoro::waitFor(env.sync->tick());
    ok = waitUntil([&] {
             const auto &m = env.data->mutationQueue()->mutations();
             return !m.isEmpty() && m.first().status == MutationQueue::kFailed;
         }) &&
         ok;
    ok = shots.shoot(&workspace, u"shell/pending-panel-after-change-1024x640.png"_s) && ok;
    env.settle();
    return ok ? 0 : 1;
}
