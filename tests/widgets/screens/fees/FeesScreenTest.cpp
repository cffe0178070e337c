/*
 * Drives the fees screen with simulated clicks and key presses against a sandbox service, then
 * compares what it shows, prints and exports with records read straight from that service. The
 * service is started once and its payments are snapshotted; each test then opens its own screen,
 * acts, waits on a signal spy and checks the outcome. Cleanup closes the screen, brings the
 * service back and resets its controls. The sandbox's records and the local directory outlive a
 * single test, so what one test creates is still there for the next, and the order of declaration
 * matters.
 */
#include "FinanceHarness.h"
#include "PaymentControl.h"
#include "SpreadsheetReadBack.h"

#include "screens/fees/DebtorsDialog.h"
#include "screens/fees/FeeModels.h"
#include "screens/fees/FeesScreen.h"
#include "screens/fees/ReceiptDialog.h"
#include "screens/fees/ReceiptView.h"
#include "screens/fees/ScheduleDialog.h"
#include "screens/finance-common/FinanceTable.h"
#include "screens/finance-common/VerifyReferenceDialog.h"

#include "data/MutationQueue.h"
#include "data/SessionStore.h"
#include "kit/DateField.h"
#include "kit/FileDialogs.h"
#include "kit/ListStateStack.h"
#include "kit/Money.h"
#include "kit/Pagination.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <ctime>

using namespace korvex;
using namespace korvex::test;

namespace {

// A record without a status gives an empty string, which matches none of the statuses the tests
// ask for.
QString statusOfTx(const QJsonObject &t)
{
    return t.value("status").toString();
}

} // namespace

// The fees screen against the sandbox: totals over every payment, the filters, schedules created online
// and offline, reference checks, and receipts online, offline and on paper.
class FeesScreenTest : public QObject {
    Q_OBJECT
private:
    // Declared before the harness so that it is destroyed after it: members are torn down in
    // reverse order, and the screen works with the session and the directory held here.
    SignedInSandbox m_env;
    FinanceHarness<FeesScreen> m_h;
    // Filled once in initTestCase and not read again. A test that adds or alters payments leaves
    // this snapshot behind the sandbox, so such a test has to work out its own difference or run
    // after those that compare totals.
    QJsonArray m_all; // every transaction the sandbox holds

    QString token() const { return m_env.token(); }

    // Opens a screen on the fixture's shared directory and lets its first load end before handing
    // it over, so that callers read settled totals. Returns null when the harness has no screen,
    // hence the QVERIFY(screen) after each call. Using the same directory each time is what lets a
    // screen opened offline find data kept by an earlier one.
    FeesScreen *openScreen()
    {
        m_h.open(m_env, m_env.dir.path());
        FeesScreen *screen = m_h.screen;
        if (screen)
            waitUntil([&] { return !screen->isLoading(); }, 20000);
        return screen;
    }

    // Finds a payment by status in snapshot order, passing over the first skip matches. The
    // decrement sits behind &&, so only payments of the right status use it up: with skip = 1 the
    // first match compares 1 to 0 and lowers it, and the second compares 0 to 0 and is returned.
    // Running out of matches gives an empty object.
    QJsonObject firstTx(const QString &status, int skip = 0) const
    {
        for (const QJsonValue &v : m_all)
            if (statusOfTx(v.toObject()) == status && skip-- == 0)
                return v.toObject();
        return {};
    }

    // Narrows the table to one payment through the search box and returns its row, which is 0 when
    // exactly one payment matches. No match and several matches both give -1. The status filter is
    // left as it is, so a filter that hides the payment also gives -1. The search text stays in
    // place, so row 0 goes on meaning this payment for the calls that follow.
    int rowOfReference(FeesScreen *screen, const QString &reference)
    {
        // keyClicks types into whatever text is already there, so a reference left by an earlier
        // search would be joined to the new one.
        screen->searchField()->clear();
        QTest::keyClicks(screen->searchField(), reference);
        return screen->transactionModel()->matchCount() == 1 ? 0 : -1;
    }

    // Runs one whole check in the open dialog, from typing the reference to the finished signal,
    // so the caller can read the result at once. The dialog must already be open; it is left open,
    // so checks can follow one another in it.
    void verifyTyped(FeesScreen *screen, const QString &reference)
    {
        VerifyReferenceDialog *dialog = screen->verifyDialog();
        dialog->referenceField()->clear();
        QTest::keyClicks(dialog->referenceField(), reference);
        // The spy is in place before Return is pressed, so an answer cannot arrive unseen.
        // QSignalSpy::wait counts only signals emitted while it waits, so this relies on the check
        // finishing through the event loop, not inside the key press.
        QSignalSpy done(screen, &FeesScreen::verificationFinished);
        QTest::keyClick(dialog->referenceField(), Qt::Key_Return);
        QVERIFY(done.wait(15000));
    }

    // Sets a valid pair of dates, opening before due, for the tests whose subject is something
    // else. The online test looks for this due date in the stored record, so the two must change
    // together.
    void pickDefaults(ScheduleDialog *dialog)
    {
        dialog->openField()->setValue(QDate(2026, 4, 20));
        dialog->dueField()->setValue(QDate(2026, 5, 15));
    }

private Q_SLOTS:
    // Runs once before the tests. A failure here stops the whole class, as the tests would have no
    // session and no payments to compare with.
    void initTestCase()
    {
        QVERIFY(m_env.start(SandboxProcess::financeEmail()));
        // This single request has to bring back the whole collection, since the expected totals
        // are summed from it. Seeding more payments than the limit would make the expected figures
        // too small.
        m_all = m_env.sandbox.get("/payment/get-all-school-fees-transaction?limit=1000", token())
                    .object().value("data").toArray();
        // More payments than one page of 200, so the totals must read past the first page.
        QVERIFY2(m_all.size() > 200, qPrintable(QString::number(m_all.size())));
    }

    // Runs after each test and each data row, also after a failed one, so a test may take the
    // service down or slow it without undoing that itself. The screen goes first, so it is no
    // longer there to react when the service returns.
    void cleanup()
    {
        m_h.close();
        QVERIFY(m_env.sandbox.up());
        m_env.sandbox.resetControls();
    }

