#pragma once

#include <QtGlobal>

namespace korvex {

// Drops answers to older requests on screens whose controls reload them (paging, search, chained
// choices). Take a ticket before a load's first co_await and keep the answer only while it is still
// the latest:
//
//     const auto ticket = m_guard.next();
//     ApiResult result = co_await ...;
//     if (!self || !m_guard.isLatest(ticket))
//         co_return;
//
// so page 2 answering late never shows under page 3.
class LatestRequest {
public:
    quint64 next() { return ++m_latest; }
    bool isLatest(quint64 ticket) const { return ticket == m_latest; }
    // Makes every outstanding ticket stale (the screen's controls were reset without a new load).
    void invalidate() { ++m_latest; }

private:
    quint64 m_latest = 0;
};

} // namespace korvex
