/*
 * Works out what each enrolled student of one section owes for one session and term, and turns the
 * answer into a printable document and workbook rows. compute picks the section's fee schedule,
 * sums successful payments per student id, builds a line per student, then sorts and totals them.
 * onlyClass narrows such a result to one class arm without going back to the source lists, so one
 * computation can serve several class choices. Amounts stay in Kobo throughout and become naira
 * only when printed or exported. The functions share no state.
 */
#include "Debtors.h"

#include "FeeRecords.h"

#include "kit/SchoolDates.h"

#include <QCollator>
#include <QHash>
#include <QJsonObject>

#include <algorithm>

namespace korvex::debtors {

using namespace Qt::Literals::StringLiterals;

namespace {

// A reference may arrive as a plain id string or as an embedded object holding "_id", so both
// shapes reduce to the same id. Any other JSON type gives an empty string.
QString idOf(const QJsonValue &v)
{
    if (v.isObject())
        return v.toObject().value(u"_id"_s).toString();
    return v.toString();
}

// An amount that cannot be read counts as zero, so one bad record does not stop the whole list.
Kobo money(const QJsonValue &v)
{
    return koboFromJson(v).value_or(0);
}

bool isEnrolled(const QJsonObject &student)
{
    // A student record with no status counts as enrolled; any status other than "active" leaves
    // the student out.
    const QString status = student.value(u"status"_s).toString();
    return status.isEmpty() || status == u"active"_s;
}

} // namespace

QString classLabelOf(const QJsonValue &arm)
{
    if (!arm.isObject())
        return {};
    const QJsonObject o = arm.toObject();
    const QString code = o.value(u"code"_s).toString().trimmed();
    const QString sub = o.value(u"subclass"_s).toString().trimmed();
    // The space is added only when there is a subclass, so "JSS 1" alone has no trailing blank.
    return sub.isEmpty() ? code : code + u' ' + sub;
}

Result compute(const QJsonArray &schedules, const QJsonArray &transactions, const QJsonArray &students,
               const Choice &choice, const QDate &asOf)
{
    Result result;
    // The section's schedule for the term.
    QJsonObject schedule;
    QHash<QString, bool> termSchedules; // every schedule of the chosen session and term, any section
    for (const QJsonValue &v : schedules) {
        const QJsonObject s = v.toObject();
        if (idOf(s.value(u"session"_s)) != choice.sessionId || idOf(s.value(u"term"_s)) != choice.termId)
            continue;
        // Schedules of other sections are kept too, because payments are matched against the whole
        // term and not just the chosen section.
        termSchedules.insert(s.value(u"_id"_s).toString(), true);
        // The first matching schedule wins; later ones for the same section and term do not
        // replace it.
        if (idOf(s.value(u"section"_s)) == choice.sectionId && schedule.isEmpty())
            schedule = s;
    }
    result.hasSchedule = !schedule.isEmpty();
    const Kobo fee = money(schedule.value(u"amount"_s));
    const Kobo lateFee = money(schedule.value(u"lateFees"_s));
    result.dueDate = fees::datePart(schedule.value(u"closeDate"_s).toString());
    const QDate due = QDate::fromString(result.dueDate, Qt::ISODate);
    // The due date itself is still on time: with a due date of 10 January the penalty can first
    // apply on 11 January. Without a valid due date nothing is ever past due.
    const bool pastDue = due.isValid() && asOf > due;

    // What each student paid for the term: successful payments against any schedule of the term; and of
    // that, what was paid by the due date (a payment of unknown day counts as on time).
    QHash<QString, Kobo> paid;
    QHash<QString, Kobo> paidByDue;
    for (const QJsonValue &v : transactions) {
        const QJsonObject t = v.toObject();
        if (t.value(u"status"_s).toString() != u"successful"_s)
            continue;
        const QJsonValue against = t.value(u"schoolFeesId"_s);
        bool forTerm = termSchedules.contains(idOf(against));
        // When the payment's schedule is not in the schedules list, the embedded schedule object
        // can still show that it belongs to the chosen session and term.
        if (!forTerm && against.isObject()) {
            const QJsonObject s = against.toObject();
            forTerm = idOf(s.value(u"session"_s)) == choice.sessionId && idOf(s.value(u"term"_s)) == choice.termId;
        }
        if (!forTerm)
            continue;
        const QString student = idOf(t.value(u"studentId"_s));
        const Kobo amount = money(t.value(u"amount"_s));
        paid[student] += amount;
        const QDate day = schoolDay(t.value(u"createdAt"_s).toString());
        // Without a valid due date everything lands in paidByDue as well, which has no effect on
        // penalties because pastDue is then false.
        if (!due.isValid() || !day.isValid() || day <= due)
            paidByDue[student] += amount;
    }

    for (const QJsonValue &v : students) {
        const QJsonObject s = v.toObject();
        if (!isEnrolled(s) || idOf(s.value(u"section"_s)) != choice.sectionId)
            continue;
        const QString classId = idOf(s.value(u"class"_s));
        if (!choice.classId.isEmpty() && classId != choice.classId)
            continue;
        Line line;
        line.studentId = s.value(u"_id"_s).toString();
        line.name = fees::studentName(s);
        line.registrationNumber = s.value(u"registrationNumber"_s).toString();
        line.classId = classId;
        line.classLabel = classLabelOf(s.value(u"class"_s));
        line.hasSchedule = result.hasSchedule;
        line.fee = fee;
        // A student with no payments is absent from the hash, and value() then gives zero.
        line.paid = paid.value(line.studentId);
        // The penalty is owed once the due date has passed without the fee paid in full by then.
        line.penalty = result.hasSchedule && pastDue && paidByDue.value(line.studentId) < fee ? lateFee : 0;
        // With a fee of 50,000 and a late fee of 5,000, a student who paid 20,000 in time owes
        // 35,000 after the due date. One who paid the full 50,000 late still owes the 5,000
        // penalty.
        line.balance = line.fee + line.penalty - line.paid;
        result.lines.append(line);
    }
    QCollator collator;
    // The sort is stable, so students with equal balance and equal name keep the order of the
    // students list.
    std::stable_sort(result.lines.begin(), result.lines.end(), [&](const Line &a, const Line &b) {
        if (a.balance != b.balance)
            return a.balance > b.balance;
        return collator.compare(a.name, b.name) < 0;
    });
    for (const Line &l : std::as_const(result.lines)) {
        result.fee += l.fee;
        result.paid += l.paid;
        result.penalty += l.penalty;
        result.balance += l.balance;
        // The comparison adds one for a balance above zero; settled and overpaid students add
        // nothing.
        result.owing += l.balance > 0;
    }
    return result;
}

Result onlyClass(const Result &all, const QString &classId)
{
    if (classId.isEmpty())
        return all;
    Result r;
    r.dueDate = all.dueDate;
    r.hasSchedule = all.hasSchedule;
    // Lines are copied in their existing order, so the sorting done by compute carries over, while
    // the totals are summed afresh for the class.
    for (const Line &l : all.lines) {
        if (l.classId != classId)
            continue;
        r.lines.append(l);
        r.fee += l.fee;
        r.paid += l.paid;
        r.penalty += l.penalty;
        r.balance += l.balance;
        r.owing += l.balance > 0;
    }
    return r;
}

PrintDocument document(const Result &result, const QString &schoolName, const QString &choiceText,
                       const QString &sourceText)
{
    PrintDocument doc;
    doc.schoolName = schoolName;
    doc.title = u"Debtors List"_s;
    doc.details = {choiceText, sourceText, printedAtLine()};
    PrintSection section;
    PrintTable &t = section.table;
    // Headings, weights, the right-aligned column indexes and the cells of each row go by
    // position, so adding or moving a column means changing all of them, and the totals row too.
    t.headings = {u"Student"_s, u"Reg. number"_s,  u"Class"_s,  u"Term fee"_s,
                  u"Paid"_s,    u"Late penalty"_s, u"Balance"_s};
    t.weights = {2.6, 1.5, 1.0, 1.3, 1.3, 1.2, 1.4};
    t.rightAligned = {3, 4, 5, 6};
    for (const Line &l : result.lines)
        t.rows.append({l.name, l.registrationNumber, l.classLabel, formatNairaKobo(l.fee), formatNairaKobo(l.paid),
                       formatNairaKobo(l.penalty), formatNairaKobo(l.balance)});
    t.totals = {{u"Total"_s,
                 u"%1 students"_s.arg(result.lines.size()),
                 {},
                 formatNairaKobo(result.fee),
                 formatNairaKobo(result.paid),
                 formatNairaKobo(result.penalty),
                 formatNairaKobo(result.balance)}};
    section.closing = {
        u"%1 of %2 students owe %3"_s.arg(result.owing).arg(result.lines.size()).arg(formatNairaKobo(result.balance))};
    doc.sections = {section};
    return doc;
}

WorkbookRows workbookRows(const Result &result)
{
    WorkbookRows rows;
    // Amounts are handed over through nairaFromKobo and not as the formatted text used in print.
    // The money headings must match the keys in workbookKinds exactly.
    for (const Line &l : result.lines)
        rows.append(OrderedRecord{{u"Student"_s, l.name},
                                  {u"Reg. number"_s, l.registrationNumber},
                                  {u"Class"_s, l.classLabel},
                                  {u"Term fee"_s, nairaFromKobo(l.fee)},
                                  {u"Paid"_s, nairaFromKobo(l.paid)},
                                  {u"Late penalty"_s, nairaFromKobo(l.penalty)},
                                  {u"Balance"_s, nairaFromKobo(l.balance)}});
    return rows;
}

const ColumnKinds &workbookKinds()
{
    static const ColumnKinds kinds{{u"Term fee"_s, CellKind::Money},
                                   {u"Paid"_s, CellKind::Money},
                                   {u"Late penalty"_s, CellKind::Money},
                                   {u"Balance"_s, CellKind::Money}};
    return kinds;
}

} // namespace korvex::debtors
