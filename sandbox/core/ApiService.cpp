/*
 * Takes each API request from the listener to an answer. handle records it and may delay it,
 * process applies the test controls and the path and size limits, dispatch finds the route, signs
 * the caller in and looks after Idempotency-Key replays, and dispatchOnce checks roles, parses the
 * body and runs the route's handler. Replay records live in the same document store as the staff
 * records. Sign-in has to come before the key lookup, because a key's scope contains the caller's
 * _id. The controls pointer may be null, and the test steps are then skipped.
 */
#include "ApiService.h"

#include "data/RoleRules.h"

#include "Controls.h"
#include "DocumentStore.h"
#include "Reply.h"
#include "Secrets.h"
#include "TokenStore.h"
#include "routes/ActivityLog.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace korvex::sandbox {

namespace {
const QString kApiPrefix = QStringLiteral("/api/v1");
const QString kIdempotency = QStringLiteral("idempotency");

// An empty or blank body succeeds with a null value, so a write without a body still reaches its
// handler.
bool parseBody(const QByteArray &raw, QJsonValue *out)
{
    if (raw.trimmed().isEmpty()) {
        *out = QJsonValue();
        return true;
    }
    // Wrapping in brackets lets bare scalars ("ok", 42) through the object-only parser.
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + raw + "]", &err);
    // The size test refuses text that is only valid inside the brackets: 1,2 becomes [1,2] with
    // two elements, and a body of a lone comma fails to parse.
    if (err.error != QJsonParseError::NoError || doc.array().size() != 1)
        return false;
    *out = doc.array().first();
    return true;
}

// Matches anywhere in the name and in any case, so refreshToken and passwordUpdateRequired both
// count; stripSecrets then decides by the type of the value.
bool isSecretName(const QString &name)
{
    const QString n = name.toLower();
    return n.contains(QLatin1String("password")) || n.contains(QLatin1String("token")) ||
           n.contains(QLatin1String("secret"));
}

// Builds a cleaned copy by recursion and returns scalars as they are.
// {"accessToken":"x","staff":{"name":"A"}} comes back as {"staff":{"name":"A"}}, while a true
// under passwordUpdateRequired stays.
QJsonValue stripSecrets(const QJsonValue &v)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(stripSecrets(e));
        return out;
    }
    if (!v.isObject())
        return v;
    QJsonObject out;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // Flags about secrets (passwordUpdateRequired) are not secrets.
        if (isSecretName(it.key()) && (it.value().isString() || it.value().isObject()))
            continue;
        out.insert(it.key(), stripSecrets(it.value()));
    }
    return out;
}

// The answer as it may be stored for a replay.
QString withoutSecrets(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // An empty body is not valid JSON, so it returns here and is replayed as empty.
    if (error.error != QJsonParseError::NoError)
        return QString::fromUtf8(body);
    const QJsonValue clean = stripSecrets(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
    return QString::fromUtf8(clean.isObject() ? QJsonDocument(clean.toObject()).toJson(QJsonDocument::Compact)
                                              : QJsonDocument(clean.toArray()).toJson(QJsonDocument::Compact));
}

// dispatchOnce leaves such bodies unparsed, since form parts are not JSON; the handler then sees a
// null body and reads the request itself.
bool isMultipart(const HttpRequest &r)
{
    return r.header("Content-Type").toLower().startsWith("multipart/");
}
} // namespace

ApiService::ApiService(Services services, Controls *controls) : m_services(services), m_controls(controls)
{
}

void ApiService::handle(const HttpExchange &exchange)
{
    const HttpRequest &r = exchange.request();
    const QString apiPath = normaliseApiPath(r.path);
    if (m_controls)
        m_controls->record(r, apiPath);
    const int delay = m_controls ? m_controls->delayFor(apiPath) : 0;
    if (delay > 0) {
        // handle returns before the timer fires, so the lambda holds its own copies of the
        // exchange and the path.
        QTimer::singleShot(delay, [this, exchange, apiPath] { process(exchange, apiPath); });
        return;
    }
    process(exchange, apiPath);
}

