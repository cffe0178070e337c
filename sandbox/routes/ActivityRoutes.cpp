/*
 * Turns answered write requests into activity records and serves them back as a filtered, paged
 * list. recordActivity() works out who acted, then moduleOf() and actionOf() classify the request
 * from its path and method, and the response supplies the outcome and wording. listActivities()
 * reads the same collection, so the field names and the "success" and "failed" values written here
 * are the ones its filters compare against.
 */
#include "ActivityLog.h"
#include "CommunicationAreas.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QJsonDocument>

namespace korvex::sandbox {

namespace {

const QString kLog = QStringLiteral("activities");
const QString kSignIn = QStringLiteral("/staff/login");

QString moduleOf(const QString &apiPath)
{
    if (apiPath == kSignIn || apiPath == QLatin1String("/staff/update-password"))
        return QStringLiteral("auth");
    // The path starts with a slash, so section 0 is empty and section 1 is the first real segment:
    // "/fees/12" gives "fees", which the "fee" rule files under "fees".
    const QString first = apiPath.section('/', 1, 1).toLower();
    struct Rule {
        const char *contains;
        const char *module;
    };
    // The first match wins, so the narrow names come before the broad ones.
    static const Rule rules[] = {{"expense", "expense"}, {"fee", "fees"},         {"payment", "fees"},
                                 {"result", "result"},   {"score", "result"},     {"exam", "exam"},
                                 {"subject", "subject"}, {"teacherclass", "class"}, {"class", "class"},
                                 {"student", "student"}, {"session", "session"},  {"term", "term"},
                                 {"staff", "staff"},     {"notification", "notification"},
                                 {"complain", "complaint"}, {"calendar", "calendar"}};
    // Order decides when a segment fits two rules: "studentscores" meets "score" before "student"
    // and is filed under "result".
    for (const Rule &r : rules)
        if (first.contains(QLatin1String(r.contains)))
            return QString::fromLatin1(r.module);
    return first.isEmpty() ? QStringLiteral("system") : first;
}

QString actionOf(const QByteArray &method, const QString &apiPath)
{
    // Tested before the method, or a posted sign-in would be logged as CREATE.
    if (apiPath == kSignIn)
        return QStringLiteral("LOGIN");
    if (method == "POST")
        return QStringLiteral("CREATE");
    if (method == "DELETE")
        return QStringLiteral("DELETE");
    return QStringLiteral("UPDATE");
}

QString answerMessage(const HttpResponse &response)
{
    // A body that is not a JSON object yields an empty string, which recordActivity() replaces
    // with a general phrase.
    return QJsonDocument::fromJson(response.body).object().value("message").toString();
}

HttpResponse listActivities(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx, 10);
    const QString module = ctx.query("module").trimmed().toLower();
    const QString status = ctx.query("status").trimmed().toLower();
    auto all = ownRecords(ctx, kLog, [&](const QJsonObject &a) {
        if (!module.isEmpty() && module != QLatin1String("all") && a.value("module").toString() != module)
            return false;
        // Only "success" and "failed" narrow the list; another status value, or none, lets both
        // kinds through.
        const bool ok = a.value("status").toString() == QLatin1String("success");
        if (status == QLatin1String("success") && !ok)
            return false;
        if (status == QLatin1String("failed") && ok)
            return false;
        return true;
    });
    // Timestamps are compared as text, so newest-first order relies on createdAt keeping one
    // sortable format. Sorting must precede slicing, or only the rows within a page would be
    // ordered.
    std::stable_sort(all.begin(), all.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("createdAt").toString() > b.value("createdAt").toString();
    });
    QJsonArray items;
    for (QJsonObject a : paging.slice(all)) {
        a.remove("school");
        const QJsonObject who = views::person(ctx.store, a.value("userId").toString());
        // When the person lookup comes back empty, the entry stays in the list with a null userId.
        a.insert("userId", who.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(who));
        items.append(a);
    }
    return reply::data(
        QJsonObject{{"activities", items}, {"totalActivities", paging.total}, {"pagination", paging.meta()}},
        "Activity logs");
}

} // namespace

void recordActivity(DocumentStore &store, const HttpRequest &request, const QString &apiPath, const QJsonObject &staff,
                    const QJsonValue &body, const HttpResponse &response)
{
    if (!request.isWrite() || apiPath.startsWith(QLatin1String("/upload")))
        return;
    QJsonObject who = staff;
    // The actor of a sign-in is looked up by the e-mail typed, which also lets a refused attempt
    // be logged under the account it named.
    if (apiPath == kSignIn) {
        const QString email = body.toObject().value("email").toString().trimmed().toLower();
        if (email.isEmpty())
            return;
        who = store.findOne("staff", [&](const QJsonObject &d) { return d.value("email").toString().toLower() == email; });
    }
    if (who.isEmpty())
        return;
    // Any status outside 200 to 299 counts as failed, a redirect included.
    const bool ok = response.status >= 200 && response.status < 300;
    QString details = apiPath == kSignIn ? (ok ? QStringLiteral("Signed in") : QStringLiteral("Sign-in refused"))
                                         : answerMessage(response);
    if (details.isEmpty())
        details = ok ? QStringLiteral("Change applied") : QStringLiteral("Change refused");
    // Appends the request to the text, as in "Change applied (PUT /term/7)". The two-argument
    // arg() fills both places in one pass, so a percent sign in the path is not taken for a
    // placeholder.
    if (apiPath != kSignIn)
        details += QStringLiteral(" (%1 %2)").arg(QString::fromLatin1(request.method), apiPath);
    store.insert(kLog, QJsonObject{{"school", who.value("school")},
                                   {"userId", who.value("_id")},
                                   {"module", moduleOf(apiPath)},
                                   {"action", actionOf(request.method, apiPath)},
                                   {"details", details},
                                   {"status", ok ? "success" : "failed"}});
}

void addActivityRoutes(Router &router, Services &)
{
    router.add("GET", "/activity-logs/school", roles::of(roles::Action::ReadActivity), listActivities);
}

} // namespace korvex::sandbox
