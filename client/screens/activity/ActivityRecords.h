#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvex::activity {

QStringList moduleValues();                 // the module filter's values, in order
QString moduleLabel(const QString &module); // underscores shown as spaces
QString badgeOf(const QString &module);
QString author(const QJsonObject &entry); // "<firstName|Staff> <surname> (<staffType>)"
QString timeOf(const QString &isoDateTime); // local "HH:mm"
bool isSuccess(const QJsonObject &entry);
// The local day key of a time stamp: weekday, month, day and year, e.g. "Tue Mar 05 2024".
QString dayKey(const QString &isoDateTime);
// Kept on this computer: details or action contains the text, or the staff surname does.
QList<QJsonObject> searched(const QList<QJsonObject> &entries, const QString &search);

struct DayGroup {
    QString title; // "Today", "Yesterday" or the day key
    QList<QJsonObject> entries;
};
// Groups in the order their days first occur; entries keep the service's order.
QList<DayGroup> groupByDay(const QList<QJsonObject> &entries, const QDate &today);

} // namespace korvex::activity
