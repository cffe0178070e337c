/*
 * Reads a user's role from JSON and tests it against a group; only the role is lowered, so group
 * entries must be lower-case.
 */
#include "Roles.h"

#include <QJsonObject>

namespace korvex::roles {

QString roleOf(const QJsonValue &user)
{
    const QJsonValue staffType = user.toObject().value(QLatin1String("staffType"));
    return staffType.isString() ? staffType.toString().toLower() : QString();
}

bool isOneOf(const QString &role, const QStringList &group)
{
    const QString lowered = role.toLower();
    return !lowered.isEmpty() && group.contains(lowered);
}

} // namespace korvex::roles
