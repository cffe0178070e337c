/*
 * Builds the palette's command list, searches it by name and decides which commands a staff member
 * is offered. commands() assembles the list on its first call and hands out the same one
 * afterwards; filter() copies matches from it in list order and looks at text alone, while
 * offeredTo() judges one command by its kind, tab and id. The id strings carry meaning across
 * these steps: the "nav-" prefix selects the commands that get aliases, and the quick actions' ids
 * are the keys of the permission table.
 */
#include "PaletteCommands.h"

#include "Navigation.h"
#include "ScreenAccess.h"

#include <QHash>
#include <QSet>

namespace korvex::palette {

using namespace Qt::Literals::StringLiterals;

namespace {

// The values follow the field order of PaletteCommand, so reordering its fields would mix up these
// strings. Aliases and request keep their empty defaults.
PaletteCommand nav(QString id, QString title, QString icon, QString tabId, QString tabTitle)
{
    return {std::move(id),    std::move(title),   u"Navigation"_s, std::move(icon), PaletteCommand::Kind::Navigate,
            std::move(tabId), std::move(tabTitle)};
}

} // namespace

const QList<PaletteCommand> &commands()
{
    static const QList<PaletteCommand> list{
        nav(u"nav-dashboard"_s, u"School Dashboard"_s, u"layout-dashboard"_s, u"dashboard"_s, u"School Dashboard"_s),
        nav(u"nav-students"_s, u"Students Directory"_s, u"graduation-cap"_s, u"students"_s, u"Students Directory"_s),
        nav(u"nav-staff"_s, u"Staff Management"_s, u"users"_s, u"staffs"_s, u"Staff Directory"_s),
        nav(u"nav-classes"_s, u"Classes & Streams"_s, u"school"_s, u"classes"_s, u"Classes"_s),
        nav(u"nav-subjects"_s, u"Curriculum Subjects"_s, u"book-open"_s, u"subjects"_s, u"Subjects"_s),
        nav(u"nav-fees"_s, u"School Fees Management"_s, u"banknote"_s, u"schoolfees"_s, u"School Fees"_s),
        nav(u"nav-payments"_s, u"Payment Transactions"_s, u"credit-card"_s, u"payments"_s, u"Payments"_s),
        nav(u"nav-timetable"_s, u"Class Timetables"_s, u"clock"_s, u"timetable"_s, u"Timetable"_s),
        nav(u"nav-results"_s, u"Examination Results & Assessments"_s, u"award"_s, u"results"_s, u"Results & Exams"_s),
        nav(u"nav-expenses"_s, u"School Expenses Tracking"_s, u"receipt"_s, u"expenses"_s, u"Expenses"_s),
        nav(u"nav-notifications"_s, u"Campus Notifications & Circulars"_s, u"bell"_s, u"notifications"_s,
            u"Notifications"_s),
        nav(u"nav-settings"_s, u"School Profile & Settings"_s, u"settings"_s, u"settings"_s, u"Settings"_s),
        {u"act-sync"_s,
         u"Sync All School Data Now"_s,
         u"Action"_s,
         u"refresh-cw"_s,
         PaletteCommand::Kind::Sync,
         {},
         {}},
        {u"act-add-student"_s, u"Quick Enroll New Student"_s, u"Action"_s, u"user-plus"_s,
         PaletteCommand::Kind::Navigate, u"students"_s, u"Students Directory"_s},
    };
    // Runs once, on the first call, and works on a copy because the fixed list is const. The
    // reference handed out stays valid until the program's statics are destroyed.
    static const QList<PaletteCommand> all = [] {
        QList<PaletteCommand> out = list;
        // Every screen is also found by the name the sidebar gives it.
        QSet<QString> opened;
        for (PaletteCommand &command : out) {
            // The prefix test leaves out act-add-student, which opens the students tab too: the
            // sidebar's label finds the screen's own command, not the action. A label equal to the
            // title would add nothing.
            for (const NavItem &item : navigation::items())
                if (command.kind == PaletteCommand::Kind::Navigate && command.id.startsWith(u"nav-"_s) &&
                    item.id == command.tabId && item.label != command.title)
                    command.aliases.append(item.label);
            opened.insert(command.tabId);
        }
        // A sidebar item with the id "library", say, that no fixed command opens becomes
        // "nav-library", with its label as both title and tab title.
        for (const NavItem &item : navigation::items())
            if (!opened.contains(item.id))
                out.append(nav(u"nav-"_s + item.id, item.label, item.icon, item.id, item.label));
        // Leaves the tab title empty, unlike the fixed commands that open a tab. These actions are
        // added after the sidebar loop, so they don't count as opening their screen: attendance
        // still gets a navigation command if the sidebar lists it.
        const auto action = [](QString id, QString title, QString icon, QString tabId) {
            return PaletteCommand{std::move(id),
                                  std::move(title),
                                  u"Action"_s,
                                  std::move(icon),
                                  PaletteCommand::Kind::Navigate,
                                  std::move(tabId),
                                  {}};
        };
        out.append(action(u"act-record-payment"_s, u"Record Fee Payment"_s, u"banknote"_s, u"schoolfees"_s));
        out.append(
            action(u"act-take-register"_s, u"Take Attendance Register"_s, u"clipboard-check"_s, u"attendance"_s));
        out.append(action(u"act-enter-scores"_s, u"Enter Scores on a Score Sheet"_s, u"award"_s, u"results"_s));
        out.append(action(u"act-manage-classes"_s, u"Manage Classes"_s, u"school"_s, u"classes"_s));
        out.append(action(u"act-new-expense"_s, u"Record an Expense"_s, u"receipt"_s, u"expenses"_s));
        out.append(action(u"act-announce"_s, u"Publish an Announcement"_s, u"bell"_s, u"notifications"_s));
        return out;
    }();
    return all;
}

QList<PaletteCommand> filter(const QString &text)
{
    QList<PaletteCommand> matching;
    for (const PaletteCommand &command : commands()) {
        bool found = command.title.contains(text, Qt::CaseInsensitive);
        // The names are combined into one answer, so a command matching by title and alias is
        // still listed once. Any part of a name will do: "fee p" finds "Record Fee Payment".
        for (const QString &alias : command.aliases)
            found = found || alias.contains(text, Qt::CaseInsensitive);
        if (found)
            matching.append(command);
    }
    return matching;
}

bool offeredTo(const PaletteCommand &command, const std::optional<QJsonObject> &staff)
{
    if (!staff || command.kind != PaletteCommand::Kind::Navigate)
        return true;
    // The screen comes first: a member who may not use the tab is refused the action whatever else
    // their role allows. The sync command opens no tab and has already been accepted above.
    if (!screenaccess::mayUse(*staff, command.tabId))
        return false;
    // What the quick actions start, beyond opening their screen.
    static const QHash<QString, roles::Action> needs{
        {u"act-add-student"_s, roles::Action::WriteStudents},
        {u"act-record-payment"_s, roles::Action::ReadFinance},
        {u"act-enter-scores"_s, roles::Action::EditScoreSheets},
        {u"act-manage-classes"_s, roles::Action::WriteClasses},
        {u"act-new-expense"_s, roles::Action::WriteExpenses},
        {u"act-announce"_s, roles::Action::PublishNotices},
    };
    const auto need = needs.constFind(command.id);
    // An id missing from the table needs nothing beyond its screen, as with act-take-register and
    // the navigation commands. A new quick action that needs a further right must therefore get an
    // entry under its exact id.
    return need == needs.cend() || roles::allows(*staff, *need);
}

} // namespace korvex::palette
