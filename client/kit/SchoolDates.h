#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace korvex {

// The service stamps moments in UTC ("2027-03-01T23:30:00.000Z"); a school reads them as its own day and
// hour. Every table, receipt and printout of a screen goes through these, so a payment made at 23:30 UTC
// is dated 2 March in Lagos on the table and on its receipt alike.

// The moment a service text names: ISO 8601 with or without milliseconds; invalid when it is not one.
QDateTime serviceMoment(const QString &iso);

// The school's day of a service date-time, in this computer's time zone. A bare day ("2027-03-01") is
// that day; text that is neither gives an invalid date.
QDate schoolDay(const QString &iso);

// schoolDay as "yyyy-MM-dd"; text that is not a date is returned as it came.
QString schoolDayText(const QString &iso);

// "2 Mar 2027, 12:30 AM" in the school's time; text that is not a moment is returned as it came.
QString schoolDateTimeText(const QString &iso);

} // namespace korvex
