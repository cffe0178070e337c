/*
 * Turns the service's expense JSON into Expense records, sums and filters them, and can first lay
 * this computer's queued writes over the answer. The overlay works on JSON, not on records:
 * withQueued gives a waiting expense the nested objects the service would send, so that
 * Expense::fromJson reads queued and stored expenses in the same way. The waiting and refused
 * flags it reads from the overlay's marks then steer totalsOf.
 */
#include "ExpenseRecords.h"

#include "kit/QueuedInList.h"
#include "screens/finance-common/FinanceJson.h"

#include "data/Json.h"
#include "kit/SchoolDates.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace expenses {

QString personName(const QJsonValue &person)
{
    if (!person.isObject())
        return u"—"_s;
    const QJsonObject p = person.toObject();
    const QString first = finance::textOf(p.value(u"firstName"_s)).trimmed();
    const QString last = finance::textOf(p.value(u"surname"_s)).trimmed();
    // With one part empty, the concatenation gives the other alone without a stray space; with
    // both empty the result is empty, not a dash.
    return first.isEmpty() || last.isEmpty() ? first + last : first + u' ' + last;
}

Totals totalsOf(const QList<Expense> &list)
{
    Totals t;
    for (const Expense &e : list) {
        // Skipped before the count, so it adds to no figure. An expense whose edit or decision was
        // refused still counts, with the values its row holds.
        if (e.queuedCreate && e.waitingRefused)
            continue;
        const bool waiting = !e.waitingMark.isEmpty() && !e.waitingRefused;
        ++t.count;
        t.waiting += waiting ? 1 : 0;
        t.recorded += e.amountSpent;
        // A rejected expense adds to recorded and count but to neither of these sums. Two approved
        // expenses of 500 and 300 kobo, the second with a write waiting, give recorded 800,
        // approved 800, count 2, waiting 1 and approvedWaiting 1.
        if (e.status == u"approved"_s) {
            t.approved += e.amountSpent;
            t.approvedWaiting += waiting ? 1 : 0;
        } else if (e.status == u"pending"_s) {
            t.pending += e.amountSpent;
            ++t.pendingCount;
            t.pendingWaiting += waiting ? 1 : 0;
        }
    }
    return t;
}

namespace {

const queuedinlist::Endpoint &ledgerEndpoint()
{
    // withQueued relies on writes to the last two paths coming back as the actions "approve" and
    // "reject".
    static const queuedinlist::Endpoint endpoint(u"/expenses"_s, {}, {u"/expenses/approve"_s, u"/expenses/reject"_s});
    return endpoint;
}

// A field a form sends by id, as the service answers it: an object with its id and its name.
void nameField(QJsonObject &expense, const QJsonObject &body, const QString &key, const QString &nameKey,
               const QHash<QString, QString> &names)
{
    const QJsonValue id = body.value(key);
    if (!id.isString())
        return;
    // An id that names does not hold gives an empty name, which the ledger shows as a dash until
    // the lookups have arrived.
    expense.insert(key, QJsonObject{{u"_id"_s, id}, {nameKey, names.value(id.toString())}});
}

} // namespace

