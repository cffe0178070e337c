#pragma once

#include "Transport.h"

#include <memory>

namespace korvex {

class NativeHttp;

// Requests straight through QNetworkAccessManager, for running without the host (tests, tools).
// Same wire rules as the native transport; a timeout fails with code "ECONNABORTED".
class QtTransport : public Transport {
public:
    QtTransport();
    ~QtTransport() override;
    QCoro::Task<ApiResult> send(ApiRequest request, QString fullUrl, int timeoutMs) override;

private:
    std::unique_ptr<NativeHttp> m_http;
};

} // namespace korvex
