/*
 * Drives the expense screen with clicks and keys against a running service and compares three
 * things: what the screen shows, what was sent and what the service stored. The helpers open the
 * screen and wait for its load, record an expense through the form or open one's details; the
 * outcome of each write arrives through writeFinished. One sandbox serves nearly all tests, so
 * expenses recorded by an earlier slot are still there in later ones, while the screen is opened
 * and closed for each test. Tests that count requests therefore clear the log first, and those
 * that look for an expense choose it by reason, status or requester.
 */
#include "FinanceHarness.h"
#include "SpreadsheetReadBack.h"
#include "client/assets/assets.h"

#include "kit/StatCard.h"
#include "screens/expenses/ExpenseDetailsDialog.h"
#include "screens/expenses/ExpenseFormDialog.h"
#include "screens/expenses/ExpenseModel.h"
#include "screens/expenses/ExpensesScreen.h"
#include "screens/finance-common/FinanceTable.h"

#include "data/MutationQueue.h"
#include "data/SessionStore.h"
#include "kit/FileDialogs.h"
#include "kit/Money.h"
#include "screens/expenses/ExpenseLedgerPrint.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace korvex;
using namespace korvex::test;

// The expense ledger against the sandbox, signed in as the director (who may decide) and as the finance
// officer (who records, and may not decide).
class ExpensesScreenTest : public QObject {
    Q_OBJECT
private:
    // Started once in initTestCase() and kept for the whole run. Declared before the screen's
    // harness, so it is destroyed after it.
    SignedInSandbox m_env;
    FinanceHarness<ExpensesScreen> m_h;

    // Reads the ledger from the service in one request with a high limit, so the totals and counts
    // are not those of a single page. The sandbox is a parameter because one test runs a second
    // one.
    QJsonArray stored(SignedInSandbox &env)
    {
        return env.sandbox.get("/expenses?limit=1000", env.token()).object().value("expenses").toArray();
    }

    // An unknown id gives an empty object; its status then reads as an empty string and the
    // caller's comparison fails.
    QJsonObject storedById(SignedInSandbox &env, const QString &id)
    {
        for (const QJsonValue &v : stored(env))
            if (v.toObject().value("_id").toString() == id)
                return v.toObject();
        return {};
    }

    // Null when no screen came up or it was still loading after 20 seconds, so callers verify the
    // pointer first. The null check stands before the wait because the condition dereferences the
    // screen.
    ExpensesScreen *openScreen(SignedInSandbox &env, FinanceHarness<ExpensesScreen> &h)
    {
        h.open(env, env.dir.path());
        ExpensesScreen *screen = h.screen;
        if (screen && !waitUntil([&] { return !screen->isLoading(); }, 20000))
            return nullptr;
        return screen;
    }

    // Shows the expense alone in the table and opens its details with the keyboard.
    ExpenseDetailsDialog *openDetailsOf(ExpensesScreen *screen, const QString &reason)
    {
        // Typed keys are added to what the field holds, so an earlier search has to go first. A
        // chosen status filter stays in force beneath the search.
        screen->searchField()->clear();
        QTest::keyClicks(screen->searchField(), reason);
        if (screen->model()->matchCount() < 1)
            return nullptr;
        // Return acts on the current cell, so the details column of row 0 is made current first.
        // If several expenses match, the first of them is opened.
        screen->table()->setFocus();
        screen->table()->setCurrentIndex(screen->model()->index(0, ExpenseModel::DetailsColumn));
        QTest::keyClick(screen->table(), Qt::Key_Return);
        return screen->detailsDialog()->isOpen() ? screen->detailsDialog() : nullptr;
    }

