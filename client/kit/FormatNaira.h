#pragma once

#include "Money.h"

#include <QJsonValue>
#include <QString>

namespace korvex {

// An amount the service sent in naira, shown as formatNairaKobo shows its kobo: "₦1,234,567.89",
// "₦1,250,000", "-₦50". A missing, zero or non-numeric amount gives "₦0". The amount is first taken to
// whole kobo, so a total summed from doubles (30426.4999…) shows as its kobo do (₦30,426.50); figures
// always use fixed notation, however large.
QString formatNaira(double amount);
QString formatNaira(const QJsonValue &amount);

} // namespace korvex
