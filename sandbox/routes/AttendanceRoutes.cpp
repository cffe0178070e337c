/*
 * Keeps one attendance register per class arm and day, and sums registers up over a date range.
 * Requests that name a class first pass refuseArm, which admits management and the arm's current
 * form master. putRegister checks the whole list of marks before it writes, and both it and
 * getRegister answer through registerView, which merges the saved marks with the present roll.
 * Students who have since left the class stay visible in old registers and in the summary.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "StudentRules.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <cmath>

namespace korvex::sandbox {

namespace {

// Matching is exact, so "Present" is refused. A new status needs a counter in summary as well, or
// it would be missing from the totals and the rate.
const QStringList kStatuses = {"present", "late", "absent", "excused"};

// Either a management role or the isUniversalDirector flag on the staff record is enough. A
// missing flag reads as false.
bool isManagement(const ApiContext &ctx)
{
    return roles::kManagement.contains(ctx.role()) || ctx.staff.value("isUniversalDirector").toBool();
}

// The arms the member is the current form master of: the ones whose register they take.
QStringList formMasterArms(ApiContext &ctx)
{
    // Several current assignments may name the same arm. Each id is kept once, so myClasses does
    // not show a class twice.
    QStringList ids;
    for (const QJsonObject &a : ownRecords(ctx, "teacherClasses", [&](const QJsonObject &tc) {
             return tc.value("teacher").toString() == ctx.staffId() && tc.value("isCurrent").toBool();
         })) {
        if (!ids.contains(a.value("class").toString()))
            ids.append(a.value("class").toString());
    }
    return ids;
}

// A calendar date as the register keeps it: exactly YYYY-MM-DD.
std::optional<QDate> bareDate(const QString &text)
{
    // The length is tested first because Qt's ISO parsing can accept a date followed by a time,
    // and such text would not match the stored day.
    if (text.size() != 10)
        return std::nullopt;
    // Catches text of the right length that is no real date, such as 2025-02-30.
    const QDate d = QDate::fromString(text, Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// The school's today: the service runs in the school's time zone.
QDate schoolToday()
{
    return QDate::currentDate();
}

QJsonObject armBrief(const QJsonObject &arm)
{
    return QJsonObject{{"_id", arm.value("_id")}, {"code", arm.value("code")}, {"subclass", arm.value("subclass")}};
}

// The students a register of the arm lists: its active students, in roll order.
QList<QJsonObject> rollOf(ApiContext &ctx, const QString &armId)
{
    // Students with another status or in another arm drop out here. putRegister and registerView
    // add back those already marked on the day.
    return ownRecords(ctx, "students", [&](const QJsonObject &s) {
        return s.value("class").toString() == armId && s.value("status").toString() == "active";
    });
}

// An empty object means no register was taken that day. putRegister relies on this to choose
// between insert and update.
QJsonObject registerOf(ApiContext &ctx, const QString &armId, const QString &date)
{
    const auto found = ownRecords(ctx, "attendance", [&](const QJsonObject &r) {
        return r.value("class").toString() == armId && r.value("date").toString() == date;
    });
    return found.isEmpty() ? QJsonObject() : found.first();
}

// Resolves and checks the arm a request names; an error answer when it may not be used.
std::optional<HttpResponse> refuseArm(ApiContext &ctx, const QString &armId, QJsonObject *arm)
{
    // No value returned means the request may go on and *arm holds the class. The order matters: a
    // class that does not exist in the school is answered as not found before the caller's rights
    // to it are looked at.
    if (armId.isEmpty())
        return reply::invalid("classId is required", {{"classId", "Choose a class"}});
    *arm = ownRecord(ctx, "classes", armId);
    if (arm->isEmpty())
        return reply::notFound("Class");
    // Teaching a subject in the class is not enough: the arm must be among the caller's current
    // form master assignments, unless the caller is management.
    if (!isManagement(ctx) && !formMasterArms(ctx).contains(armId))
        return reply::forbidden("Only this class's form master can take its register");
    return std::nullopt;
}

// On success *out holds a valid date that is today or earlier, so callers may dereference it
// without a test. The field name is passed in so that the error is filed under the caller's own
// key.
std::optional<HttpResponse> refuseDate(const QString &field, const QString &text, std::optional<QDate> *out)
{
    *out = bareDate(text);
    if (!*out)
        return reply::invalid(field + " must be a date (YYYY-MM-DD)", {{field, "Give the date as YYYY-MM-DD"}});
    // Today itself is allowed; tomorrow is the first day refused.
    if (**out > schoolToday())
        return reply::invalid("Attendance cannot be taken for a future date", {{field, "The date is in the future"}});
    return std::nullopt;
}

// Joins two sources: the students on the roll now, and the marks saved for the day. It works
// equally when nothing has been saved, in which case every student is listed without a mark.
QJsonObject registerView(ApiContext &ctx, const QJsonObject &arm, const QString &date)
{
    const QJsonObject saved = registerOf(ctx, arm.value("_id").toString(), date);
    // The hash gives quick lookup by student but has no order of its own, so the saved order is
    // kept in a separate list.
    QHash<QString, QString> marks;
    QStringList order;
    for (const QJsonValue &v : saved.value("records").toArray()) {
        const QJsonObject r = v.toObject();
        marks.insert(r.value("studentId").toString(), r.value("status").toString());
        order.append(r.value("studentId").toString());
    }
    QJsonArray students;
    QSet<QString> listed;
    // Called first for the roll and then for the marked students, so anyone in both appears once,
    // in roll position. An empty record, from a student no longer in the store, is skipped.
    const auto add = [&](const QJsonObject &s) {
        const QString id = s.value("_id").toString();
        if (s.isEmpty() || listed.contains(id))
            return;
        listed.insert(id);
        // A student without a mark gets an empty status, because the hash returns a default string
        // for an unknown id.
        students.append(QJsonObject{{"studentId", id},
                                    {"name", students::fullName(s)},
                                    {"registrationNumber", s.value("registrationNumber")},
                                    {"status", marks.value(id)}});
    };
    for (const QJsonObject &s : rollOf(ctx, arm.value("_id").toString()))
        add(s);
    // A student marked on the day who has left the class since stays on that day's register.
    for (const QString &id : order)
        add(ctx.store.get("students", id));
    return QJsonObject{{"class", armBrief(arm)},
                       {"date", date},
                       {"taken", !saved.isEmpty()},
                       {"students", students},
                       {"takenAt", saved.isEmpty() ? QJsonValue(QJsonValue::Null) : saved.value("updatedAt")}};
}

HttpResponse myClasses(ApiContext &ctx)
{
    QJsonArray out;
    // Uses the form master assignments alone, so a manager without a class of their own gets an
    // empty list here although refuseArm would let them open any class in the school.
    for (const QString &id : formMasterArms(ctx)) {
        const QJsonObject arm = views::classArm(ctx.store, id);
        if (!arm.isEmpty())
            out.append(arm);
    }
    return reply::data(out, "Your classes");
}

HttpResponse getRegister(ApiContext &ctx)
{
    QJsonObject arm;
    if (auto refusal = refuseArm(ctx, ctx.query("classId"), &arm))
        return *refusal;
    std::optional<QDate> date;
    if (auto refusal = refuseDate("date", ctx.query("date"), &date))
        return *refusal;
    return reply::data(registerView(ctx, arm, date->toString(Qt::ISODate)), "Attendance register");
}

// Saves a full day's register. Every check returns before the store is touched, so one bad mark
// refuses the whole request and the earlier register stays as it was.
HttpResponse putRegister(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    QJsonObject arm;
    if (auto refusal = refuseArm(ctx, trimmed(body, "classId"), &arm))
        return *refusal;
    std::optional<QDate> date;
    if (auto refusal = refuseDate("date", trimmed(body, "date"), &date))
        return *refusal;
    const QJsonValue recordsValue = body.value("records");
    if (!recordsValue.isArray() || recordsValue.toArray().isEmpty())
        return reply::invalid("records must be a non-empty list", {{"records", "Mark at least one student"}});

    // Accepts the active roll plus everyone already in the saved register. Without the second
    // group, correcting last week's register would fail as soon as one of its students had moved
    // to another class.
    QSet<QString> onRoll;
    for (const QJsonObject &s : rollOf(ctx, arm.value("_id").toString()))
        onRoll.insert(s.value("_id").toString());
    const QString day = date->toString(Qt::ISODate);
    QJsonObject saved = registerOf(ctx, arm.value("_id").toString(), day);
    for (const QJsonValue &v : saved.value("records").toArray())
        onRoll.insert(v.toObject().value("studentId").toString());

    QJsonArray records;
    QSet<QString> seen;
    for (const QJsonValue &v : recordsValue.toArray()) {
        const QJsonObject r = v.toObject();
        const QString studentId = r.value("studentId").toString();
        const QString status = r.value("status").toString();
        if (!kStatuses.contains(status))
            return reply::invalid(QStringLiteral("Unknown attendance status \"%1\"").arg(status),
                                  {{"status", "Use present, late, absent or excused"}});
        if (!onRoll.contains(studentId))
            return reply::invalid(QStringLiteral("Student %1 is not on this class's register").arg(studentId),
                                  {{"studentId", "Not a student of this class"}});
        // A repeated student would be counted twice by summary, which adds up every record it
        // finds.
        if (seen.contains(studentId))
            return reply::invalid(QStringLiteral("Student %1 is marked twice").arg(studentId),
                                  {{"studentId", "Marked twice"}});
        seen.insert(studentId);
        records.append(QJsonObject{{"studentId", studentId}, {"status", status}});
    }

    // One register per class and day: saving again replaces it, so a resent save changes nothing.
    if (saved.isEmpty()) {
        ctx.store.insert("attendance", stamped(ctx, {{"class", arm.value("_id")},
                                                     {"date", day},
                                                     {"records", records},
                                                     {"takenBy", ctx.staffId()}}));
    } else {
        // The list is replaced as a whole, not merged: a student marked before but left out of
        // this request loses the mark. takenBy becomes whoever saved last.
        saved.insert("records", records);
        saved.insert("takenBy", ctx.staffId());
        ctx.store.update("attendance", saved);
    }
    return reply::data(registerView(ctx, arm, day), "Attendance saved");
}

// Counts marks per student over the range, both end dates included. It parses dates with bareDate
// rather than refuseDate, so the range may reach past today.
HttpResponse summary(ApiContext &ctx)
{
    QJsonObject arm;
    if (auto refusal = refuseArm(ctx, ctx.query("classId"), &arm))
        return *refusal;
    const std::optional<QDate> from = bareDate(ctx.query("from"));
    const std::optional<QDate> to = bareDate(ctx.query("to"));
    if (!from || !to)
        return reply::invalid("from and to must be dates (YYYY-MM-DD)", {{"from", "Give both dates as YYYY-MM-DD"}});
    if (*from > *to)
        return reply::invalid("from must not be later than to", {{"from", "The range ends before it starts"}});

    struct Counts {
        int present = 0, late = 0, absent = 0, excused = 0;
    };
    // The order list starts with the present roll, so a student without any mark still gets a row
    // of zeros. Marked students who are off the roll are appended as they are met.
    QHash<QString, Counts> counts;
    QStringList order;
    for (const QJsonObject &s : rollOf(ctx, arm.value("_id").toString()))
        order.append(s.value("_id").toString());
    int registers = 0;
    // Both limits and the stored day are YYYY-MM-DD, so comparing them as text gives date order.
    const QString fromText = from->toString(Qt::ISODate), toText = to->toString(Qt::ISODate);
    for (const QJsonObject &reg : ownRecords(ctx, "attendance", [&](const QJsonObject &r) {
             const QString d = r.value("date").toString();
             return r.value("class") == arm.value("_id") && d >= fromText && d <= toText;
         })) {
        ++registers;
        for (const QJsonValue &v : reg.value("records").toArray()) {
            const QJsonObject r = v.toObject();
            const QString id = r.value("studentId").toString();
            if (!order.contains(id))
                order.append(id);
            Counts &c = counts[id];
            const QString status = r.value("status").toString();
            // Each comparison adds 1 when true and 0 when false, so a record raises at most one of
            // the counters.
            c.present += status == "present";
            c.late += status == "late";
            c.absent += status == "absent";
            c.excused += status == "excused";
        }
    }
    QJsonArray rows;
    for (const QString &id : order) {
        const QJsonObject s = ctx.store.get("students", id);
        const Counts c = counts.value(id);
        // The base is the number of marks the student has, not the number of registers taken. With
        // 7 present, 1 late, 2 absent and 1 excused the total is 11, and 8 of 11 gives 727 after
        // rounding and a rate of 72.7. With no marks the rate is null, which avoids dividing by
        // zero.
        const int total = c.present + c.late + c.absent + c.excused;
        // A late arrival counts as attended; an excused day is a day not attended.
        const QJsonValue rate = total == 0 ? QJsonValue(QJsonValue::Null)
                                           : QJsonValue(std::round(1000.0 * (c.present + c.late) / total) / 10.0);
        rows.append(QJsonObject{{"studentId", id},
                                {"name", students::fullName(s)},
                                {"registrationNumber", s.value("registrationNumber")},
                                {"present", c.present},
                                {"late", c.late},
                                {"absent", c.absent},
                                {"excused", c.excused},
                                {"attendanceRate", rate}});
    }
    return reply::data(QJsonObject{{"class", armBrief(arm)},
                                   {"from", fromText},
                                   {"to", toText},
                                   {"registersTaken", registers},
                                   {"students", rows}},
                       "Attendance summary");
}

} // namespace

// No role list is given here because access depends on the class asked for: refuseArm decides it
// per request, and myClasses looks only at the caller's own assignments.
void addAttendanceRoutes(Router &router, Services &)
{
    router.add("GET", "/attendance/my-classes", myClasses);
    router.add("GET", "/attendance/register", getRegister);
    router.add("PUT", "/attendance/register", putRegister);
    router.add("GET", "/attendance/summary", summary);
}

} // namespace korvex::sandbox
