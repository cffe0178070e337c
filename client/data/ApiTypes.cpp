#include "ApiTypes.h"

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
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QString ApiResponse::header(const QString &lowerName) const
{
    for (const auto &[n, v] : headers) {
        if (n == lowerName)
            return v;
    }
    return {};
}

QString ApiError::serviceMessage() const
{
    if (!response)
        return {};
    const QJsonValue m = json::member(response->data, QStringLiteral("message"));
    return m.isString() ? m.toString() : QString();
}

} // namespace korvex
