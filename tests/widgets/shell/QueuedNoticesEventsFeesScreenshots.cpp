// Renders notices, tickets, calendar events and fee schedules written while the school service
// cannot be reached, listed and marked as waiting, inside the workspace at 1024 x 640 and
// 1280 x 840, into <screen>/queued-*.png under the directory given as the first argument.
#include "Screenshots.h"

#include "kit/DateField.h"
#include "kit/Pagination.h"
#include "screens/calendar/CalendarEventDialogs.h"
#include "screens/calendar/CalendarScreen.h"
#include "screens/complaints/ComplaintDialogs.h"
#include "screens/complaints/ComplaintsScreen.h"
#include "screens/fees/FeesScreen.h"
#include "screens/fees/ScheduleDialog.h"
#include "screens/finance-common/FinanceTable.h"
#include "screens/notifications/NoticeDialogs.h"
#include "screens/notifications/NotificationsScreen.h"

#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace korvex;
using namespace korvex::test;

namespace {

// Runs press and waits up to 15 seconds for the screen's writeFinished. The spy counts an emission
// only while wait is running, so the signal has to arrive from the event loop after press has
// returned. True means only that the signal came; its arguments are not looked at.
template <typename Screen> bool written(Screen *screen, const std::function<void()> &press)
{
    QSignalSpy spy(screen, &Screen::writeFinished);
    press();
    return spy.wait(15000);
}

// Replaces the text by keystrokes, as a person would. keyClicks types at the cursor, so without
// the selection and the Backspace the new words would be joined to the old ones.
void retype(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Publishes one notice, then edits the third in the list. Both headlines contain "moved", the word
// main later types into the search field to bring the two together, so a change of wording here
// has to keep it.
bool queueNotices(NotificationsScreen *screen)
{
    bool ok = written(screen, [&] {
        screen->openCompose();
        QTest::keyClicks(screen->composeDialog()->headlineField(), "Inter-house sports moved to Friday");
        QTest::keyClicks(screen->composeDialog()->messageField(), "Parents are welcome from 9 a.m.");
        QTest::mouseClick(screen->composeDialog()->submitButton(), Qt::LeftButton);
    });
    // A copy taken after the first write. The entry handed to openNotice stays valid even if the
    // edit below changes the screen's own list, and at(2) needs at least three notices.
    const QList<QJsonObject> notices = screen->notices();
    if (notices.size() < 3)
        return false;
    screen->openNotice(notices.at(2));
    // The call stands to the left of && so that the edit is made even when the first write failed;
    // the failure is still carried into the result.
    ok = written(screen,
                 [&] {
                     QTest::mouseClick(screen->detailsDialog()->editButton(), Qt::LeftButton);
                     retype(screen->editDialog()->headlineField(), "Staff meeting moved to Thursday");
                     QTest::mouseClick(screen->editDialog()->submitButton(), Qt::LeftButton);
                 }) &&
         ok;
    // The details dialog is closed so that the next shot shows the list.
    screen->detailsDialog()->close();
    return ok;
}

// Files a new ticket, then resolves and answers the first pending one whose id does not begin with
// "offline". Without such a ticket the result is false, even when the filing went through.
bool queueTickets(ComplaintsScreen *screen)
{
    bool ok = written(screen, [&] {
        QTest::mouseClick(screen->fileButton(), Qt::LeftButton);
        QTest::keyClicks(screen->fileDialog()->subjectField(), "Library ceiling fan not working");
        QTest::keyClicks(screen->fileDialog()->descriptionField(), "The fan over the reading tables stopped.");
        QTest::mouseClick(screen->fileDialog()->submitButton(), Qt::LeftButton);
    });
    for (const QJsonObject &t : screen->tickets()) {
        if (t.value("status").toString() != QStringLiteral("pending") ||
            t.value("_id").toString().startsWith("offline"))
            continue;
        screen->openThread(t);
        // Resolve and reply are two writes, each waited for with its own spy, so the signal of the
        // first cannot be taken for that of the second.
        ok = written(screen, [&] { QTest::mouseClick(screen->threadDialog()->resolveButton(), Qt::LeftButton); }) && ok;
        ok = written(screen,
                     [&] {
                         QTest::mouseClick(screen->threadDialog()->replyButton(), Qt::LeftButton);
                         QTest::keyClicks(screen->replyDialog()->replyField(),
                                          "Fixed by the maintenance team this morning.");
                         QTest::mouseClick(screen->replyDialog()->submitButton(), Qt::LeftButton);
                     }) &&
             ok;
        screen->threadDialog()->close();
        // Returning here ends the loop at the first match, so it does not go on over a list that
        // the two writes may have changed.
        return ok;
    }
    return false;
}

// Adds a five-day event, Monday 16 to Friday 20 February 2026, then retitles the fourth event in
// the list. Fewer than four events after the first write give false.
bool queueEvents(CalendarScreen *screen)
{
    bool ok = written(screen, [&] {
        screen->openAdd();
        QTest::keyClicks(screen->eventDialog()->titleField(), "Second-term mid-term break");
        screen->eventDialog()->startField()->setValue(QDate(2026, 2, 16));
        screen->eventDialog()->endField()->setValue(QDate(2026, 2, 20));
        QTest::mouseClick(screen->eventDialog()->submitButton(), Qt::LeftButton);
    });
    const QList<QJsonObject> events = screen->events();
    if (events.size() < 4)
        return false;
    screen->openEdit(events.at(3));
    ok = written(screen,
                 [&] {
                     retype(screen->eventDialog()->titleField(), "PTA general meeting (moved to the hall)");
                     QTest::mouseClick(screen->eventDialog()->submitButton(), Qt::LeftButton);
                 }) &&
         ok;
    return ok;
}

bool queueSchedule(FeesScreen *screen)
{
    screen->showView(FeesScreen::View::Schedules);
    screen->openScheduleDialog();
    ScheduleDialog *d = screen->scheduleDialog();
    // The choices may fill some time after the dialog opens. Index 2 is picked below, so the
    // section list must hold at least three entries first.
    if (!waitUntil([&] { return d->sessionChoice()->count() > 0 && d->sectionChoice()->count() > 2; }))
        return false;
    return written(screen, [&] {
        d->sectionChoice()->setCurrentIndex(2);
        QTest::keyClicks(d->amountField(), "87,500.50");
        d->openField()->setValue(QDate(2026, 1, 5));
        d->dueField()->setValue(QDate(2026, 2, 27));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
    });
}

} // namespace

// Exits with 1 at once when sign-in or the workspace fails. Later failures are gathered in ok, so
// the remaining shots are still taken and the exit code tells of them at the end.
int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    shots.settleMs = 400;
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    env.useCurrentPeriod();
    ScreenRegistry registry;
    NotificationsScreen::registerIn(registry);
    ComplaintsScreen::registerIn(registry);
    CalendarScreen::registerIn(registry);
    FeesScreen::registerIn(registry);
    const auto shown = shots.showWorkspace(env, registry, QSize(1024, 640));
    if (!shown)
        return 1;
    Workspace &workspace = *shown;
    const QString small = Screenshots::pngSuffix(QSize(1024, 640));

