// Renders the inventory, the staff directory (as a head and as a limited manager, with the add and
// credentials dialogs) and the branch campuses inside the workspace, signed in to the sandbox's
// demonstration school, at 1024 x 640 and 1280 x 840, into the directory given as the first argument.
#include "Screenshots.h"

#include "kit/CredentialsDialog.h"
#include "kit/Pagination.h"
#include "screens/branches/BranchesScreen.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/staff/StaffMemberDialog.h"
#include "screens/staff/StaffScreen.h"

#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvex;
using namespace korvex::test;

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    shots.waitForLists = true;
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    env.data->schoolStore()->setSchool(env.sandbox.get("/schools/director/school", env.token()).payload());
    ScreenRegistry registry;
    InventoryScreen::registerIn(registry);
    StaffScreen::registerIn(registry);
    BranchesScreen::registerIn(registry);
    bool ok = true;
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        const QString suffix = size.width() == 1280 ? QString() : QStringLiteral("-1024");
        const auto shown = shots.showWorkspace(env, registry, size);
        if (!shown)
            return 1;
        Workspace &workspace = *shown;
        env.tabs->openTab(QStringLiteral("inventory"));
        ok = shots.shoot(&workspace, QStringLiteral("inventory/inventory%1.png").arg(suffix)) && ok;
        env.tabs->openTab(QStringLiteral("staffs"));
        ok = shots.shoot(&workspace, QStringLiteral("staff/staff%1.png").arg(suffix)) && ok;
        env.tabs->openTab(QStringLiteral("branches"));
        ok = shots.shoot(&workspace, QStringLiteral("branches/branches%1.png").arg(suffix)) && ok;
        if (auto *b = shownScreen<BranchesScreen>(&workspace)) {
            Q_EMIT b->pagination()->pageChanged(2);
            ok = shots.shoot(&workspace, QStringLiteral("branches/branches-page2%1.png").arg(suffix)) && ok;
        }
        for (const QString &id : {QStringLiteral("inventory"), QStringLiteral("staffs"), QStringLiteral("branches")})
            env.tabs->closeTab(id);
    }

    // A limited manager adding a member: only the limited roles and their own permission on offer.
    const LoginResult login = awaitTask(
        env.data->sessionStore()->login(SandboxProcess::adminOfficerEmail(), env.sandbox.options().demoPassword));
    if (!login.ok())
        return 1;
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        const QString suffix = size.width() == 1280 ? QString() : QStringLiteral("-1024");
        const auto shown = shots.showWorkspace(env, registry, size);
        if (!shown)
            return 1;
        Workspace &workspace = *shown;
        env.tabs->openTab(QStringLiteral("staffs"));
        auto *staff = shownScreen<StaffScreen>(&workspace);
        if (!staff)
            return 1;
        ok = shots.shoot(&workspace, QStringLiteral("staff/staff-limited%1.png").arg(suffix)) && ok;
        staff->openAdd();
        StaffMemberDialog *d = staff->memberDialog();
        d->firstNameField()->setText(QStringLiteral("Amarachi"));
        d->surnameField()->setText(QStringLiteral("Nwankwo"));
        d->staffIdField()->setText(size.width() == 1280 ? QStringLiteral("SHA/STF/201")
                                                        : QStringLiteral("SHA/STF/202"));
        d->phoneField()->setText(QStringLiteral("08031230000"));
        ok = shots.shoot(&workspace, QStringLiteral("staff/staff-add-limited%1.png").arg(suffix)) && ok;
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        waitUntil([&] { return staff->credentialsDialog()->isOpen(); }, 15000);
        ok = shots.shoot(&workspace, QStringLiteral("staff/staff-credentials%1.png").arg(suffix)) && ok;
        staff->credentialsDialog()->close();
        for (const QString &id : {QStringLiteral("inventory"), QStringLiteral("staffs"), QStringLiteral("branches")})
            env.tabs->closeTab(id);
    }
    return ok ? 0 : 1;
}
