/*
 * Registers one public route, GET /test, by which a client can tell that the server answers; the
 * reply carries a fixed "ok" and the current UTC time and does not touch the store.
 */
#include "Routes.h"

#include "core/Reply.h"
#include "core/Router.h"
#include "core/Services.h"

#include <QDateTime>

namespace korvex::sandbox {

void addSystemRoutes(Router &router, Services &)
{
    // The connectivity probe: cheap, public, always the same shape.
    router.add(
        "GET", "/test",
        [](ApiContext &) {
            return reply::data(
                QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")},
                            {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}},
                QStringLiteral("API is running"));
        },
        Access::Public);
}

} // namespace korvex::sandbox
