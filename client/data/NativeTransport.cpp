/*
 * Hands one API request to the host's fetch and lets HttpExchange turn the outcome into an
 * ApiResult. A missing host or an invalid URL ends the call before any fetch, with a network error
 * result.
 */
#include "NativeTransport.h"

#include "HttpExchange.h"
#include "HttpWire.h"

#include "host/Host.h"
#include "host/NativeHttp.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

NativeTransport::NativeTransport(Host *host) : m_host(host)
{
}

QCoro::Task<ApiResult> NativeTransport::send(ApiRequest request, QString fullUrl, int timeoutMs)
{
    // The QPointer becomes null when the host is destroyed, so a transport that outlives its host
    // answers with an error.
    if (!m_host)
        co_return wire::networkError(request, u"Network Error"_s, u"ERR_NETWORK"_s);
    const wire::Outgoing out = wire::prepare(request);
    NativeHttpRequest native;
    native.method = out.method;
    native.url = QUrl(fullUrl, QUrl::StrictMode);
    native.headers = out.headers;
    native.body = out.body;
    if (!native.url.isValid())
        co_return wire::networkError(request, u"Invalid URL"_s, u"ERR_NETWORK"_s);
    co_return co_await HttpExchange::await(m_host->fetch(native), request, timeoutMs, u"ERR_NETWORK"_s);
}

} // namespace korvex
