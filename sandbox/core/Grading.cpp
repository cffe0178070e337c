/*
 * Turns scores into grades, remarks and places, using only the arguments passed in. A caller
 * normalises the school's setting with rankingMethod() and hands the result to rank(), which sorts
 * the lines in place and fills in their positions. Grades and remarks are worked out independently
 * of that.
 */
#include "Grading.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace korvex::sandbox::grading {

// Bands may come in any order, because the highest minimum reached so far is remembered. On the
// standard scale 65 misses A, takes B at 60, and then ignores C, whose 50 is lower. A total below
// every minimum gives F.
QString gradeFor(double total, const QJsonArray &bandsIn)
{
    static const QJsonArray standard = {
        QJsonObject{{"grade", "A"}, {"minScore", 70}}, QJsonObject{{"grade", "B"}, {"minScore", 60}},
        QJsonObject{{"grade", "C"}, {"minScore", 50}}, QJsonObject{{"grade", "D"}, {"minScore", 45}},
        QJsonObject{{"grade", "E"}, {"minScore", 40}}, QJsonObject{{"grade", "F"}, {"minScore", 0}},
    };
    const QJsonArray &bands = bandsIn.isEmpty() ? standard : bandsIn;
    QString best;
    // Starting below zero lets a band with a minimum of 0 be chosen.
    double bestMin = -1;
    for (const QJsonValue &b : bands) {
        const double min = b.toObject().value("minScore").toDouble();
        if (total >= min && min > bestMin) {
            bestMin = min;
            best = b.toObject().value("grade").toString();
        }
    }
    return best.isEmpty() ? QStringLiteral("F") : best;
}

QString feedbackFor(double average)
{
    if (average >= 70)
        return QStringLiteral("An excellent term's work.");
    if (average >= 60)
        return QStringLiteral("Very good effort; aim higher.");
    if (average >= 50)
        return QStringLiteral("A good term. More reading will help.");
    if (average >= 40)
        return QStringLiteral("Fair. Must work harder.");
    return QStringLiteral("Poor result; extra lessons advised.");
}

// Case and outer spaces are ignored; any other text, empty included, means "position".
QString rankingMethod(const QString &setting)
{
    return setting.trimmed().toLower() == QLatin1String("average") ? QStringLiteral("average")
                                                                   : QStringLiteral("position");
}

void rank(QList<ResultLine> &lines, const QString &method)
{
    const bool byAverage = method == QLatin1String("average");
    // Comparing whole hundredths avoids false differences from floating point: 66.666 and 66.67
    // both become 6667 and tie. The stable sort leaves tied lines in their incoming order.
    const auto key = [&](const ResultLine &l) { return std::llround((byAverage ? l.average : l.totalMarks) * 100); };
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const ResultLine &a, const ResultLine &b) { return key(a) > key(b); });
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].position = (i > 0 && key(lines.at(i)) == key(lines.at(i - 1))) ? lines.at(i - 1).position : int(i) + 1;
}

} // namespace korvex::sandbox::grading
