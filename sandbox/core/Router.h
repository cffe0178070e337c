#pragma once

#include "http/HttpMessage.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <functional>

namespace korvex::sandbox {

class DocumentStore;

// What a route handler sees: the request, its parsed body, the path's `:name` segments and the
// signed-in staff member (empty on public routes).
struct ApiContext {
    const HttpRequest &request;
    QJsonValue body;
    QHash<QString, QString> params;
    QJsonObject staff;
    DocumentStore &store;

    QJsonObject bodyObject() const { return body.toObject(); }
    QString param(const QString &name) const { return params.value(name); }
    QString query(const QString &name) const { return request.queryValue(name); }
    QString role() const;     // staffType, lower case
    QString schoolId() const; // the signed-in staff member's school
    QString staffId() const { return staff.value(QStringLiteral("_id")).toString(); }
};

using RouteHandler = std::function<HttpResponse(ApiContext &)>;

enum class Access { Public, SignedIn };

struct Route {
    QByteArray method;
    QStringList segments; // "student", ":id"
    Access access = Access::SignedIn;
    QStringList roles; // empty: every signed-in role
    RouteHandler handler;
};

class Router {
public:
    Route &add(const QByteArray &method, const QString &pattern, RouteHandler handler,
               Access access = Access::SignedIn);
    // Only the listed roles may call the route (a universal director counts as a director).
    Route &add(const QByteArray &method, const QString &pattern, const QStringList &roles, RouteHandler handler);

    struct Match {
        const Route *route = nullptr;
        QHash<QString, QString> params;
        bool pathKnown = false; // some route has this path under another method
    };
    Match match(const QByteArray &method, const QString &path) const;

private:
    QList<Route> m_routes;
};

} // namespace korvex::sandbox
