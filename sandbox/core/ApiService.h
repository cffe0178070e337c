#pragma once

#include "Router.h"
#include "Services.h"
#include "http/HttpEndpoint.h"

namespace korvex::sandbox {

class Controls;

// The API's request pipeline: test controls, size and syntax checks, sign-in and role checks,
// Idempotency-Key replays, then the route.
class ApiService {
public:
    ApiService(Services services, Controls *controls);

    Router &router() { return m_router; }
    void handle(const HttpExchange &exchange);

    static constexpr qint64 kMaxBody = 10 * 1024 * 1024;
    static constexpr qint64 kIdempotencyWindowMs = 24LL * 3600 * 1000;

private:
    void process(const HttpExchange &exchange, const QString &apiPath);
    HttpResponse dispatch(const HttpRequest &request, const QString &apiPath);
    HttpResponse dispatchOnce(const HttpRequest &request, const QString &apiPath, const QJsonObject &staff);
    HttpResponse authenticate(const HttpRequest &request, QJsonObject *staff) const;

    Services m_services;
    Controls *m_controls;
    Router m_router;
};

} // namespace korvex::sandbox
