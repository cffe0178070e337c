/*
 * Keeps one user's read notice ids in memory and mirrors them to local storage. Marking goes
 * through add(), which saves and announces only real growth; a successful save is then announced
 * on the hub, and other read states with the same key reload from storage. m_order and m_read hold
 * the same ids, one for age and one for lookup.
 */
#include "NotificationReadState.h"

#include "data/LocalStorage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace korvex {

QString NotificationReadState::keyFor(const QString &userId)
{
    return QStringLiteral("korvex-read-notifications-") + (userId.isEmpty() ? QStringLiteral("anon") : userId);
}

NotificationReadState::NotificationReadState(LocalStorage *storage, QString userId, QObject *parent)
    : QObject(parent), m_storage(storage), m_key(keyFor(userId))
{
    reload();
    connect(NotificationReadHub::instance(), &NotificationReadHub::stored, this,
            [this](const QString &key, const QObject *by) {
                // The writer skips its own announcement: reloading would replace its full set with
                // the trimmed stored copy.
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
    // Text that is not valid JSON gives an empty document, so the loop adds nothing.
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
    // A notice without a string _id looks up the empty id, which add() never stores, and so counts
    // as unread.
    for (const QJsonObject &item : notifications)
        n += m_read.contains(item.value(QLatin1String("_id")).toString()) ? 0 : 1;
    return n;
}

void NotificationReadState::markRead(const QString &id)
{
    add({id});
}

void NotificationReadState::markAllRead(const QList<QJsonObject> &notifications)
{
    QStringList ids;
    for (const QJsonObject &n : notifications)
        ids.append(n.value(QLatin1String("_id")).toString());
    add(ids);
}

void NotificationReadState::add(const QStringList &ids)
{
    bool grew = false;
    for (const QString &id : ids) {
        if (id.isEmpty() || m_read.contains(id))
            continue;
        m_read.insert(id);
        m_order.append(id);
        grew = true;
    }
    // Marking ids that are already read ends here, without a write or a signal.
    if (!grew)
        return;
    save();
    Q_EMIT changed();
}

void NotificationReadState::save()
{
    if (!m_storage)
        return;
    // The set in memory keeps everything read in this view; only the stored copy is trimmed.
    const QStringList kept = m_order.mid(std::max<qsizetype>(0, m_order.size() - kStoredLimit));
    const QByteArray text = QJsonDocument(QJsonArray::fromStringList(kept)).toJson(QJsonDocument::Compact);
    if (m_storage->setItem(m_key, QString::fromUtf8(text), LocalStorage::Durability::Relaxed))
        Q_EMIT NotificationReadHub::instance()->stored(m_key, this);
}

} // namespace korvex
