/*
 * Answers two permission questions for the shell through the role rules: whether a tab's screen is
 * worth opening, and whether a single action may be offered on it.
 */
#include "ScreenAccess.h"

#include "data/RoleRules.h"
#include "data/SessionStore.h"

#include <QHash>

namespace korvex::screenaccess {

using roles::Action;

bool mayUse(const QJsonObject &staff, const QString &tabId)
{
    // The read each screen cannot work without.
    static const QHash<QString, Action> kNeeds = {
        {QStringLiteral("staffs"), Action::ReadStaff},
        {QStringLiteral("schoolfees"), Action::ReadFinance},
        {QStringLiteral("payments"), Action::ReadFinance},
        {QStringLiteral("expenses"), Action::ReadFinance},
        {QStringLiteral("inventory"), Action::ManageInventory},
        {QStringLiteral("activity_log"), Action::ReadActivity},
        {QStringLiteral("branches"), Action::ManageBranches},
        {QStringLiteral("subscriptions"), Action::ManageSubscription},
        {QStringLiteral("admission"), Action::ManageAdmissions},
        {QStringLiteral("complain"), Action::UseComplaintsDesk},
        {QStringLiteral("timetable"), Action::ReadTimetable},
    };
    const auto it = kNeeds.constFind(tabId);
    // A tab id without a row in the table passes and the role rules are not asked, so a new screen
    // with restricted reads counts as usable until it gets a row.
    return it == kNeeds.constEnd() || roles::allows(staff, *it);
}

bool mayDo(const SessionStore *session, Action action)
{
    if (!session || !session->state().user)
        return true;
    // The test above must come first, because the user is dereferenced here.
    return roles::allows(*session->state().user, action);
}

} // namespace korvex::screenaccess