    // Each screen opened online, then written to with the service out of reach.
    bool ok = true;
    // Brings the service back, gives the tab 1.5 seconds to read from it, then takes it down and
    // runs write. The service stays down afterwards, so the shots that follow each call are taken
    // offline.
    const auto offline = [&](const QString &tab, const auto &write) {
        env.sandbox.up();
        env.tabs->openTab(tab);
        QTest::qWait(1500);
        env.sandbox.down();
        ok = write() && ok;
    };
    offline(QStringLiteral("notifications"),
            [&] { return queueNotices(shownScreen<NotificationsScreen>(&workspace)); });
    // The published notice and the edited one side by side.
    const auto findMoved = [&] {
        if (auto *screen = shownScreen<NotificationsScreen>(&workspace))
            QTest::keyClicks(screen->searchField(), "moved");
    };
    findMoved();
    ok = shots.shoot(&workspace, "notifications/queued" + small) && ok;
    offline(QStringLiteral("complain"), [&] { return queueTickets(shownScreen<ComplaintsScreen>(&workspace)); });
    ok = shots.shoot(&workspace, "complaints/queued" + small) && ok;
    if (auto *screen = shownScreen<ComplaintsScreen>(&workspace)) {
        // Status alone would also match tickets merely resolved; asking for _queued as well
        // narrows the search to one with a change waiting.
        for (const QJsonObject &t : screen->tickets())
            if (t.value("status").toString() == QStringLiteral("resolved") && t.contains("_queued")) {
                screen->openThread(t);
                break;
            }
        ok = shots.shoot(&workspace, "complaints/queued-reply" + small) && ok;
        screen->threadDialog()->close();
    }
    offline(QStringLiteral("calendar"), [&] { return queueEvents(shownScreen<CalendarScreen>(&workspace)); });
    ok = shots.shoot(&workspace, "calendar/queued" + small) && ok;
    offline(QStringLiteral("schoolfees"), [&] { return queueSchedule(shownScreen<FeesScreen>(&workspace)); });
    const auto toSchedules = [&] {
        if (auto *fees = shownScreen<FeesScreen>(&workspace, 500)) {
            fees->showView(FeesScreen::View::Schedules);
            // Gives the view time to be laid out before positions are measured.
            QTest::qWait(300);
            // The table's head at the top of the page, its newest rows under it.
            for (QScrollArea *area : workspace.findChildren<QScrollArea *>())
                if (area->widget() && area->isAncestorOf(fees->scheduleTable()))
                    area->verticalScrollBar()->setValue(fees->scheduleTable()->mapTo(area->widget(), QPoint(0, 0)).y() -
                                                        60);
        }
    };
    toSchedules();
    ok = shots.shoot(&workspace, "fees/queued-schedules" + small) && ok;

    // The same lists in a larger window, read again from the offline copy.
    workspace.resize(QSize(1280, 840));
    const QString large = Screenshots::pngSuffix(QSize(1280, 840));
    // The service is still down from the last offline call. The tabs are opened again in turn, and
    // the schedules view and the notice search are set anew before their shots.
    for (const auto &[tab, name] :
         {std::pair{"notifications", "notifications/queued"}, std::pair{"complain", "complaints/queued"},
          std::pair{"calendar", "calendar/queued"}, std::pair{"schoolfees", "fees/queued-schedules"}}) {
        env.tabs->openTab(QString::fromLatin1(tab));
        QTest::qWait(1500);
        if (QString::fromLatin1(tab) == QStringLiteral("schoolfees"))
            toSchedules();
        if (QString::fromLatin1(tab) == QStringLiteral("notifications"))
            findMoved();
        ok = shots.shoot(&workspace, QString::fromLatin1(name) + large) && ok;
    }
    return ok ? 0 : 1;
}
