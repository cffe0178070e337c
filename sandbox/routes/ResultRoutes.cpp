/*
 * Answers the results listing. It selects the school's results, optionally narrowed to a session
 * or term, cuts out one page, and nests that page as sections, class groups and results. Class
 * sizes are counted before the page is cut, while the grouping walks only the page, so that order
 * has to stay. studentResult then turns each stored record into its display form by joining in the
 * related records at read time.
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

// Marks, average and position are copied as stored; nothing is recalculated. Names and codes come
// from the current student and class records, so a corrected name shows on old results too. The
// class size and school are passed in because many results share them. The totalStudents value is
// the number of results for the class and period, not the enrolment.
QJsonObject studentResult(ApiContext &ctx, const QJsonObject &r, int classSize, const QJsonObject &school)
{
    const QJsonObject s = ctx.store.get("students", r.value("student").toString());
    const QJsonObject arm = ctx.store.get("classes", r.value("class").toString());
    return QJsonObject{{"resultId", r.value("_id")},
                       {"resultReference", r.value("resultReference")},
                       {"studentInfo", QJsonObject{{"_id", s.value("_id")},
                                                   {"name", students::fullName(s)},
                                                   {"registrationNumber", s.value("registrationNumber")}}},
                       {"classInfo", QJsonObject{{"_id", arm.value("_id")},
                                                 {"code", arm.value("code")},
                                                 {"subclass", arm.value("subclass")},
                                                 {"totalStudents", classSize}}},
                       {"session", views::session(ctx.store, r.value("session").toString())},
                       {"term", views::term(ctx.store, r.value("term").toString())},
                       {"academicInfo", QJsonObject{{"average", r.value("average")},
                                                    {"totalMarks", r.value("totalMarks")},
                                                    {"position", r.value("position")},
                                                    {"rankingMethod", r.value("rankingMethod")}}},
                       {"subjects", r.value("subjects")},
                       {"generatedAt", r.value("generatedAt")},
                       {"teacherFeedback", r.value("teacherFeedback")},
                       {"headTeacherComment", r.value("headTeacherComment")},
                       {"schoolInfo", QJsonObject{{"schoolLogo", school.value("logo")},
                                                  {"schoolName", school.value("schoolName")},
                                                  {"schoolMotto", school.value("motto")},
                                                  {"schoolAddress", school.value("address")},
                                                  {"schoolPhone", school.value("phoneNumber")},
                                                  {"schoolEmail", school.value("email")}}}};
}

// Section groups, each with its class groups (one per arm, session and term), each with its results.
HttpResponse listResults(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    // An empty filter matches everything, so a request with neither parameter lists all sessions
    // and terms.
    const QString session = ctx.query("session");
    const QString term = ctx.query("term");
    const auto matching = ownRecords(ctx, "results", [&](const QJsonObject &r) {
        return (session.isEmpty() || r.value("session").toString() == session) &&
               (term.isEmpty() || r.value("term").toString() == term);
    });
    // Class sizes count every result of the class and period, not only those on this page.
    QHash<QString, int> classSizes; // "class|session|term"
    // A class with 30 results in one term gets 30 under its key, and each of its results reports
    // 30 even when the page holds only 10 of them.
    for (const QJsonObject &r : matching)
        ++classSizes[r.value("class").toString() + '|' + r.value("session").toString() + '|' +
                     r.value("term").toString()];
    // A page counts results, not classes or sections. A class whose results cross a page boundary
    // therefore appears on both pages, each time with only that page's share.
    const auto results = paging.slice(matching);
    const QJsonObject school = ctx.store.get("schools", ctx.schoolId());
    QJsonArray sections;
    for (const QJsonObject &section : ownRecords(ctx, "sections")) {
        QJsonArray classes;
        for (const QJsonObject &arm : ownRecords(
                 ctx, "classes", [&](const QJsonObject &c) { return c.value("section") == section.value("_id"); })) {
            QMap<QString, QList<QJsonObject>> byPeriod; // "session|term"
            // Remembers the periods in the order the page brings them, since iterating the QMap
            // would sort them by their id strings instead.
            QStringList order;
            for (const QJsonObject &r : results) {
                if (r.value("class") != arm.value("_id"))
                    continue;
                const QString key = r.value("session").toString() + '|' + r.value("term").toString();
                if (!byPeriod.contains(key))
                    order.append(key);
                byPeriod[key].append(r);
            }
            for (const QString &key : order) {
                // The list has at least one entry, because a key enters the order only together
                // with its first result. The calls to list.first() below rely on this.
                const auto &list = byPeriod.value(key);
                QJsonArray out;
                // Rebuilds the "class|session|term" key used for counting above. Both places must
                // join the parts in the same order, or value() quietly returns 0 as the class
                // size.
                for (const QJsonObject &r : list)
                    out.append(studentResult(ctx, r, classSizes.value(arm.value("_id").toString() + '|' + key), school));
                classes.append(
                    QJsonObject{{"class", QJsonObject{{"_id", arm.value("_id")},
                                                      {"code", arm.value("code")},
                                                      {"subclass", arm.value("subclass")}}},
                                {"session", views::session(ctx.store, list.first().value("session").toString())},
                                {"term", views::term(ctx.store, list.first().value("term").toString())},
                                {"results", out}});
            }
        }
        // Sections with nothing on this page are left out, so the client gets no empty headings.
        if (!classes.isEmpty())
            sections.append(QJsonObject{{"section", section.value("name")}, {"classes", classes}});
    }
    // Built directly as JSON because the pagination sits beside the data at the top level of the
    // body.
    return HttpResponse::json(200,
                              QJsonObject{{"message", "Results"}, {"data", sections}, {"pagination", paging.meta()}});
}

} // namespace

void addResultRoutes(Router &router, Services &)
{
    router.add("GET", "/result/results", roles::of(roles::Action::ReadResults), listResults);
}

} // namespace korvex::sandbox
