/*
 * Reads the service's JSON into the schedule, payment and receipt records that the fee tables,
 * documents and dialogs use. Parsing is tolerant: a missing name becomes a dash, a missing amount
 * 0, and nothing here reports an error. A receipt is built in two steps, first from the table row
 * and the user's school, then with the service's answer laid over it. The reference check is kept
 * strict instead, so that a positive result can come from nothing but a fresh answer of the
 * service.
 */
#include "FeeRecords.h"

#include "kit/QueuedInList.h"
#include "screens/finance-common/FinanceJson.h"

#include "data/ApiTypes.h"
#include "data/Json.h"
#include "kit/SchoolDates.h"

#include <QStringList>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QString text(const QJsonObject &o, const QString &key)
{
    return finance::textOf(o.value(key));
}

// A missing or unreadable amount counts as 0 kobo, so one bad record cannot stop a whole list from
// being read.
Kobo money(const QJsonValue &v)
{
    return koboFromJson(v).value_or(0);
}

// The name member of a nested lookup object (`session`, `term`, `name`), or the dash.
QString nested(const QJsonValue &object, const QString &key)
{
    // A lookup that holds a bare id instead of an object has no name to show and ends as the dash
    // too.
    const QString value = object.isObject() ? finance::textOf(object.toObject().value(key)) : QString();
    return value.isEmpty() ? u"—"_s : value;
}

// Drops the dash as well as empty text, because nested() uses it for an unknown name.
QString joinPresent(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty() && p != u"—"_s)
            kept.append(p);
    return kept.join(separator);
}

} // namespace

namespace fees {

// Cuts the text and converts no time zone: 2025-01-10T23:30:00Z gives 2025-01-10. Text without a
// T, empty text included, comes back unchanged.
QString datePart(const QString &iso)
{
    const qsizetype t = iso.indexOf(u'T');
    return t < 0 ? iso : iso.left(t);
}

QString studentName(const QJsonValue &student)
{
    if (!student.isObject())
        return u"Student"_s;
    const QJsonObject s = student.toObject();
    // Trimming comes first, so a name made of spaces counts as empty and leaves no double gap in
    // the result.
    const QString name = joinPresent({text(s, u"firstName"_s).trimmed(), text(s, u"middleName"_s).trimmed(),
                                      text(s, u"lastName"_s).trimmed()},
                                     u" "_s);
    return name.isEmpty() ? u"Student"_s : name;
}

Kobo revenue(const QList<FeeTransaction> &transactions)
{
    Kobo total = 0;
    for (const FeeTransaction &t : transactions)
        if (t.isSuccessful())
            total += t.amount;
    return total;
}

int activeCount(const QList<FeeSchedule> &schedules)
{
    return int(std::count_if(schedules.begin(), schedules.end(), [](const FeeSchedule &s) { return s.isActive(); }));
}

QString Verification::title() const
{
    switch (kind) {
    case Kind::Verified:
        return u"Payment Verified Successfully"_s;
    case Kind::Failed:
        return u"Verification Failed"_s;
    case Kind::NotChecked:
        break;
    }
    return u"Not Checked"_s;
}

// Tests in a fixed order: no connection, an error answer, a saved copy, then the body. The saved
// copy has to be ruled out before `success` is read, or an old positive answer would pass as a new
// verification.
Verification verificationOf(const ApiResult &result)
{
    const QString notChecked =
        u"Checking a payment needs a connection to the service. Nothing was verified; try again when you are online."_s;
    if (!result) {
        const ApiError &e = result.error();
        // A network failure says nothing about the reference, so it must not be reported as
        // Failed; other errors are, with the service's own words when it sent some.
        if (e.isNetworkFailure())
            return {Verification::Kind::NotChecked, notChecked};
        const QString message = e.serviceMessage();
        return {Verification::Kind::Failed,
                message.isEmpty() ? u"Transaction reference not found or unverified"_s : message};
    }
    // A copy kept on this computer is never a verification, whoever's reference it was.
    if (result.response().fromOfflineCache() || isApproximateAnswer(result))
        return {Verification::Kind::NotChecked, notChecked};
    const QJsonValue body = result.response().data;
    const QString message = finance::textOf(json::member(body, u"message"_s));
    // Compared as a JSON boolean: the text "true" or the number 1 does not verify a payment.
    if (json::member(body, u"success"_s) == QJsonValue(true))
        return {Verification::Kind::Verified, message};
    return {Verification::Kind::Failed,
            message.isEmpty() ? u"The service did not confirm this payment."_s : message};
}

} // namespace fees

FeeSchedule FeeSchedule::fromJson(const QJsonObject &o)
{
    FeeSchedule s;
    s.id = text(o, u"_id"_s);
    s.session = nested(o.value(u"session"_s), u"session"_s);
    s.term = nested(o.value(u"term"_s), u"term"_s);
    s.section = nested(o.value(u"section"_s), u"name"_s);
    s.amount = money(o.value(u"amount"_s));
    s.lateFees = money(o.value(u"lateFees"_s));
    s.openDate = fees::datePart(text(o, u"openDate"_s));
    s.closeDate = fees::datePart(text(o, u"closeDate"_s));
    // Reduced to two values: a missing or unfamiliar status is treated as inactive.
    s.status = text(o, u"status"_s) == u"active"_s ? u"active"_s : u"inactive"_s;
    s.waitingMark = queuedinlist::markOf(o);
    return s;
}

