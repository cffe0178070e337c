/*
 * Builds the JSON answers: successes go through data() and plain failures through error(), with
 * the small helpers adding just a status or wording, while invalid() puts together its own 422
 * body.
 */
#include "Reply.h"

namespace korvex::sandbox::reply {

HttpResponse data(const QJsonValue &payload, const QString &message, int status)
{
    return HttpResponse::json(status,
                              QJsonObject{{QStringLiteral("data"), payload}, {QStringLiteral("message"), message}});
}

HttpResponse created(const QJsonValue &payload, const QString &message)
{
    return data(payload, message, 201);
}

HttpResponse error(int status, const QString &message)
{
    return HttpResponse::message(status, message);
}

HttpResponse unauthorized(const QString &message)
{
    return error(401, message);
}

HttpResponse forbidden(const QString &message)
{
    return error(403, message);
}

HttpResponse notFound(const QString &what)
{
    // Expects the bare name of the thing: "Student" becomes "Student not found".
    return error(404, what + QStringLiteral(" not found"));
}

HttpResponse conflict(const QString &message)
{
    return error(409, message);
}

HttpResponse invalid(const QString &message, const QJsonObject &errors)
{
    QJsonObject o{{QStringLiteral("message"), message}};
    // The key is left out when there are no field messages, so its presence means at least one.
    if (!errors.isEmpty())
        o.insert(QStringLiteral("errors"), errors);
    return HttpResponse::json(422, o);
}

// Keeps the list's order; an empty list gives an empty array, not null.
QJsonArray toArray(const QList<QJsonObject> &docs)
{
    QJsonArray a;
    for (const QJsonObject &d : docs)
        a.append(d);
    return a;
}

} // namespace korvex::sandbox::reply
