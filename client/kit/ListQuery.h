#pragma once

#include "data/ApiClient.h"

namespace korvex {

// The options of a list read that asks for at most `limit` items in one answer.
inline RequestOptions limitOf(int limit)
{
    RequestOptions options;
    options.params.append({QStringLiteral("limit"), limit});
    return options;
}

} // namespace korvex
