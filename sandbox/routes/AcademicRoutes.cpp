/*
 * Serves the school calendar and its sections: listing, creating and, for sessions and terms,
 * switching them on and off. Create handlers check the whole body, then look for a duplicate, then
 * store the record. Sessions and terms start inactive and become active only through the status
 * handlers, which retire the others in the same request. Terms are tied to their session by its
 * name, so activation compares names. Answers pass each record through withCreator() before it
 * leaves.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QRegularExpression>

namespace korvex::sandbox {

namespace {

// Shapes a stored record for the client: the creator's id becomes a person object, or null when
// none is found, and the school field is dropped. It changes a copy, so the store keeps the plain
// id. Pass it stored records only, since a createdBy that is already an object would read as an
// empty id.
QJsonObject withCreator(ApiContext &ctx, QJsonObject o)
{
    const QJsonObject creator = views::person(ctx.store, o.value("createdBy").toString());
    o.insert("createdBy", creator.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(creator));
    o.remove("school");
    return o;
}

// `key` names the array in the answer, so terms come back under "terms" beside the message and the
// pagination data.
HttpResponse listOf(ApiContext &ctx, const QString &collection, const QString &key, const QString &message)
{
    Paging paging = Paging::from(ctx);
    // The status filter runs before paging, so pages are cut from matching records only. The match
    // is exact: no status lists everything, and an unknown one gives an empty list.
    QList<QJsonObject> all = ownRecords(ctx, collection, [&](const QJsonObject &d) {
        const QString status = ctx.query("status");
        return status.isEmpty() || d.value("status").toString() == status;
    });
    QJsonArray items;
    for (const QJsonObject &d : paging.slice(all))
        items.append(withCreator(ctx, d));
    QJsonObject body{{"message", message}, {key, items}, {"pagination", paging.meta()}};
    return HttpResponse::json(200, body);
}

// Exactly one session is active; making one active retires the others, and an active term outside it.
void activateSession(ApiContext &ctx, const QString &sessionId)
{
    // Terms carry the session's name, so it is looked up here for the second loop.
    const QString name = ctx.store.get("sessions", sessionId).value("session").toString();
    for (QJsonObject s : ownRecords(ctx, "sessions")) {
        const QString want = s.value("_id").toString() == sessionId ? "active" : "inactive";
        // Only records whose status really changes are written, because each update() also moves
        // updatedAt and would make untouched sessions look edited.
        if (s.value("status").toString() != want) {
            s.insert("status", want);
            ctx.store.update("sessions", s);
        }
    }
    // This loop only retires terms. An active term of the chosen session stays active, but none is
    // switched on, so a newly activated session can be without an active term until
    // setTermStatus() is called.
    for (QJsonObject t : ownRecords(ctx, "terms")) {
        if (t.value("status").toString() == QLatin1String("active") && t.value("session").toString() != name) {
            t.insert("status", "inactive");
            ctx.store.update("terms", t);
        }
    }
}

// All fields are checked before answering, so the client gets every field message at once.
HttpResponse createSession(ApiContext &ctx)
{
    static const QRegularExpression format(QStringLiteral("^(\\d{4})/(\\d{4})$"));
    const QJsonObject body = ctx.bodyObject();
    const QString name = trimmed(body, "session");
    const QString open = trimmed(body, "openDate");
    const QString close = trimmed(body, "closeDate");
    QJsonObject errors;
    const auto m = format.match(name);
    // The years must be consecutive: 2025/2026 passes, while 2025/2027 fits the pattern but fails
    // because 2027 is not 2025 + 1.
    if (!m.hasMatch())
        errors.insert("session", "Session must be written as YYYY/YYYY, e.g. 2025/2026");
    else if (m.captured(2).toInt() != m.captured(1).toInt() + 1)
        errors.insert("session", "The second year must follow the first, e.g. 2025/2026");
    if (!isIsoDate(open))
        errors.insert("openDate", "A valid start date is required");
    // Only the first ten characters, the date part, are compared; as year-month-day text they sort
    // in date order. A session that closes on its opening day is refused. The order is tested only
    // when both dates are valid, so a bad date gets just its own message.
    if (!isIsoDate(close))
        errors.insert("closeDate", "A valid end date is required");
    else if (isIsoDate(open) && close.left(10) <= open.left(10))
        errors.insert("closeDate", "The end date must be after the start date");
    // QJsonObject keeps its keys sorted, so the headline message is that of the alphabetically
    // first field: with both closeDate and session wrong, it is the one for closeDate.
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    if (!ownRecords(ctx, "sessions", [&](const QJsonObject &s) {
             return s.value("session").toString() == name;
         }).isEmpty())
        return reply::conflict(QStringLiteral("Session %1 already exists").arg(name));
    const QJsonObject doc = ctx.store.insert(
        "sessions",
        stamped(ctx, {{"session", name}, {"openDate", open}, {"closeDate", close}, {"status", "inactive"}}));
    return reply::created(withCreator(ctx, doc), "Session created successfully");
}

// Handles both directions, whatever the route's path suggests. A status in the query wins over one
// in the body, and anything but the two exact words is refused.
HttpResponse setSessionStatus(ApiContext &ctx)
{
    QJsonObject session = ownRecord(ctx, "sessions", ctx.param("id"));
    if (session.isEmpty())
        return reply::notFound("Session");
    const QString status =
        ctx.query("status").isEmpty() ? ctx.bodyObject().value("status").toString() : ctx.query("status");
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        return reply::invalid("status must be active or inactive", {{"status", "Must be active or inactive"}});
    if (status == QLatin1String("active")) {
        activateSession(ctx, session.value("_id").toString());
    } else {
        session.insert("status", "inactive");
        ctx.store.update("sessions", session);
    }
    // The record is read again because activateSession() changes the store and not the local copy,
    // which would still show the old status.
    return reply::data(withCreator(ctx, ctx.store.get("sessions", session.value("_id").toString())),
                       status == QLatin1String("active") ? "Session activated" : "Session deactivated");
}

HttpResponse createTerm(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QString term = trimmed(body, "term");
    const QString sessionName = trimmed(body, "session");
    const QString open = trimmed(body, "openDate");
    const QString close = trimmed(body, "closeDate");
    QJsonObject errors;
    if (term != QLatin1String("1st") && term != QLatin1String("2nd") && term != QLatin1String("3rd"))
        errors.insert("term", "Term must be 1st, 2nd or 3rd");
    // The matches are kept because the first one supplies sessionId below; an empty list adds an
    // error, so the handler returns before first() is reached.
    const QList<QJsonObject> sessions =
        ownRecords(ctx, "sessions", [&](const QJsonObject &s) { return s.value("session").toString() == sessionName; });
    if (sessions.isEmpty())
        errors.insert("session", "Choose an existing session");
    if (!isIsoDate(open))
        errors.insert("openDate", "A valid resumption date is required");
    if (!isIsoDate(close))
        errors.insert("closeDate", "A valid vacation date is required");
    else if (isIsoDate(open) && close.left(10) <= open.left(10))
        errors.insert("closeDate", "The vacation date must be after the resumption date");
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    // The pair of session and term must be unique, so each session can have its own 1st, 2nd and
    // 3rd term.
    if (!ownRecords(ctx, "terms", [&](const QJsonObject &t) {
             return t.value("session").toString() == sessionName && t.value("term").toString() == term;
         }).isEmpty())
        return reply::conflict(QStringLiteral("The %1 term of %2 already exists").arg(term, sessionName));
    // Both the name and the id of the session are stored; the name is what the activation code
    // compares.
    const QJsonObject doc = ctx.store.insert("terms", stamped(ctx, {{"term", term},
                                                                    {"session", sessionName},
                                                                    {"sessionId", sessions.first().value("_id")},
                                                                    {"openDate", open},
                                                                    {"closeDate", close},
                                                                    {"status", "inactive"}}));
    return reply::created(withCreator(ctx, doc), "Term created successfully");
}

// Exactly one term is active, and its session is the active session.
HttpResponse setTermStatus(ApiContext &ctx)
{
    QJsonObject term = ownRecord(ctx, "terms", ctx.param("id"));
    if (term.isEmpty())
        return reply::notFound("Term");
    const QString status =
        ctx.query("status").isEmpty() ? ctx.bodyObject().value("status").toString() : ctx.query("status");
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        return reply::invalid("status must be active or inactive", {{"status", "Must be active or inactive"}});
    if (status == QLatin1String("active")) {
        const QString sessionName = term.value("session").toString();
        const QJsonObject session = ctx.store.findOne("sessions", [&](const QJsonObject &s) {
            return s.value("school").toString() == ctx.schoolId() && s.value("session").toString() == sessionName;
        });
        // Activating the session first retires active terms of other sessions. If no session has
        // that name any more, only the terms are switched.
        if (!session.isEmpty())
            activateSession(ctx, session.value("_id").toString());
        // The terms are read afresh, after activateSession() may have changed some. Suppose the
        // 1st term is active and the 2nd of the same session is chosen: activateSession() leaves
        // the 1st alone, and this loop retires it and activates the 2nd.
        for (QJsonObject t : ownRecords(ctx, "terms")) {
            const QString want = t.value("_id") == term.value("_id") ? "active" : "inactive";
            if (t.value("status").toString() != want) {
                t.insert("status", want);
                ctx.store.update("terms", t);
            }
        }
    } else {
        term.insert("status", "inactive");
        ctx.store.update("terms", term);
    }
    // As with sessions, the answer needs a fresh read, since the loop above updated its own copies
    // and not `term`.
    return reply::data(withCreator(ctx, ctx.store.get("terms", term.value("_id").toString())),
                       status == QLatin1String("active") ? "Term activated" : "Term deactivated");
}

// Names are compared without regard to case, so "primary" conflicts with "Primary", and the name
// is stored as typed apart from trimming. Sections are active from the start, and any number of
// them can be.
HttpResponse createSection(ApiContext &ctx)
{
    const QString name = trimmed(ctx.bodyObject(), "name");
    if (name.isEmpty())
        return reply::invalid("Section name is required", {{"name", "Section name is required"}});
    if (!ownRecords(ctx, "sections", [&](const QJsonObject &s) {
             return s.value("name").toString().compare(name, Qt::CaseInsensitive) == 0;
         }).isEmpty())
        return reply::conflict(QStringLiteral("Section %1 already exists").arg(name));
    const QJsonObject doc = ctx.store.insert("sections", stamped(ctx, {{"name", name}, {"status", "active"}}));
    return reply::created(withCreator(ctx, doc), "Section created successfully");
}

} // namespace

// The services argument goes unused because handlers reach the store through their context. The
// GET routes name no roles and so take the default, open to every signed-in user; the writing
// routes all share one role group.
void addAcademicRoutes(Router &router, Services &)
{
    router.add("GET", "/session", [](ApiContext &ctx) { return listOf(ctx, "sessions", "sessions", "Sessions"); });
    router.add("GET", "/term", [](ApiContext &ctx) { return listOf(ctx, "terms", "terms", "Terms"); });
    router.add("GET", "/section", [](ApiContext &ctx) { return listOf(ctx, "sections", "sections", "Sections"); });
    router.add("POST", "/session/create", roles::of(roles::Action::WritePeriods), createSession);
    // This one path also activates a session when the status asks for it.
    router.add("PATCH", "/session/deactivate/:id", roles::of(roles::Action::WritePeriods), setSessionStatus);
    router.add("POST", "/term", roles::of(roles::Action::WritePeriods), createTerm);
    router.add("PATCH", "/term/:id", roles::of(roles::Action::WritePeriods), setTermStatus);
    router.add("POST", "/section/create", roles::of(roles::Action::WritePeriods), createSection);
}

} // namespace korvex::sandbox
