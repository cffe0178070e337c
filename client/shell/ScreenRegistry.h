#pragma once

#include "ScreenContext.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace korvex {

// Which screen serves which tab ids. The workspace's content router asks it for the screen of the
// active tab; an id that no screen serves shows the dashboard. Tab ids served by the same screen
// share one instance, so switching between them keeps the screen (and its form state) as it is.
class ScreenRegistry {
public:
    using Factory = std::function<QWidget *(const ScreenContext &context, QWidget *parent)>;

    // screen: a name for the screen, unique in the registry; tabIds: every tab id it serves.
    // A later registration of a tab id replaces the earlier one.
    void add(const QString &screen, const QStringList &tabIds, Factory factory);

    bool serves(const QString &tabId) const { return m_screenOfTab.contains(tabId); }
    // The screen serving a tab id, empty when none does.
    QString screenFor(const QString &tabId) const { return m_screenOfTab.value(tabId); }
    // Builds the named screen; null when it is not registered.
    QWidget *create(const QString &screen, const ScreenContext &context, QWidget *parent) const;

private:
    QHash<QString, QString> m_screenOfTab;
    QHash<QString, Factory> m_factories;
};

} // namespace korvex
