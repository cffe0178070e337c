/*
 * Holds the sidebar's fixed table of entries and picks from it the ones a given user sees.
 * visibleItems() turns the user's JSON into a list of roles with effectiveRoles() and keeps an
 * entry when its role list is empty, when the user is a universal director, or when the two lists
 * share a role. Nothing about the user is stored here, so a change of user or permissions takes
 * another call.
 */
#include "Navigation.h"

#include "data/Roles.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korvex::navigation {

using namespace Qt::Literals::StringLiterals;
using roles::HEAD_ROLES;
using roles::MANAGEMENT_ROLES;

const QList<NavItem> &items()
{
    // Built on the first call and shared from then on; visibleItems() keeps this order. An entry's
    // roles are a union: inventory opens to the management roles plus the finance officer, while
    // {} opens an entry to everyone.
    static const QList<NavItem> list{
        {u"dashboard"_s, u"Dashboard"_s, u"layout-dashboard"_s, {}},
        {u"branches"_s, u"Branches"_s, u"building-2"_s, {roles::kDirector}},
        {u"section"_s, u"Sections"_s, u"layers"_s, MANAGEMENT_ROLES},
        {u"students"_s, u"Students"_s, u"graduation-cap"_s,
         MANAGEMENT_ROLES + QStringList{roles::kExamOfficer, roles::kTeacher}},
        {u"attendance"_s, u"Attendance"_s, u"clipboard-check"_s, MANAGEMENT_ROLES + QStringList{roles::kTeacher}},
        {u"staffs"_s, u"Staff Directory"_s, u"users"_s, MANAGEMENT_ROLES},
        {u"classes"_s, u"Classes"_s, u"school"_s, MANAGEMENT_ROLES},
        {u"subjects"_s, u"Subjects"_s, u"book-open"_s, MANAGEMENT_ROLES},
        {u"admission"_s, u"Admissions"_s, u"user-plus"_s, MANAGEMENT_ROLES + QStringList{roles::kExamOfficer}},
        {u"session"_s, u"Sessions"_s, u"calendar-range"_s, MANAGEMENT_ROLES},
        {u"term"_s, u"Terms"_s, u"calendar-clock"_s, MANAGEMENT_ROLES},
        {u"calendar"_s, u"School Calendar"_s, u"calendar-days"_s, MANAGEMENT_ROLES},
        {u"schoolfees"_s, u"School Fees"_s, u"banknote"_s, HEAD_ROLES + QStringList{roles::kFinanceOfficer}},
        {u"payments"_s, u"Payments"_s, u"credit-card"_s, HEAD_ROLES + QStringList{roles::kFinanceOfficer}},
        {u"timetable"_s, u"Timetable"_s, u"clock"_s, MANAGEMENT_ROLES + QStringList{roles::kTeacher}},
        {u"results"_s, u"Results & Exams"_s, u"award"_s,
         MANAGEMENT_ROLES + QStringList{roles::kExamOfficer, roles::kTeacher}},
        {u"expenses"_s, u"Expenses"_s, u"receipt"_s, HEAD_ROLES + QStringList{roles::kFinanceOfficer}},
        {u"inventory"_s, u"Inventory"_s, u"package"_s, MANAGEMENT_ROLES + QStringList{roles::kFinanceOfficer}},
        {u"subscriptions"_s, u"Subscription"_s, u"crown"_s, HEAD_ROLES},
        {u"notifications"_s, u"Notifications"_s, u"bell"_s, {}},
        {u"complain"_s, u"Complaints Desk"_s, u"message-square-warning"_s,
         MANAGEMENT_ROLES + QStringList{roles::kExamOfficer, roles::kTeacher, roles::kNonAcademic}},
        {u"activity_log"_s, u"Activity Log"_s, u"activity"_s, MANAGEMENT_ROLES},
        {u"settings"_s, u"Settings"_s, u"settings"_s, {}},
    };
    return list;
}

QStringList effectiveRoles(const QJsonValue &user)
{
    QStringList result{roles::roleOf(user)};
    for (const QJsonValue &permission : user.toObject().value(u"permissions"_s).toArray()) {
        // A missing or non-array permissions value reads as an empty array, leaving only the role;
        // entries that are not strings are skipped.
        if (permission.isString())
            result.append(permission.toString().toLower());
    }
    return result;
}

QList<NavItem> visibleItems(const QJsonValue &user)
{
    const bool signedIn = user.isObject();
    // toBool() accepts only a JSON true, so the string "true" or the number 1 does not count.
    const bool universal = signedIn && user.toObject().value(u"isUniversalDirector"_s).toBool();
    const QStringList roles = signedIn ? effectiveRoles(user) : QStringList{};
    QList<NavItem> shown;
    for (const NavItem &item : items()) {
        // The comparison is case-sensitive and the user's side is lower-cased, so a role in the
        // table has to be lower case to match.
        const bool open = item.roles.isEmpty() || universal ||
                          std::any_of(item.roles.cbegin(), item.roles.cend(),
                                      [&](const QString &role) { return roles.contains(role); });
        if (open)
            shown.append(item);
    }
    return shown;
}

} // namespace korvex::navigation
