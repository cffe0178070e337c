#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

namespace korvex {

// One band of a grading scale: the lowest total that earns it, its letter and remark.
struct GradeBand {
    QString grade;
    double minScore = 0;
    QString remark;

    bool operator==(const GradeBand &) const = default;
};

// The colour of a grade, by the band's place in the scale (highest band first).
enum class GradeTone { Green, Blue, Amber, Orange, Red };

struct GradeResult {
    QString displayGrade; // "Grade A"
    QString waec;         // "A"
    QString remark;
    GradeTone tone = GradeTone::Red;
};

// The scale schools get until they set their own.
const QList<GradeBand> &standardGradeBands();

// The `gradeBands` of a school-settings record (or the list itself); entries without a numeric
// minScore are left out. Empty when the record has none.
QList<GradeBand> gradeBandsFromSettings(const QJsonValue &settingsOrList);

// A grading scale ready for lookups: the given bands (the standard scale when empty), sorted by
// minScore highest first, bands with equal minimums kept in their given order.
class GradingScale {
public:
    GradingScale() : GradingScale(QList<GradeBand>{}) {}
    explicit GradingScale(QList<GradeBand> bands);
    static GradingScale fromSettings(const QJsonValue &settingsOrList)
    {
        return GradingScale(gradeBandsFromSettings(settingsOrList));
    }

    // The first band whose minimum the total reaches; a total below every band takes the lowest.
    GradeResult gradeFor(double total) const;
    const QList<GradeBand> &bands() const { return m_sorted; }
    static GradeTone toneAt(qsizetype index, qsizetype count);

private:
    QList<GradeBand> m_sorted;
};

GradeResult gradeForScore(double total, const QList<GradeBand> &bands);

// "green", "blue", "amber", "orange", "red": the style-sheet property value of a tone.
QString toneName(GradeTone tone);

} // namespace korvex