FeeTransaction FeeTransaction::fromJson(const QJsonObject &o)
{
    FeeTransaction t;
    t.id = text(o, u"_id"_s);
    t.reference = text(o, u"reference"_s);
    t.status = text(o, u"status"_s);
    t.createdAt = text(o, u"createdAt"_s);
    // studentId and schoolFeesId are useful here when they hold whole objects. Otherwise the name
    // becomes "Student", class and number stay empty, and section, term and session keep their
    // default dashes.
    const QJsonValue student = o.value(u"studentId"_s);
    t.studentName = fees::studentName(student);
    if (student.isObject()) {
        const QJsonValue cls = student.toObject().value(u"class"_s);
        if (cls.isObject())
            t.classCode = finance::textOf(cls.toObject().value(u"code"_s));
        t.registrationNumber = finance::textOf(student.toObject().value(u"registrationNumber"_s));
    }
    t.amount = money(o.value(u"amount"_s));
    const QJsonValue schedule = o.value(u"schoolFeesId"_s);
    if (schedule.isObject()) {
        const QJsonObject s = schedule.toObject();
        t.section = nested(s.value(u"section"_s), u"name"_s);
        t.term = nested(s.value(u"term"_s), u"term"_s);
        t.session = nested(s.value(u"session"_s), u"session"_s);
    }
    // The school's own day, as the receipt dates the same payment.
    t.date = schoolDayText(t.createdAt);
    return t;
}

FeeReceipt FeeReceipt::fallback(const FeeTransaction &row, const QJsonValue &userSchool)
{
    FeeReceipt r;
    r.reference = row.reference;
    r.amount = row.amount;
    r.status = row.status;
    // The full timestamp is preferred because the row's date has already lost the time of day.
    r.date = row.createdAt.isEmpty() ? row.date : row.createdAt;
    r.studentName = row.studentName;
    r.registrationNumber = row.registrationNumber;
    r.classCode = row.classCode;
    r.section = row.section;
    r.term = row.term;
    r.session = row.session;
    // Motto and phone number are not filled from the user's school. The logo is under `schoolLogo`
    // here, while the receipt answer read in merged() calls it `logo`.
    if (userSchool.isObject()) {
        const QJsonObject s = userSchool.toObject();
        r.schoolName = text(s, u"schoolName"_s);
        r.address = text(s, u"address"_s);
        r.email = text(s, u"email"_s);
        r.logo = text(s, u"schoolLogo"_s);
    }
    return r;
}

// Starts as a copy of the fallback and lays the service's transaction over it. The class code is
// not read from the answer, so the row's value stays. Without a transaction object the fallback is
// returned as it is.
FeeReceipt FeeReceipt::merged(const FeeReceipt &fallback, const QJsonValue &data)
{
    const QJsonValue tx = json::member(data, u"transaction"_s);
    if (!tx.isObject())
        return fallback;
    const QJsonObject t = tx.toObject();
    FeeReceipt r = fallback;
    r.reference = text(t, u"reference"_s);
    r.amount = money(t.value(u"amount"_s));
    r.status = text(t, u"status"_s);
    if (const QString created = text(t, u"createdAt"_s); !created.isEmpty())
        r.date = created;
    const QJsonValue student = t.value(u"studentId"_s);
    // studentName() answers "Student" when it finds no name, and that placeholder must not replace
    // a real name from the row.
    if (const QString name = fees::studentName(student); student.isObject() && name != u"Student"_s)
        r.studentName = name;
    r.registrationNumber = student.isObject() ? finance::textOf(student.toObject().value(u"registrationNumber"_s)) : QString();
    const QJsonValue schedule = t.value(u"schoolFeesId"_s);
    if (schedule.isObject()) {
        const QJsonObject s = schedule.toObject();
        // A dash from nested() means the answer carried no name, so the row's value is kept: with
        // "First Term" in the row and a bare id in the answer, "First Term" stays.
        auto keep = [](const QString &value, const QString &old) { return value == u"—"_s ? old : value; };
        r.section = keep(nested(s.value(u"section"_s), u"name"_s), fallback.section);
        r.term = keep(nested(s.value(u"term"_s), u"term"_s), fallback.term);
        r.session = keep(nested(s.value(u"session"_s), u"session"_s), fallback.session);
        r.feeAmount = money(s.value(u"amount"_s));
    }
    r.method = text(t, u"method"_s);
    r.source = text(t, u"source"_s);
    if (const QString v = text(t, u"tellerReference"_s); !v.isEmpty())
        r.tellerReference = v;
    if (const QString v = text(t, u"note"_s); !v.isEmpty())
        r.note = v;
    const QJsonValue by = t.value(u"recordedBy"_s);
    if (by.isObject())
        r.recordedBy = joinPresent({text(by.toObject(), u"firstName"_s), text(by.toObject(), u"surname"_s)}, u" "_s);
    // A school in the answer replaces all six fields together, blanks included, so the receipt's
    // heading does not mix two sources.
    const QJsonValue school = json::member(data, u"school"_s);
    if (school.isObject()) {
        const QJsonObject s = school.toObject();
        r.schoolName = text(s, u"schoolName"_s);
        r.logo = text(s, u"logo"_s);
        r.motto = text(s, u"motto"_s);
        r.address = text(s, u"address"_s);
        r.phoneNumber = text(s, u"phoneNumber"_s);
        r.email = text(s, u"email"_s);
    }
    return r;
}

QString FeeReceipt::paymentMethodText() const
{
    if (!method.isEmpty())
        return method;
    return source == u"online"_s ? u"Online"_s : QString();
}

QString FeeReceipt::sessionTermText() const
{
    // With session "2024/2025" and term "—" this gives "2024/2025", without a trailing separator.
    return joinPresent({session, term}, u" · "_s);
}

QString FeeReceipt::contactLine() const
{
    return joinPresent({address, phoneNumber, email}, u" · "_s);
}

} // namespace korvex
