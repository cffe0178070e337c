#include "Money.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr Kobo kMaxKobo = std::numeric_limits<Kobo>::max();
constexpr Kobo kMinKobo = std::numeric_limits<Kobo>::min();

QString grouped(quint64 whole)
{
    QString digits = QString::number(whole);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

// The magnitude of a kobo amount, safe for the most negative value.
quint64 magnitude(Kobo kobo)
{
    return kobo < 0 ? quint64(0) - quint64(kobo) : quint64(kobo);
}

// Reads "<digits>[.<digits>]" (integer part already free of separators) into kobo, rounding half away
// from zero at two decimals. nullopt when it does not fit.
std::optional<Kobo> decimalToKobo(QStringView integerPart, QStringView fraction, bool negative)
{
    // Nine quintillion kobo is the ceiling; more than seventeen integer digits cannot fit.
    QStringView digits = integerPart;
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    if (digits.size() > 17)
        return std::nullopt;
    quint64 kobo = 0;
    for (QChar c : digits)
        kobo = kobo * 10 + quint64(c.digitValue());
    const auto fractionDigit = [&](qsizetype i) { return i < fraction.size() ? quint64(fraction[i].digitValue()) : 0; };
    kobo = kobo * 100 + fractionDigit(0) * 10 + fractionDigit(1);
    if (fractionDigit(2) >= 5)
        kobo += 1;
    const quint64 limit = negative ? quint64(kMaxKobo) + 1 : quint64(kMaxKobo);
    if (kobo > limit)
        return std::nullopt;
    if (negative)
        return kobo == quint64(kMaxKobo) + 1 ? kMinKobo : -Kobo(kobo);
    return Kobo(kobo);
}

} // namespace

Kobo koboFromNaira(double naira)
{
    if (!std::isfinite(naira))
        return 0;
    // Naira with two decimals are never exact in binary; times 100 they land within a hair of a whole
    // number, so rounding there gives the intended kobo.
    const double kobo = std::round(naira * 100.0);
    if (kobo >= 9.2233720368547758e18)
        return kMaxKobo;
    if (kobo <= -9.2233720368547758e18)
        return kMinKobo;
    return Kobo(kobo);
}

std::optional<Kobo> koboFromJson(const QJsonValue &naira)
{
    if (naira.isDouble()) {
        const double value = naira.toDouble();
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e16)
            return std::nullopt;
        return koboFromNaira(value);
    }
    if (!naira.isString())
        return std::nullopt;
    static const QRegularExpression kNumber(uR"(^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$)"_s);
    const QRegularExpressionMatch m = kNumber.match(naira.toString());
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    const QString integerPart = m.captured(2).isEmpty() ? u"0"_s : m.captured(2);
    return decimalToKobo(integerPart, m.capturedView(3), m.captured(1) == u"-"_s);
}

std::optional<Kobo> parseNairaInput(const QString &typed, bool allowNegative)
{
    static const QRegularExpression kTyped(uR"(^(-?)(\d{1,3}(?:,\d{3})+|\d+)(?:\.(\d{1,2}))?$)"_s);
    const QRegularExpressionMatch m = kTyped.match(typed.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const bool negative = !m.capturedView(1).isEmpty();
    QString integerPart = m.captured(2);
    integerPart.remove(u',');
    const std::optional<Kobo> kobo = decimalToKobo(integerPart, m.capturedView(3), negative);
    if (!kobo || (*kobo < 0 && !allowNegative))
        return std::nullopt;
    return kobo;
}

double nairaFromKobo(Kobo kobo)
{
    return double(kobo) / 100.0;
}

QString formatNairaKobo(Kobo kobo)
{
    const quint64 amount = magnitude(kobo);
    if (amount == 0)
        return u"₦0"_s;
    QString text = grouped(amount / 100);
    if (amount % 100 != 0)
        text += u'.' + QString::number(amount % 100 + 100).mid(1);
    return (kobo < 0 ? u"-₦"_s : u"₦"_s) + text;
}

} // namespace korvex
