#pragma once

#include "http/HttpMessage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace korvex::sandbox::reply {

// {data, message}: the envelope most of the service's answers use.
HttpResponse data(const QJsonValue &payload, const QString &message = QStringLiteral("Success"), int status = 200);
HttpResponse created(const QJsonValue &payload, const QString &message);
HttpResponse error(int status, const QString &message);
HttpResponse unauthorized(const QString &message = QStringLiteral("Authentication required"));
HttpResponse forbidden(const QString &message = QStringLiteral("You do not have permission to perform this action"));
HttpResponse notFound(const QString &what);
HttpResponse conflict(const QString &message);
// 422 with the field messages under `errors`, e.g. {"firstName": "First name is required"}.
HttpResponse invalid(const QString &message, const QJsonObject &errors = {});

QJsonArray toArray(const QList<QJsonObject> &docs);

} // namespace korvex::sandbox::reply
