/*
 * Looks up headers and query values in a copied request and builds JSON responses and the reason
 * phrases of their status lines.
 */
#include "HttpMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvex::sandbox {

QByteArray HttpRequest::header(const QByteArray &name) const
{
    // Header names ignore case and the first match wins. A missing header gives an empty value,
    // just like one sent empty.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QString HttpRequest::queryValue(const QString &key) const
{
    // The query is held encoded, so the value is decoded here, after the pairs have been split.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

HttpResponse HttpResponse::json(int status, const QJsonValue &value)
{
    HttpResponse r;
    r.status = status;
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A bare scalar: wrap and strip, since QJsonDocument only writes objects and arrays.
        QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Dropping the first and last byte removes the brackets: the string ok is written as
        // ["ok"], 6 bytes, and the middle 4 are the quoted "ok".
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return r;
}

HttpResponse HttpResponse::message(int status, const QString &message)
{
    // The text goes through QJsonObject, so quotes and line breaks in it are escaped.
    return json(status, QJsonObject{{QStringLiteral("message"), message}});
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // Codes not listed still need some phrase: 206 gives OK, 418 gives Error.
        return status < 400 ? "OK" : "Error";
    }
}

} // namespace korvex::sandbox
