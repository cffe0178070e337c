/*
 * Holds the command palette's fixed list and narrows it by the typed text. commands() builds the
 * list once, using nav() for the plain navigation rows, and filter() copies out the rows whose
 * title matches. Nothing is run here: a row only carries the kind, tab id and tab title that
 * describe its action.
 */
#include "PaletteCommands.h"

namespace korvex::palette {

using namespace Qt::Literals::StringLiterals;

namespace {

PaletteCommand nav(QString id, QString title, QString icon, QString tabId, QString tabTitle)
{
    // The values fill PaletteCommand by position and most are strings, so a swapped pair would
    // still compile; keep this order in step with the struct.
    return {std::move(id),    std::move(title),   u"Navigation"_s, std::move(icon), PaletteCommand::Kind::Navigate,
            std::move(tabId), std::move(tabTitle)};
}

} // namespace

const QList<PaletteCommand> &commands()
{
    // A row's title and its tab's title are separate: "Staff Management" opens the tab titled
    // "Staff Directory". The sync row has no tab, so both tab fields stay empty, and the enroll
    // row opens the same students tab as nav-students.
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
    return list;
}

QList<PaletteCommand> filter(const QString &text)
{
    QList<PaletteCommand> matching;
    for (const PaletteCommand &command : commands()) {
        // Only the title is searched, not the category: "action" finds "Payment Transactions" but
        // neither row of the Action category. Every title contains the empty text, so an empty
        // search returns the whole list in order.
        if (command.title.contains(text, Qt::CaseInsensitive))
            matching.append(command);
    }
    return matching;
}

} // namespace korvex::palette
