// Renders the fees, expenses and subscription screens inside the workspace, signed in to the sandbox's
// demonstration school, at 1280 x 840 and 1024 x 640, into the directory given as the first argument.
#include "SignedInSandbox.h"

#include "kit/ListStateStack.h"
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

#include "assets.h"
#include "data/SchoolStore.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;

namespace {
bool loaded(QWidget *root)
{
    for (ListStateStack *s : root->findChildren<ListStateStack *>())
        if (s->isVisible() && s->state() == ListStateStack::State::Loading)
            return false;
    return true;
}

bool shoot(QWidget *window, const QString &path)
{
    waitUntil([&] { return loaded(window); }, 15000);
    QTest::qWait(400);
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

template <typename T> T *screenIn(QWidget *root)
{
    T *s = nullptr;
    waitUntil([&] { return (s = root->findChild<T *>()) != nullptr; });
    return s;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    SignedInSandbox env;
    if (!env.start()) {
        std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
        return 1;
    }
    env.data->schoolStore()->setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("Second Term"));
    ScreenRegistry registry;
    FeesScreen::registerIn(registry);
    ExpensesScreen::registerIn(registry);
    SubscriptionScreen::registerIn(registry);
    // What the application root hands the workspace: the image loader that brings the school's logo.
    RemoteImageLoader images(env.dir.filePath(QStringLiteral("images")));
    ScreenContext context = env.context();
    context.images = &images;
    Workspace workspace(context, &registry, env.sandbox.apiBaseUrl());
    workspace.show();
    if (!QTest::qWaitForWindowExposed(&workspace))
        return 1;
    bool ok = true;
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        const QString tag = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        env.tabs->openTab(QStringLiteral("payments"));
        FeesScreen *fees = screenIn<FeesScreen>(&workspace);
        ok = fees && shoot(&workspace, out + QStringLiteral("/fees-transactions") + tag) && ok;
        if (!fees)
            continue;
        fees->showView(FeesScreen::View::Schedules);
        ok = shoot(&workspace, out + QStringLiteral("/fees-schedules") + tag) && ok;
        fees->openScheduleDialog();
        ok = shoot(&workspace, out + QStringLiteral("/fees-schedule-dialog") + tag) && ok;
        fees->scheduleDialog()->close();
        fees->openScheduleDetails(0);
        ok = shoot(&workspace, out + QStringLiteral("/fees-schedule-details") + tag) && ok;
        fees->detailsDialog()->close();
        fees->showView(FeesScreen::View::Transactions);
        fees->statusFilter()->setCurrentIndex(1);
        QObject done;
        bool finished = false;
        QObject::connect(fees, &FeesScreen::receiptFinished, &done, [&] { finished = true; });
        fees->openReceipt(0);
        waitUntil([&] { return finished; }, 15000);
        waitUntil([&] { return fees->receiptDialog()->view()->hasLogo(); }, 5000);
        ok = shoot(&workspace, out + QStringLiteral("/fees-receipt") + tag) && ok;
        if (size.width() == 1280) {
            const QString pdf = out + QStringLiteral("/fees-receipt.pdf");
            ok = PrintHost::printToPdf({fees->receiptDialog()->view()->printCopy()}, pdf) && ok;
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                          QStringLiteral("60"), QStringLiteral("-singlefile"), pdf,
                                                          out + QStringLiteral("/fees-receipt-pdf")});
            QFile::remove(pdf);
        }
        fees->receiptDialog()->close();

        env.tabs->openTab(QStringLiteral("expenses"));
        ExpensesScreen *expenses = screenIn<ExpensesScreen>(&workspace);
        ok = expenses && shoot(&workspace, out + QStringLiteral("/expenses-ledger") + tag) && ok;
        if (expenses) {
            expenses->statusButton(QStringLiteral("pending"))->click();
            expenses->openDetails(0);
            ok = shoot(&workspace, out + QStringLiteral("/expenses-details") + tag) && ok;
            expenses->detailsDialog()->close();
        }
        env.tabs->openTab(QStringLiteral("subscriptions"));
        SubscriptionScreen *subscription = screenIn<SubscriptionScreen>(&workspace);
        ok = subscription && shoot(&workspace, out + QStringLiteral("/subscription") + tag) && ok;
    }
    return ok ? 0 : 1;
}
