/*
 * Reads fields out of a notice's JSON, decides what a user may do with it, and narrows the loaded
 * list for display. The functions keep no state between calls, and a missing field is read as
 * empty rather than treated as an error. publishAudiences, mayPublish and mayManage all rest on
 * isHead.
 */
#include "NotificationRecords.h"

#include "data/Roles.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace korvex {

namespace notices {

QString badgeOf(const QString &type)
{
    if (type == QLatin1String("school-to-both") || type == QLatin1String("school-to-all"))
        return QStringLiteral("Whole School");
    if (type == QLatin1String("school-to-students"))
        return QStringLiteral("Students");
    if (type == QLatin1String("school-to-teachers"))
        return QStringLiteral("Teachers");
    if (type == kClassBroadcast)
        return QStringLiteral("Class Broadcast");
    // Every other type lands here, among them kPlatform and an empty one.
    return QStringLiteral("General");
}

QList<Audience> filterAudiences()
{
    return {{QStringLiteral("school-to-both"), QStringLiteral("Whole School")},
            {QStringLiteral("school-to-students"), QStringLiteral("Students Only")},
            {QStringLiteral("school-to-teachers"), QStringLiteral("Teachers Only")},
            {kClassBroadcast, QStringLiteral("Class Broadcast")}};
}

QList<Audience> publishAudiences(const QJsonObject &user)
{
    const Audience classBroadcast{kClassBroadcast, QStringLiteral("Class Specific Broadcast")};
    // Two checks give three outcomes: a head gets all four audiences, a teacher who is not a head
    // gets the class broadcast alone, and others get an empty list.
    if (!isHead(user))
        return mayPublish(user) ? QList<Audience>{classBroadcast} : QList<Audience>{};
    return {{QStringLiteral("school-to-both"), QStringLiteral("Whole School (Students & Staff)")},
            {QStringLiteral("school-to-students"), QStringLiteral("Students Only")},
            {QStringLiteral("school-to-teachers"), QStringLiteral("Teachers & Staff Only")},
            classBroadcast};
}

bool isHead(const QJsonObject &user)
{
    return user.value(QLatin1String("isUniversalDirector")).toBool() ||
           roles::isOneOf(roles::roleOf(user), roles::HEAD_ROLES);
}

bool mayPublish(const QJsonObject &user)
{
    return isHead(user) || roles::roleOf(user) == roles::kTeacher;
}

bool mayManage(const QJsonObject &user, const QJsonObject &notification)
{
    const QString type = notification.value(QLatin1String("notificationType")).toString();
    // Tested before the role, so that not even a head can manage a platform notice.
    if (type == kPlatform)
        return false;
    if (isHead(user))
        return true;
    // A teacher manages only the class broadcasts they issued themselves.
    const QJsonValue by = notification.value(QLatin1String("createdBy"));
    // The author is either an object holding _id or the bare id text. An empty own id is refused
    // below, because it would equal the empty author of a notice without createdBy.
    const QString author = by.isObject() ? by.toObject().value(QLatin1String("_id")).toString() : by.toString();
    const QString me = user.value(QLatin1String("_id")).toString();
    return roles::roleOf(user) == roles::kTeacher && type == kClassBroadcast && !me.isEmpty() && author == me;
}

QString idOf(const QJsonObject &n)
{
    return n.value(QLatin1String("_id")).toString();
}

QString fromOf(const QJsonObject &n)
{
    const QString from = n.value(QLatin1String("from")).toString();
    return from.isEmpty() ? QStringLiteral("School Admin") : from;
}

QString classNameOf(const QJsonObject &n)
{
    return n.value(QLatin1String("targetClass")).toObject().value(QLatin1String("className")).toString();
}

QString fileUrlOf(const QJsonObject &n)
{
    return n.value(QLatin1String("fileUrl")).toString();
}

bool isInactive(const QJsonObject &n)
{
    return n.value(QLatin1String("status")).toString() == QLatin1String("inactive");
}

namespace {
QDateTime parse(const QString &iso)
{
    // The result is in this computer's time zone, so the day shown can differ from the one in the
    // text: 2026-03-12T20:00:00Z becomes 13 Mar 2026 at UTC+5.
    QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(iso, Qt::ISODate);
    return t.toLocalTime();
}
} // namespace

QString localDate(const QString &iso)
{
    const QDateTime t = parse(iso);
    // The C locale keeps month names in English whatever the system language; text that is no date
    // gives an empty string.
    return t.isValid() ? QLocale::c().toString(t.date(), QStringLiteral("d MMM yyyy")) : QString();
}

QString localDateTime(const QString &iso)
{
    const QDateTime t = parse(iso);
    return t.isValid() ? QLocale::c().toString(t, QStringLiteral("d MMM yyyy, HH:mm")) : QString();
}

QString deleteQuestion(const QJsonObject &n)
{
    return QStringLiteral("Delete \"%1\" permanently?").arg(n.value(QLatin1String("header")).toString());
}

// A notice must pass all three tests to be listed, and a filter left at its default lets
// everything through. Search ignores case, so "FEE" finds a notice headed "Fees due".
QList<QJsonObject> filtered(const QList<QJsonObject> &all, const Filter &filter, const QSet<QString> &read)
{
    const QString search = filter.search.toLower();
    QList<QJsonObject> out;
    for (const QJsonObject &n : all) {
        if (filter.unreadOnly && read.contains(idOf(n)))
            continue;
        if (!search.isEmpty() && !n.value(QLatin1String("header")).toString().toLower().contains(search) &&
            !n.value(QLatin1String("message")).toString().toLower().contains(search))
            continue;
        if (filter.audience != kAllAudiences &&
            n.value(QLatin1String("notificationType")).toString() != filter.audience)
            continue;
        out.append(n);
    }
    return out;
}

} // namespace notices

} // namespace korvex
