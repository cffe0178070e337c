// The workspace on the offscreen platform over real stores (SQLite files in a temporary folder, a
// service address where nothing listens): tabs from every place that opens them, the router, the
// palette and its keys, the queue shown live, and the question before sign-out discards changes.
#include "shell/Workspace.h"
#include "shell/ElidedLabel.h"
#include "client/assets/assets.h"
#include "data/ApiClient.h"
#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SecureStorage.h"
#include "data/SessionStore.h"
#include "data/SyncService.h"
#include "kit/ErrorBanner.h"
#include "kit/FormModal.h"
#include "kit/Modal.h"
#include "shell/CommandPalette.h"
#include "shell/ContentRouter.h"
#include "shell/DashboardScreen.h"
#include "shell/PendingChangesPanel.h"
#include "shell/Pulse.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellSync.h"
#include "shell/Sidebar.h"
#include "shell/SignOutConfirmation.h"
#include "shell/StatusBar.h"
#include "shell/TabActionBar.h"
#include "shell/TabStore.h"
#include "shell/TabStrip.h"
#include "shell/TopBar.h"
#include "shell/UserMenu.h"

#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// A screen that only says which tab id it was made for, so the router's keeping and discarding shows.
class ProbeScreen : public QLabel {
public:
    ProbeScreen(const ScreenContext &context) : QLabel(context.tabs->activeTabId()) {}
};

QCoro::Task<void> signInFromStorage(DataLayer *data, QJsonObject user)
{
    co_await data->secureStorage()->set(SessionStore::kAccessTokenKey, u"access-1"_s);
    co_await data->secureStorage()->set(SessionStore::kRefreshTokenKey, u"refresh-1"_s);
    co_await data->secureStorage()->set(SessionStore::kStaffMemberKey,
                                        QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
    co_await data->sessionStore()->initAuth();
}

QCoro::Task<void> queueWrite(MutationQueue *queue, QString path)
{
    MutationDescriptor d;
    d.feature = u"expenses"_s;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    d.path = path;
    d.payload = QJsonObject{{u"title"_s, u"Diesel"_s}};
    co_await queue->run(d);
}

QStringList stripIds(TabStrip *strip)
{
    QStringList ids;
    for (QWidget *w : strip->tabWidgets())
        ids.append(w->property("tabId").toString());
    return ids;
}

// The tab lies wholly inside the visible part of the strip, at its full width (the strip has settled).
bool inView(TabStrip *strip, const QString &id)
{
    QWidget *tab = strip->tabWidget(id);
    QWidget *viewport = strip->findChild<QScrollArea *>()->viewport();
    return tab && tab->isVisible() && tab->width() >= tab->minimumSizeHint().width() &&
           viewport->rect().contains(QRect(tab->mapTo(viewport, QPoint(0, 0)), tab->size()));
}

const QStringList kManyTabs{u"students"_s, u"staffs"_s,    u"classes"_s,  u"subjects"_s, u"schoolfees"_s,
                            u"payments"_s, u"timetable"_s, u"results"_s,  u"expenses"_s, u"admission"_s,
                            u"branches"_s, u"attendance"_s, u"inventory"_s};

// Clear of the panel's edges on both sides, as the dialog's title is.
bool insetIn(QWidget *widget, QWidget *panel)
{
    const QRect r(widget->mapTo(panel, QPoint(0, 0)), widget->size());
    return r.left() >= 16 && r.right() <= panel->width() - 16;
}

// The smallest form: one field, as the setup screens' dialogs are built.
class OneFieldForm : public FormModal {
public:
    explicit OneFieldForm(QWidget *owner) : FormModal(owner, u"Add Term"_s, u"Save Term"_s), field(new QLineEdit)
    {
        addField(u"Term name"_s, field);
    }
    QLineEdit *field;

protected:
    void submit() override { setError(u"Term name is required."_s); }
};

QPushButton *navButton(Sidebar *sidebar, const QString &id)
{
    for (QPushButton *b : sidebar->itemButtons()) {
        if (b->property("tabId").toString() == id)
            return b;
    }
    return nullptr;
}

} // namespace

class WorkspaceTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ManualNetworkMonitor> m_network;
    std::unique_ptr<DataLayer> m_data;
    std::unique_ptr<TabStore> m_tabs;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<ShellSync> m_shellSync;
    ScreenRegistry m_registry;
    std::unique_ptr<Workspace> m_workspace;

    ScreenContext context()
    {
        ScreenContext c;
        c.data = m_data.get();
        c.session = m_data->sessionStore();
        c.school = m_data->schoolStore();
        c.queue = m_data->mutationQueue();
        c.api = m_data->apiClient();
        c.plain = m_data->plainClient();
        c.cache = m_data->offlineCache();
        c.network = m_network.get();
        c.tabs = m_tabs.get();
        c.sync = m_shellSync.get();
        return c;
    }

    void build(const QJsonObject &user)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_network = std::make_unique<ManualNetworkMonitor>(true);
        DataLayer::Options options;
        options.dataDir = m_dir->path();
        options.baseUrl = u"http://127.0.0.1:9/api/v1"_s; // nothing listens: every request fails unanswered
        options.apiTimeoutMs = 2000;
        options.plainTimeoutMs = 2000;
        m_data = std::make_unique<DataLayer>(nullptr, options, m_network.get());
        m_tabs = std::make_unique<TabStore>(m_data->localStorage());
        SyncService::Dependencies deps{m_data->apiClient(),    m_data->plainClient(), m_data->mutationQueue(),
                                       m_data->sessionStore(), m_data->schoolStore(), m_network.get()};
        m_sync = std::make_unique<SyncService>(deps);
        m_shellSync = std::make_unique<ShellSync>(m_sync.get());
        m_registry = ScreenRegistry{};
        const auto probe = [](const ScreenContext &c, QWidget *) -> QWidget * { return new ProbeScreen(c); };
        m_registry.add(u"fees"_s, {u"schoolfees"_s, u"payments"_s}, probe);
        m_registry.add(u"students"_s, {u"students"_s}, probe);
        QCoro::waitFor(signInFromStorage(m_data.get(), user));
        m_workspace = std::make_unique<Workspace>(context(), &m_registry, m_data->apiClient()->baseUrl());
        m_workspace->resize(1280, 800);
        m_workspace->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_workspace.get()));
    }

