#include "EveryScreen.h"

#include "data/SchoolStore.h"
#include "screens/ScreenCatalogue.h"
#include "shell/ContentRouter.h"
#include "shell/Navigation.h"
#include "shell/Sidebar.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace korvex::test {

bool EveryScreen::start()
{
    if (!env.start())
        return false;
    // The school, the current period and the figures, as after a sign-in.
    QCoro::waitFor(env.shellSync->pushThenSyncDown());
    registry = screenCatalogue();
    workspace = std::make_unique<Workspace>(env.context(), &registry, env.sandbox.apiBaseUrl());
    workspace->resize(kLaptopSizes.first());
    workspace->show();
    if (!QTest::qWaitForWindowExposed(workspace.get()))
        return false;
    return waitUntil([&] { return !env.data->schoolStore()->state().isDashboardLoading; }, 20000);
}

QStringList EveryScreen::tabIds() const
{
    QStringList ids;
    for (const NavItem &item : navigation::items())
        ids.append(item.id);
    return ids;
}

QString EveryScreen::labelOf(const QString &tabId) const
{
    for (const NavItem &item : navigation::items()) {
        if (item.id == tabId)
            return item.label;
    }
    return tabId;
}

QPushButton *EveryScreen::navButton(const QString &tabId) const
{
    for (QPushButton *b : workspace->sidebar()->itemButtons()) {
        if (b->property("tabId").toString() == tabId)
            return b;
    }
    return nullptr;
}

bool EveryScreen::open(const QString &tabId)
{
    QPushButton *button = navButton(tabId);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    if (!waitUntil([&] { return env.tabs->activeTabId() == tabId && screen(); }))
        return false;
    env.settle();
    QTest::qWait(50); // the answers' layouts settle
    return true;
}

void EveryScreen::close(const QString &tabId)
{
    if (tabId != TabStore::kDashboard)
        env.tabs->closeTab(tabId);
    QApplication::processEvents();
}

bool EveryScreen::arrange(QSize size, bool sidebarOpen)
{
    if (env.tabs->isSidebarExpanded() != sidebarOpen)
        QTest::mouseClick(workspace->sidebar()->toggleButton(), Qt::LeftButton);
    workspace->resize(size);
    const bool settled = waitUntil([&] {
        return workspace->sidebar()->width() == workspace->sidebar()->targetWidth() &&
               env.tabs->isSidebarExpanded() == sidebarOpen;
    });
    // Layouts run on posted events; two rounds let nested ones follow their parents.
    QApplication::processEvents();
    QApplication::processEvents();
    return settled;
}

QWidget *EveryScreen::screen() const
{
    return workspace->router()->currentWidget();
}

} // namespace korvex::test
