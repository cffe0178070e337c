/*
 * Gives QJsonValue the loose conversions of JavaScript and turns values into JSON text and back.
 * The functions share no state and report trouble in their result: undefined for a missing member,
 * NaN for text that is no number, an empty optional for text that is not JSON. toText and
 * stringify call each other, but toText hands over only arrays and objects and stringify only
 * finite numbers, so the recursion ends.
 */
#include "Json.h"

#include <QJsonDocument>

#include <cmath>

namespace korvex::json {

bool truthy(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return false;
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // NaN compares unequal to 0.0, so without its own test it would count as truthy.
        return d != 0.0 && !std::isnan(d);
    }
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    }
    return false;
}

QJsonValue payload(const QJsonValue &body)
{
    // A body that is not a record has no such member and comes back whole. {"data": []} gives the
    // empty list, since arrays are truthy, while {"data": null} gives the whole body.
    const QJsonValue data = member(body, QStringLiteral("data"));
    return truthy(data) ? data : body;
}

QJsonValue member(const QJsonValue &v, const QString &name)
{
    if (!v.isObject())
        return QJsonValue(QJsonValue::Undefined);
    return v.toObject().value(name);
}

bool present(const QJsonValue &v)
{
    return !v.isNull() && !v.isUndefined();
}

// Zero, false and "" count as present here, whereas firstTruthy passes over them. The arguments
// are all evaluated before the call, so a later one is not spared when an earlier one matches.
QJsonValue firstPresent(std::initializer_list<QJsonValue> values)
{
    for (const QJsonValue &v : values) {
        if (present(v))
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QJsonValue firstTruthy(std::initializer_list<QJsonValue> values)
{
    for (const QJsonValue &v : values) {
        if (truthy(v))
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString toText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Undefined:
        return QStringLiteral("undefined");
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return QStringLiteral("NaN");
        if (d == std::floor(d) && std::abs(d) < 1e21)
            return QString::number(qint64(d));
        // The 17-digit form is tried first to see whether an exponent is needed. Without one, 15
        // digits are written, so 0.1 reads "0.1" and not "0.10000000000000001".
        return QString::number(d, 'g', 17).contains(QLatin1Char('e')) ? QString::number(d, 'g', 17)
                                                                       : QString::number(d, 'g', 15);
    }
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return stringify(v);
    }
    return {};
}

double toNumber(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QJsonValue::Null:
        return 0.0;
    case QJsonValue::String: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0.0;
        bool ok = false;
        // The whole text must be a number: " 12 " gives 12, but "12abc" gives NaN.
        const double d = s.toDouble(&ok);
        return ok ? d : std::nan("");
    }
    default:
        return std::nan("");
    }
}

namespace {
QString quote(const QString &s)
{
    // QJsonDocument writes a string member exactly as JSON requires; reuse it for one string.
    const QByteArray doc = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // Cuts the array's brackets off again: ["a"] becomes "a" with its quotes and escapes kept.
    return QString::fromUtf8(doc.mid(1, doc.size() - 2));
}
} // namespace

QString stringify(const OrderedRecord &record)
{
    QString out = QStringLiteral("{");
    bool first = true;
    for (const auto &[name, value] : record) {
        // Skipped before the comma is written, so an undefined member leaves no stray separator.
        // Only this top level keeps its order; nested objects are written with sorted keys.
        if (value.isUndefined())
            continue;
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += quote(name) + QLatin1Char(':') + stringify(value);
    }
    return out + QLatin1Char('}');
}

QString stringify(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::String:
        return quote(value.toString());
    case QJsonValue::Double:
        // JSON has no form for NaN or infinity.
        return std::isfinite(value.toDouble()) ? toText(value) : QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QStringLiteral("null");
    }
}

std::optional<QJsonValue> parse(const QByteArray &text)
{
    QJsonParseError err{};
    // A record or a list, nearly every answer, is parsed in place: the copy that a wrapping would
    // make is the size of the answer, megabytes for a large school's directory.
    const QByteArrayView start = QByteArrayView(text).trimmed();
    if (!start.isEmpty() && (start.front() == '{' || start.front() == '[')) {
        const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
        if (err.error != QJsonParseError::NoError)
            return std::nullopt;
        return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    // Wrapping in an array lets the document parser take bare scalars too.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &err);
    // 42 is read as [42] and gives 42. Empty text makes an empty array and "1,2" one of two
    // elements; the size check turns both away.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

OrderedRecord toOrdered(const QJsonObject &object)
{
    OrderedRecord out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

// Member order is lost here, and of two pairs with the same name the later wins. An undefined
// value removes the name instead of storing it.
QJsonObject toObject(const OrderedRecord &record)
{
    QJsonObject out;
    for (const auto &[name, value] : record)
        out.insert(name, value);
    return out;
}

} // namespace korvex::json
