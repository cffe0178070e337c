/*
 * Matches queued writes to the records of a list and leaves the result in the records themselves.
 * Each write is first turned into a Target by comparing its path and method with an Endpoint;
 * overlay then changes copies of the records and appends a JSON mark under kField. The reading
 * functions need only that field, so a marked record can be passed on without the queue. The keys
 * written by markFor and read by waitingOf must stay in step, as must the names in kindName and
 * kindFrom.
 */
#include "QueuedInList.h"

#include "data/MutationQueue.h"

#include <QHash>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace korvex::queuedinlist {

namespace {

// Puts a path in the form used for comparing: "/Inventory/?page=2" becomes "/inventory".
QString bare(const QString &path)
{
    const qsizetype query = path.indexOf(u'?');
    QString p = (query >= 0 ? path.left(query) : path).toLower();
    while (p.endsWith(u'/'))
        p.chop(1);
    return p;
}

// While ok is false the write is not for this endpoint, and the other fields mean nothing.
struct Target {
    bool ok = false;
    Waiting::Kind kind = Waiting::Kind::Edit;
    QString id;     // the record's, empty for a create
    QString action; // what follows the id
};

// The order of the tests decides the meaning. Named edit and action prefixes come before the
// record path, since with recordPath "/student" the path "/student/update/7" would otherwise be
// read as action "7" on a record "update".
Target targetOf(const MutationDescriptor &d, const Endpoint &endpoint)
{
    const QString path = bare(d.path);
    const QString method = d.method.toUpper();
    const QStringList creates =
        endpoint.createPaths.isEmpty() ? QStringList{endpoint.recordPath} : endpoint.createPaths;
    // Only an exact path makes a create; a POST to "/inventory/7/issue" falls through and ends as
    // an action.
    if (method == u"POST"_s) {
        for (const QString &c : creates)
            if (path == bare(c))
                return {true, Waiting::Kind::Create, {}, {}};
    }
    // The id keeps its case: the service's ids are compared as written.
    const QString written = d.path.left(d.path.indexOf(u'?') >= 0 ? d.path.indexOf(u'?') : d.path.size());
    for (const QString &editPath : endpoint.editPaths) {
        const QString before = bare(editPath) + u'/';
        if (path.startsWith(before)) {
            // The prefix is measured on the bare path but cut from the written one. That works
            // because bare trims only the end, and lower-casing keeps the length of an ASCII path.
            const QString id = written.mid(before.size()).section(u'/', 0, 0);
            if (!id.isEmpty())
                return {true, Waiting::Kind::Edit, id, {}};
        }
    }
    for (const QString &actionPath : endpoint.actionPaths) {
        const QString before = bare(actionPath) + u'/';
        if (path.startsWith(before)) {
            const QString id = written.mid(before.size()).section(u'/', 0, 0);
            // The action's name is the prefix's last segment: "/expenses/approve/" loses its slash
            // and gives "approve".
            if (!id.isEmpty())
                return {true, Waiting::Kind::Action, id, before.chopped(1).section(u'/', -1)};
        }
    }
    // The added slash keeps "/inventory-items/3" from matching "/inventory", and leaves the
    // collection's own path without a target.
    const QString prefix = bare(endpoint.recordPath) + u'/';
    if (!path.startsWith(prefix))
        return {};
    const QString rest = written.mid(prefix.size());
    const qsizetype slash = rest.indexOf(u'/');
    const QString id = slash >= 0 ? rest.left(slash) : rest;
    // Everything after the id is the action, inner slashes included: "7/issue/" gives "issue" and
    // "7/a/b" gives "a/b".
    QString action = slash >= 0 ? rest.mid(slash + 1) : QString();
    while (action.endsWith(u'/'))
        action.chop(1);
    if (id.isEmpty())
        return {};
    // What follows the id outweighs the method, so a DELETE of "/inventory/7/issue" is an action
    // and does not mark record 7 for deletion.
    if (!action.isEmpty())
        return {true, Waiting::Kind::Action, id, action.toLower()};
    if (method == u"DELETE"_s)
        return {true, Waiting::Kind::Delete, id, {}};
    if (method == u"PUT"_s || method == u"PATCH"_s)
        return {true, Waiting::Kind::Edit, id, {}};
    // Another method on the record itself, such as POST, becomes an action named after it: "post".
    return {true, Waiting::Kind::Action, id, method.toLower()};
}

QString kindName(Waiting::Kind kind)
{
    switch (kind) {
    case Waiting::Kind::Create:
        return u"create"_s;
    case Waiting::Kind::Edit:
        return u"edit"_s;
    case Waiting::Kind::Delete:
        return u"delete"_s;
    case Waiting::Kind::Action:
        return u"action"_s;
    }
    return {};
}

// An unknown or missing name reads as Edit, the default of Waiting::kind too.
Waiting::Kind kindFrom(const QString &name)
{
    if (name == u"create"_s)
        return Waiting::Kind::Create;
    if (name == u"delete"_s)
        return Waiting::Kind::Delete;
    if (name == u"action"_s)
        return Waiting::Kind::Action;
    return Waiting::Kind::Edit;
}

// Reason and payload are written only when there is one; waitingOf reads an absent key as empty.
// The overlay also takes the write's body from this mark.
QJsonObject markFor(const QueuedMutation &m, const Target &t)
{
    QJsonObject mark{{u"localId"_s, m.localId},
                     {u"kind"_s, kindName(t.kind)},
                     {u"status"_s, m.status},
                     {u"action"_s, t.action},
                     {u"summary"_s, summaryOf(m.descriptor)}};
    if (m.errorMessage)
        mark.insert(u"reason"_s, *m.errorMessage);
    if (m.descriptor.payload && m.descriptor.payload->isObject())
        mark.insert(u"payload"_s, m.descriptor.payload->toObject());
    return mark;
}

// The body's fields over the record's. A field the record holds in another shape (a class the
// service answers as an object, the write sends as its id) keeps the record's: a screen reads the
// record in the service's shape.
void layOver(QJsonObject &record, const QJsonObject &payload)
{
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        // A key the record lacks gives Undefined here, so new fields are added. A quantity of 5
        // replaces 3, but a class sent as "c1" does not replace a class held as an object.
        const QJsonValue current = record.value(it.key());
        const bool sameShape =
            current.isUndefined() || current.isNull() || it.value().isNull() || current.type() == it.value().type();
        if (sameShape)
            record.insert(it.key(), it.value());
    }
}

