#include "ApiClient.h"

#include "AnswerShapes.h"
#include "ApiAddress.h"
#include "OfflineCache.h"
#include "SchoolStore.h"
#include "SessionStore.h"
#include "Transport.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

bool isGet(const ApiRequest &r)
{
    return r.method.isEmpty() || r.method.compare(u"GET"_s, Qt::CaseInsensitive) == 0;
}

QString tokenText(const QJsonValue &v)
{
    return v.isString() ? v.toString() : json::toText(v);
}

} // namespace

ApiClient::ApiClient(Transport *transport, QString baseUrl, int timeoutMs, QObject *parent)
    : QObject(parent), m_transport(transport), m_baseUrl(std::move(baseUrl)), m_timeoutMs(timeoutMs)
{
}

ApiClient::~ApiClient() = default;

void ApiClient::setSessionStore(SessionStore *session)
{
    m_session = session;
}

void ApiClient::setSchoolStore(SchoolStore *school)
{
    m_school = school;
}

void ApiClient::setOfflineCache(OfflineCache *cache)
{
    m_cache = cache;
}

void ApiClient::setRenewalClient(ApiClient *plain)
{
    m_renewalClient = plain;
}

quint64 ApiClient::cacheGeneration() const
{
    return m_cache ? m_cache->generation() : 0;
}

void ApiClient::storeOffline(const QString &path, const OrderedRecord &params, const QJsonValue &body,
                             quint64 generation)
{
    if (m_cache && !path.isEmpty() && m_cache->generation() == generation)
        m_cache->put(OfflineCache::keyFor(path, params), body, path);
}

namespace {

struct ReadPath {
    QString path;
    QList<QPair<QString, QString>> query; // decoded, in order
};

ReadPath splitRead(const QString &readPath)
{
    const qsizetype q = readPath.indexOf(u'?');
    if (q < 0)
        return {readPath, {}};
    return {readPath.left(q), QUrlQuery(readPath.mid(q + 1)).queryItems(QUrl::FullyDecoded)};
}

} // namespace

QList<OrderedRecord> ApiClient::heldReadsOf(const QString &path, const QList<QPair<QString, QString>> &query,
                                            bool withQueryOwn) const
{
    QList<OrderedRecord> reads;
    const QString prefix = path + u':';
    for (const QString &key : m_cache->keys()) {
        if (!key.startsWith(prefix))
            continue;
        const QString text = key.mid(prefix.size());
        const QJsonObject held = QJsonDocument::fromJson(text.toUtf8()).object();
        if (held.size() != query.size())
            continue;
        // The same request when every parameter says the same as text: a screen may have given
        // a number where the read's query can only hold its digits.
        QList<QPair<qsizetype, QPair<QString, QJsonValue>>> placed;
        for (const auto &[name, value] : query) {
            const QJsonValue v = held.value(name);
            if (v.isUndefined() || (v.isString() ? v.toString() : json::toText(v)) != value)
                break;
            placed.append({text.indexOf(json::stringify(QJsonValue(name)) + u':'), {name, v}});
        }
        if (placed.size() != query.size())
            continue;
        // The key's own order, so that the answer goes back under the very same key.
        std::sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        OrderedRecord params;
        for (const auto &p : std::as_const(placed))
            params.append(p.second);
        if (OfflineCache::keyFor(path, params) == key)
            reads.append(params);
    }
    if (reads.isEmpty() && withQueryOwn) {
        OrderedRecord params;
        for (const auto &[name, value] : query)
            params.append({name, value});
        reads.append(params);
    }
    return reads;
}

void ApiClient::keepOffline(const QString &readPath, const QJsonValue &answer)
{
    if (!m_cache || readPath.isEmpty())
        return;
    const ReadPath read = splitRead(readPath);
    if (!answershapes::fits(read.path, answer))
        return;
    for (const OrderedRecord &params : heldReadsOf(read.path, read.query, true))
        m_cache->put(OfflineCache::keyFor(read.path, params), answer, read.path);
}

