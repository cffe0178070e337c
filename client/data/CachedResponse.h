#pragma once

#include <QJsonValue>
#include <QString>

namespace korvex {

// One cached answer (or a screen's own snapshot).
struct CachedResponse {
    QJsonValue data;
    QString cachedAt; // ISO 8601 in UTC with milliseconds, compared as text
    QString endpoint; // the path cut at its first "?"; empty when no path was given
};

} // namespace korvex
