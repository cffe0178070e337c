// Renders the inventory, the staff directory (as a head and as a limited manager, with the add and
// credentials dialogs) and the branch campuses inside the workspace, signed in to the sandbox's
// demonstration school, at 1024 x 640 and 1280 x 840, into the directory given as the first argument.
#include "ScreenSandbox.h"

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
    QTest::qWait(500);
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

template <typename T> T *screenIn(QWidget *root)
{
    const auto all = root->findChildren<T *>();
    return all.isEmpty() ? nullptr : all.first();
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    ScreenSandbox env;
    if (!env.start()) {
        std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
        return 1;
    }
    env.data->schoolStore()->setSchool(
        env.sandbox.get("/schools/director/school", env.data->sessionStore()->accessToken().value_or(QString()))
            .payload());
    ScreenRegistry registry;
    InventoryScreen::registerIn(registry);
    StaffScreen::registerIn(registry);
    BranchesScreen::registerIn(registry);
    bool ok = true;
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        const QString suffix = size.width() == 1280 ? QString() : QStringLiteral("-1024");
        Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
        workspace.resize(size);
        workspace.show();
        if (!QTest::qWaitForWindowExposed(&workspace))
            return 1;
        env.tabs->openTab(QStringLiteral("inventory"));
        ok = shoot(&workspace, out + QStringLiteral("/inventory%1.png").arg(suffix)) && ok;
        env.tabs->openTab(QStringLiteral("staffs"));
        ok = shoot(&workspace, out + QStringLiteral("/staff%1.png").arg(suffix)) && ok;
        env.tabs->openTab(QStringLiteral("branches"));
        ok = shoot(&workspace, out + QStringLiteral("/branches%1.png").arg(suffix)) && ok;
        if (auto *b = screenIn<BranchesScreen>(&workspace)) {
            Q_EMIT b->pagination()->pageChanged(2);
            ok = shoot(&workspace, out + QStringLiteral("/branches-page2%1.png").arg(suffix)) && ok;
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
        Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
        workspace.resize(size);
        workspace.show();
        if (!QTest::qWaitForWindowExposed(&workspace))
            return 1;
        env.tabs->openTab(QStringLiteral("staffs"));
        waitUntil([&] { return loaded(&workspace); }, 15000);
        auto *staff = screenIn<StaffScreen>(&workspace);
        if (!staff)
            return 1;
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
        ok = shoot(&workspace, out + QStringLiteral("/staff-import-refused%1.png").arg(suffix)) && ok;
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
        ok = shoot(&workspace, out + QStringLiteral("/staff-import-queued%1.png").arg(suffix)) && ok;
        env.sandbox.up();
        bool replayed = false;
        QObject replay;
        QCoro::connect(env.data->mutationQueue()->processQueue(), &replay, [&] { replayed = true; });
        waitUntil([&] { return replayed && !staff->replayedNotice().isEmpty(); }, 20000);
        ok = shoot(&workspace, out + QStringLiteral("/staff-replayed-notice%1.png").arg(suffix)) && ok;
        QTest::mouseClick(staff->replayedShowButton(), Qt::LeftButton);
        ok = shoot(&workspace, out + QStringLiteral("/staff-replayed-credentials%1.png").arg(suffix)) && ok;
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
        Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
        workspace.resize(size);
        workspace.show();
        if (!QTest::qWaitForWindowExposed(&workspace))
            return 1;
        env.tabs->openTab(QStringLiteral("staffs"));
        waitUntil([&] { return loaded(&workspace); }, 15000);
        auto *staff = screenIn<StaffScreen>(&workspace);
        if (!staff)
            return 1;
        ok = shoot(&workspace, out + QStringLiteral("/staff-limited%1.png").arg(suffix)) && ok;
        staff->openAdd();
        StaffMemberDialog *d = staff->memberDialog();
        d->firstNameField()->setText(QStringLiteral("Amarachi"));
        d->surnameField()->setText(QStringLiteral("Nwankwo"));
        d->staffIdField()->setText(size.width() == 1280 ? QStringLiteral("SHA/STF/201")
                                                        : QStringLiteral("SHA/STF/202"));
        d->phoneField()->setText(QStringLiteral("08031230000"));
        ok = shoot(&workspace, out + QStringLiteral("/staff-add-limited%1.png").arg(suffix)) && ok;
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        waitUntil([&] { return staff->credentialsDialog()->isOpen(); }, 15000);
        ok = shoot(&workspace, out + QStringLiteral("/staff-credentials%1.png").arg(suffix)) && ok;
        staff->credentialsDialog()->close();
        for (const QString &id : {QStringLiteral("inventory"), QStringLiteral("staffs"), QStringLiteral("branches")})
            env.tabs->closeTab(id);
    }
    return ok ? 0 : 1;
}
