/*
 * Drives the admissions screen with clicks and keys against a sandbox service, then checks both
 * what the screen shows and what the service stored. Each test opens its own window through
 * Harness, while a single signed-in sandbox serves the whole run. Taking the sandbox down makes
 * the screen queue its writes; bringing it up and running the queue replays them. Because
 * decisions and cycles written by one test can be met by the next, the tests pick different
 * applications or put a cycle back as it was. Qt Test runs the slots in the order they are
 * declared, and some counts rely on that.
 */
#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "assets.h"

#include "screens/admissions/AdmissionDialogs.h"
#include "screens/admissions/AdmissionModels.h"
#include "screens/admissions/AdmissionRecords.h"
#include "screens/admissions/AdmissionsScreen.h"

#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/DateField.h"
#include "kit/EmptyState.h"
#include "kit/ListStateStack.h"
#include "shell/ConflictView.h"
#include "shell/PendingChangesPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Adds the waits and lookups the tests share. The lookups read the screen's current lists on every
// call, so a waiting lambda that uses them sees a list that has been read again in the meantime.
struct Harness : ScreenWindow<AdmissionsScreen> {
    // Returns only after the cycles have loaded, since the lookups by title need them. If the
    // window does not show, the wait is skipped and the result is false.
    bool open(SignedInSandbox &env)
    {
        return show(env.context()) && waitUntil([&] { return !screen->isLoadingCycles(); });
    }
    // Gives an empty object when no cycle has the title, which is how a test can wait for a new
    // cycle to appear.
    QJsonObject cycle(const QString &title) const
    {
        for (const QJsonValue &v : screen->cycles()) {
            if (v.toObject().value("title").toString() == title)
                return v.toObject();
        }
        return {};
    }
    // The title has to be in the loaded list; for an unknown one the screen would be handed an
    // empty id.
    bool viewApplicants(const QString &title)
    {
        screen->viewApplicants(cycle(title).value("_id").toString());
        return waitUntil([&] { return !screen->isLoadingApplications(); });
    }
    // Call it straight after the click or key that starts the write: the spy hears only signals
    // sent after it is created. It gives up after 15 seconds and returns false.
    bool waitWrite()
    {
        QSignalSpy done(screen, &AdmissionsScreen::writeFinished);
        return done.count() > 0 || done.wait(15000);
    }
    // Takes the first match in the screen's order. A test that then decides on this application
    // changes what the same call finds later.
    QJsonObject firstWithStatus(const QString &status) const
    {
        for (const QJsonValue &v : screen->applications()) {
            if (v.toObject().value("applicationStatus").toString() == status)
                return v.toObject();
        }
        return {};
    }
};

// The cycle most tests use. They count on its 20 applicants, 4 of them approved when the paging
// test runs.
const QString kOpen = QStringLiteral("2026/2027 General Admissions");

} // namespace

