#pragma once

#include "Money.h"

#include <QJsonValue>
#include <QString>

namespace korvex {

// An amount in naira as "en-NG" writes currency: naira sign, thousands grouped with commas, rounded
// to whole naira ("₦1,234,568", "-₦50"). A missing, zero or non-numeric amount gives "₦0". The amount is
// first taken to whole kobo, so a total summed from doubles (30426.4999…) rounds as its kobo do
// (₦30,427); figures always use fixed notation, however large.
QString formatNaira(double amount);
QString formatNaira(const QJsonValue &amount);

} // namespace korvex