void ApiService::process(const HttpExchange &exchange, const QString &apiPath)
{
    // The client may have gone during the delay; stopping here means that no write is applied for
    // it.
    if (!exchange.alive())
        return;
    const HttpRequest &r = exchange.request();
    if (m_controls) {
        // A failure set through the controls is answered before dispatch, so the route does not
        // run.
        if (auto failure = m_controls->takeFailure(apiPath)) {
            exchange.respond(*failure);
            return;
        }
        if (r.isWrite() && m_controls->takeResendOfDropped(r)) {
            exchange.drop();
            return;
        }
    }
    HttpResponse response;
    // The slash keeps lookalikes out: /api/v1 and /api/v1/staff pass, /api/v1x gets a 404. The
    // size limit is inclusive, so a body of exactly 10485760 bytes still passes.
    if (!(r.path == kApiPrefix || r.path.startsWith(kApiPrefix + QLatin1Char('/'))))
        response =
            reply::error(404, QStringLiteral("Route not found: ") + QString::fromLatin1(r.method) + ' ' + r.path);
    else if (r.body.size() > kMaxBody)
        response = reply::error(413, QStringLiteral("Request body is larger than 10 MB"));
    else
        response = dispatch(r, apiPath);
    // The drop comes after dispatch on purpose: an accepted write has taken effect, but the client
    // never sees the answer, as when a connection breaks at the last moment. Asking earlier would
    // lose the write as well.
    if (r.isWrite() && m_controls && m_controls->takeDrop(apiPath)) {
        m_controls->rememberDropped(r);
        exchange.drop();
        return;
    }
    exchange.respond(response);
}

// Answers a default response, whose status dispatch reads as 200, when the caller is signed in,
// and otherwise the refusal to send. The staff record is read from the store on each call, so a
// deactivation counts from the next request even if the token has not expired.
HttpResponse ApiService::authenticate(const HttpRequest &request, QJsonObject *staff) const
{
    const QByteArray auth = request.header("Authorization").trimmed();
    // "Bearer " is 7 characters long, so a header of that size or less carries no token.
    if (!auth.startsWith("Bearer ") || auth.size() <= 7)
        return reply::unauthorized(QStringLiteral("Authentication required"));
    const QString token = QString::fromLatin1(auth.mid(7).trimmed());
    const QString staffId = m_services.tokens.resolve(token, TokenStore::Kind::Access);
    if (staffId.isEmpty())
        return reply::unauthorized(QStringLiteral("Invalid or expired token"));
    *staff = m_services.store.get(QStringLiteral("staff"), staffId);
    if (staff->isEmpty())
        return reply::unauthorized(QStringLiteral("Invalid or expired token"));
    if (staff->value(QStringLiteral("status")).toString() == QLatin1String("inactive"))
        return reply::unauthorized(QStringLiteral("This account has been deactivated"));
    return {};
}

