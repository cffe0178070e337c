/*
 * Lays the waiting student writes over the served directory and counts the students they will add.
 * The shared queuedinlist code matches entries to rows and attaches the waiting writes; overlay
 * then turns their flat bodies into the nested class and guardian objects that the rows read. Bulk
 * imports are recognised here by their own path, for concerns and for the count.
 */
#include "QueuedStudents.h"

#include "data/MutationQueue.h"
#include "kit/QueuedInList.h"

namespace korvex::queuedstudents {

using namespace Qt::Literals::StringLiterals;

namespace {

// Built on first use and shared by concerns and overlay, so both go by the same set of paths.
const queuedinlist::Endpoint &endpoint()
{
    static const queuedinlist::Endpoint e(u"/student"_s, {u"/student/create"_s}, {u"/student/deactivate"_s},
                                          {u"/student/update"_s});
    return e;
}

const QString kBulkPath = u"/student/bulk-create"_s;

// Returns an empty object when no arm has the id, which showBody tests for.
QJsonObject armWithId(const QJsonArray &arms, const QString &id)
{
    for (const QJsonValue &v : arms)
        if (v.toObject().value(u"_id"_s).toString() == id)
            return v.toObject();
    return {};
}

// The fields of a body sent for a student, in the shape the directory reads.
void showBody(QJsonObject &student, const QJsonObject &body, const QJsonArray &arms)
{
    if (const QJsonValue armId = body.value(u"class"_s); armId.isString()) {
        const QJsonObject arm = armWithId(arms, armId.toString());
        // An arm this computer does not know is kept by id: the row says "N/A" rather than a wrong name.
        student.insert(u"class"_s, arm.isEmpty() ? QJsonObject{{u"_id"_s, armId}} : arm);
    }
    static const QList<QPair<QString, QString>> guardianFields = {{u"nextOfKinFullname"_s, u"fullName"_s},
                                                                  {u"nextOfKinPhoneNumber"_s, u"phoneNumber"_s},
                                                                  {u"nextOfKinRelationship"_s, u"relationship"_s},
                                                                  {u"nextOfKinEmail"_s, u"email"_s}};
    // Starts from the guardian already on the row, so an edit that sends just a phone number keeps
    // the name. The object is written back only if some guardian field was sent, which avoids
    // adding an empty guardian.
    QJsonObject kin = student.value(u"nextOfKin"_s).toObject();
    bool sent = false;
    for (const auto &[field, key] : guardianFields) {
        if (const QJsonValue v = body.value(field); v.isString()) {
            kin.insert(key, v);
            sent = true;
        }
    }
    if (sent)
        student.insert(u"nextOfKin"_s, kin);
}

} // namespace

bool concerns(const QueuedMutation &entry)
{
    // The query part is cut off and case ignored, so "/student/bulk-create?x=1" also matches.
    return queuedinlist::concerns(entry, endpoint()) ||
           entry.descriptor.path.section(u'?', 0, 0).compare(kBulkPath, Qt::CaseInsensitive) == 0;
}

QJsonArray overlay(const QJsonArray &students, const QList<QueuedMutation> &queue, const QJsonArray &arms)
{
    QJsonArray out = queuedinlist::overlay(students, queue, endpoint());
    for (qsizetype i = 0; i < out.size(); ++i) {
        QJsonObject student = out.at(i).toObject();
        const QList<queuedinlist::Waiting> waiting = queuedinlist::waitingOf(student);
        if (waiting.isEmpty())
            continue;
        using Kind = queuedinlist::Waiting::Kind;
        // Bodies are applied in list order, so a later write replaces the same field from an
        // earlier one.
        for (const queuedinlist::Waiting &w : waiting) {
            // A refused edit changed nothing at the service: the row keeps what the service holds. A
            // refused enrolment has nothing but its body to show.
            if ((w.refused() && w.kind == Kind::Edit) || (w.kind != Kind::Create && w.kind != Kind::Edit))
                continue;
            showBody(student, w.payload, arms);
        }
        // A status already present as text is kept; a refused enrolment is not shown as active.
        if (waiting.constFirst().kind == Kind::Create && !waiting.constFirst().refused() &&
            !student.value(u"status"_s).isString())
            student.insert(u"status"_s, u"active"_s);
        // toObject() gave a copy, so the changed row has to be stored back.
        out.replace(i, student);
    }
    return out;
}

// One create adds one, and an import adds the length of its array: a create plus an import of 40
// gives 41. An import whose payload is not an array adds nothing.
int waitingToBeAdded(const QList<QueuedMutation> &queue)
{
    int adding = 0;
    for (const QueuedMutation &m : queue) {
        if (m.status == MutationQueue::kFailed || m.descriptor.method.compare(u"POST"_s, Qt::CaseInsensitive) != 0)
            continue;
        const QString path = m.descriptor.path.section(u'?', 0, 0);
        if (path.compare(u"/student/create"_s, Qt::CaseInsensitive) == 0)
            ++adding;
        else if (path.compare(kBulkPath, Qt::CaseInsensitive) == 0 && m.descriptor.payload &&
                 m.descriptor.payload->isArray())
            adding += int(m.descriptor.payload->toArray().size());
    }
    return adding;
}

QString totalText(int total, int adding)
{
    const QString served = u"%1 Total"_s.arg(total);
    return adding > 0 ? served + u" · %1 waiting to be added"_s.arg(adding) : served;
}

} // namespace korvex::queuedstudents
