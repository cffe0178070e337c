#pragma once

#include "data/ApiTypes.h"
#include "data/Transport.h"

#include <QList>
#include <QString>

#include <functional>

namespace korvex::test {

// A transport whose answers a test writes, for what a real service cannot stage (two 401s at the
// same instant, a renewal answered 500). The answer is decided when the request is sent and
// delivered after a short delay, so concurrent requests really overlap.
class ScriptedTransport : public Transport {
public:
    struct Call {
        ApiRequest request;
        QString url;
        int timeoutMs = 0;
    };
    using Handler = std::function<ApiResult(const Call &)>;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setDelayMs(int ms) { m_delayMs = ms; }
    const QList<Call> &calls() const { return m_calls; }
    QList<Call> callsTo(const QString &path) const;
    void clearCalls() { m_calls.clear(); }

    QCoro::Task<ApiResult> send(ApiRequest request, QString fullUrl, int timeoutMs) override;

    // Answers for handlers.
    static ApiResult ok(const Call &call, const QJsonValue &body, int status = 200);
    static ApiResult http(const Call &call, int status, const QJsonValue &body = QJsonValue());
    static ApiResult network(const Call &call);

private:
    Handler m_handler;
    int m_delayMs = 5;
    QList<Call> m_calls;
};

} // namespace korvex::test
