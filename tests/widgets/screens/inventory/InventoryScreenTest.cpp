#include "FinanceHarness.h"
#include "ScreenWindow.h"
#include "SignedInSandbox.h"
#include "SpreadsheetReadBack.h"

#include "kit/SmallBlocks.h"
#include "screens/inventory/InventoryDelegate.h"
#include "screens/inventory/InventoryDialogs.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/inventory/InventoryTableModel.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/FileDialogs.h"
#include "kit/FormatNaira.h"
#include "kit/ListStateStack.h"
#include "kit/OfflineBanner.h"
#include "shell/ConflictView.h"
#include "shell/PendingChangesPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {

struct Harness : ScreenWindow<InventoryScreen> {
    void open(SignedInSandbox &env) { QVERIFY(showLoaded(env)); }
};

QList<QJsonObject> serviceItems(SignedInSandbox &env)
{
    QList<QJsonObject> out;
    const auto items =
        env.sandbox.get("/inventory?limit=500", env.token()).object().value("data").toObject().value("items").toArray();
    for (const QJsonValue &v : items)
        out.append(v.toObject());
    return out;
}

QJsonObject serviceItem(SignedInSandbox &env, const QString &id)
{
    for (const QJsonObject &o : serviceItems(env))
        if (o.value("_id").toString() == id)
            return o;
    return {};
}

// Looks only at the rows now in the model, so a filtered-out item gives -1. The name must match
// exactly and the first match wins.
int rowOf(InventoryScreen *screen, const QString &name)
{
    for (int r = 0; r < screen->model()->rowCount(); ++r)
        if (screen->model()->itemAt(r).itemName == name)
            return r;
    return -1;
}

// Clicks one of the drawn action buttons of a row, the way a person does.
void clickAction(InventoryScreen *screen, int row, InventoryTableView::Action action)
{
    InventoryTableView *table = screen->table();
    // The row has to be scrolled into view first, or its rectangle would lie outside the viewport
    // and the click would miss.
    table->scrollTo(screen->model()->index(row, 0));
    const QRect cell = table->visualRect(screen->model()->index(row, InventoryTableModel::ActionsColumn));
    // The buttons are painted by the delegate and are not widgets, so the click goes to the
    // viewport at the centre of the rectangle the delegate computes for that action.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, InventoryDelegate::actionRect(cell, action).center());
}

// Sends what waits in the queue and returns when the run has ended.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

class InventoryScreenTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;
    // Declared after the environment, so it is destroyed before the environment its screen uses.
    Harness m_harness;

    // An item of the register made directly at the service, for one test.
    QString makeItem(const QString &name, double quantity, const QString &unit = QStringLiteral("pieces"))
    {
        const auto r = m_env.sandbox.call(
            "POST", "/inventory",
            QJsonObject{
                {"itemName", name}, {"quantity", quantity}, {"unit", unit}, {"unitCost", 1000}, {"minThreshold", 1}},
            m_env.token());
        return r.payload().toObject().value("_id").toString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::financeEmail())); }
    void init()
    {
        QVERIFY(m_env.reset());
        m_env.sandbox.clearLog();
    }
    void cleanup()
    {
        m_harness = Harness();
        m_env.settle();
    }

    void loadsTheRegisterWithItsTotals()
    {
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        const auto items = serviceItems(m_env);
        QCOMPARE(screen->model()->rowCount(), int(items.size()));
        qint64 kobo = 0;
        int low = 0, out = 0;
        for (const QJsonObject &o : items) {
            // The same sum as on the card, rounded per item: 2 pieces at 1,000 naira add 200,000
            // kobo. A missing cost counts as 0.
            kobo += qRound64(o.value("quantity").toDouble() * o.value("unitCost").toDouble() * 100);
            low += o.value("status").toString() == "low_stock";
            out += o.value("status").toString() == "out_of_stock";
        }
        // Makes sure the demonstration data has both kinds; otherwise comparing 0 with 0 below
        // would prove nothing.
        QVERIFY(low > 0 && out > 0);
        QCOMPARE(screen->itemsCard()->value(), QString::number(items.size()));
        QCOMPARE(screen->lowCard()->value(), QString::number(low));
        QCOMPARE(screen->outCard()->value(), QString::number(out));
        // formatNaira takes naira, so the kobo sum is divided by 100 first.
        QCOMPARE(screen->valueCard()->value(), formatNaira(double(kobo) / 100.0));
        QCOMPARE(screen->listStates()->state(), ListStateStack::State::Content);
        // isVisibleTo asks whether the banner would show when the screen does, so it does not
        // depend on the state of the window.
        QVERIFY(!screen->offlineBanner()->isVisibleTo(screen));
    }

    void searchFiltersPerKeystrokeAndShowsTheEmptyState()
    {
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        const int all = screen->model()->rowCount();
        // There is no wait between typing and checking, so the filter has to act within the key
        // events. The capitals also check that case is ignored.
        QTest::keyClicks(screen->searchField(), QStringLiteral("STORE"));
        QVERIFY(screen->model()->rowCount() > 0 && screen->model()->rowCount() < all);
        for (int r = 0; r < screen->model()->rowCount(); ++r) {
            const auto &it = screen->model()->itemAt(r);
            QVERIFY(it.itemName.toLower().contains("store") || it.location.toLower().contains("store"));
        }
        // Typed after the text already there, giving "STOREzzz", which no item contains.
        QTest::keyClicks(screen->searchField(), QStringLiteral("zzz"));
        QCOMPARE(screen->model()->rowCount(), 0);
        QCOMPARE(screen->listStates()->state(), ListStateStack::State::Empty);
        screen->searchField()->clear();
        QCOMPARE(screen->model()->rowCount(), all);
    }

    void addSendsTheTypedFormAndTheServiceStoresIt()
    {
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        InventoryItemDialog *d = screen->itemDialog();
        QVERIFY(d->isOpen());
        QCOMPARE(d->title(), QStringLiteral("Add inventory item"));
        QCOMPARE(d->quantityField()->text(), QStringLiteral("1"));
        QCOMPARE(d->thresholdField()->text(), QStringLiteral("5"));
        QCOMPARE(d->categoryField()->currentText(), QStringLiteral("Textbooks"));

        // The name is required: the form says so, keeps the focus there and sends nothing.
        QTest::keyClick(d->quantityField(), Qt::Key_Return);
        QCOMPARE(d->error(), QStringLiteral("Item name is required."));
        QVERIFY(d->nameField()->hasFocus());
        QVERIFY(m_env.requests("POST", "/inventory").isEmpty());

        QTest::keyClicks(d->nameField(), QStringLiteral("  Spirit lamps "));
        d->categoryField()->setCurrentIndex(2);
        typeInto(d->quantityField(), QStringLiteral("7"));
        typeInto(d->unitField(), QString());
        // An empty cost is sent as 0; text that is not an amount is refused (see below).
        typeInto(d->costField(), QString());
        typeInto(d->locationField(), QStringLiteral(" Lab 1 "));
        QTest::keyClick(d->locationField(), Qt::Key_Return);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(!d->isOpen());
        QCOMPARE(screen->notice(), QStringLiteral("Item added."));

        const QJsonObject body = m_env.requests("POST", "/inventory").last().toObject().value("body").toObject();
        QCOMPARE(body.value("unit").toString(), QStringLiteral("units"));
        QCOMPARE(body.value("unitCost").toDouble(), 0.0);
        QCOMPARE(body.value("quantity").toDouble(), 7.0);
        QCOMPARE(body.value("category").toString(), QStringLiteral("Laboratory & Science"));
        QVERIFY(waitUntil([&] { return rowOf(screen, "Spirit lamps") >= 0; }));
        const QJsonObject stored = serviceItem(m_env, screen->model()->itemAt(rowOf(screen, "Spirit lamps")).id);
        QCOMPARE(stored.value("location").toString(), QStringLiteral("Lab 1"));
        QCOMPARE(stored.value("quantity").toDouble(), 7.0);
    }

    void negativeNumbersAreRefusedInTheForm_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity") << "quantity"
                                  << "-2"
                                  << "The quantity cannot be negative.";
        QTest::newRow("alert level") << "threshold"
                                     << "-2"
                                     << "The low-stock alert level cannot be negative.";
        QTest::newRow("unit cost") << "cost"
                                   << "-2"
                                   << "The unit cost cannot be negative.";
        // Typed values that are not plain numbers were sent as 0 or as 1e20.
        QTest::newRow("unit cost with exponent") << "cost"
                                                 << "1e20"
                                                 << "The unit cost must be an amount in naira, such as 1500 or "
                                                    "1,250.50.";
        QTest::newRow("unit cost in words") << "cost"
                                            << "fifty"
                                            << "The unit cost must be an amount in naira, such as 1500 or 1,250.50.";
        QTest::newRow("quantity with exponent") << "quantity"
                                                << "1e20"
                                                << "The quantity must be a plain number, such as 12 or 2.5.";
        QTest::newRow("alert level in hex") << "threshold"
                                            << "0x10"
                                            << "The low-stock alert level must be a plain number, such as 5 or 2.5.";
    }
    void negativeNumbersAreRefusedInTheForm()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        m_harness.open(m_env);
        InventoryItemDialog *d = m_harness.screen->itemDialog();
        m_harness.screen->openAdd();
        QTest::keyClicks(d->nameField(), QStringLiteral("Chairs"));
        QLineEdit *edit = field == "quantity"    ? d->quantityField()
                          : field == "threshold" ? d->thresholdField()
                                                 : d->costField();
        typeInto(edit, typed);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QTEST(d->error(), "message");
        QVERIFY(edit->hasFocus());
        QVERIFY(d->isOpen());
        QVERIFY(m_env.requests("POST", "/inventory").isEmpty());
    }

    void editNeverSendsTheQuantity()
    {
        const QString id = makeItem(QStringLiteral("Assembly projector"), 4);
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        clickAction(screen, rowOf(screen, "Assembly projector"), InventoryTableView::Action::Edit);
        InventoryItemDialog *d = screen->itemDialog();
        QVERIFY(d->isOpen());
        QCOMPARE(d->title(), QStringLiteral("Edit item"));
        // An edit does not offer the quantity; the stock changes through restock and issue.
        QVERIFY(!d->quantityField()->isVisibleTo(d));
        QCOMPARE(d->costField()->text(), QStringLiteral("1000"));
        typeInto(d->nameField(), QStringLiteral("Assembly projector (hall)"));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QCOMPARE(screen->notice(), QStringLiteral("Item updated."));
        const QJsonObject body = m_env.requests("PUT", "/inventory/" + id).last().toObject().value("body").toObject();
        // The key has to be absent altogether. Sending the old 4 along could overwrite a restock
        // or issue recorded since the list was loaded.
        QVERIFY(!body.contains("quantity"));
        QCOMPARE(serviceItem(m_env, id).value("itemName").toString(), QStringLiteral("Assembly projector (hall)"));
        QCOMPARE(serviceItem(m_env, id).value("quantity").toDouble(), 4.0);
    }

    void restockTakesFractionsAndIssueChecksTheStockShown()
    {
        const QString id = makeItem(QStringLiteral("Cement bags"), 2, QStringLiteral("bags"));
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        // One dialog serves both issue and restock; its title and checks depend on the action that
        // opened it.
        InventoryStockDialog *d = screen->stockDialog();

        clickAction(screen, rowOf(screen, "Cement bags"), InventoryTableView::Action::Issue);
        QCOMPARE(d->title(), QStringLiteral("Issue Cement bags"));
        QCOMPARE(d->stockLabel()->text(), QStringLiteral("In stock: 2 bags"));
        typeInto(d->quantityField(), QStringLiteral("3"));
        // Filled in so that the quantity is the only fault in the first two attempts.
        QTest::keyClicks(d->issuedToField(), QStringLiteral("Works department"));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->error(), QStringLiteral("Only 2 bags in stock."));
        typeInto(d->quantityField(), QStringLiteral("1.5"));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->error(), QStringLiteral("Enter a whole number greater than zero."));
        // The quantity is now valid, so the check gets as far as the recipient, where two spaces
        // count as nothing.
        typeInto(d->quantityField(), QStringLiteral("1"));
        typeInto(d->issuedToField(), QStringLiteral("  "));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->error(), QStringLiteral("Say who received the items."));
        QVERIFY(d->issuedToField()->hasFocus());
        // None of the three refused attempts may have reached the service.
        QVERIFY(m_env.requests("PATCH", "/inventory/" + id + "/issue").isEmpty());
        d->close();

        clickAction(screen, rowOf(screen, "Cement bags"), InventoryTableView::Action::Restock);
        QCOMPARE(d->title(), QStringLiteral("Restock Cement bags"));
        // The same 1.5 that was refused as an issue is accepted as a restock: 2 + 1.5 gives 3.5
        // bags. That value is exact in binary, so the plain comparison below holds.
        typeInto(d->quantityField(), QStringLiteral("1.5"));
        QTest::keyClicks(d->noteField(), QStringLiteral("INV-12"));
        QTest::keyClick(d->noteField(), Qt::Key_Return);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QCOMPARE(screen->notice(), QStringLiteral("Restock recorded."));
        QCOMPARE(serviceItem(m_env, id).value("quantity").toDouble(), 3.5);
        QVERIFY(waitUntil([&] { return screen->model()->itemAt(rowOf(screen, "Cement bags")).quantity == 3.5; }));
    }

    void issueIsNotOfferedWithoutStock()
    {
        const QString id = makeItem(QStringLiteral("Empty crate"), 0);
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        const int row = rowOf(screen, "Empty crate");
        QVERIFY(!screen->model()->index(row, 0).data(InventoryTableModel::CanIssueRole).toBool());
        // Clicks the place where the Issue button would be; without stock it must do nothing.
        clickAction(screen, row, InventoryTableView::Action::Issue);
        QVERIFY(!screen->stockDialog()->isOpen());
        // The shortcut keys act on the current row, so it is set first.
        screen->table()->setCurrentIndex(screen->model()->index(row, 0));
        QTest::keyClick(screen->table(), Qt::Key_I);
        QVERIFY(!screen->stockDialog()->isOpen());
        QTest::keyClick(screen->table(), Qt::Key_R);
        QVERIFY(screen->stockDialog()->isOpen());
        QCOMPARE(screen->stockDialog()->item().id, id);
    }

    void deleteAsksThenRemoves()
    {
        const QString id = makeItem(QStringLiteral("Broken stool"), 1);
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        clickAction(screen, rowOf(screen, "Broken stool"), InventoryTableView::Action::Delete);
        InventoryDeleteDialog *d = screen->deleteDialog();
        QVERIFY(d->isOpen());
        QCOMPARE(d->title(), QStringLiteral("Delete item?"));
        QCOMPARE(d->question(), QStringLiteral("“Broken stool” will be removed from the register."));
        QCOMPARE(d->submitButton()->text(), QStringLiteral("Delete"));
        // The item goes only after this second step; opening the dialog alone removes nothing.
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QCOMPARE(screen->notice(), QStringLiteral("Item deleted."));
        // An empty object means the service no longer lists the ID.
        QVERIFY(serviceItem(m_env, id).isEmpty());
        QVERIFY(waitUntil([&] { return rowOf(screen, "Broken stool") < 0; }));
    }

    void queuedRestockLeavesTheTableAndReplays()
    {
        const QString id = makeItem(QStringLiteral("Lab stools"), 6);
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        QVERIFY(m_env.sandbox.down());
        clickAction(screen, rowOf(screen, "Lab stools"), InventoryTableView::Action::Restock);
        typeInto(screen->stockDialog()->quantityField(), QStringLiteral("4"));
        QTest::mouseClick(screen->stockDialog()->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(!screen->stockDialog()->isOpen());
        QCOMPARE(screen->notice(),
                 QStringLiteral("Restock recorded on this computer. It will sync when you are back online."));
        QCOMPARE(screen->model()->itemAt(rowOf(screen, "Lab stools")).quantity, 6.0);
        const auto queued = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].descriptor.feature, QStringLiteral("general"));
        QCOMPARE(queued[0].descriptor.operation, QStringLiteral("UPDATE"));
        QCOMPARE(queued[0].descriptor.method, QStringLiteral("PATCH"));
        QCOMPARE(queued[0].descriptor.path, "/inventory/" + id + "/restock");
        QVERIFY(!queued[0].descriptor.entityId);

        QVERIFY(m_env.sandbox.up());
        m_env.replayQueue();
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QCOMPARE(serviceItem(m_env, id).value("quantity").toDouble(), 10.0);
    }

    void queuedIssueIsRefusedAtReplayWhenTheStockWentMeanwhile()
    {
        const QString id = makeItem(QStringLiteral("Graph paper"), 5, QStringLiteral("reams"));
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        QVERIFY(m_env.sandbox.down());
        clickAction(screen, rowOf(screen, "Graph paper"), InventoryTableView::Action::Issue);
        typeInto(screen->stockDialog()->quantityField(), QStringLiteral("4"));
        QTest::keyClicks(screen->stockDialog()->issuedToField(), QStringLiteral("SS2 Science"));
        QTest::mouseClick(screen->stockDialog()->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(screen->notice().startsWith(QStringLiteral("Items issued on this computer.")));

        // Meanwhile another office issues most of the stock.
        QVERIFY(m_env.sandbox.up());
        QCOMPARE(m_env.sandbox
                     .call("PATCH", "/inventory/" + id + "/issue",
                           QJsonObject{{"quantity", 3}, {"issuedTo", "Exams office"}}, m_env.token())
                     .status,
                 200);
        m_env.replayQueue();
        const auto after = m_env.data->mutationQueue()->mutations();
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].status, MutationQueue::kFailed);
        QCOMPARE(after[0].errorMessage.value_or(QString()), QStringLiteral("Only 2 reams in stock"));
        QCOMPARE(serviceItem(m_env, id).value("quantity").toDouble(), 2.0);
    }

    // An item renamed offline here while the store's office renamed it and changed its cost online:
    // the replay does not put this computer's name and old cost over theirs without a word.
    void editMadeMeanwhileIsNotOverwritten_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("send mine") << "mine";
        QTest::newRow("merge") << "merge";
    }
    void editMadeMeanwhileIsNotOverwritten()
    {
        QFETCH(QString, choice);
        const QString name = "Lab goggles " + choice;
        const QString id = makeItem(name, 10);
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        MutationQueue *queue = m_env.data->mutationQueue();
        QVERIFY(m_env.sandbox.down());
        clickAction(screen, rowOf(screen, name), InventoryTableView::Action::Edit);
        InventoryItemDialog *d = screen->itemDialog();
        typeInto(d->nameField(), name + " (lab 2)");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QCOMPARE(queue->mutations().size(), 1);

        QVERIFY(m_env.sandbox.up());
        QCOMPARE(m_env.sandbox
                     .call("PUT", "/inventory/" + id,
                           QJsonObject{{"itemName", name + " (chemistry)"},
                                       {"unit", "pieces"},
                                       {"unitCost", 1500},
                                       {"minThreshold", 1}},
                           m_env.token())
                     .status,
                 200);
        m_env.sandbox.clearLog();
        m_env.replayQueue();
        QVERIFY(m_env.requests("PUT", "/inventory/" + id).isEmpty());
        QCOMPARE(queue->mutations().first().status, MutationQueue::kConflict);

        PendingChangesPanel panel(queue, m_env.data->schoolStore(), m_env.shellSync.get(), nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *view = panel.rows().first()->findChild<ConflictView *>();
        QVERIFY(view);
        QStringList shown = view->shownRows();
        shown.sort();
        QCOMPARE(shown, (QStringList{"itemName", "unitCost"}));
        QVERIFY(view->askBox("itemName")); // both renamed it
        if (choice == "mine") {
            QTest::mouseClick(view->sendMineButton(), Qt::LeftButton);
        } else {
            QComboBox *box = view->askBox("itemName");
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Down);
            QTest::mouseClick(view->mergeButton(), Qt::LeftButton);
        }
        QVERIFY(waitUntil([&] { return queue->mutations().isEmpty() && !queue->isSyncing(); }, 15000));
        const QJsonObject stored = serviceItem(m_env, id);
        QCOMPARE(stored.value("itemName").toString(), name + " (lab 2)");
        // Sending mine puts back the cost this computer had; the merge keeps the office's.
        QCOMPARE(stored.value("unitCost").toDouble(), choice == "mine" ? 1000.0 : 1500.0);
        QCOMPARE(stored.value("quantity").toDouble(), 10.0);
    }

    void refusalIsShownInTheDialog()
    {
        const QString id = makeItem(QStringLiteral("Glass boards"), 3);
        m_harness.open(m_env);
        InventoryScreen *screen = m_harness.screen;
        // The next restock of this item is answered with status 500 and an empty body, so the
        // dialog has to show a message of its own.
        QVERIFY(m_env.sandbox.failNext("/inventory/" + id + "/restock", 1, 500, QJsonObject()));
        clickAction(screen, rowOf(screen, "Glass boards"), InventoryTableView::Action::Restock);
        QTest::mouseClick(screen->stockDialog()->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(screen->stockDialog()->isOpen());
        QVERIFY(!screen->stockDialog()->error().isEmpty());
        // A service that answers with an error is not the same as one that cannot be reached: this
        // write must not be queued.
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        // The button is free again, so the same form can be sent once more.
        QVERIFY(screen->stockDialog()->submitButton()->isEnabled());
    }

    void offlineLoadShowsTheBannerAndAFailedOneTheError()
    {
        m_harness.open(m_env);
        // The first opening, with the service up, gives the row count that the offline opening has
        // to match.
        const int rows = m_harness.screen->model()->rowCount();
        m_harness = Harness();
        QVERIFY(m_env.sandbox.down());
        m_harness.open(m_env);
        // With the service down the rows can only come from what was kept on this computer, and
        // the banner says so.
        QCOMPARE(m_harness.screen->model()->rowCount(), rows);
        QVERIFY(m_harness.screen->offlineBanner()->isVisibleTo(m_harness.screen));
        QVERIFY(m_env.sandbox.up());

        QVERIFY(m_env.sandbox.failNext("/inventory", 1, 500, QJsonObject{{"message", "Inventory is resting"}}));
        m_harness.screen->reload();
        QVERIFY(waitFor(m_harness.screen, SIGNAL(itemsLoaded())));
        QCOMPARE(m_harness.screen->loadError(), QStringLiteral("Inventory is resting"));
        // After an error answer the table is emptied and the message shown; the kept rows are used
        // only when the service cannot be reached.
        QCOMPARE(m_harness.screen->model()->rowCount(), 0);
    }

    void theRegisterPrintsAndExportsEveryMatchingItem()
    {
        makeItem("Long-named item: Chemistry laboratory glassware set with burettes, pipettes and flasks", 3);
        FinanceHarness<InventoryScreen> h;
        h.open(m_env, m_env.dir.path());
        InventoryScreen *screen = h.screen;
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->model()->rowCount() > 0, 20000);
        const QList<inventory::InventoryItem> items = screen->model()->matching();
        QSignalSpy printed(h.printer.get(), &PrintHost::jobFinished);
        QTest::mouseClick(screen->printButton(), Qt::LeftButton);
        QVERIFY(printed.wait(15000));
        QCOMPARE(printed.first().first().toBool(), true);
        const QString flat = pdfText(h.pdfPath).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
        for (const inventory::InventoryItem &item : items) {
            QVERIFY2(flat.contains(item.itemName.simplified()), qPrintable(item.itemName));
            QVERIFY2(flat.contains(formatNairaKobo(item.valueKobo().value())), qPrintable(item.itemName));
        }
        const inventory::Totals totals = inventory::totalsOf(items);
        QVERIFY(flat.contains(QStringLiteral("Status")));
        QVERIFY(flat.contains(
            QStringLiteral("Items: %1 · Value: %2").arg(totals.items).arg(formatNairaKobo(totals.valueKobo))));
        // The long name wraps inside its cell instead of running off the page.
        QCOMPARE(pdfWordsOutsideMargins(h.pdfPath), QStringList());

        const QString path = m_env.dir.filePath("inventory.xlsx");
        fileDialogs::setSaveHook([path](const fileDialogs::Request &) { return path; });
        const auto restore = qScopeGuard([] { fileDialogs::setSaveHook({}); });
        QTest::mouseClick(screen->exportButton(), Qt::LeftButton);
        const QList<QStringList> raw = readWithLibreOffice(path, false);
        QCOMPARE(raw.size(), items.size() + 1);
        QCOMPARE(raw.first().at(5), QStringLiteral("Unit Cost"));
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(raw.at(i + 1).at(0), items.at(i).itemName);
            QCOMPARE(raw.at(i + 1).at(2).toDouble(), items.at(i).quantity);
            QCOMPARE(koboFromJson(QJsonValue(raw.at(i + 1).at(5))), std::optional<Kobo>(items.at(i).unitCostKobo));
            QCOMPARE(koboFromJson(QJsonValue(raw.at(i + 1).at(6))), std::optional<Kobo>(items.at(i).valueKobo()));
        }
        h.close();
    }
};

// Creates a full QApplication, which the widgets in these tests need.
QTEST_MAIN(InventoryScreenTest)
#include "InventoryScreenTest.moc"
