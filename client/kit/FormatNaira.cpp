#include "FormatNaira.h"

#include "data/Json.h"

#include <cmath>

namespace korvex {

QString formatNaira(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("₦0");
    // Halves round away from zero, as the currency style does.
    const double rounded = std::round(amount);
    if (rounded == 0)
        return QStringLiteral("₦0");
    QString digits = QString::number(std::fabs(rounded), 'f', 0);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return (rounded < 0 ? QStringLiteral("-₦") : QStringLiteral("₦")) + digits;
}

QString formatNaira(const QJsonValue &amount)
{
    if (!json::present(amount))
        return formatNaira(0.0);
    return formatNaira(json::toNumber(amount));
}

} // namespace korvex