private Q_SLOTS:
    // The application's own look: sizes the checks below depend on (the strip's thin bar) come from it.
    void initTestCase() { qApp->setStyleSheet(assets::styleSheet()); }
    void init() { build(QJsonObject{{u"_id"_s, u"s1"_s}, {u"name"_s, u"Ada Obi"_s}, {u"staffType"_s, u"director"_s}}); }
    void cleanup()
    {
        m_workspace.reset();
        // Requests still under way (the dashboard's overview, the settings fetch after the restore) are
        // refused at once by the closed port; let them land before their client goes.
        QTest::qWait(300);
        m_shellSync.reset();
        m_sync.reset();
        m_tabs.reset();
        m_data.reset();
    }

    void tabsFromSidebarTopBarAndStrip()
    {
        Sidebar *sidebar = m_workspace->sidebar();
        QCOMPARE(sidebar->itemButtons().size(), 23);
        QTest::mouseClick(navButton(sidebar, u"students"_s), Qt::LeftButton);
        QCOMPARE(m_tabs->tab(u"students"_s)->title, u"Students"_s);
        QTest::mouseClick(m_workspace->topBar()->findChildren<QPushButton *>(u"quickButton"_s).at(1), Qt::LeftButton);
        QCOMPARE(m_tabs->tab(u"schoolfees"_s)->title, u"School Fees Billing"_s);
        QCOMPARE(m_tabs->activeTabId(), u"schoolfees"_s);

        // The highlighted item follows the active tab.
        QVERIFY(navButton(sidebar, u"schoolfees"_s)->property("active").toBool());
        QVERIFY(!navButton(sidebar, u"students"_s)->property("active").toBool());

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TabStrip *strip = m_workspace->tabStrip();
        QCOMPARE(stripIds(strip), (QStringList{u"dashboard"_s, u"students"_s, u"schoolfees"_s}));
        QVERIFY(!strip->tabWidget(u"dashboard"_s)->findChild<QPushButton *>(u"tabClose"_s));
        // Closing an inactive tab from its button does not activate it first.
        QTest::mouseClick(strip->tabWidget(u"students"_s)->findChild<QPushButton *>(u"tabClose"_s), Qt::LeftButton);
        QCOMPARE(m_tabs->activeTabId(), u"schoolfees"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(stripIds(strip), (QStringList{u"dashboard"_s, u"schoolfees"_s}));
        QTest::mouseClick(strip->tabWidget(u"dashboard"_s), Qt::LeftButton);
        QCOMPARE(m_tabs->activeTabId(), u"dashboard"_s);

        // The bell names its tab; the logo goes back to the dashboard.
        QTest::mouseClick(m_workspace->topBar()->findChild<QPushButton *>(u"bellButton"_s), Qt::LeftButton);
        QCOMPARE(m_tabs->tab(u"notifications"_s)->title, u"Notifications"_s);
        QTest::mouseClick(m_workspace->topBar()->findChild<QPushButton *>(u"topLogo"_s), Qt::LeftButton);
        QCOMPARE(m_tabs->activeTabId(), u"dashboard"_s);
    }

    void longTitlesAreCut()
    {
        m_tabs->openTab(u"results"_s, {u"Senior Secondary 3 Science A Further Mathematics Sheet"_s, {}});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *title = m_workspace->tabStrip()->tabWidget(u"results"_s)->findChild<ElidedLabel *>(u"tabTitle"_s);
        QVERIFY(title->shownText().endsWith(u"…"_s));
        QVERIFY(title->fontMetrics().horizontalAdvance(title->shownText()) <= TabStrip::kTitleWidth);
        QCOMPARE(m_workspace->tabStrip()->tabWidget(u"results"_s)->toolTip(),
                 u"Senior Secondary 3 Science A Further Mathematics Sheet"_s);
    }

    void routerKeepsOrDiscardsScreens()
    {
        ContentRouter *router = m_workspace->router();
        QVERIFY(qobject_cast<DashboardScreen *>(router->currentWidget()));
        m_tabs->openTab(u"schoolfees"_s);
        QPointer<QWidget> fees = router->currentWidget();
        QCOMPARE(qobject_cast<QLabel *>(fees.data())->text(), u"schoolfees"_s);
        m_tabs->openTab(u"payments"_s);
        QCOMPARE(router->currentWidget(), fees.data()); // same screen, same instance
        m_tabs->openTab(u"students"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(fees.isNull());
        // A students screen without the actions of the bar gets none of their buttons.
        QVERIFY(m_workspace->actionBar()->buttonTexts().isEmpty());
        // An id without a screen of its own shows the dashboard.
        m_tabs->openTab(u"create-student"_s);
        QCOMPARE(router->currentScreen(), ContentRouter::kDashboardScreen);
        QVERIFY(qobject_cast<DashboardScreen *>(router->currentWidget()));
    }

    void paletteKeysAndFilter()
    {
        CommandPalette *palette = m_workspace->palette();
        QVERIFY(!palette->isVisible());
        // Control+K wins over the line edit's own use of it.
        m_tabs->openTab(u"students"_s);
        auto *someField = new QLineEdit(m_workspace->router()->currentWidget());
        someField->show();
        someField->setFocus();
        QTest::keyClick(someField, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(m_tabs->isCommandPaletteOpen());
        QVERIFY(palette->isVisible());
        QTest::keyClicks(palette->searchField(), u"PAY"_s);
        QCOMPARE(palette->shownTitles(), (QStringList{u"Payment Transactions"_s, u"Record Fee Payment"_s}));
        QTest::keyClick(palette->searchField(), Qt::Key_Escape);
        QVERIFY(!m_tabs->isCommandPaletteOpen());

        // The text stays; Meta+K (the command key) opens it too; nothing matching shows the empty text.
        QTest::keyClick(m_workspace.get(), Qt::Key_K, Qt::MetaModifier);
        QCOMPARE(palette->searchField()->text(), u"PAY"_s);
        palette->searchField()->setText(u"nothing like this"_s);
        QVERIFY(palette->emptyLabel()->isVisible());
        QVERIFY(!palette->list()->isVisible());

        // A press on the backdrop closes; a press inside the panel does not.
        QTest::mouseClick(palette->panel(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(m_tabs->isCommandPaletteOpen());
        QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(5, palette->height() - 5));
        QVERIFY(!m_tabs->isCommandPaletteOpen());

        // Enter runs the highlighted row: a navigation row opens its tab with its own title.
        QTest::keyClick(m_workspace.get(), Qt::Key_K, Qt::ControlModifier);
        palette->searchField()->setText(u"staff"_s);
        QTest::keyClick(palette->searchField(), Qt::Key_Return);
        QCOMPARE(m_tabs->activeTabId(), u"staffs"_s);
        QCOMPARE(m_tabs->tab(u"staffs"_s)->title, u"Staff Directory"_s);
        QVERIFY(!m_tabs->isCommandPaletteOpen());
    }

    // The user menu never stays open over a page the user moved to, and Escape closes it wherever
    // the focus is.
    void userMenuClosesOnEscapeAndOnATabSwitch_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape in a page field") << u"escape in field"_s;
        QTest::newRow("Escape in the menu") << u"escape in menu"_s;
        QTest::newRow("a tab chosen in the strip") << u"strip"_s;
        QTest::newRow("a page chosen in the sidebar") << u"sidebar"_s;
    }
    void userMenuClosesOnEscapeAndOnATabSwitch()
    {
        QFETCH(QString, how);
        m_tabs->openTab(u"students"_s);
        auto *someField = new QLineEdit(m_workspace->router()->currentWidget());
        someField->show();
        TopBar *top = m_workspace->topBar();
        QTest::mouseClick(top->avatar(), Qt::LeftButton);
        QVERIFY(top->userMenu()->isVisible());
        if (how == u"escape in field"_s) {
            someField->setFocus();
            QTest::keyClick(someField, Qt::Key_Escape);
            QCOMPARE(QApplication::focusWidget(), top->avatar());
        } else if (how == u"escape in menu"_s) {
            top->userMenu()->settingsItem()->setFocus();
            QTest::keyClick(top->userMenu()->settingsItem(), Qt::Key_Escape);
        } else if (how == u"strip"_s) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::mouseClick(m_workspace->tabStrip()->tabWidget(u"dashboard"_s), Qt::LeftButton);
            QCOMPARE(m_tabs->activeTabId(), u"dashboard"_s);
        } else {
            QTest::mouseClick(navButton(m_workspace->sidebar(), u"classes"_s), Qt::LeftButton);
            QCOMPARE(m_tabs->activeTabId(), u"classes"_s);
        }
        QVERIFY(!top->userMenu()->isVisible());
        // Closed, it no longer takes Escape from the page.
        m_tabs->openTab(u"students"_s);
        QVERIFY(!m_tabs->isCommandPaletteOpen());
        QTest::mouseClick(top->avatar(), Qt::LeftButton);
        QVERIFY(top->userMenu()->isVisible());
        QTest::mouseClick(top->avatar(), Qt::LeftButton);
        QVERIFY(!top->userMenu()->isVisible());
    }

    void tabKeys()
    {
        for (const QString &id : {u"students"_s, u"classes"_s, u"subjects"_s})
            m_tabs->openTab(id);
        QTest::keyClick(m_workspace.get(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(m_tabs->activeTabId(), u"dashboard"_s);
        QTest::keyClick(m_workspace.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_tabs->activeTabId(), u"subjects"_s);
        QTest::keyClick(m_workspace.get(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(m_tabs->activeTabId(), u"classes"_s);
        QCOMPARE(m_tabs->openTabs().size(), 3);
        m_tabs->setActiveTab(u"dashboard"_s);
        QTest::keyClick(m_workspace.get(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(m_tabs->openTabs().size(), 3); // the dashboard stays
    }

    // Closing the active tab when it is not the last one: the tab to its left takes over everywhere
    // (store, strip highlight, content, what is saved), whether by key or by its close button.
    void closingAnActiveMiddleTab_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("control-w") << true;
        QTest::newRow("close button") << false;
    }
    void closingAnActiveMiddleTab()
    {
        QFETCH(bool, byKey);
        for (const QString &id : {u"schoolfees"_s, u"students"_s, u"classes"_s})
            m_tabs->openTab(id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TabStrip *strip = m_workspace->tabStrip();
        QTest::mouseClick(strip->tabWidget(u"students"_s), Qt::LeftButton);
        QCOMPARE(m_tabs->activeTabId(), u"students"_s);
        if (byKey) {
            QTest::keyClick(m_workspace->window(), Qt::Key_W, Qt::ControlModifier);
        } else {
            QTest::mouseClick(strip->tabWidget(u"students"_s)->findChild<QPushButton *>(u"tabClose"_s),
                              Qt::LeftButton);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_tabs->activeTabId(), u"schoolfees"_s);
        QCOMPARE(stripIds(strip), (QStringList{u"dashboard"_s, u"schoolfees"_s, u"classes"_s}));
        QVERIFY(strip->tabWidget(u"schoolfees"_s)->property("active").toBool());
        QCOMPARE(qobject_cast<QLabel *>(m_workspace->router()->currentWidget())->text(), u"schoolfees"_s);
        TabStore restored(m_data->localStorage());
        QCOMPARE(restored.activeTabId(), u"schoolfees"_s);
        QCOMPARE(restored.openTabs().size(), 3);
    }

    // More tabs than the strip can show at the narrowest window: each new tab, a tab chosen again from
    // the sidebar and the active tab of a restored strip come into view; the wheel scrolls the strip.
    void activeTabIsScrolledIntoView()
    {
        m_workspace->resize(1024, 640);
        TabStrip *strip = m_workspace->tabStrip();
        for (const QString &id : kManyTabs) {
            QTest::mouseClick(navButton(m_workspace->sidebar(), id), Qt::LeftButton);
            QTRY_VERIFY2(inView(strip, id), qPrintable(id));
        }
        QScrollBar *bar = strip->findChild<QScrollArea *>()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0); // they do not all fit
        QTest::mouseClick(navButton(m_workspace->sidebar(), u"dashboard"_s), Qt::LeftButton);
        QTRY_VERIFY(inView(strip, u"dashboard"_s));
        QCOMPARE(bar->value(), 0);

        // One notch of the wheel, turned the usual way, moves the strip towards its end.
        QWidget *viewport = strip->findChild<QScrollArea *>()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(bar->value() > 0);

        // A restart with the last tab of many active shows that tab at once.
        m_tabs->setActiveTab(u"inventory"_s);
        m_workspace.reset();
        m_tabs = std::make_unique<TabStore>(m_data->localStorage());
        m_workspace = std::make_unique<Workspace>(context(), &m_registry, m_data->apiClient()->baseUrl());
        m_workspace->resize(1024, 640);
        m_workspace->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_workspace.get()));
        QTRY_VERIFY(inView(m_workspace->tabStrip(), u"inventory"_s));
    }

    // The pill's dot, the dashboard's live dot and an available update pulse (their opacity moves)
    // while the window is shown, and stop while it is hidden.
    void dotsPulseWhileTheWindowIsShown()
    {
        // Online: the overview request of the dashboard, refused by the closed port, has settled first.
        QTRY_VERIFY(!m_data->schoolStore()->state().isDashboardLoading);
        m_data->schoolStore()->setOfflineMode(false);
        TopBar *top = m_workspace->topBar();
        auto *dashboard = qobject_cast<DashboardScreen *>(m_workspace->router()->currentWidget());
        QLabel *liveDot = dashboard->findChild<QLabel *>(u"liveDot"_s);
        StatusBar *bar = m_workspace->statusBar();
        bar->setUpdateState(u"available"_s, u"1.2.0"_s);
        const auto opacity = [](QWidget *w) {
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
            return effect ? effect->opacity() : 1.0;
        };
        // A start-up request that fails late against the closed port (the settings fetch after the restore)
        // may switch offline mode back on; the pulse is what is checked here, so each poll is made online.
        const auto onlineAndDimmed = [&](QWidget *dot) {
            m_data->schoolStore()->setOfflineMode(false);
            return opacity(dot) < 0.8;
        };
        for (QWidget *dot : {static_cast<QWidget *>(top->pillDot()), static_cast<QWidget *>(liveDot),
                             static_cast<QWidget *>(bar->updateButton())})
            QTRY_VERIFY2(onlineAndDimmed(dot), qPrintable(dot->objectName()));
        QVERIFY(top->pillPulse()->isRunning());

        m_workspace->hide();
        QVERIFY(!top->pillPulse()->isRunning());
        QVERIFY(!bar->updatePulse()->isRunning());
        QCOMPARE(opacity(top->pillDot()), 1.0);
        m_workspace->show();
        QVERIFY(top->pillPulse()->isRunning());

        // No update known: the version text stands still.
        bar->setUpdateState(u"idle"_s, {});
        QVERIFY(!bar->updatePulse()->isRunning());
        QCOMPARE(opacity(bar->updateButton()), 1.0);
    }

    // A focus frame only for keyboard focus: none on the logo when the workspace comes up, none on the
    // bell or avatar after a click, and one when Tab brings the focus there.
    void focusFramesOnlyForTheKeyboard()
    {
        m_workspace->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_workspace.get()));
        auto *logo = m_workspace->topBar()->findChild<QPushButton *>(u"topLogo"_s);
        QVERIFY(!logo->hasFocus());
        QCOMPARE(logo->focusPolicy(), Qt::NoFocus);

        for (QPushButton *button : {m_workspace->topBar()->findChild<QPushButton *>(u"bellButton"_s),
                                    m_workspace->topBar()->avatar()}) {
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(button->hasFocus());
            const QImage clicked = button->grab().toImage();
            m_workspace->router()->setFocus(Qt::OtherFocusReason);
            QVERIFY(!button->hasFocus());
            QCOMPARE(button->grab().toImage(), clicked); // the same look as without the focus
            if (button == m_workspace->topBar()->avatar())
                m_workspace->topBar()->toggleUserMenu(); // the click opened the menu; close it again
        }

        // Tab from the bell brings the keyboard to the avatar, and the frame shows.
        QPushButton *avatar = m_workspace->topBar()->avatar();
        const QImage plain = avatar->grab().toImage();
        QPushButton *bell = m_workspace->topBar()->findChild<QPushButton *>(u"bellButton"_s);
        bell->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(bell, Qt::Key_Tab);
        QTRY_VERIFY(avatar->hasFocus());
        QVERIFY(avatar->property("keyboardFocus").toBool());
        QVERIFY(avatar->grab().toImage() != plain);
    }

    // The pending-changes panel opened from the keyboard takes the focus; Escape, from whichever of
    // its controls, or its close button closes it and gives the focus back to the button.
    void pendingPanelClosesFromTheKeyboard_data()
    {
        QTest::addColumn<bool>("onCloseButton"); // the focus moved to the close button first
        QTest::addColumn<bool>("byEscape");      // else Enter on the close button
        QTest::newRow("Escape on the first control") << false << true;
        QTest::newRow("Escape on the close button") << true << true;
        QTest::newRow("close button pressed") << true << false;
    }
    void pendingPanelClosesFromTheKeyboard()
    {
        QFETCH(bool, onCloseButton);
        QFETCH(bool, byEscape);
        QCoro::waitFor(queueWrite(m_data->mutationQueue(), u"/expenses"_s));
        StatusBar *bar = m_workspace->statusBar();
        m_workspace->activateWindow();
        bar->pendingButton()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(bar->pendingButton()->hasFocus());
        QTest::keyClick(bar->pendingButton(), Qt::Key_Space);
        QVERIFY(bar->isPanelOpen());
        QWidget *inside = QApplication::focusWidget();
        QVERIFY(inside && bar->panel()->isAncestorOf(inside));
        if (onCloseButton) {
            bar->panel()->closeButton()->setFocus(Qt::TabFocusReason);
            inside = bar->panel()->closeButton();
        }
        QTest::keyClick(inside, byEscape ? Qt::Key_Escape : Qt::Key_Space);
        QVERIFY(!bar->isPanelOpen());
        QTRY_VERIFY(bar->pendingButton()->hasFocus());
    }

    void queueShownLiveAndSignOutAsksFirst()
    {
        StatusBar *bar = m_workspace->statusBar();
        auto *pendingText = bar->pendingButton()->findChild<QLabel *>(u"pendingText"_s);
        QCOMPARE(pendingText->text(), u"All changes synced"_s);
        QCoro::waitFor(queueWrite(m_data->mutationQueue(), u"/expenses"_s));
        QCoro::waitFor(queueWrite(m_data->mutationQueue(), u"/expenses"_s));
        QCOMPARE(m_data->mutationQueue()->mutations().size(), 2);
        QCOMPARE(pendingText->text(), u"Waiting to sync: 2 changes"_s);
        QVERIFY(m_data->schoolStore()->isOfflineMode()); // the unanswered writes switched it on
        TopBar *top = m_workspace->topBar();
        QCOMPARE(top->pillText()->text(), u"Offline Mode"_s);
        QVERIFY(top->pillBadge()->isVisible());
        QCOMPARE(top->pillBadge()->text(), u"2"_s);
        QVERIFY(top->syncDot()->isVisible());

        // The panel lists both, and "Sync now" stays off while offline.
        QTest::mouseClick(bar->pendingButton(), Qt::LeftButton);
        QVERIFY(bar->isPanelOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bar->panel()->rows().size(), 2);
        QVERIFY(!bar->panel()->syncNowButton()->isEnabled());
        const QString firstId = m_data->mutationQueue()->mutations().first().localId;
        m_data->mutationQueue()->removeMutation(firstId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bar->panel()->rows().size(), 1);
        QCOMPARE(pendingText->text(), u"Waiting to sync: 1 change"_s);

        // Sign-out asks, and cancelling keeps everything.
        QTest::mouseClick(top->avatar(), Qt::LeftButton);
        QVERIFY(top->userMenu()->isVisible());
        QSignalSpy confirmed(m_workspace.get(), &Workspace::signOutConfirmed);
        QTest::mouseClick(top->userMenu()->signOutItem(), Qt::LeftButton);
        QVERIFY(!top->userMenu()->isVisible());
        Modal *question = m_workspace->signOut()->dialog();
        QVERIFY(question && question->isOpen());
        auto *questionText = question->body()->findChild<QLabel *>(u"signOutMessage"_s);
        QCOMPARE(questionText->text(), SignOutConfirmation::message(1));
        QVERIFY(insetIn(questionText, question->panel()));
        QTest::mouseClick(m_workspace->signOut()->cancelButton(), Qt::LeftButton);
        QVERIFY(!question->isOpen());
        QCOMPARE(confirmed.count(), 0);
        QCOMPARE(m_data->mutationQueue()->mutations().size(), 1);
        QVERIFY(m_data->sessionStore()->isAuthenticated());

        QTest::mouseClick(top->avatar(), Qt::LeftButton);
        QTest::mouseClick(top->userMenu()->signOutItem(), Qt::LeftButton);
        QTest::mouseClick(m_workspace->signOut()->confirmButton(), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 1);
    }

    // A small form keeps its fields and its refusal clear of the dialog's edges.
    void formDialogsKeepTheirFieldsOffTheEdge()
    {
        auto *form = new OneFieldForm(m_workspace.get());
        form->open();
        QVERIFY(form->isOpen());
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(insetIn(form->field, form->panel()));
        auto *error = form->findChild<ErrorBanner *>();
        QVERIFY(error && error->isVisible());
        QVERIFY(insetIn(error, form->panel()));
    }

    void signOutWithAnEmptyQueueDoesNotAsk()
    {
        QSignalSpy confirmed(m_workspace.get(), &Workspace::signOutConfirmed);
        QTest::mouseClick(m_workspace->topBar()->avatar(), Qt::LeftButton);
        QTest::mouseClick(m_workspace->topBar()->userMenu()->signOutItem(), Qt::LeftButton);
        QCOMPARE(confirmed.count(), 1);
        QVERIFY(!m_workspace->signOut()->dialog());
    }

    void signOutQuestion_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1
                             << u"1 change made on this computer has not reached the service yet. Signing out now "
                                u"discards it for good."_s;
        QTest::newRow("three") << 3
                               << u"3 changes made on this computer have not reached the service yet. Signing out "
                                  u"now discards them for good."_s;
    }
    void signOutQuestion()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(SignOutConfirmation::message(count), text);
    }

    void teacherSeesHerItemsAndTheSchoolFallsBack()
    {
        cleanup();
        build(QJsonObject{{u"_id"_s, u"t1"_s}, {u"staffType"_s, u"teacher"_s}, {u"school"_s, u"school-id-only"_s}});
        QStringList labels;
        for (QPushButton *b : m_workspace->sidebar()->itemButtons())
            labels.append(b->property("label").toString());
        QCOMPARE(labels, (QStringList{u"Dashboard"_s, u"Students"_s, u"Attendance"_s, u"Timetable"_s,
                                      u"Results & Exams"_s, u"Notifications"_s, u"Complaints Desk"_s, u"Settings"_s}));
        QCOMPARE(m_workspace->topBar()->schoolName(), u"Korvex School"_s);
        m_data->schoolStore()->setSchool(QJsonObject{{u"schoolName"_s, u"Sunrise Heights Academy"_s}});
        QCOMPARE(m_workspace->topBar()->schoolName(), u"Sunrise Heights Academy"_s);
        m_data->schoolStore()->setAcademicPeriod(u"2025/2026"_s, u"Second Term"_s);
        QCOMPARE(m_workspace->topBar()->periodText(), u"2025/2026 • Second Term"_s);
        // The avatar: two capitals even without a name; the menu's fallbacks.
        QCOMPARE(m_workspace->topBar()->avatar()->text().size(), 2);
        QCOMPARE(m_workspace->topBar()->userMenu()->nameLabel()->text(), u"Staff Member"_s);
    }

    // Names from the service that hold markup are shown as the characters they are.
    void outsideTextShowsAsPlainText()
    {
        cleanup();
        const QString name = u"<b>Ada</b> <img src=\"x\"> Obi"_s;
        build(QJsonObject{{u"_id"_s, u"s9"_s},
                          {u"name"_s, name},
                          {u"staffType"_s, u"<i>director</i>"_s},
                          {u"school"_s, QJsonObject{{u"schoolName"_s, u"<h1>Sunrise</h1>"_s}}}});
        m_data->schoolStore()->setSchool(QJsonObject{{u"schoolName"_s, u"<h1>Sunrise</h1>"_s}});
        m_data->schoolStore()->setAcademicPeriod(u"<u>2025/2026</u>"_s, u"First Term"_s);
        UserMenu *menu = m_workspace->topBar()->userMenu();
        auto *dashboard = qobject_cast<DashboardScreen *>(m_workspace->router()->currentWidget());
        const QList<QPair<QLabel *, QString>> shown{
            {menu->nameLabel(), name},
            {dashboard->label("welcomeText"), u"Welcome back, "_s + name},
            {dashboard->label("roleBadge"), u"<i>director</i>"_s},
            {m_workspace->topBar()->findChild<QLabel *>(u"topSchoolName"_s), u"<h1>Sunrise</h1>"_s},
            {m_workspace->topBar()->findChild<QLabel *>(u"topPeriod"_s), u"<u>2025/2026</u> • First Term"_s},
        };
        for (const auto &[label, text] : shown) {
            QVERIFY2(label, qPrintable(text));
            QCOMPARE(label->text(), text);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QVERIFY(dashboard->label("schoolLine")->text().startsWith(u"<h1>Sunrise</h1> • Academic Session:"_s));
        QCOMPARE(dashboard->label("schoolLine")->textFormat(), Qt::PlainText);
    }

    void narrowWindowsHideParts()
    {
        TopBar *top = m_workspace->topBar();
        m_workspace->resize(1100, 800);
        QTRY_VERIFY(top->searchBox()->isVisible());
        // The palette's key as written on this system.
#ifdef Q_OS_MACOS
        QCOMPARE(top->findChild<QLabel *>(u"searchHint"_s)->text(), u"⌘K"_s);
#else
        QCOMPARE(top->findChild<QLabel *>(u"searchHint"_s)->text(), u"Ctrl+K"_s);
#endif
        QVERIFY(top->findChildren<QPushButton *>(u"quickButton"_s).first()->isVisible());
        top->resize(900, TopBar::kHeight);
        QVERIFY(top->searchBox()->isVisible());
        QVERIFY(!top->findChildren<QPushButton *>(u"quickButton"_s).first()->isVisible());
        top->resize(700, TopBar::kHeight);
        QVERIFY(!top->searchBox()->isVisible());
        QVERIFY(top->pillText()->isVisible());
        top->resize(600, TopBar::kHeight);
        QVERIFY(!top->pillText()->isVisible());
    }

    void sidebarCollapsesAndRemembers()
    {
        Sidebar *sidebar = m_workspace->sidebar();
        QCOMPARE(sidebar->width(), Sidebar::kExpandedWidth);
        QCOMPARE(sidebar->toggleButton()->toolTip(), u"Collapse Sidebar"_s);
        QTest::mouseClick(sidebar->toggleButton(), Qt::LeftButton);
        QTRY_COMPARE(sidebar->width(), Sidebar::kCollapsedWidth);
        QCOMPARE(sidebar->toggleButton()->toolTip(), u"Expand Sidebar"_s);
        QCOMPARE(navButton(sidebar, u"students"_s)->toolTip(), u"Students"_s);
        TabStore again(m_data->localStorage());
        QVERIFY(!again.isSidebarExpanded());
    }
};

QTEST_MAIN(WorkspaceTest)
#include "WorkspaceTest.moc"
