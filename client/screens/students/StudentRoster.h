#pragma once

#include "data/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvex::studentroster {

inline const QString kSheetName = QStringLiteral("Students");
inline const QString kFileName = QStringLiteral("Korvex_Students_Roster.xlsx");

// One roster line of the export, its nine columns in order.
OrderedRecord row(const QJsonObject &student);
QList<OrderedRecord> rows(const QList<QJsonObject> &students);

} // namespace korvex::studentroster
