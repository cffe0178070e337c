#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace korvex {

// One student's generated term result as the service sends it, with the fields the overview reads.
struct StudentResult {
    QJsonObject raw; // kept whole: the report card reads the rest
    QString section;
    QString resultId;
    QString reference;
    QString studentName;
    QString registrationNumber;
    QString classLabel;
    QString sessionName;
    QString termName;
    double average = 0;
    std::optional<int> position; // as the service gives it, whatever the ranking method
    QString rankingMethod;
    QDateTime generatedAt; // when the service worked out the grades; invalid when it does not say

    static StudentResult from(const QJsonObject &result, const QString &section = {});
    // The overview's position: shown only when the school ranks by position.
    std::optional<int> overviewPosition() const;
    // The card's position: shown for every method but "average", and only above 0.
    std::optional<int> cardPosition() const;
    QString groupKey() const; // "<class label>|<session>|<term>"
    QString teacherFeedback() const;
    QString headTeacherComment() const;
    // Merges saved comments into the kept record.
    void mergeComments(const QJsonObject &payload);
};

// The results of one class arm for one session and term, in the order shown.
struct ClassResultGroup {
    QString key;
    QString classLabel, sessionName, termName;
    QList<StudentResult> results;
};

namespace results {

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "111th".
QString ordinal(int n);
// The class label of a classInfo: code, then a space and the subclass when present.
QString classLabel(const QJsonObject &classInfo);
// Flattens the list body's section groups (section → classes → results) into rows in the given order.
QList<StudentResult> flatten(const QJsonArray &sectionGroups);
// Groups by key in order of first appearance; within a group by position (none counts as 9999), then
// by student name in the locale's alphabetical order.
QList<ClassResultGroup> group(const QList<StudentResult> &rows);
// "85.3%"
QString percent(double value);

// When the school's grading scale was last changed, from its settings; invalid when they do not say.
QDateTime scaleChangedAt(const QJsonValue &schoolSettings);
// The generation time of the results graded before the scale now in force (the earliest, when they
// differ); nullopt when every result follows the scale or nothing is known of either time.
std::optional<QDateTime> gradedBeforeScale(const QList<StudentResult> &results, const QDateTime &scaleChangedAt);
// "graded with the scale in force on <date>; generate again to apply the new scale"
QString olderScaleText(const QDateTime &generatedAt);
// One line per session and term whose classes hold results graded before the scale now in force:
// "<session> · <term>, <class>, <class>: graded with the scale in force on <date>; generate again …".
QStringList olderScaleLines(const QList<ClassResultGroup> &groups, const QDateTime &scaleChangedAt);
// A number as the service gave it, "—" when missing.
QString mark(const QJsonValue &value);

} // namespace results

} // namespace korvex
