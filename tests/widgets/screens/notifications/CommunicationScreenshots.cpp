// Renders the communication screens inside the workspace at 1024 x 640 and 1280 x 840, signed in to the
// sandbox's demonstration school, into the directory given as the first argument.
#include "SignedInSandbox.h"

#include "kit/ListStateStack.h"
#include "screens/activity/ActivityLogScreen.h"
#include "screens/calendar/CalendarScreen.h"
#include "screens/complaints/ComplaintDialogs.h"
#include "screens/complaints/ComplaintsScreen.h"
#include "screens/notifications/NoticeDialogs.h"
#include "screens/notifications/NotificationsScreen.h"

#include "assets.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "shell/ScreenRegistry.h"
#include "shell/UpcomingEventsPanel.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;

namespace {
bool loaded(QWidget *root)
{
    for (ListStateStack *s : root->findChildren<ListStateStack *>())
        if (s->isVisible() && s->state() == ListStateStack::State::Loading)
            return false;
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

template <typename T> T *current(QWidget *root)
{
    const auto all = root->findChildren<T *>();
    for (T *w : all)
        if (w->isVisible())
            return w;
    return nullptr;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    SignedInSandbox env;
    if (!env.start()) {
        std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
        return 1;
    }
    const QString token = env.token();
    env.sandbox.call("POST", "/notification",
                     QJsonObject{{"header", "Second-term scheme of work"},
                                 {"message", "The scheme of work for every subject is attached.\nPlease read it "
                                             "before the staff meeting on Friday."},
                                 {"notificationType", "school-to-teachers"},
                                 {"file", env.sandbox.apiBaseUrl() + "/uploads/0/scheme-of-work.pdf"}},
                     token);
    env.data->schoolStore()->setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("Second Term"));
    ScreenRegistry registry;
    NotificationsScreen::registerIn(registry);
    ComplaintsScreen::registerIn(registry);
    CalendarScreen::registerIn(registry);
    ActivityLogScreen::registerIn(registry);
    Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
    workspace.show();
    if (!QTest::qWaitForWindowExposed(&workspace))
        return 1;

    bool ok = true;
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        env.tabs->openTab(QStringLiteral("dashboard"));
        QTest::qWait(1500);
        // The demonstration calendar is the 2025/2026 session: look at it from a January day, scrolled down.
        if (auto *panel = current<UpcomingEventsPanel>(&workspace)) {
            panel->setToday(QDate(2026, 1, 20));
            for (QScrollArea *area : workspace.findChildren<QScrollArea *>())
                if (area->isAncestorOf(panel))
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
        ok = shoot(&workspace, out + "/dashboard-upcoming" + suffix) && ok;
        env.tabs->openTab(QStringLiteral("notifications"));
        ok = shoot(&workspace, out + "/notifications" + suffix) && ok;
        if (auto *screen = current<NotificationsScreen>(&workspace)) {
            for (const QJsonObject &n : screen->notices())
                if (n.contains("fileUrl")) {
                    screen->openNotice(n);
                    break;
                }
            ok = shoot(&workspace, out + "/notification-attachment" + suffix) && ok;
            screen->detailsDialog()->close();
        }
        env.tabs->openTab(QStringLiteral("complain"));
        ok = shoot(&workspace, out + "/complaints" + suffix) && ok;
        if (auto *screen = current<ComplaintsScreen>(&workspace)) {
            for (const QJsonObject &t : screen->tickets())
                if (t.value("replies").toArray().size() > 1) {
                    screen->openThread(t);
                    break;
                }
            ok = shoot(&workspace, out + "/complaint-thread" + suffix) && ok;
            screen->threadDialog()->close();
        }
        env.tabs->openTab(QStringLiteral("activity_log"));
        ok = shoot(&workspace, out + "/activity-log" + suffix) && ok;
        env.tabs->openTab(QStringLiteral("calendar"));
        if (auto *screen = current<CalendarScreen>(&workspace))
            screen->findChild<QCalendarWidget *>()->setSelectedDate(QDate(2025, 10, 23));
        ok = shoot(&workspace, out + "/calendar" + suffix) && ok;
    }
    return ok ? 0 : 1;
}
