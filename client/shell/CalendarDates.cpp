/*
 * Turns the date values of calendar events into days, display texts and a list of upcoming events.
 * The form date, the range text and the upcoming filter all read values through dayOf(), so they
 * agree on the day a value names. No state is kept; an unreadable value becomes an invalid QDate,
 * which formDate() and showDay() turn into an empty text.
 */
#include "CalendarDates.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace korvex::calendar {

QDate dayOf(const QJsonValue &value)
{
    // A value that is not a JSON string reads as empty here and ends as an invalid day.
    const QString text = value.toString().trimmed();
    if (text.size() == 10)
        return QDate::fromString(text, Qt::ISODate);
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    // The day the value names where it was written: "2027-02-10T00:00:00+01:00" is the school's
    // 10 February, whatever this computer's zone. Read as UTC it was the 9th, and an unchanged save
    // moved the event a day back.
    return t.isValid() ? t.date() : QDate();
}

QString formDate(const QJsonValue &value)
{
    const QDate d = dayOf(value);
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QString showDay(const QDate &day)
{
    // The C locale keeps the day and month names in English whatever the system language is.
    return day.isValid() ? QLocale::c().toString(day, QStringLiteral("ddd, d MMM yyyy")) : QString();
}

QString rangeText(const QJsonObject &e)
{
    const QDate start = dayOf(e.value(QLatin1String("startDate")));
    const QDate end = dayOf(e.value(QLatin1String("endDate")));
    if (end.isValid() && end != start)
        return showDay(start) + QStringLiteral(" – ") + showDay(end);
    return showDay(start);
}

QList<QPair<QString, QString>> categories()
{
    return {{QStringLiteral("holiday"), QStringLiteral("Holiday / break")},
            {QStringLiteral("exam"), QStringLiteral("Exams / tests")},
            {QStringLiteral("meeting"), QStringLiteral("Meeting (PTA, staff)")},
            {QStringLiteral("event"), QStringLiteral("School event")},
            {QStringLiteral("other"), QStringLiteral("Other")}};
}

QString categoryLabel(const QString &category)
{
    for (const auto &[value, label] : categories())
        if (value == category)
            return label;
    return category;
}

QList<QJsonObject> upcoming(const QList<QJsonObject> &events, const QDate &today, int count)
{
    QList<QJsonObject> out;
    for (const QJsonObject &e : events) {
        const QDate start = dayOf(e.value(QLatin1String("startDate")));
        const QDate end = dayOf(e.value(QLatin1String("endDate")));
        // A missing end, or one before the start, counts as the start day. With today 3 October,
        // an event from 1 to 5 October stays, and one on 1 October without an end drops out.
        if (start.isValid() && std::max(start, end.isValid() ? end : start) >= today)
            out.append(e);
    }
    // Stable, so events starting on the same day keep their incoming order.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return dayOf(a.value(QLatin1String("startDate"))) < dayOf(b.value(QLatin1String("startDate")));
    });
    return out.mid(0, count);
}

} // namespace korvex::calendar
