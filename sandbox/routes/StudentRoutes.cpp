/*
 * Answers the student HTTP requests: listing, reading, admitting singly or in bulk, editing,
 * switching status, resetting a password, graduating and promoting. A handler looks records up
 * through ownRecord or ownRecords, where an empty object means not found, collects field errors,
 * and writes to ctx.store only after its checks have passed. Single and bulk admission share
 * checkAdmission and then enrol, which opens the first enrollment entry. Graduation and promotion
 * later close the active entries in that same enrollments array, so the status strings must agree
 * across these functions. Student answers are shaped by views::student, not sent as raw records.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "StudentRules.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

namespace korvex::sandbox {

namespace {

using students::Admission;

// Upper bound for one bulk request, inclusive: 2000 rows are accepted and 2001 are refused before
// any row is examined.
constexpr int kMaxBulkRows = 2000;

// Takes the first session whose status is "active". With none active it gives an empty string
// rather than an error, and enrol and promote then store that empty string as the enrollment's
// session.
QString activeSessionId(ApiContext &ctx)
{
    const auto active =
        ownRecords(ctx, "sessions", [](const QJsonObject &s) { return s.value("status").toString() == "active"; });
    return active.isEmpty() ? QString() : active.first().value("_id").toString();
}

// Last step of both admission paths. It does no checking itself, so callers must pass a record
// that checkAdmission accepted and whose registration number has been tested. The callers build
// their answers from the returned stored record, not from the one they passed in.
QJsonObject enrol(ApiContext &ctx, QJsonObject record)
{
    // The history starts with a single active entry that pairs the admitted class with the current
    // session. graduate and promote look for exactly this "active" status when they close an
    // entry.
    record.insert("enrollments",
                  QJsonArray{QJsonObject{
                      {"class", record.value("class")}, {"session", activeSessionId(ctx)}, {"status", "active"}}});
    return ctx.store.insert("students", stamped(ctx, record));
}

HttpResponse listStudents(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    // Both parameter names are accepted; when a request carries both, classId wins over class.
    const QString classId = ctx.query("classId").isEmpty() ? ctx.query("class") : ctx.query("classId");
    const QString status = ctx.query("status");
    const QString gender = ctx.query("gender").toLower();
    const QString search = ctx.query("search").trimmed().toLower();
    // The filters combine with AND, and an empty one is skipped. Class and status must match
    // exactly, while gender and search ignore case because both sides are lower-cased. Searching "
    // ADA " becomes "ada" and finds it anywhere in the full name or in the registration number.
    const auto all = ownRecords(ctx, "students", [&](const QJsonObject &s) {
        if (!classId.isEmpty() && s.value("class").toString() != classId)
            return false;
        if (!status.isEmpty() && s.value("status").toString() != status)
            return false;
        if (!gender.isEmpty() && s.value("gender").toString().toLower() != gender)
            return false;
        if (!search.isEmpty() && !students::fullName(s).toLower().contains(search) &&
            !s.value("registrationNumber").toString().toLower().contains(search))
            return false;
        return true;
    });
    QJsonArray items;
    // The slice is taken before paging.total and paging.meta() are read below, and it is given the
    // whole filtered list, not a page of it. Views are built just for the students on the
    // requested page.
    for (const QJsonObject &s : paging.slice(all))
        items.append(views::student(ctx.store, s));
    return HttpResponse::json(
        200, QJsonObject{
                 {"message", "Students"}, {"students", items}, {"total", paging.total}, {"pagination", paging.meta()}});
}

HttpResponse getStudent(ApiContext &ctx)
{
    const QJsonObject s = ownRecord(ctx, "students", ctx.param("id"));
    if (s.isEmpty())
        return reply::notFound("Student");
    return reply::data(views::student(ctx.store, s), "Student");
}

// Temporary sign-in details travel only in this answer; the sandbox has no student portal, so the
// password is not kept anywhere.
QJsonObject credentialsBody(ApiContext &ctx, const QJsonObject &student, const QString &message)
{
    // The same view goes out under both "data" and "student", so a client may read either key.
    // Admission and password reset share this body and differ in their message and HTTP status.
    const QJsonObject view = views::student(ctx.store, student);
    return QJsonObject{{"message", message},
                       {"data", view},
                       {"student", view},
                       {"temporaryPassword", students::temporaryPassword()},
                       {"emailSent", false}};
}

HttpResponse createStudent(ApiContext &ctx)
{
    const Admission a = students::checkAdmission(ctx, ctx.bodyObject());
    // QJsonObject keeps its keys sorted, so the headline message belongs to the alphabetically
    // first refused field, not the first one checked. With errors for "lastName" and "class", the
    // message is the one for "class"; the full set is sent along with it.
    if (!a.errors.isEmpty())
        return reply::invalid(a.errors.begin().value().toString(), a.errors);
    const QString regNo = a.record.value("registrationNumber").toString();
    // Tested after the field checks, so malformed input is answered as invalid and a well-formed
    // but duplicate number as a conflict.
    if (students::registrationTaken(ctx, regNo))
        return reply::conflict(QStringLiteral("A student with registration number %1 already exists").arg(regNo));
    const QJsonObject student = enrol(ctx, a.record);
    return HttpResponse::json(201, credentialsBody(ctx, student, "Student enrolled successfully"));
}

// Partial update: a key missing from the body leaves the stored value alone. The first half checks
// without touching the record, the second half copies the accepted fields into it, and a single
// store update at the end writes them together.
HttpResponse updateStudent(ApiContext &ctx)
{
    QJsonObject s = ownRecord(ctx, "students", ctx.param("id"));
    if (s.isEmpty())
        return reply::notFound("Student");
    const QJsonObject body = ctx.bodyObject();
    QJsonObject errors;
    // Presence and content are tested separately: leaving a name out keeps the old one, but
    // sending it blank is refused.
    for (const char *k : {"firstName", "lastName"}) {
        const QString key = QString::fromLatin1(k);
        if (body.contains(key) && students::fieldText(body, key).isEmpty())
            errors.insert(key, key == "firstName" ? "First name is required" : "Last name is required");
    }
    if (body.contains("gender")) {
        const QString g = students::fieldText(body, "gender").toLower();
        if (g != "male" && g != "female")
            errors.insert("gender", "Gender must be male or female");
    }
    // Stays empty unless the body names an existing class, and later serves as the flag for moving
    // the student. A section sent without a class is therefore not looked at.
    QJsonObject arm;
    if (body.contains("class")) {
        arm = ownRecord(ctx, "classes", students::fieldText(body, "class"));
        if (arm.isEmpty())
            errors.insert("class", "Choose an existing class");
        else if (!students::fieldText(body, "section").isEmpty() &&
                 students::fieldText(body, "section") != arm.value("section").toString())
            errors.insert("section", "The class does not belong to that section");
    }
    // A blank email passes on purpose of this condition and is stored as empty text below, which
    // is how an address gets cleared.
    if (body.contains("email") && !students::fieldText(body, "email").isEmpty() &&
        !students::isEmail(students::fieldText(body, "email")))
        errors.insert("email", "Student email is not a valid address");
    // Blank or absent means keep the current number; unlike the optional text fields, it cannot be
    // cleared through this route.
    const QString regNo = students::fieldText(body, "registrationNumber");
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    // The student's own id is given as the exception, so that sending back an unchanged number
    // does not clash with the record being edited.
    if (!regNo.isEmpty() && students::registrationTaken(ctx, regNo, s.value("_id").toString()))
        return reply::conflict(QStringLiteral("A student with registration number %1 already exists").arg(regNo));

    // Blank names were already refused above, so in this list blank text can reach only the
    // optional fields, where it replaces the old value.
    for (const char *k : {"firstName", "lastName", "middleName", "address", "city", "state", "email"}) {
        const QString key = QString::fromLatin1(k);
        if (body.contains(key))
            s.insert(key, students::fieldText(body, key));
    }
    if (!regNo.isEmpty())
        s.insert("registrationNumber", regNo);
    if (body.contains("gender"))
        s.insert("gender", students::fieldText(body, "gender").toLower());
    // Class and section are written together from the arm's own record, which keeps the pair
    // consistent even when the client sent no section.
    if (!arm.isEmpty()) {
        s.insert("class", arm.value("_id"));
        s.insert("section", arm.value("section"));
    }
    // The request uses flat keys while the record nests them. Starting from the stored object
    // keeps the parts that were not sent: a body with just nextOfKinPhoneNumber changes
    // phoneNumber and leaves fullName as it was.
    QJsonObject kin = s.value("nextOfKin").toObject();
    const QList<QPair<QString, QString>> kinFields = {{"nextOfKinFullname", "fullName"},
                                                      {"nextOfKinPhoneNumber", "phoneNumber"},
                                                      {"nextOfKinRelationship", "relationship"},
                                                      {"nextOfKinEmail", "email"}};
    for (const auto &[flat, nested] : kinFields) {
        if (body.contains(flat))
            kin.insert(nested, students::fieldText(body, flat));
    }
    s.insert("nextOfKin", kin);
    ctx.store.update("students", s);
    // The record is read back from the store, so the answer shows what is held there and not the
    // local copy.
    return reply::data(views::student(ctx.store, ctx.store.get("students", s.value("_id").toString())),
                       "Student updated successfully");
}

// Serves both directions despite the route's name: the status value decides between activating and
// deactivating.
HttpResponse setStatus(ApiContext &ctx)
{
    QJsonObject s = ownRecord(ctx, "students", ctx.param("id"));
    if (s.isEmpty())
        return reply::notFound("Student");
    // The query string takes precedence and the body is the fallback. The comparison below is
    // exact, so "Active" is refused.
    const QString status =
        ctx.query("status").isEmpty() ? ctx.bodyObject().value("status").toString() : ctx.query("status");
    if (status != "active" && status != "inactive")
        return reply::invalid("status must be active or inactive", {{"status", "Must be active or inactive"}});
    s.insert("status", status);
    ctx.store.update("students", s);
    return reply::data(views::student(ctx.store, ctx.store.get("students", s.value("_id").toString())),
                       status == "active" ? "Student activated" : "Student deactivated");
}

// Confirms that the student exists and then answers with a temporary password; nothing in the
// student record changes.
HttpResponse resetPassword(ApiContext &ctx)
{
    const QJsonObject s = ownRecord(ctx, "students", ctx.param("id"));
    if (s.isEmpty())
        return reply::notFound("Student");
    return HttpResponse::json(200, credentialsBody(ctx, s, "Password reset successfully"));
}

HttpResponse bulkCreate(ApiContext &ctx)
{
    // Accepts either a bare JSON array or an object with a "students" array. Any other shape turns
    // into an empty array and gets the empty-list answer.
    const QJsonArray rows = ctx.body.isArray() ? ctx.body.toArray() : ctx.bodyObject().value("students").toArray();
    if (rows.isEmpty())
        return HttpResponse::json(422, QJsonObject{{"message", "No students to admit"},
                                                   {"errors", QJsonArray{"The list of students is empty"}}});
    if (rows.size() > kMaxBulkRows)
        return HttpResponse::json(
            422,
            QJsonObject{{"message", QStringLiteral("At most %1 students can be admitted at once").arg(kMaxBulkRows)},
                        {"errors", QJsonArray{QStringLiteral("%1 rows sent").arg(rows.size())}}});
    // Every row is checked before any is stored: a refused import admits nobody, so it can be fixed
    // and sent again without creating duplicates.
    QList<QJsonObject> planned;
    // Receives one string per refused row, however many problems that row has, so its size can be
    // reported below as the number of refused rows.
    QJsonArray errors;
    // Registration numbers met so far in this request, lower-cased, so "ab1" and "AB1" count as
    // the same. The store cannot reveal such a clash, because no row has been inserted yet.
    QSet<QString> seen;
    for (int i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        const QString who = QStringLiteral("Row %1 (%2 %3)")
                                .arg(i + 1)
                                .arg(students::fieldText(row, "firstName"), students::fieldText(row, "lastName"));
        // toObject() turned a non-object into an empty object above, so the original value has to
        // be tested here; otherwise the row would be reported as a student with many missing
        // fields.
        if (!rows.at(i).isObject()) {
            errors.append(QStringLiteral("Row %1: not a student record").arg(i + 1));
            continue;
        }
        QString placeError;
        // The row names its class in words, while checkAdmission expects a class id. Placement
        // therefore comes first and writes the arm's id into the row.
        const QJsonObject arm = students::placeBulkRow(ctx, row, &placeError);
        if (!arm.isEmpty())
            row.insert("class", arm.value("_id"));
        // Must happen before checkAdmission, which sees the filled-in value: a row without a
        // gender is admitted as male.
        if (students::fieldText(row, "gender").isEmpty())
            row.insert("gender", "male");
        const Admission a = students::checkAdmission(ctx, row);
        QStringList problems;
        if (!placeError.isEmpty())
            problems.append(placeError);
        // When placement has already explained why the class is unusable, the "class" error from
        // the general check would report the same trouble twice, so it is dropped. Other field
        // errors are kept.
        for (auto it = a.errors.begin(); it != a.errors.end(); ++it) {
            if (it.key() != "class" || placeError.isEmpty())
                problems.append(it.value().toString());
        }
        const QString regNo = a.record.value("registrationNumber").toString();
        if (!regNo.isEmpty() && students::registrationTaken(ctx, regNo))
            problems.append(QStringLiteral("registration number %1 already exists").arg(regNo));
        else if (!regNo.isEmpty() && seen.contains(regNo.toLower()))
            problems.append(QStringLiteral("registration number %1 appears twice in the file").arg(regNo));
        // Recorded even when the row is refused, so a later row with the same number is reported
        // in the same pass. Rows without a number add an empty string, which the non-empty test
        // above keeps from matching.
        seen.insert(regNo.toLower());
        if (!problems.isEmpty()) {
            errors.append(who + QStringLiteral(": ") + problems.join(QStringLiteral("; ")));
            continue;
        }
        planned.append(a.record);
    }
    // One refused row is enough to stop here. With 3 bad rows out of 40, the answer reports 3 of
    // 40, a createdCount of 0, and the other 37 planned records are discarded.
    if (!errors.isEmpty()) {
        return HttpResponse::json(
            422, QJsonObject{{"message", QStringLiteral("%1 of %2 row(s) could not be admitted; no student was created")
                                             .arg(errors.size())
                                             .arg(rows.size())},
                             {"errors", errors},
                             {"createdCount", 0}});
    }
    QJsonArray created, credentials;
    // All checks that can refuse the request lie before this point, so no return statement sits
    // between begin and commit.
    ctx.store.begin();
    for (const QJsonObject &record : planned) {
        const QJsonObject s = enrol(ctx, record);
        created.append(views::student(ctx.store, s));
        // Entries are appended in step with "created", so position n in both arrays refers to the
        // same student. The password is generated for this answer and is not put into the record.
        credentials.append(QJsonObject{{"name", students::fullName(s)},
                                       {"registrationNumber", s.value("registrationNumber")},
                                       {"temporaryPassword", students::temporaryPassword()},
                                       {"emailSent", false}});
    }
    ctx.store.commit();
    return HttpResponse::json(201, QJsonObject{{"message", QStringLiteral("%1 students admitted").arg(created.size())},
                                               {"createdCount", created.size()},
                                               {"credentials", credentials},
                                               {"errors", QJsonArray()},
                                               {"data", created}});
}

// All or nothing with respect to ids: every id is resolved first, and a single unknown one refuses
// the whole list with each unknown id named.
HttpResponse graduate(ApiContext &ctx)
{
    const QJsonValue idsValue = ctx.bodyObject().value("studentIds");
    const QJsonArray ids = idsValue.toArray();
    if (!idsValue.isArray() || ids.isEmpty())
        return reply::invalid("studentIds must be a non-empty list", {{"studentIds", "Choose at least one student"}});
    QList<QJsonObject> chosen;
    QJsonArray errors;
    // An element that is not a string becomes an empty id through toString().
    for (const QJsonValue &v : ids) {
        const QJsonObject s = ownRecord(ctx, "students", v.toString());
        if (s.isEmpty())
            errors.append(QStringLiteral("Unknown student %1").arg(v.toString()));
        else
            chosen.append(s);
    }
    if (!errors.isEmpty())
        return HttpResponse::json(
            422, QJsonObject{{"message", "Some students were not found; nobody was graduated"}, {"errors", errors}});
    ctx.store.begin();
    for (QJsonObject s : chosen) {
        s.insert("status", "graduated");
        QJsonArray enrollments = s.value("enrollments").toArray();
        // Closes whichever entries are still active and leaves older ones as history. toObject()
        // yields a copy, so the changed object must be assigned back through the iterator, and the
        // array in turn put back into the record.
        for (auto it = enrollments.begin(); it != enrollments.end(); ++it) {
            QJsonObject e = it->toObject();
            if (e.value("status").toString() == "active") {
                e.insert("status", "completed");
                *it = e;
            }
        }
        s.insert("enrollments", enrollments);
        ctx.store.update("students", s);
    }
    ctx.store.commit();
    return reply::data(QJsonObject{{"graduatedCount", chosen.size()}},
                       QStringLiteral("%1 student(s) graduated").arg(chosen.size()));
}

// Moves active students from one class to another. Both classes and any given session are checked
// before a student is looked at; after that, ineligible students named by the client are reported
// individually while the rest still move.
HttpResponse promote(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QJsonObject from = ownRecord(ctx, "classes", students::fieldText(body, "fromClassId"));
    const QJsonObject to = ownRecord(ctx, "classes", students::fieldText(body, "toClassId"));
    QString sessionId = students::fieldText(body, "sessionId");
    QJsonObject errors;
    if (from.isEmpty())
        errors.insert("fromClassId", "Choose an existing current class");
    if (to.isEmpty())
        errors.insert("toClassId", "Choose an existing target class");
    // The guard on "from" matters: two missing classes both have an undefined _id and would
    // compare equal, replacing the "existing target class" message with a misleading one.
    if (!from.isEmpty() && from.value("_id") == to.value("_id"))
        errors.insert("toClassId", "The target class must differ from the current class");
    if (!sessionId.isEmpty() && ownRecord(ctx, "sessions", sessionId).isEmpty())
        errors.insert("sessionId", "Choose an existing session");
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    // Done after validation, so a wrong session id is refused rather than quietly replaced by the
    // active session.
    if (sessionId.isEmpty())
        sessionId = activeSessionId(ctx);
    QSet<QString> excluded;
    for (const QJsonValue &v : body.value("excludedStudents").toArray())
        excluded.insert(v.toString());
    QList<QJsonObject> moving;
    QJsonArray refused;
    if (body.value("studentIds").isArray()) {
        // The client names the students it counted: move exactly those, and say why any stays behind.
        for (const QJsonValue &v : body.value("studentIds").toArray()) {
            const QJsonObject s = ownRecord(ctx, "students", v.toString());
            QString reason;
            if (s.isEmpty())
                reason = QStringLiteral("not found");
            else if (s.value("class") != from.value("_id"))
                reason = QStringLiteral("no longer in %1").arg(views::classLabel(from));
            else if (s.value("status").toString() != "active")
                reason = QStringLiteral("is %1").arg(s.value("status").toString());
            // Eligibility is judged before exclusion: an excluded student who has left the class
            // still appears in "refused", whereas an eligible excluded one is passed over without
            // an entry.
            if (!reason.isEmpty()) {
                refused.append(QJsonObject{{"studentId", v.toString()},
                                           {"name", s.isEmpty() ? v.toString() : students::fullName(s)},
                                           {"reason", reason}});
            } else if (!excluded.contains(v.toString())) {
                moving.append(s);
            }
        }
    } else {
        // Without an explicit list, the class's active students are taken, minus the excluded
        // ones. Students who do not qualify are filtered out silently, so "refused" stays empty on
        // this path.
        moving = ownRecords(ctx, "students", [&](const QJsonObject &s) {
            return s.value("class") == from.value("_id") && s.value("status").toString() == "active" &&
                   !excluded.contains(s.value("_id").toString());
        });
    }
    ctx.store.begin();
    for (QJsonObject s : moving) {
        s.insert("class", to.value("_id"));
        s.insert("section", to.value("section"));
        QJsonArray enrollments = s.value("enrollments").toArray();
        // The old active entry must be closed before the new one is appended, or the loop would
        // mark the new one too. An active entry for class A becomes "promoted", followed by a
        // fresh active entry for class B.
        for (auto it = enrollments.begin(); it != enrollments.end(); ++it) {
            QJsonObject e = it->toObject();
            if (e.value("status").toString() == "active") {
                e.insert("status", "promoted");
                *it = e;
            }
        }
        enrollments.append(QJsonObject{{"class", to.value("_id")}, {"session", sessionId}, {"status", "active"}});
        s.insert("enrollments", enrollments);
        ctx.store.update("students", s);
    }
    ctx.store.commit();
    return reply::data(QJsonObject{{"promotedCount", moving.size()},
                                   {"refused", refused},
                                   {"fromClass", views::classLabel(from)},
                                   {"toClass", views::classLabel(to)}},
                       QStringLiteral("%1 student(s) moved to %2").arg(moving.size()).arg(views::classLabel(to)));
}

} // namespace

// The two GET routes are registered without a role set; the others carry the WriteStudents roles,
// including reset-password, which hands out sign-in details without storing anything.
void addStudentRoutes(Router &router, Services &)
{
    router.add("GET", "/student", listStudents);
    router.add("GET", "/student/:id", getStudent);
    router.add("POST", "/student/create", roles::of(roles::Action::WriteStudents), createStudent);
    router.add("PUT", "/student/update/:id", roles::of(roles::Action::WriteStudents), updateStudent);
    router.add("PATCH", "/student/deactivate/:id", roles::of(roles::Action::WriteStudents), setStatus);
    router.add("POST", "/student/:id/reset-password", roles::of(roles::Action::WriteStudents), resetPassword);
    router.add("POST", "/student/bulk-create", roles::of(roles::Action::WriteStudents), bulkCreate);
    router.add("POST", "/student/graduate", roles::of(roles::Action::WriteStudents), graduate);
    router.add("POST", "/student/promote", roles::of(roles::Action::WriteStudents), promote);
}

} // namespace korvex::sandbox