// The status a switch sends, in its query ("?status=inactive") or its body.
QString statusSent(const MutationDescriptor &d)
{
    // A status in the query wins over one in the body, even when it is empty; overlay ignores an
    // empty status.
    if (const qsizetype q = d.path.indexOf(u'?'); q >= 0) {
        const QUrlQuery query(d.path.mid(q + 1));
        if (query.hasQueryItem(u"status"_s))
            return query.queryItemValue(u"status"_s, QUrl::FullyDecoded);
    }
    if (d.payload && d.payload->isObject())
        return d.payload->toObject().value(u"status"_s).toString();
    return {};
}

// Marks are appended, so they stay in the queue's order. The array read from the record is a copy
// and has to be inserted again.
void addMark(QJsonObject &record, const QJsonObject &mark)
{
    QJsonArray marks = record.value(kField).toArray();
    marks.append(mark);
    record.insert(kField, marks);
}

} // namespace

bool Waiting::refused() const
{
    return status == MutationQueue::kFailed;
}

// Looks at the paths alone, so it can be true for a write that overlay skips because its record is
// not in the list.
bool concerns(const QueuedMutation &entry, const Endpoint &endpoint)
{
    return targetOf(entry.descriptor, endpoint).ok;
}

QJsonArray overlay(const QJsonArray &records, const QList<QueuedMutation> &queue, const Endpoint &endpoint)
{
    QList<QJsonObject> out;
    out.reserve(records.size());
    QList<QJsonObject> created; // newest first, as the service lists what it has
    // Maps an id to its position in `out`. Creates are collected apart, so `out` does not grow
    // while the queue is applied and the positions hold.
    QHash<QString, qsizetype> at;
    for (const QJsonValue &v : records) {
        QJsonObject record = v.toObject();
        // Marks from an earlier overlay go first, so that applying the queue again does not double
        // them.
        record.remove(kField);
        const QString id = record.value(endpoint.idKey).toString();
        // A record without a text id stays in the list but no write can find it. Of two records
        // with one id, the later takes the marks.
        if (!id.isEmpty())
            at.insert(id, out.size());
        out.append(record);
    }
    for (const QueuedMutation &m : queue) {
        const Target t = targetOf(m.descriptor, endpoint);
        if (!t.ok)
            continue;
        const QJsonObject mark = markFor(m, t);
        if (t.kind == Waiting::Kind::Create) {
            // A create whose body is not an object still gets a row holding its id and mark.
            // Refused creates are added as well, so the user can see the reason.
            QJsonObject record = mark.value(u"payload"_s).toObject();
            record.insert(endpoint.idKey, m.localId);
            addMark(record, mark);
            created.prepend(record);
            continue;
        }
        // A write for a record the list no longer holds (deleted on the service) has no place in it.
        const auto found = at.constFind(t.id);
        if (found == at.constEnd())
            continue;
        // Taken by reference so that writes build on each other: edits setting a quantity to 5 and
        // then 8 leave 8 and two marks.
        QJsonObject &record = out[*found];
        if (t.kind == Waiting::Kind::Edit && m.status != MutationQueue::kFailed)
            layOver(record, mark.value(u"payload"_s).toObject());
        // A switch is an action on the record ("/student/deactivate/<id>?status=") or a patch of the
        // record itself ("/notification/<id>?status=inactive").
        if ((t.kind == Waiting::Kind::Action || t.kind == Waiting::Kind::Edit) && m.status != MutationQueue::kFailed) {
            const QString status = statusSent(m.descriptor);
            // Only a status the record already holds as text is replaced. The other fields of an
            // action's body are not laid over; waitingSum can total them from the marks.
            if (!status.isEmpty() && record.value(u"status"_s).isString())
                record.insert(u"status"_s, status);
        }
        // Refused writes and deletions reach this too: a record waiting to be deleted stays in the
        // list, marked.
        addMark(record, mark);
    }
    QJsonArray result;
    for (const QJsonObject &record : std::as_const(created))
        result.append(record);
    for (const QJsonObject &record : std::as_const(out))
        result.append(record);
    return result;
}

