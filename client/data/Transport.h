#pragma once

#include "ApiTypes.h"

#include <qcoro/qcorotask.h>

namespace korvex {

// One HTTP exchange with the service. The API client composes the address and the headers; a
// transport puts them on the wire, decodes the answer and turns it into an ApiResponse (status
// 200-299) or an ApiError (an HTTP error with its response, or a failure without one).
class Transport {
public:
    virtual ~Transport() = default;

    // timeoutMs <= 0: no limit. The limit covers only the wait for the status line and headers;
    // a slow body is read to its end.
    virtual QCoro::Task<ApiResult> send(ApiRequest request, QString fullUrl, int timeoutMs) = 0;
};

} // namespace korvex
