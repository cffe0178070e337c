#include "FormatNaira.h"

#include <cmath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Beyond what kobo can hold (some 92 quadrillion naira) the figure is only written out, still in fixed
// notation.
constexpr double kLargestKoboNaira = 9.0e16;

QString formatHuge(double amount)
{
    QString digits = QString::number(std::fabs(std::round(amount)), 'f', 0);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return (amount < 0 ? u"-₦"_s : u"₦"_s) + digits;
}

} // namespace

QString formatNaira(double amount)
{
    if (!std::isfinite(amount))
        return u"₦0"_s;
    if (std::fabs(amount) >= kLargestKoboNaira)
        return formatHuge(amount);
    return formatNairaKobo(koboFromNaira(amount));
}

QString formatNaira(const QJsonValue &amount)
{
    if (amount.isDouble())
        return formatNaira(amount.toDouble());
    return formatNairaKobo(koboFromJson(amount).value_or(0));
}

} // namespace korvex