// The admissions screen against the sandbox: cycles, their applicants, decisions online, queued and
// refused, stand-in answers offline, and the letter's page.
class AdmissionsScreenTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;
    // What the sandbox returned for a sign-in of its own. It goes with direct calls to the
    // service, which the tests use to read or change records behind the screen's back.
    QString m_admin;

    // Reads the service's own record, not the screen's copy, so a decision shown but not stored is
    // noticed. It asks for one page of up to 200, and gives an empty object if the id is not in
    // it.
    QJsonObject storedApplication(const QString &cycleId, const QString &id)
    {
        for (const QJsonValue &v :
             m_env.sandbox.get("/admission?limit=200&applicationId=" + cycleId, m_admin).payload().toArray()) {
            if (v.toObject().value("_id").toString() == id)
                return v.toObject();
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fonts and style sheet come before the first window, so that every screen is laid out
        // with them.
        QVERIFY(assets::loadFonts() > 0);
        qApp->setStyleSheet(assets::styleSheet());
        QVERIFY(m_env.start(SandboxProcess::adminOfficerEmail()));
        m_admin = m_env.sandbox.signIn(SandboxProcess::adminOfficerEmail());
    }
    // Runs after each test, also after one that failed halfway. Without it a sandbox left down, a
    // planned failure not yet used or a queued write would spill into the next test.
    void cleanup()
    {
        QVERIFY(m_env.sandbox.up());
        m_env.sandbox.resetControls();
        m_env.data->mutationQueue()->clearQueue();
    }

    void cyclesAndTheirActions()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QCOMPARE(h.screen->cycles().size(), 3);
        QCOMPARE(h.screen->cyclesViewButton()->text(), QStringLiteral("Admission Cycles (3)"));
        // No cycle has been chosen yet, so there are no applicants to switch to.
        QVERIFY(!h.screen->applicantsViewButton()->isEnabled());
        CycleTableModel *m = h.screen->cycleModel();
        QStringList actions;
        for (int r = 0; r < m->rowCount(); ++r) {
            // Joins title and actions into one text per row, such as "2025/2026 Mid-Session
            // Transfers: View Applicants,Reopen", so the checks do not depend on the order of the
            // rows.
            actions.append(m->data(m->index(r, CycleTableModel::Title)).toString() + ": " +
                           m->data(m->index(r, CycleTableModel::Action), kRowActionsRole).toStringList().join(","));
        }
        QVERIFY(actions.contains("2026/2027 Scholarship Entrance: View Applicants")); // a draft: no close or reopen
        QVERIFY(actions.contains(kOpen + ": View Applicants,Close"));
        QVERIFY(actions.contains("2025/2026 Mid-Session Transfers: View Applicants,Reopen"));

        const QString id = h.cycle("2025/2026 Mid-Session Transfers").value("_id").toString();
        h.screen->toggleCycle(h.cycle("2025/2026 Mid-Session Transfers"));
        QVERIFY(h.waitWrite());
        // The end of the write does not promise that the list has been read again, so the new
        // status is waited for.
        QVERIFY(waitUntil([&] { return h.cycle("2025/2026 Mid-Session Transfers").value("status") == "open"; }));
        QCOMPARE(m_env.requests("PATCH", "/application/" + id + "/reopen").size(), 1);
        // Closes the cycle again: the keyboard test needs to find it closed, with Reopen as its
        // second action.
        h.screen->toggleCycle(h.cycle("2025/2026 Mid-Session Transfers"));
        QVERIFY(h.waitWrite());
        QVERIFY(waitUntil([&] { return h.cycle("2025/2026 Mid-Session Transfers").value("status") == "closed"; }));
    }

    void newCycleTypedOnlineAndQueued()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        NewCycleDialog *d = h.screen->newCycleDialog();
        d->open();
        // Submits the untouched form: the title is asked for and gets the focus, so the typing
        // below can start at once.
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->error(), QStringLiteral("Enter the cycle title."));
        QVERIFY(d->titleField()->hasFocus());
        QTest::keyClicks(d->titleField(), "  Evening Intake ");
        QTest::keyClicks(d->descriptionField(), "Late applicants");
        // A session is already chosen when the dialog opens, so the test does not pick one.
        QVERIFY(d->sessionChoice()->currentIndex() >= 0);
        QTest::keyClicks(d->capField(), "25");
        d->openField()->setValue(QDate(2026, 2, 1));
        d->closeField()->setValue(QDate(2026, 3, 1));
        // Empties the request log, so that the first POST found below is the one from this click.
        m_env.sandbox.clearLog();
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(h.waitWrite());
        QVERIFY(!d->isOpen());
        QVERIFY(d->titleField()->text().isEmpty());
        QCOMPARE(d->openField()->value(), QDate(2026, 2, 1)); // dates stay
        const QJsonObject body = m_env.requests("POST", "/application").first().toObject().value("body").toObject();
        QCOMPARE(body.value("title").toString(), QStringLiteral("Evening Intake"));
        // The fee was never typed, and an empty fee is sent as 0.
        QCOMPARE(body.value("applicationFee").toDouble(), 0.0);
        QCOMPARE(body.value("maxApplications").toInt(), 25);
        QVERIFY(waitUntil([&] { return !h.cycle("Evening Intake").isEmpty(); }));

        QVERIFY(m_env.sandbox.down());
        // Only title and description are typed this time: the dates kept from the first cycle let
        // the form be submitted.
        d->open();
        QTest::keyClicks(d->titleField(), "Offline Intake");
        QTest::keyClicks(d->descriptionField(), "Typed without a network");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(h.waitWrite());
        // A queued write closes the dialog just as a sent one does; the single entry in the queue
        // shows where it went.
        QVERIFY(!d->isOpen());
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
        QVERIFY(m_env.sandbox.up());
        // Runs the event loop until the replay has ended, so the service can be asked straight
        // afterwards.
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        int found = 0;
        // Adds 1 for each matching title. A total of exactly 1 shows that the replay neither lost
        // the cycle nor created it twice.
        for (const QJsonValue &v : m_env.sandbox.get("/application?limit=100", m_admin).payload().toArray())
            found += v.toObject().value("title").toString() == "Offline Intake";
        QCOMPARE(found, 1);
    }

    void applicantsSearchFilterAndPaging()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.viewApplicants(kOpen));
        QCOMPARE(h.screen->view(), AdmissionsScreen::View::Applicants);
        QCOMPARE(h.screen->applications().size(), 20);
        QCOMPARE(h.screen->applicantModel()->rowCount(), 10); // 10 a page
        // Moves to page 2 first, so that the filter has to go back to page 1. Its 4 matches fill
        // less than one page, and page 2 would be empty.
        h.screen->applicantModel()->setPage(2);
        h.screen->setStatusFilter("approved");
        QCOMPARE(h.screen->applicantModel()->page(), 1);
        QCOMPARE(h.screen->applicantModel()->rowCount(), 4);
        ApplicantTableModel *m = h.screen->applicantModel();
        QCOMPARE(m->data(m->index(0, ApplicantTableModel::Action), kRowActionsRole).toStringList(),
                 (QStringList{"View Dossier", "Letter"}));
        QCOMPARE(m->data(m->index(0, ApplicantTableModel::Action), Qt::ToolTipRole).toString(),
                 QStringLiteral("Print Acceptance Letter"));
        // Back to all statuses, or the fourth application could be hidden by the filter when its
        // tracking number is searched.
        h.screen->setStatusFilter("all");
        const QString tracking = h.screen->applications().at(3).toObject().value("trackingId").toString();
        QTest::keyClicks(h.screen->searchField(), tracking.toLower());
        QCOMPARE(m->rowCount(), 1);
        // The keys are added to the tracking number already in the field, and the joined text
        // matches nobody.
        QTest::keyClicks(h.screen->searchField(), "zzz");
        QCOMPARE(h.screen->applicantsState()->state(), ListStateStack::State::Empty);
        QCOMPARE(h.screen->applicantsState()->emptyState()->title(), QStringLiteral("No applicants found"));
    }

    // Only keys, at the smallest window: Tab to the cycles, Down to a row, Right to its Reopen and
    // Enter reopens it on the service; Left back to the row and Enter opens its applicants, whose
    // first row Enter opens as a dossier.
    void rowActionsFromTheKeyboard()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        h.window->resize(1024, 640);
        QWidget *window = h.window.get();
        auto *cycles = h.screen->findChild<RowActionsTable *>(QStringLiteral("admissionCycleTable"));
        QVERIFY(cycles);
        // A widget has keyboard focus only in the active window, so the Tab loop has to wait for
        // that.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Each Tab goes to the widget that has the focus at that moment, or to the window if none
        // has. The limit of 40 ends the loop if the table cannot be reached.
        for (int i = 0; i < 40 && !cycles->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        QVERIFY(cycles->hasFocus());
        QCOMPARE(cycles->currentIndex().row(), 0);

        const QString title = QStringLiteral("2025/2026 Mid-Session Transfers");
        const QString id = h.cycle(title).value("_id").toString();
        CycleTableModel *m = h.screen->cycleModel();
        // Finds the row by title, then presses Down that many times from row 0, so the test does
        // not rely on the order of the cycles.
        int row = -1;
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->data(m->index(r, CycleTableModel::Title)).toString() == title)
                row = r;
        }
        QVERIFY(row >= 0);
        for (int r = 0; r < row; ++r)
            QTest::keyClick(cycles, Qt::Key_Down);
        QCOMPARE(cycles->currentIndex().row(), row);
        // The focus goes from the row to View Applicants (0), then to Reopen (1), and the third
        // key changes nothing.
        QTest::keyClick(cycles, Qt::Key_Right);
        QTest::keyClick(cycles, Qt::Key_Right);
        QTest::keyClick(cycles, Qt::Key_Right); // stays on the last action
        QCOMPARE(cycles->focusedAction(), 1);
        // The action with the keyboard is in view, even where the table scrolls sideways.
        const QRect actionCell = cycles->visualRect(m->index(row, CycleTableModel::Action));
        QVERIFY(cycles->viewport()->rect().intersects(actionCell));
        QTest::keyClick(cycles, Qt::Key_Return);
        QVERIFY(h.waitWrite());
        QCOMPARE(m_env.requests("PATCH", "/application/" + id + "/reopen").size(), 1);
        QVERIFY(waitUntil([&] { return h.cycle(title).value("status") == "open"; }));

        // Reopened, its row now offers Close; back on the row, Enter runs the main action.
        QVERIFY(cycles->hasFocus());
        // Two steps back, from action 1 to action 0 and then to the row itself, where no action
        // has the focus.
        QTest::keyClick(cycles, Qt::Key_Left);
        QTest::keyClick(cycles, Qt::Key_Left);
        QCOMPARE(cycles->focusedAction(), int(RowActionsTable::kNoAction));
        // The list may have been read again in another order after the reopening, so the id is
        // taken from the row that is current now.
        const int current = cycles->currentIndex().row();
        const QString currentId = m->recordAt(current)->value("_id").toString();
        // This is the keypad's Enter, while the action above was run with Return; both keys have
        // to work.
        QTest::keyClick(cycles, Qt::Key_Enter);
        // The chosen cycle is checked as well, because "not loading" is also true before the
        // loading has begun.
        QVERIFY(waitUntil([&] { return !h.screen->isLoadingApplications() && h.screen->chosenCycle() == currentId; }));

        // The cycle closes again from the keyboard, as it was.
        h.screen->toggleCycle(h.cycle(title));
        QVERIFY(h.waitWrite());
    }

    void applicantDossierFromTheKeyboard()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.viewApplicants(kOpen));
        auto *applicants = h.screen->findChild<RowActionsTable *>(QStringLiteral("admissionApplicantTable"));
        QVERIFY(applicants && applicants->isVisible());
        applicants->setFocus(Qt::TabFocusReason);
        QCOMPARE(applicants->currentIndex().row(), 0);
        QTest::keyClick(applicants, Qt::Key_Down);
        // Space on the row runs its main action, as Enter does for a cycle; for an applicant that
        // opens the dossier.
        QTest::keyClick(applicants, Qt::Key_Space);
        QVERIFY(h.screen->dossier() && h.screen->dossier()->isOpen());
        ApplicantTableModel *m = h.screen->applicantModel();
        // The dossier shows the parent's phone, the second row's and not the first's.
        const QString second = u"Phone: "_s + m->recordAt(1)->value("parentFullPhoneNumber").toString();
        const QString first = u"Phone: "_s + m->recordAt(0)->value("parentFullPhoneNumber").toString();
        // The two phones must differ, or the checks below could not tell which row was opened.
        QVERIFY(!second.isEmpty() && second != first);
        QVERIFY(h.screen->dossier()->text().contains(second));
        QVERIFY(!h.screen->dossier()->text().contains(first));
    }

    void approveOnlineUpdatesTheDossier()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.viewApplicants(kOpen));
        QJsonObject a = h.firstWithStatus("submitted");
        // Changes only this local copy, before the dossier opens; the approval below goes to the
        // service by the application's id.
        a.insert("childFullName", "<b>Ada</b> <a href='x'>Obi</a>"); // a public form's text stays text
        h.screen->openDossier(a);
        QVERIFY(h.screen->dossier()->isOpen());
        QVERIFY(h.screen->dossier()->approveButton()->isVisible());
        QVERIFY(!h.screen->dossier()->letterButton()->isVisible());
        // A label passes if it is set to plain text or holds no "<" at all, so no label can draw
        // the name's tags as markup.
        for (QLabel *l : h.screen->dossier()->findChildren<QLabel *>())
            QVERIFY(l->textFormat() == Qt::PlainText || !l->text().contains('<'));
        QTest::mouseClick(h.screen->dossier()->approveButton(), Qt::LeftButton);
        QVERIFY(h.waitWrite());
        // No note was typed for the approval; the screen supplies this text.
        QVERIFY(h.screen->dossier()->text().contains("Review Notes: Application approved after review"));
        // The service's own record of the decision, with who made it.
        QVERIFY(h.screen->dossier()->text().contains(
            "Accepted by " + admissions::personName(*m_env.data->sessionStore()->state().user) + " on "));
        QVERIFY(!h.screen->dossier()->approveButton()->isVisible());
        QVERIFY(h.screen->dossier()->letterButton()->isVisible());
        // Read back from the service, because the dossier would look the same for a decision that
        // is only queued.
        const QJsonObject stored = storedApplication(h.screen->chosenCycle(), a.value("_id").toString());
        QCOMPARE(stored.value("applicationStatus").toString(), QStringLiteral("approved"));
    }

    void declineQueuedAndRefused()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.viewApplicants(kOpen));
        // Takes an application under review, since the approval test already used the first
        // submitted one.
        const QJsonObject a = h.firstWithStatus("under_review");
        h.screen->openDossier(a);
        QTest::mouseClick(h.screen->dossier()->declineButton(), Qt::LeftButton);
        DeclineDialog *d = h.screen->declineDialog();
        QVERIFY(d->isOpen());
        QVERIFY(!d->submitButton()->isEnabled()); // a blank reason cannot be sent
        // The spaces are there on purpose: a refusal must leave them as typed, while the notes
        // that are sent have them trimmed.
        QTest::keyClicks(d->reasonField(), "  Below the entrance score  ");
        QVERIFY(d->submitButton()->isEnabled());

        // Refused: the dialog stays with the reason typed.
        QVERIFY(m_env.sandbox.failNext("/admission/" + a.value("_id").toString() + "/status", 1, 409,
                                       {{"message", "The cycle is closed"}}));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(h.waitWrite());
        QVERIFY(d->isOpen());
        QCOMPARE(d->error(), QStringLiteral("The cycle is closed"));
        QCOMPARE(d->reasonField()->toPlainText(), QStringLiteral("  Below the entrance score  "));

        // Queued: the dossier shows the decision at once, the service gets it on replay.
        QVERIFY(m_env.sandbox.down());
        // Submits the reason still in the dialog, without typing it again.
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(h.waitWrite());
        QVERIFY(!d->isOpen());
        QVERIFY(d->reasonField()->toPlainText().isEmpty());
        QVERIFY(h.screen->dossier()->text().contains("Review Notes: Below the entrance score"));
        QVERIFY(!h.screen->dossier()->declineButton()->isVisible());
        // One entry only: the refused attempt was not queued, just the one made while the service
        // was down.
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
        QVERIFY(m_env.sandbox.up());
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        const QJsonObject stored = storedApplication(h.screen->chosenCycle(), a.value("_id").toString());
        QCOMPARE(stored.value("applicationStatus").toString(), QStringLiteral("rejected"));
        QCOMPARE(stored.value("reviewNotes").toString(), QStringLiteral("Below the entrance score"));
    }

    // Approved offline here while the office declined the same application online: the replay does
    // not turn the office's decision round; the user's choice does, or keeps it.
    void decisionMadeMeanwhileIsNotOverwritten_data()
    {
        QTest::addColumn<QString>("choice");
        // Counts from 0 among the undecided applications, starting at the end of the list, so 1
        // means the second from the end.
        QTest::addColumn<int>("nth"); // an application of its own for each row
        QTest::newRow("send mine") << "mine" << 1;
        QTest::newRow("keep theirs") << "theirs" << 2;
    }
    void decisionMadeMeanwhileIsNotOverwritten()
    {
        QFETCH(QString, choice);
        QFETCH(int, nth);
        MutationQueue *queue = m_env.data->mutationQueue();
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.viewApplicants(kOpen));
        QJsonObject a;
        int seen = 0;
        // Undecided applications from the end of the list, away from those the other cases take.
        const QJsonArray all = h.screen->applications();
        for (qsizetype i = all.size() - 1; i >= 0 && a.isEmpty(); --i) {
            const QString status = all.at(i).toObject().value("applicationStatus").toString();
            // The counter moves on only for undecided ones, as && stops early. With U0 to U3
            // undecided from the end, nth 1 takes U1. Once that is decided, nth 2 counts U0, U2,
            // U3 and takes U3, so the rows never share an application.
            if (status != "approved" && status != "rejected" && seen++ == nth)
                a = all.at(i).toObject();
        }
        QVERIFY(!a.isEmpty());
        const QString id = a.value("_id").toString();
        h.screen->openDossier(a);
        QVERIFY(m_env.sandbox.down());
        QTest::mouseClick(h.screen->dossier()->approveButton(), Qt::LeftButton);
        QVERIFY(h.waitWrite());
        QCOMPARE(queue->mutations().size(), 1);

        QVERIFY(m_env.sandbox.up());
        // The office's decline goes straight to the service before the queue is run, so the replay
        // meets a record that has changed since the approval was made.
        QCOMPARE(
            m_env.sandbox
                .call("PATCH", "/admission/" + id + "/status",
                      QJsonObject{{"applicationStatus", "rejected"}, {"reviewNotes", "No place left in Primary 1"}},
                      m_admin)
                .status,
            200);
        // Drops the office's own PATCH from the log. An empty result after the replay then proves
        // that the queued approval was held back, not sent and refused.
        m_env.sandbox.clearLog();
        QCoro::waitFor(queue->processQueue());
        QVERIFY(m_env.requests("PATCH", "/admission/" + id + "/status").isEmpty());
        QCOMPARE(queue->mutations().first().status, MutationQueue::kConflict);

        // Opens the panel on the same queue, where the conflict is the only entry and so the first
        // row.
        PendingChangesPanel panel(queue, m_env.data->schoolStore(), m_env.shellSync.get(), nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *view = panel.rows().first()->findChild<ConflictView *>();
        QVERIFY(view);
        // The order is label, this computer's value, the service's value.
        QCOMPARE(view->rowTexts("applicationStatus"), (QStringList{"Application status", "approved", "rejected"}));
        QTest::mouseClick(choice == "mine" ? view->sendMineButton() : view->keepTheirsButton(), Qt::LeftButton);
        // Either choice has to empty the queue; which decision won is seen only in the stored
        // record.
        QVERIFY(waitUntil([&] { return queue->mutations().isEmpty() && !queue->isSyncing(); }, 15000));
        const QJsonObject stored = storedApplication(h.screen->chosenCycle(), id);
        QCOMPARE(stored.value("applicationStatus").toString(), choice == "mine" ? "approved" : "rejected");
    }

    // Each decision stays on record: approving a declined applicant keeps the decline (who, when, why)
    // under the acceptance, on the service and in the dossier. While the approval waits on this
    // computer no acceptance letter is offered; once the service holds it, the letter is.
    void aLaterDecisionKeepsTheEarlierOne()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.viewApplicants(kOpen));
        const QJsonObject a = h.firstWithStatus("rejected");
        const QString id = a.value("_id").toString();
        const QString reason = a.value("reviewNotes").toString();
        // The checks below look for the reason at the end of a line, and an empty one would match
        // any line ending in a colon and a space.
        QVERIFY(!reason.isEmpty());
        h.screen->openDossier(a);
        // Looks the labels up anew on each call, because the dossier changes after every decision,
        // and skips hidden ones. The dossier lists the newest decision first.
        const auto decisions = [&] {
            QStringList lines;
            for (QLabel *l : h.screen->dossier()->findChildren<QLabel *>("dossierDecision"))
                if (l->isVisibleTo(h.screen->dossier()))
                    lines.append(l->text());
            return lines;
        };
        QCOMPARE(decisions().size(), 1);
        QVERIFY2(decisions().first().startsWith("Rejected by ") && decisions().first().endsWith(": " + reason),
                 qPrintable(decisions().first()));

        // Approved while the service is out of reach: kept here, said so, no letter yet.
        QVERIFY(m_env.sandbox.down());
        QTest::mouseClick(h.screen->dossier()->approveButton(), Qt::LeftButton);
        QVERIFY(h.waitWrite());
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
        // The pending list names the applicant and the decision, not the request path.
        const QString applicant = a.value("childFullName").toString().simplified();
        QVERIFY(!applicant.isEmpty());
        QCOMPARE(summaryOf(m_env.data->mutationQueue()->mutations().first().descriptor),
                 "Admission decision · " + applicant + " · Accepted");
        QStringList shown = decisions();
        QCOMPARE(shown.size(), 2);
        // The acceptance has to name the signed-in user even before the service has seen it.
        const QString me = admissions::personName(*m_env.data->sessionStore()->state().user);
        QVERIFY2(shown.at(0).startsWith("Accepted by " + me + " on ") &&
                     shown.at(0).contains("(kept on this computer, not yet sent)"),
                 qPrintable(shown.at(0)));
        // The decline has moved to second place with its reason intact.
        QVERIFY(shown.at(1).endsWith(": " + reason));
        QVERIFY(!h.screen->dossier()->letterButton()->isVisible());
        QVERIFY(h.screen->dossier()->text().contains("Acceptance Letter: offered once the school's service holds"));
        QVERIFY(!h.screen->letter()->isOpen());

        // Sent on reconnection: the service keeps both decisions, and the letter is offered.
        QVERIFY(m_env.sandbox.up());
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        // Keeps checking for a while, since the dossier may catch up only after the queue has
        // emptied.
        QTRY_VERIFY(h.screen->dossier()->letterButton()->isVisible());
        shown = decisions();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.at(0).startsWith("Accepted by " + me + " on ") && !shown.at(0).contains("not yet sent"),
                 qPrintable(shown.at(0)));
        QVERIFY(shown.at(1).startsWith("Rejected by ") && shown.at(1).endsWith(": " + reason));
        const QJsonObject stored = storedApplication(h.screen->chosenCycle(), id);
        QCOMPARE(stored.value("applicationStatus").toString(), QStringLiteral("approved"));
        // The service keeps the history oldest first, the reverse of the dossier, so the decline
        // is at 0 and the approval at 1.
        const QJsonArray history = stored.value("decisions").toArray();
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.at(0)["applicationStatus"].toString(), QStringLiteral("rejected"));
        QCOMPARE(history.at(0)["reviewNotes"].toString(), reason);
        QCOMPARE(history.at(1)["applicationStatus"].toString(), QStringLiteral("approved"));
        QCOMPARE(history.at(1)["decidedBy"]["_id"].toString(),
                 m_env.data->sessionStore()->state().user->value("_id").toString());
        // The exact moment differs on every run, so only a readable time is asked for.
        QVERIFY(QDateTime::fromString(history.at(1)["decidedAt"].toString(), Qt::ISODateWithMs).isValid());
        QTest::mouseClick(h.screen->dossier()->letterButton(), Qt::LeftButton);
        QVERIFY(h.screen->letter()->isOpen());
    }

    void anotherCyclesApplicantsAreNotShownOffline()
    {
        // Earlier tests may have saved this cycle's applicants here. They have to go before the
        // screen opens, or the offline answer below could come from them.
        QCoro::waitFor(m_env.data->offlineCache()->clearAll());
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.viewApplicants(kOpen)); // saved on this computer
        QVERIFY(m_env.sandbox.down());
        QVERIFY(h.viewApplicants("2025/2026 Mid-Session Transfers"));
        // An empty list with a message is wanted here; the 20 applicants just seen belong to the
        // other cycle and must not stay on screen.
        QVERIFY(h.screen->applications().isEmpty());
        QVERIFY(h.screen->errorMessage().contains("have not been opened on this computer yet"));
        QVERIFY(h.viewApplicants(kOpen)); // the exact saved copy
        QCOMPARE(h.screen->applications().size(), 20);
    }

    void acceptanceLetterIsOneA4Page()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.viewApplicants(kOpen));
        const QJsonObject a = h.firstWithStatus("approved");
        h.screen->openLetter(a);
        AcceptanceLetterDialog *letter = h.screen->letter();
        QVERIFY(letter->isOpen());
        const QString text = letter->letterText();
        QVERIFY(text.contains("Sunrise Heights Academy"));
        QVERIFY(text.contains("Ref: " + a.value("trackingId").toString() + "/OFFER"));
        QVERIFY(text.contains("Dear " + a.value("parentFullName").toString() + ","));
        QVERIFY(text.contains("your child/ward, " + a.value("childFullName").toString() +
                              ", has been offered provisional admission into " +
                              a.value("child").toObject().value("classToBeEnrolled").toString()));
        QVERIFY(text.contains("Issued by Registrar Office"));
        // Set KORVEX_KEEP_PDF to a path to write the letter there and look at it after the run.
        const QString pdf = qEnvironmentVariable("KORVEX_KEEP_PDF", m_env.dir.filePath("letter.pdf"));
        QVERIFY(letter->printToPdf(pdf));
        QProcess info;
        // Needs the pdfinfo tool on the PATH. If it cannot start, the wait below returns false and
        // the test fails.
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(20000));
        const QString meta = QString::fromUtf8(info.readAllStandardOutput());
        // The \b after the 1 keeps a count such as 10 or 12 from passing as one page.
        QVERIFY2(meta.contains(QRegularExpression("Pages:\\s+1\\b")), qPrintable(meta));
        // A4 is about 595.28 x 841.89 points, so a height of 841 or 842 is accepted, with or
        // without decimals.
        QVERIFY2(meta.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")),
                 qPrintable(meta));
    }

    // A cycle with more applicants than the service sends in one page is read to its end; a page that
    // fails after the first leaves the list partial, and the screen says so.
    void applicantsAreReadToTheEndOrSaidToBePartial()
    {
        // The inserted applications need the id of the school this account belongs to.
        const QString school = m_env.sandbox.get("/staff/me", m_admin).payload().toObject()
                                   .value("school").toObject().value("_id").toString();
        QVERIFY(!school.isEmpty());
        Harness h;
        QVERIFY(h.open(m_env));
        const QString cycleId = h.cycle("2025/2026 Mid-Session Transfers").value("_id").toString();
        QVERIFY(!cycleId.isEmpty());
        // Counts what the cycle already holds, so the expected total is right whatever that number
        // is.
        const int before = int(m_env.sandbox.get("/admission?limit=200&applicationId=" + cycleId, m_admin)
                                   .payload().toArray().size());
        QJsonArray extra;
        // With 230 more the cycle is larger than one page of 200, so the screen has to ask twice.
        // The numbers run from BULK-0000 to BULK-0229.
        for (int i = 0; i < 230; ++i) {
            extra.append(QJsonObject{{"applicationId", cycleId}, {"school", school},
                                     {"trackingId", QStringLiteral("BULK-%1").arg(i, 4, 10, QLatin1Char('0'))},
                                     {"applicationStatus", "submitted"}, {"paymentStatus", "paid"},
                                     {"student", QJsonObject{{"firstName", "Bulk"}, {"surname", QString::number(i)}}},
                                     {"parentFullName", "Parent"}});
        }
        QVERIFY(m_env.sandbox.insertRecords("admissionApplications", extra));
        const int total = before + 230;

        QVERIFY(h.viewApplicants("2025/2026 Mid-Session Transfers"));
        QCOMPARE(h.screen->applications().size(), total);
        QVERIFY(h.screen->applicantsViewButton()->text().contains(QString::number(total)));
        QVERIFY(h.screen->errorMessage().isEmpty());

        // Lets the first page through and fails the request after it with a 500.
        QVERIFY(m_env.sandbox.failNextAfter("/admission", 1, 1, 500));
        QVERIFY(h.viewApplicants("2025/2026 Mid-Session Transfers"));
        // The page that did arrive is kept and shown, so the list has 200 entries and the message
        // says 1 of 2 pages.
        QCOMPARE(h.screen->applications().size(), 200);
        QCOMPARE(h.screen->errorMessage(), QStringLiteral("Showing the applicants of 1 of 2 pages; the rest could not be read."));
    }
};

// Starts a full QApplication, which the widgets, the style sheet and the key events need.
QTEST_MAIN(AdmissionsScreenTest)
#include "AdmissionsScreenTest.moc"
