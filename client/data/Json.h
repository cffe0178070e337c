#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace korvex {

// A record whose member order matters (query strings, cache keys, spreadsheet columns, CSV).
// QJsonObject sorts its keys, so ordered records are kept as a list of name/value pairs.
using OrderedRecord = QList<QPair<QString, QJsonValue>>;

namespace json {

// JavaScript truthiness: false, 0, NaN, "", null and undefined are falsy; every object and array is truthy.
bool truthy(const QJsonValue &v);

// The service wraps most payloads as {data, message}: the payload is `data` when that member is
// present and truthy, otherwise the body itself.
QJsonValue payload(const QJsonValue &body);

// The member of a record, or undefined when v is not a record.
QJsonValue member(const QJsonValue &v, const QString &name);

// Present means neither null nor undefined.
bool present(const QJsonValue &v);

// The first present value.
QJsonValue firstPresent(std::initializer_list<QJsonValue> values);

// The first truthy value (undefined when none is): a record the service sends under one of several names.
QJsonValue firstTruthy(std::initializer_list<QJsonValue> values);

// JavaScript String(v) for scalars (numbers without a trailing ".0", true/false, "null").
QString toText(const QJsonValue &v);

// JavaScript Number(v): numbers as they are, numeric text parsed (trimmed; "" is 0), booleans 0/1,
// null 0, anything else NaN.
double toNumber(const QJsonValue &v);

// JSON text in the given member order, compact, as JSON.stringify writes it.
QString stringify(const OrderedRecord &record);
QString stringify(const QJsonValue &value);

// Parses JSON text of any value, a bare scalar included ("ok", 42, true). Empty when it is not JSON.
std::optional<QJsonValue> parse(const QByteArray &text);

OrderedRecord toOrdered(const QJsonObject &object);
QJsonObject toObject(const OrderedRecord &record);

} // namespace json
} // namespace korvex
