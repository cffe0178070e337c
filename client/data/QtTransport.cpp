#include "QtTransport.h"

#include "HttpExchange.h"
#include "HttpWire.h"

#include "host/NativeHttp.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

// The host's HTTP class is a thin layer over QNetworkAccessManager; reusing it keeps both roads
// identical on the wire.
QtTransport::QtTransport() : m_http(std::make_unique<NativeHttp>())
{
}

QtTransport::~QtTransport() = default;

QCoro::Task<ApiResult> QtTransport::send(ApiRequest request, QString fullUrl, int timeoutMs)
{
    const wire::Outgoing out = wire::prepare(request);
    NativeHttpRequest native;
    native.method = out.method;
    native.url = QUrl(fullUrl, QUrl::StrictMode);
    native.headers = out.headers;
    native.body = out.body;
    if (!native.url.isValid())
        co_return wire::networkError(request, u"Invalid URL"_s, u"ERR_NETWORK"_s);
    co_return co_await HttpExchange::await(m_http->fetch(native), request, timeoutMs, u"ECONNABORTED"_s);
}

} // namespace korvex
