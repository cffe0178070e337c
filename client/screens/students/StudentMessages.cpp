/*
 * Turns the service's answers into sentences for the student screens, falling back on what the
 * caller knows when an answer lacks a part.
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
    // Without a response there is no body to read, and the list is empty.
    if (!error.response)
        return out;
    const QJsonArray errors = json::member(error.response->data, u"errors"_s).toArray();
    for (const QJsonValue &e : errors) {
        // An entry that is not a text is shown as its JSON instead of being lost.
        if (json::present(e))
            out << (e.isString() ? e.toString() : json::stringify(e));
    }
    return out;
}

QString promotionResult(const QJsonValue &body, int sent, const QString &target)
{
    // The count and the refusals may sit under `data` or at the top of the body.
    auto member = [&](const QString &key) {
        // Looked up per key, so the count may come from `data` and the refusals from the top of
        // the same body.
        const QJsonValue inData = json::member(json::member(body, u"data"_s), key);
        return json::present(inData) ? inData : json::member(body, key);
    };
    const QJsonValue count = member(u"promotedCount"_s);
    const int moved = count.isDouble() ? count.toInt() : sent;
    QString text = u"%1 student(s) moved to %2."_s.arg(moved).arg(target);
    QStringList refused;
    for (const QJsonValue &v : member(u"refused"_s).toArray()) {
        const QString name = json::toText(json::member(v, u"name"_s));
        const QString reason = json::toText(json::member(v, u"reason"_s));
        refused << (json::present(json::member(v, u"reason"_s)) ? u"%1 (%2)"_s.arg(name, reason) : name);
    }
    // Named refusals take the place of the bare shortfall. With 30 sent, a count of 28 and no
    // refusals, the text ends "2 of the 30 sent were not moved."
    if (!refused.isEmpty())
        text += u" Not moved: %1."_s.arg(refused.join(u", "_s));
    else if (moved < sent)
        text += u" %1 of the %2 sent were not moved."_s.arg(sent - moved).arg(sent);
    return text;
}

} // namespace korvex::studentmessages
