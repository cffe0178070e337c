#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvex::complaints {

inline const QString kPlatform = QStringLiteral("school-to-admin");
inline const QString kInternal = QStringLiteral("staff-to-school");

QString idOf(const QJsonObject &ticket);
QString senderName(const QJsonObject &ticket); // "Staff Member" without a name
QString senderRole(const QJsonObject &ticket); // the sender's staffType, or empty
QString channelLabel(const QString &complainType);
bool isResolved(const QJsonObject &ticket);
int openCount(const QList<QJsonObject> &tickets);
// status: "all", "pending" or "resolved"; search over the subject and the sender's name.
QList<QJsonObject> filtered(const QList<QJsonObject> &tickets, const QString &search, const QString &status);
QString localDate(const QString &iso);
QString localDateTime(const QString &iso);

} // namespace korvex::complaints
