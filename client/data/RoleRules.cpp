/*
 * Answers what a staff member may do from one table that pairs each action with the roles allowed
 * to do it. Lookups by action go through a hash of pointers into that table, so the name and the
 * roles given for an action come from the same row. The roles a profile holds are gathered from
 * its staff type, its universal director flag and its delegated permissions, and one match with
 * the action's roles is enough. Whether one person may manage another's account is judged apart
 * from the table, by comparing the two profiles. Matching is by exact text, so role names written
 * here must be lower case.
 */
#include "RoleRules.h"

#include <QHash>
#include <QJsonArray>

namespace korvex::roles {

namespace {

// The table may be read while other files' globals are still being made (a route list built at start-up),
// so it holds no globals of its own: everything is made on first use.
const QStringList &headRoles()
{
    static const QStringList roles = {QStringLiteral("director"), QStringLiteral("principal"),
                                      QStringLiteral("head-master"), QStringLiteral("head-mistress")};
    return roles;
}

// One row of the table. The name is a bare pointer, so it must point to text that outlives the
// row, as a string literal does.
struct Rule {
    Action action;
    const char *name;
    QStringList roles;
};

// Must hold one row for each Action, because ruleOf dereferences whatever it finds. The order of
// the rows is also the order in which allActions lists the actions.
const QList<Rule> &table()
{
    const QStringList &kHead = headRoles();
    const QStringList kManagement = kHead + QStringList{QStringLiteral("admin-officer")};
    const QString kExam = QStringLiteral("exam-officer");
    const QString kFinance = QStringLiteral("finance-officer");
    const QString kTeacher = QStringLiteral("teacher");
    const QString kNonAcademic = QStringLiteral("non-academic");
    static const QList<Rule> rules = {
        {Action::ReadOverview, "overview.read", kManagement + QStringList{kExam, kFinance}},
        {Action::WriteStudents, "students.write", kManagement},
        {Action::WriteClasses, "classes.write", kManagement},
        {Action::WriteSubjects, "subjects.write", kManagement},
        {Action::WritePeriods, "periods.write", kManagement},
        {Action::WriteCalendar, "calendar.write", kManagement},
        {Action::ManageBranches, "branches.manage", {QStringLiteral("director")}},
        {Action::ReadStaff, "staff.read", kManagement + QStringList{kExam}},
        {Action::ManageStaff, "staff.manage", kManagement},
        {Action::ReadFinance, "finance.read", kManagement + QStringList{kFinance}},
        {Action::WriteFees, "fees.write", kHead + QStringList{kFinance}},
        {Action::WriteExpenses, "expenses.write", kHead + QStringList{kFinance}},
        {Action::DecideExpenses, "expenses.decide", kHead},
        {Action::ManageInventory, "inventory.manage", kManagement + QStringList{kFinance}},
        {Action::ReadResults, "results.read", kHead + QStringList{kExam, kTeacher}},
        {Action::GenerateResults, "results.generate", kHead + QStringList{kExam}},
        {Action::CommentResults, "results.comment", kHead + QStringList{kExam, kTeacher}},
        {Action::EditScoreSheets, "scoresheets.edit", kManagement + QStringList{kExam, kTeacher}},
        {Action::ReadTimetable, "timetable.read", kManagement + QStringList{kTeacher, kExam}},
        {Action::ManageTimetable, "timetable.manage", kManagement},
        {Action::ManageAdmissions, "admissions.manage", kManagement + QStringList{kExam}},
        {Action::UseComplaintsDesk, "complaints.use", kManagement + QStringList{kExam, kTeacher, kNonAcademic}},
        {Action::PublishNotices, "notices.publish", kHead + QStringList{kTeacher}},
        {Action::ReadActivity, "activity.read", kManagement},
        {Action::EditExamSettings, "examsettings.edit", kHead + QStringList{kExam}},
        {Action::EditSchoolSettings, "schoolsettings.edit", kHead},
        {Action::ReadSchoolProfile, "schoolprofile.read", kManagement},
        {Action::ManageBankDetails, "bankdetails.manage", {QStringLiteral("director")}},
        {Action::ManageSubscription, "subscription.manage", kHead},
    };
    return rules;
}

// The hash keeps addresses of rows, which stay valid because the table is a static const list that
// does not change once built. An action without a row would yield a null pointer here, so a new
// enum value and its row belong together.
const Rule &ruleOf(Action action)
{
    static const QHash<int, const Rule *> byAction = [] {
        QHash<int, const Rule *> h;
        for (const Rule &r : table())
            h.insert(int(r.action), &r);
        return h;
    }();
    return *byAction.value(int(action));
}

// Drops entries that are not text or are blank and normalises the rest: [" Teacher ", "", 5]
// becomes ["teacher"]. A missing field reads as an empty array and so gives an empty list.
QStringList permissionsOf(const QJsonObject &staff)
{
    QStringList out;
    for (const QJsonValue &p : staff.value(QLatin1String("permissions")).toArray())
        if (p.isString() && !p.toString().trimmed().isEmpty())
            out.append(p.toString().trimmed().toLower());
    return out;
}

} // namespace

const QList<Action> &allActions()
{
    static const QList<Action> actions = [] {
        QList<Action> l;
        for (const Rule &r : table())
            l.append(r.action);
        return l;
    }();
    return actions;
}

QString nameOf(Action action)
{
    return QString::fromLatin1(ruleOf(action).name);
}

const QStringList &rolesFor(Action action)
{
    return ruleOf(action).roles;
}

// A staff type "Teacher" with the permission "exam-officer" gives ["teacher", "exam-officer"]. The
// staff type is lower-cased but, unlike the permissions, not trimmed. Repeated roles are kept,
// which does not matter to the membership tests made on the list.
QStringList effectiveRoles(const QJsonObject &staff)
{
    QStringList held;
    const QJsonValue type = staff.value(QLatin1String("staffType"));
    if (type.isString() && !type.toString().isEmpty())
        held.append(type.toString().toLower());
    if (staff.value(QLatin1String("isUniversalDirector")).toBool())
        held.append(QStringLiteral("director"));
    held += permissionsOf(staff);
    return held;
}

// Staff type and permissions weigh the same: a teacher with the permission "finance-officer" may
// do WriteFees, though "teacher" is not among its roles. An empty profile holds no roles and so is
// refused.
bool allows(const QJsonObject &staff, Action action)
{
    const QStringList &allowed = rolesFor(action);
    for (const QString &r : effectiveRoles(staff))
        if (allowed.contains(r))
            return true;
    return false;
}

const QStringList &limitedStaffRoles()
{
    static const QStringList roles = {QStringLiteral("teacher"), QStringLiteral("non-academic"),
                                      QStringLiteral("librarian"), QStringLiteral("counselor")};
    return roles;
}

bool mayManageMember(const QJsonObject &manager, const QJsonObject &member)
{
    // Only the flag and the manager's own staff type make a head here. A head role held as a
    // delegated permission does not count, although allows accepts it for actions.
    const bool head = manager.value(QLatin1String("isUniversalDirector")).toBool() ||
                      headRoles().contains(manager.value(QLatin1String("staffType")).toString().toLower());
    if (head)
        return true;
    const QStringList held = effectiveRoles(manager);
    if (!limitedStaffRoles().contains(member.value(QLatin1String("staffType")).toString()))
        return false;
    // An exam officer may manage a teacher whose only permission is "exam-officer", but not one
    // who also holds "finance-officer". A member without permissions passes.
    for (const QString &p : permissionsOf(member))
        if (!held.contains(p))
            return false;
    return true;
}

} // namespace korvex::roles
