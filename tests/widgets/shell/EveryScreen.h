#pragma once

#include "SignedInSandbox.h"

#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QPushButton;

namespace korvex::test {

// The whole workspace with every screen of the application, signed in to the seeded sandbox as the
// director (who sees every sidebar item) or as another member of staff, shown as a window. Tests open
// the screens through the sidebar as a person does.
class EveryScreen {
public:
    bool start(const QString &email = SandboxProcess::directorEmail());

    // Every sidebar item of the application in order, by tab id (dashboard first).
    QStringList tabIds() const;
    // The items the signed-in member's sidebar shows, in order.
    QStringList shownTabIds() const;
    QString labelOf(const QString &tabId) const;
    QPushButton *navButton(const QString &tabId) const;

    // Clicks the item and waits until the screen has shown what the service answered.
    bool open(const QString &tabId);
    // Closes the tab again, so that the tab strip holds only the dashboard and the next screen.
    void close(const QString &tabId);
    // The window at this size with the sidebar open or closed, its layout settled.
    bool arrange(QSize size, bool sidebarOpen);

    // Waits until the screen's layout no longer changes; false when it keeps changing.
    bool layoutsSettle();

    QWidget *window() const { return workspace.get(); }
    QWidget *screen() const;

    SignedInSandbox env;
    ScreenRegistry registry;
    std::unique_ptr<Workspace> workspace;
};

// The sizes every screen must fit: a common school laptop and a larger one.
inline const QList<QSize> kLaptopSizes{QSize(1024, 640), QSize(1280, 840)};

} // namespace korvex::test
