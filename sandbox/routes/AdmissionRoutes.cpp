/*
 * Runs admission cycles and the decisions on the applications made to them. Handlers fetch records
 * through ownRecord() or ownRecords(), check the request, write to the store and answer with a
 * view that replaces stored ids by readable objects. An application points to its cycle through
 * its applicationId field, which holds the cycle's _id; both the application count and the list
 * filter depend on that link. Views work on copies, so what they expand or remove does not reach
 * the stored documents.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/DocumentStore.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QDate>
#include <QJsonArray>

#include <algorithm>

#include <cmath>

namespace korvex::sandbox {

namespace {

// Admissions are run by management and the examination office.
const QStringList kApplicationStatuses = {"submitted", "under_review", "approved", "rejected", "waitlisted"};

QJsonObject cycleView(ApiContext &ctx, const QJsonObject &doc)
{
    QJsonObject o = doc;
    o.remove("school");
    const QJsonObject session = views::session(ctx.store, doc.value("sessionId").toString());
    // If the session can no longer be found, the bare id stays in place, so the field still tells
    // which session was meant.
    o.insert("sessionId", session.isEmpty() ? doc.value("sessionId") : QJsonValue(session));
    // Counted afresh for every view and not kept on the cycle, so there is no stored counter to
    // maintain when applications change.
    o.insert("currentApplications", ctx.store.count("admissionApplications", [&](const QJsonObject &a) {
        return a.value("applicationId") == doc.value("_id");
    }));
    o.insert("createdBy", views::person(ctx.store, doc.value("createdBy").toString()));
    return o;
}

// Each decision names the staff member who made it.
QJsonObject applicationView(ApiContext &ctx, const QJsonObject &doc)
{
    QJsonObject o = doc;
    o.remove("school");
    QJsonArray decisions;
    // Staff ids are expanded only in this copy; the store keeps plain ids. An application without
    // decisions gets an empty array, so clients can rely on the field being there.
    for (const QJsonValue &v : doc.value("decisions").toArray()) {
        QJsonObject d = v.toObject();
        d.insert("decidedBy", views::person(ctx.store, d.value("decidedBy").toString()));
        decisions.append(d);
    }
    o.insert("decisions", decisions);
    return o;
}

HttpResponse listCycles(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    QList<QJsonObject> all = ownRecords(ctx, "admissionCycles");
    // Newest first, as the office wants the cycle it is running on top.
    std::reverse(all.begin(), all.end());
    QJsonArray out;
    // The page is cut after the reversal. The other way round, page one would hold the oldest
    // cycles, merely flipped among themselves.
    for (const QJsonObject &c : paging.slice(all))
        out.append(cycleView(ctx, c));
    return HttpResponse::json(200, QJsonObject{{"message", "Admission cycles"},
                                               {"data", out},
                                               {"pagination", paging.meta()}});
}

HttpResponse createCycle(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QString title = trimmed(body, "title");
    const QString description = trimmed(body, "description");
    const QString sessionId = trimmed(body, "sessionId");
    const QString start = trimmed(body, "startDate");
    const QString end = trimmed(body, "endDate");
    // A missing status means open, while one sent blank fails the check below and is refused.
    const QString status = body.contains("status") ? trimmed(body, "status") : QStringLiteral("open");
    // Problems are gathered per field, so one answer can report several of them and nothing is
    // saved until the object is empty.
    QJsonObject errors;
    if (title.isEmpty())
        errors.insert("title", "Title is required");
    if (description.isEmpty())
        errors.insert("description", "Description is required");
    if (ownRecord(ctx, "sessions", sessionId).isEmpty())
        errors.insert("sessionId", "Choose an existing session");
    if (!isIsoDate(start))
        errors.insert("startDate", "Give the opening date as YYYY-MM-DD");
    if (!isIsoDate(end))
        errors.insert("endDate", "Give the closing date as YYYY-MM-DD");
    else if (isIsoDate(start) && end.left(10) < start.left(10))
        errors.insert("endDate", "The portal cannot close before it opens");
    const QJsonValue fee = body.value("applicationFee");
    // Absent and null both mean no fee and are stored as 0 further down. A number sent as text,
    // such as "500", is refused rather than converted.
    if (!fee.isUndefined() && !fee.isNull() && (!fee.isDouble() || fee.toDouble() < 0 || !std::isfinite(fee.toDouble())))
        errors.insert("applicationFee", "The fee must be a number of naira, 0 or more");
    const QJsonValue cap = body.value("maxApplications");
    // Comparing the value with its floor rejects fractions: 2.5 has floor 2 and fails, 40 passes.
    // Absent or null means no cap.
    if (!cap.isUndefined() && !cap.isNull() && (!cap.isDouble() || cap.toDouble() < 1 ||
                                                cap.toDouble() != std::floor(cap.toDouble())))
        errors.insert("maxApplications", "The cap must be a whole number of at least 1");
    if (!QStringList{"open", "draft"}.contains(status))
        errors.insert("status", "A new cycle is open or draft");
    // QJsonObject keeps its keys sorted, so the headline message is the alphabetically first
    // field's, not the first one checked. With title and endDate both missing, the message is
    // about endDate.
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);

    QJsonObject doc{{"title", title},
                    {"description", description},
                    {"sessionId", sessionId},
                    {"applicationFee", fee.isDouble() ? fee.toDouble() : 0.0},
                    {"startDate", start},
                    {"endDate", end},
                    {"status", status}};
    // Without a cap the field is left out altogether, so readers must treat a missing
    // maxApplications as no limit, not as zero.
    if (cap.isDouble())
        doc.insert("maxApplications", cap.toInt());
    const QJsonObject saved = ctx.store.insert("admissionCycles", stamped(ctx, doc));
    return reply::created(cycleView(ctx, saved), "Admission cycle created");
}

// Shared by the close and reopen routes, which pass "closed" or "open" as the target status.
HttpResponse setCycleStatus(ApiContext &ctx, const QString &to)
{
    QJsonObject cycle = ownRecord(ctx, "admissionCycles", ctx.param("id"));
    if (cycle.isEmpty())
        return reply::notFound("Admission cycle");
    // Only closing is barred for a draft. The reopen route accepts one and sets it to open, which
    // is how a draft cycle gets opened here.
    if (to == "closed" && cycle.value("status").toString() == "draft")
        return reply::conflict("A draft cycle has not been opened, so it cannot be closed");
    // Closing a closed cycle or reopening an open one leaves it as it is: a resent request is harmless.
    if (cycle.value("status").toString() != to) {
        cycle.insert("status", to);
        ctx.store.update("admissionCycles", cycle);
    }
    // The cycle is read back from the store, so the answer shows the saved record whether or not
    // an update was needed.
    return reply::data(cycleView(ctx, ctx.store.get("admissionCycles", cycle.value("_id").toString())),
                       to == "closed" ? "Admission cycle closed" : "Admission cycle reopened");
}

HttpResponse listApplications(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx, 200);
    // Despite its name, this parameter carries a cycle's id. An unknown cycle is answered with not
    // found, so a wrong id cannot be mistaken for a cycle with no applications; leaving it out
    // lists the applications of every cycle.
    const QString cycleId = ctx.query("applicationId");
    if (!cycleId.isEmpty() && ownRecord(ctx, "admissionCycles", cycleId).isEmpty())
        return reply::notFound("Admission cycle");
    const auto all = ownRecords(ctx, "admissionApplications", [&](const QJsonObject &a) {
        return cycleId.isEmpty() || a.value("applicationId").toString() == cycleId;
    });
    QJsonArray out;
    for (const QJsonObject &a : paging.slice(all))
        out.append(applicationView(ctx, a));
    return HttpResponse::json(200, QJsonObject{{"message", "Applications"},
                                               {"data", out},
                                               {"pagination", paging.meta()}});
}

HttpResponse decide(ApiContext &ctx)
{
    QJsonObject application = ownRecord(ctx, "admissionApplications", ctx.param("id"));
    if (application.isEmpty())
        return reply::notFound("Application");
    const QJsonObject body = ctx.bodyObject();
    const QString status = trimmed(body, "applicationStatus");
    const QString notes = trimmed(body, "reviewNotes");
    // The status must be in the list, but the current one is not consulted, so an approved
    // application may be moved back to under_review.
    if (!kApplicationStatuses.contains(status))
        return reply::invalid(QStringLiteral("Unknown application status \"%1\"").arg(status),
                              {{"applicationStatus", "Use submitted, under_review, approved, rejected or waitlisted"}});
    if (status == "rejected" && notes.isEmpty())
        return reply::invalid("A reason is required to decline an application",
                              {{"reviewNotes", "Give the reason for the rejection"}});
    // These top-level fields hold the latest decision only. Empty notes overwrite the earlier ones
    // here, while the earlier text survives in the decisions array.
    application.insert("applicationStatus", status);
    application.insert("reviewNotes", notes);
    application.insert("reviewedBy", ctx.staffId());
    // A later decision never erases an earlier one: who decided what, when and why stays on record.
    QJsonArray decisions = application.value("decisions").toArray();
    // Each accepted call appends an entry, even when the status is unchanged, so a resent request
    // adds a second one. Waitlisting and then approving leaves two entries, with "approved" as the
    // current status.
    decisions.append(QJsonObject{{"applicationStatus", status},
                                 {"reviewNotes", notes},
                                 {"decidedBy", ctx.staffId()},
                                 {"decidedAt", DocumentStore::nowIso()}});
    application.insert("decisions", decisions);
    ctx.store.update("admissionApplications", application);
    return reply::data(
        applicationView(ctx, ctx.store.get("admissionApplications", application.value("_id").toString())),
        "Application status updated");
}

} // namespace

void addAdmissionRoutes(Router &router, Services &)
{
    router.add("GET", "/application", roles::of(roles::Action::ManageAdmissions), listCycles);
    router.add("POST", "/application", roles::of(roles::Action::ManageAdmissions), createCycle);
    router.add("PATCH", "/application/:id/close", roles::of(roles::Action::ManageAdmissions),
               [](ApiContext &ctx) { return setCycleStatus(ctx, "closed"); });
    router.add("PATCH", "/application/:id/reopen", roles::of(roles::Action::ManageAdmissions),
               [](ApiContext &ctx) { return setCycleStatus(ctx, "open"); });
    router.add("GET", "/admission", roles::of(roles::Action::ManageAdmissions), listApplications);
    router.add("PATCH", "/admission/:id/status", roles::of(roles::Action::ManageAdmissions), decide);
}

} // namespace korvex::sandbox
