/*
 * Decides whether a queued write can still be sent when the service's record may have changed
 * since, and merges the two when it cannot. An answer body is reduced by found to existence,
 * version and record, and compare weighs that against the state the write was based on. Both sides
 * are turned into rows under shared keys (a student or a field), and rowsOf settles each row three
 * ways: base, mine, theirs. After a conflict, conflictRows supplies the rows to show, and
 * mergedPayload builds the payload to send from the same rows plus the answers given for the
 * undecided ones. Nothing here keeps state between calls.
 */
#include "ReplayCheck.h"

#include "Json.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace korvex::replaycheck {

using namespace Qt::Literals::StringLiterals;

namespace {

// Also the order in which valueText prints the scores.
const QStringList kScoreKeys = {u"firstCA"_s, u"secondCA"_s, u"thirdCA"_s, u"exam"_s};

QJsonObject dataOf(const QJsonValue &body)
{
    const QJsonValue data = json::member(body, u"data"_s);
    return data.isObject() ? data.toObject() : QJsonObject();
}

// A score as a number; blank (absent, null, empty text) as undefined, so that blank equals blank.
QJsonValue scoreValue(const QJsonValue &v)
{
    if (v.isDouble())
        return v;
    if (v.isString()) {
        bool ok = false;
        // Numeric text counts as its number, so " 12.5 " equals 12.5; text that is no number falls
        // through and counts as blank.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// A blank score gets no key at all. rowsAfter and compare rely on this: a key that is present
// means a score was really given.
QJsonObject scoresOf(const QJsonObject &row)
{
    QJsonObject out;
    for (const QString &k : kScoreKeys) {
        const QJsonValue v = scoreValue(row.value(k));
        if (!v.isUndefined())
            out.insert(k, v);
    }
    return out;
}

// The number 0 and false are values, not blanks. An object without keys is blank, which is how a
// sheet row without scores looks after scoresOf.
bool isBlank(const QJsonValue &v)
{
    if (v.isUndefined() || v.isNull())
        return true;
    if (v.isString())
        return v.toString().trimmed().isEmpty();
    if (v.isObject())
        return v.toObject().isEmpty();
    return false;
}

// A student's scores as the sheet shows them: every score, a missing one as 0.
QJsonObject shownScores(const QJsonValue &v)
{
    QJsonObject out;
    const QJsonObject o = v.toObject();
    // Only real numbers count here; mineRows and rowsOfRecord have already passed their scores
    // through scoresOf, which turns numeric text into numbers.
    for (const QString &k : kScoreKeys)
        out.insert(k, o.value(k).isDouble() ? o.value(k).toDouble() : 0.0);
    return out;
}

bool same(const QString &kind, const QJsonValue &a, const QJsonValue &b)
{
    // Has to come before the blank test: on a sheet a missing score and 0 are the same, so {}
    // equals {exam: 0}, although only the first is blank.
    if (kind == kScoreSheet)
        return shownScores(a) == shownScores(b);
    if (isBlank(a) && isBlank(b))
        return true;
    if (a.isString() && b.isString())
        return a.toString().trimmed() == b.toString().trimmed();
    // Strict from here on: the number 5 and the text "5" differ.
    return a == b;
}

// The value at a dotted path; an object holding an `_id` stands for that id.
QJsonValue at(const QJsonObject &record, const QString &path)
{
    QJsonValue v = record;
    // A step into something that is not an object gives undefined, and so do all steps after it; a
    // missing branch therefore reads as blank.
    for (const QString &part : path.split(u'.'))
        v = v.isObject() ? v.toObject().value(part) : QJsonValue(QJsonValue::Undefined);
    if (v.isObject() && v.toObject().contains(u"_id"_s))
        return v.toObject().value(u"_id"_s);
    return v;
}

QString latest(const QString &a, const QString &b)
{
    // Compared as text, so the result is the later time only where both timestamps share one
    // format that sorts by time.
    return a.isEmpty() || b > a ? b : a;
}

QString studentName(const QJsonObject &s)
{
    if (s.value(u"name"_s).isString())
        return s.value(u"name"_s).toString();
    QStringList parts;
    for (const char *key : {"firstName", "middleName", "lastName"}) {
        const QString part = s.value(QLatin1String(key)).toString().trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ');
}

// "nextOfKinPhoneNumber" as "Next of kin phone number".
QString fieldWords(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        // Every capital after the first character opens a new word, so a run of capitals is split:
        // "studentID" becomes "Student i d".
        if (c.isUpper() && !out.isEmpty())
            out += u' ';
        out += out.isEmpty() ? c.toUpper() : c.toLower();
    }
    return out;
}

// Row labels of a record the service answered.
QHash<QString, QString> labelsOf(const QString &kind, const QJsonObject &record, const QJsonObject &mine)
{
    // Students come from the service's record alone; for a key without a label here, rowsOf shows
    // the key itself.
    QHash<QString, QString> out;
    if (comparedAsRecord(kind)) {
        for (auto it = mine.begin(); it != mine.end(); ++it)
            out.insert(it.key(), fieldWords(it.key()));
    }
    if (kind == kRegister) {
        for (const QJsonValue &v : record.value(u"students"_s).toArray())
            out.insert(json::toText(v.toObject().value(u"studentId"_s)), studentName(v.toObject()));
    } else if (kind == kScoreSheet) {
        for (const QJsonValue &v : record.value(u"students"_s).toArray())
            out.insert(v.toObject().value(u"registrationNumber"_s).toString(), studentName(v.toObject()));
    }
    return out;
}

} // namespace

Found found(const QString &kind, const QJsonValue &body)
{
    Found f;
    f.record = dataOf(body);
    if (kind == kRegister) {
        f.exists = f.record.value(u"taken"_s).toBool();
        f.version = f.record.value(u"takenAt"_s).toString();
    } else if (kind == kScoreSheet) {
        const QJsonArray assignments = f.record.value(u"assignments"_s).toArray();
        // A sheet with no assignments still exists once it carries its own updatedAt.
        f.exists = !assignments.isEmpty() || f.record.value(u"updatedAt"_s).isString();
        f.version = f.record.value(u"updatedAt"_s).toString();
        // Without a time on the sheet itself, the latest time among its assignments serves as the
        // version; it stays empty when none has one.
        if (f.version.isEmpty()) {
            for (const QJsonValue &a : assignments)
                f.version = latest(f.version, a.toObject().value(u"updatedAt"_s).toString());
        }
    } else {
        f.exists = !f.record.isEmpty();
        f.version = f.record.value(u"updatedAt"_s).toString();
    }
    return f;
}

Found found(const BasedOn &base, const QJsonValue &body)
{
    if (base.kind != kListItem)
        return found(base.kind, body);
    const QJsonValue data = json::member(body, u"data"_s);
    QJsonObject record;
    if (data.isObject() && json::toText(data.toObject().value(u"_id"_s)) == base.recordId) {
        record = data.toObject(); // a write's answer
    } else {
        // The list is the answer's data, its `items`, or the bare answer.
        const QJsonValue list = data.isArray() ? data : data.isObject() ? json::member(data, u"items"_s) : body;
        // No early exit: should an id occur twice, the last entry is used.
        for (const QJsonValue &v : list.toArray()) {
            if (json::toText(v.toObject().value(u"_id"_s)) == base.recordId)
                record = v.toObject();
        }
    }
    // An item that was not found is reported as existing, with no version and no record. For a
    // write based on an existing item, compare then ends in Unchanged or CannotTell, not in
    // Changed.
    if (record.isEmpty())
        return Found{true, {}, {}};
    return Found{true, record.value(u"updatedAt"_s).toString(), record};
}

// Rows keyed as theirRows keys them: status by student id, scores by registration number,
// otherwise the payload's own fields. If a student is sent twice, the last row wins.
QJsonObject mineRows(const MutationDescriptor &d)
{
    const QJsonObject payload = d.payload && d.payload->isObject() ? d.payload->toObject() : QJsonObject();
    const QString kind = d.basedOn ? d.basedOn->kind : QString();
    QJsonObject out;
    if (kind == kRegister) {
        for (const QJsonValue &v : payload.value(u"records"_s).toArray())
            out.insert(json::toText(v.toObject().value(u"studentId"_s)), v.toObject().value(u"status"_s));
    } else if (kind == kScoreSheet) {
        for (const QJsonValue &v : payload.value(u"assignments"_s).toArray())
            out.insert(v.toObject().value(u"registrationNumber"_s).toString(), scoresOf(v.toObject()));
    } else {
        out = payload;
    }
    return out;
}

namespace {

QJsonObject rowsOfRecord(const QString &kind, const QJsonObject &record)
{
    QJsonObject out;
    if (kind == kRegister) {
        for (const QJsonValue &v : record.value(u"students"_s).toArray()) {
            const QJsonObject s = v.toObject();
            out.insert(json::toText(s.value(u"studentId"_s)), s.value(u"status"_s));
        }
    } else if (kind == kScoreSheet) {
        // The service's assignments name a student by id while the write uses registration
        // numbers, so the ids are translated through the student list. An assignment whose student
        // is not listed there, or has no number, is left out.
        QHash<QString, QString> regNoOf;
        for (const QJsonValue &v : record.value(u"students"_s).toArray()) {
            const QJsonObject s = v.toObject();
            regNoOf.insert(json::toText(s.value(u"_id"_s)), s.value(u"registrationNumber"_s).toString());
        }
        for (const QJsonValue &v : record.value(u"assignments"_s).toArray()) {
            const QJsonObject a = v.toObject();
            const QString regNo = regNoOf.value(json::toText(at(a, u"studentId"_s)));
            if (!regNo.isEmpty())
                out.insert(regNo, scoresOf(a));
        }
    }
    return out;
}

} // namespace

QJsonObject theirRows(const BasedOn &base, const QJsonObject &record, const QJsonObject &mine)
{
    if (!comparedAsRecord(base.kind))
        return rowsOfRecord(base.kind, record);
    QJsonObject out;
    for (auto it = mine.begin(); it != mine.end(); ++it) {
        // The base's fields map a payload field to its place in the record: "guardian.phone" given
        // for "phone" reads the phone inside guardian. A field without an entry is read under its
        // own name. Only fields the write sends are compared.
        const QString path = base.fields.value(it.key()).toString();
        out.insert(it.key(), at(record, path.isEmpty() ? it.key() : path));
    }
    return out;
}

namespace {

// One row per key: first those in the given order, then the ones only the service has. A key
// missing on one side reads as undefined there, hence as blank.
QList<Row> rowsOf(const BasedOn &base, const QJsonObject &mine, const QJsonObject &theirs,
                  const QHash<QString, QString> &labels, const QStringList &order)
{
    QList<Row> out;
    QSet<QString> listed;
    const auto add = [&](const QString &key) {
        if (listed.contains(key))
            return;
        listed.insert(key);
        Row r;
        r.key = key;
        r.label = labels.value(key, key);
        r.base = base.rows.value(key);
        r.mine = mine.value(key);
        r.theirs = theirs.value(key);
        // The order of the tests matters. With base "present": mine "late", theirs "present" gives
        // Mine; mine "present", theirs "absent" gives Theirs; mine "late", theirs "absent" gives
        // Ask; "absent" on both sides is Same, although both moved away from the base. A blank of
        // mine yields to theirs without asking.
        if (same(base.kind, r.mine, r.theirs))
            r.take = Row::Take::Same;
        else if (isBlank(r.mine) || same(base.kind, r.mine, r.base))
            r.take = Row::Take::Theirs;
        else if (same(base.kind, r.theirs, r.base))
            r.take = Row::Take::Mine;
        else
            r.take = Row::Take::Ask;
        out.append(r);
    };
    for (const QString &key : order)
        add(key);
    for (auto it = theirs.begin(); it != theirs.end(); ++it)
        add(it.key());
    return out;
}

// The keys of the payload's rows in the payload's order (a QJsonObject sorts its keys).
QStringList mineOrder(const MutationDescriptor &d)
{
    QStringList out;
    const QJsonObject payload = d.payload && d.payload->isObject() ? d.payload->toObject() : QJsonObject();
    const QString kind = d.basedOn ? d.basedOn->kind : QString();
    if (kind == kRegister) {
        for (const QJsonValue &v : payload.value(u"records"_s).toArray())
            out.append(json::toText(v.toObject().value(u"studentId"_s)));
    } else if (kind == kScoreSheet) {
        for (const QJsonValue &v : payload.value(u"assignments"_s).toArray())
            out.append(v.toObject().value(u"registrationNumber"_s).toString());
    } else {
        out = payload.keys();
    }
    return out;
}

} // namespace

// The rows as they stand once the write has been applied: the base rows with the write's rows laid
// over them. Rows the write does not mention stay.
QJsonObject rowsAfter(const MutationDescriptor &d)
{
    QJsonObject out = d.basedOn ? d.basedOn->rows : QJsonObject();
    const QJsonObject mine = mineRows(d);
    for (auto it = mine.begin(); it != mine.end(); ++it) {
        if (d.basedOn && d.basedOn->kind == kScoreSheet) {
            // A score left out of a sheet keeps its stored value.
            QJsonObject row = out.value(it.key()).toObject();
            // Base {firstCA: 8, exam: 40} with {exam: 55} sent gives {firstCA: 8, exam: 55}. A
            // score sent blank was dropped by scoresOf and so changes nothing.
            const QJsonObject given = it.value().toObject();
            for (auto s = given.begin(); s != given.end(); ++s)
                row.insert(s.key(), s.value());
            out.insert(it.key(), row);
        } else {
            out.insert(it.key(), it.value());
        }
    }
    return out;
}

Verdict compare(const MutationDescriptor &d, const Found &now)
{
    if (!d.basedOn)
        return Verdict::Unchanged;
    const BasedOn &base = *d.basedOn;
    // Equal versions count only when there is one; two empty versions prove nothing, and the rows
    // have to decide.
    if (base.exists == now.exists && !base.version.isEmpty() && base.version == now.version)
        return Verdict::Unchanged;
    if (!base.exists && !now.exists)
        return Verdict::Unchanged;
    // The rows tell the rest: sending is safe when no row of theirs differs both from what the
    // write was based on and from the write itself (a resent write that was applied once, say).
    // Rows are known for a record that was not there yet (all blank) or that came with its rows.
    const bool rowsKnown = !base.exists || !base.rows.isEmpty();
    // A record that existed and is now gone skips the rows and ends as Changed.
    if (rowsKnown && now.exists) {
        const QJsonObject mine = mineRows(d);
        QJsonObject theirs = theirRows(base, now.record, mine);
        BasedOn compared = base;
        if (base.kind == kScoreSheet) {
            // A sheet's save leaves the students and the scores it does not send as the service holds
            // them: only what it sends can overwrite anything.
            const auto projected = [&mine](const QJsonObject &rows) {
                // With {R1: {exam: 55}} sent, a side holding {R1: {firstCA: 9, exam: 40}, R2:
                // {exam: 30}} shrinks to {R1: {exam: 40}}. Otherwise another student's row or an
                // unsent score would count as overwritten. Base and theirs must both be cut this
                // way, or the cut itself would look like a change.
                QJsonObject out;
                for (auto it = mine.begin(); it != mine.end(); ++it) {
                    const QJsonObject from = rows.value(it.key()).toObject();
                    QJsonObject row;
                    for (const QString &k : it.value().toObject().keys()) {
                        if (from.contains(k))
                            row.insert(k, from.value(k));
                    }
                    out.insert(it.key(), row);
                }
                return out;
            };
            theirs = projected(theirs);
            compared.rows = projected(base.rows);
        }
        const QList<Row> rows = rowsOf(compared, mine, theirs, {}, mine.keys());
        // Theirs counts as well as Ask, because the write goes out whole: a value left as it was
        // in the base would still replace the newer one. A student only the service has on a
        // register counts too.
        const bool overwrites = std::any_of(rows.cbegin(), rows.cend(), [](const Row &r) {
            return r.take == Row::Take::Theirs || r.take == Row::Take::Ask;
        });
        if (!overwrites)
            return Verdict::Unchanged;
    }
    // Reached when the rows were unknown or showed an overwrite; without both versions it stays
    // open whether the record really moved on.
    if (base.exists && now.exists && (base.version.isEmpty() || now.version.isEmpty()))
        return Verdict::CannotTell;
    return Verdict::Changed;
}

QList<Row> conflictRows(const QueuedMutation &m)
{
    const MutationDescriptor &d = m.descriptor;
    if (!d.basedOn || !m.conflict)
        return {};
    // Unlike compare, this does not cut a sheet down to what was sent, so students and scores only
    // the service holds show up as well.
    const QJsonObject mine = mineRows(d);
    QList<Row> rows = rowsOf(*d.basedOn, mine, theirRows(*d.basedOn, m.conflict->record, mine),
                             labelsOf(d.basedOn->kind, m.conflict->record, mine), mineOrder(d));
    if (d.basedOn->kind == kScoreSheet) {
        // Shown as the sheet shows scores: the two CAs and the exam, the third CA where either side
        // has one, a score nobody entered as a dash (not as 0).
        for (Row &r : rows) {
            QStringList columns{u"firstCA"_s, u"secondCA"_s, u"exam"_s};
            if (r.base.toObject().contains(u"thirdCA"_s) || r.mine.toObject().contains(u"thirdCA"_s) ||
                r.theirs.toObject().contains(u"thirdCA"_s))
                columns.insert(2, u"thirdCA"_s);
            // Done after rowsOf has chosen each take, so the nulls put in here do not affect the
            // comparison. All three cells get the same columns, and valueText prints each null as
            // a dash.
            for (QJsonValue *v : {&r.base, &r.mine, &r.theirs}) {
                const QJsonObject scores = scoresOf(v->toObject());
                QJsonObject shown;
                for (const QString &k : columns)
                    shown.insert(k, scores.contains(k) ? scores.value(k) : QJsonValue(QJsonValue::Null));
                *v = shown;
            }
        }
    }
    return rows;
}

int differingRows(const QList<Row> &rows)
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const Row &r) { return r.take != Row::Take::Same; }));
}

