#pragma once

#include "shell/NotificationReadState.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace korvex {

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

} // namespace korvex
