// Renders the inventory, the staff directory (as a head and as a limited manager, with the add and
// credentials dialogs) and the branch campuses inside the workspace, signed in to the sandbox's
// demonstration school, at 1024 x 640 and 1280 x 840, into the directory given as the first argument.
#include "SignedInSandbox.h"

#include "kit/CredentialsDialog.h"
#include "kit/ListStateStack.h"
#include "kit/Pagination.h"
#include "screens/branches/BranchesScreen.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/staff/StaffMemberDialog.h"
#include "screens/staff/StaffScreen.h"

#include "assets.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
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

    SignedInSandbox env;
    if (!env.start()) {
        std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
        return 1;
    }
    env.data->schoolStore()->setSchool(env.sandbox.get("/schools/director/school", env.token()).payload());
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
