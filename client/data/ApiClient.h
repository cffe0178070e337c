#pragma once

#include "ApiTypes.h"
#include "Wakeup.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace korvex {

class OfflineCache;
class SchoolStore;
class SessionStore;
class Transport;

// Options of one call; params keep their order (it shapes the address and the cache key).
struct RequestOptions {
    OrderedRecord params;
    HeaderPairs headers;
    std::optional<int> timeoutMs;
    // The answer is neither read from nor stored in the offline cache (see ApiRequest::bypassCache).
    bool bypassCache = false;
};

// The one road to the service. Two instances exist over the same base address:
// - apiClient (15,000 ms): bearer token, one shared token renewal through plainClient, offline-mode
//   switching, GET caching and offline answers from the cache;
// - plainClient (10,000 ms): none of that; the renewal request and the connectivity probe.
// An instance intercepts when it was handed a session store (setSessionStore).
class ApiClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kApiTimeoutMs = 15000;
    static constexpr int kPlainTimeoutMs = 10000;
    static inline const QString kRefreshPath = QStringLiteral("/staff/refresh-access-token");
    static inline const QString kUploadPath = QStringLiteral("/upload/single");
    static inline const QString kIdempotencyHeader = QStringLiteral("Idempotency-Key");

    ApiClient(Transport *transport, QString baseUrl, int timeoutMs, QObject *parent = nullptr);
    ~ApiClient() override;

    // Wiring of apiClient (plainClient gets none of these). Not owned.
    void setSessionStore(SessionStore *session);
    void setSchoolStore(SchoolStore *school);
    void setOfflineCache(OfflineCache *cache);
    void setRenewalClient(ApiClient *plain);

    QCoro::Task<ApiResult> get(QString path, RequestOptions options = {});
    QCoro::Task<ApiResult> del(QString path, RequestOptions options = {});
    QCoro::Task<ApiResult> post(QString path, RequestBody body, RequestOptions options = {});
    QCoro::Task<ApiResult> put(QString path, RequestBody body, RequestOptions options = {});
    QCoro::Task<ApiResult> patch(QString path, RequestBody body, RequestOptions options = {});
    QCoro::Task<ApiResult> request(ApiRequest request);

    // POST /upload/single with one part named "file"; the answer carries the stored file's address.
    QCoro::Task<ApiResult> upload(QString fileName, QByteArray content, QString contentType);

    // Advances when the offline cache is cleared (sign-out); an answer read under an older
    // generation belongs to a session whose data is gone and is not stored.
    quint64 cacheGeneration() const;
    // Stores an answer for a GET as if it had just come for (path, params); nothing when the
    // generation moved on or there is no cache.
    void storeOffline(const QString &path, const OrderedRecord &params, const QJsonValue &body, quint64 generation);

    // The offline copy of a record a write just changed, so that it never shows the record as it was
    // before. readPath is the record's read with its query ("/attendance/register?classId=…&date=…").
    // Every answer this computer holds for that read (under whatever order and types its screen gave
    // the parameters) is replaced by `answer`, the record as the write's answer gave it in the read's
    // own shape; rereadOffline reads again from the service the answers held for it. With no cache,
    // nothing to do.
    void keepOffline(const QString &readPath, const QJsonValue &answer);
    QCoro::Task<void> rereadOffline(QString readPath);

    const QString &baseUrl() const { return m_baseUrl; }
    int timeoutMs() const { return m_timeoutMs; }
    // Renewal requests sent so far (diagnostics and tests).
    int renewalCount() const { return m_renewalCount; }

private:
    struct Renewal {
        bool done = false;
        bool answer = false;
        quint64 session = 0;
    };
    bool intercepts() const;
    bool isExpectedKind(const ApiRequest &request, const QJsonValue &data) const;
    quint64 sessionSerial() const;
    QCoro::Task<ApiResult> sendOnce(ApiRequest request);
    QCoro::Task<ApiResult> sendFor(ApiRequest request, quint64 session);
    QCoro::Task<ApiResult> handleFailure(ApiRequest request, ApiError failure, quint64 session);
    QCoro::Task<bool> renew(quint64 session);
    QCoro::Task<bool> renewOnce(quint64 session);
    std::optional<ApiResponse> offlineAnswer(const ApiRequest &request) const;
    // The parameters of every held answer of readPath's request; when none is held and withQueryOwn,
    // the query's own.
    QList<OrderedRecord> heldReadsOf(const QString &path, const QList<QPair<QString, QString>> &query,
                                     bool withQueryOwn) const;
    void setOffline(bool offline);

    Transport *m_transport;
    QString m_baseUrl;
    int m_timeoutMs;
    QPointer<SessionStore> m_session;
    QPointer<SchoolStore> m_school;
    QPointer<OfflineCache> m_cache;
    QPointer<ApiClient> m_renewalClient;
    std::shared_ptr<Renewal> m_renewal; // the renewal under way, shared by every 401 meanwhile
    Wakeup m_renewalWakeup;
    int m_renewalCount = 0;
};

} // namespace korvex
