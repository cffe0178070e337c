#include "HttpExchange.h"

#include "HttpWire.h"

#include "host/NativeHttp.h"

#include <qcoro/qcorosignal.h>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

HttpExchange::HttpExchange(std::unique_ptr<NativeHttpCall> call, int timeoutMs)
    : m_call(std::move(call)), m_timeoutMs(timeoutMs)
{
    NativeHttpCall *c = m_call.get();
    connect(c, &NativeHttpCall::responseStarted, this,
            [this](int status, const QString &statusText, const QUrl &, const HeaderList &headers) {
                m_timer.stop();
                m_started = true;
                m_status = status;
                m_statusText = statusText;
                m_headers = headers;
            });
    connect(c, &NativeHttpCall::bodyChunk, this, [this](const QByteArray &chunk) { m_body += chunk; });
    connect(c, &NativeHttpCall::finished, this, [this] {
        m_timer.stop();
        m_finished = true;
        Q_EMIT done();
    });
    connect(c, &NativeHttpCall::failed, this, &HttpExchange::onFailed);
    if (timeoutMs > 0) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_started || m_finished)
                return;
            m_timedOut = true;
            m_call->cancel();
        });
        m_timer.start(timeoutMs);
    }
}

HttpExchange::~HttpExchange() = default;

void HttpExchange::onFailed(const QString &message)
{
    m_timer.stop();
    m_finished = true;
    m_started = false; // an answer cut off mid-body is no answer
    m_failure = message;
    Q_EMIT done();
}

QCoro::Task<ApiResult> HttpExchange::await(std::unique_ptr<NativeHttpCall> call, ApiRequest request, int timeoutMs,
                                           QString timeoutCode)
{
    const bool alreadyDone = call->isDone();
    HttpExchange exchange(std::move(call), timeoutMs);
    if (alreadyDone)
        co_return wire::networkError(request, u"Network Error"_s, u"ERR_NETWORK"_s);
    co_await qCoro(&exchange, &HttpExchange::done);
    if (exchange.m_timedOut)
        co_return wire::networkError(request, u"timeout of %1ms exceeded"_s.arg(exchange.m_timeoutMs), timeoutCode);
    if (!exchange.m_started)
        co_return wire::networkError(request, exchange.m_failure, u"ERR_NETWORK"_s);
    co_return wire::finish(request, exchange.m_status, exchange.m_statusText, exchange.m_headers, exchange.m_body);
}

} // namespace korvex
