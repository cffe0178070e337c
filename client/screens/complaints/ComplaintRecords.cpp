/*
 * Reads the fields of a ticket's JSON for the table, the dialogs and the screen, so that these
 * agree on fallbacks, filtering and date format. The functions keep no state, and a missing field
 * gives an empty or default value instead of an error.
 */
#include "ComplaintRecords.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace korvex::complaints {

QString idOf(const QJsonObject &t)
{
    return t.value(QLatin1String("_id")).toString();
}

QString senderName(const QJsonObject &t)
{
    // senderId is expected to hold the sender's object. If it is a bare id string, toObject()
    // gives an empty object and the name falls back to "Staff Member".
    const QJsonObject s = t.value(QLatin1String("senderId")).toObject();
    QStringList parts;
    for (const char *key : {"firstName", "surname"}) {
        const QString p = s.value(QLatin1String(key)).toString().trimmed();
        if (!p.isEmpty())
            parts.append(p);
    }
    return parts.isEmpty() ? QStringLiteral("Staff Member") : parts.join(QLatin1Char(' '));
}

QString senderRole(const QJsonObject &t)
{
    return t.value(QLatin1String("senderId")).toObject().value(QLatin1String("staffType")).toString();
}

QString channelLabel(const QString &type)
{
    // Any type other than kPlatform, even an empty one, is labelled as internal.
    return type == kPlatform ? QStringLiteral("Platform Support") : QStringLiteral("Internal School");
}

bool isResolved(const QJsonObject &t)
{
    return t.value(QLatin1String("status")).toString() == QLatin1String("resolved");
}

int openCount(const QList<QJsonObject> &tickets)
{
    return int(std::count_if(tickets.begin(), tickets.end(), [](const QJsonObject &t) {
        // Only the exact status "pending" counts as open.
        return t.value(QLatin1String("status")).toString() == QLatin1String("pending");
    }));
}

// A ticket must pass both tests, and the order of the input is kept. Status "pending" with search
// "LAB" keeps pending tickets with "lab" in the subject or the sender's name.
QList<QJsonObject> filtered(const QList<QJsonObject> &tickets, const QString &search, const QString &status)
{
    const QString needle = search.toLower();
    QList<QJsonObject> out;
    for (const QJsonObject &t : tickets) {
        if (status != QLatin1String("all") && t.value(QLatin1String("status")).toString() != status)
            continue;
        if (!needle.isEmpty() && !t.value(QLatin1String("subject")).toString().toLower().contains(needle) &&
            !senderName(t).toLower().contains(needle))
            continue;
        out.append(t);
    }
    return out;
}

namespace {
QDateTime parse(const QString &iso)
{
    QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(iso, Qt::ISODate);
    // Turned to local time before the day is taken: 23:30 UTC falls on the next day at UTC+2.
    // Empty or unreadable text stays invalid, which the callers turn into an empty string.
    return t.toLocalTime();
}
} // namespace

QString localDate(const QString &iso)
{
    const QDateTime t = parse(iso);
    // The C locale keeps month names in English whatever the computer's language.
    return t.isValid() ? QLocale::c().toString(t.date(), QStringLiteral("d MMM yyyy")) : QString();
}

QString localDateTime(const QString &iso)
{
    const QDateTime t = parse(iso);
    return t.isValid() ? QLocale::c().toString(t, QStringLiteral("d MMM yyyy, HH:mm")) : QString();
}

} // namespace korvex::complaints