HttpResponse ApiService::dispatch(const HttpRequest &request, const QString &apiPath)
{
    const Router::Match match = m_router.match(request.method, apiPath);
    if (!match.route) {
        if (match.pathKnown)
            return reply::error(405, QStringLiteral("Method not allowed: ") + QString::fromLatin1(request.method) +
                                         ' ' + apiPath);
        return reply::error(404,
                            QStringLiteral("Route not found: ") + QString::fromLatin1(request.method) + ' ' + apiPath);
    }
    // Stays empty on routes that need no sign-in; the handler then gets an empty staff object.
    QJsonObject staff;
    if (match.route->access == Access::SignedIn) {
        HttpResponse refused = authenticate(request, &staff);
        if (refused.status != 200)
            return refused;
    }

    const QByteArray key = request.header("Idempotency-Key").trimmed();
    // Sign-in and renewal answer with fresh secrets to whoever proves who they are; they are never
    // replayed, or a used key would hand one caller's tokens to another.
    if (!request.isWrite() || key.isEmpty() || match.route->access != Access::SignedIn ||
        apiPath == QLatin1String("/staff/refresh-access-token"))
        return dispatchOnce(request, apiPath, staff);

    // The key is scoped to the caller and the endpoint, so two users' keys never collide, and
    // bound to the request itself: the same key on another request is refused, not replayed.
    const QString scope =
        secrets::digest(staff.value(QStringLiteral("_id")).toString() + '\n' + QString::fromLatin1(request.method) +
                        ' ' + apiPath + '\n' + QString::fromUtf8(key));
    // Covers method, path, query and body, so a change in one of them under the same key gives a
    // 422. The body goes in as Base64 so that bytes which are not valid text still count: {}
    // enters as e30=.
    const QString fingerprint = secrets::digest(QString::fromLatin1(request.method) + ' ' + apiPath + '?' +
                                                request.query.toString(QUrl::FullyEncoded) + '\n' +
                                                QString::fromLatin1(request.body.toBase64()));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject seen = m_services.store.get(kIdempotency, scope);
    if (!seen.isEmpty()) {
        // The window is 24 * 3600 * 1000 = 86400000 ms; a record of exactly that age has expired.
        if (now - qint64(seen.value(QStringLiteral("at")).toDouble()) < kIdempotencyWindowMs) {
            // A record without a stored fingerprint skips the comparison and is replayed.
            if (seen.contains(QStringLiteral("request")) && seen.value(QStringLiteral("request")).toString() != fingerprint)
                return reply::error(422, QStringLiteral("This Idempotency-Key was already used for a different request"));
            // A replay returns before dispatchOnce, so the handler does not run again and no
            // second activity is recorded. Status and body are restored; other headers of the
            // first answer are not.
            HttpResponse replay;
            replay.status = seen.value(QStringLiteral("status")).toInt();
            replay.body = seen.value(QStringLiteral("body")).toString().toUtf8();
            replay.headers.append(qMakePair(QByteArray("Idempotent-Replayed"), QByteArray("true")));
            return replay;
        }
        // The expired record makes room, since a successful answer is inserted below under the
        // same _id.
        m_services.store.remove(kIdempotency, scope);
    }
    HttpResponse response = dispatchOnce(request, apiPath, staff);
    // Only an applied write is remembered: a refused one changed nothing, so a repeat is judged afresh.
    if (response.status >= 200 && response.status < 300) {
        // No secret is kept for a replay: tokens and passwords leave the stored answer, so a replay
        // answers without them.
        m_services.store.insert(kIdempotency, QJsonObject{{QStringLiteral("_id"), scope},
                                                          {QStringLiteral("at"), double(now)},
                                                          {QStringLiteral("request"), fingerprint},
                                                          {QStringLiteral("status"), response.status},
                                                          {QStringLiteral("body"), withoutSecrets(response.body)}});
    }
    return response;
}

// Relies on dispatch having found a route for this method and path, and so dereferences the match
// without a test. It matches again to get the path parameters for the handler.
HttpResponse ApiService::dispatchOnce(const HttpRequest &request, const QString &apiPath, const QJsonObject &staff)
{
    const Router::Match match = m_router.match(request.method, apiPath);
    const Route &route = *match.route;
    // An empty role list leaves the route open to whoever got past dispatch; otherwise one shared
    // role is enough.
    if (!route.roles.isEmpty()) {
        bool allowed = false;
        for (const QString &held : korvex::roles::effectiveRoles(staff))
            allowed = allowed || route.roles.contains(held);
        if (!allowed)
            return reply::forbidden();
    }
    QJsonValue body;
    // Reads and multipart writes skip the parser and keep a null body. Malformed JSON stops here,
    // before the handler can change the store.
    if (request.isWrite() && !isMultipart(request) && !parseBody(request.body, &body))
        return reply::error(400, QStringLiteral("Malformed JSON body"));
    ApiContext ctx{request, body, match.params, staff, m_services.store};
    HttpResponse response = route.handler(ctx);
    // Runs after the handler because it takes the response, error answers included. Requests
    // refused above for their role or their JSON never get here.
    recordActivity(m_services.store, request, apiPath, staff, body, response);
    return response;
}

} // namespace korvex::sandbox
