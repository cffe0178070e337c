/*
 * Turns the JSON of cycles and applications into display texts, filtered lists and payloads,
 * without requests or widgets. An application carries its decisions in a `decisions` array:
 * withDecision appends to it, decisionsOf reads it back and decisionText words one entry. A
 * decision still queued is marked twice, by `waiting` on its entry and by a flag on the
 * application; acceptanceHeld goes by the flag, and decisionsSent clears both. Records are taken
 * by value or const reference, so a change exists only in the returned copy.
 */
#include "AdmissionRecords.h"

#include "data/Json.h"
#include "kit/FormatNaira.h"

#include <QLocale>

#include <cmath>

namespace korvex::admissions {

using namespace Qt::Literals::StringLiterals;

QString statusLabel(const QString &status)
{
    if (status == u"submitted")
        return u"Submitted"_s;
    if (status == u"under_review")
        return u"Under Review"_s;
    if (status == u"approved")
        return u"Accepted"_s;
    if (status == u"rejected")
        return u"Rejected"_s;
    if (status == u"waitlisted")
        return u"Waitlisted"_s;
    return status;
}

bool matchesSearch(const QJsonObject &a, const QString &search)
{
    // An empty needle occurs in every string, so an empty search keeps an application as soon as
    // one of the three keys holds a string, even "". The text is not trimmed: "ada " finds "Ada
    // Obi" but not "Ada".
    const QString needle = search.toLower();
    for (const char *key : {"childFullName", "trackingId", "parentFullName"}) {
        const QJsonValue v = a.value(QLatin1String(key));
        if (!v.isString())
            continue;
        if (v.toString().toLower().contains(needle))
            return true;
    }
    return false;
}

QJsonArray filtered(const QJsonArray &applications, const QString &search, const QString &status)
{
    QJsonArray out;
    for (const QJsonValue &v : applications) {
        const QJsonObject a = v.toObject();
        if (!matchesSearch(a, search))
            continue;
        if (status != u"all" && a.value(u"applicationStatus"_s).toString() != status)
            continue;
        out.append(a);
    }
    return out;
}

QString dateOnly(const QString &text)
{
    return text.section(u'T', 0, 0);
}

QString sessionNameOf(const QJsonObject &cycle)
{
    const QJsonValue s = cycle.value(u"sessionId"_s);
    return s.isObject() ? s.toObject().value(u"session"_s).toString() : u"—"_s;
}

QString feeText(const QJsonValue &fee)
{
    return formatNaira(fee);
}

QString applicationsText(const QJsonObject &cycle)
{
    // A count that is no number comes out as the text "NaN" and is shown as 0.
    QString text = json::toText(QJsonValue(json::toNumber(cycle.value(u"currentApplications"_s))));
    if (text == u"NaN")
        text = u"0"_s;
    if (json::present(cycle.value(u"maxApplications"_s)))
        text += u" / "_s + json::toText(cycle.value(u"maxApplications"_s));
    return text;
}

std::optional<QJsonObject> cyclePayload(const CycleForm &form)
{
    if (form.title.trimmed().isEmpty() || form.description.trimmed().isEmpty() || form.sessionId.isEmpty() ||
        form.startDate.isEmpty() || form.endDate.isEmpty())
        return std::nullopt;
    bool feeOk = false;
    const double fee = form.fee.trimmed().toDouble(&feeOk);
    QJsonObject payload{{u"title"_s, form.title.trimmed()},
                        {u"description"_s, form.description.trimmed()},
                        {u"sessionId"_s, form.sessionId},
                        {u"applicationFee"_s, feeOk && std::isfinite(fee) ? fee : 0.0},
                        {u"startDate"_s, form.startDate},
                        {u"endDate"_s, form.endDate},
                        {u"status"_s, u"open"_s}};
    if (!form.cap.trimmed().isEmpty()) {
        // Unlike the fee, an unreadable cap leaves its key out of the payload; a fraction is cut,
        // so "120.9" sends 120.
        bool capOk = false;
        const double cap = form.cap.trimmed().toDouble(&capOk);
        if (capOk && std::isfinite(cap))
            payload.insert(u"maxApplications"_s, qint64(std::trunc(cap)));
    }
    return payload;
}

QString letterSchoolName(const QJsonObject &user, const QJsonValue &storeSchool)
{
    // Only an embedded school object can name the school here; a bare id, or an object with an
    // empty name, falls through to the store.
    const QJsonValue own = user.value(u"school"_s);
    if (own.isObject()) {
        const QString name = own.toObject().value(u"schoolName"_s).toString();
        if (!name.isEmpty())
            return name;
    }
    const QString stored = json::member(storeSchool, u"schoolName"_s).toString();
    return stored.isEmpty() ? u"Korvex Academy"_s : stored;
}

namespace {
const QString kWaiting = u"_decisionWaiting"_s;
}

QString personName(const QJsonObject &person)
{
    if (const QString name = person.value(u"name"_s).toString().trimmed(); !name.isEmpty())
        return name;
    QStringList parts;
    for (const QString &key : {u"firstName"_s, u"otherName"_s, u"surname"_s})
        if (const QString part = person.value(key).toString().trimmed(); !part.isEmpty())
            parts.append(part);
    return parts.join(u' ');
}

QList<Decision> decisionsOf(const QJsonObject &a)
{
    QList<Decision> out;
    for (const QJsonValue &v : a.value(u"decisions"_s).toArray()) {
        const QJsonObject d = v.toObject();
        // A `decidedBy` that is not an object yields an empty name, and an unreadable date an
        // invalid QDateTime; decisionText leaves both out.
        const QJsonValue by = d.value(u"decidedBy"_s);
        out.append({d.value(u"applicationStatus"_s).toString(), d.value(u"reviewNotes"_s).toString(),
                    personName(by.toObject()),
                    QDateTime::fromString(d.value(u"decidedAt"_s).toString(), Qt::ISODateWithMs),
                    d.value(u"waiting"_s).toBool()});
    }
    if (out.isEmpty() && !a.value(u"reviewNotes"_s).toString().isEmpty())
        out.append({a.value(u"applicationStatus"_s).toString(), a.value(u"reviewNotes"_s).toString(), {}, {}, false});
    return out;
}

QString decisionText(const Decision &d)
{
    QString text = statusLabel(d.status);
    if (!d.by.isEmpty())
        text += u" by "_s + d.by;
    // Entries made here are stored in UTC, so 13:05 UTC reads 14:05 on a computer set to UTC+1.
    if (d.at.isValid())
        text += u" on "_s + d.at.toLocalTime().toString(u"d MMM yyyy, HH:mm"_s);
    if (d.waiting)
        text += u" (kept on this computer, not yet sent)"_s;
    if (!d.notes.isEmpty())
        text += u": "_s + d.notes;
    return text;
}

QJsonObject withDecision(QJsonObject a, const Decision &d)
{
    // The history starts from what the service sent, so the earlier decision is kept too.
    QJsonArray history;
    // decisionsOf falls back to the top-level notes only while the array is empty, so without this
    // copy the first added entry would hide the earlier decision.
    if (a.value(u"decisions"_s).toArray().isEmpty() && !a.value(u"reviewNotes"_s).toString().isEmpty())
        history.append(QJsonObject{{u"applicationStatus"_s, a.value(u"applicationStatus"_s)},
                                   {u"reviewNotes"_s, a.value(u"reviewNotes"_s)}});
    else
        history = a.value(u"decisions"_s).toArray();
    QJsonObject entry{{u"applicationStatus"_s, d.status},
                      {u"reviewNotes"_s, d.notes},
                      {u"decidedBy"_s, QJsonObject{{u"name"_s, d.by}}},
                      {u"decidedAt"_s, d.at.toUTC().toString(Qt::ISODateWithMs)}};
    if (d.waiting)
        entry.insert(u"waiting"_s, true);
    history.append(entry);
    a.insert(u"decisions"_s, history);
    a.insert(u"applicationStatus"_s, d.status);
    a.insert(u"reviewNotes"_s, d.notes);
    // The flag follows the newest decision: one that is not waiting clears the flag an earlier
    // waiting one had set.
    if (d.waiting)
        a.insert(kWaiting, true);
    else
        a.remove(kWaiting);
    return a;
}

QJsonObject decisionsSent(QJsonObject a)
{
    a.remove(kWaiting);
    QJsonArray history = a.value(u"decisions"_s).toArray();
    // toObject() gives a copy, so the cleaned entry must be assigned back through the reference.
    for (QJsonValueRef v : history) {
        QJsonObject d = v.toObject();
        d.remove(u"waiting"_s);
        v = d;
    }
    a.insert(u"decisions"_s, history);
    return a;
}

bool hasWaitingDecision(const QJsonObject &a)
{
    return a.value(kWaiting).toBool();
}

bool acceptanceHeld(const QJsonObject &a)
{
    return a.value(u"applicationStatus"_s).toString() == u"approved"_s && !hasWaitingDecision(a);
}

} // namespace korvex::admissions
