#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace korvex::calendar {

// The calendar day of a date value, the same in every time zone of this computer. A date-only text
// ("2025-10-01") is that day; a date-time text is the day it names in the offset it is written in:
// "2025-10-01T00:00:00.000Z" (a day stored as its UTC midnight) and "2025-10-01T00:00:00+01:00"
// (the school's local midnight) are both 1 October.
QDate dayOf(const QJsonValue &value);
QString formDate(const QJsonValue &value); // YYYY-MM-DD, or empty
QString showDay(const QDate &day);         // "Wed, 1 Oct 2025"
// The start day, and " – " with the end day when the event ends on another day.
QString rangeText(const QJsonObject &event);
QString categoryLabel(const QString &category); // a category outside the known five shows as it comes
QList<QPair<QString, QString>> categories();     // value, label in the order offered

// The events still running or to come on `today`, soonest first, at most `count`.
QList<QJsonObject> upcoming(const QList<QJsonObject> &events, const QDate &today, int count);

} // namespace korvex::calendar