QCoro::Task<void> ApiClient::rereadOffline(QString readPath)
{
    if (!m_cache || readPath.isEmpty())
        co_return;
    QPointer<ApiClient> self(this);
    const ReadPath read = splitRead(readPath);
    // Only what this computer holds: a record never read here has no old copy to show.
    for (const OrderedRecord &params : heldReadsOf(read.path, read.query, false)) {
        RequestOptions options;
        options.params = params;
        // Stored by the usual road of a read; a failure leaves the held copy as it was.
        const ApiResult answer = co_await get(read.path, options);
        if (!self)
            co_return;
        Q_UNUSED(answer);
    }
}

bool ApiClient::intercepts() const
{
    return !m_session.isNull();
}

namespace {
// The request description the convenience calls share; only the method and the body differ.
ApiRequest describe(QString method, QString path, std::optional<RequestBody> body, RequestOptions options)
{
    ApiRequest r;
    r.url = std::move(path);
    r.method = std::move(method);
    r.data = std::move(body);
    r.params = std::move(options.params);
    r.headers = std::move(options.headers);
    r.timeoutMs = options.timeoutMs;
    r.bypassCache = options.bypassCache;
    return r;
}
} // namespace

QCoro::Task<ApiResult> ApiClient::get(QString path, RequestOptions options)
{
    return request(describe(u"GET"_s, std::move(path), std::nullopt, std::move(options)));
}

QCoro::Task<ApiResult> ApiClient::del(QString path, RequestOptions options)
{
    return request(describe(u"DELETE"_s, std::move(path), std::nullopt, std::move(options)));
}

QCoro::Task<ApiResult> ApiClient::post(QString path, RequestBody body, RequestOptions options)
{
    return request(describe(u"POST"_s, std::move(path), std::move(body), std::move(options)));
}

QCoro::Task<ApiResult> ApiClient::put(QString path, RequestBody body, RequestOptions options)
{
    return request(describe(u"PUT"_s, std::move(path), std::move(body), std::move(options)));
}

QCoro::Task<ApiResult> ApiClient::patch(QString path, RequestBody body, RequestOptions options)
{
    return request(describe(u"PATCH"_s, std::move(path), std::move(body), std::move(options)));
}

QCoro::Task<ApiResult> ApiClient::upload(QString fileName, QByteArray content, QString contentType)
{
    MultipartForm form;
    MultipartPart part;
    part.name = u"file"_s;
    part.fileName = std::move(fileName);
    part.contentType = std::move(contentType);
    part.data = std::move(content);
    form.parts.append(std::move(part));
    ApiRequest r;
    r.url = kUploadPath;
    r.method = u"POST"_s;
    r.data = std::move(form);
    r.setHeader(u"Content-Type"_s, u"multipart/form-data"_s);
    co_return co_await request(std::move(r));
}

