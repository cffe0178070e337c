/*
 * Parses the service's date texts and converts them to local time for display, with the text
 * functions handing back input they cannot read.
 */
#include "SchoolDates.h"

#include <QLocale>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Tests the shape only; ten other characters pass here and fail later in QDate::fromString.
bool isBareDay(const QString &text)
{
    return text.size() == 10 && !text.contains(u'T');
}

} // namespace

QDateTime serviceMoment(const QString &iso)
{
    const QString text = iso.trimmed();
    // A bare day names no hour, so it is refused here rather than shown as midnight.
    if (text.isEmpty() || isBareDay(text))
        return {};
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    return moment;
}

QDate schoolDay(const QString &iso)
{
    const QString text = iso.trimmed();
    if (isBareDay(text))
        return QDate::fromString(text, Qt::ISODate);
    const QDateTime moment = serviceMoment(text);
    // The date is taken after the conversion; the other way round would give the UTC day.
    return moment.isValid() ? moment.toLocalTime().date() : QDate();
}

QString schoolDayText(const QString &iso)
{
    const QDate day = schoolDay(iso);
    return day.isValid() ? day.toString(Qt::ISODate) : iso;
}

QString schoolDateTimeText(const QString &iso)
{
    const QDateTime moment = serviceMoment(iso);
    if (!moment.isValid())
        return iso;
    return QLocale(QLocale::English, QLocale::Nigeria).toString(moment.toLocalTime(), u"d MMM yyyy, h:mm AP"_s);
}

} // namespace korvex
