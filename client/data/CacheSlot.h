#pragma once

#include "CachedResponse.h"

#include <QByteArray>
#include <QList>
#include <QPair>

namespace korvex {

// An entry as the offline cache holds it. A body loaded from the device stays as its stored text
// until it is first read, so that loading thousands of entries at start parses none of them; the
// endpoint and the time, which every lookup compares, are always at hand.
struct CacheSlot {
    QString cachedAt;
    QString endpoint;
    mutable QJsonValue data;
    mutable QByteArray dataText; // non-empty: data not parsed yet

    const QJsonValue &value() const;
    CachedResponse toResponse() const { return CachedResponse{value(), cachedAt, endpoint}; }
};

using CacheRows = QList<QPair<QString, CacheSlot>>;

} // namespace korvex
