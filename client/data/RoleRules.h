#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvex::roles {

// What a staff member does that the service allows only to some roles. The client hides what the
// signed-in role may not do and the sandbox service refuses it, both from the one table behind rolesFor.
enum class Action {
    ReadOverview,       // the school overview on the dashboard
    WriteStudents,      // add, edit, deactivate, reset, import, promote and graduate students
    WriteClasses,       // add, edit and delete class arms, assign a class teacher
    WriteSubjects,      // add, edit, deactivate and import subjects, assign a subject to a class
    WritePeriods,       // sessions, terms and sections
    WriteCalendar,      // add, edit and delete calendar events
    ManageBranches,     // the branch campuses
    ReadStaff,          // the staff directory
    ManageStaff,        // add, import, edit, switch and reset staff accounts
    ReadFinance,        // fee schedules, payments, expenses and inventory lists
    WriteFees,          // fee schedules
    WriteExpenses,      // record and edit an expense
    DecideExpenses,     // approve or reject an expense
    ManageInventory,    // add, restock, issue and delete stock
    ReadResults,        // generated results
    GenerateResults,    // generate a class's results
    CommentResults,     // the comments on a generated result
    EditScoreSheets,    // open and save a score sheet
    ReadTimetable,      // a class's timetable
    ManageTimetable,    // save a timetable
    ManageAdmissions,   // admission cycles and applications
    UseComplaintsDesk,  // file, reply to and resolve tickets
    PublishNotices,     // publish a notification
    ReadActivity,       // the activity log
    EditExamSettings,   // the exam portals' dates and switches
    EditSchoolSettings, // grading and ranking, the school's profile and logo
    ReadSchoolProfile,  // the school's profile as its heads keep it
    ManageBankDetails,  // the school's bank accounts
    ManageSubscription, // the school's subscription
};

const QList<Action> &allActions();
// A short stable name, for messages and logs ("subjects.write").
QString nameOf(Action action);
// The roles (lower case) the service lets do the action.
const QStringList &rolesFor(Action action);

// The roles a staff member acts with: their `staffType` and every delegated permission, lower-cased; a
// universal director also acts as a director.
QStringList effectiveRoles(const QJsonObject &staff);
// Whether the staff member may do the action; without a profile nothing is allowed.
bool allows(const QJsonObject &staff, Action action);

// Whether a manager may edit, switch or reset the account of a member. A head may change everybody. A
// manager below the heads may change only members of the limited roles (compared as stored) who hold no
// delegated permission beyond what the manager holds, so that nobody hands out rights they do not have.
bool mayManageMember(const QJsonObject &manager, const QJsonObject &member);
// The roles a manager below the heads may give and change.
const QStringList &limitedStaffRoles();

} // namespace korvex::roles
