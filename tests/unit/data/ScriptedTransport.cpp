/*
 * Stands in for the network in tests: send() records each call, asks the test's handler for the
 * result, and returns it after an optional delay. Handlers build results with ok(), http() and
 * network(), which go through the wire helpers.
 */
#include "ScriptedTransport.h"

#include "data/HttpWire.h"

#include <QJsonDocument>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace korvex::test {

using namespace Qt::Literals::StringLiterals;

// Matches request.url exactly, not the full URL, and returns copies in sending order.
QList<ScriptedTransport::Call> ScriptedTransport::callsTo(const QString &path) const
{
    QList<Call> out;
    for (const Call &c : m_calls) {
        if (c.request.url == path)
            out.append(c);
    }
    return out;
}

QCoro::Task<ApiResult> ScriptedTransport::send(ApiRequest request, QString fullUrl, int timeoutMs)
{
    Call call{request, fullUrl, timeoutMs};
    m_calls.append(call);
    // The result is fixed before the wait, so a handler replaced meanwhile affects only later
    // calls. Without a handler, every request fails as a network error.
    ApiResult result = m_handler ? m_handler(call) : network(call);
    const int delay = m_delayMs;
    if (delay > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
    co_return result;
}

ApiResult ScriptedTransport::ok(const Call &call, const QJsonValue &body, int status)
{
    // A string is sent raw, without JSON quotes, so a test can send a body that is not JSON.
    const QByteArray text = body.isString() ? body.toString().toUtf8() : json::stringify(body).toUtf8();
    return wire::finish(call.request, status, u"OK"_s, {{"Content-Type", "application/json"}}, text);
}

ApiResult ScriptedTransport::http(const Call &call, int status, const QJsonValue &body)
{
    const QByteArray text = body.isNull() ? QByteArray() : json::stringify(body).toUtf8();
    return wire::finish(call.request, status, u"Error"_s, {{"Content-Type", "application/json"}}, text);
}

ApiResult ScriptedTransport::network(const Call &call)
{
    return wire::networkError(call.request, u"Network Error"_s, u"ERR_NETWORK"_s);
}

} // namespace korvex::test
