#pragma once

#include "data/RoleRules.h"

#include <QStringList>

namespace korvex::sandbox::roles {

inline const QStringList kHead = {"director", "principal", "head-master", "head-mistress"};
inline const QStringList kManagement = kHead + QStringList{"admin-officer"};
inline const QStringList kOverview = kManagement + QStringList{"exam-officer", "finance-officer"};
inline const QStringList kFinance = kManagement + QStringList{"finance-officer"};
inline const QStringList kResults = kHead + QStringList{"exam-officer", "teacher"};
inline const QStringList kStaffDirectory = kManagement + QStringList{"exam-officer"};

// Which roles a route admits comes from the role table the client reads too.
using Action = korvex::roles::Action;
inline const QStringList &of(Action action)
{
    return korvex::roles::rolesFor(action);
}

} // namespace korvex::sandbox::roles
