// Renders, into the directory given as the first argument: the pending changes naming five kinds of
// change in words (shell/), and the register built offline on a computer that never opened it, then
// its notice once the service refused it (attendance/).
#include "Screenshots.h"

#include "data/ApiClient.h"
#include "data/MutationDescriptor.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "screens/attendance/AttendanceRegisterModel.h"
#include "screens/attendance/AttendanceRegisterView.h"
#include "screens/attendance/AttendanceScreen.h"
#include "screens/inventory/InventoryDelegate.h"
#include "screens/inventory/InventoryDialogs.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/inventory/InventoryTableModel.h"
#include "shell/PendingChangesPanel.h"
#include "shell/ScreenRegistry.h"
#include "shell/StatusBar.h"
#include "shell/Workspace.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;
using namespace korvex::test;

namespace {

// Five writes kept while the service is gone, described as their screens describe them, in the
// pending list opened from the status bar of a 1280 × 840 window: all five in view at once.
bool pendingPanel(Screenshots &shots, SignedInSandbox &env, ScreenRegistry &registry)
{
    Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
    workspace.resize(1280, 840);
    workspace.show();
    if (!QTest::qWaitForWindowExposed(&workspace))
        return false;
    env.settle(); // the home screen read while connected
    env.sandbox.down();
    MutationQueue *queue = env.data->mutationQueue();
    const QList<MutationDescriptor> writes{
        describedAs(makeWrite("attendance", "RECORD", "PUT", "/attendance/register", QJsonObject{{"classId", "x"}}),
                    "Attendance register · JSS1 B · Fri 1 Jan 2027 · 44 students"),
        describedAs(makeWrite("results", "UPDATE", "POST", "/result/add-assignment/x", QJsonObject()),
                    "Score sheet · Basic Science · JSS1 B · 60 students"),
        describedAs(makeWrite("general", "UPDATE", "PATCH", "/inventory/x/issue", QJsonObject{{"quantity", 2}}),
                    "Issue 2 × Chemistry textbook to JSS2 A"),
        describedAs(makeWrite("expenses", "CREATE", "POST", "/expenses", QJsonObject()),
                    "Expense · Diesel for generator · ₦85,000.50"),
        describedAs(makeWrite("general", "CREATE", "POST", "/notification", QJsonObject()),
                    "Announcement · Mid-term break begins Friday"),
    };
    for (const MutationDescriptor &d : writes)
        awaitTask(queue->run(d));
    StatusBar *bar = workspace.statusBar();
    QTest::mouseClick(bar->pendingButton(), Qt::LeftButton);
    PendingChangesPanel *panel = bar->panel();
    bool ok = bar->isPanelOpen() && shots.shoot(&workspace, "shell/pending-changes-in-words-1280x840.png");
    ok = shots.shoot(panel, "shell/pending-changes-in-words.png") && ok;
    queue->clearQueue();
    env.sandbox.up();
    return ok;
}

bool registerFirstUse(Screenshots &shots, SignedInSandbox &env, ScreenRegistry &registry, const QSize &size,
                      bool refuse)
{
    const QString suffix = Screenshots::pngSuffix(size);
    const auto shown = shots.showWorkspace(env, registry, size);
    if (!shown)
        return false;
    Workspace &workspace = *shown;
    env.sandbox.down();
    env.data->schoolStore()->setOfflineMode(true);
    env.tabs->openTab(QStringLiteral("attendance"));
    AttendanceScreen *screen = nullptr;
    waitUntil([&] { return (screen = workspace.findChild<AttendanceScreen *>()) != nullptr; });
    if (!screen || !waitUntil([&] { return screen->armsLoaded() && !screen->arms().isEmpty(); }, 15000))
        return false;
    screen->chooseArm(screen->arms().first().toObject().value("_id").toString());
    waitUntil([&] { return !screen->isRegisterLoading() && screen->registerModel()->rowCount() > 0; }, 15000);
    bool ok = shots.shoot(&workspace, "attendance/register-built-offline-first-use" + suffix);
    if (!refuse) {
        env.tabs->closeTab(QStringLiteral("attendance"));
        env.sandbox.up();
        return ok;
    }

    screen->registerTable()->setFocus();
    screen->registerTable()->setCurrentIndex(screen->registerModel()->index(0, 0));
    for (int i = 0; i < screen->registerModel()->rowCount(); ++i)
        QTest::keyClick(screen->registerTable(), i == 3 ? Qt::Key_A : Qt::Key_P);
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    waitUntil([&] { return screen->notice().startsWith("Saved on this computer."); });
    env.sandbox.up();
    env.sandbox.failNext("/attendance/register", 1, 422,
                         QJsonObject{{"message", "The register for this day is closed"}});
    // The connectivity tick, as the application runs it: back online, then the queue is sent.
    bool ticked = false;
    QObject context;
    QCoro::connect(env.sync->tick(), &context, [&] { ticked = true; });
    waitUntil([&] { return ticked; }, 20000);
    waitUntil([&] { return screen->notice().startsWith("The school service refused"); });
    // Back at the top of the page, where the notice is.
    for (QScrollArea *area : screen->findChildren<QScrollArea *>())
        area->verticalScrollBar()->setValue(0);
    ok = shots.shoot(&workspace, "attendance/register-refused-notice" + suffix) && ok;
    env.data->mutationQueue()->clearQueue();
    env.tabs->closeTab(QStringLiteral("attendance"));
    return ok;
}

// An issue kept on this computer in the register, and the issue dialog opened again on the same item.
bool inventoryWaiting(Screenshots &shots, SignedInSandbox &env, ScreenRegistry &registry, const QSize &size)
{
    const QString token = env.data->sessionStore()->accessToken().value_or(QString());
    env.sandbox.call("POST", "/inventory",
                     QJsonObject{{"itemName", "Chemistry textbook (SS2)"},
                                 {"quantity", 4},
                                 {"unit", "copies"},
                                 {"unitCost", 4500},
                                 {"minThreshold", 2}},
                     token);
    const auto shown = shots.showWorkspace(env, registry, size);
    if (!shown)
        return false;
    Workspace &workspace = *shown;
    env.tabs->openTab(QStringLiteral("inventory"));
    InventoryScreen *screen = nullptr;
    waitUntil([&] { return (screen = workspace.findChild<InventoryScreen *>()) != nullptr; });
    if (!screen || !waitUntil([&] { return !screen->isLoading(); }, 15000))
        return false;
    QTest::keyClicks(screen->searchField(), QStringLiteral("Chemistry textbook (SS2)"));
    waitUntil([&] { return screen->model()->rowCount() == 1; });
    const auto clickIssue = [&] {
        const QRect cell = screen->table()->visualRect(screen->model()->index(0, InventoryTableModel::ActionsColumn));
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                          InventoryDelegate::actionRect(cell, InventoryTableView::Action::Issue).center());
    };
    env.sandbox.down();
    clickIssue();
    InventoryStockDialog *dialog = screen->stockDialog();
    dialog->quantityField()->selectAll();
    QTest::keyClicks(dialog->quantityField(), QStringLiteral("2"));
    QTest::keyClicks(dialog->issuedToField(), QStringLiteral("JSS2 A"));
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    waitUntil([&] { return !dialog->isOpen(); });
    const QString suffix = Screenshots::pngSuffix(size);
    // The register itself says what waits: the item marked, its stock with the issue to come.
    screen->table()->clearSelection();
    bool ok = shots.shoot(&workspace, "inventory/issue-waiting-list" + suffix);
    clickIssue();
    dialog->quantityField()->selectAll();
    QTest::keyClicks(dialog->quantityField(), QStringLiteral("3"));
    QTest::keyClicks(dialog->issuedToField(), QStringLiteral("JSS2 B"));
    QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
    ok = shots.shoot(&workspace, "inventory/issue-waiting" + suffix) && ok;
    dialog->close();
    env.data->mutationQueue()->clearQueue();
    env.sandbox.up();
    env.tabs->closeTab(QStringLiteral("inventory"));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    shots.settleMs = 300;
    SignedInSandbox env;
    if (!shots.signIn(env, SandboxProcess::adminOfficerEmail()))
        return 1;
    env.data->schoolStore()->setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("Second Term"));
    // What the sign-in pass keeps for offline use; no register is ever opened online.
    RequestOptions options;
    options.params.append({QStringLiteral("limit"), 500});
    awaitTask(env.data->apiClient()->get(QStringLiteral("/student"), options));
    RequestOptions classes;
    classes.params.append({QStringLiteral("limit"), 200});
    awaitTask(env.data->apiClient()->get(QStringLiteral("/class"), classes));
    ScreenRegistry registry;
    AttendanceScreen::registerIn(registry);
    InventoryScreen::registerIn(registry);
    bool ok = pendingPanel(shots, env, registry);
    ok = inventoryWaiting(shots, env, registry, kLargeWindow) && ok;
    // Both sizes of the first use before any register is sent: a sent one is kept on the computer.
    ok = registerFirstUse(shots, env, registry, kSmallWindow, false) && ok;
    ok = registerFirstUse(shots, env, registry, kLargeWindow, true) && ok;
    return ok ? 0 : 1;
}
