#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace korvex {

class LocalStorage;

// Every read state in this process says here when it stored a change, so the other views of the same
// user (the top bar's bell beside the screen) follow.
class NotificationReadHub : public QObject {
    Q_OBJECT
public:
    static NotificationReadHub *instance();
Q_SIGNALS:
    void stored(const QString &key, const QObject *by);
    // The notification list was loaded for this key's user (the bell counts from it without asking again).
    void listLoaded(const QString &key, const QList<QJsonObject> &notices);
};

// The notices this user has read, kept on this computer only, under
// "korvex-read-notifications-<user id>" ("anon" without a user) as a JSON array of ids. The stored copy
// keeps the last 1,000 ids; a value that cannot be read counts as nothing read, and a failed write leaves
// the set alive for as long as this object.
class NotificationReadState : public QObject {
    Q_OBJECT
public:
    static constexpr int kStoredLimit = 1000;
    static QString keyFor(const QString &userId);
    QString key() const { return m_key; }

    NotificationReadState(LocalStorage *storage, QString userId, QObject *parent = nullptr);

    bool isRead(const QString &id) const { return m_read.contains(id); }
    const QSet<QString> &ids() const { return m_read; }
    int unreadCount(const QList<QJsonObject> &notifications) const;
    void markRead(const QString &id);
    void markAllRead(const QList<QJsonObject> &notifications);
    // Reads the stored set again (another view of the same user changed it).
    void reload();

Q_SIGNALS:
    void changed();

private:
    void add(const QStringList &ids);
    void save();

    LocalStorage *m_storage;
    QString m_key;
    QStringList m_order; // oldest first, as stored
    QSet<QString> m_read;
};

} // namespace korvex
