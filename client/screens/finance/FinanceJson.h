#pragma once

#include "data/Json.h"

#include <QJsonValue>
#include <QString>

namespace korvex::finance {

// A text field of a service record: a text as it is, a number written out, anything else (missing,
// null, an object) empty, never "undefined" or "null".
inline QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return json::toText(v);
    return {};
}

} // namespace korvex::finance
