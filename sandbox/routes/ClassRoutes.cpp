/*
 * Serves the routes for class arms and for the form masters assigned to them. An arm is a code
 * plus a subclass inside one section, and the create and update handlers compare that triple
 * through armExists before they write. Handlers read the request through ctx, collect or return
 * refusals first, and touch the store only once the input has passed. Stored records hold plain
 * ids for section, class, teacher, term and session, which the views functions turn into display
 * objects for the replies. Form master entries live apart in teacherClasses, where isCurrent marks
 * the one in force.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

namespace korvex::sandbox {

namespace {

// Used for comparing names only; records keep the spelling they were sent with. Simplifying trims
// the ends and folds inner runs of whitespace, so " JSS  1 " and "jss 1" both become "jss 1" and
// count as the same name.
QString norm(const QString &s)
{
    return s.simplified().toLower();
}

// Tells whether another arm already has this section, code and subclass. The section id must match
// exactly, while the two names match through norm. An update passes its own id as exceptId,
// because the arm would otherwise clash with its own stored record.
bool armExists(ApiContext &ctx, const QString &sectionId, const QString &code, const QString &subclass,
               const QString &exceptId = {})
{
    return !ownRecords(ctx, "classes", [&](const QJsonObject &c) {
                return c.value("_id").toString() != exceptId && c.value("section").toString() == sectionId &&
                       norm(c.value("code").toString()) == norm(code) &&
                       norm(c.value("subclass").toString()) == norm(subclass);
            }).isEmpty();
}

// Returns an empty object when no section matches, which callers test with isEmpty. If several
// names are equal after norm, the first record found is taken.
QJsonObject sectionByName(ApiContext &ctx, const QString &name)
{
    const auto found = ownRecords(ctx, "sections",
                                  [&](const QJsonObject &s) { return norm(s.value("name").toString()) == norm(name); });
    return found.isEmpty() ? QJsonObject() : found.first();
}

HttpResponse listClasses(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    const QString sectionFilter = ctx.query("section");
    // Paging cuts the flat list of arms before they are grouped, so a page counts arms and not
    // sections. With 10 arms to a page and 12 in the first section, that section shows 10 arms on
    // page one and the other 2 on page two.
    const QList<QJsonObject> arms = paging.slice(ownRecords(ctx, "classes", [&](const QJsonObject &c) {
        return sectionFilter.isEmpty() || c.value("section").toString() == sectionFilter;
    }));
    // One group per section, in the sections' order; arms keep their own order inside.
    QJsonArray groups;
    for (const QJsonObject &section : ownRecords(ctx, "sections")) {
        QJsonArray classes;
        for (const QJsonObject &arm : arms) {
            if (arm.value("section").toString() == section.value("_id").toString())
                classes.append(views::classArm(ctx.store, arm));
        }
        // A section without arms on this page, or ruled out by the filter, gets no group.
        if (classes.isEmpty())
            continue;
        groups.append(
            QJsonObject{{"_id", section.value("_id")},
                        {"section", QJsonObject{{"_id", section.value("_id")}, {"name", section.value("name")}}},
                        {"sectionName", section.value("name")},
                        {"classes", classes}});
    }
    return HttpResponse::json(200,
                              QJsonObject{{"message", "Classes"}, {"data", groups}, {"pagination", paging.meta()}});
}

// Creates one arm from a section id, unlike the bulk and update handlers, which look the section
// up by name. The subclass may be blank; the code may not.
HttpResponse createClass(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QString sectionId = trimmed(body, "sectionId");
    const QString code = trimmed(body, "code");
    const QString subclass = trimmed(body, "subclass");
    QJsonObject errors;
    if (code.isEmpty())
        errors.insert("code", "Class code is required");
    if (ownRecord(ctx, "sections", sectionId).isEmpty())
        errors.insert("sectionId", "Choose an existing section");
    // QJsonObject iterates in key order, so the headline message belongs to the first key
    // alphabetically. With both fields wrong, the reply leads with the one for "code" and still
    // lists "sectionId" in the errors.
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    if (armExists(ctx, sectionId, code, subclass))
        return reply::conflict(
            QStringLiteral("Class %1 %2 already exists in this section").arg(code, subclass).trimmed());
    const QJsonObject doc = ctx.store.insert(
        "classes",
        stamped(ctx, {{"code", code}, {"subclass", subclass}, {"section", sectionId}, {"status", "active"}}));
    return reply::created(views::classArm(ctx.store, doc), "Class created successfully");
}

// Creates all the listed arms or none of them. The first pass only validates and fills planned,
// the second inserts, and a single error in the first pass stops the second from running.
HttpResponse createClasses(ApiContext &ctx)
{
    const QJsonArray rows = ctx.bodyObject().value("classes").toArray();
    if (rows.isEmpty())
        return reply::invalid("classes must be a non-empty list", {{"classes", "At least one class is required"}});
    // Checked in full first, so a refused list creates nothing.
    QList<QJsonObject> planned;
    QJsonArray errors;
    for (int i = 0; i < rows.size(); ++i) {
        // An entry that is not an object turns into an empty one and is refused for its missing
        // code. Messages count rows from 1, so the entry at index 0 is reported as row 1.
        const QJsonObject row = rows.at(i).toObject();
        const QString code = trimmed(row, "code");
        const QString subclass = trimmed(row, "subclass");
        const QJsonObject section = sectionByName(ctx, trimmed(row, "section"));
        if (code.isEmpty())
            errors.append(QStringLiteral("Row %1: class code is required").arg(i + 1));
        else if (section.isEmpty())
            errors.append(QStringLiteral("Row %1: unknown section \"%2\"").arg(i + 1).arg(trimmed(row, "section")));
        else if (armExists(ctx, section.value("_id").toString(), code, subclass))
            errors.append(QStringLiteral("Row %1: %2 %3 already exists").arg(i + 1).arg(code, subclass));
        else {
            // armExists sees only stored arms, and nothing from this list is stored yet, so
            // repeats within the list need their own check. If rows 1 and 3 both give "JSS 1" and
            // "A" in one section, row 3 finds row 1 in planned and is reported.
            for (const QJsonObject &p : planned) {
                if (p.value("section") == section.value("_id") && norm(p.value("code").toString()) == norm(code) &&
                    norm(p.value("subclass").toString()) == norm(subclass))
                    errors.append(QStringLiteral("Row %1: %2 %3 is listed twice").arg(i + 1).arg(code, subclass));
            }
            planned.append(QJsonObject{
                {"code", code}, {"subclass", subclass}, {"section", section.value("_id")}, {"status", "active"}});
        }
    }
    if (!errors.isEmpty()) {
        return HttpResponse::json(
            409, QJsonObject{{"message", QStringLiteral("%1 class(es) could not be created").arg(errors.size())},
                             {"errors", errors}});
    }
    QJsonArray created;
    // The inserts share one begin and commit, so the list is written as a unit. No refusal may be
    // returned between the two calls, or the commit would be skipped.
    ctx.store.begin();
    for (const QJsonObject &p : planned)
        created.append(views::classArm(ctx.store, ctx.store.insert("classes", stamped(ctx, p))));
    ctx.store.commit();
    return HttpResponse::json(201, QJsonObject{{"message", QStringLiteral("%1 classes created").arg(created.size())},
                                               {"data", created},
                                               {"createdCount", created.size()}});
}

// Changes only the fields present in the body and takes the rest from the stored arm. A blank
// subclass that is sent clears the stored one, whereas a blank code is refused. The section
// arrives as a name and is stored as an id.
HttpResponse updateClass(ApiContext &ctx)
{
    QJsonObject arm = ownRecord(ctx, "classes", ctx.param("id"));
    if (arm.isEmpty())
        return reply::notFound("Class");
    const QJsonObject body = ctx.bodyObject();
    const QString code = body.contains("code") ? trimmed(body, "code") : arm.value("code").toString();
    const QString subclass = body.contains("subclass") ? trimmed(body, "subclass") : arm.value("subclass").toString();
    QString sectionId = arm.value("section").toString();
    if (body.contains("section")) {
        const QJsonObject section = sectionByName(ctx, trimmed(body, "section"));
        if (section.isEmpty())
            return reply::invalid("Choose an existing section", {{"section", "Choose an existing section"}});
        sectionId = section.value("_id").toString();
    }
    if (code.isEmpty())
        return reply::invalid("Class code is required", {{"code", "Class code is required"}});
    // The check runs on the merged values, so moving an arm to another section is tested against
    // the arms already there, even if code and subclass stay the same.
    if (armExists(ctx, sectionId, code, subclass, arm.value("_id").toString()))
        return reply::conflict(
            QStringLiteral("Class %1 %2 already exists in this section").arg(code, subclass).trimmed());
    arm.insert("code", code);
    arm.insert("subclass", subclass);
    arm.insert("section", sectionId);
    ctx.store.update("classes", arm);
    return reply::data(views::classArm(ctx.store, arm.value("_id").toString()), "Class updated successfully");
}

HttpResponse deleteClass(ApiContext &ctx)
{
    const QJsonObject arm = ownRecord(ctx, "classes", ctx.param("id"));
    if (arm.isEmpty())
        return reply::notFound("Class");
    const QString id = arm.value("_id").toString();
    // Graduated students do not hold an arm back. An arm with 3 active and 2 graduated students is
    // refused with a count of 3; with only the 2 graduated ones left, it can be deleted.
    const int students = ctx.store.count("students", [&](const QJsonObject &s) {
        return s.value("class").toString() == id && s.value("status").toString() != QLatin1String("graduated");
    });
    // Deleting an arm that still holds students would leave them in no class.
    if (students > 0)
        return reply::conflict(QStringLiteral("%1 has %2 student(s); move them to another class first")
                                   .arg(views::classLabel(arm))
                                   .arg(students));
    ctx.store.remove("classes", id);
    // The subject links of the arm go with it, since they would otherwise point to a class that no
    // longer exists.
    for (const QJsonObject &a :
         ctx.store.find("subjectClasses", [&](const QJsonObject &sc) { return sc.value("class").toString() == id; }))
        ctx.store.remove("subjectClasses", a.value("_id").toString());
    return reply::data(QJsonObject{{"_id", id}}, "Class deleted successfully");
}

HttpResponse teacherHistory(ApiContext &ctx)
{
    // Past and current entries are both returned, and isCurrent tells them apart.
    QJsonArray out;
    for (const QJsonObject &a : ownRecords(ctx, "teacherClasses")) {
        out.append(QJsonObject{{"_id", a.value("_id")},
                               {"isCurrent", a.value("isCurrent")},
                               {"class", views::classArm(ctx.store, a.value("class").toString())},
                               {"teacher", views::person(ctx.store, a.value("teacher").toString())},
                               {"session", views::session(ctx.store, a.value("session").toString())},
                               {"term", views::term(ctx.store, a.value("term").toString())},
                               {"createdAt", a.value("createdAt")}});
    }
    return reply::data(out, "Form master history");
}

HttpResponse assignTeacher(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QString classId = trimmed(body, "classId");
    const QString teacherId = trimmed(body, "teacherId");
    const QString termId = trimmed(body, "termId");
    const QString sessionId = trimmed(body, "sessionId");
    QJsonObject errors;
    if (ownRecord(ctx, "classes", classId).isEmpty())
        errors.insert("classId", "Choose an existing class");
    // The teacher is read straight from the staff collection, so school and staff type are checked
    // here by hand. An empty record fails the type test and gives the same error as a member of
    // staff who is not a teacher.
    const QJsonObject teacher = ctx.store.get("staff", teacherId);
    if (teacher.value("school").toString() != ctx.schoolId() ||
        teacher.value("staffType").toString().toLower() != QLatin1String("teacher"))
        errors.insert("teacherId", "Choose a teacher of this school");
    if (ownRecord(ctx, "terms", termId).isEmpty())
        errors.insert("termId", "Choose an existing term");
    if (ownRecord(ctx, "sessions", sessionId).isEmpty())
        errors.insert("sessionId", "Choose an existing session");
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    // The new form master replaces the current one of that arm; history keeps the old entry.
    for (QJsonObject a : ownRecords(ctx, "teacherClasses", [&](const QJsonObject &tc) {
             return tc.value("class").toString() == classId && tc.value("isCurrent").toBool();
         })) {
        // The loop variable is a copy, so the cleared flag reaches the store only through update.
        // This has to happen before the insert below, or the new entry would be found as current
        // too.
        a.insert("isCurrent", false);
        ctx.store.update("teacherClasses", a);
    }
    const QJsonObject doc = ctx.store.insert("teacherClasses", stamped(ctx, {{"class", classId},
                                                                             {"teacher", teacherId},
                                                                             {"session", sessionId},
                                                                             {"term", termId},
                                                                             {"isCurrent", true}}));
    return reply::created(QJsonObject{{"_id", doc.value("_id")},
                                      {"class", views::classArm(ctx.store, classId)},
                                      {"teacher", views::person(ctx.store, teacherId)},
                                      {"isCurrent", true}},
                          "Form master assigned successfully");
}

} // namespace

void addClassRoutes(Router &router, Services &)
{
    // The two reads are added without a role set, while each route that writes names WriteClasses.
    router.add("GET", "/class", listClasses);
    router.add("POST", "/class", roles::of(roles::Action::WriteClasses), createClass);
    router.add("POST", "/class/bulk", roles::of(roles::Action::WriteClasses), createClasses);
    router.add("PUT", "/class/:id", roles::of(roles::Action::WriteClasses), updateClass);
    router.add("DELETE", "/class/:id", roles::of(roles::Action::WriteClasses), deleteClass);
    router.add("GET", "/teacherClass/history", teacherHistory);
    router.add("POST", "/teacherClass/assign", roles::of(roles::Action::WriteClasses), assignTeacher);
}

} // namespace korvex::sandbox
