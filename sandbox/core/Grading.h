#pragma once

#include <QJsonArray>
#include <QString>

namespace korvex::sandbox::grading {

// The letter of the highest band whose minScore the total reaches; the standard scale when none is set.
QString gradeFor(double total, const QJsonArray &bands);
QString feedbackFor(double average);

} // namespace korvex::sandbox::grading
