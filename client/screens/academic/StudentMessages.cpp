/*
 * Reads the displayable text out of an ApiError, either one message with the caller's fallback or
 * the response's list of errors.
 */
#include "StudentMessages.h"

#include "data/Json.h"

#include <QJsonArray>

namespace korvex::studentmessages {

using namespace Qt::Literals::StringLiterals;

QString serviceOr(const ApiError &error, const QString &fallback)
{
    const QString message = error.serviceMessage();
    return message.isEmpty() ? fallback : message;
}

QStringList serviceErrors(const ApiError &error)
{
    QStringList out;
    // An error without a response has no body to read, so the list is empty.
    if (!error.response)
        return out;
    const QJsonArray errors = json::member(error.response->data, u"errors"_s).toArray();
    for (const QJsonValue &e : errors) {
        if (json::present(e))
            out << (e.isString() ? e.toString() : json::stringify(e));
    }
    return out;
}

} // namespace korvex::studentmessages
