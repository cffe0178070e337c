#pragma once

#include "Json.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <variant>

namespace korvex {

// One part of a multipart upload; uploads send a single part named "file".
struct MultipartPart {
    QString name;
    QString fileName;
    QString contentType;
    QByteArray data;
};
struct MultipartForm {
    QList<MultipartPart> parts;
};

// A request body: a JSON value (records are sent as JSON text), a text sent as it is, or a form.
using RequestBody = std::variant<QJsonValue, QString, MultipartForm>;

using HeaderPairs = QList<QPair<QString, QString>>;

// What a caller asks of the API client.
struct ApiRequest {
    QString url;                        // path below the API base ("/student"), or an absolute address
    QString method = QStringLiteral("GET");
    OrderedRecord params;               // query parameters, in this order
    std::optional<RequestBody> data;    // none: no body
    HeaderPairs headers;                // extra headers
    std::optional<int> timeoutMs;       // overrides the instance's timeout
    bool replayed = false;              // set once the request was replayed after a token renewal
    // Never read nor written to the offline cache: for checks whose cached answer would be a lie
    // (payments, subscription). Offline such a request fails as a network failure.
    bool bypassCache = false;

    QString header(const QString &name) const;            // case-insensitive; empty when absent
    void setHeader(const QString &name, const QString &value);  // replaces case-insensitively
};

struct ApiResponse {
    QJsonValue data;      // parsed JSON when the body is JSON, otherwise the body text
    int status = 0;
    QString statusText;
    HeaderPairs headers;  // lower-case names
    ApiRequest config;

    QString header(const QString &lowerName) const;

    // Where the answer came from. Lists come back bare, so these marks travel beside the body; an
    // object body also carries them as `_fromOfflineCache`, `_offlineApproximate` and `_cachedAt`.
    bool fromOfflineCache() const { return m_fromOfflineCache; }
    // Served offline from another request of the same endpoint: a stand-in, never this record.
    bool offlineApproximate() const { return m_offlineApproximate; }
    QString cachedAt() const { return m_cachedAt; }
    void markFromOfflineCache(bool approximate, QString cachedAt)
    {
        m_fromOfflineCache = true;
        m_offlineApproximate = approximate;
        m_cachedAt = std::move(cachedAt);
    }

private:
    bool m_fromOfflineCache = false;
    bool m_offlineApproximate = false;
    QString m_cachedAt;
};

struct ApiError {
    QString message;   // "Request failed with status code <status>", the transport's message, or "Network Error"
    QString code;      // "ERR_BAD_RESPONSE", "ERR_BAD_REQUEST", "ERR_NETWORK", "ECONNABORTED"
    std::optional<ApiResponse> response;
    ApiRequest config;

    // No answer came back: the test that all offline logic uses.
    bool isNetworkFailure() const
    {
        return !response || code == QLatin1String("ERR_NETWORK") || code == QLatin1String("ECONNABORTED");
    }
    int status() const { return response ? response->status : 0; }
    // Why no answer came, where that is known: the wait for it ran out, or the service sent the
    // request to another address, which is never followed. Both are still failures without an answer.
    bool timedOut = false;
    bool redirected = false;
    // The service's explanation: the `message` of the error body when it is a non-empty text.
    QString serviceMessage() const;
};

// An answer that came but is not what this API sends (an HTML page of a proxy or a Wi-Fi login,
// truncated JSON, a list where a record belongs). It carries its response, so it is not taken for
// an outage, and its `message` is the sentence screens show; it is never cached.
inline constexpr char kUnreadableCode[] = "ERR_UNREADABLE_ANSWER";
inline constexpr char kUnreadableMessage[] = "The service sent an answer this app cannot read";
ApiError unreadableAnswer(const ApiResponse &response);
bool isUnreadableAnswer(const ApiError &error);

// The outcome of one request: a response, or a failure.
class ApiResult {
public:
    ApiResult(ApiResponse r) : m_value(std::move(r)) {}
    ApiResult(ApiError e) : m_value(std::move(e)) {}
    bool ok() const { return std::holds_alternative<ApiResponse>(m_value); }
    explicit operator bool() const { return ok(); }
    const ApiResponse &response() const { return std::get<ApiResponse>(m_value); }
    ApiResponse &response() { return std::get<ApiResponse>(m_value); }
    const ApiError &error() const { return std::get<ApiError>(m_value); }
    ApiError &error() { return std::get<ApiError>(m_value); }

private:
    std::variant<ApiResponse, ApiError> m_value;
};

// An offline answer taken from another request's cache: harmless in a read-only list, never shown
// or saved as the record a form edits or a check verifies.
inline bool isApproximateAnswer(const ApiResult &r)
{
    return r.ok() && r.response().fromOfflineCache() && r.response().offlineApproximate();
}

} // namespace korvex
