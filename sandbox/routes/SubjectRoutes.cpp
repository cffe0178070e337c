/*
 * Answers the requests for subjects and for their allocation to class arms, teachers and terms.
 * Subject forms from the single, bulk and update routes pass through readSubject, which resolves
 * the section name to an id and gathers errors, and then through subjectExists, which keeps a name
 * unique within its section. Allocations resolve the arm first, because the subject lookup by name
 * prefers that arm's section. Names are compared through norm but stored as entered apart from
 * trimming. The handlers share no state beyond ctx.store, which they write to after their checks.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

namespace korvex::sandbox {

namespace {

// Comparison form of a name: simplified() trims the ends and reduces inner runs of whitespace to
// one space, so "  Basic   Science " and "basic science" are equal. It is used for matching, not
// for what gets stored.
QString norm(const QString &s)
{
    return s.simplified().toLower();
}

HttpResponse listSubjects(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    const QString section = ctx.query("section");
    const auto all = ownRecords(ctx, "subjects", [&](const QJsonObject &s) {
        return section.isEmpty() || s.value("section").toString() == section;
    });
    QJsonArray items;
    for (const QJsonObject &s : paging.slice(all))
        items.append(views::subject(ctx.store, s));
    return HttpResponse::json(200,
                              QJsonObject{{"message", "Subjects"}, {"data", items}, {"pagination", paging.meta()}});
}

// Allocations grouped by class arm, arms in their own order.
HttpResponse listAllocations(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    const QString teacher = ctx.query("teacher");
    const QString classId = ctx.query("classId");
    // Paging is applied to the allocations before they are grouped, so the page size counts
    // allocations, not arms. With a page of 10, an arm with 12 matching allocations is split over
    // at least two pages and shows up as a group on each of them.
    const auto all = paging.slice(ownRecords(ctx, "subjectClasses", [&](const QJsonObject &sc) {
        return (teacher.isEmpty() || sc.value("teacher").toString() == teacher) &&
               (classId.isEmpty() || sc.value("class").toString() == classId);
    }));
    QJsonArray groups;
    // Walking the arms on the outside gives the groups their order. An arm with no allocation on
    // this page is left out instead of appearing as an empty group.
    for (const QJsonObject &arm : ownRecords(ctx, "classes")) {
        QJsonArray classes;
        for (const QJsonObject &sc : all) {
            if (sc.value("class") == arm.value("_id"))
                classes.append(views::subjectClass(ctx.store, sc));
        }
        if (!classes.isEmpty())
            groups.append(QJsonObject{{"_id", arm.value("_id")},
                                      {"class", QJsonObject{{"_id", arm.value("_id")},
                                                            {"code", arm.value("code")},
                                                            {"subclass", arm.value("subclass")}}},
                                      {"classes", classes}});
    }
    return HttpResponse::json(
        200, QJsonObject{{"message", "Subject allocations"}, {"data", groups}, {"pagination", paging.meta()}});
}

QJsonObject sectionByName(ApiContext &ctx, const QString &name)
{
    // If several sections share a normalised name, the first one wins; no match gives an empty
    // object, which readSubject turns into an error.
    const auto found = ownRecords(ctx, "sections",
                                  [&](const QJsonObject &s) { return norm(s.value("name").toString()) == norm(name); });
    return found.isEmpty() ? QJsonObject() : found.first();
}

// Tells whether a section already has a subject of that name, ignoring case and spacing; the same
// name in another section is allowed. exceptId leaves one record out of the search, so an update
// does not collide with the subject being edited.
bool subjectExists(ApiContext &ctx, const QString &name, const QString &sectionId, const QString &exceptId = {})
{
    return !ownRecords(ctx, "subjects", [&](const QJsonObject &s) {
                return s.value("_id").toString() != exceptId && s.value("section").toString() == sectionId &&
                       norm(s.value("subjectName").toString()) == norm(name);
            }).isEmpty();
}

// The checked fields of a subject form: name, optional code and the section given by its name.
struct SubjectFields {
    // These values are fit to store only while errors is empty; sectionId in particular is empty
    // when the section could not be resolved.
    QString name, code, sectionId;
    QJsonObject errors;
};

// Collects all the errors instead of stopping at the first, and leaves the reaction to the caller.
// Uniqueness is not tested here, because creating, updating and importing treat a duplicate
// differently.
SubjectFields readSubject(ApiContext &ctx, const QJsonObject &body)
{
    SubjectFields f;
    f.name = trimmed(body, "subjectName");
    f.code = trimmed(body, "subjectCode");
    if (f.name.isEmpty())
        f.errors.insert("subjectName", "Subject name is required");
    const QString sectionName = trimmed(body, "section");
    const QJsonObject section = sectionByName(ctx, sectionName);
    // A blank section and an unknown one share the "section" key but get different wording, so the
    // user can tell an omission from a misspelling.
    if (section.isEmpty())
        f.errors.insert("section", sectionName.isEmpty() ? QStringLiteral("Section is required")
                                                         : QStringLiteral("Unknown section \"%1\"").arg(sectionName));
    f.sectionId = section.value("_id").toString();
    return f;
}

QJsonObject subjectDoc(const SubjectFields &f)
{
    // A blank code leaves the key out altogether rather than storing empty text; updateSubject
    // keeps to the same rule by removing the key.
    QJsonObject doc{{"subjectName", f.name}, {"section", f.sectionId}};
    if (!f.code.isEmpty())
        doc.insert("subjectCode", f.code);
    return doc;
}

HttpResponse createSubject(ApiContext &ctx)
{
    const SubjectFields f = readSubject(ctx, ctx.bodyObject());
    // The keys are sorted, so "section" comes before "subjectName": when both are wrong, the
    // headline message is about the section, while the full object carries both.
    if (!f.errors.isEmpty())
        return reply::invalid(f.errors.begin().value().toString(), f.errors);
    if (subjectExists(ctx, f.name, f.sectionId))
        return reply::conflict(QStringLiteral("%1 already exists in this section").arg(f.name));
    QJsonObject doc = subjectDoc(f);
    doc.insert("status", "active");
    doc = ctx.store.insert("subjects", stamped(ctx, doc));
    return reply::created(views::subject(ctx.store, doc), "Subject created successfully");
}

// Unlike the student update, this expects the complete form: name and section must be sent again,
// and leaving the code out deletes the stored one. Editing the stored record keeps its other
// fields, such as status.
HttpResponse updateSubject(ApiContext &ctx)
{
    QJsonObject subject = ownRecord(ctx, "subjects", ctx.param("id"));
    if (subject.isEmpty())
        return reply::notFound("Subject");
    const SubjectFields f = readSubject(ctx, ctx.bodyObject());
    if (!f.errors.isEmpty())
        return reply::invalid(f.errors.begin().value().toString(), f.errors);
    // Passing the subject's own id lets a form be saved with its name unchanged, or changed just
    // in case or spacing.
    if (subjectExists(ctx, f.name, f.sectionId, subject.value("_id").toString()))
        return reply::conflict(QStringLiteral("%1 already exists in this section").arg(f.name));
    subject.insert("subjectName", f.name);
    subject.insert("section", f.sectionId);
    if (f.code.isEmpty())
        subject.remove("subjectCode");
    else
        subject.insert("subjectCode", f.code);
    ctx.store.update("subjects", subject);
    return reply::data(views::subject(ctx.store, subject), "Subject updated successfully");
}

HttpResponse setSubjectStatus(ApiContext &ctx)
{
    QJsonObject subject = ownRecord(ctx, "subjects", ctx.param("id"));
    if (subject.isEmpty())
        return reply::notFound("Subject");
    // Read from the query string alone, trimmed and lower-cased, so " Active " is accepted. The
    // value decides the direction, although the route is named for deactivating.
    const QString status = ctx.query("status").trimmed().toLower();
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        return reply::invalid("status must be active or inactive", {{"status", "Choose active or inactive"}});
    subject.insert("status", status);
    ctx.store.update("subjects", subject);
    return reply::data(views::subject(ctx.store, subject),
                       status == QLatin1String("active") ? "Subject activated" : "Subject deactivated");
}

// Checked in full first, so a refused list creates nothing; subjects the section already has are skipped.
HttpResponse createSubjects(ApiContext &ctx)
{
    const QJsonArray rows = ctx.bodyObject().value("subjects").toArray();
    if (rows.isEmpty())
        return reply::invalid("subjects must be a non-empty list", {{"subjects", "At least one subject is required"}});
    QList<SubjectFields> planned;
    QJsonArray errors;
    int skipped = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // An element that is not an object is read as an empty form and so fails on the missing
        // subject name.
        const SubjectFields f = readSubject(ctx, rows.at(i).toObject());
        if (!f.errors.isEmpty()) {
            // Reports one message per row, the alphabetically first field's, so a row with two
            // faults may need a second correction. Rows are numbered from 1.
            errors.append(QStringLiteral("Row %1: %2").arg(i + 1).arg(f.errors.begin().value().toString()));
            continue;
        }
        // Nothing is inserted during this pass, so repeats inside the list have to be looked for
        // among the planned entries as well as in the store.
        bool twice = false;
        for (const SubjectFields &p : std::as_const(planned))
            twice = twice || (p.sectionId == f.sectionId && norm(p.name) == norm(f.name));
        // Duplicates are counted, not treated as errors. Of five rows where one repeats an earlier
        // row and another is already stored, three are created and two skipped; a list made up
        // entirely of duplicates still succeeds with nothing created.
        if (twice || subjectExists(ctx, f.name, f.sectionId))
            ++skipped;
        else
            planned.append(f);
    }
    if (!errors.isEmpty())
        return HttpResponse::json(
            422, QJsonObject{{"message", QStringLiteral("%1 row(s) could not be imported").arg(errors.size())},
                             {"errors", errors}});
    QJsonArray created;
    // Reached only when no row had an error, so nothing between begin and commit returns early.
    ctx.store.begin();
    for (const SubjectFields &f : std::as_const(planned)) {
        QJsonObject doc = subjectDoc(f);
        doc.insert("status", "active");
        created.append(views::subject(ctx.store, ctx.store.insert("subjects", stamped(ctx, doc))));
    }
    ctx.store.commit();
    return HttpResponse::json(201, QJsonObject{{"message", QStringLiteral("%1 subjects created").arg(created.size())},
                                               {"data", created},
                                               {"createdCount", created.size()},
                                               {"skippedCount", skipped}});
}

// The arm: by its id when given (two arms of a level share one code), else the first arm with the code.
QJsonObject allocationArm(ApiContext &ctx, const QJsonObject &body)
{
    const QString classId = trimmed(body, "classId");
    // A given id is final: if it matches nothing the result is empty, with no fallback to the
    // class code, so a stale id cannot silently select a different arm.
    if (!classId.isEmpty())
        return ownRecord(ctx, "classes", classId);
    const QString code = trimmed(body, "classCode");
    const auto arms = ownRecords(ctx, "classes",
                                 [&](const QJsonObject &c) { return norm(c.value("code").toString()) == norm(code); });
    return arms.isEmpty() ? QJsonObject() : arms.first();
}

// The subject: by its id when given, else by name, preferring the arm's own section.
QJsonObject allocationSubject(ApiContext &ctx, const QJsonObject &body, const QJsonObject &arm)
{
    // As with the arm, a given id is not backed up by the name. The arm may be empty at this
    // point, since createAllocation reports a missing arm after both lookups have run.
    const QString subjectId = trimmed(body, "subjectId");
    if (!subjectId.isEmpty())
        return ownRecord(ctx, "subjects", subjectId);
    const QString name = trimmed(body, "subjectName");
    const auto named = ownRecords(
        ctx, "subjects", [&](const QJsonObject &s) { return norm(s.value("subjectName").toString()) == norm(name); });
    // The same subject name can exist in several sections. The one in the arm's section is chosen
    // if there is one; otherwise the first match from any section is taken.
    for (const QJsonObject &s : named) {
        if (s.value("section") == arm.value("section"))
            return s;
    }
    return named.isEmpty() ? QJsonObject() : named.first();
}

// Resolves the arm, subject, teacher, session and term, and reports all failures together. The arm
// and subject errors use the keys classCode and subjectName even when the client sent ids.
HttpResponse createAllocation(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QJsonObject arm = allocationArm(ctx, body);
    const QJsonObject subject = allocationSubject(ctx, body, arm);
    const QString email = trimmed(body, "teacherEmail").toLower();
    const auto teachers = ownRecords(ctx, "staff", [&](const QJsonObject &s) {
        // The non-empty test is needed because staff without an address would otherwise match a
        // request that leaves the e-mail out.
        return s.value("email").toString().toLower() == email && !email.isEmpty();
    });
    const QString sessionId = trimmed(body, "session");
    const QString termId = trimmed(body, "term");
    QJsonObject errors;
    if (arm.isEmpty())
        errors.insert("classCode", "Choose an existing class");
    if (subject.isEmpty())
        errors.insert("subjectName", "Choose an existing subject");
    if (teachers.isEmpty())
        errors.insert("teacherEmail", "No staff member of this school has that e-mail address");
    if (ownRecord(ctx, "sessions", sessionId).isEmpty())
        errors.insert("session", "Choose an existing session");
    const QJsonObject term = ownRecord(ctx, "terms", termId);
    // A term that records a sessionId must belong to the chosen session; a term without one is
    // accepted for any session.
    if (term.isEmpty() || (!term.value("sessionId").toString().isEmpty() && term.value("sessionId") != sessionId))
        errors.insert("term", "Choose a term of that session");
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    const QString armId = arm.value("_id").toString();
    const QString subjectIdValue = subject.value("_id").toString();
    // Class, subject, session and term together identify an allocation. The teacher is not part of
    // that key, so assigning a second teacher to the same combination is a conflict, while the
    // same pairing in another term is allowed.
    const bool exists = !ownRecords(ctx, "subjectClasses", [&](const QJsonObject &sc) {
                             return sc.value("class").toString() == armId &&
                                    sc.value("subject").toString() == subjectIdValue &&
                                    sc.value("session").toString() == sessionId && sc.value("term").toString() == termId;
                         }).isEmpty();
    if (exists)
        return reply::conflict(QStringLiteral("%1 is already allocated to %2 for that term")
                                   .arg(subject.value("subjectName").toString(), views::classLabel(arm)));
    // teachers.first() relies on the error return above, which has ruled out an empty list. If
    // several staff share the address, the first is used.
    const QJsonObject doc = ctx.store.insert("subjectClasses", stamped(ctx, {{"subject", subjectIdValue},
                                                                            {"class", armId},
                                                                            {"teacher", teachers.first().value("_id")},
                                                                            {"session", sessionId},
                                                                            {"term", termId},
                                                                            {"status", "active"}}));
    return reply::created(views::subjectClass(ctx.store, doc), "Subject assigned to class successfully");
}

} // namespace

// The two listing routes are registered without a role set, while the routes that change subjects
// or allocations carry the WriteSubjects roles.
void addSubjectRoutes(Router &router, Services &)
{
    router.add("GET", "/subject", listSubjects);
    router.add("GET", "/subject-class/get", listAllocations);
    router.add("POST", "/subject", roles::of(roles::Action::WriteSubjects), createSubject);
    router.add("POST", "/subject/bulk", roles::of(roles::Action::WriteSubjects), createSubjects);
    router.add("PUT", "/subject/update/:id", roles::of(roles::Action::WriteSubjects), updateSubject);
    router.add("PATCH", "/subject/:id/deactivate", roles::of(roles::Action::WriteSubjects), setSubjectStatus);
    router.add("POST", "/subject-class/create", roles::of(roles::Action::WriteSubjects), createAllocation);
}

} // namespace korvex::sandbox
