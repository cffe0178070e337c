/*
 * Turns scores into a band letter and a term remark; gradeFor() searches a list of bands, while
 * feedbackFor() tests fixed limits from the top down.
 */
#include "Grading.h"

#include <QJsonObject>

namespace korvex::sandbox::grading {

QString gradeFor(double total, const QJsonArray &bandsIn)
{
    static const QJsonArray standard = {
        QJsonObject{{"grade", "A"}, {"minScore", 70}}, QJsonObject{{"grade", "B"}, {"minScore", 60}},
        QJsonObject{{"grade", "C"}, {"minScore", 50}}, QJsonObject{{"grade", "D"}, {"minScore", 45}},
        QJsonObject{{"grade", "E"}, {"minScore", 40}}, QJsonObject{{"grade", "F"}, {"minScore", 0}},
    };
    const QJsonArray &bands = bandsIn.isEmpty() ? standard : bandsIn;
    QString best;
    // Starts below zero so that a band with minScore 0 can still be chosen.
    double bestMin = -1;
    for (const QJsonValue &b : bands) {
        const double min = b.toObject().value("minScore").toDouble();
        // Keeps the highest minimum reached, so bands may come in any order. On the standard scale
        // 65 misses A, takes B at 60, and the lower bands then fail the second test.
        if (total >= min && min > bestMin) {
            bestMin = min;
            best = b.toObject().value("grade").toString();
        }
    }
    // Covers a total below every band and a chosen band without a grade text.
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

} // namespace korvex::sandbox::grading
