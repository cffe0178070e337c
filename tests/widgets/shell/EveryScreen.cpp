#include "EveryScreen.h"

#include "client/assets/assets.h"
#include "data/SchoolStore.h"
#include "screens/ScreenCatalogue.h"
#include "shell/ContentRouter.h"
#include "shell/Navigation.h"
#include "shell/Sidebar.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QDate>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace korvex::test {

bool EveryScreen::start(const QString &email)
{
    // The application's typeface and style sheet: they decide how wide everything is.
    if (assets::loadFonts() <= 0)
        return false;
    qApp->setStyleSheet(assets::styleSheet());
    if (!env.start(email))
        return false;
    // An outside text as long as the service takes: a calendar title of 120 characters, soon, so
    // that the dashboard's coming events and the calendar show it.
    const QString token = env.sandbox.signIn(SandboxProcess::directorEmail());
    const QString title = u"Inter-house sports and cultural festival with parents, alumni, invited schools and the "
                          u"state sports council of Lagos State"_s;
    const auto added =
        env.sandbox.call("POST", u"/calendar"_s,
                         QJsonObject{{u"title"_s, title.left(120)},
                                     {u"category"_s, u"event"_s},
                                     {u"startDate"_s, QDate::currentDate().addDays(2).toString(Qt::ISODate)}},
                         token);
    if (added.status != 201 || title.size() < 120)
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

QStringList EveryScreen::shownTabIds() const
{
    QStringList ids;
    for (const QPushButton *b : workspace->sidebar()->itemButtons())
        ids.append(b->property("tabId").toString());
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
    return layoutsSettle();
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
    return settled && layoutsSettle();
}

// Layouts run on posted events, nested ones after their parents, and some answer a resize with a
// new arrangement (a grid's columns, a page control's lines): the geometry of every widget of the
// screen is read until several turns of the event loop leave it unchanged.
bool EveryScreen::layoutsSettle()
{
    const auto geometry = [this] {
        QList<QRect> all{workspace->geometry()};
        if (QWidget *s = screen()) {
            for (const QWidget *w : s->findChildren<QWidget *>())
                all.append(w->isVisible() ? w->geometry() : QRect());
        }
        return all;
    };
    QList<QRect> last = geometry();
    int unchanged = 0;
    for (int turn = 0; turn < 200 && unchanged < 5; ++turn) {
        QTest::qWait(20);
        const QList<QRect> now = geometry();
        unchanged = now == last ? unchanged + 1 : 0;
        last = now;
    }
    return unchanged >= 5;
}

QWidget *EveryScreen::screen() const
{
    return workspace->router()->currentWidget();
}

} // namespace korvex::test
