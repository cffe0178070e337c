#include "Routes.h"

#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

namespace korvex::sandbox {

namespace {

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
    const auto all = paging.slice(ownRecords(ctx, "subjectClasses", [&](const QJsonObject &sc) {
        return (teacher.isEmpty() || sc.value("teacher").toString() == teacher) &&
               (classId.isEmpty() || sc.value("class").toString() == classId);
    }));
    QJsonArray groups;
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

} // namespace

void addSubjectRoutes(Router &router, Services &)
{
    router.add("GET", "/subject", listSubjects);
    router.add("GET", "/subject-class/get", listAllocations);
}

} // namespace korvex::sandbox
