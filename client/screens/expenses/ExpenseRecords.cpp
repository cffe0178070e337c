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
    return first.isEmpty() || last.isEmpty() ? first + last : first + u' ' + last;
}

Totals totalsOf(const QList<Expense> &list)
{
    Totals t;
    t.count = int(list.size());
    for (const Expense &e : list) {
        t.recorded += e.amountSpent;
        if (e.status == u"approved"_s)
            t.approved += e.amountSpent;
        else if (e.status == u"pending"_s) {
            t.pending += e.amountSpent;
            ++t.pendingCount;
        }
    }
    return t;
}

bool Filter::matches(const Expense &e) const
{
    if (status != kAllStatuses && e.status != status)
        return false;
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
    if (o.value(u"approvedBy"_s).isObject())
        e.approvedBy = expenses::personName(o.value(u"approvedBy"_s));
    if (o.value(u"rejectedBy"_s).isObject())
        e.rejectedBy = expenses::personName(o.value(u"rejectedBy"_s));
    e.waitingMark = queuedinlist::markOf(o);
    return e;
}

} // namespace korvex
