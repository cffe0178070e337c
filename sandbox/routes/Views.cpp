#include "Views.h"

#include "core/DocumentStore.h"
#include "core/Router.h"

namespace korvex::sandbox {

namespace views {

namespace {
// Works as an allow-list: a stored field stays out of the answer until a caller names it. A key
// the record lacks is left out, not set to null, and an empty record gives an empty object, which
// refOrNull relies on.
QJsonObject pick(const QJsonObject &doc, std::initializer_list<const char *> keys)
{
    QJsonObject out;
    for (const char *k : keys) {
        const QString key = QString::fromLatin1(k);
        if (doc.contains(key))
            out.insert(key, doc.value(key));
    }
    return out;
}

// An empty object is how a lookup without a result shows itself here. Turning it into an explicit
// null keeps the key in the answer.
QJsonValue refOrNull(const QJsonObject &o)
{
    return o.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(o);
}
} // namespace

QJsonObject person(const DocumentStore &store, const QString &staffId)
{
    return pick(store.get("staff", staffId),
                {"_id", "title", "firstName", "otherName", "surname", "email", "staffType"});
}

QJsonObject section(const DocumentStore &store, const QString &id)
{
    return pick(store.get("sections", id), {"_id", "name", "status"});
}

QJsonObject session(const DocumentStore &store, const QString &id)
{
    return pick(store.get("sessions", id), {"_id", "session", "status", "openDate", "closeDate"});
}

// The session field is passed on as stored. The seed writes the session's name there, such as
// 2025/2026, and keeps the identifier in sessionId, which isn't picked.
QJsonObject term(const DocumentStore &store, const QString &id)
{
    return pick(store.get("terms", id), {"_id", "term", "session", "status", "openDate", "closeDate"});
}

QJsonObject classArm(const DocumentStore &store, const QJsonObject &doc)
{
    // Without this early return the null section and createdBy inserted below would make the
    // result non-empty, and a caller could no longer tell a missing class by isEmpty.
    if (doc.isEmpty())
        return {};
    QJsonObject o = pick(doc, {"_id", "code", "subclass", "status", "createdAt", "updatedAt"});
    o.insert("section", refOrNull(section(store, doc.value("section").toString())));
    o.insert("createdBy", refOrNull(person(store, doc.value("createdBy").toString())));
    return o;
}

QJsonObject classArm(const DocumentStore &store, const QString &id)
{
    return classArm(store, store.get("classes", id));
}

QJsonObject student(const DocumentStore &store, const QJsonObject &doc)
{
    QJsonObject o = doc;
    o.remove("school");
    const QJsonObject arm = store.get("classes", doc.value("class").toString());
    o.insert("class",
             arm.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(pick(arm, {"_id", "code", "subclass"})));
    o.insert("section", refOrNull(section(store, doc.value("section").toString())));
    o.insert("createdBy", refOrNull(person(store, doc.value("createdBy").toString())));
    return o;
}

QJsonObject studentBrief(const DocumentStore &store, const QString &id)
{
    const QJsonObject doc = store.get("students", id);
    // payment wraps this result in refOrNull, so a missing student must come back empty, before
    // the class key is added.
    if (doc.isEmpty())
        return {};
    QJsonObject o = pick(doc, {"_id", "firstName", "middleName", "lastName", "registrationNumber", "gender", "status"});
    const QJsonObject arm = store.get("classes", doc.value("class").toString());
    o.insert("class",
             arm.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(pick(arm, {"_id", "code", "subclass"})));
    return o;
}

QJsonObject subject(const DocumentStore &store, const QJsonObject &doc)
{
    QJsonObject o = pick(doc, {"_id", "subjectName", "subjectCode", "status", "createdAt", "updatedAt"});
    const QJsonObject s = section(store, doc.value("section").toString());
    // Unlike createdBy, an unresolved section is left out of the answer altogether, not sent as
    // null.
    if (!s.isEmpty())
        o.insert("section", s);
    o.insert("createdBy", refOrNull(person(store, doc.value("createdBy").toString())));
    return o;
}

QJsonObject subjectClass(const DocumentStore &store, const QJsonObject &doc)
{
    QJsonObject o = pick(doc, {"_id", "status", "createdAt", "updatedAt"});
    // An unresolved subject or class stays an empty object here, while teacher, session and term
    // become null, so readers of the answer can meet both forms.
    o.insert("subject",
             pick(store.get("subjects", doc.value("subject").toString()), {"_id", "subjectName", "subjectCode"}));
    o.insert("class", pick(store.get("classes", doc.value("class").toString()), {"_id", "code", "subclass"}));
    o.insert("teacher", refOrNull(person(store, doc.value("teacher").toString())));
    o.insert("session", refOrNull(pick(store.get("sessions", doc.value("session").toString()), {"_id", "session"})));
    o.insert("term", refOrNull(pick(store.get("terms", doc.value("term").toString()), {"_id", "term"})));
    return o;
}

QJsonObject staff(const DocumentStore &store, const QJsonObject &doc)
{
    QJsonObject o = doc;
    o.remove("passwordHash");
    o.remove("seedPassword");
    o.remove("school");
    QJsonArray subjects, classes;
    for (const QJsonObject &a : store.find("subjectClasses", [&](const QJsonObject &sc) {
             return sc.value("teacher").toString() == doc.value("_id").toString();
         })) {
        // One entry per subject and class taught; the class says which.
        subjects.append(QJsonObject{
            {"subject", pick(store.get("subjects", a.value("subject").toString()), {"_id", "subjectName"})},
            {"class", pick(store.get("classes", a.value("class").toString()), {"_id", "code", "subclass"})}});
    }
    for (const QJsonObject &a : store.find("teacherClasses", [&](const QJsonObject &tc) {
             return tc.value("teacher").toString() == doc.value("_id").toString() && tc.value("isCurrent").toBool();
         })) {
        classes.append(QJsonObject{
            {"class", pick(store.get("classes", a.value("class").toString()), {"_id", "code", "subclass"})}});
    }
    o.insert("subjectAssign", subjects);
    o.insert("classAssign", classes);
    if (!o.contains("permissions"))
        o.insert("permissions", QJsonArray());
    return o;
}

QJsonObject feeSchedule(const DocumentStore &store, const QJsonObject &doc)
{
    QJsonObject o = doc;
    o.remove("school");
    o.insert("session", refOrNull(pick(store.get("sessions", doc.value("session").toString()), {"_id", "session"})));
    o.insert("term", refOrNull(pick(store.get("terms", doc.value("term").toString()), {"_id", "term"})));
    o.insert("section", refOrNull(section(store, doc.value("section").toString())));
    o.insert("createdBy", refOrNull(person(store, doc.value("createdBy").toString())));
    return o;
}

QJsonObject payment(const DocumentStore &store, const QJsonObject &doc)
{
    QJsonObject o = doc;
    o.remove("school");
    o.insert("studentId", refOrNull(studentBrief(store, doc.value("studentId").toString())));
    o.insert("schoolFeesId",
             refOrNull(feeSchedule(store, store.get("schoolFees", doc.value("schoolFeesId").toString()))));
    if (doc.contains("recordedBy"))
        o.insert("recordedBy", refOrNull(person(store, doc.value("recordedBy").toString())));
    return o;
}

QJsonObject expense(const DocumentStore &store, const QJsonObject &doc)
{
    QJsonObject o = doc;
    o.remove("school");
    o.insert("section", refOrNull(section(store, doc.value("section").toString())));
    o.insert("term", refOrNull(pick(store.get("terms", doc.value("term").toString()), {"_id", "term"})));
    o.insert("session", refOrNull(pick(store.get("sessions", doc.value("session").toString()), {"_id", "session"})));
    // A key missing from the record stays missing, while one that is present but can't be resolved
    // becomes null. An expense stored without approvedBy is answered without it.
    for (const char *k : {"createdBy", "approvedBy", "rejectedBy"}) {
        const QString key = QString::fromLatin1(k);
        if (doc.contains(key))
            o.insert(key, refOrNull(person(store, doc.value(key).toString())));
    }
    return o;
}

QJsonObject notification(const DocumentStore &store, const QJsonObject &doc)
{
    QJsonObject o = doc;
    o.remove("school");
    if (doc.contains("targetClass")) {
        const QJsonObject arm = store.get("classes", doc.value("targetClass").toString());
        // An unresolved class keeps the stored value instead of becoming null; a resolved one is
        // cut down to its identifier and label.
        o.insert("targetClass",
                 arm.isEmpty() ? QJsonValue(doc.value("targetClass"))
                               : QJsonValue(QJsonObject{{"_id", arm.value("_id")}, {"className", classLabel(arm)}}));
    }
    o.insert("createdBy", refOrNull(person(store, doc.value("createdBy").toString())));
    return o;
}

QJsonObject complaint(const DocumentStore &store, const QJsonObject &doc)
{
    QJsonObject o = doc;
    o.remove("school");
    o.insert("senderId", refOrNull(person(store, doc.value("senderId").toString())));
    return o;
}

QString classLabel(const QJsonObject &arm)
{
    const QString sub = arm.value("subclass").toString();
    return sub.isEmpty() ? arm.value("code").toString() : arm.value("code").toString() + ' ' + sub;
}

QString termDisplayName(const QString &term)
{
    if (term == QLatin1String("1st"))
        return QStringLiteral("First Term");
    if (term == QLatin1String("2nd"))
        return QStringLiteral("Second Term");
    if (term == QLatin1String("3rd"))
        return QStringLiteral("Third Term");
    return term;
}

} // namespace views

Paging Paging::from(const ApiContext &ctx, int defaultLimit)
{
    Paging p;
    bool ok = false;
    const int limit = ctx.query(QStringLiteral("limit")).toInt(&ok);
    // A limit of 5000 is cut to 1000, while 0, a negative number or text falls back to
    // defaultLimit, which is used as given, without the cap.
    p.limit = ok && limit > 0 ? std::min(limit, 1000) : defaultLimit;
    const int page = ctx.query(QStringLiteral("page")).toInt(&ok);
    p.page = ok && page > 0 ? page : 1;
    return p;
}

QList<QJsonObject> Paging::slice(const QList<QJsonObject> &all)
{
    // Set before the early return, so a page past the end still reports the full count.
    total = int(all.size());
    // Widened to 64 bits because page has no upper bound, and a huge page times limit would
    // overflow an int. With page 3 and limit 100 the slice starts at 200; of 250 records, mid then
    // returns the last 50.
    const qint64 from = qint64(page - 1) * limit;
    if (from >= all.size())
        return {};
    return all.mid(from, limit);
}

QJsonObject Paging::meta() const
{
    // Rounds the page count up: 250 records at limit 100 give (250 + 99) / 100 = 3. An empty list
    // would give 0, so the floor of 1 applies. The limit is the divisor and must not be 0.
    return QJsonObject{
        {"total", total}, {"page", page}, {"limit", limit}, {"totalPages", std::max(1, (total + limit - 1) / limit)}};
}

} // namespace korvex::sandbox
