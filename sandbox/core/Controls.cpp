/*
 * Lets tests make the API misbehave on demand and look at what it received. Control requests enter
 * through handle(), which stores delays, failures and drops under a normalised path. The API
 * pipeline later asks for them with the same kind of path through delayFor(), takeFailure() and
 * takeDrop(), and the take methods use up what they return. A separate bounded log records the
 * incoming API requests. Some controls also reach the document store or close and reopen the API
 * listener.
 */
#include "Controls.h"
#include "DocumentStore.h"

#include "PaymentProvider.h"
#include "http/HttpEndpoint.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUrl>

namespace korvex::sandbox {

namespace {
const QString kApiPrefix = QStringLiteral("/api/v1");
constexpr int kLogLimit = 5000;

// Passwords in bodies are secrets too; the log keeps their place, not their value.
QJsonValue redactSecrets(const QJsonValue &v)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(redactSecrets(e));
        return out;
    }
    if (!v.isObject())
        return v;
    QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // Just text is replaced; a flag such as passwordUpdateRequired stays readable in the log.
        if (it.key().contains(QLatin1String("password"), Qt::CaseInsensitive) && it.value().isString())
            it.value() = QStringLiteral("[redacted]");
        else if (it.value().isObject() || it.value().isArray())
            it.value() = redactSecrets(it.value());
    }
    return o;
}

HttpResponse ok(const QJsonObject &extra = {})
{
    QJsonObject o = extra;
    o.insert(QStringLiteral("ok"), true);
    return HttpResponse::json(200, o);
}
} // namespace

