/*
 * Reads grade bands from JSON, sorts them and maps a total to a letter, remark and tone.
 * gradeBandsFromSettings drops unusable entries, and GradingScale replaces an empty list with the
 * standard scale, so lookups have at least one band. The tone comes from a band's position rather
 * than its letter, which makes the descending sort matter to both the lookup and the colours.
 */
#include "Grading.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace korvex {

const QList<GradeBand> &standardGradeBands()
{
    static const QList<GradeBand> bands = {
        {QStringLiteral("A"), 70, QStringLiteral("Excellent")}, {QStringLiteral("B"), 60, QStringLiteral("Very Good")},
        {QStringLiteral("C"), 50, QStringLiteral("Good")},      {QStringLiteral("D"), 45, QStringLiteral("Pass")},
        {QStringLiteral("E"), 40, QStringLiteral("Fair")},      {QStringLiteral("F"), 0, QStringLiteral("Fail")},
    };
    return bands;
}

QList<GradeBand> gradeBandsFromSettings(const QJsonValue &settingsOrList)
{
    // Anything that is neither a list nor an object holding one ends up as an empty array, and so
    // as no bands.
    const QJsonArray list = settingsOrList.isArray() ? settingsOrList.toArray()
                                                     : settingsOrList.toObject().value(QStringLiteral("gradeBands")).toArray();
    QList<GradeBand> bands;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        const QJsonValue min = o.value(QStringLiteral("minScore"));
        double minScore = 0;
        // The minimum may be a number or numeric text: " 70 " gives 70, while "abc", null or a
        // missing value drops the band.
        if (min.isDouble()) {
            minScore = min.toDouble();
        } else if (min.isString()) {
            bool ok = false;
            minScore = min.toString().trimmed().toDouble(&ok);
            if (!ok)
                continue;
        } else {
            continue;
        }
        // Text such as "nan" or "inf" converts successfully, and a NaN would break the ordering
        // that the sort relies on.
        if (!std::isfinite(minScore))
            continue;
        bands.append({o.value(QStringLiteral("grade")).toString(), minScore, o.value(QStringLiteral("remark")).toString()});
    }
    return bands;
}

GradingScale::GradingScale(QList<GradeBand> bands)
    : m_sorted(bands.isEmpty() ? standardGradeBands() : std::move(bands))
{
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const GradeBand &a, const GradeBand &b) { return a.minScore > b.minScore; });
}

GradeTone GradingScale::toneAt(qsizetype index, qsizetype count)
{
    // Tested first so the lowest band is red in a scale of any length: with three bands the third
    // is red, not amber, and a single band is red. The standard six give green, blue, amber,
    // orange, orange, red.
    if (index == count - 1)
        return GradeTone::Red;
    switch (index) {
    case 0:
        return GradeTone::Green;
    case 1:
        return GradeTone::Blue;
    case 2:
        return GradeTone::Amber;
    default:
        return GradeTone::Orange;
    }
}

GradeResult GradingScale::gradeFor(double total) const
{
    // Starts at the lowest band for totals that reach no minimum. On the standard scale 69.5
    // misses A at 70 and stops at B, while -5 stays on F.
    qsizetype index = m_sorted.size() - 1;
    for (qsizetype i = 0; i < m_sorted.size(); ++i) {
        if (m_sorted.at(i).minScore <= total) {
            index = i;
            break;
        }
    }
    const GradeBand &band = m_sorted.at(index);
    return {QStringLiteral("Grade ") + band.grade, band.grade, band.remark, toneAt(index, m_sorted.size())};
}

GradeResult gradeForScore(double total, const QList<GradeBand> &bands)
{
    return GradingScale(bands).gradeFor(total);
}

QString toneName(GradeTone tone)
{
    switch (tone) {
    case GradeTone::Green:
        return QStringLiteral("green");
    case GradeTone::Blue:
        return QStringLiteral("blue");
    case GradeTone::Amber:
        return QStringLiteral("amber");
    case GradeTone::Orange:
        return QStringLiteral("orange");
    case GradeTone::Red:
        break;
    }
    return QStringLiteral("red");
}

} // namespace korvex
