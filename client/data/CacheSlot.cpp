/*
 * Parses a slot's stored text on first read, then drops it; unparseable text reads as null.
 */
#include "CacheSlot.h"

#include "Json.h"

namespace korvex {

const QJsonValue &CacheSlot::value() const
{
    if (!dataText.isEmpty()) {
        const std::optional<QJsonValue> parsed = json::parse(dataText);
        data = parsed ? *parsed : QJsonValue(QJsonValue::Null);
        dataText.clear();
    }
    return data;
}

} // namespace korvex
