// Renders the communication screens inside the workspace at 1024 x 640 and 1280 x 840, signed in to the
// sandbox's demonstration school, into the directory given as the first argument.
#include "Screenshots.h"

#include "screens/activity/ActivityLogScreen.h"
#include "screens/calendar/CalendarScreen.h"
#include "screens/complaints/ComplaintDialogs.h"
#include "screens/complaints/ComplaintsScreen.h"
#include "screens/notifications/NoticeDialogs.h"
#include "screens/notifications/NotificationsScreen.h"

#include "shell/ScreenRegistry.h"
#include "shell/UpcomingEventsPanel.h"
#include "shell/Workspace.h"

#include <QCalendarWidget>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace korvex;
using namespace korvex::test;

// The exit status is 0 only when every shot was taken. It is 1 when signing in or building the
// workspace fails, and also when a single shot fails, though the remaining shots are still
// attempted then.
int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    shots.settleMs = 400;
    shots.waitForLists = true;
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    // Sent before the workspace is built, so that the notifications screen finds a notice with an
    // attachment on its first load. It is sent as "file" and looked for below as "fileUrl".
    env.sandbox.call("POST", "/notification",
                     QJsonObject{{"header", "Second-term scheme of work"},
                                 {"message", "The scheme of work for every subject is attached.\nPlease read it "
                                             "before the staff meeting on Friday."},
                                 {"notificationType", "school-to-teachers"},
                                 {"file", env.sandbox.apiBaseUrl() + "/uploads/0/scheme-of-work.pdf"}},
                     env.token());
    env.useCurrentPeriod();
    ScreenRegistry registry;
    NotificationsScreen::registerIn(registry);
    ComplaintsScreen::registerIn(registry);
    CalendarScreen::registerIn(registry);
    ActivityLogScreen::registerIn(registry);
    const auto shown = shots.showWorkspace(env, registry);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;

    bool ok = true;
    // The same workspace is walked twice, so the second round starts from whatever the first left
    // open. That is why both dialogs are closed after their shots.
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        const QString suffix = Screenshots::pngSuffix(size);
        env.tabs->openTab(QStringLiteral("dashboard"));
        QTest::qWait(1500);
        // The demonstration calendar is the 2025/2026 session: look at it from a January day, scrolled down.
        if (auto *panel = shownScreen<UpcomingEventsPanel>(&workspace, 0)) {
            panel->setToday(QDate(2026, 1, 20));
            // Scroll areas may be nested, so each one that contains the panel is scrolled to its
            // end.
            for (QScrollArea *area : workspace.findChildren<QScrollArea *>())
                if (area->isAncestorOf(panel))
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
        // The call stands to the left of && so that it runs even when an earlier shot failed.
        // Written the other way round, one failure would skip all later shots.
        ok = shots.shoot(&workspace, "shell/dashboard-upcoming" + suffix) && ok;
        env.tabs->openTab(QStringLiteral("notifications"));
        ok = shots.shoot(&workspace, "notifications/notifications" + suffix) && ok;
        if (auto *screen = shownScreen<NotificationsScreen>(&workspace, 0)) {
            // The first notice with an attachment is opened. If none has one, the shot is taken
            // without opening a notice.
            for (const QJsonObject &n : screen->notices())
                if (n.contains("fileUrl")) {
                    screen->openNotice(n);
                    break;
                }
            ok = shots.shoot(&workspace, "notifications/notification-attachment" + suffix) && ok;
            screen->detailsDialog()->close();
        }
        env.tabs->openTab(QStringLiteral("complain"));
        ok = shots.shoot(&workspace, "complaints/complaints" + suffix) && ok;
        if (auto *screen = shownScreen<ComplaintsScreen>(&workspace, 0)) {
            // A thread with at least two replies is wanted, so that the picture shows an exchange
            // and not a single answer.
            for (const QJsonObject &t : screen->tickets())
                if (t.value("replies").toArray().size() > 1) {
                    screen->openThread(t);
                    break;
                }
            ok = shots.shoot(&workspace, "complaints/complaint-thread" + suffix) && ok;
            screen->threadDialog()->close();
        }
        env.tabs->openTab(QStringLiteral("activity_log"));
        ok = shots.shoot(&workspace, "activity/activity-log" + suffix) && ok;
        env.tabs->openTab(QStringLiteral("calendar"));
        // Selecting a date also turns the calendar to its month, so the shot shows October 2025
        // whatever day it is run on.
        if (auto *screen = shownScreen<CalendarScreen>(&workspace, 0))
            screen->findChild<QCalendarWidget *>()->setSelectedDate(QDate(2025, 10, 23));
        ok = shots.shoot(&workspace, "calendar/calendar" + suffix) && ok;
    }
    return ok ? 0 : 1;
}
