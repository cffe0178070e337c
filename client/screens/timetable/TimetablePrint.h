#pragma once

#include "kit/PrintDocument.h"

#include <QJsonArray>
#include <QString>

namespace korvex::timetableprint {

// One class's week on one A4 landscape page, as text: a row per school day, the day's periods in start
// order across it, each with its subject and its times.
struct ClassWeek {
    QString classLabel; // "JSS 1 A"
    QString details;    // section, session and term
    QJsonArray periods; // the class's time slots as the service holds them
};

PrintDocument weekDocument(const QList<ClassWeek> &classes, const QString &schoolName);

} // namespace korvex::timetableprint
