#pragma once

#include "ApiTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

namespace korvex::wire {

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

inline constexpr char kAccept[] = "application/json, text/plain, */*";

// What goes on the wire for one request, shared by every transport so they behave alike.
struct Outgoing {
    QByteArray method;
    RawHeaders headers;
    std::optional<QByteArray> body; // none: no body at all
};

// Headers copied as text ("Content-Type" left out for multipart, where the boundary type replaces
// it), "Accept" added when missing; a body only for POST, PUT, PATCH and DELETE.
Outgoing prepare(const ApiRequest &request);

// A multipart/form-data body and its Content-Type value with the boundary.
QByteArray encodeMultipart(const MultipartForm &form, const QByteArray &boundary);

// The answer of the service: JSON when the body parses, its text otherwise; header names lower-cased.
ApiResult finish(const ApiRequest &request, int status, const QString &statusText, const RawHeaders &headers,
                 const QByteArray &body);

// A failure without a response.
ApiError networkError(const ApiRequest &request, const QString &message, const QString &code);

} // namespace korvex::wire
