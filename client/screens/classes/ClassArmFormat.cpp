/*
 * Turns the service's JSON into the arms, names and texts that the class screens show, and turns
 * form input into the payloads they send. The functions keep no state of their own, so the order
 * matters just where one feeds the next: flattenGroups gives the arms, applyFormMasters fills in
 * their form masters, and withQueued lays the waiting writes over the result. Values of an
 * unexpected JSON type are read as empty, and the readers then fall back to a default word or an
 * empty list.
 */
#include "ClassArmFormat.h"

#include "data/MutationQueue.h"
#include "kit/QueuedInList.h"

namespace korvex::classarms {

namespace {
// A number, null or missing value counts as empty, so the callers need one test for "not there".
QString textOf(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

QString field(const QJsonObject &o, const char *key)
{
    return textOf(o.value(QLatin1String(key)));
}

// Absent parts leave no double space: "Ada", no otherName and "Obi" give "Ada Obi".
QString joinedName(const QJsonObject &person)
{
    QStringList parts;
    for (const char *key : {"firstName", "otherName", "surname"}) {
        const QString part = field(person, key);
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

QList<QJsonObject> objectsOf(const QJsonArray &array)
{
    QList<QJsonObject> out;
    out.reserve(array.size());
    for (const QJsonValue &v : array) {
        if (v.isObject())
            out.append(v.toObject());
    }
    return out;
}
// Names the list path and the two paths that new arms are posted to, singly and in bulk. It is
// built on first use and shared afterwards.
const queuedinlist::Endpoint &armsEndpoint()
{
    static const queuedinlist::Endpoint endpoint(QStringLiteral("/class"),
                                                 {QStringLiteral("/class"), QStringLiteral("/class/bulk")});
    return endpoint;
}

// The query is cut off and the case lowered before comparing, so "/teacherClass/assign?x=1" still
// matches.
bool isAssignment(const QueuedMutation &entry)
{
    return entry.descriptor.method.toUpper() == QLatin1String("POST") &&
           entry.descriptor.path.section(QLatin1Char('?'), 0, 0).toLower() == QLatin1String("/teacherclass/assign");
}
} // namespace

QList<QJsonObject> flattenGroups(const QJsonValue &body)
{
    QList<QJsonObject> arms;
    // toObject and toArray give empty values for a wrong type, so a malformed body or group adds
    // no arms and raises no error.
    for (const QJsonValue &group : body.toObject().value(QLatin1String("data")).toArray())
        arms.append(objectsOf(group.toObject().value(QLatin1String("classes")).toArray()));
    return arms;
}

QString sectionName(const QJsonObject &arm)
{
    // The section arrives as an object with a name or as a bare string, and withQueued writes both
    // forms too.
    const QJsonValue section = arm.value(QLatin1String("section"));
    const QString name = section.isObject() ? field(section.toObject(), "name") : textOf(section);
    return name.isEmpty() ? QStringLiteral("General Section") : name;
}

QString heading(const QJsonObject &arm)
{
    const QString code = field(arm, "code");
    const QString subclass = field(arm, "subclass");
    return subclass.isEmpty() ? code : QStringLiteral("%1 (%2)").arg(code, subclass);
}

QString deleteQuestion(const QJsonObject &arm)
{
    // Both values are filled in by one arg call, so a "%2" inside the code is not replaced a
    // second time.
    return QStringLiteral("Delete class arm \"%1 %2\"? This cannot be undone.")
        .arg(field(arm, "code"), field(arm, "subclass"));
}

QString status(const QJsonObject &arm)
{
    const QString s = field(arm, "status");
    return s.isEmpty() ? QStringLiteral("active") : s;
}

QString creatorName(const QJsonObject &arm)
{
    const QJsonValue creator = arm.value(QLatin1String("createdBy"));
    const QString name = creator.isObject() ? joinedName(creator.toObject()) : QString();
    return name.isEmpty() ? QStringLiteral("—") : name;
}

QHash<QString, QString> currentFormMasters(const QJsonValue &historyBody)
{
    QHash<QString, QString> masters;
    for (const QJsonValue &v : historyBody.toObject().value(QLatin1String("data")).toArray()) {
        const QJsonObject entry = v.toObject();
        if (!entry.value(QLatin1String("isCurrent")).toBool())
            continue;
        const QString classId = field(entry.value(QLatin1String("class")).toObject(), "_id");
        if (classId.isEmpty())
            continue;
        const QString name = joinedName(entry.value(QLatin1String("teacher")).toObject());
        masters.insert(classId, name.isEmpty() ? QStringLiteral("Assigned Teacher") : name);
    }
    return masters;
}

void applyFormMasters(QList<QJsonObject> &arms, const std::optional<QHash<QString, QString>> &masters)
{
    for (QJsonObject &arm : arms) {
        QString name;
        // An empty hash and no hash differ. With an empty one the history was read and names
        // nobody, so the arms become "Unassigned"; without one the value the arm came with is
        // kept.
        if (masters)
            name = masters->value(field(arm, "_id"));
        else
            name = field(arm, "formMaster");
        arm.insert(QStringLiteral("formMaster"), name.isEmpty() ? QStringLiteral("Unassigned") : name);
    }
}

bool matchesSearch(const QJsonObject &arm, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    // sectionName is searched and not the raw field, so "general" finds arms that carry no
    // section.
    const QString subjects[] = {field(arm, "code"), field(arm, "subclass"), sectionName(arm), field(arm, "formMaster")};
    for (const QString &s : subjects) {
        if (s.toLower().contains(needle))
            return true;
    }
    return false;
}

bool matchesSection(const QJsonObject &arm, const QString &filter)
{
    return filter == QLatin1String("ALL") || filter.toLower() == sectionName(arm).toLower();
}

QStringList bulkNames(const QString &typed)
{
    QStringList names;
    // "A, ,B," gives "A" and "B": the blank pieces between and after the commas are dropped.
    for (const QString &piece : typed.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// A single add names its section by id, while bulkPayload and editPayload use the section's name.
// A blank subclass is left out altogether.
QJsonObject addPayload(const QString &sectionId, const QString &code, const QString &subclass)
{
    QJsonObject payload{{QStringLiteral("sectionId"), sectionId}, {QStringLiteral("code"), code.trimmed()}};
    if (!subclass.trimmed().isEmpty())
        payload.insert(QStringLiteral("subclass"), subclass.trimmed());
    return payload;
}

QJsonObject bulkPayload(const QString &sectionName, const QString &level, const QStringList &names)
{
    QJsonArray classes;
    // Each name becomes a full record with the same section and code: level "JSS1" with A and B
    // gives two records. The names are taken as they are, already trimmed by bulkNames.
    for (const QString &name : names) {
        classes.append(QJsonObject{{QStringLiteral("section"), sectionName},
                                   {QStringLiteral("code"), level.trimmed()},
                                   {QStringLiteral("subclass"), name}});
    }
    return {{QStringLiteral("classes"), classes}};
}

// An empty subclass is still sent, unlike in addPayload, so clearing the field is part of the
// edit.
QJsonObject editPayload(const QString &sectionName, const QString &code, const QString &subclass)
{
    return {{QStringLiteral("section"), sectionName},
            {QStringLiteral("code"), code.trimmed()},
            {QStringLiteral("subclass"), subclass.trimmed()}};
}

namespace {

// Works on arms and on payloads alike, as both hold code and subclass. The final trim drops the
// space left when one of them is empty.
QString armName(const QJsonObject &arm)
{
    return QStringList{field(arm, "code"), field(arm, "subclass")}.join(QLatin1Char(' ')).trimmed();
}

} // namespace

QString addWords(const QJsonObject &payload)
{
    return QStringLiteral("New class arm · ") + armName(payload);
}

QString bulkWords(const QJsonObject &payload)
{
    const QJsonArray classes = payload.value(QLatin1String("classes")).toArray();
    QStringList names;
    for (const QJsonValue &v : classes)
        names.append(field(v.toObject(), "subclass"));
    // The first record's code stands for them all, because bulkPayload gives every record the same
    // level. An empty list has no first record, hence the test.
    const QString level = classes.isEmpty() ? QString() : field(classes.first().toObject(), "code");
    return QStringLiteral("New class arms · %1 %2").arg(level, names.join(QStringLiteral(", "))).trimmed();
}

QString editWords(const QJsonObject &payload)
{
    return QStringLiteral("Edit class arm · ") + armName(payload);
}

QString assignWords(const QJsonObject &arm, const QString &teacher)
{
    QString words = QStringLiteral("Form master · ") + armName(arm);
    if (!teacher.trimmed().isEmpty())
        words += QStringLiteral(" · ") + teacher.trimmed();
    return words;
}

QString deleteWords(const QJsonObject &arm)
{
    return QStringLiteral("Delete class arm · ") + armName(arm);
}

QJsonObject assignPayload(const QString &classId, const QString &teacherId, const QString &termId,
                          const QString &sessionId)
{
    return {{QStringLiteral("classId"), classId},
            {QStringLiteral("teacherId"), teacherId},
            {QStringLiteral("termId"), termId},
            {QStringLiteral("sessionId"), sessionId}};
}

int editSectionIndex(const QJsonObject &arm, const QList<SchoolSection> &sections)
{
    const QJsonValue section = arm.value(QLatin1String("section"));
    // The form of the section decides what is compared: an object is matched by id, a bare string
    // by name. An arm with a queued edit laid over it has the bare string.
    const QString key = section.isObject() ? field(section.toObject(), "_id") : textOf(section);
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const bool same = section.isObject() ? sections[i].id == key : sections[i].name == key;
        if (same)
            return int(i);
    }
    return -1;
}

QString teacherLabel(const QJsonObject &teacher)
{
    const QString name = QStringLiteral("%1 %2").arg(field(teacher, "firstName"), field(teacher, "surname"));
    const QString email = field(teacher, "email");
    return email.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, email);
}

QList<QJsonObject> teachersFrom(const QJsonValue &body)
{
    const QJsonObject o = body.toObject();
    const QJsonValue staff = o.value(QLatin1String("staffMembers"));
    // A `staffMembers` list wins even when it is empty; `data` is looked at just when the former
    // is not a list.
    if (staff.isArray())
        return objectsOf(staff.toArray());
    const QJsonValue data = o.value(QLatin1String("data"));
    return data.isArray() ? objectsOf(data.toArray()) : QList<QJsonObject>{};
}

bool changesArms(const QueuedMutation &entry)
{
    // The assignment needs its own test because its path lies outside the arms endpoint.
    return queuedinlist::concerns(entry, armsEndpoint()) || isAssignment(entry);
}

// Works in two passes over a copy of the arms: adds, edits and deletes go through the shared
// overlay first, then the assignments are matched to the resulting arms by id. The given list is
// not changed, so a caller can lay a newer queue over the same arms again.
QList<QJsonObject> withQueued(const QList<QJsonObject> &arms, const QList<QueuedMutation> &queue,
                              const QList<SchoolSection> &sections, const QList<QJsonObject> &teachers)
{
    QJsonArray records;
    for (const QJsonObject &arm : arms)
        records.append(arm);
    // `classes` is the key under which bulkPayload puts the arms of a bulk add.
    records =
        queuedinlist::expandCreated(queuedinlist::overlay(records, queue, armsEndpoint()), QStringLiteral("classes"));
    QList<QJsonObject> out = objectsOf(records);
    // Positions are taken after the overlay, since it can change which arms are listed. The loops
    // below alter fields but never the length or order of the list, so the positions stay right.
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < out.size(); ++i)
        at.insert(field(out.at(i), "_id"), i);
    for (QJsonObject &arm : out) {
        for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(arm)) {
            if (w.refused())
                continue;
            // One arm is added with its section's id, several and edits with its name; the card
            // names the section either way.
            const QString sectionId = field(w.payload, "sectionId");
            if (w.kind == queuedinlist::Waiting::Kind::Create && !sectionId.isEmpty()) {
                for (const SchoolSection &s : sections)
                    if (s.id == sectionId)
                        arm.insert(QStringLiteral("section"),
                                   QJsonObject{{QStringLiteral("_id"), s.id}, {QStringLiteral("name"), s.name}});
            }
            // The edit holds the section as a bare name, which replaces the object here.
            if (w.kind == queuedinlist::Waiting::Kind::Edit && w.payload.value(QLatin1String("section")).isString())
                arm.insert(QStringLiteral("section"), w.payload.value(QLatin1String("section")));
        }
        // An arm that was never at the service has not been through applyFormMasters. The default
        // is set before the assignments, which may replace it.
        if (queuedinlist::isQueuedCreate(arm) && !arm.contains(QLatin1String("formMaster")))
            arm.insert(QStringLiteral("formMaster"), QStringLiteral("Unassigned"));
    }
    for (const QueuedMutation &m : queue) {
        if (!isAssignment(m) || !m.descriptor.payload)
            continue;
        const QJsonObject payload = m.descriptor.payload->toObject();
        const auto found = at.constFind(field(payload, "classId"));
        // An assignment for an arm that is not in the list has no card to show on.
        if (found == at.constEnd())
            continue;
        QJsonObject &arm = out[*found];
        if (m.status != MutationQueue::kFailed) {
            // Assignments are taken in queue order, so the last one for an arm decides the name.
            // If the teacher is not in the list, the earlier form master stays, though the arm is
            // still marked.
            for (const QJsonObject &t : teachers)
                if (field(t, "_id") == field(payload, "teacherId")) {
                    const QString name = joinedName(t);
                    arm.insert(QStringLiteral("formMaster"),
                               name.isEmpty() ? QStringLiteral("Assigned Teacher") : name);
                }
        }
        queuedinlist::markWith(arm, m, queuedinlist::Waiting::Kind::Edit, QStringLiteral("assign"));
    }
    return out;
}

} // namespace korvex::classarms
