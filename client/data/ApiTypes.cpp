/*
 * Looks up and replaces headers, and turns an answer into an unreadable-answer error that is later
 * recognised by its code alone.
 */
#include "ApiTypes.h"

#include <QJsonObject>

namespace korvex {

QString ApiRequest::header(const QString &name) const
{
    for (const auto &[n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

void ApiRequest::setHeader(const QString &name, const QString &value)
{
    // Drops every case variant first, so that one entry remains: setting "Accept" removes an
    // earlier "accept".
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QString ApiResponse::header(const QString &lowerName) const
{
    for (const auto &[n, v] : headers) {
        // Compares exactly, so asking for "Content-Type" misses a stored "content-type".
        if (n == lowerName)
            return v;
    }
    return {};
}

ApiError unreadableAnswer(const ApiResponse &answer)
{
    ApiError e;
    e.message = QString::fromUtf8(kUnreadableMessage);
    e.code = QString::fromLatin1(kUnreadableCode);
    e.config = answer.config;
    ApiResponse response = answer;
    // The copy keeps status and headers; only its body is swapped, so serviceMessage() finds this
    // text.
    response.data = QJsonObject{{QStringLiteral("message"), e.message}};
    e.response = std::move(response);
    return e;
}

bool isUnreadableAnswer(const ApiError &error)
{
    return error.code == QLatin1String(kUnreadableCode);
}

QString ApiError::serviceMessage() const
{
    if (!response)
        return {};
    const QJsonValue m = json::member(response->data, QStringLiteral("message"));
    return m.isString() ? m.toString() : QString();
}

} // namespace korvex
