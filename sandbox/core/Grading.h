#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

namespace korvex::sandbox::grading {

// The letter of the highest band whose minScore the total reaches; the standard scale when none is set.
QString gradeFor(double total, const QJsonArray &bands);
QString feedbackFor(double average);

// One student's line of a generated term result.
struct ResultLine {
    QString studentId;
    QJsonArray subjects;
    double totalMarks = 0;
    double average = 0; // rounded to two decimals
    int position = 0;
};

// "average" when the school ranks by the average, else "position" (by total marks).
QString rankingMethod(const QString &setting);
// Orders the lines best first and gives each its place: "position" ranks by total marks, "average" by
// the average. Equal scores share a place and the next place is skipped (1, 2, 2, 4); scores are
// compared to two decimals, as they are shown. Generated results and the demo school's both go
// through here, so they follow one rule.
void rank(QList<ResultLine> &lines, const QString &method);

} // namespace korvex::sandbox::grading
