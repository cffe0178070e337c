/*
 * Works the subscription screen by clicks and key presses against a sandbox service and compares
 * the texts, plans and ledger it then shows. One sandbox is started before the first test and
 * shared by the rest, while the screen is opened anew in each test through openScreen(). Answers
 * arrive through the event loop, so each step waits on a signal of the screen before it compares
 * anything. cleanup() closes the screen and brings the service back, which lets a test end with
 * the sandbox down.
 */
#include "FinanceHarness.h"
#include "PaymentControl.h"

#include "screens/finance-common/VerifyReferenceDialog.h"
#include "screens/subscription/RenewDialog.h"
#include "screens/subscription/SubscriptionLedgerModel.h"
#include "screens/subscription/SubscriptionScreen.h"

#include "data/SessionStore.h"
#include "kit/ErrorText.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace korvex;
using namespace korvex::test;

// The subscription screen against the sandbox, signed in as the director: the status panel and plans,
// the ledger, a renewal paid at the simulated provider, and reference checks online and offline.
class SubscriptionScreenTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;
    FinanceHarness<SubscriptionScreen> m_h;

    // Gives null both when the harness has no screen and when loading takes more than 20 seconds,
    // so callers check the result with QVERIFY before using it.
    SubscriptionScreen *openScreen()
    {
        m_h.open(m_env, m_env.dir.path());
        SubscriptionScreen *screen = m_h.screen;
        if (screen && !waitUntil([&] { return !screen->isLoading(); }, 20000))
            return nullptr;
        return screen;
    }

    // Returns void because QVERIFY leaves a function without a value. The dialog must already be
    // open; the old reference is cleared first, since typed keys are added to what the field
    // holds.
    void verifyTyped(SubscriptionScreen *screen, const QString &reference)
    {
        VerifyReferenceDialog *dialog = screen->verifyDialog();
        dialog->referenceField()->clear();
        QTest::keyClicks(dialog->referenceField(), reference);
        // wait() counts only signals that come after it is called, so this relies on the check
        // finishing after the click has returned.
        QSignalSpy done(screen, &SubscriptionScreen::verificationFinished);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(done.wait(15000));
    }

    // The status of the first entry with this reference. A reference missing from the ledger gives
    // an empty string, which then fails the comparison with an expected status.
    QString ledgerStatus(SubscriptionScreen *screen, const QString &reference)
    {
        for (const SubscriptionTransaction &t : screen->ledger()->transactions())
            if (t.reference == reference)
                return t.status;
        return {};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::directorEmail())); }

    // Runs after a failed test too, so a test that stopped while the service was down does not
    // take the next one with it.
    void cleanup()
    {
        m_h.close();
        QVERIFY(m_env.sandbox.up());
    }

    void statusPanelPlansAndLedger()
    {
        SubscriptionScreen *screen = openScreen();
        QVERIFY(screen);
        QCOMPARE(screen->badgeText(), QStringLiteral("Active Subscription"));
        QCOMPARE(screen->titleText(), QStringLiteral("Term Plan"));
        QCOMPARE(screen->branchesText(), QStringLiteral("2 Branches Covered"));
        QVERIFY(screen->renewsText().startsWith("Renews in: "));
        // 4,500,000 kobo.
        QCOMPARE(screen->feeText(), QStringLiteral("₦45,000"));
        QCOMPARE(screen->feeLineText(), QStringLiteral("2 Branch(es) • Term"));
        QCOMPARE(screen->plans().size(), 2);
        // The highlighted plan is a position in plans(); the card at the same position must be the
        // one marked current.
        QCOMPARE(screen->highlightedPlan(), 0);
        QCOMPARE(screen->planCards().size(), 2);
        QCOMPARE(screen->planCards().at(0)->property("current").toBool(), true);
        QCOMPARE(screen->planCards().at(1)->property("current").toBool(), false);

        // Test functions run in the order they are declared, so this count is taken before the
        // renewal further down creates a new reference.
        QCOMPARE(screen->ledger()->transactions().size(), 5);
        // Typed in mixed case on purpose: the search has to find the entry whatever the case of
        // its letters.
        QTest::keyClicks(screen->searchField(), "SECOND term");
        QCOMPARE(screen->ledger()->matchCount(), 1);
        QCOMPARE(screen->ledger()->index(0, SubscriptionLedgerModel::StatusColumn).data().toString(),
                 QStringLiteral("SUCCESSFUL"));
        // Without this the next keys would extend the old search to "SECOND termsub-t1".
        screen->searchField()->clear();
        QTest::keyClicks(screen->searchField(), "sub-t1");
        QCOMPARE(screen->ledger()->matchCount(), 2);
    }

    void withoutAStatusThePanelSaysPending()
    {
        // Set before the screen opens, because the status is read while it loads. One failure is
        // enough for that read.
        QVERIFY(m_env.sandbox.failNext("/subscriptions/check-status", 1, 500));
        SubscriptionScreen *screen = openScreen();
        QVERIFY(screen);
        QCOMPARE(screen->badgeText(), QStringLiteral("Payment Pending"));
        QCOMPARE(screen->titleText(), QStringLiteral("No Plan"));
        QCOMPARE(screen->branchesText(), QStringLiteral("0 Branches Covered"));
        QCOMPARE(screen->feeText(), QStringLiteral("₦0"));
        QCOMPARE(screen->renewsText(), QString());
        // No plan is marked by -1, as 0 would mean the first one.
        QCOMPARE(screen->highlightedPlan(), -1);
        // Only a failed ledger is reported.
        QCOMPARE(screen->loadError(), QString());
    }

    void renewalOpensTheExactCheckoutAndIsVerifiedOncePaid()
    {
        SubscriptionScreen *screen = openScreen();
        QVERIFY(screen);
        QTest::mouseClick(screen->manageButton(), Qt::LeftButton);
        RenewDialog *dialog = screen->renewDialog();
        QVERIFY(dialog->isOpen());
        QSignalSpy linked(screen, &SubscriptionScreen::linkFinished);
        QTest::mouseClick(dialog->generateButton(), Qt::LeftButton);
        QVERIFY(linked.wait(15000));
        QCOMPARE(dialog->error(), QString());
        QVERIFY(dialog->linkText().startsWith("Payment link generated. Reference: SUB-"));
        // Takes all that follows "Reference: ", so the rest of the test uses the reference the
        // service has just made.
        const QString reference = dialog->linkText().section("Reference: ", 1);
        QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
        // Comparing the whole list also proves that one click opened one link and nothing else.
        QCOMPARE(m_h.links.opened,
                 QStringList{m_env.sandbox.apiBaseUrl() + "/payment-provider/checkout/" + reference});
        dialog->close();

        QTest::mouseClick(screen->verifyButton(), Qt::LeftButton);
        // First checked before any payment: the reference exists, yet the answer must be a
        // refusal.
        verifyTyped(screen, reference);
        QCOMPARE(screen->verifyDialog()->resultTone(), QStringLiteral("bad"));
        QCOMPARE(screen->verifyDialog()->resultMessage(), QStringLiteral("This payment has not been completed yet"));

        QCOMPARE(markReferencePaid(m_env.sandbox, reference), 200);
        verifyTyped(screen, reference);
        // The check has started its read of the ledger, so any older read is dropped: the next list
        // shown is the answer to this one.
        QSignalSpy reloaded(screen, &SubscriptionScreen::loaded);
        QCOMPARE(screen->verifyDialog()->resultTone(), QStringLiteral("good"));
        QCOMPARE(screen->verifyDialog()->resultMessage(), QStringLiteral("Subscription payment verified successfully"));
        // The reload may finish before this line, and wait() would miss it then; hence the look at
        // the count first.
        QVERIFY(reloaded.count() > 0 || reloaded.wait(15000));
        QCOMPARE(ledgerStatus(screen, reference), QStringLiteral("successful"));
        // Cancel keeps the reference for the next opening.
        QTest::mouseClick(screen->verifyDialog()->cancelButton(), Qt::LeftButton);
        screen->openVerifyDialog();
        QCOMPARE(screen->verifyDialog()->referenceField()->text(), reference);
        QCOMPARE(screen->verifyDialog()->resultMessage(), QString());
    }

    void offlineChecksAndLinksSayTheyNeedTheService()
    {
        SubscriptionScreen *screen = openScreen();
        QVERIFY(screen);
        const QString verified = QStringLiteral("SUB-T2-2526-4E0A9C"); // a seeded, paid renewal
        screen->openVerifyDialog();
        // Checked online first, so that the different answer below can only come from the lost
        // connection and not from the reference.
        verifyTyped(screen, verified);
        QCOMPARE(screen->verifyDialog()->resultTone(), QStringLiteral("good"));
        QVERIFY(m_env.sandbox.down());
        verifyTyped(screen, verified);
        // A check that could not reach the service is neither good nor bad; it has a tone of its
        // own.
        QCOMPARE(screen->verifyDialog()->resultTone(), QStringLiteral("waiting"));
        QVERIFY(screen->verifyDialog()->resultMessage().contains("connection"));
        screen->verifyDialog()->close();

        screen->openRenewDialog();
        QSignalSpy linked(screen, &SubscriptionScreen::linkFinished);
        QTest::mouseClick(screen->renewDialog()->generateButton(), Qt::LeftButton);
        QVERIFY(linked.wait(15000));
        QCOMPARE(screen->renewDialog()->error(), QString::fromLatin1(kOfflineSentence));
        QCOMPARE(screen->renewDialog()->linkText(), QString());
        // With no link made, nothing may have been handed to the browser either.
        QVERIFY(m_h.links.opened.isEmpty());
    }
};

QTEST_MAIN(SubscriptionScreenTest)
#include "SubscriptionScreenTest.moc"