    // Sums the successful payments from the snapshot and expects the same figure on the screen,
    // while the counts cover payments of every status. The second half does the same for the
    // schedules and ends by switching tabs.
    void countersCoverEveryPayment()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        // Each amount is turned into whole kobo before it is added, so the sum is exact integer
        // arithmetic and can be compared for equality.
        Kobo expected = 0;
        for (const QJsonValue &v : m_all)
            if (statusOfTx(v.toObject()) == "successful")
                expected += koboFromJson(v.toObject().value("amount")).value();
        QCOMPARE(screen->revenue(), expected);
        QCOMPARE(screen->revenueText(), formatNairaKobo(expected));
        QCOMPARE(screen->revenueNote(), QString());
        QCOMPARE(screen->transactionsCountText(), QStringLiteral("%1 Payments").arg(m_all.size()));
        QVERIFY(screen->transactionsTab()->text().endsWith(QStringLiteral("(%1)").arg(m_all.size())));

        const QJsonArray schedules =
            m_env.sandbox.get("/schoolfees?limit=1000", token()).object().value("schoolFeess").toArray();
        // The comparison adds 1 for an active schedule and 0 for another.
        int active = 0;
        for (const QJsonValue &v : schedules)
            active += v.toObject().value("status").toString() == "active";
        // The card counts active schedules and the tab counts all of them. Unless the data holds
        // both kinds the two numbers would be equal, and a mix-up between them would go unnoticed.
        QVERIFY(active > 0 && active < schedules.size());
        QCOMPARE(screen->schedulesCountText(), QStringLiteral("%1 Section Schedules").arg(active));
        QVERIFY(screen->schedulesTab()->text().endsWith(QStringLiteral("(%1)").arg(schedules.size())));
        QVERIFY(!screen->createButton()->isVisible());
        QTest::mouseClick(screen->schedulesTab(), Qt::LeftButton);
        QVERIFY(screen->createButton()->isVisible());
        QCOMPARE(screen->view(), FeesScreen::View::Schedules);
    }

    // Loads once online, takes the service down and refreshes. The figures must stay the same, and
    // a note must say where they come from, without a load error being reported.
    void offlineTheTotalSaysWhatItCovers()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        // Taken while the service is still up, as the figure the offline refresh has to reproduce.
        const Kobo online = screen->revenue();
        QVERIFY(m_env.sandbox.down());
        QSignalSpy loaded(screen, &FeesScreen::loaded);
        QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
        QVERIFY(loaded.wait(15000));
        // Every page was kept on this computer under the first request, so the sum is the same.
        QCOMPARE(screen->revenue(), online);
        QCOMPARE(screen->transactionsCountText(), QStringLiteral("%1 Payments").arg(m_all.size()));
        QVERIFY(screen->revenueNote().contains(QLatin1String("saved on this computer")));
        QCOMPARE(screen->loadError(), QString());
    }

    // Checks search and status filter first apart, then together, and compares the number of
    // matches with a count over the snapshot.
    void searchAndStatusFilterTheTransactions()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        // The reference is typed in lower case, so a match also shows that the search ignores
        // case.
        const QJsonObject pending = firstTx("pending");
        QCOMPARE(rowOfReference(screen, pending.value("reference").toString().toLower()), 0);
        // The two filters combine, so the search has to be emptied first. Otherwise the status
        // filter would be counted over a single payment.
        screen->searchField()->clear();
        screen->statusFilter()->setCurrentIndex(screen->statusFilter()->findData("pending"));
        int pendingCount = 0;
        for (const QJsonValue &v : m_all)
            pendingCount += statusOfTx(v.toObject()) == "pending";
        QCOMPARE(screen->transactionModel()->matchCount(), pendingCount);
        for (int r = 0; r < screen->transactionModel()->rowCount(); ++r) {
            QCOMPARE(screen->transactionModel()->index(r, FeeTransactionModel::StatusColumn).data().toString(),
                     QStringLiteral("pending"));
            // Only a successful payment offers a receipt.
            QVERIFY(screen->transactionModel()->index(r, FeeTransactionModel::ReceiptColumn).data().toString().isEmpty());
        }
        // Typed while the pending filter is still set. The range text must cope with nothing to
        // show and read 0 to 0, not 1 to 0.
        QTest::keyClicks(screen->searchField(), "zzzz-nobody");
        QCOMPARE(screen->transactionModel()->rowCount(), 0);
        QCOMPARE(screen->transactionPages()->rangeText(), QStringLiteral("Showing 0 to 0 of 0 entries"));
        // The table stays, empty: the empty state is for a school without any payment.
        QCOMPARE(screen->transactionStates()->state(), ListStateStack::State::Content);
    }

    // Fills the form as a user would, then reads the record back from the service to see that
    // amount, section and due date arrived unchanged.
    void scheduleCreatedOnlineIsStoredExactly()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        screen->showView(FeesScreen::View::Schedules);
        QTest::mouseClick(screen->createButton(), Qt::LeftButton);
        ScheduleDialog *dialog = screen->scheduleDialog();
        QVERIFY(dialog->isOpen());
        // The choices are filled after the dialog opens, so the test polls for them. More than one
        // section entry is needed because the placeholder takes up one.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->sessionChoice()->count() > 0 && dialog->sectionChoice()->count() > 1, 10000);
        // The first section is chosen for the user; the placeholder cannot be.
        QVERIFY(!dialog->sectionChoice()->currentData().toString().isEmpty());
        // Moves away from the preselected first section, so the id found in the stored record
        // proves that the user's choice was sent and not the default.
        dialog->sectionChoice()->setCurrentIndex(2);
        const QString section = dialog->sectionChoice()->currentData().toString();
        // Typed with a thousands separator, which must be dropped on the way: the record is
        // searched for below as 97500.55.
        QTest::keyClicks(dialog->amountField(), "97,500.55");
        pickDefaults(dialog);
        QSignalSpy written(screen, &FeesScreen::writeFinished);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        QCOMPARE(written.first().first().toBool(), true);
        QVERIFY(!dialog->isOpen());
        // After a successful write the amount is emptied while the section and the dates stay,
        // ready for another schedule of the same kind.
        QVERIFY(dialog->amountField()->text().isEmpty());
        QCOMPARE(dialog->sectionChoice()->currentData().toString(), section);
        QCOMPARE(dialog->dueField()->value(), QDate(2026, 5, 15));

        // The unusual amount serves as the key to find the new record. If nothing matches, the
        // object stays empty and the check on its closing date fails.
        QJsonObject stored;
        for (const QJsonValue &v : m_env.sandbox.get("/schoolfees?limit=1000", token()).object().value("schoolFeess").toArray())
            if (v.toObject().value("amount").toDouble() == 97500.55)
                stored = v.toObject();
        QCOMPARE(stored.value("lateFees").toDouble(), 0.0);
        QCOMPARE(stored.value("section").toObject().value("_id").toString(), section);
        QVERIFY(stored.value("closeDate").toString().startsWith("2026-05-15"));
        // The screen reads its schedules again after the write, so its list may lag behind for a
        // moment. The macro evaluates the whole expression on every try, so the service's total is
        // asked for afresh each time; one row is enough because the total comes in a field of its
        // own.
        QTRY_VERIFY_WITH_TIMEOUT(screen->scheduleModel()->schedules().size() ==
                                     m_env.sandbox.get("/schoolfees?limit=1", token()).object().value("total").toInt(),
                                 10000);
    }

    // Each row breaks one rule and leaves the other inputs valid, so the refusal can only come
    // from that rule. The last column is the object name of the input that must receive the focus.
    // In "three decimals", 100.555 naira would be 10055.5 kobo, which whole kobo cannot hold; in
    // "due before opening", 1 April lies before the opening date of 20 April set by the test.
    void scheduleRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("penalty");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("field");
        QTest::newRow("zero fee") << "0" << "" << QDate(2026, 5, 15) << "scheduleAmount";
        QTest::newRow("negative fee") << "-500" << "" << QDate(2026, 5, 15) << "scheduleAmount";
        QTest::newRow("fee in words") << "ten thousand" << "" << QDate(2026, 5, 15) << "scheduleAmount";
        QTest::newRow("three decimals") << "100.555" << "" << QDate(2026, 5, 15) << "scheduleAmount";
        QTest::newRow("negative penalty") << "5000" << "-20" << QDate(2026, 5, 15) << "schedulePenalty";
        QTest::newRow("due before opening") << "5000" << "" << QDate(2026, 4, 1) << "scheduleDue";
    }
    // Submits one faulty form per row and expects the dialog to stay open with an error, the focus
    // on the faulty input and no request sent.
    void scheduleRefusedBeforeSending()
    {
        QFETCH(QString, amount);
        QFETCH(QString, penalty);
        QFETCH(QDate, due);
        QFETCH(QString, field);
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        screen->showView(FeesScreen::View::Schedules);
        screen->openScheduleDialog();
        ScheduleDialog *dialog = screen->scheduleDialog();
        // Without a loaded session the form could be refused for that reason, and the row would
        // not test its own fault.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->sessionChoice()->count() > 0, 10000);
        QTest::keyClicks(dialog->amountField(), amount);
        QTest::keyClicks(dialog->penaltyField(), penalty);
        dialog->openField()->setValue(QDate(2026, 4, 20));
        dialog->dueField()->setValue(due);
        // Empties the request log just before submitting, so that the count at the end concerns
        // this form alone.
        m_env.sandbox.clearLog();
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(dialog->isOpen());
        QVERIFY(!dialog->error().isEmpty());
        // focusWidget returns null when no widget has the focus. The empty name then fails the
        // comparison, where a direct call would crash.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), field);
        // The absence of a request means something only after a late one has had time to show up,
        // so the log is read after settling.
        m_env.settle();
        QCOMPARE(m_env.requests("POST", "/schoolfees/create").size(), 0);
    }

    // Follows one schedule from the form into the local queue and from there to the service, and
    // checks that it is stored exactly once.
    void scheduleQueuedOfflineIsReplayedOnce()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        screen->showView(FeesScreen::View::Schedules);
        screen->openScheduleDialog();
        ScheduleDialog *dialog = screen->scheduleDialog();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->sessionChoice()->count() > 0, 10000);
        QTest::keyClicks(dialog->amountField(), "12345.67");
        QTest::keyClicks(dialog->penaltyField(), "250");
        pickDefaults(dialog);
        // The service goes down only after the form is filled, since the session and section
        // choices were loaded through it.
        QVERIFY(m_env.sandbox.down());
        QSignalSpy written(screen, &FeesScreen::writeFinished);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        // Offline, a queued write counts as finished successfully, so the dialog closes just as it
        // does online.
        QCOMPARE(written.first().first().toBool(), true);
        QVERIFY(!dialog->isOpen());
        const QList<QueuedMutation> queued = m_env.data->mutationQueue()->mutations();
        // The size is checked before the entry is read: a failed QCOMPARE leaves the function, so
        // queued[0] is not reached on an empty list.
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].descriptor.feature, QStringLiteral("fees"));
        QCOMPARE(queued[0].descriptor.operation, QStringLiteral("CREATE"));
        QCOMPARE(queued[0].descriptor.path, QStringLiteral("/schoolfees/create"));
        QCOMPARE(queued[0].descriptor.payload->toObject().value("amount").toDouble(), 12345.67);

        QVERIFY(m_env.sandbox.up());
        // From here the log holds only what the replay sends. Exactly one create request must
        // appear in it, and the queue must be empty afterwards.
        m_env.sandbox.clearLog();
        m_env.replayQueue();
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 0);
        QCOMPARE(m_env.requests("POST", "/schoolfees/create").size(), 1);
        // Counts the records and does not stop at the first match, because a schedule sent twice
        // would give 2 here while looking right in every single record.
        int stored = 0;
        for (const QJsonValue &v : m_env.sandbox.get("/schoolfees?limit=1000", token()).object().value("schoolFeess").toArray())
            if (v.toObject().value("amount").toDouble() == 12345.67) {
                ++stored;
                QCOMPARE(v.toObject().value("lateFees").toDouble(), 250.0);
            }
        QCOMPARE(stored, 1);
    }

    // Takes one dialog through a paid reference, an unknown one, an unclear answer and a lost
    // connection. The tone and the title are both checked, as a check that could not be made must
    // read as neither verified nor failed.
    void verificationSaysOnlyWhatTheServiceSaid()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        QTest::mouseClick(screen->verifyButton(), Qt::LeftButton);
        VerifyReferenceDialog *dialog = screen->verifyDialog();
        QVERIFY(dialog->isOpen());

        const QString paid = firstTx("successful").value("reference").toString();
        verifyTyped(screen, paid);
        QCOMPARE(dialog->resultTitle(), QStringLiteral("Payment Verified Successfully"));
        QCOMPARE(dialog->resultTone(), QStringLiteral("good"));

        verifyTyped(screen, "T-NOT-A-PAYMENT");
        QCOMPARE(dialog->resultTitle(), QStringLiteral("Verification Failed"));
        QCOMPARE(dialog->resultMessage(), QStringLiteral("Transaction reference not found"));
        QCOMPARE(dialog->resultTone(), QStringLiteral("bad"));

        // An answer that does not say success: true is no verification.
        QVERIFY(m_env.sandbox.failNext("/payment/verify-paystack-payment", 1, 200, QJsonObject{{"message", "Looked it up"}}));
        verifyTyped(screen, paid);
        QCOMPARE(dialog->resultTitle(), QStringLiteral("Verification Failed"));
        QCOMPARE(dialog->resultMessage(), QStringLiteral("Looked it up"));

        // Offline, after a reference was verified: another reference is not checked, let alone verified.
        verifyTyped(screen, paid);
        QCOMPARE(dialog->resultTone(), QStringLiteral("good"));
        QVERIFY(m_env.sandbox.down());
        // Skipping one match gives a different paid reference from the one verified above. The
        // service would confirm it, so a "not found" shown here would be wrong and not merely
        // early.
        const QString other = firstTx("successful", 1).value("reference").toString();
        verifyTyped(screen, other);
        QCOMPARE(dialog->resultTone(), QStringLiteral("waiting"));
        QVERIFY(dialog->resultMessage().contains("connection"));
        QVERIFY(!dialog->resultTitle().contains("Verified"));
        QVERIFY(!dialog->resultMessage().contains("not found"));
        // Nor the very reference verified a moment ago: the check never answers from this computer.
        verifyTyped(screen, paid);
        QCOMPARE(dialog->resultTone(), QStringLiteral("waiting"));

        // Closing clears the reference and the result.
        dialog->close();
        QVERIFY(dialog->referenceField()->text().isEmpty());
        QCOMPARE(dialog->resultTitle(), QString());
    }

    // Starts a slow check, closes the dialog and starts another. The answers are due about 1500 ms
    // and 2500 ms after their requests, so the abandoned one comes back while the second is still
    // running.
    void aCheckLeftRunningIsNotShownInTheNextOne()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        VerifyReferenceDialog *dialog = screen->verifyDialog();
        screen->openVerifyDialog();
        // A slow check of a paid reference, abandoned by closing the dialog...
        QVERIFY(m_env.sandbox.setDelay(1500, "/payment/verify-paystack-payment"));
        QTest::keyClicks(dialog->referenceField(), firstTx("successful").value("reference").toString());
        QTest::keyClick(dialog->referenceField(), Qt::Key_Return);
        // Proves that the check is under way before the dialog is closed; with an answer already
        // in, nothing would be abandoned. Closing must end the busy state at once and not wait for
        // the service.
        QVERIFY(dialog->isBusy());
        dialog->close();
        QVERIFY(!dialog->isBusy());
        // ...then an unknown reference, answered after it: only the second answer is shown.
        QVERIFY(m_env.sandbox.setDelay(2500, "/payment/verify-paystack-payment"));
        screen->openVerifyDialog();
        // The helper returns on the first finished signal. If the abandoned answer were let
        // through, it would end this wait early and the title would speak of a verified payment,
        // failing the checks below.
        verifyTyped(screen, "T-UNKNOWN-AFTER");
        QCOMPARE(dialog->resultTitle(), QStringLiteral("Verification Failed"));
        QCOMPARE(dialog->resultMessage(), QStringLiteral("Transaction reference not found"));
    }

    // Checks the same pending reference before and after the provider reports it paid. The revenue
    // must stay put the first time and grow by exactly that payment the second time.
    void paidAtTheProviderTheCheckTurnsThePaymentSuccessful()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        const QJsonObject pending = firstTx("pending", 1);
        const QString ref = pending.value("reference").toString();
        const Kobo before = screen->revenue();
        screen->openVerifyDialog();
        // The first check reads the list again too: that read must land before the payment is marked
        // paid, or it could be the one that shows the payment and the check's own read would go untested.
        QSignalSpy firstRead(screen, &FeesScreen::transactionsLoaded);
        verifyTyped(screen, ref);
        QCOMPARE(screen->verifyDialog()->resultTone(), QStringLiteral("bad"));
        // The list may already have come back while the helper was waiting, and wait() would then
        // look for a further signal. Testing the count first covers both orders.
        QVERIFY(firstRead.count() > 0 || firstRead.wait(15000));
        QCOMPARE(screen->revenue(), before);
        QCOMPARE(markReferencePaid(m_env.sandbox, ref), 200);
        verifyTyped(screen, ref);
        // The check has started its read of the list, so any older read is dropped: the next list
        // shown is the answer to this one.
        QSignalSpy reloaded(screen, &FeesScreen::transactionsLoaded);
        QCOMPARE(screen->verifyDialog()->resultTone(), QStringLiteral("good"));
        // The list is read again, so the payment now counts towards the revenue.
        QVERIFY(reloaded.count() > 0 || reloaded.wait(15000));
        // The expected figure is built from the revenue seen earlier plus the pending amount, not
        // from the snapshot, which still lists this payment as pending.
        QCOMPARE(screen->revenue(), before + koboFromJson(pending.value("amount")).value());
    }

    // Opens a receipt with the keyboard, prints it, reopens it with the service down, and then
    // opens one that was not fetched before. The same dialog and view serve all three, so each is
    // closed before the next.
    void receiptOnlineOfflineAndOnPaper()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        const QJsonObject tx = firstTx("successful", 2);
        QCOMPARE(rowOfReference(screen, tx.value("reference").toString()), 0);
        QSignalSpy done(screen, &FeesScreen::receiptFinished);
        // Keyboard: the row's action is its receipt.
        screen->transactionTable()->setFocus();
        // Sets the current row explicitly, since Return acts on the current row and focus alone
        // does not choose one.
        screen->transactionTable()->setCurrentIndex(screen->transactionModel()->index(0, 0));
        QTest::keyClick(screen->transactionTable(), Qt::Key_Return);
        ReceiptDialog *dialog = screen->receiptDialog();
        QVERIFY(dialog->isOpen());
        QVERIFY(done.wait(15000));
        QCOMPARE(dialog->notice(), QString());
        QVERIFY(dialog->printButton()->isEnabled());
        ReceiptView *view = dialog->view();
        const auto rows = view->rows();
        // Looks up a line of the receipt by its label and gives an empty string when the line is
        // missing. It asks the view for its rows on each call, so it keeps working after another
        // receipt has been loaded into the same view.
        auto valueOf = [&](const QString &label) {
            for (const auto &[l, v] : view->rows())
                if (l == label)
                    return v;
            return QString();
        };
        Q_UNUSED(rows);
        QCOMPARE(valueOf("Receipt no."), tx.value("reference").toString());
        QVERIFY(!valueOf("Fee for the term").isEmpty());
        QVERIFY(!valueOf("Payment method").isEmpty());
        QCOMPARE(view->receipt().schoolName, QStringLiteral("Sunrise Heights Academy"));
        QCOMPARE(view->amountText(), formatNairaKobo(koboFromJson(tx.value("amount")).value()));
        // The receipt can be finished before its logo has arrived, so the logo is polled for.
        // Printing waits for it too, as the print copy is expected to carry it.
        QTRY_VERIFY_WITH_TIMEOUT(view->hasLogo(), 15000);

        QSignalSpy printed(m_h.printer.get(), &PrintHost::jobFinished);
        QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
        QVERIFY(printed.wait(15000));
        QCOMPARE(printed.first().first().toBool(), true);
        // The print host draws pages as pictures, so the sheet is checked for its page and its ink, and
        // the document handed to it for its words.
        QCOMPARE(pdfPages(m_h.pdfPath), 1);
        QVERIFY(pdfInk(m_h.pdfPath) > 1.0);
        // printCopy hands over a new widget that the caller has to delete, hence the unique_ptr.
        // It is laid out at the print width but must state the same rows and amount as the view on
        // screen.
        std::unique_ptr<ReceiptView> paper(view->printCopy());
        QCOMPARE(paper->width(), ReceiptView::kPrintWidth);
        QCOMPARE(paper->rows(), view->rows());
        QCOMPARE(paper->amountText(), view->amountText());
        QVERIFY(paper->hasLogo());
        // Collects the text of every label in the copy. Each expected phrase must be the full text
        // of some label, because contains on a string list compares whole entries.
        QStringList words;
        for (QLabel *label : paper->findChildren<QLabel *>())
            words << label->text();
        for (const QString &expected : {tx.value("reference").toString(), QStringLiteral("Sunrise Heights Academy"),
                                        view->receipt().studentName, view->amountText(),
                                        QStringLiteral("School Fees Receipt")})
            QVERIFY2(words.contains(expected), qPrintable(expected));
        dialog->close();

        // Offline, the receipt opened before comes back whole from this computer.
        QVERIFY(m_env.sandbox.down());
        // Drops the signals recorded for the earlier receipt, so that later reads of the spy
        // concern this one. The search still holds the same reference, so row 0 is the same
        // payment.
        done.clear();
        screen->openReceipt(0);
        QVERIFY(done.wait(15000));
        QCOMPARE(dialog->notice(), QString());
        QVERIFY(!valueOf("Fee for the term").isEmpty());
        dialog->close();

        // One never opened shows the row's own data and says so.
        const QJsonObject unseen = firstTx("successful", 7);
        QCOMPARE(rowOfReference(screen, unseen.value("reference").toString()), 0);
        done.clear();
        screen->openReceipt(0);
        QVERIFY(done.wait(15000));
        QCOMPARE(dialog->notice(), ReceiptDialog::kSavedCopyNotice);
        QCOMPARE(valueOf("Receipt no."), unseen.value("reference").toString());
        // These lines come with the service's receipt and are not in the row, so they have to be
        // left out. An empty result here means that the view has no such line or no text for it.
        for (const char *absent : {"Fee for the term", "Teller / bank ref.", "Note", "Recorded by"})
            QVERIFY2(valueOf(QString::fromLatin1(absent)).isEmpty(), absent);
        QVERIFY(dialog->printButton()->isEnabled());
        printed.clear();
        // Removes the sheet printed earlier, so that the page and ink checks cannot pass on the
        // old file.
        QFile::remove(m_h.pdfPath);
        QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
        QVERIFY(printed.wait(15000));
        QCOMPARE(pdfPages(m_h.pdfPath), 1);
        QVERIFY(pdfInk(m_h.pdfPath) > 1.0);
    }

    // Opens one receipt, closes it while it loads and opens another. The delays, 300 ms and 2500
    // ms, are set per payment so that the abandoned answer arrives first.
    void aReceiptAnswerForAClosedDialogIsIgnored()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        const QJsonObject first = firstTx("successful", 3);
        const QJsonObject second = firstTx("successful", 4);
        // The first answer comes back while the second receipt is still loading.
        QVERIFY(m_env.sandbox.setDelay(300, "/payment/receipt/" + first.value("_id").toString()));
        QVERIFY(m_env.sandbox.setDelay(2500, "/payment/receipt/" + second.value("_id").toString()));
        QCOMPARE(rowOfReference(screen, first.value("reference").toString()), 0);
        // Created before the first receipt is opened, so it would also record a finish reported
        // for the closed one. That is why the count must be exactly 1 at the end.
        QSignalSpy done(screen, &FeesScreen::receiptFinished);
        screen->openReceipt(0);
        ReceiptDialog *dialog = screen->receiptDialog();
        QVERIFY(dialog->isLoading());
        dialog->close();
        QCOMPARE(rowOfReference(screen, second.value("reference").toString()), 0);
        screen->openReceipt(0);
        QVERIFY(done.wait(15000));
        QCOMPARE(done.count(), 1);
        QCOMPARE(dialog->view()->receipt().reference, second.value("reference").toString());
        QVERIFY(!dialog->isLoading());
    }

    // Prints the whole list and then a filtered one, reading the text back from the PDF. The
    // expected references come from the table's model, so paper and screen are held to the same
    // list.
    void everyListedPaymentIsPrintedAsTextWithItsTotals()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        const QList<FeeTransaction> listed = screen->transactionModel()->listed();
        // More than one screen page and more than one sheet of paper.
        QVERIFY(listed.size() > 100);
        QSignalSpy printed(m_h.printer.get(), &PrintHost::jobFinished);
        screen->printTransactions();
        QVERIFY(printed.wait(15000));
        QCOMPARE(printed.first().first().toBool(), true);
        const QString text = pdfText(m_h.pdfPath);
        // Guards the assumption that the list runs over several sheets, so that references lost at
        // a page break would be noticed.
        QVERIFY(pdfPages(m_h.pdfPath) > 2);
        for (const FeeTransaction &t : listed)
            QVERIFY2(text.contains(t.reference), qPrintable(t.reference));
        for (const QString &expected :
             {QStringLiteral("Sunrise Heights Academy"), QStringLiteral("Payment Transactions"),
              QStringLiteral("Status: All Statuses"), QStringLiteral("Amount"),
              QStringLiteral("Total collected (successful payments): ") + screen->revenueText()})
            QVERIFY2(text.contains(expected), qPrintable(expected));

        // A filter prints only what it lets through, and says which filter it was.
        QTest::keyClicks(screen->searchField(), "KVX-T2");
        // Chosen by its visible label here, which is the wording that the printed heading must
        // repeat.
        screen->statusFilter()->setCurrentIndex(screen->statusFilter()->findText("Pending"));
        const QList<FeeTransaction> pending = screen->transactionModel()->listed();
        QVERIFY(!pending.isEmpty());
        printed.clear();
        QFile::remove(m_h.pdfPath);
        screen->printTransactions();
        QVERIFY(printed.wait(15000));
        const QString filtered = pdfText(m_h.pdfPath);
        QVERIFY(filtered.contains("Status: Pending · Search: KVX-T2"));
        // The trailing hyphen keeps the heading out of the count: "Search: KVX-T2" has none, while
        // the references do. The number found is then the number of printed payments.
        int references = int(filtered.count(QStringLiteral("KVX-T2-")));
        QCOMPARE(references, int(pending.size()));
        QVERIFY(!filtered.contains("KVX-T1-"));
    }

    // Exports both lists and reads the files back through LibreOffice, once as stored values and
    // once as displayed. Amounts must survive as numbers, while their look is left to the cell
    // format.
    void listsExportWithNumbersAndDatesASpreadsheetReads()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        const QString path = m_env.dir.filePath("fees.xlsx");
        // Answers the save dialog with a fixed path, so no window waits for a user. The guard
        // below removes the hook however the test ends, since a failed check returns early and the
        // hook would stay in force for later tests.
        fileDialogs::setSaveHook([path](const fileDialogs::Request &) { return path; });
        const auto restore = qScopeGuard([] { fileDialogs::setSaveHook({}); });
        const QList<FeeTransaction> listed = screen->transactionModel()->listed();
        screen->exportList();
        // The file is looked for straight after the call, with no waiting, so the export has to be
        // complete when exportList returns.
        QVERIFY(QFileInfo::exists(path));
        const QList<QStringList> raw = readWithLibreOffice(path, false);
        // One more row than payments, for the headings; payment i is therefore on sheet row i + 1.
        QCOMPARE(raw.size(), listed.size() + 1);
        const QStringList headings = raw.first();
        QCOMPARE(headings, QStringList({"Reference", "Student Name", "Reg. number", "Class", "Section", "Term",
                                        "Session", "Amount", "Date", "Status"}));
        for (int i = 0; i < listed.size(); ++i) {
            QCOMPARE(raw.at(i + 1).at(0), listed.at(i).reference);
            // Stored as a number of naira, to the kobo.
            QCOMPARE(koboFromJson(QJsonValue(raw.at(i + 1).at(7))), std::optional<Kobo>(listed.at(i).amount));
        }
        const QList<QStringList> shown = readWithLibreOffice(path, true);
        // Money shows with the naira sign and its two decimals.
        const QString whole = formatNairaKobo(listed.first().amount);
        // formatNairaKobo leaves out the decimals of a whole amount, while the sheet shows two in
        // any case. An amount of 5000000 kobo, with remainder 0, therefore gets ".00" added to the
        // expected text; 5000050 already carries its own decimals.
        QCOMPARE(shown.at(1).at(7), listed.first().amount % 100 == 0 ? whole + QStringLiteral(".00") : whole);
        // A real date, shown by the spreadsheet in its own format.
        const QDate day = QDate::fromString(listed.first().date, Qt::ISODate);
        QCOMPARE(shown.at(1).at(8), QLocale(QLocale::English).toString(day, "d MMM yyyy"));
        // In the workbook's XML, ySplit="1" is the pane split below the first row, which keeps the
        // headings apart from the scrolling rows, and <b/> marks a bold font.
        QVERIFY(workbookPart(path, "xl/worksheets/sheet1.xml").contains("ySplit=\"1\""));
        QVERIFY(workbookPart(path, "xl/styles.xml").contains("<b/>"));

        screen->showView(FeesScreen::View::Schedules);
        // The second export goes to the same path, so the transactions file is removed first and
        // cannot be taken for the schedules.
        QFile::remove(path);
        screen->exportList();
        const QList<QStringList> schedules = readWithLibreOffice(path, false);
        const QList<FeeSchedule> &all = screen->scheduleModel()->schedules();
        QCOMPARE(schedules.size(), all.size() + 1);
        QCOMPARE(schedules.first().at(3), QStringLiteral("Standard Fee"));
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(koboFromJson(QJsonValue(schedules.at(i + 1).at(3))), std::optional<Kobo>(all.at(i).amount));
            QCOMPARE(koboFromJson(QJsonValue(schedules.at(i + 1).at(4))), std::optional<Kobo>(all.at(i).lateFees));
        }
    }

    // Compares the debtors shown with the result for lists fetched here, then narrows them to one
    // class, prints, exports, and finally repeats the computation with the service down.
    void theDebtorsListIsWorkedOutHereAndOffline()
    {
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        QSignalSpy ready(screen, &FeesScreen::debtorsReady);
        QTest::mouseClick(screen->debtorsButton(), Qt::LeftButton);
        QVERIFY(ready.wait(20000));
        DebtorsDialog *dialog = screen->debtorsDialog();
        QVERIFY(dialog->isVisible());
        // The same sum done over the lists read straight from the service.
        const QJsonArray schedules =
            m_env.sandbox.get("/schoolfees?limit=100", token()).object().value("schoolFeess").toArray();
        QJsonArray students;
        // Reads the students in pages of 500 until a page comes back short. If the last page is
        // exactly full, one more request is made and its empty answer ends the loop.
        for (int page = 1;; ++page) {
            const QJsonObject body =
                m_env.sandbox.get(QString("/student?limit=500&page=%1").arg(page), token()).object();
            const QJsonArray items = body.value("students").toArray();
            for (const QJsonValue &v : items)
                students.append(v);
            if (items.size() < 500)
                break;
        }
        // Taken from the dialog, so that the expected result uses the same preselected section and
        // the other choices the user would see.
        const debtors::Choice choice = dialog->choice();
        QVERIFY(!choice.sectionId.isEmpty());
        // The test does no arithmetic of its own: it gives debtors::compute complete lists. A
        // difference therefore points to records that did not reach the dialog, such as a page of
        // students left unread.
        const debtors::Result expected = debtors::compute(schedules, m_all, students, choice, QDate::currentDate());
        const debtors::Result &shown = dialog->model()->result();
        QVERIFY(shown.lines.size() > 10);
        QCOMPARE(shown.lines.size(), expected.lines.size());
        QCOMPARE(shown.balance, expected.balance);
        QCOMPARE(shown.paid, expected.paid);
        QVERIFY(shown.owing > 0);
        QVERIFY(dialog->sourceText().startsWith(
            QString("Computed on this computer from %1 fee schedules, %2 payments and %3 students")
                .arg(schedules.size())
                .arg(m_all.size())
                .arg(students.size())));
        QCOMPARE(dialog->table()->model()->index(0, 6).data().toString(), formatNairaKobo(shown.lines.first().balance));

        // One class of the section.
        QComboBox *classes = dialog->classChoice();
        QVERIFY(classes->count() > 1);
        classes->setFocus();
        // Moves from the entry the dialog opens with to the next one. The data of the new entry
        // must not be empty, which shows that a real class is now chosen.
        QTest::keyClick(classes, Qt::Key_Down);
        const QString classId = classes->currentData().toString();
        QVERIFY(!classId.isEmpty());
        for (const debtors::Line &l : dialog->model()->result().lines)
            QCOMPARE(l.classId, classId);

        QSignalSpy printed(m_h.printer.get(), &PrintHost::jobFinished);
        QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
        QVERIFY(printed.wait(15000));
        // A long name may be broken over two lines on paper. Turning line breaks into spaces and
        // squeezing repeated spaces lets it be found as one string.
        const QString text = pdfText(m_h.pdfPath).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
        for (const debtors::Line &l : dialog->model()->result().lines)
            QVERIFY2(text.contains(l.name), qPrintable(l.name));
        QVERIFY(text.contains("Balance"));
        QVERIFY(text.contains("Computed on this computer from"));
        QVERIFY(text.contains(QString("students owe %1").arg(formatNairaKobo(dialog->model()->result().balance))));

        const QString path = m_env.dir.filePath("debtors.xlsx");
        // Captured by reference in the hook, so it must outlive it. It is declared before the
        // guard, and locals are destroyed in reverse order, so the hook is gone before this string
        // is.
        QString offered;
        fileDialogs::setSaveHook([path, &offered](const fileDialogs::Request &r) {
            offered = r.suggestedName;
            return path;
        });
        const auto restore = qScopeGuard([] { fileDialogs::setSaveHook({}); });
        QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
        const QList<QStringList> sheet = readWithLibreOffice(path, false);
        QCOMPARE(sheet.size(), dialog->model()->result().lines.size() + 1);
        // The session "2025/2026" in the name does not name a folder.
        QVERIFY2(offered.startsWith("Korvex_Debtors_") && offered.endsWith(".xlsx") && !offered.contains('/'),
                 qPrintable(offered));
        // The rows must follow the order of the narrowed list, shifted by one for the headings.
        // Column 6 holds the balance, as in the table.
        for (int i = 0; i < dialog->model()->result().lines.size(); ++i)
            QCOMPARE(koboFromJson(QJsonValue(sheet.at(i + 1).at(6))),
                     std::optional<Kobo>(dialog->model()->result().lines.at(i).balance));

        // Offline, the same list comes from the copy on this computer.
        const Kobo online = expected.balance;
        // The old screen is closed before another is opened, and its dialog goes with it, so the
        // pointers taken above are not used from here on.
        m_h.close();
        QVERIFY(m_env.sandbox.down());
        screen = openScreen();
        QVERIFY(screen);
        QSignalSpy again(screen, &FeesScreen::debtorsReady);
        screen->openDebtors();
        QVERIFY(again.wait(20000));
        QCOMPARE(screen->debtorsDialog()->model()->result().balance, online);
        QVERIFY(screen->debtorsDialog()->sourceText().contains("saved on this computer"));
    }

    // Runs last: the payment and the schedule it adds are not in the totals the tests above expect.
    void aLatePaymentWithKoboReadsTheSameOnTableAndReceipt()
    {
        // A payment made at 23:30 UTC on 1 March is made on 2 March in Lagos.
        const QString kKoboScheduleId = QStringLiteral("65f0a00000000000000fee01");
        // A null value means that TZ was not set, which differs from set but empty. The guard
        // keeps the two apart, unsetting the variable in the first case and restoring it in the
        // second.
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", "Africa/Lagos");
        // The C library keeps the zone it has already read, so it must be told to read TZ again,
        // both here and after the old value is put back.
        tzset();
        const auto restoreZone = qScopeGuard([oldZone] {
            if (oldZone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldZone);
            tzset();
        });
        // An existing payment serves as a pattern: it supplies a real student and, through its
        // schedule, a session, term and section that the service knows.
        const QJsonObject model = firstTx("successful");
        const QString school =
            m_env.data->sessionStore()->state().user->value("school").toObject().value("_id").toString();
        QVERIFY(!school.isEmpty());
        const QString scheduleId = model.value("schoolFeesId").toObject().value("_id").toString();
        const QJsonObject raw = m_env.sandbox.get("/schoolfees?limit=100", token()).object();
        QJsonObject schedule;
        for (const QJsonValue &v : raw.value("schoolFeess").toArray())
            if (v.toObject().value("_id").toString() == scheduleId)
                schedule = v.toObject();
        QVERIFY(!schedule.isEmpty());
        // The service returns these links as nested objects, but a stored record holds plain ids,
        // so each _id is taken out. The schedule gets a fixed id because the payment below has to
        // point to it.
        QVERIFY(m_env.sandbox.insertRecords(
            "schoolFees", {QJsonObject{{"_id", kKoboScheduleId},
                                       {"session", schedule.value("session").toObject().value("_id")},
                                       {"term", schedule.value("term").toObject().value("_id")},
                                       {"section", schedule.value("section").toObject().value("_id")},
                                       {"amount", 12345678.90},
                                       {"lateFees", 2500.55},
                                       {"openDate", "2027-02-01T00:00:00.000Z"},
                                       {"closeDate", "2027-03-28T23:59:59.000Z"},
                                       {"status", "active"},
                                       {"school", school}}}));
        QVERIFY(m_env.sandbox.insertRecords(
            "payments", {QJsonObject{{"reference", "KVX-LATE-000001"},
                                     {"amount", 12345678.90},
                                     {"status", "successful"},
                                     {"studentId", model.value("studentId").toObject().value("_id")},
                                     {"schoolFeesId", kKoboScheduleId},
                                     {"method", "bank-transfer"},
                                     {"source", "office"},
                                     {"school", school},
                                     {"createdAt", "2027-03-01T23:30:00.000Z"},
                                     {"updatedAt", "2027-03-01T23:30:00.000Z"}}}));

        // Opened only now, after the zone is set and both records exist, so that its first load
        // includes them and shows dates in Lagos time.
        FeesScreen *screen = openScreen();
        QVERIFY(screen);
        // The seeded payments are whole naira, so the revenue keeps the new payment's kobo.
        QVERIFY2(screen->revenueText().endsWith(".90"), qPrintable(screen->revenueText()));
        QCOMPARE(rowOfReference(screen, "KVX-LATE-000001"), 0);
        FeeTransactionModel *rows = screen->transactionModel();
        QCOMPARE(rows->index(0, FeeTransactionModel::AmountColumn).data().toString(), QStringLiteral("₦12,345,678.90"));
        QCOMPARE(rows->index(0, FeeTransactionModel::DateColumn).data().toString(), QStringLiteral("2027-03-02"));

        QSignalSpy done(screen, &FeesScreen::receiptFinished);
        screen->openReceipt(0);
        QVERIFY(done.wait(15000));
        ReceiptView *view = screen->receiptDialog()->view();
        QString date;
        QString fee;
        for (const auto &[label, value] : view->rows()) {
            if (label == "Date")
                date = value;
            if (label == "Fee for the term")
                fee = value;
        }
        // Lagos is one hour ahead of UTC, so 23:30 on 1 March becomes half past midnight on 2
        // March. The table shows the day alone and the receipt the time as well, and both must
        // agree on the day.
        QCOMPARE(date, QStringLiteral("2 Mar 2027, 12:30 AM"));
        QCOMPARE(view->amountText(), QStringLiteral("₦12,345,678.90"));
        QCOMPARE(fee, QStringLiteral("₦12,345,678.90"));
        // The printed receipt states the same amount and day, as text.
        QSignalSpy printed(m_h.printer.get(), &PrintHost::jobFinished);
        QTest::mouseClick(screen->receiptDialog()->printButton(), Qt::LeftButton);
        QVERIFY(printed.wait(15000));
        const QString paper = pdfText(m_h.pdfPath).simplified();
        QVERIFY2(paper.contains(QStringLiteral("₦12,345,678.90")), qPrintable(paper));
        QVERIFY2(paper.contains(QStringLiteral("2 Mar 2027, 12:30 AM")), qPrintable(paper));
        screen->receiptDialog()->close();

        // The schedule shows its fee and penalty to the kobo.
        screen->showView(FeesScreen::View::Schedules);
        FeeScheduleModel *schedules = screen->scheduleModel();
        // Widens the page so that the new schedule is among the rows the loop walks through and
        // does not sit on a later page.
        schedules->setPageSize(100);
        bool found = false;
        for (int r = 0; r < schedules->rowCount(); ++r) {
            // Compared in whole kobo: 12,345,678.90 naira is 1234567890 kobo, so there is no
            // rounding to allow for.
            if (schedules->scheduleAt(r)->amount != Kobo(1234567890))
                continue;
            found = true;
            QCOMPARE(schedules->index(r, FeeScheduleModel::FeeColumn).data().toString(), QStringLiteral("₦12,345,678.90"));
            QCOMPARE(schedules->index(r, FeeScheduleModel::PenaltyColumn).data().toString(), QStringLiteral("₦2,500.55"));
            // The closing time, 23:59:59 UTC on 28 March, is already 29 March in Lagos. The due
            // date must still read 28 March: it is a calendar day and is not moved into local
            // time, unlike the moment of a payment.
            QCOMPARE(schedules->index(r, FeeScheduleModel::DueColumn).data().toString(), QStringLiteral("2027-03-28"));
        }
        // Without this the test would pass when no row matched, since the checks inside the loop
        // would simply not run.
        QVERIFY(found);
    }
};

// Supplies a main with a QApplication, which the widgets need, and runs the private slots in order
// of declaration. The moc output is included below because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_MAIN(FeesScreenTest)
#include "FeesScreenTest.moc"
