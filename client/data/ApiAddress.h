#pragma once

#include "Json.h"

#include <QString>

namespace korvex::address {

// base without its trailing slash, one "/", path without its leading slashes (an absolute
// address unchanged), then the parameters after "?" or "&"; any "#" fragment is dropped.
QString build(const QString &baseUrl, const QString &path, const OrderedRecord &params);

// Percent-encoding of one query value: ":", "$" and "," stay literal and a space becomes "+".
QString encodeValue(const QString &value);

// Public paths get no bearer token and no renewal; the test is a plain substring test.
bool isPublicPath(const QString &path);

} // namespace korvex::address
