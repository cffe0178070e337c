// Renders the inventory, the staff directory (as a head and as a limited manager, with the add and
// credentials dialogs) and the branch campuses inside the workspace, signed in to the sandbox's
// demonstration school, at 1024 x 640 and 1280 x 840, into the directory given as the first argument.
#include "Screenshots.h"

#include "kit/CredentialsDialog.h"
#include "kit/FileDialogs.h"
#include "kit/ListStateStack.h"
#include "kit/Pagination.h"
#include "kit/Workbook.h"
#include "screens/branches/BranchesScreen.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/staff/StaffImportDialog.h"
#include "screens/staff/StaffMemberDialog.h"
#include "screens/staff/StaffScreen.h"

#include "assets.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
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

    // A staff sheet the service refuses, row by row, and one imported while offline whose sign-in
    // details are offered once the queue has been replayed.
    const QString takenId =
        env.sandbox.get("/staff?limit=300", env.data->sessionStore()->accessToken().value_or(QString()))
            .object()
            .value("staffMembers")
            .toArray()
            .first()
            .toObject()
            .value("staffId")
            .toString();
    QTemporaryDir sheets;
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        const QString suffix = size.width() == 1280 ? QString() : QStringLiteral("-1024");
        const QString tag = size.width() == 1280 ? QStringLiteral("A") : QStringLiteral("B");
        const auto shown = shots.showWorkspace(env, registry, size);
        if (!shown)
            return 1;
        Workspace &workspace = *shown;
        env.tabs->openTab(QStringLiteral("staffs"));
        auto *staff = shownScreen<StaffScreen>(&workspace);
        if (!staff)
            return 1;
        waitUntil([&] { return !staff->isLoading(); }, 15000);
        const QString refusedPath = sheets.filePath(QStringLiteral("refused%1.xlsx").arg(tag));
        writeWorkbook({{{"Full Name", "Ifeoma Chukwu"}, {"Staff ID", "IMP/" + tag + "1"}, {"Phone", "08031110001"}},
                       {{"Full Name", "Tunde Bakare"}, {"Staff ID", "IMP/" + tag + "2"}},
                       {{"Full Name", "Halima Sani"}, {"Staff ID", takenId}, {"Phone", "08031110003"}},
                       {{"Full Name", "Yemi Alade"},
                        {"Staff ID", "IMP/" + tag + "4"},
                        {"Email", "yemi.alade@"},
                        {"Phone", "08031110004"}}},
                      QStringLiteral("Staff"), refusedPath);
        fileDialogs::setOpenHook([refusedPath](const fileDialogs::Request &) { return refusedPath; });
        staff->openImport();
        StaffImportDialog *import = staff->importDialog();
        QTest::mouseClick(import->browseButton(), Qt::LeftButton);
        waitUntil([&] { return import->model()->rowCount() > 0; }, 15000);
        QTest::mouseClick(import->importButton(), Qt::LeftButton);
        waitUntil([&] { return !import->refusedText().isEmpty(); }, 15000);
        ok = shots.shoot(&workspace, QStringLiteral("staff/staff-import-refused%1.png").arg(suffix)) && ok;
        import->close();

        const QString queuedPath = sheets.filePath(QStringLiteral("queued%1.xlsx").arg(tag));
        writeWorkbook({{{"Full Name", "Chidera Obi"},
                        {"Staff ID", "OFF/" + tag + "1"},
                        {"Email", "chidera.obi" + tag.toLower() + "@sunrise.example"},
                        {"Phone", "08032220001"}},
                       {{"Full Name", "Musa Danjuma"}, {"Staff ID", "OFF/" + tag + "2"}, {"Phone", "08032220002"}},
                       {{"Full Name", "Kemi Adeyemi"}, {"Staff ID", "OFF/" + tag + "3"}, {"Phone", "08032220003"}}},
                      QStringLiteral("Staff"), queuedPath);
        fileDialogs::setOpenHook([queuedPath](const fileDialogs::Request &) { return queuedPath; });
        env.sandbox.down();
        staff->openImport();
        QTest::mouseClick(import->browseButton(), Qt::LeftButton);
        waitUntil([&] { return import->model()->rowCount() > 0; }, 15000);
        QTest::mouseClick(import->importButton(), Qt::LeftButton);
        waitUntil([&] { return !import->isOpen(); }, 15000);
        ok = shots.shoot(&workspace, QStringLiteral("staff/staff-import-queued%1.png").arg(suffix)) && ok;
        env.sandbox.up();
        bool replayed = false;
        QObject replay;
        QCoro::connect(env.data->mutationQueue()->processQueue(), &replay, [&] { replayed = true; });
        waitUntil([&] { return replayed && !staff->replayedNotice().isEmpty(); }, 20000);
        ok = shots.shoot(&workspace, QStringLiteral("staff/staff-replayed-notice%1.png").arg(suffix)) && ok;
        QTest::mouseClick(staff->replayedShowButton(), Qt::LeftButton);
        ok = shots.shoot(&workspace, QStringLiteral("staff/staff-replayed-credentials%1.png").arg(suffix)) && ok;
        staff->credentialsDialog()->close();
        fileDialogs::setOpenHook({});
        env.tabs->closeTab(QStringLiteral("staffs"));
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
