#pragma once

#include <QJsonValue>
#include <QString>

namespace korvex {

// An amount in naira as "en-NG" writes currency: naira sign, thousands grouped with commas, rounded
// to whole naira ("₦1,234,568", "-₦50"). A missing, zero or non-numeric amount gives "₦0".
QString formatNaira(double amount);
QString formatNaira(const QJsonValue &amount);

} // namespace korvex
