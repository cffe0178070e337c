/*
 * Keeps two kinds of settings: the CA and exam portals of each term and session, and the single
 * settings document of a school. Portal dates and the isOpen switch are handled apart, with
 * mergeWindow changing only dates and togglePortal only the switch. The school settings cover CA
 * columns, branches, ranking method and grading scale, and only the keys that were sent are
 * changed. Handlers edit local copies and write them in one step at the end, so a refusal halfway
 * leaves the stored document as it was.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/DocumentStore.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>

namespace korvex::sandbox {

namespace {

// The upper limit for readBands, also quoted in its refusal message.
constexpr int kMaxBands = 12;

// Returns an invalid QDateTime when neither format fits, so callers must test isValid. A text
// without an offset is read as local time.
QDateTime parseInstant(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t;
}

// Merges the `openDate`/`closeDate` of one portal from a body into the stored window; the refusal
// when a date is unreadable or the window closes before it opens.
std::optional<HttpResponse> mergeWindow(const QJsonObject &body, const QString &portal, QJsonObject &window)
{
    // A portal that is missing or not an object becomes an empty object, so no dates are merged
    // and only the order check below still runs.
    const QJsonObject given = body.value(portal).toObject();
    for (const char *k : {"openDate", "closeDate"}) {
        const QString key = QLatin1String(k);
        // Null is treated like a missing key and keeps the stored date; it does not clear it.
        if (!given.contains(key) || given.value(key).isNull())
            continue;
        const QDateTime t = parseInstant(given.value(key).toString());
        if (!t.isValid())
            return reply::invalid(QStringLiteral("%1.%2 must be a date and time").arg(portal, key),
                                  {{portal, "Invalid date"}});
        // Dates are stored in UTC whatever offset they came with: "2025-01-10T09:00:00+01:00" is
        // kept as "2025-01-10T08:00:00.000Z".
        window.insert(key, t.toUTC().toString(Qt::ISODateWithMs));
    }
    // The order is checked on the merged window, so one new date is held against the other, stored
    // one. If the portal closes on 10 May, sending only an openDate of 12 May is refused. Equal
    // dates pass, and with just one date set there is nothing to compare.
    const QDateTime open = parseInstant(window.value("openDate").toString());
    const QDateTime close = parseInstant(window.value("closeDate").toString());
    if (open.isValid() && close.isValid() && close < open)
        return reply::invalid(QStringLiteral("The %1 portal cannot close before it opens")
                                  .arg(portal == QLatin1String("ca") ? QStringLiteral("CA") : QStringLiteral("exam")),
                              {{portal, "Closing date is before the opening date"}});
    return std::nullopt;
}

// Takes the document by value because it swaps the term and session ids for display objects. Those
// must not end up in the document that gets stored.
QJsonObject shown(ApiContext &ctx, QJsonObject e)
{
    e.remove("school");
    e.insert("term", views::term(ctx.store, e.value("term").toString()));
    e.insert("session", views::session(ctx.store, e.value("session").toString()));
    return e;
}

HttpResponse createExamSettings(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QString termId = trimmed(body, "term");
    const QString sessionId = trimmed(body, "session");
    if (termId.isEmpty() || sessionId.isEmpty())
        return reply::invalid("Term and session are required",
                              {{"term", "Term is required"}, {"session", "Session is required"}});
    if (ownRecord(ctx, "terms", termId).isEmpty())
        return reply::notFound("Term");
    if (ownRecord(ctx, "sessions", sessionId).isEmpty())
        return reply::notFound("Session");
    // A term and session pair has at most one settings document, so a second create is a conflict
    // and changes go through the update route.
    if (!ownRecords(ctx, "examSettings", [&](const QJsonObject &e) {
             return e.value("term").toString() == termId && e.value("session").toString() == sessionId;
         }).isEmpty())
        return reply::conflict("Exam settings for this term and session already exist");
    // Both portals start closed, and setting dates does not open them; that takes a call to
    // togglePortal.
    QJsonObject ca{{"isOpen", false}}, exam{{"isOpen", false}};
    if (auto refusal = mergeWindow(body, "ca", ca))
        return *refusal;
    if (auto refusal = mergeWindow(body, "exam", exam))
        return *refusal;
    const QJsonObject doc =
        ctx.store.insert("examSettings", stamped(ctx, {{"term", termId}, {"session", sessionId}, {"ca", ca}, {"exam", exam}}));
    return reply::created(shown(ctx, doc), "Exam settings created successfully");
}

// Only the two windows are merged. A term or session in the body is ignored, so the document stays
// with the pair it was created for.
HttpResponse updateExamSettings(ApiContext &ctx)
{
    QJsonObject doc = ownRecord(ctx, "examSettings", ctx.param("id"));
    if (doc.isEmpty())
        return reply::notFound("Exam settings");
    const QJsonObject body = ctx.bodyObject();
    QJsonObject ca = doc.value("ca").toObject(), exam = doc.value("exam").toObject();
    if (auto refusal = mergeWindow(body, "ca", ca))
        return *refusal;
    if (auto refusal = mergeWindow(body, "exam", exam))
        return *refusal;
    doc.insert("ca", ca);
    doc.insert("exam", exam);
    doc.insert("updatedAt", DocumentStore::nowIso());
    ctx.store.update("examSettings", doc);
    return reply::data(shown(ctx, doc), "Exam dates updated");
}

HttpResponse deleteExamSettings(ApiContext &ctx)
{
    const QJsonObject doc = ownRecord(ctx, "examSettings", ctx.param("id"));
    if (doc.isEmpty())
        return reply::notFound("Exam settings");
    ctx.store.remove("examSettings", doc.value("_id").toString());
    return reply::data(QJsonObject{{"_id", doc.value("_id")}}, "Exam settings deleted");
}

// The portal name is also the field that holds its window, so it must be "ca" or "exam".
HttpResponse togglePortal(ApiContext &ctx, const QString &portal)
{
    QJsonObject doc = ownRecord(ctx, "examSettings", ctx.param("id"));
    if (doc.isEmpty())
        return reply::notFound("Exam settings");
    QJsonObject window = doc.value(portal).toObject();
    // Flips the stored switch without looking at the dates. A missing isOpen reads as false, so
    // the first call opens the portal. Sending the request twice brings back the earlier state, so
    // a client should not repeat it blindly.
    const bool open = !window.value("isOpen").toBool();
    window.insert("isOpen", open);
    doc.insert(portal, window);
    doc.insert("updatedAt", DocumentStore::nowIso());
    ctx.store.update("examSettings", doc);
    return reply::data(shown(ctx, doc), QStringLiteral("%1 Portal is now %2")
                                            .arg(portal == QLatin1String("ca") ? "CA" : "Exam",
                                                 open ? "Open" : "Closed"));
}

// Accepts a JSON number or a string holding one, so 70 and " 70 " give the same value. Booleans,
// null and other text give no value.
std::optional<double> numberOf(const QJsonValue &v)
{
    if (v.isDouble() && std::isfinite(v.toDouble()))
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

// The grading scale as sent: 2 to 12 bands, letters of 1 to 3 characters, minimums from 0 to 100 with
// the lowest at 0, remarks of at most 40 characters. Stored highest first.
std::optional<HttpResponse> readBands(const QJsonValue &given, QJsonArray &out)
{
    // Null is dealt with by the caller before this point, so here anything but a list is an error.
    if (!given.isArray())
        return reply::invalid("gradeBands must be a list or null", {{"gradeBands", "Invalid grading scale"}});
    const QJsonArray list = given.toArray();
    if (list.size() < 2 || list.size() > kMaxBands)
        return reply::invalid(QStringLiteral("A grading scale has 2 to %1 grades").arg(kMaxBands),
                              {{"gradeBands", "Wrong number of grades"}});
    QList<QJsonObject> bands;
    QStringList seen;
    // Starts above the highest allowed minimum of 100, so the first band always replaces it.
    double lowest = 101;
    for (const QJsonValue &v : list) {
        const QJsonObject b = v.toObject();
        // Letters are upper-cased before the duplicate check, so "b2" and "B2" in one scale are
        // refused as the same grade.
        const QString grade = b.value("grade").toString().trimmed().toUpper();
        const auto min = numberOf(b.value("minScore"));
        const QString remark = b.value("remark").toString().trimmed();
        if (grade.isEmpty() || grade.size() > 3)
            return reply::invalid("Every grade needs a letter of at most 3 characters", {{"gradeBands", "Invalid grade"}});
        if (seen.contains(grade))
            return reply::invalid(QStringLiteral("Grade %1 appears twice").arg(grade), {{"gradeBands", "Duplicate grade"}});
        if (!min || *min < 0 || *min > 100)
            return reply::invalid("Every grade needs a minimum score from 0 to 100",
                                  {{"gradeBands", "Invalid minimum score"}});
        if (remark.size() > 40)
            return reply::invalid("A remark can have at most 40 characters", {{"gradeBands", "Remark too long"}});
        seen.append(grade);
        lowest = std::min(lowest, *min);
        bands.append(QJsonObject{{"grade", grade}, {"minScore", *min}, {"remark", remark}});
    }
    if (lowest != 0)
        return reply::invalid("The lowest grade must start at 0", {{"gradeBands", "The lowest grade must start at 0"}});
    // Bands sent as A 70, F 0, B 60 are stored as A, B, F. The sort is stable, so bands with equal
    // minimums keep the order they were sent in.
    std::stable_sort(bands.begin(), bands.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("minScore").toDouble() > b.value("minScore").toDouble();
    });
    out = reply::toArray(bands);
    return std::nullopt;
}

HttpResponse saveSchoolSettings(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const auto all = ownRecords(ctx, "schoolSettings");
    // The first save starts from these defaults, and the keys in the body are then laid over them.
    // Later saves start from the stored document.
    QJsonObject doc = all.isEmpty() ? stamped(ctx, {{"noOfCa", 2},
                                                    {"hasBranches", false},
                                                    {"numberOfBranches", 1},
                                                    {"rankingMethod", "position"},
                                                    {"gradeBands", QJsonArray()}})
                                    : all.first();
    if (body.contains("noOfCa")) {
        const auto n = numberOf(body.value("noOfCa"));
        // The exact comparison also rules out fractions: "3" is stored as the integer 3, while 2.5
        // is refused.
        if (!n || (*n != 2 && *n != 3))
            return reply::invalid("The number of CA columns must be 2 or 3", {{"noOfCa", "Must be 2 or 3"}});
        doc.insert("noOfCa", int(*n));
    }
    if (body.contains("hasBranches")) {
        if (!body.value("hasBranches").isBool())
            return reply::invalid("hasBranches must be true or false", {{"hasBranches", "Must be true or false"}});
        doc.insert("hasBranches", body.value("hasBranches"));
    }
    if (body.contains("numberOfBranches")) {
        const auto n = numberOf(body.value("numberOfBranches"));
        // Comparing with the floor rejects fractions, so 4 passes and 4.5 does not.
        if (!n || *n < 1 || *n != std::floor(*n))
            return reply::invalid("The number of branches must be a whole number from 1",
                                  {{"numberOfBranches", "Must be 1 or more"}});
        doc.insert("numberOfBranches", int(*n));
    }
    if (body.contains("rankingMethod")) {
        const QString method = body.value("rankingMethod").toString().trimmed().toLower();
        if (method != QLatin1String("position") && method != QLatin1String("average"))
            return reply::invalid("The ranking method must be position or average",
                                  {{"rankingMethod", "Must be position or average"}});
        doc.insert("rankingMethod", method);
    }
    // Must be read before the block below replaces the scale, since the comparison further down
    // depends on the old value.
    const QJsonArray bandsBefore = doc.value("gradeBands").toArray();
    if (body.contains("gradeBands")) {
        if (body.value("gradeBands").isNull()) {
            doc.insert("gradeBands", QJsonArray()); // the standard scale applies
        } else {
            QJsonArray bands;
            if (auto refusal = readBands(body.value("gradeBands"), bands))
                return *refusal;
            doc.insert("gradeBands", bands);
        }
    }
    const QString now = DocumentStore::nowIso();
    // Results generated before this moment were graded with the earlier scale.
    if (doc.value("gradeBands").toArray() != bandsBefore)
        doc.insert("gradeBandsUpdatedAt", now);
    doc.insert("updatedAt", now);
    if (all.isEmpty())
        doc = ctx.store.insert("schoolSettings", doc);
    else
        ctx.store.update("schoolSettings", doc);
    // Removed only after the write, so the stored document keeps its school and just the reply
    // goes without it.
    doc.remove("school");
    return reply::data(doc, "School settings updated successfully");
}

} // namespace

void addExamSettingsRoutes(Router &router, Services &)
{
    router.add("POST", "/exam-settings", roles::of(roles::Action::EditExamSettings), createExamSettings);
    router.add("PUT", "/exam-settings/:id", roles::of(roles::Action::EditExamSettings), updateExamSettings);
    router.add("DELETE", "/exam-settings/:id", roles::of(roles::Action::EditExamSettings), deleteExamSettings);
    // Both portal routes share togglePortal and differ only in the field name they pass.
    router.add("PATCH", "/exam-settings/:id/ca-portal", roles::of(roles::Action::EditExamSettings),
               [](ApiContext &ctx) { return togglePortal(ctx, "ca"); });
    router.add("PATCH", "/exam-settings/:id/exam-portal", roles::of(roles::Action::EditExamSettings),
               [](ApiContext &ctx) { return togglePortal(ctx, "exam"); });
    router.add("POST", "/school-settings", roles::of(roles::Action::EditSchoolSettings), saveSchoolSettings);
}

} // namespace korvex::sandbox
