#pragma once

#include "screens/academic-common/AcademicRecords.h"

#include "data/MutationDescriptor.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvex::classarms {

// The arms of GET /class: the groups' `classes`, flattened in the service's order.
QList<QJsonObject> flattenGroups(const QJsonValue &body);

// The section object's name or the bare value; "General Section" when either is empty.
QString sectionName(const QJsonObject &arm);

// "<code> (<subclass>)", or the code alone when there is no subclass.
QString heading(const QJsonObject &arm);

// "Delete class arm "<code> <subclass>"? This cannot be undone."
QString deleteQuestion(const QJsonObject &arm);

// "active" when the arm carries no status.
QString status(const QJsonObject &arm);

// The creator's present name parts, or "—".
QString creatorName(const QJsonObject &arm);

// Current form masters by arm id from /teacherClass/history; a later current entry wins.
QHash<QString, QString> currentFormMasters(const QJsonValue &historyBody);

// Sets each arm's `formMaster`: from the history when it was read, else the value the arm came
// with, else "Unassigned".
void applyFormMasters(QList<QJsonObject> &arms, const std::optional<QHash<QString, QString>> &masters);

// Case-insensitive occurrence in code, subclass, section name or form master; empty matches all.
bool matchesSearch(const QJsonObject &arm, const QString &search);

// "ALL", or the arm's section name, compared in lower case.
bool matchesSection(const QJsonObject &arm, const QString &filter);

// The comma-separated arm names, trimmed, blanks dropped, duplicates kept, in the order typed.
QStringList bulkNames(const QString &typed);

QJsonObject addPayload(const QString &sectionId, const QString &code, const QString &subclass);
QJsonObject bulkPayload(const QString &sectionName, const QString &level, const QStringList &names);
QJsonObject editPayload(const QString &sectionName, const QString &code, const QString &subclass);
// The words a person reads for a class arm write kept on this computer: "New class arm · JSS1 C",
// "New class arms · JSS1 A, B", "Edit class arm · JSS1 B", "Form master · JSS1 B · Mrs Ada Obi",
// "Delete class arm · JSS1 B".
QString addWords(const QJsonObject &payload);
QString bulkWords(const QJsonObject &payload);
QString editWords(const QJsonObject &payload);
QString assignWords(const QJsonObject &arm, const QString &teacher);
QString deleteWords(const QJsonObject &arm);
QJsonObject assignPayload(const QString &classId, const QString &teacherId, const QString &termId,
                          const QString &sessionId);

// The section the edit form starts at: by `_id` when the arm's section is an object, else by equal
// name; -1 when nothing matches.
int editSectionIndex(const QJsonObject &arm, const QList<SchoolSection> &sections);

// A teacher as "<firstName> <surname> (<email>)", the e-mail part only when present.
QString teacherLabel(const QJsonObject &teacher);

// The teachers of GET /staff: `staffMembers`, else `data` when that is a list.
QList<QJsonObject> teachersFrom(const QJsonValue &body);

// Whether a write kept on this computer changes what the arm cards show: an arm added (one or
// several at once), edited or deleted, or a form master assigned.
bool changesArms(const QueuedMutation &entry);

// The arms with the queue's waiting writes laid over them, each such arm marked: new arms first
// with the section they were added to, an edit with its code, arm and section, and an assignment
// with its teacher as form master. A refused write marks its arm but changes nothing on it.
QList<QJsonObject> withQueued(const QList<QJsonObject> &arms, const QList<QueuedMutation> &queue,
                              const QList<SchoolSection> &sections, const QList<QJsonObject> &teachers);

} // namespace korvex::classarms
