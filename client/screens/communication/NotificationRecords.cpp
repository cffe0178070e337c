/*
 * Holds the rules for school notices and remembers which of them a user has read. The functions in
 * notices work on the raw JSON records: they label them, decide by role who may publish or manage
 * them, and filter them. NotificationReadState loads its ids from local storage, adds new ones in
 * memory, saves them and emits changed. After a successful save it also tells the shared hub,
 * which makes other states with the same key reload from storage.
 */
#include "NotificationRecords.h"

#include "data/LocalStorage.h"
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
    // Types not named above, kPlatform among them, get this general label.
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
    // A head gets the four choices below, a teacher just the class broadcast, and anyone else an
    // empty list.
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
    // Tested before the role, so even a head may not manage a platform notice.
    if (type == kPlatform)
        return false;
    if (isHead(user))
        return true;
    return roles::roleOf(user) == roles::kTeacher && type == kClassBroadcast;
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
    // The form with milliseconds is tried first, then the plain one. Text that fits neither gives
    // an invalid time, which the callers turn into an empty string.
    QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(iso, Qt::ISODate);
    return t.toLocalTime();
}
} // namespace

QString localDate(const QString &iso)
{
    const QDateTime t = parse(iso);
    // The date is that of the local time zone: 2026-03-11T23:30:00Z reads "12 Mar 2026" on a
    // computer at UTC+1. The C locale keeps the month names English whatever the system language.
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

// A notice must pass all three tests to be listed. The search ignores case and may match either
// the header or the message; an empty search lets everything through.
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

// The user id in the key keeps the read lists of different users on one computer apart, and the
// hub's listeners compare this key to know whether a change concerns them.
QString NotificationReadState::keyFor(const QString &userId)
{
    return QStringLiteral("korvex-read-notifications-") + (userId.isEmpty() ? QStringLiteral("anon") : userId);
}

NotificationReadState::NotificationReadState(LocalStorage *storage, QString userId, QObject *parent)
    : QObject(parent), m_storage(storage), m_key(keyFor(userId))
{
    reload();
    // A state skips its own announcement: it already holds the new ids, and reloading would cut
    // its set down to the trimmed stored copy.
    connect(NotificationReadHub::instance(), &NotificationReadHub::stored, this,
            [this](const QString &key, const QObject *by) {
                if (key == m_key && by != this)
                    reload();
            });
}

NotificationReadHub *NotificationReadHub::instance()
{
    static NotificationReadHub hub;
    return &hub;
}

void NotificationReadState::reload()
{
    m_order.clear();
    m_read.clear();
    if (!m_storage)
        return;
    const std::optional<QString> stored = m_storage->getItem(m_key);
    if (!stored)
        return;
    // Text that is not a JSON array yields an empty array here, so nothing counts as read. Entries
    // that are not strings, and repeats, are dropped, which keeps m_order and m_read holding the
    // same ids.
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    for (const QJsonValue &v : doc.array()) {
        if (v.isString() && !m_read.contains(v.toString())) {
            m_order.append(v.toString());
            m_read.insert(v.toString());
        }
    }
    Q_EMIT changed();
}

int NotificationReadState::unreadCount(const QList<QJsonObject> &notifications) const
{
    int n = 0;
    for (const QJsonObject &item : notifications)
        n += m_read.contains(notices::idOf(item)) ? 0 : 1;
    return n;
}

void NotificationReadState::markRead(const QString &id)
{
    add({id});
}

// The ids are gathered first so that the whole list costs one save and one changed signal.
void NotificationReadState::markAllRead(const QList<QJsonObject> &notifications)
{
    QStringList ids;
    for (const QJsonObject &n : notifications)
        ids.append(notices::idOf(n));
    add(ids);
}

void NotificationReadState::add(const QStringList &ids)
{
    bool grew = false;
    for (const QString &id : ids) {
        // Skipping known ids keeps m_order free of duplicates, and an id read again keeps its old
        // place in the order.
        if (id.isEmpty() || m_read.contains(id))
            continue;
        m_read.insert(id);
        m_order.append(id);
        grew = true;
    }
    // With nothing new there is no write and no signal.
    if (!grew)
        return;
    save();
    Q_EMIT changed();
}

// Trimming drops ids from the front, where the oldest are: with 1,003 ids, mid(3) keeps the last
// 1,000; with 40, the max gives 0 and the whole list is kept.
void NotificationReadState::save()
{
    if (!m_storage)
        return;
    // The set in memory keeps everything read in this view; only the stored copy is trimmed.
    const QStringList kept = m_order.mid(std::max<qsizetype>(0, m_order.size() - kStoredLimit));
    const QByteArray text = QJsonDocument(QJsonArray::fromStringList(kept)).toJson(QJsonDocument::Compact);
    // Announced only after the write succeeded, because the listeners read the list back from
    // storage and would otherwise find the old one.
    if (m_storage->setItem(m_key, QString::fromUtf8(text), LocalStorage::Durability::Relaxed))
        Q_EMIT NotificationReadHub::instance()->stored(m_key, this);
}

} // namespace korvex
