#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace korvex::studentfields {

// A text member of a record; empty when missing or not text (numbers are written as JavaScript would).
QString text(const QJsonObject &record, const QString &key);
// A record member; empty when missing or not a record (the service may send a bare id instead).
QJsonObject object(const QJsonObject &record, const QString &key);

// "<first> <middle> <last>", lower-cased: what the directory's search looks into.
QString searchName(const QJsonObject &student);
// The registration number lower-cased (empty when missing).
QString searchRegistration(const QJsonObject &student);

// "<lastName>, <firstName> <middleName>" as the table and the profile show it.
QString listName(const QJsonObject &student);
// "<firstName> <lastName>": the name used in prompts and as the credentials' fallback name.
QString shortName(const QJsonObject &student);
// first, middle and last joined by single spaces and trimmed at both ends (the export's full name).
QString fullName(const QJsonObject &student);
// First letters of first and last name.
QString initials(const QJsonObject &student);
// "male" -> "Male".
QString capitalised(const QString &word);

// "<code>" or "N/A", then " • <subclass>" when the arm has one (the table's class column).
QString classArmText(const QJsonObject &student);
// "<code> (<subclass>)", "General" standing in for a missing subclass (the profile's class pair).
QString profileClassText(const QJsonObject &student);
// `_id` of the student's class arm; empty when the student has none.
QString classId(const QJsonObject &student);

// The label of a class arm: its code, then one space and the subclass when that is non-empty.
QString armLabel(const QJsonObject &arm);
// The `_id` of the arm's section when the section is a record; none when it is a bare value or missing.
std::optional<QString> armSectionId(const QJsonObject &arm);
// The name of the arm's section when the section is a record holding one.
std::optional<QString> armSectionName(const QJsonObject &arm);

// GET /class answers groups under `data`, each holding its arms under `classes`: flattened in order.
QJsonArray flattenClassGroups(const QJsonValue &body);
// How many records a paged list's first answer announces in all (`total`, else `pagination.total`, also
// under `data`); 0 when it says nothing.
int announcedTotal(const QJsonValue &body);
// The records of an array member of a body (`students`, `sessions`); empty when missing.
QJsonArray listMember(const QJsonValue &body, const QString &key);

} // namespace korvex::studentfields
