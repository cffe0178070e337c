#pragma once

#include <QString>

namespace korvex::passwordchecks {

// The first failing check of a new password, in this order: length, confirmation, difference from the
// temporary password. Empty when all pass.
QString firstFailure(const QString &temporary, const QString &newPassword, const QString &confirmation);

inline constexpr int kMinLength = 8;

} // namespace korvex::passwordchecks