// Call this after overlay, which drops the marks a record already has. The target's id stays empty
// because a mark does not store it.
void markWith(QJsonObject &record, const QueuedMutation &entry, Waiting::Kind kind, const QString &action)
{
    addMark(record, markFor(entry, Target{true, kind, {}, action}));
}

QJsonArray expandCreated(const QJsonArray &records, const QString &listKey)
{
    QJsonArray out;
    for (const QJsonValue &v : records) {
        const QJsonObject record = v.toObject();
        const QJsonValue list = record.value(listKey);
        // Relies on the marks, so overlay has to run first. A queued create without the list
        // passes through whole, while an empty list leaves no row.
        if (!isQueuedCreate(record) || !list.isArray()) {
            out.append(record);
            continue;
        }
        const QString localId = waitingOf(record).constFirst().localId;
        int n = 0;
        for (const QJsonValue &entry : list.toArray()) {
            QJsonObject made = entry.toObject();
            // Numbering starts at 1: a localId "q1" with two entries gives "q1-1" and "q1-2".
            made.insert(u"_id"_s, localId + u'-' + QString::number(++n));
            made.insert(kField, record.value(kField));
            out.append(made);
        }
    }
    return out;
}

bool isQueuedCreate(const QJsonObject &record)
{
    const QList<Waiting> waiting = waitingOf(record);
    // Looking at the first mark is enough, because overlay gives a new record its create mark
    // before any other can be added.
    return !waiting.isEmpty() && waiting.constFirst().kind == Waiting::Kind::Create;
}

QList<Waiting> waitingOf(const QJsonObject &record)
{
    QList<Waiting> out;
    for (const QJsonValue &v : record.value(kField).toArray()) {
        const QJsonObject o = v.toObject();
        Waiting w;
        w.kind = kindFrom(o.value(u"kind"_s).toString());
        w.localId = o.value(u"localId"_s).toString();
        w.status = o.value(u"status"_s).toString();
        w.reason = o.value(u"reason"_s).toString();
        w.action = o.value(u"action"_s).toString();
        w.payload = o.value(u"payload"_s).toObject();
        w.summary = o.value(u"summary"_s).toString();
        out.append(w);
    }
    return out;
}

bool isWaiting(const QJsonObject &record)
{
    return !record.value(kField).toArray().isEmpty();
}

QString markOf(const QJsonObject &record)
{
    const QList<Waiting> waiting = waitingOf(record);
    if (waiting.isEmpty())
        return {};
    bool deleting = false;
    bool conflict = false;
    for (const Waiting &w : waiting) {
        // The first refusal in queue order returns at once, so with several refusals the oldest
        // one's reason is shown.
        if (w.refused()) {
            const QString reason = w.reason.trimmed();
            return u"Refused: "_s + (reason.isEmpty() ? u"the school service gave no reason"_s : reason);
        }
        deleting = deleting || w.kind == Waiting::Kind::Delete;
        conflict = conflict || w.status == MutationQueue::kConflict;
    }
    // Decided only after the loop, since a refusal further down the queue must still win over a
    // conflict.
    if (conflict)
        return u"Changed elsewhere: decide in the pending changes"_s;
    return deleting ? u"Waiting to sync · to be deleted"_s : u"Waiting to sync"_s;
}

QString shortMark(const QString &mark, int letters)
{
    // One place is kept for the ellipsis: with 10 letters, a longer mark keeps at most 9 and "…".
    // Trimming avoids a space before it.
    return mark.size() <= letters ? mark : mark.left(std::max(1, letters - 1)).trimmed() + QChar(0x2026);
}

double waitingSum(const QJsonObject &record, const QString &action, const QString &field)
{
    double sum = 0;
    // Names are compared exactly, and overlay stores them in lower case. Waiting issues of 3 and 2
    // with a refused 4 give 5; a field that is not a number adds 0.
    for (const Waiting &w : waitingOf(record))
        if (!w.refused() && w.kind == Waiting::Kind::Action && w.action == action)
            sum += w.payload.value(field).toDouble();
    return sum;
}

} // namespace korvex::queuedinlist
