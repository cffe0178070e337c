#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace korvex::sandbox {

// A request copied out of the server's parser, so that it can outlive the read callback (delayed answers).
struct HttpRequest {
    QByteArray method;                            // upper case: GET, POST, PUT, PATCH, DELETE
    QString path;                                 // decoded path, e.g. /api/v1/student
    QUrlQuery query;                              // the query string, in the order it was sent
    QList<QPair<QByteArray, QByteArray>> headers; // as received
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    bool isWrite() const { return method != "GET" && method != "HEAD" && method != "OPTIONS"; }
    QString queryValue(const QString &key) const;
    bool hasQuery(const QString &key) const { return query.hasQueryItem(key); }
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static HttpResponse json(int status, const QJsonValue &value);
    static HttpResponse message(int status, const QString &message);
};

QByteArray reasonPhrase(int status);

} // namespace korvex::sandbox