    // Returns the id of the stored expense, or an empty string if the form did not open, its lists
    // did not come or the write was not a success. It searches m_env and takes the first match, so
    // the reason should be one that no other expense has.
    QString recordThroughTheForm(ExpensesScreen *screen, const QString &reason, const QString &amount)
    {
        QTest::mouseClick(screen->newButton(), Qt::LeftButton);
        ExpenseFormDialog *dialog = screen->recordDialog();
        // Session, term and section are filled by separate requests. Submitting earlier would send
        // the form without its choices, so all three are awaited before anything is typed.
        if (!dialog->isOpen() || !waitUntil([&] {
                return dialog->sessionChoice()->count() > 0 && dialog->termChoice()->count() > 0 &&
                       dialog->sectionChoice()->count() > 1;
            }))
            return {};
        QTest::keyClicks(dialog->reasonField(), reason);
        QTest::keyClicks(dialog->amountField(), amount);
        QSignalSpy written(screen, &ExpensesScreen::writeFinished);
        // Submits with Return in the amount field instead of the button, so this way in is tested
        // as well.
        QTest::keyClick(dialog->amountField(), Qt::Key_Return);
        if (!written.wait(15000) || !written.first().first().toBool())
            return {};
        // The reason comes back without its outer blanks, hence the trimmed comparison.
        for (const QJsonValue &v : stored(m_env))
            if (v.toObject().value("reason").toString() == reason.trimmed())
                return v.toObject().value("_id").toString();
        return {};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::directorEmail())); }

    // Runs after every slot and every data row, including one that stopped at a failed check. An
    // alert left open is closed before its window goes.
    void cleanup()
    {
        if (QMessageBox *box = m_h.window ? openMessageBox(m_h.window.get()) : nullptr)
            box->close();
        m_h.close();
        // A test that stopped while the service was down would otherwise take all later ones with
        // it.
        QVERIFY(m_env.sandbox.up());
    }

    // Adds up the stored amounts independently of the screen. Every expense counts as recorded
    // whatever its status; only approved and pending ones also go into their own sums, so a
    // rejected one shows in the first card alone.
    void totalsCoverEveryExpense()
    {
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        Kobo recorded = 0, approved = 0, pending = 0;
        int pendingCount = 0;
        const QJsonArray all = stored(m_env);
        for (const QJsonValue &v : all) {
            const Kobo k = koboFromJson(v.toObject().value("amountSpent")).value();
            recorded += k;
            const QString s = v.toObject().value("status").toString();
            if (s == "approved")
                approved += k;
            if (s == "pending") {
                pending += k;
                ++pendingCount;
            }
        }
        QCOMPARE(screen->recordedCard()->figure(), formatNairaKobo(recorded));
        QCOMPARE(screen->recordedCard()->foot(), QStringLiteral("%1 expense entries").arg(all.size()));
        QCOMPARE(screen->approvedCard()->figure(), formatNairaKobo(approved));
        QCOMPARE(screen->pendingCard()->figure(), formatNairaKobo(pending));
        QCOMPARE(screen->pendingCard()->foot(), QStringLiteral("%1 requisition pending").arg(pendingCount));

        // The filters narrow the table, never the totals.
        QTest::mouseClick(screen->statusButton("rejected"), Qt::LeftButton);
        // Without a match the loop below would check nothing and pass.
        QVERIFY(screen->model()->matchCount() > 0);
        for (const Expense &e : screen->model()->filtered())
            QCOMPARE(e.status, QStringLiteral("rejected"));
        // The section filter works on top of the status filter. The entry is found by its data and
        // not by its visible label.
        screen->sectionFilter()->setCurrentIndex(screen->sectionFilter()->findData("Primary"));
        for (const Expense &e : screen->model()->filtered())
            QCOMPARE(e.sectionName, QStringLiteral("Primary"));
        QCOMPARE(screen->recordedCard()->figure(), formatNairaKobo(recorded));
        // The search also looks into the notes, and all three filters now apply together.
        QTest::keyClicks(screen->searchField(), "second quotation");
        for (const Expense &e : screen->model()->filtered())
            QVERIFY(e.note.contains("second quotation"));
    }

    // A sum with its kobo is wide: beside the sidebar of a 1024-wide window the four cards stand in two
    // rows, each figure whole and the page not scrolling sideways; a wide window keeps them in one row.
    void theCardsKeepEveryFigureWholeInANarrowWindow()
    {
        // The house type and style sheet decide how wide a figure is.
        assets::loadFonts();
        qApp->setStyleSheet(assets::styleSheet());
        // The style sheet belongs to the whole application. The guard takes it off again even when
        // a failed check leaves the slot early, so other tests see plain widgets.
        const auto plain = qScopeGuard([] { qApp->setStyleSheet({}); });
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        auto *page = screen->findChild<QScrollArea *>();
        QVERIFY(page);
        const QList<StatCard *> cards{screen->recordedCard(), screen->approvedCard(), screen->pendingCard(),
                                      screen->periodCard()};
        // A label narrower than its size hint is cut off. Only labels whose text is the card's
        // figure are measured, since other texts on the card may be shortened or wrapped.
        const auto figuresWhole = [&] {
            for (StatCard *card : cards)
                for (QLabel *label : card->findChildren<QLabel *>())
                    if (label->text() == card->figure() && label->width() < label->sizeHint().width())
                        return false;
            return true;
        };
        // The figure grows while the window stays as it is: the cards make room by themselves.
        m_h.window->resize(1024 - 240, 640);
        // 1024 less 240 for the sidebar leaves 784 for the screen, which here stands in the window
        // without one.
        QTRY_COMPARE(screen->width(), 1024 - 240);
        QVERIFY(!recordThroughTheForm(screen, "Generator servicing, kobo", "12,345,678.91").isEmpty());
        // The ending .91 needs a total that was in whole naira before. Qt Test runs slots in the
        // order they are declared, so this one comes before those that record kobo: with 48,250.50
        // already in the ledger the total would end in .41.
        QTRY_VERIFY(screen->recordedCard()->figure().endsWith(QStringLiteral(".91")));
        QTRY_VERIFY2(figuresWhole(), qPrintable(screen->recordedCard()->figure()));
        QTRY_COMPARE(page->horizontalScrollBar()->maximum(), 0);
        // The width goes back to 784 once more and then to 1280, so the cards are also checked
        // while the window grows.
        for (const int width : {1024 - 240, 1280}) {
            m_h.window->resize(width, 640);
            QTRY_COMPARE(screen->width(), width);
            QTRY_COMPARE(page->horizontalScrollBar()->maximum(), 0);
            // The first and the last card share the same top edge only if all four fit in one row.
            // The layout follows a resize through the event loop, so each check is retried.
            const auto oneRow = [&] { return screen->recordedCard()->y() == screen->periodCard()->y(); };
            QTRY_COMPARE(oneRow(), width == 1280);
            QTRY_VERIFY2(figuresWhole(), qPrintable(screen->recordedCard()->figure()));
        }
    }

    // The blanks around the reason and the comma in the amount are there on purpose: the stored
    // reason is trimmed and "48,250.50" becomes the number 48250.5.
    void recordedThroughTheFormAndApprovedByAnotherHead()
    {
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        const QString id = recordThroughTheForm(screen, "  Laboratory gas cylinders ", "48,250.50");
        QVERIFY(!id.isEmpty());
        QJsonObject e = storedById(m_env, id);
        QCOMPARE(e.value("amountSpent").toDouble(), 48250.5);
        QCOMPARE(e.value("status").toString(), QStringLiteral("pending"));
        // After a success the form is emptied for the next expense.
        QVERIFY(screen->recordDialog()->reasonField()->text().isEmpty());
        // The screen reloads by itself after the write. The details can only be found once the
        // model has as many expenses as the service, so the counts are compared until they agree.
        QTRY_VERIFY_WITH_TIMEOUT(screen->model()->expenses().size() == stored(m_env).size(), 10000);

        // The director recorded it, so the director may not approve it: the service's refusal is shown.
        ExpenseDetailsDialog *details = openDetailsOf(screen, "Laboratory gas cylinders");
        QVERIFY(details);
        // Made after the recording was finished, so its first entry is the answer to the approval.
        QSignalSpy written(screen, &ExpensesScreen::writeFinished);
        QTest::mouseClick(details->approveButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        QCOMPARE(written.first().first().toBool(), false);
        QMessageBox *alert = openMessageBox(screen);
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("You cannot approve an expense you recorded"));
        // The alert would stay over the screen, so it is closed before the stored status is
        // checked.
        alert->close();
        QCOMPARE(storedById(m_env, id).value("status").toString(), QStringLiteral("pending"));
    }

    void approvalWithoutANoteSendsNone()
    {
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        // Passes over the gas cylinders, which the director recorded and may not approve. The loop
        // does not stop at a match, so the last suitable expense in the model's order is taken.
        const Expense *pending = nullptr;
        for (const Expense &e : screen->model()->expenses())
            if (e.isPending() && e.reason != "Laboratory gas cylinders")
                pending = &e;
        QVERIFY(pending);
        // Copied now because it is needed after the write, when the list behind the pointer may
        // have been replaced.
        const QString id = pending->id;
        // With this filter set first, the search cannot bring up an approved expense with the same
        // reason.
        QTest::mouseClick(screen->statusButton("pending"), Qt::LeftButton);
        ExpenseDetailsDialog *details = openDetailsOf(screen, pending->reason);
        QVERIFY(details);
        // The search may leave several pending expenses of that purpose: take this one.
        details->setExpense(*pending);
        m_env.sandbox.clearLog();
        QSignalSpy written(screen, &ExpensesScreen::writeFinished);
        QTest::mouseClick(details->approveButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        QCOMPARE(written.first().first().toBool(), true);
        QVERIFY(!details->isOpen());
        const QJsonArray sent = m_env.requests("PATCH", "/expenses/approve/" + id);
        QCOMPARE(sent.size(), 1);
        // The key has to be missing altogether; an empty note would be a note too.
        QVERIFY(!sent.first().toObject().value("body").toObject().contains("note"));
        const QJsonObject e = storedById(m_env, id);
        QCOMPARE(e.value("status").toString(), QStringLiteral("approved"));
        // The service records who decided, as an object and not as a bare id.
        QVERIFY(e.value("approvedBy").isObject());
    }

    // Two tries in the same dialog: a note of blanks is refused on the spot with nothing sent,
    // then a real note goes through.
    void rejectionNeedsANote()
    {
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        QTest::mouseClick(screen->statusButton("pending"), Qt::LeftButton);
        QVERIFY(screen->model()->matchCount() > 0);
        // One someone else recorded: the director may decide on it, not on those the director recorded.
        const QJsonObject &director = *m_env.data->sessionStore()->state().user;
        const QString directorName =
            director.value("firstName").toString() + QLatin1Char(' ') + director.value("surname").toString();
        int row = 0;
        // The row number is checked before the row is read, so the search ends cleanly if every
        // pending expense is the director's own. The check below then fails.
        while (row < screen->model()->rowCount() && screen->model()->expenseAt(row)->requester == directorName)
            ++row;
        QVERIFY(row < screen->model()->rowCount());
        // A copy, because the id is still needed after the rejection has changed the list.
        const Expense target = *screen->model()->expenseAt(row);
        screen->openDetails(row);
        ExpenseDetailsDialog *details = screen->detailsDialog();
        QVERIFY(details->isOpen());
        m_env.sandbox.clearLog();
        QTest::keyClicks(details->noteField(), "   ");
        QTest::mouseClick(details->rejectButton(), Qt::LeftButton);
        QMessageBox *alert = openMessageBox(screen);
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("A rejection note is required."));
        alert->close();
        // The refusal must not reach the service, so the count is read only after settle().
        m_env.settle();
        QCOMPARE(m_env.requests("PATCH", "/expenses/reject/" + target.id).size(), 0);

        // Nothing here clears the field, so these words follow the three blanks typed before. The
        // stored note begins with the first word, so the blanks are trimmed on the way.
        QTest::keyClicks(details->noteField(), "Three quotations first");
        QSignalSpy written(screen, &ExpensesScreen::writeFinished);
        QTest::mouseClick(details->rejectButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        QCOMPARE(written.first().first().toBool(), true);
        const QJsonObject e = storedById(m_env, target.id);
        QCOMPARE(e.value("status").toString(), QStringLiteral("rejected"));
        QCOMPARE(e.value("note").toString(), QStringLiteral("Three quotations first"));
    }

    void editingAnApprovedExpenseIsRefusedInTheDialog()
    {
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        QTest::mouseClick(screen->statusButton("approved"), Qt::LeftButton);
        const Expense approved = screen->model()->filtered().first();
        // The row's action is the edit.
        const QRect cell = screen->table()->visualRect(screen->model()->index(0, ExpenseModel::ActionsColumn));
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, cell.center());
        ExpenseFormDialog *dialog = screen->editDialog();
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->reasonField()->text(), approved.reason);
        // The field may show the amount with separators, so it is parsed back to kobo and compared
        // as a sum and not as text.
        QCOMPARE(parseNairaInput(dialog->amountField()->text()), std::optional<Kobo>(approved.amountSpent));
        // The section list may still be on its way: the dialog chooses the expense's section once it comes.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->sectionChoice()->currentData().toString(), approved.sectionId, 10000);
        // The dialog opens with the old amount in the field; without the clearing the 1 would be
        // added to it.
        dialog->amountField()->clear();
        QTest::keyClicks(dialog->amountField(), "1");
        QSignalSpy written(screen, &ExpensesScreen::writeFinished);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        QCOMPARE(written.first().first().toBool(), false);
        // A refusal leaves the dialog open with its input and shows the service's sentence inside
        // it, unlike a decision, whose refusal comes as an alert.
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->error(), QStringLiteral("An approved expense can no longer be edited"));
        QCOMPARE(koboFromJson(storedById(m_env, approved.id).value("amountSpent")), std::optional<Kobo>(approved.amountSpent));
    }

    // An expense opened for editing before the section list has come keeps its own section when the
    // list arrives, instead of the list's first.
    void editOpenedBeforeTheSectionsComeKeepsItsSection()
    {
        // Read before the delay is set, or this request would be held up as well.
        const QJsonArray sections =
            m_env.sandbox.get("/section?limit=100", m_env.token()).object().value("sections").toArray();
        QVERIFY(sections.size() > 1);
        const QString firstSection = sections.first().toObject().value("_id").toString();
        // Has to be in force before the screen opens. The 2500 ms are to keep the section list out
        // until the dialog is already open.
        QVERIFY(m_env.sandbox.setDelay(2500, "/section"));
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        QTest::mouseClick(screen->statusButton("approved"), Qt::LeftButton);
        // Looks for an approved expense outside the first section. With one from the first
        // section, a list that simply falls back to its first entry would pass as well.
        int row = -1;
        for (int i = 0; i < screen->model()->filtered().size() && row < 0; ++i)
            if (screen->model()->filtered().at(i).sectionId != firstSection)
                row = i;
        QVERIFY2(row >= 0, "an approved expense of another section than the first");
        const Expense approved = screen->model()->filtered().at(row);
        const QRect cell = screen->table()->visualRect(screen->model()->index(row, ExpenseModel::ActionsColumn));
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, cell.center());
        ExpenseFormDialog *dialog = screen->editDialog();
        QVERIFY(dialog->isOpen());
        // Proves that the case really is set up: if the list were already here, the rest would
        // test the ordinary way of opening.
        QVERIFY(dialog->sectionChoice()->count() == 0); // the list has not come yet
        QTRY_VERIFY_WITH_TIMEOUT(dialog->sectionChoice()->count() > 1, 15000);
        // Checked without a retry: as soon as the list is filled, the expense's own section has to
        // be chosen.
        QCOMPARE(dialog->sectionChoice()->currentData().toString(), approved.sectionId);
        // The sandbox goes on to the next tests, so the delay is taken off again.
        QVERIFY(m_env.sandbox.setDelay(0, "/section"));
        dialog->requestClose();
    }

    // The third column is the object name of the field that has to have the focus after the
    // refusal. "1e5" would be 100000 to an ordinary number parser, but is not accepted as an
    // amount.
    void formRefusals_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("field");
        QTest::newRow("blank reason") << "   " << "500" << "expenseReason";
        QTest::newRow("zero") << "Fuel" << "0" << "expenseAmount";
        QTest::newRow("negative") << "Fuel" << "-40" << "expenseAmount";
        QTest::newRow("exponent") << "Fuel" << "1e5" << "expenseAmount";
    }
    void formRefusals()
    {
        QFETCH(QString, reason);
        QFETCH(QString, amount);
        QFETCH(QString, field);
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        screen->openRecordDialog();
        ExpenseFormDialog *dialog = screen->recordDialog();
        QTest::keyClicks(dialog->reasonField(), reason);
        QTest::keyClicks(dialog->amountField(), amount);
        m_env.sandbox.clearLog();
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(dialog->isOpen());
        QVERIFY(!dialog->error().isEmpty());
        // focusWidget() may be null; the empty name then makes the comparison fail instead of
        // crashing the test.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), field);
        // The refusal happens in the form, so after settling no expense may have been posted.
        m_env.settle();
        QCOMPARE(m_env.requests("POST", "/expenses").size(), 0);
    }

    void outsideTextShowsAsPlainText()
    {
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        const QString markup = QStringLiteral("<b>Generator</b> <img src=x>");
        QVERIFY(!recordThroughTheForm(screen, markup, "500").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(screen->model()->expenses().size() == stored(m_env).size(), 10000);
        // Searching in lower case for a piece of the markup shows that the search ignores case and
        // works on the raw text.
        ExpenseDetailsDialog *details = openDetailsOf(screen, "generator</b>");
        QVERIFY(details);
        QLabel *shown = nullptr;
        // The label is found by the exact text, tags included. The format has to be checked as
        // well, because a QLabel left on its automatic default would render such a text as rich
        // text.
        for (QLabel *label : details->findChildren<QLabel *>())
            if (label->text() == markup)
                shown = label;
        QVERIFY(shown);
        QCOMPARE(shown->textFormat(), Qt::PlainText);
        details->close();

        // A refusal worded in markup is shown as written, not rendered.
        QVERIFY(m_env.sandbox.failNext("/expenses", 1, 422, QJsonObject{{"message", "<i>No</i> budget"}}));
        // One request is set to fail just before the form is used again, so the refusal meets this
        // expense and not the earlier one.
        screen->openRecordDialog();
        ExpenseFormDialog *dialog = screen->recordDialog();
        QTest::keyClicks(dialog->reasonField(), "Chairs");
        QTest::keyClicks(dialog->amountField(), "900");
        QSignalSpy written(screen, &ExpensesScreen::writeFinished);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        // The dialog keeps the service's wording unchanged; the format of the banner label then
        // decides that it is not rendered.
        QCOMPARE(dialog->error(), QStringLiteral("<i>No</i> budget"));
        QLabel *banner = dialog->findChild<QLabel *>(QStringLiteral("errorBannerText"));
        QVERIFY(banner);
        QCOMPARE(banner->textFormat(), Qt::PlainText);
    }

    void anExpenseRecordedOfflineIsQueuedAndReplayedOnce()
    {
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        screen->openRecordDialog();
        ExpenseFormDialog *dialog = screen->recordDialog();
        // The lists have to be there before the service goes down, since they could not be loaded
        // afterwards.
        QVERIFY(waitUntil([&] { return dialog->sectionChoice()->count() > 1 && dialog->termChoice()->count() > 0; }));
        QTest::keyClicks(dialog->reasonField(), "Printer toner, staff room");
        QTest::keyClicks(dialog->amountField(), "36,400.25");
        QVERIFY(m_env.sandbox.down());
        QSignalSpy written(screen, &ExpensesScreen::writeFinished);
        QTest::keyClick(dialog->amountField(), Qt::Key_Return);
        QVERIFY(written.wait(15000));
        // For the user a queued expense counts as recorded: the write reports success and the
        // dialog closes.
        QCOMPARE(written.first().first().toBool(), true);
        QVERIFY(!dialog->isOpen());
        const QList<QueuedMutation> queued = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].descriptor.feature, QStringLiteral("expenses"));
        QCOMPARE(queued[0].descriptor.operation, QStringLiteral("CREATE"));
        QCOMPARE(queued[0].descriptor.method, QStringLiteral("POST"));
        QCOMPARE(queued[0].descriptor.path, QStringLiteral("/expenses"));
        // The amount waits in the queue as a number with its kobo, in the form in which it will be
        // sent.
        QCOMPARE(queued[0].descriptor.payload->toObject().value("amountSpent").toDouble(), 36400.25);

        QVERIFY(m_env.sandbox.up());
        // Cleared before the replay, so the count below covers only what the queue sends.
        m_env.sandbox.clearLog();
        m_env.replayQueue();
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 0);
        QCOMPARE(m_env.requests("POST", "/expenses").size(), 1);
        // Counts the matches instead of stopping at the first, because an expense stored twice is
        // just what has to be ruled out.
        int found = 0;
        for (const QJsonValue &v : stored(m_env))
            if (v.toObject().value("reason").toString() == "Printer toner, staff room") {
                ++found;
                QCOMPARE(v.toObject().value("amountSpent").toDouble(), 36400.25);
            }
        QCOMPARE(found, 1);
    }

    // Prints with a filter set and reads the PDF back, so what is checked is the paper and not the
    // print model.
    void printedLedgerHoldsEveryFilteredExpense()
    {
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        QTest::mouseClick(screen->statusButton("approved"), Qt::LeftButton);
        const QList<Expense> filtered = screen->model()->filtered();
        QVERIFY(filtered.size() > 10); // more than one screen page
        // The spy stands before the click, since the job reports its end through the print host.
        QSignalSpy printed(m_h.printer.get(), &PrintHost::jobFinished);
        QTest::mouseClick(screen->printButton(), Qt::LeftButton);
        QVERIFY(printed.wait(15000));
        QCOMPARE(printed.first().first().toBool(), true);
        // Read back from the paper: every filtered expense, the filters, the last column and the totals.
        const QString text = pdfText(m_h.pdfPath);
        // A long reason is wrapped over several lines in its cell. With line breaks turned into
        // spaces and runs of blanks reduced to one, it can be found as one string.
        const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
        for (const Expense &e : filtered) {
            QVERIFY2(flat.contains(e.reason.simplified()), qPrintable(e.reason));
            QVERIFY2(flat.contains(formatNairaKobo(e.amountSpent)), qPrintable(formatNairaKobo(e.amountSpent)));
        }
        for (const QString &expected :
             {QStringLiteral("Status: approved · Section: All Sections"), QStringLiteral("Sunrise Heights Academy"),
              QStringLiteral("Approved/Rejected By"), expenseprint::totalsLine(expenses::totalsOf(filtered))})
            QVERIFY2(flat.contains(expected), qPrintable(expected));
        QVERIFY(!flat.contains(QStringLiteral("School Expenses — Ledger School ")));
        // Nothing runs off the paper: every word lies inside the 10 mm margins.
        QCOMPARE(pdfWordsOutsideMargins(m_h.pdfPath), QStringList());
    }

    void theLedgerExportsAsNumbersAndDates()
    {
        ExpensesScreen *screen = openScreen(m_env, m_h);
        QVERIFY(screen);
        const QString path = m_env.dir.filePath("expenses.xlsx");
        // Answers the save dialog with a fixed path, since a real one would wait for the user. The
        // hook is global, so the guard removes it however the test ends.
        fileDialogs::setSaveHook([path](const fileDialogs::Request &) { return path; });
        const auto restore = qScopeGuard([] { fileDialogs::setSaveHook({}); });
        const QList<Expense> filtered = screen->model()->filtered();
        QTest::mouseClick(screen->exportButton(), Qt::LeftButton);
        // The workbook is read twice: first the raw cell values, further down the text as a
        // spreadsheet shows it. Only the raw reading proves that amounts are stored as numbers.
        const QList<QStringList> raw = readWithLibreOffice(path, false);
        // One row more than the expenses, for the headings; expense i is therefore in row i + 1.
        QCOMPARE(raw.size(), filtered.size() + 1);
        QCOMPARE(raw.first().at(6), QStringLiteral("Amount"));
        for (int i = 0; i < filtered.size(); ++i) {
            QCOMPARE(raw.at(i + 1).at(1), filtered.at(i).reason);
            QCOMPARE(koboFromJson(QJsonValue(raw.at(i + 1).at(6))), std::optional<Kobo>(filtered.at(i).amountSpent));
        }
        const QList<QStringList> shown = readWithLibreOffice(path, true);
        // The date has to be a real date with a display format: an ISO date such as 2024-03-05
        // shows as 5 Mar 2024. The English locale is fixed so that the machine's own settings do
        // not matter.
        QCOMPARE(
            shown.at(1).at(0),
            QLocale(QLocale::English).toString(QDate::fromString(filtered.first().date, Qt::ISODate), "d MMM yyyy"));
    }

    // Signs in to a sandbox of its own, as m_env belongs to the director. The approve button can
    // be clicked by this user too; it is the service that refuses, and its sentence is shown.
    void theFinanceOfficerMayNotDecide()
    {
        SignedInSandbox finance;
        QVERIFY(finance.start(SandboxProcess::financeEmail()));
        FinanceHarness<ExpensesScreen> h;
        ExpensesScreen *screen = openScreen(finance, h);
        QVERIFY(screen);
        QTest::mouseClick(screen->statusButton("pending"), Qt::LeftButton);
        QVERIFY(screen->model()->matchCount() > 0);
        // The first filtered expense and row 0 of the table are the same one, so its stored status
        // can be checked after the refusal.
        const Expense target = screen->model()->filtered().first();
        screen->openDetails(0);
        QSignalSpy written(screen, &ExpensesScreen::writeFinished);
        QTest::mouseClick(screen->detailsDialog()->approveButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        QCOMPARE(written.first().first().toBool(), false);
        QMessageBox *alert = openMessageBox(screen);
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("You do not have permission to perform this action"));
        alert->close();
        QCOMPARE(storedById(finance, target.id).value("status").toString(), QStringLiteral("pending"));
        // cleanup() closes only m_h, so this window is closed here, while its sandbox is still
        // running.
        h.close();
    }
};

QTEST_MAIN(ExpensesScreenTest)
#include "ExpensesScreenTest.moc"
