// Renders the fees, expenses and subscription screens inside the workspace, signed in to the sandbox's
// demonstration school, at 1280 x 840 and 1024 x 640, into the directory given as the first argument.
#include "Screenshots.h"

#include "kit/Modal.h"
#include "kit/PrintHost.h"
#include "kit/RemoteImageLoader.h"
#include "screens/expenses/ExpenseDetailsDialog.h"
#include "screens/expenses/ExpensesScreen.h"
#include "screens/fees/FeeModels.h"
#include "screens/fees/FeesScreen.h"
#include "screens/fees/ReceiptDialog.h"
#include "screens/fees/ReceiptView.h"
#include "screens/fees/ScheduleDetailsDialog.h"
#include "screens/fees/ScheduleDialog.h"
#include "screens/subscription/SubscriptionScreen.h"

#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using namespace korvex;
using namespace korvex::test;

// One workspace serves both window sizes. Each pass resizes it and walks the payments, expenses
// and subscription tabs in turn, closing each dialog before the next step so that it does not
// stand in a later picture. A failed shot does not stop the run: it clears ok, the remaining shots
// are still tried, and the exit code becomes 1.
int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    shots.settleMs = 400;
    shots.waitForLists = true;
    const QString out = shots.outputDir();
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    env.useCurrentPeriod();
    ScreenRegistry registry;
    FeesScreen::registerIn(registry);
    ExpensesScreen::registerIn(registry);
    SubscriptionScreen::registerIn(registry);
    // What the application root hands the workspace: the image loader that brings the school's logo.
    RemoteImageLoader images(env.dir.filePath(QStringLiteral("images")));
    ScreenContext context = env.context();
    // The context holds only a plain pointer, so the loader has to outlive the workspace. It is
    // declared before shown, and locals are destroyed in reverse order.
    context.images = &images;
    const auto shown = shots.showWorkspace(env, context, registry);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;
    bool ok = true;
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        const QString tag = Screenshots::pngSuffix(size);
        env.tabs->openTab(QStringLiteral("payments"));
        FeesScreen *fees = shownScreen<FeesScreen>(&workspace);
        // ok stands last in the chain on purpose: placed first, one earlier failure would
        // short-circuit every later shot. The null test in front keeps a missing screen from being
        // photographed and counts it as a failure.
        ok = fees && shots.shoot(&workspace, QStringLiteral("fees/fees-transactions") + tag) && ok;
        // Everything below uses the fees screen, so this size is given up, its expenses and
        // subscription shots included; ok is already false here.
        if (!fees)
            continue;
        fees->showView(FeesScreen::View::Schedules);
        ok = shots.shoot(&workspace, QStringLiteral("fees/fees-schedules") + tag) && ok;
        fees->openScheduleDialog();
        ok = shots.shoot(&workspace, QStringLiteral("fees/fees-schedule-dialog") + tag) && ok;
        fees->scheduleDialog()->close();
        fees->openScheduleDetails(0);
        ok = shots.shoot(&workspace, QStringLiteral("fees/fees-schedule-details") + tag) && ok;
        fees->detailsDialog()->close();
        fees->showView(FeesScreen::View::Transactions);
        fees->statusFilter()->setCurrentIndex(1);
        // Context object of the connection below. It dies at the end of the pass and takes the
        // connection with it; otherwise a receipt in the second pass would also run the first
        // pass's lambda, which refers to a finished flag that no longer exists.
        QObject done;
        bool finished = false;
        // Connected before openReceipt, so a signal sent during that call is not missed.
        QObject::connect(fees, &FeesScreen::receiptFinished, &done, [&] { finished = true; });
        fees->openReceipt(0);
        waitUntil([&] { return finished; }, 15000);
        // The logo is waited for separately from the receipt. The wait is bounded, so after five
        // seconds the shot is taken with or without it.
        waitUntil([&] { return fees->receiptDialog()->view()->hasLogo(); }, 5000);
        ok = shots.shoot(&workspace, QStringLiteral("fees/fees-receipt") + tag) && ok;
        // Printed in one pass only: the file name carries no size tag, so a second pass would
        // overwrite it.
        if (size.width() == 1280) {
            const QString pdf = out + QStringLiteral("/fees/fees-receipt.pdf");
            ok = PrintHost::printToPdf({fees->receiptDialog()->view()->printCopy()}, pdf) && ok;
            // With -singlefile pdftoppm adds just ".png" to the given root and no page number,
            // giving fees-receipt-pdf.png. execute blocks until the tool ends, so the PDF can be
            // removed right after.
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                          QStringLiteral("60"), QStringLiteral("-singlefile"), pdf,
                                                          out + QStringLiteral("/fees/fees-receipt-pdf")});
            QFile::remove(pdf);
        }
        fees->receiptDialog()->close();

        env.tabs->openTab(QStringLiteral("expenses"));
        ExpensesScreen *expenses = shownScreen<ExpensesScreen>(&workspace);
        ok = expenses && shots.shoot(&workspace, QStringLiteral("expenses/expenses-ledger") + tag) && ok;
        if (expenses) {
            expenses->statusButton(QStringLiteral("pending"))->click();
            expenses->openDetails(0);
            ok = shots.shoot(&workspace, QStringLiteral("expenses/expenses-details") + tag) && ok;
            expenses->detailsDialog()->close();
        }
        env.tabs->openTab(QStringLiteral("subscriptions"));
        SubscriptionScreen *subscription = shownScreen<SubscriptionScreen>(&workspace);
        ok = subscription && shots.shoot(&workspace, QStringLiteral("subscription/subscription") + tag) && ok;
    }
    return ok ? 0 : 1;
}