// Gives one spelling per path, so that a control set for a path finds the requests sent to it. For
// example "api/v1/fees/?page=2" loses its query, gains a leading slash, loses the prefix and then
// the trailing slash, and ends as "/fees". "/api/v1" alone becomes empty and is returned as "/".
QString normaliseApiPath(const QString &pathIn)
{
    QString path = pathIn.trimmed();
    const int q = path.indexOf(QLatin1Char('?'));
    if (q >= 0)
        path.truncate(q);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    if (path == kApiPrefix || path.startsWith(kApiPrefix + QLatin1Char('/')))
        path = path.mid(kApiPrefix.size());
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

// A delay set for the exact path wins over the general one, which is kept under the empty key.
// With neither set the answer is 0.
int Controls::delayFor(const QString &path) const
{
    if (auto it = m_delays.constFind(path); it != m_delays.cend())
        return *it;
    return m_delays.value(QString(), 0);
}

// Works through a queue of failures per path, looking at the first entry alone. With after 2 and
// count 1, two requests pass and count `after` down to 0, the third gets the failure, and the
// entry is gone.
std::optional<HttpResponse> Controls::takeFailure(const QString &path)
{
    auto it = m_failures.find(path);
    if (it == m_failures.end() || it->isEmpty())
        return std::nullopt;
    Failure &f = it->first();
    if (f.after > 0) {
        --f.after;
        return std::nullopt;
    }
    HttpResponse r = HttpResponse::json(
        f.status,
        f.body.isEmpty() ? QJsonObject{{QStringLiteral("message"), QStringLiteral("Simulated failure")}} : f.body);
    // `f` refers into the list, so the response is built before the entry is removed.
    if (--f.remaining <= 0)
        it->removeFirst();
    if (it->isEmpty())
        m_failures.erase(it);
    return r;
}

bool Controls::takeDrop(const QString &path)
{
    auto it = m_drops.find(path);
    if (it == m_drops.end())
        return false;
    // With a count of 2 the first call leaves 1, and the second reaches 0 and erases the entry;
    // both report a drop.
    if (--*it <= 0)
        m_drops.erase(it);
    return true;
}

namespace {
constexpr qint64 kResendWindowMs = 2000;

// Joins everything that makes two requests the same: method, path, query, idempotency key and
// body. Other headers are left out, so a repeat may differ in them.
QByteArray fingerprint(const HttpRequest &r)
{
    return r.method + ' ' + r.path.toUtf8() + '?' + r.query.toString(QUrl::FullyEncoded).toUtf8() + '\n' +
           r.header("Idempotency-Key") + '\n' + r.body;
}
} // namespace

// One request is remembered at a time; a newer drop replaces the older one.
void Controls::rememberDropped(const HttpRequest &request)
{
    m_droppedFingerprint = fingerprint(request);
    m_droppedAt = QDateTime::currentMSecsSinceEpoch();
}

// Recognises the same request coming back within 2000 ms of its drop. The memory is cleared on a
// match, so a further repeat goes through to the API as normal.
bool Controls::takeResendOfDropped(const HttpRequest &request)
{
    const bool resend = !m_droppedFingerprint.isEmpty() &&
                        QDateTime::currentMSecsSinceEpoch() - m_droppedAt < kResendWindowMs &&
                        fingerprint(request) == m_droppedFingerprint;
    if (resend)
        m_droppedFingerprint.clear();
    return resend;
}

void Controls::record(const HttpRequest &request, const QString &apiPath)
{
    QJsonObject headers;
    for (const auto &h : request.headers) {
        const QString name = QString::fromLatin1(h.first).toLower();
        // The bearer token is a secret: the log shows that one was sent, never its value.
        headers.insert(name, name == QLatin1String("authorization") ? QStringLiteral("[redacted]")
                                                                    : QString::fromUtf8(h.second));
    }
    QJsonObject entry{{QStringLiteral("method"), QString::fromLatin1(request.method)},
                      {QStringLiteral("path"), apiPath},
                      {QStringLiteral("query"), request.query.toString(QUrl::FullyDecoded)},
                      {QStringLiteral("headers"), headers},
                      {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &err);
    // Emptiness is tested first because the parser reports an empty body as an error.
    if (request.body.isEmpty())
        entry.insert(QStringLiteral("body"), QJsonValue::Null);
    else if (err.error == QJsonParseError::NoError)
        entry.insert(QStringLiteral("body"),
                     redactSecrets(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array())));
    else
        entry.insert(QStringLiteral("body"), QString::fromUtf8(request.body.left(64 * 1024)));
    // The oldest entry makes room, so the log holds at most 5000 requests.
    if (m_log.size() >= kLogLimit)
        m_log.removeFirst();
    m_log.append(entry);
}

HttpResponse Controls::setDelay(const QJsonObject &body)
{
    // A missing or non-numeric value turns into -1 and is refused by the same test as a negative
    // one.
    const int ms = body.value(QStringLiteral("ms")).toInt(-1);
    if (ms < 0)
        return HttpResponse::message(400, QStringLiteral("ms must be a number of milliseconds"));
    const QString path = body.value(QStringLiteral("path")).toString();
    // The empty path is kept as it is, since normaliseApiPath() would turn it into "/" and the
    // delay would apply to that one path instead of serving as the general one.
    const QString key = path.isEmpty() ? QString() : normaliseApiPath(path);
    // Zero removes the entry, after which the path falls back to the general delay if there is
    // one.
    if (ms == 0)
        m_delays.remove(key);
    else
        m_delays.insert(key, ms);
    return ok();
}

HttpResponse Controls::failNext(const QJsonObject &body)
{
    const QString path = body.value(QStringLiteral("path")).toString();
    const int count = body.value(QStringLiteral("count")).toInt(1);
    const int status = body.value(QStringLiteral("status")).toInt(500);
    const int after = body.value(QStringLiteral("after")).toInt(0);
    if (path.isEmpty() || count < 1 || status < 100 || status > 599 || after < 0)
        return HttpResponse::message(400, QStringLiteral("path, count >= 1 and a status 100-599 are required"));
    // Repeated calls for one path queue up: two 500s followed by a single 503 are answered in that
    // order.
    m_failures[normaliseApiPath(path)].append(
        Failure{count, status, body.value(QStringLiteral("body")).toObject(), after});
    return ok();
}

HttpResponse Controls::dropNext(const QJsonObject &body)
{
    const QString path = body.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return HttpResponse::message(400, QStringLiteral("path is required"));
    const int count = body.value(QStringLiteral("count")).toInt(1);
    // Counts add up, so 2 and then 3 drops make 5. Zero or a negative count is taken as 1.
    m_drops[normaliseApiPath(path)] += std::max(1, count);
    return ok();
}

// Clears the simulated faults. The request log stays, and a closed API listener is not reopened.
void Controls::reset()
{
    m_delays.clear();
    m_failures.clear();
    m_drops.clear();
    m_droppedFingerprint.clear();
}

// Stages data no API route can make in bulk (hundreds of applicants, say): each record is stored as
// given in the named collection, with a new `_id` when it has none.
HttpResponse Controls::insertRecords(const QJsonObject &body)
{
    const QString collection = body.value(QStringLiteral("collection")).toString();
    const QJsonValue records = body.value(QStringLiteral("records"));
    if (collection.isEmpty() || !records.isArray())
        return HttpResponse::message(400, QStringLiteral("Give a collection and a list of records"));
    QJsonArray ids;
    // All records are checked before the first is stored, so a bad one in the middle leaves the
    // collection untouched.
    for (const QJsonValue &v : records.toArray()) {
        if (!v.isObject())
            return HttpResponse::message(400, QStringLiteral("Every record must be an object"));
    }
    for (const QJsonValue &v : records.toArray())
        ids.append(m_store->insert(collection, v.toObject()).value(QStringLiteral("_id")));
    return ok(QJsonObject{{QStringLiteral("ids"), ids}});
}

// Routes a control request by its exact method and path. `api` is the API's own listener, which
// the up, down and status controls act on or report.
HttpResponse Controls::handle(const HttpRequest &request, HttpEndpoint &api)
{
    const QString path = request.path;
    const QByteArray &m = request.method;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &err);
    if (!request.body.trimmed().isEmpty() && err.error != QJsonParseError::NoError)
        return HttpResponse::message(400, QStringLiteral("Malformed JSON body"));
    // A body that is blank or not an object gives an empty object here, and each control then sees
    // its fields as missing.
    const QJsonObject body = doc.object();

    if (m == "POST" && path == QLatin1String("/__sandbox/down")) {
        // This request came in on the control listener, which stays open, so the API can be
        // brought back through it.
        api.close();
        return ok();
    }
    if (m == "POST" && path == QLatin1String("/__sandbox/up")) {
        if (!api.reopen())
            return HttpResponse::message(500, QStringLiteral("Cannot listen again: ") + api.errorString());
        return ok(QJsonObject{{QStringLiteral("port"), int(api.port())}});
    }
    if (m == "POST" && path == QLatin1String("/__sandbox/delay"))
        return setDelay(body);
    if (m == "POST" && path == QLatin1String("/__sandbox/fail-next"))
        return failNext(body);
    if (m == "POST" && path == QLatin1String("/__sandbox/drop-next"))
        return dropNext(body);
    if (m == "POST" && path == QLatin1String("/__sandbox/reset")) {
        reset();
        return ok();
    }
    if (m == "GET" && path == QLatin1String("/__sandbox/log"))
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("requests"), m_log}});
    if ((m == "POST" && path == QLatin1String("/__sandbox/log/clear")) ||
        (m == "DELETE" && path == QLatin1String("/__sandbox/log"))) {
        m_log = QJsonArray();
        return ok();
    }
    // Without a store this test fails and the request falls through to the 404 at the end.
    if (m == "POST" && path == QLatin1String("/__sandbox/payment-provider/mark-paid") && m_store) {
        if (!PaymentProvider(*m_store).markPaid(body.value(QStringLiteral("reference")).toString()))
            return HttpResponse::message(404, QStringLiteral("Unknown payment reference"));
        return ok();
    }
    if (m == "POST" && path == QLatin1String("/__sandbox/records") && m_store)
        return insertRecords(body);
    if (m == "GET" && path == QLatin1String("/__sandbox/status"))
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("apiListening"), api.isListening()},
                                                   {QStringLiteral("apiPort"), int(api.port())}});
    return HttpResponse::message(404, QStringLiteral("Unknown control ") + QString::fromLatin1(m) + ' ' + path);
}

} // namespace korvex::sandbox