// Gives nothing when the write has no base or no object payload, or when a row marked Ask has no
// answer in mineWhereAsked. Rows decided without asking ignore any answer given for them.
std::optional<QJsonValue> mergedPayload(const QueuedMutation &m, const QHash<QString, bool> &mineWhereAsked)
{
    const MutationDescriptor &d = m.descriptor;
    if (!d.basedOn || !d.payload || !d.payload->isObject())
        return std::nullopt;
    QHash<QString, bool> takeMine; // by row key
    QHash<QString, QJsonValue> theirs;
    for (const Row &r : conflictRows(m)) {
        // Same counts as mine, so the payload keeps its own form of a value that agrees anyway.
        bool mine = r.take == Row::Take::Mine || r.take == Row::Take::Same;
        if (r.take == Row::Take::Ask) {
            if (!mineWhereAsked.contains(r.key))
                return std::nullopt;
            mine = mineWhereAsked.value(r.key);
        }
        takeMine.insert(r.key, mine);
        theirs.insert(r.key, r.theirs);
    }
    QJsonObject payload = d.payload->toObject();
    const QString kind = d.basedOn->kind;
    if (kind == kRegister) {
        // The register is saved whole: the students only the service lists stay on it.
        QJsonArray records;
        QSet<QString> listed;
        for (const QJsonValue &v : payload.value(u"records"_s).toArray()) {
            const QString id = json::toText(v.toObject().value(u"studentId"_s));
            listed.insert(id);
            // A student without a row keeps the status being sent. Whichever side is taken, a
            // blank status drops the student from the list.
            const QJsonValue status = takeMine.value(id, true) ? v.toObject().value(u"status"_s) : theirs.value(id);
            if (!isBlank(status))
                records.append(QJsonObject{{u"studentId"_s, id}, {u"status"_s, status}});
        }
        // Students the payload does not name are added after its own, in row order; their own side
        // is blank, so none of them can be an Ask row.
        for (const Row &r : conflictRows(m)) {
            if (!listed.contains(r.key) && !isBlank(r.theirs))
                records.append(QJsonObject{{u"studentId"_s, r.key}, {u"status"_s, r.theirs}});
        }
        payload.insert(u"records"_s, records);
    } else if (kind == kScoreSheet) {
        // A student left out of a sheet keeps the scores the service holds.
        QJsonArray assignments;
        for (const QJsonValue &v : payload.value(u"assignments"_s).toArray()) {
            // A student is taken or left as a whole; scores from the two sides are not mixed
            // within one assignment, and a kept one goes out exactly as it was queued.
            if (takeMine.value(v.toObject().value(u"registrationNumber"_s).toString(), true))
                assignments.append(v);
        }
        payload.insert(u"assignments"_s, assignments);
    } else {
        for (auto it = takeMine.cbegin(); it != takeMine.cend(); ++it) {
            // Only fields already in the payload are replaced. If the service has no value for
            // one, theirs is undefined, and inserting undefined into a QJsonObject removes the
            // key, so the field is not sent.
            if (!it.value() && payload.contains(it.key()))
                payload.insert(it.key(), theirs.value(it.key()));
        }
    }
    return payload;
}

QString valueText(const QString &kind, const QJsonValue &value)
{
    if (isBlank(value))
        return u"—"_s;
    if (kind == kRegister) {
        QString s = value.toString();
        if (!s.isEmpty())
            s[0] = s.at(0).toUpper();
        return s;
    }
    if (kind == kScoreSheet && value.isObject()) {
        const QJsonObject o = value.toObject();
        QStringList parts;
        for (const QString &k : kScoreKeys) {
            // The third CA is skipped only when its key is absent; a null from conflictRows keeps
            // its place. {firstCA: 8, exam: 55} reads "8 · — · 55", and with thirdCA null "8 · — ·
            // — · 55".
            if (k == u"thirdCA"_s && !o.contains(k))
                continue;
            const QJsonValue v = o.value(k);
            parts.append(v.isDouble() ? QString::number(v.toDouble()) : u"—"_s);
        }
        return parts.join(u" · "_s);
    }
    return json::toText(value);
}

QString rowHeading(const QString &kind)
{
    return comparedAsRecord(kind) ? u"Field"_s : u"Student"_s;
}

} // namespace korvex::replaycheck