QCoro::Task<ApiResult> ApiClient::sendOnce(ApiRequest r)
{
    if (r.method.isEmpty())
        r.method = u"GET"_s;
    r.method = r.method.toUpper();
    if (r.header(u"Content-Type"_s).isEmpty())
        r.setHeader(u"Content-Type"_s, u"application/json"_s);
    // The HTTP layer sends a request again, once, when its connection closes before any answer. A
    // write therefore always carries a key made before that first attempt, so the service applies
    // it once; queued writes bring their own.
    if (r.method != u"GET"_s && r.method != u"HEAD"_s && r.header(kIdempotencyHeader).isEmpty())
        r.setHeader(kIdempotencyHeader, QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString address = address::build(m_baseUrl, r.url, r.params);
    const int timeout = r.timeoutMs.value_or(m_timeoutMs);
    co_return co_await m_transport->send(std::move(r), address, timeout);
}

namespace {
// What a request of an ended session gets: no answer. It is told as a lost answer so that a write
// is kept (under its owner and its Idempotency-Key) rather than reported as refused.
ApiError sessionEnded(const ApiRequest &r)
{
    ApiError e;
    e.message = u"The session that sent this request has ended"_s;
    e.code = u"ERR_CANCELED"_s;
    e.config = r;
    return e;
}
} // namespace

quint64 ApiClient::sessionSerial() const
{
    return m_session ? m_session->sessionSerial() : 0;
}

QCoro::Task<ApiResult> ApiClient::request(ApiRequest r)
{
    if (!intercepts())
        co_return co_await sendOnce(std::move(r));
    const quint64 session = sessionSerial();
    ApiResult result = co_await sendFor(std::move(r), session);
    co_return result;
}

QCoro::Task<ApiResult> ApiClient::sendFor(ApiRequest r, quint64 session)
{
    QPointer<ApiClient> self(this);
    if (session != sessionSerial())
        co_return sessionEnded(r);

    if (const std::optional<QString> token = m_session->accessToken();
        token && !token->isEmpty() && !address::isPublicPath(r.url))
        r.setHeader(u"Authorization"_s, u"Bearer "_s + *token);

    const quint64 cacheGeneration = m_cache ? m_cache->generation() : 0;
    ApiResult result = co_await sendOnce(r);
    // An answer for a session that ended meanwhile is nobody's: not cached, not renewed, not shown.
    if (!self || session != sessionSerial())
        co_return sessionEnded(r);
    if (!result.ok())
        co_return co_await handleFailure(std::move(r), std::move(result.error()), session);
    // An answer that is not what its screen reads is refused before it is stored or shown.
    if (isGet(r) && (!isExpectedKind(r, result.response().data) || !answershapes::fits(r.url, result.response().data)))
        co_return unreadableAnswer(result.response());

    setOffline(false);
    // An answer that arrives after sign-out cleared the cache is not stored: it would put the
    // signed-out user's data back on the computer.
    if (isGet(r) && !r.url.isEmpty() && !r.bypassCache && m_cache && m_cache->generation() == cacheGeneration)
        m_cache->put(OfflineCache::keyFor(r.url, r.params), result.response().data, r.url);
    co_return result;
}

// A read answers a record or a list. When the computer holds an answer to the same request, the
// new one must be of the same kind: a list where a record was (or the reverse) is not this
// request's answer, and it must not replace the good copy.
bool ApiClient::isExpectedKind(const ApiRequest &r, const QJsonValue &data) const
{
    // An empty body is no answer to a read.
    if (data.isUndefined() || (data.isString() && data.toString().trimmed().isEmpty()))
        return false;
    if (!m_cache || r.url.isEmpty() || r.bypassCache)
        return true;
    // The held answer's type is known without reading its body from the disk.
    const std::optional<QJsonValue::Type> held = m_cache->typeOf(OfflineCache::keyFor(r.url, r.params));
    const auto kind = [](QJsonValue::Type t) { return t == QJsonValue::Object ? 1 : t == QJsonValue::Array ? 2 : 0; };
    return !held || kind(*held) == kind(data.type());
}

QCoro::Task<ApiResult> ApiClient::handleFailure(ApiRequest r, ApiError failure, quint64 session)
{
    QPointer<ApiClient> self(this);
    if (failure.response && failure.response->status == 401 && !address::isPublicPath(r.url) && !r.replayed) {
        r.replayed = true;
        const bool renewed = co_await renew(session);
        // A refused renewal ends the session: the caller learns of the refusal it met.
        if (!self || session != sessionSerial())
            co_return renewed ? ApiResult(sessionEnded(r)) : ApiResult(std::move(failure));
        if (renewed) {
            // The replay starts from the top so it gets the fresh token and the usual handling;
            // the replayed mark keeps it from renewing a second time.
            co_return co_await sendFor(std::move(r), session);
        }
    }
    if (failure.isNetworkFailure()) {
        // Sent to another address, the service was reached: that is not the computer being offline.
        if (!failure.redirected)
            setOffline(true);
        if (isGet(r) && !r.url.isEmpty() && !r.bypassCache) {
            if (std::optional<ApiResponse> answer = offlineAnswer(r))
                co_return std::move(*answer);
        }
    }
    co_return failure;
}

std::optional<ApiResponse> ApiClient::offlineAnswer(const ApiRequest &r) const
{
    if (!m_cache)
        return std::nullopt;
    bool approximate = false;
    std::optional<CachedResponse> hit = m_cache->getExact(OfflineCache::keyFor(r.url, r.params));
    if (!hit) {
        hit = m_cache->getLatestForEndpoint(r.url);
        approximate = true;
    }
    // A copy kept before answers were checked, or under another request of the endpoint, is served
    // only when it is what the screen reads.
    if (!hit || !answershapes::fits(r.url, hit->data))
        return std::nullopt;
    qInfo().noquote() << u"[apiClient] Offline Fallback: Serving cached data for %1 (cached at %2)"_s.arg(
        r.url, hit->cachedAt);
    ApiResponse response;
    if (hit->data.isArray() || hit->data.isString() || hit->data.isDouble() || hit->data.isBool()) {
        // Lists come back bare; a scalar body has no members to carry the marks.
        response.data = hit->data;
    } else {
        QJsonObject marked = hit->data.toObject();
        marked.insert(u"_fromOfflineCache"_s, true);
        marked.insert(u"_offlineApproximate"_s, approximate);
        marked.insert(u"_cachedAt"_s, hit->cachedAt);
        response.data = marked;
    }
    response.status = 200;
    response.statusText = u"OK (Offline Cache)"_s;
    response.config = r;
    response.markFromOfflineCache(approximate, hit->cachedAt);
    return response;
}

void ApiClient::setOffline(bool offline)
{
    if (m_school && m_school->isOfflineMode() != offline)
        m_school->setOfflineMode(offline);
}

QCoro::Task<bool> ApiClient::renew(quint64 session)
{
    // A renewal under way for another session is not this one's.
    if (m_renewal && m_renewal->session == session) {
        const std::shared_ptr<Renewal> shared = m_renewal;
        while (!shared->done)
            co_await m_renewalWakeup.wait();
        co_return shared->answer;
    }
    const auto renewal = std::make_shared<Renewal>();
    renewal->session = session;
    m_renewal = renewal;
    QPointer<ApiClient> self(this);
    const bool answer = co_await renewOnce(session);
    if (!self)
        co_return false;
    renewal->answer = answer;
    renewal->done = true;
    // Forgotten whatever the answer, so that the next 401 starts a new renewal.
    if (m_renewal == renewal)
        m_renewal.reset();
    m_renewalWakeup.wakeAll();
    co_return answer;
}

QCoro::Task<bool> ApiClient::renewOnce(quint64 session)
{
    QPointer<ApiClient> self(this);
    const std::optional<QString> refresh = m_session ? m_session->refreshToken() : std::nullopt;
    if (!refresh || refresh->isEmpty() || !m_renewalClient)
        co_return false;
    ++m_renewalCount;
    ApiRequest r;
    r.url = kRefreshPath;
    r.method = u"GET"_s;
    r.setHeader(u"Authorization"_s, u"Bearer "_s + *refresh);
    const ApiResult result = co_await m_renewalClient->request(std::move(r));
    // The user this renewal was for has gone: their tokens must not reach whoever is signed in now,
    // and their refusal must not sign that user out.
    if (!self || !m_session || session != sessionSerial())
        co_return false;
    if (!result.ok()) {
        // Signed out without being asked: what this user queued stays for their next sign-in.
        if (result.error().status() == 401)
            m_session->endSession();
        co_return false;
    }
    const QJsonValue p = json::payload(result.response().data);
    const QJsonValue token = json::member(p, u"token"_s);
    const QJsonValue accessToken = json::member(p, u"accessToken"_s);
    if (!json::truthy(token) && !json::truthy(accessToken))
        co_return false;
    const QString newAccess = tokenText(json::truthy(token) ? token : accessToken);
    const QJsonValue rt1 = json::member(p, u"refresh_token"_s);
    const QJsonValue rt2 = json::member(p, u"refreshToken"_s);
    const QString newRefresh = json::truthy(rt1) ? tokenText(rt1) : json::truthy(rt2) ? tokenText(rt2) : *refresh;
    if (m_session)
        m_session->setTokens(newAccess, newRefresh);
    co_return true;
}

} // namespace korvex
