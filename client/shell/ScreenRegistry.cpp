/*
 * Keeps a factory per screen name and a map from tab id to screen name, and builds screens on
 * request.
 */
#include "ScreenRegistry.h"

namespace korvex {

void ScreenRegistry::add(const QString &screen, const QStringList &tabIds, Factory factory)
{
    m_factories.insert(screen, std::move(factory));
    for (const QString &id : tabIds)
        m_screenOfTab.insert(id, screen);
}

QWidget *ScreenRegistry::create(const QString &screen, const ScreenContext &context, QWidget *parent) const
{
    const auto it = m_factories.constFind(screen);
    // Calling an empty std::function would throw, so that gives null too.
    return it != m_factories.cend() && *it ? (*it)(context, parent) : nullptr;
}

} // namespace korvex