QJsonArray withQueued(const QJsonArray &answered, const QList<QueuedMutation> &queue,
                      const QHash<QString, QString> &names, const QJsonObject &user)
{
    QHash<QString, QString> recordedAt;
    for (const QueuedMutation &m : queue)
        recordedAt.insert(m.localId, m.createdAt);
    QJsonArray out = queuedinlist::overlay(answered, queue, ledgerEndpoint());
    using Kind = queuedinlist::Waiting::Kind;
    for (qsizetype i = 0; i < out.size(); ++i) {
        QJsonObject e = out.at(i).toObject();
        const QList<queuedinlist::Waiting> waiting = queuedinlist::waitingOf(e);
        if (waiting.isEmpty())
            continue;
        // Writes are applied in list order, so of two that set the same field the later one
        // stands.
        for (const queuedinlist::Waiting &w : waiting) {
            // A refused write changed nothing at the service: the row keeps what the service holds. A
            // refused new expense has nothing but its body to show.
            if (w.refused() && w.kind != Kind::Create)
                continue;
            if (w.kind == Kind::Create || w.kind == Kind::Edit) {
                nameField(e, w.payload, u"section"_s, u"name"_s, names);
                nameField(e, w.payload, u"session"_s, u"session"_s, names);
                nameField(e, w.payload, u"term"_s, u"term"_s, names);
            } else if (w.kind == Kind::Action && (w.action == u"approve"_s || w.action == u"reject"_s)) {
                const bool approve = w.action == u"approve"_s;
                e.insert(u"status"_s, approve ? u"approved"_s : u"rejected"_s);
                e.insert(approve ? u"approvedBy"_s : u"rejectedBy"_s, user);
                if (const QJsonValue note = w.payload.value(u"note"_s); note.isString())
                    e.insert(u"note"_s, note);
            }
        }
        // The defaults below fill in what is missing and leave a value that is already there.
        if (waiting.constFirst().kind == Kind::Create) {
            // The service files every new expense as pending, requested by whoever recorded it.
            if (!e.value(u"status"_s).isString())
                e.insert(u"status"_s, u"pending"_s);
            if (!e.value(u"createdBy"_s).isObject() && !user.isEmpty())
                e.insert(u"createdBy"_s, user);
            if (!e.contains(u"createdAt"_s))
                e.insert(u"createdAt"_s, recordedAt.value(waiting.constFirst().localId));
        }
        out.replace(i, e);
    }
    return out;
}

bool Filter::matches(const Expense &e) const
{
    if (status != kAllStatuses && e.status != status)
        return false;
    // Compared by name, so sections that share a name are filtered as one.
    if (section != kAllSections && e.sectionName != section)
        return false;
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    return e.reason.toLower().contains(needle) || e.requester.toLower().contains(needle) ||
           e.note.toLower().contains(needle);
}

} // namespace expenses

QString Expense::decidedBy() const
{
    if (!approvedBy.isEmpty())
        return approvedBy;
    return rejectedBy.isEmpty() ? u"—"_s : rejectedBy;
}

QString Expense::sectionAndTerm() const
{
    return (sectionName.isEmpty() ? u"—"_s : sectionName) + u" • "_s + (termName.isEmpty() ? u"—"_s : termName);
}

Expense Expense::fromJson(const QJsonObject &o)
{
    Expense e;
    e.id = finance::textOf(o.value(u"_id"_s));
    e.reason = finance::textOf(o.value(u"reason"_s));
    e.amountSpent = koboFromJson(o.value(u"amountSpent"_s)).value_or(0);
    // A value that is not an object leaves both the id and the name empty.
    auto nested = [&](const QString &key, const QString &label, QString *id, QString *name) {
        const QJsonValue v = o.value(key);
        if (v.isObject()) {
            *id = finance::textOf(v.toObject().value(u"_id"_s));
            *name = finance::textOf(v.toObject().value(label));
        }
    };
    nested(u"section"_s, u"name"_s, &e.sectionId, &e.sectionName);
    nested(u"term"_s, u"term"_s, &e.termId, &e.termName);
    nested(u"session"_s, u"session"_s, &e.sessionId, &e.sessionName);
    e.status = finance::textOf(o.value(u"status"_s));
    const QString created = finance::textOf(o.value(u"createdAt"_s));
    e.date = schoolDayText(created);
    e.note = finance::textOf(o.value(u"note"_s));
    e.requester = expenses::personName(o.value(u"createdBy"_s));
    // personName answers a dash for anything but an object, and a dash stored here would make
    // decidedBy report an approver. The check keeps the field empty instead.
    if (o.value(u"approvedBy"_s).isObject())
        e.approvedBy = expenses::personName(o.value(u"approvedBy"_s));
    if (o.value(u"rejectedBy"_s).isObject())
        e.rejectedBy = expenses::personName(o.value(u"rejectedBy"_s));
    e.waitingMark = queuedinlist::markOf(o);
    // The refusal is read from the wording of the mark, so it depends on markOf starting such a
    // mark with "Refused"; the tone in ExpenseModel leans on the same word.
    e.waitingRefused = e.waitingMark.startsWith(u"Refused"_s);
    e.queuedCreate = queuedinlist::isQueuedCreate(o);
    return e;
}

} // namespace korvex
