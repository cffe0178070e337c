#pragma once

#include "Transport.h"

#include <QPointer>

namespace korvex {

class Host;

// Requests through the host's native HTTP facility.
class NativeTransport : public Transport {
public:
    explicit NativeTransport(Host *host);
    QCoro::Task<ApiResult> send(ApiRequest request, QString fullUrl, int timeoutMs) override;

private:
    QPointer<Host> m_host;
};

} // namespace korvex
