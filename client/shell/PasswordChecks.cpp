/*
 * Compares the passwords as plain strings and returns at the first broken rule, so a short
 * password that also differs from its confirmation reports only its length.
 */
#include "PasswordChecks.h"

namespace korvex::passwordchecks {

QString firstFailure(const QString &temporary, const QString &newPassword, const QString &confirmation)
{
    if (newPassword.size() < kMinLength)
        return QStringLiteral("Choose a password with at least 8 characters.");
    if (newPassword != confirmation)
        return QStringLiteral("The new passwords do not match.");
    if (newPassword == temporary)
        return QStringLiteral("Your new password must be different from the temporary one.");
    return {};
}

} // namespace korvex::passwordchecks
