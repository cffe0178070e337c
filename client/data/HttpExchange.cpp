#include "HttpExchange.h"

#include "HttpWire.h"

#include "host/NativeHttp.h"

#include <QJsonObject>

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
                for (const auto &[name, value] : headers) {
                    bool ok = false;
                    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 &&
                        value.trimmed().toLongLong(&ok) > kMaxBodyBytes && ok) {
                        m_tooLarge = true;
                        stop();
                        return;
                    }
                }
                if (m_timeoutMs > 0) {
                    m_sinceHead.start();
                    m_sinceBytes.start();
                    m_pace.start(kPaceCheckMs);
                }
            });
    connect(c, &NativeHttpCall::bodyChunk, this, &HttpExchange::onChunk);
    connect(c, &NativeHttpCall::finished, this, [this] {
        m_timer.stop();
        m_pace.stop();
        m_finished = true;
        signalDone();
    });
    connect(c, &NativeHttpCall::failed, this, &HttpExchange::onFailed);
    if (timeoutMs > 0) {
        m_timer.setSingleShot(true);
        // A coarse timer may fire up to 5 % early: 15 s would end at 14.25 s.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_started || m_finished)
                return;
            m_timedOut = true;
            m_call->cancel();
        });
        m_timer.start(timeoutMs);
        connect(&m_pace, &QTimer::timeout, this, &HttpExchange::checkPace);
    }
}

void HttpExchange::onChunk(const QByteArray &chunk)
{
    // Late chunks are dropped, so a body cleared at the limit does not grow again.
    if (m_tooLarge || m_finished)
        return;
    if (m_body.size() + chunk.size() > kMaxBodyBytes) {
        // Nothing of it is kept: an answer cut at the limit is not the answer.
        m_tooLarge = true;
        m_body.clear();
        m_body.squeeze();
        stop();
        return;
    }
    m_body += chunk;
    // An empty chunk is no progress and must not reset the silence clock.
    if (!chunk.isEmpty())
        m_sinceBytes.restart();
}

void HttpExchange::checkPace()
{
    if (m_finished || !m_started)
        return;
    // The allowance grows with what has arrived: with a 15,000 ms timeout it starts at 30,000 ms,
    // and each kMinBytesPerSecond bytes received add 1,000 ms. Separately, silence longer than one
    // timeout ends the call even when allowance is left.
    const qint64 allowedMs = 2 * qint64(m_timeoutMs) + m_body.size() * 1000 / kMinBytesPerSecond;
    if (m_sinceHead.elapsed() <= allowedMs && m_sinceBytes.elapsed() <= m_timeoutMs)
        return;
    m_timedOut = true;
    m_call->cancel();
}

// Ends the call early; its failure signal reports the reason recorded before.
void HttpExchange::stop()
{
    const bool tooLarge = m_tooLarge;
    m_call->cancel();
    m_tooLarge = tooLarge;
}

HttpExchange::~HttpExchange() = default;

void HttpExchange::onFailed(const QString &message)
{
    m_timer.stop();
    m_pace.stop();
    m_finished = true;
    m_started = false; // an answer cut off mid-body is no answer
    m_failure = message;
    signalDone();
}

// Told once, from the event loop: the waiting coroutine then destroys this exchange and its call,
// which must not happen inside the call's own signal.
void HttpExchange::signalDone()
{
    // A call may report its end more than once, and a single done() is enough to wake the waiter.
    if (m_doneSignalled)
        return;
    m_doneSignalled = true;
    QTimer::singleShot(0, this, [this] { Q_EMIT done(); });
}

QCoro::Task<ApiResult> HttpExchange::await(std::unique_ptr<NativeHttpCall> call, ApiRequest request, int timeoutMs,
                                           QString timeoutCode)
{
    const bool alreadyDone = call->isDone();
    HttpExchange exchange(std::move(call), timeoutMs);
    if (alreadyDone)
        co_return wire::networkError(request, u"Network Error"_s, u"ERR_NETWORK"_s);
    co_await qCoro(&exchange, &HttpExchange::done);
    if (exchange.m_tooLarge) {
        // An answer told as refused by the service, so no offline copy stands in for it and the
        // screen says why.
        ApiResponse response;
        response.status = exchange.m_status;
        response.statusText = exchange.m_statusText;
        response.config = request;
        response.data = QJsonObject{{u"message"_s, u"The service sent an answer too large for this app to read (over %1 MB)"_s.arg(kMaxBodyBytes / (1024 * 1024))}};
        ApiError e;
        e.message = json::member(response.data, u"message"_s).toString();
        e.code = u"ERR_BAD_RESPONSE"_s;
        e.config = request;
        e.response = std::move(response);
        co_return e;
    }
    if (exchange.m_timedOut) {
        ApiError e = wire::networkError(request, u"timeout of %1ms exceeded"_s.arg(exchange.m_timeoutMs), timeoutCode);
        e.timedOut = true;
        co_return e;
    }
    if (!exchange.m_started) {
        ApiError e = wire::networkError(request, exchange.m_failure, u"ERR_NETWORK"_s);
        e.redirected = exchange.m_call->redirectRefused();
        co_return e;
    }
    co_return wire::finish(request, exchange.m_status, exchange.m_statusText, exchange.m_headers, exchange.m_body);
}

} // namespace korvex
