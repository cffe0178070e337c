/*
 * Role lists shared by the route files, the larger ones built from the smaller. kHead and
 * kManagement must stay above the lists that use them, and a role added there reaches those lists
 * too.
 */
#pragma once

#include <QStringList>

namespace korvex::sandbox::roles {

inline const QStringList kHead = {"director", "principal", "head-master", "head-mistress"};
inline const QStringList kManagement = kHead + QStringList{"admin-officer"};
inline const QStringList kOverview = kManagement + QStringList{"exam-officer", "finance-officer"};
inline const QStringList kFinance = kManagement + QStringList{"finance-officer"};
inline const QStringList kResults = kHead + QStringList{"exam-officer", "teacher"};
inline const QStringList kStaffDirectory = kManagement + QStringList{"exam-officer"};

} // namespace korvex::sandbox::roles
