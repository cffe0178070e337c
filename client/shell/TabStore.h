#pragma once

#include <optional>

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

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

// A change of the open tabs that moves the active tab or closes a tab, as a leave gate is shown it
// before anything changes.
struct TabChange {
    QString nextActiveId;                                   // the active tab once the change is made
    QJsonValue nextParams = QJsonValue(QJsonValue::Undefined); // that tab's params
    QString closedId;                                       // the tab that closes; empty when none does
    QJsonValue closedParams = QJsonValue(QJsonValue::Undefined);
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
    // Asked before every change that moves the active tab or closes a tab. A gate that answers false
    // holds the change back: nothing changes and nothing is saved. It may carry the change out later
    // by calling `proceed`, which does the same request again without asking. One gate at a time;
    // it lapses when its owner is destroyed.
    using LeaveGate = std::function<bool(const TabChange &change, const std::function<void()> &proceed)>;
    void setLeaveGate(const QObject *owner, LeaveGate gate);
    // Removes the gate only when this owner set it.
    void removeLeaveGate(const QObject *owner);
    // A one-off request for the screen of a tab (the palette asks the students screen for one student's
    // profile). It waits until that screen takes it, so a screen built after the request still sees
    // it; a newer request for the same tab replaces it.
    void postRequest(const QString &tabId, const QJsonObject &request);
    std::optional<QJsonObject> takeRequest(const QString &tabId);
    // Takes the requests for this tab that ask to open a `kind` of record, the one waiting now and
    // every later one while the receiver lives, and hands each record to open on the next turn of the
    // event loop (after the screen that asks has finished building).
    void followOpenRequests(QObject *receiver, const QString &tabId, const QString &kind,
                            std::function<void(const QJsonObject &record)> open);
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
    void requestPosted(const QString &tabId);

private:
    static Tab dashboardTab();
    void restore();
    void persist() const;
    qsizetype indexOf(const QString &id) const;
    bool mayChange(const TabChange &change, std::function<void()> again);

    LocalStorage *m_storage;
    QString m_activeTabId = kDashboard;
    QHash<QString, QJsonObject> m_requests;
    QList<Tab> m_openTabs{dashboardTab()};
    bool m_sidebarExpanded = true;
    bool m_paletteOpen = false;
    QString m_ownerId;
    QPointer<const QObject> m_gateOwner;
    LeaveGate m_gate;
    bool m_passingGate = false; // a held-back change is being carried out
};

} // namespace korvex
