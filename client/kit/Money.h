#pragma once

#include <QJsonValue>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace korvex {

// Money is held and summed in kobo (1 naira = 100 kobo) so that totals never drift the way summed
// doubles do (17380.76 + 496.78 + 12548.96 is 30426.499999… as doubles; in kobo it is 3,042,650).
using Kobo = qint64;

// Naira to kobo, rounded half away from zero; exact for amounts with at most two decimals.
// A non-finite amount gives 0; amounts beyond what kobo can hold are clamped.
Kobo koboFromNaira(double naira);

// An amount the service sent in naira, as a number or as numeric text ("17380.76", "-50"); more than
// two decimals round half away from zero. Null, missing, non-numeric or non-finite: nullopt.
std::optional<Kobo> koboFromJson(const QJsonValue &naira);

// An amount a user typed, read the same way whatever the computer's language: digits with optional
// commas between thousands ("1,250,000"), '.' as the decimal point, at most two decimals. Empty text,
// exponents, "inf"/"nan", misplaced commas, and negative amounts (unless allowed) give nullopt.
std::optional<Kobo> parseNairaInput(const QString &typed, bool allowNegative = false);

// For JSON bodies the service expects in naira.
double nairaFromKobo(Kobo kobo);

// An amount as it is: naira sign, thousands grouped with commas, and its kobo as two decimals whenever
// it is not whole ("₦12,345,678.90", "₦0.10", "-₦496.78"); a whole amount has none ("₦1,250,000", "₦0").
// Never rounded: a receipt states exactly what was paid.
QString formatNairaKobo(Kobo kobo);

} // namespace korvex
