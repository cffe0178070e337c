#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace korvex::roles {

// The values of a staff member's `staffType`, always compared in lower case.
inline const QString kDirector = QStringLiteral("director");
inline const QString kPrincipal = QStringLiteral("principal");
inline const QString kHeadMaster = QStringLiteral("head-master");
inline const QString kHeadMistress = QStringLiteral("head-mistress");
inline const QString kAdminOfficer = QStringLiteral("admin-officer");
inline const QString kExamOfficer = QStringLiteral("exam-officer");
inline const QString kFinanceOfficer = QStringLiteral("finance-officer");
inline const QString kTeacher = QStringLiteral("teacher");
inline const QString kNonAcademic = QStringLiteral("non-academic");

// The two role groups every screen's access rules are written in. The names are the system's own.
inline const QStringList HEAD_ROLES = {kDirector, kPrincipal, kHeadMaster, kHeadMistress};
inline const QStringList MANAGEMENT_ROLES = HEAD_ROLES + QStringList{kAdminOfficer};

// A user's role: the `staffType` of the profile lower-cased, empty when absent or not a text.
QString roleOf(const QJsonValue &user);

// Whether a role (compared in lower case) is one of the given roles.
bool isOneOf(const QString &role, const QStringList &group);

} // namespace korvex::roles
