#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace korvex {

class LocalStorage;

namespace notices {

inline const QString kAllAudiences = QStringLiteral("ALL");
inline const QString kClassBroadcast = QStringLiteral("teacher-to-students");
inline const QString kPlatform = QStringLiteral("admin-to-schools");

struct Audience {
    QString value;
    QString label;
};

QString badgeOf(const QString &notificationType);
// The audience choices of the filter, after "All Audiences".
QList<Audience> filterAudiences();
// What this user may publish to, in the order offered.
QList<Audience> publishAudiences(const QJsonObject &user);

bool isHead(const QJsonObject &user);
bool mayPublish(const QJsonObject &user);
bool mayManage(const QJsonObject &user, const QJsonObject &notification);

QString idOf(const QJsonObject &notification);
QString fromOf(const QJsonObject &notification);      // "School Admin" when absent
QString classNameOf(const QJsonObject &notification); // empty unless targetClass is an object with one
QString fileUrlOf(const QJsonObject &notification);
bool isInactive(const QJsonObject &notification);
QString localDate(const QString &isoDateTime);        // e.g. "12 Mar 2026"
QString localDateTime(const QString &isoDateTime);    // e.g. "12 Mar 2026, 08:00"
QString deleteQuestion(const QJsonObject &notification);

// The notices listed for the three filters, in the loaded order.
struct Filter {
    bool unreadOnly = false;
    QString search;
    QString audience = kAllAudiences;
};
QList<QJsonObject> filtered(const QList<QJsonObject> &all, const Filter &filter, const QSet<QString> &read);

} // namespace notices

// Every read state in this process says here when it stored a change, so the other views of the same
// user (the top bar's bell beside the screen) follow.
class NotificationReadHub : public QObject {
    Q_OBJECT
public:
    static NotificationReadHub *instance();
Q_SIGNALS:
    void stored(const QString &key, const QObject *by);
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
