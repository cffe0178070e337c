#pragma once

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

namespace korvex {

class LocalStorage;

// What openTab is given besides the id. An empty title means the tab's default title.
struct TabOpenOptions {
    QString title;
    QJsonValue params = QJsonValue(QJsonValue::Undefined);
};

// One open tab of the workspace.
struct Tab {
    QString id;
    QString title;
    QJsonValue params = QJsonValue(QJsonValue::Undefined); // undefined when the tab was opened without any
    bool closable = true;

    bool operator==(const Tab &other) const = default;
};

// The open tabs, the active tab and two interface flags. Tabs and the sidebar width survive restarts
// (local storage key "korvex-desktop-store"); the palette always starts closed. Sign-out leaves the
// store alone; the tabs are kept for the user who opened them and cleared when someone else signs in.
class TabStore : public QObject {
    Q_OBJECT
public:
    static inline const QString kStorageKey = QStringLiteral("korvex-desktop-store");
    static inline const QString kDashboard = QStringLiteral("dashboard");

    using OpenOptions = TabOpenOptions;

    // storage may be null (nothing persisted). The saved fields are read back here, before any screen.
    explicit TabStore(LocalStorage *storage, QObject *parent = nullptr);

    // The title a tab gets when it is opened without one.
    static QString defaultTitle(const QString &id);

    // Activates the tab when it is open (its title and params stay); otherwise appends a new one.
    void openTab(const QString &id, const OpenOptions &options = {});
    void closeTab(const QString &requested);
    // No check that the id is open: screens serving several ids switch between them this way.
    void setActiveTab(const QString &id);
    // The open tabs belong to the user who opened them: another user starts from the dashboard alone
    // (the sidebar width, a preference of the computer, stays). The same user keeps them; tabs saved
    // before any owner was recorded go to the first user who claims them.
    void claimFor(const QString &userId);
    const QString &ownerId() const { return m_ownerId; }
    void toggleSidebar();
    void toggleCommandPalette();
    void setCommandPaletteOpen(bool open);

    const QString &activeTabId() const { return m_activeTabId; }
    const QList<Tab> &openTabs() const { return m_openTabs; }
    bool isSidebarExpanded() const { return m_sidebarExpanded; }
    bool isCommandPaletteOpen() const { return m_paletteOpen; }
    // The open tab with this id, or null.
    const Tab *tab(const QString &id) const;
    const Tab *activeTab() const { return tab(m_activeTabId); }

Q_SIGNALS:
    // Any change.
    void changed();
    void tabsChanged();
    void activeTabChanged(const QString &id);
    void sidebarChanged(bool expanded);
    void commandPaletteChanged(bool open);

private:
    static Tab dashboardTab();
    void restore();
    void persist() const;
    qsizetype indexOf(const QString &id) const;

    LocalStorage *m_storage;
    QString m_activeTabId = kDashboard;
    QList<Tab> m_openTabs{dashboardTab()};
    bool m_sidebarExpanded = true;
    bool m_paletteOpen = false;
    QString m_ownerId;
};

} // namespace korvex
