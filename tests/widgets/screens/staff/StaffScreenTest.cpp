/*
 * Drives the staff screen through simulated clicks and key presses against a running sandbox
 * service, then checks both what the screen shows and what the service has stored. One signed-in
 * environment serves the whole run, while the window is opened anew inside the tests and dropped
 * in cleanup. Qt Test runs the slots in the order they are declared, and the service keeps its
 * data between them, so staff IDs must not clash and the edit test needs the member that the
 * online add test created. Offline cases take the service down, submit, look at the mutation
 * queue, bring the service up and replay. Spreadsheet cases replace the file pickers with hooks
 * that return a path in a temporary folder.
 */
#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "kit/SmallBlocks.h"
#include "kit/WaitingMark.h"
#include "screens/staff/StaffCard.h"
#include "screens/staff/StaffImportDialog.h"
#include "screens/staff/StaffMemberDialog.h"
#include "screens/staff/StaffProfileDialog.h"
#include "screens/staff/StaffScreen.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/CredentialsDialog.h"
#include "kit/FileDialogs.h"
#include "kit/ListStateStack.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/PendingCredentials.h"
#include "kit/Workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;
using namespace korvex::staff;

namespace {

// Owns the window and the screen in it. Assigning an empty Harness over a used one destroys the
// old screen, which is how cleanup and the closing test shut the tab.
struct Harness : ScreenWindow<StaffScreen> {
    // Returns void because QVERIFY expands to a bare return on failure.
    void open(SignedInSandbox &env) { QVERIFY(showLoaded(env)); }
};

// Asks the service directly, past the screen and its offline copy, so a test can compare the two.
// The limit must stay above the number of staff in the sandbox, or counts taken from this list
// would fall short of it.
QList<QJsonObject> serviceStaff(SignedInSandbox &env)
{
    // The objects are copied out of the array, so the result does not depend on the parsed answer
    // staying alive.
    QList<QJsonObject> out;
    for (const QJsonValue &v :
         env.sandbox.get("/staff?limit=300", env.token()).object().value("staffMembers").toArray())
        out.append(v.toObject());
    return out;
}

// Fetches the list anew on every call, so it can be polled until a member appears. Returns the
// first match, or an empty object when there is none, which tests use to prove that a member was
// not stored. The field is read as a string, so a field of another type compares as empty text.
QJsonObject serviceMember(SignedInSandbox &env, const QString &field, const QString &value)
{
    for (const QJsonObject &o : serviceStaff(env))
        if (o.value(field).toString() == value)
            return o;
    return {};
}

// Looks through the cards now on show, not the full member list, so it returns null when nobody of
// that type is on the current page. Callers that keep the result must expect the screen to change
// its cards after a reload or a filter.
StaffCard *cardOf(StaffScreen *screen, const QString &staffType)
{
    for (StaffCard *c : screen->cards())
        if (c->member().staffType == staffType)
            return c;
    return nullptr;
}

// Types into the add form as a user would, which appends to whatever a field already holds, so the
// dialog should be freshly opened. The surname and phone number are the same for every member
// added here, leaving the staff ID to tell them apart.
void fillAdd(StaffMemberDialog *d, const QString &first, const QString &staffId, const QString &email)
{
    QTest::keyClicks(d->firstNameField(), first);
    QTest::keyClicks(d->surnameField(), QStringLiteral("Okonkwo"));
    QTest::keyClicks(d->staffIdField(), staffId);
    // An empty address leaves the field untouched, which is how tests create a member who signs in
    // with the staff ID instead.
    if (!email.isEmpty())
        QTest::keyClicks(d->emailField(), email);
    QTest::keyClicks(d->phoneField(), QStringLiteral("08035551234"));
}

} // namespace

class StaffScreenTest : public QObject {
    Q_OBJECT
private:
    // Shared by all tests: the service process, the session and the data stores. Members added,
    // passwords reset and statuses changed in one test are still there in the next.
    SignedInSandbox m_env;
    // A member rather than a local, so cleanup can destroy the screen even when a failed check has
    // returned early from the test. Declared after m_env, so it is also destroyed before it.
    Harness m_harness;

    // Changes the account for the whole environment, not just for one test, so a caller that
    // leaves the principal's account has to sign back in before it ends.
    void signInAs(const QString &email)
    {
        const LoginResult login =
            awaitTask(m_env.data->sessionStore()->login(email, m_env.sandbox.options().demoPassword));
        QVERIFY(login.ok());
        // Lets the work started by the sign-in finish first, then empties the request log, so
        // later request checks do not count it.
        m_env.settle();
        m_env.sandbox.clearLog();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::principalEmail())); }
    // Runs before each test and each data row, and undoes what an earlier one may have left when
    // it stopped half way: a service that is down, offline mode still on, or queued writes that
    // would spoil the queue counts. The log is cleared last so that the calls made here are not in
    // it.
    void init()
    {
        m_env.sandbox.resetControls();
        QVERIFY(m_env.sandbox.up());
        m_env.data->schoolStore()->setOfflineMode(false);
        m_env.data->mutationQueue()->clearQueue();
        m_env.sandbox.clearLog();
    }
    // Runs after a failed test as well. The screen goes first, then the hooks, which may hold
    // references to locals of the finished test, and finally the remaining work is given time to
    // end.
    void cleanup()
    {
        m_harness = Harness();
        fileDialogs::setOpenHook({});
        fileDialogs::setSaveHook({});
        m_env.settle();
    }

    void cardsOfNineWithTheHeadRoleChoices()
    {
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        // Counted at the service, so the size and the badge are compared with an independent
        // figure and not with the screen's own list.
        const int all = int(serviceStaff(m_env).size());
        // With nine or fewer members a full first page would prove nothing about paging.
        QVERIFY(all > 9);
        QCOMPARE(screen->members().size(), all);
        QCOMPARE(screen->cards().size(), 9);
        QCOMPARE(screen->header()->badge(), QStringLiteral("%1 Personnel").arg(all));
        const QList<StaffCard *> cards = screen->cards();
        // The principal may edit everybody, so no card on the page lacks the button. The limited
        // manager test checks the opposite case.
        QVERIFY(std::all_of(cards.begin(), cards.end(), [](StaffCard *c) { return c->editButton(); }));

        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        // The choices are compared as an ordered list, so a change of order fails here too.
        // Teacher is the role preselected in a new form.
        QCOMPARE(screen->memberDialog()->roleChoices(), kRoleChoices);
        QCOMPARE(screen->memberDialog()->roleField()->currentData().toString(), QStringLiteral("teacher"));
        QCOMPARE(screen->memberDialog()->permissionToggles().size(), 3);
    }

    void searchBySubjectAndFilterByRole()
    {
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        QString subject;
        for (const StaffMember &m : screen->members())
            if (!m.subjects.isEmpty() && subject.isEmpty())
                subject = m.subjects.first();
        QVERIFY(!subject.isEmpty());
        // Moves to page 2 first. Otherwise the later check that a search returns to page 1 would
        // pass even if the search left the page alone.
        Q_EMIT screen->pagination()->pageChanged(2);
        // The subject is typed in lower case to show that the match ignores case.
        QTest::keyClicks(screen->searchField(), subject.toLower());
        QCOMPARE(screen->page(), 1);
        QVERIFY(!screen->cards().isEmpty());
        // Checks the whole filtered list, not just the nine cards on show, with the same matching
        // function applied to each member.
        for (const StaffMember &m : screen->filteredMembers())
            QVERIFY(matches(m, subject.toLower(), kAllRoles));
        // The two filters work together, so the search text has to go before the role filter is
        // tested by itself.
        screen->searchField()->clear();
        screen->roleFilter()->setCurrentIndex(screen->roleFilter()->findData(QStringLiteral("finance-officer")));
        // Guards the loop below, which would pass without checking anything if the filter returned
        // no cards.
        QVERIFY(!screen->cards().isEmpty());
        for (StaffCard *c : screen->cards())
            QCOMPARE(c->member().staffType, QStringLiteral("finance-officer"));
        // The role filter is still set here; the name matches nobody, so the list must switch to
        // its empty state.
        QTest::keyClicks(screen->searchField(), QStringLiteral("nobody-by-this-name"));
        QCOMPARE(screen->listStates()->state(), ListStateStack::State::Empty);
    }

    void addOnlineShowsTheCredentialsAndTheServiceStoresTheMember()
    {
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        StaffMemberDialog *d = screen->memberDialog();
        // Submitting the untouched form must stop at the first missing field, name it and move the
        // focus there, with the dialog still open for the typing that follows.
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->error(), QStringLiteral("First name is required."));
        QVERIFY(d->firstNameField()->hasFocus());
        fillAdd(d, QStringLiteral("Chiamaka"), QStringLiteral("STF/801"), QStringLiteral("chiamaka@sunrise.example"));
        d->roleField()->setCurrentIndex(d->roleField()->findData(QStringLiteral("exam-officer")));
        QCheckBox *finance = d->permissionToggle(QStringLiteral("finance-officer"));
        QVERIFY(finance && finance->isVisibleTo(d));
        // The toggle is worked from the keyboard, so the focus has to be on it before the space
        // key is sent.
        finance->setFocus();
        QTest::keyClick(finance, Qt::Key_Space);
        QVERIFY(finance->isChecked());
        // Return in a text field must submit the form just as the button does.
        QTest::keyClick(d->phoneField(), Qt::Key_Return);
        // The wait begins after the key press, so it relies on the signal coming from a later turn
        // of the event loop and not from within the key press itself. The same holds for the other
        // waits on this signal.
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(!d->isOpen());

        CredentialsDialog *creds = screen->credentialsDialog();
        QVERIFY(creds->isOpen());
        QCOMPARE(creds->loginLabel(), QStringLiteral("Email / staff ID"));
        QCOMPARE(creds->credentials().size(), 1);
        QCOMPARE(creds->credentials().first().login, QStringLiteral("chiamaka@sunrise.example"));
        const QString password = creds->credentials().first().temporaryPassword;
        // Signing in with the password shown proves that it is the one the service really set, and
        // not merely some text in the dialog.
        QVERIFY(!m_env.sandbox.signIn("chiamaka@sunrise.example", password).isEmpty());

        // STF/801 stays in the service, and the edit test at the end looks it up by this ID and
        // expects the exam officer role.
        const QJsonObject stored = serviceMember(m_env, "staffId", "STF/801");
        QCOMPARE(stored.value("staffType").toString(), QStringLiteral("exam-officer"));
        QCOMPARE(stored.value("permissions").toArray(), QJsonArray{"finance-officer"});
        QTest::mouseClick(creds->doneButton(), Qt::LeftButton);
        QVERIFY(!creds->isOpen());
        // Closing must also forget the passwords, so that they do not stay in the dialog after it
        // is dismissed.
        QVERIFY(creds->credentials().isEmpty());
    }

    void duplicateStaffIdIsShownInTheDialog()
    {
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        // Taken from the loaded list, so the clash is certain whatever data the sandbox was seeded
        // with.
        const QString taken = screen->members().first().staffId;
        screen->openAdd();
        fillAdd(screen->memberDialog(), QStringLiteral("Dup"), taken, QString());
        QTest::mouseClick(screen->memberDialog()->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(screen->memberDialog()->isOpen());
        QCOMPARE(screen->memberDialog()->error(),
                 QStringLiteral("A staff member with the staff ID %1 already exists").arg(taken));
        // A refusal is an answer from the service, not a lost connection. Were it queued, the same
        // add would be sent and refused again at the next replay.
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    }

    void queuedAddsSayWhatHappensToTheSignInDetails_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("notice");
        // The service mails nothing for a queued account, so the notice promises no e-mail either way.
        QTest::newRow("with e-mail") << "obi.q@sunrise.example"
                                     << "Saved on this computer. The account is created when you are back online, "
                                        "and its sign-in details are shown to you then.";
        QTest::newRow("without e-mail") << ""
                                        << "Saved on this computer. The account is created when you are back online, "
                                           "and its sign-in details are shown to you then.";
    }
    void queuedAddsSayWhatHappensToTheSignInDetails()
    {
        QFETCH(QString, email);
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        // Both rows run against the same service, so the second must not reuse the ID that the
        // first one has by then created.
        const QString staffId = email.isEmpty() ? QStringLiteral("STF/Q2") : QStringLiteral("STF/Q1");
        // The service goes down after the screen has loaded, so only the write meets the lost
        // connection.
        QVERIFY(m_env.sandbox.down());
        screen->openAdd();
        fillAdd(screen->memberDialog(), QStringLiteral("Queued"), staffId, email);
        QTest::mouseClick(screen->memberDialog()->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(!screen->memberDialog()->isOpen());
        QTEST(screen->notice(), "notice");
        // No account exists yet and so there is no password to show; the details can only come
        // with the replay.
        QVERIFY(!screen->credentialsDialog()->isOpen());
        const auto queued = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].descriptor.path, QStringLiteral("/staff/create"));
        QCOMPARE(queued[0].descriptor.operation, QStringLiteral("CREATE"));
        // No permission was ticked, and the key must then be absent from the payload rather than
        // sent as an empty list.
        QVERIFY(!queued[0].descriptor.payload->toObject().contains("permissions"));

        QVERIFY(m_env.sandbox.up());
        m_env.replayQueue();
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        // Holds for both rows: a missing address reads as an empty string, which equals the empty
        // value of the second row.
        QCOMPARE(serviceMember(m_env, "staffId", staffId).value("email").toString(), email);

        // The account's temporary details came back in the replayed answer: offered once, to this user.
        QVERIFY(waitUntil([&] { return !screen->replayedNotice().isEmpty(); }));
        QTest::mouseClick(screen->replayedShowButton(), Qt::LeftButton);
        CredentialsDialog *creds = screen->credentialsDialog();
        QVERIFY(creds->isOpen());
        QCOMPARE(creds->loginLabel(), QStringLiteral("Email / staff ID"));
        QCOMPARE(creds->credentials().size(), 1);
        QCOMPARE(creds->credentials().first().login, email.isEmpty() ? staffId : email);
        if (!email.isEmpty())
            QVERIFY(!m_env.sandbox.signIn(email, creds->credentials().first().temporaryPassword).isEmpty());
        QTest::mouseClick(creds->doneButton(), Qt::LeftButton);
        QVERIFY(screen->replayedNotice().isEmpty());
    }

    void statusSwitchOfflineQueuesThePathAndShowsInTheProfile()
    {
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        StaffCard *card = cardOf(screen, QStringLiteral("teacher"));
        QVERIFY(card);
        // Copied, because the card may not outlast the reload that follows the write, and the
        // values before the switch are needed to the end.
        const StaffMember member = card->member();
        QVERIFY(member.isActive());
        QTest::mouseClick(card->profileButton(), Qt::LeftButton);
        QVERIFY(screen->profileDialog()->isOpen());
        QCOMPARE(screen->profileDialog()->value("profileStatus"), QStringLiteral("active"));

        QVERIFY(m_env.sandbox.down());
        // The question is found and answered in the lines below, so this call must return while
        // the message box is still open.
        screen->confirmStatusToggle(member);
        QMessageBox *box = openMessageBox(screen);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Toggle account status for %1?").arg(member.fullName()));
        box->button(QMessageBox::Yes)->click();
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        const auto queued = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queued.size(), 1);
        // The path carries the new status, not the current one: the member is active, so the
        // request asks for inactive.
        QCOMPARE(queued[0].descriptor.path, "/staff/deactivate/" + member.id + "?status=inactive");
        QCOMPARE(queued[0].descriptor.entityId.value_or(QString()), member.id);
        // The profile was opened before the switch and must follow it without being reopened.
        QCOMPARE(screen->profileDialog()->value("profileStatus"), QStringLiteral("inactive"));
        QVERIFY(waitUntil([&] { return !screen->isLoading(); }));
        // The card shows the switch waiting for the service, read again from the offline copy.
        bool shown = false;
        // Searches by ID among the cards now on show instead of using the earlier pointer. The
        // flag makes the test fail if the member's card is not there, which the loop alone would
        // let pass.
        for (StaffCard *c : screen->cards())
            if (c->member().id == member.id) {
                QCOMPARE(c->text("staffStatus"), QStringLiteral("inactive"));
                QCOMPARE(c->findChild<WaitingMark *>()->mark(), QStringLiteral("Waiting to sync"));
                shown = true;
            }
        QVERIFY(shown);

        QVERIFY(m_env.sandbox.up());
        m_env.replayQueue();
        QCOMPARE(serviceMember(m_env, "_id", member.id).value("status").toString(), QStringLiteral("inactive"));
        // Switches the member back to active, since the service keeps the change and later tests
        // use the same staff.
        QCOMPARE(
            m_env.sandbox.call("PATCH", "/staff/deactivate/" + member.id + "?status=active", {}, m_env.token()).status,
            200);
    }

    void passwordResetNeedsTheNetwork()
    {
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        const StaffMember member = cardOf(screen, QStringLiteral("teacher"))->member();
        // Sets offline mode in the store while the service itself stays up. An empty request log
        // then shows that the screen held the request back, not that the service failed to receive
        // it.
        m_env.data->schoolStore()->setOfflineMode(true);
        QTest::mouseClick(cardOf(screen, QStringLiteral("teacher"))->resetButton(), Qt::LeftButton);
        QMessageBox *box = openMessageBox(screen);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Resetting a password needs an internet connection."));
        box->button(QMessageBox::Ok)->click();
        QVERIFY(m_env.requests("POST", "/staff/" + member.id + "/reset-password").isEmpty());

        m_env.data->schoolStore()->setOfflineMode(false);
        // Goes straight to the question with the member copied earlier, now that the connection is
        // back.
        screen->confirmReset(member);
        box = openMessageBox(screen);
        QCOMPARE(box->text(), QStringLiteral("Reset the password for %1? Their current password will stop working.")
                                  .arg(member.fullName()));
        box->button(QMessageBox::Yes)->click();
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(screen->credentialsDialog()->isOpen());
        const SignInCredential c = screen->credentialsDialog()->credentials().first();
        QCOMPARE(c.login, member.email);
        QVERIFY(!m_env.sandbox.signIn(member.email, c.temporaryPassword).isEmpty());
        // A reset hands back a new password at once, so it must not pass through the queue even
        // when it succeeds.
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    }

    void importLeavesOutIncompleteRowsAndSendsTheRest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("staff.xlsx");
        WorkbookRows rows;
        // Builds five rows in which 2 and 5 have no phone column at all, leaving three to import.
        // The empty addresses make the staff ID the login, and the capital in Librarian tests that
        // the role is stored in lower case.
        for (int i = 1; i <= 5; ++i) {
            OrderedRecord r{{"Full Name", QStringLiteral("Sheet Person%1 Jnr").arg(i)},
                            {"Staff ID", QStringLiteral("IMP/%1").arg(i)},
                            {"Email", ""},
                            {"Role", i == 1 ? "Librarian" : "teacher"}};
            if (i != 2 && i != 5)
                r.append({"Phone", QStringLiteral("0803000000%1").arg(i)});
            rows.append(r);
        }
        // writeWorkbook returns an error text, so an empty string means that the file was written.
        QCOMPARE(writeWorkbook(rows, "Staff", path), QString());
        // Stands in for the file picker and holds its own copy of the path. The temporary folder
        // must live until the sheet has been read, which is why it is a local of the test.
        fileDialogs::setOpenHook([path](const fileDialogs::Request &) { return path; });

        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        QTest::mouseClick(screen->importButton(), Qt::LeftButton);
        StaffImportDialog *d = screen->importDialog();
        QVERIFY(d->isOpen());
        QTest::mouseClick(d->browseButton(), Qt::LeftButton);
        QVERIFY(waitFor(d, SIGNAL(rowsParsed())));
        QCOMPARE(d->model()->rowCount(), 5);
        QCOMPARE(d->importButton()->text(), QStringLiteral("Import 3 Staff"));
        QCOMPARE(d->leftOutText(), QStringLiteral("2 of 5 rows will be left out for missing fields:\n"
                                                  "Row 3 (Sheet Person2 Jnr): phone number\n"
                                                  "Row 6 (Sheet Person5 Jnr): phone number"));
        QTest::mouseClick(d->importButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(!d->isOpen());
        // Reads the body of the last bulk request to show that the incomplete rows were dropped
        // before sending, not refused by the service.
        const QJsonArray sent = m_env.requests("POST", "/staff/bulk-create")
                                    .last()
                                    .toObject()
                                    .value("body")
                                    .toObject()
                                    .value("staffArray")
                                    .toArray();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(screen->notice(), QStringLiteral("3 staff imported."));
        QVERIFY(screen->credentialsDialog()->isOpen());
        QCOMPARE(screen->credentialsDialog()->credentials().size(), 3);
        QCOMPARE(screen->credentialsDialog()->credentials().first().login, QStringLiteral("IMP/1"));
        const QJsonObject first = serviceMember(m_env, "staffId", "IMP/1");
        // The full name is split at its first space: "Sheet Person1 Jnr" gives the first name
        // "Sheet" and the surname "Person1 Jnr".
        QCOMPARE(first.value("firstName").toString(), QStringLiteral("Sheet"));
        QCOMPARE(first.value("surname").toString(), QStringLiteral("Person1 Jnr"));
        QCOMPARE(first.value("staffType").toString(), QStringLiteral("librarian"));
        QCOMPARE(first.value("phoneNumber").toString(), QStringLiteral("08030000001"));
        QVERIFY(serviceMember(m_env, "staffId", "IMP/2").isEmpty());
    }

    void queuedImportOffersTheSignInDetailsOnceAfterReplay()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("staff.xlsx");
        WorkbookRows rows;
        // Only the first row has an address, so the replayed details must mix both kinds of login.
        // There is no Role column, and the rows must still be accepted without one.
        for (int i = 1; i <= 3; ++i)
            rows.append(OrderedRecord{{"Full Name", QStringLiteral("Queued Person%1").arg(i)},
                                      {"Staff ID", QStringLiteral("QIMP/%1").arg(i)},
                                      {"Email", i == 1 ? QStringLiteral("qimp1@sunrise.example") : QString()},
                                      {"Phone", QStringLiteral("0803111000%1").arg(i)}});
        QCOMPARE(writeWorkbook(rows, "Staff", path), QString());
        fileDialogs::setOpenHook([path](const fileDialogs::Request &) { return path; });

        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        QVERIFY(m_env.sandbox.down());
        QTest::mouseClick(screen->importButton(), Qt::LeftButton);
        StaffImportDialog *d = screen->importDialog();
        QTest::mouseClick(d->browseButton(), Qt::LeftButton);
        QVERIFY(waitFor(d, SIGNAL(rowsParsed())));
        QTest::mouseClick(d->importButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(!d->isOpen());
        QCOMPARE(screen->notice(), QStringLiteral("Import saved on this computer. It runs when you are back online, "
                                                  "and the new accounts' sign-in details are shown to you then."));
        QVERIFY(!screen->notice().contains(QStringLiteral("mail")));
        // The three rows wait as a single queued write, so they are replayed together.
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);

        QVERIFY(m_env.sandbox.up());
        m_env.replayQueue();
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QVERIFY(!serviceMember(m_env, "staffId", "QIMP/3").isEmpty());
        QVERIFY(waitUntil([&] { return !screen->replayedNotice().isEmpty(); }));
        QVERIFY(screen->replayedNotice().startsWith(QStringLiteral("Sign-in details for 3 people")));
        // The import ran: the notice that it waits for the connection is gone.
        QCOMPARE(screen->notice(), QString());
        QTest::mouseClick(screen->replayedShowButton(), Qt::LeftButton);
        CredentialsDialog *creds = screen->credentialsDialog();
        QVERIFY(creds->isOpen());
        QCOMPARE(creds->loginLabel(), QStringLiteral("Email / staff ID"));
        QCOMPARE(creds->credentials().size(), 3);
        // The details keep the order of the sheet: row 1 signs in by address and row 3, which has
        // none, by staff ID.
        QCOMPARE(creds->credentials().at(0).login, QStringLiteral("qimp1@sunrise.example"));
        QCOMPARE(creds->credentials().at(2).login, QStringLiteral("QIMP/3"));
        QVERIFY(!m_env.sandbox.signIn("qimp1@sunrise.example", creds->credentials().at(0).temporaryPassword).isEmpty());
        QTest::mouseClick(creds->doneButton(), Qt::LeftButton);
        // Shown once: nothing is offered again.
        QVERIFY(screen->replayedNotice().isEmpty());
        // Looks past the screen at the store behind the notice: once the dialog is closed, no
        // staff passwords may remain waiting there.
        QVERIFY(PendingCredentials::of(m_env.data->mutationQueue())->waiting(QStringLiteral("staff")).isEmpty());
    }

    void refusedImportNamesEachRowByItsSheetLine()
    {
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        // An ID that the service already holds makes one row fail there, while the bad address
        // further down makes another fail for a different reason.
        const QString takenId = cardOf(screen, QStringLiteral("teacher"))->member().staffId;
        QVERIFY(!takenId.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath("staff.xlsx");
        // Line 3 is left out here for want of a phone, so the service sees lines 4 and 5 as its rows 2 and 3.
        const WorkbookRows rows{
            {{"Full Name", "Sheet Person1"}, {"Staff ID", "REF/1"}, {"Phone", "08030000001"}},
            {{"Full Name", "Sheet Person2"}, {"Staff ID", "REF/2"}},
            {{"Full Name", "Sheet Person3"}, {"Staff ID", takenId}, {"Phone", "08030000003"}},
            {{"Full Name", "Sheet Person4"},
             {"Staff ID", "REF/4"},
             {"Email", "not-an-address"},
             {"Phone", "0803000004"}},
        };
        QCOMPARE(writeWorkbook(rows, "Staff", path), QString());
        fileDialogs::setOpenHook([path](const fileDialogs::Request &) { return path; });
        screen->openImport();
        StaffImportDialog *d = screen->importDialog();
        QTest::mouseClick(d->browseButton(), Qt::LeftButton);
        QVERIFY(waitFor(d, SIGNAL(rowsParsed())));
        QCOMPARE(d->importButton()->text(), QStringLiteral("Import 3 Staff"));
        QTest::mouseClick(d->importButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        // After a refusal the dialog stays open with the reasons, unlike a successful import,
        // which closes it.
        QVERIFY(d->isOpen());
        QCOMPARE(d->error(), QStringLiteral("2 of 3 row(s) could not be imported; nobody was created"));
        QCOMPARE(d->refusedText(),
                 QStringLiteral("Row 4 (Sheet Person3): A staff member with the staff ID %1 already exists\n"
                                "Row 5 (Sheet Person4): Email is not a valid address")
                     .arg(takenId));
        QVERIFY(d->findChild<QLabel *>("staffImportRefused")->isVisible());
        // The first row was valid by itself, yet it must not be stored: one refused row stops the
        // whole batch.
        QVERIFY(serviceMember(m_env, "staffId", "REF/1").isEmpty());
        // A fresh start forgets the old refusal.
        QTest::mouseClick(d->clearButton(), Qt::LeftButton);
        d->openFresh();
        QCOMPARE(d->refusedText(), QString());
    }

    void unreadableSheetSaysSo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("broken.xlsx");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Has the right file extension but plain text inside, so the failure comes from reading
        // the content.
        f.write("not a workbook");
        f.close();
        fileDialogs::setOpenHook([path](const fileDialogs::Request &) { return path; });
        m_harness.open(m_env);
        m_harness.screen->openImport();
        QTest::mouseClick(m_harness.screen->importDialog()->browseButton(), Qt::LeftButton);
        // The signal is sent for a failed read as well, so the wait ends here too and the error
        // can be checked.
        QVERIFY(waitFor(m_harness.screen->importDialog(), SIGNAL(rowsParsed())));
        QCOMPARE(m_harness.screen->importDialog()->error(), QStringLiteral("Invalid spreadsheet format."));
        // The browse button must remain on offer so that the user can choose another file.
        QVERIFY(m_harness.screen->importDialog()->browseButton()->isVisibleTo(m_harness.screen->importDialog()));
    }

    void exportHoldsEveryFilteredMember()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.xlsx");
        QString offered;
        // Captures by reference in order to hand the suggested name back to the test, so it may
        // only be called while these locals exist; cleanup removes it.
        fileDialogs::setSaveHook([&](const fileDialogs::Request &r) {
            offered = r.suggestedName;
            return path;
        });
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        screen->roleFilter()->setCurrentIndex(screen->roleFilter()->findData(QStringLiteral("teacher")));
        const int teachers = int(screen->filteredMembers().size());
        QVERIFY(teachers > 9); // more than one page
        QTest::mouseClick(screen->exportButton(), Qt::LeftButton);
        QCOMPARE(offered, QStringLiteral("Korvex_Faculty_Directory.xlsx"));
        // Read straight after the click, so the export has to be finished by the time the click
        // returns.
        const WorkbookReadResult read = readWorkbookRows(path);
        QVERIFY(read.ok());
        QCOMPARE(read.rows.size(), teachers);
        // A row is an ordered list of header and value pairs, so this is the header of the first
        // column.
        QCOMPARE(read.rows.first().first().first, QStringLiteral("Staff ID"));
    }

    void aTeacherOfOneSubjectInManyClassesShowsItOnce()
    {
        // A seeded teacher whom the service lists with one subject in several classes.
        QString teacherId, subject;
        for (const QJsonObject &o : serviceStaff(m_env)) {
            // Counts how often each subject name occurs among one teacher's assignments. With
            // counts of A 1, B 3 and C 2 the loop below picks B, the first name in key order that
            // occurs more than once.
            QMap<QString, int> seen;
            for (const QJsonValue &a : o.value("subjectAssign").toArray())
                ++seen[a.toObject().value("subject").toObject().value("subjectName").toString()];
            for (auto it = seen.begin(); it != seen.end() && subject.isEmpty(); ++it)
                if (it.value() > 1) {
                    subject = it.key();
                    teacherId = o.value("_id").toString();
                }
            if (!subject.isEmpty())
                break;
        }
        QVERIFY(!subject.isEmpty());
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        StaffMember member;
        for (const StaffMember &m : screen->members())
            if (m.id == teacherId)
                member = m;
        // Searching by the staff ID brings the teacher's card onto the first page, wherever it
        // stood in the full list.
        QTest::keyClicks(screen->searchField(), member.staffId);
        StaffCard *card = nullptr;
        for (StaffCard *c : screen->cards())
            if (c->member().id == teacherId)
                card = c;
        QVERIFY(card);
        const QString shown = card->text("staffSubjects");
        // The name must appear once however many classes it is taught in. The next check wants an
        // opening bracket right after it, and the last ones want the same text on the card, in the
        // member and in the profile.
        QCOMPARE(shown.count(subject), 1);
        QVERIFY2(shown.contains(subject + QStringLiteral(" (")), qPrintable(shown));
        QCOMPARE(shown, member.subjectsText());
        QTest::mouseClick(card->profileButton(), Qt::LeftButton);
        QCOMPARE(screen->profileDialog()->value("profileSubjects"), shown);
    }

    void limitedManagerSeesOnlyWhatTheyMayGive()
    {
        // Has to come before the screen is opened, so that the screen loads under the limited
        // account.
        signInAs(SandboxProcess::adminOfficerEmail());
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        QVERIFY(screen->manager().isLimited());
        for (StaffCard *c : screen->cards()) {
            // The rule checked on each card: edit, reset and status exist only for roles this
            // manager may handle, while the profile can be opened for everybody.
            const bool limitedRole = kLimitedRoles.contains(c->member().staffType);
            QCOMPARE(c->editButton() != nullptr, limitedRole);
            QCOMPARE(c->resetButton() != nullptr, limitedRole);
            QCOMPARE(c->statusButton() != nullptr, limitedRole);
            QVERIFY(c->profileButton());
        }
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        StaffMemberDialog *d = screen->memberDialog();
        QCOMPARE(d->roleChoices(), kLimitedRoles);
        QCOMPARE(d->permissionToggles().size(), 1);
        QVERIFY(d->permissionToggle(QStringLiteral("admin-officer")));
        QVERIFY(!d->permissionToggle(QStringLiteral("finance-officer")));
        // The role field is left alone, so the stored member must have the preselected role,
        // teacher.
        fillAdd(d, QStringLiteral("Limited"), QStringLiteral("STF/L1"), QString());
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QCOMPARE(serviceMember(m_env, "staffId", "STF/L1").value("staffType").toString(), QStringLiteral("teacher"));
        QVERIFY(screen->credentialsDialog()->isOpen());
        QCOMPARE(screen->credentialsDialog()->credentials().first().login, QStringLiteral("STF/L1"));

        // The profile of a member above the limited roles offers neither reset nor edit.
        for (const StaffMember &m : screen->members())
            if (m.staffType == QLatin1String("principal")) {
                screen->openProfile(m);
                QVERIFY(!screen->profileDialog()->resetButton()->isVisibleTo(screen->profileDialog()));
                QVERIFY(!screen->profileDialog()->editButton()->isVisibleTo(screen->profileDialog()));
                // An empty address is shown as a dash in the profile, not as a blank.
                QCOMPARE(screen->profileDialog()->value("profileEmail"), m.email.isEmpty() ? "—" : m.email);
            }
        // The account belongs to the shared environment and init does not restore it, so the tests
        // that follow need the principal signed in again.
        signInAs(SandboxProcess::principalEmail());
    }

    void closingWhileAnAddWaitsIsSafe()
    {
        m_harness.open(m_env);
        // Becomes null when the screen is destroyed, which gives a way to check that without
        // touching a dead pointer.
        QPointer<StaffScreen> guard(m_harness.screen);
        // Holds back the answer to the add, leaving time to close the screen between request and
        // answer.
        QVERIFY(m_env.sandbox.setDelay(500, "/staff/create"));
        m_harness.screen->openAdd();
        fillAdd(m_harness.screen->memberDialog(), QStringLiteral("Closing"), QStringLiteral("STF/C1"), QString());
        QTest::mouseClick(m_harness.screen->memberDialog()->submitButton(), Qt::LeftButton);
        // Waits until the request has reached the service. Closing earlier could test a write that
        // was never sent.
        QVERIFY(waitUntil([&] { return m_env.requests("POST", "/staff/create").size() == 1; }));
        m_harness = Harness(); // the tab closes while the write waits for its answer
        QVERIFY(!guard);
        QVERIFY(waitUntil([&] { return !serviceMember(m_env, "staffId", "STF/C1").isEmpty(); }));
        // Gives the late answer time to arrive with the screen gone. One request and an empty
        // queue then show that the write was neither repeated nor stored for replay.
        m_env.settle();
        QCOMPARE(m_env.requests("POST", "/staff/create").size(), 1);
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    }

    void editListsTheCurrentRoleAndSavesAnEmptyEmail()
    {
        m_harness.open(m_env);
        StaffScreen *screen = m_harness.screen;
        StaffMember director;
        for (const StaffMember &m : screen->members())
            if (m.staffType == QLatin1String("director"))
                director = m;
        QVERIFY(!director.id.isEmpty());
        screen->openEdit(director);
        StaffMemberDialog *d = screen->memberDialog();
        QCOMPARE(d->title(), QStringLiteral("Update Staff Member"));
        // The member's current role is listed first, so that opening and saving the form cannot
        // change it unasked.
        QCOMPARE(d->roleChoices().first(), QStringLiteral("director"));
        QCOMPARE(d->roleChoices().size(), 13);
        // The staff ID is fixed once the member exists, and a director has no permission toggles
        // to choose from.
        QVERIFY(!d->staffIdField()->isEnabled());
        QVERIFY(d->permissionToggles().isEmpty());
        d->close();

        // Uses the member created by the online add test, so this test cannot be run by itself.
        // The address set there is what is now removed.
        const QString id = serviceMember(m_env, "staffId", "STF/801").value("_id").toString();
        QVERIFY(!id.isEmpty());
        StaffMember target;
        for (const StaffMember &m : screen->members())
            if (m.id == id)
                target = m;
        screen->openEdit(target);
        d->emailField()->clear();
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(!d->isOpen());
        const QJsonObject stored = serviceMember(m_env, "_id", id);
        // A cleared address has to reach the service as a change. If the empty field were left out
        // of the request, the old address would still be stored. The role must come through the
        // save untouched.
        QCOMPARE(stored.value("email").toString(), QString());
        QCOMPARE(stored.value("staffType").toString(), QStringLiteral("exam-officer"));
    }
};

// Supplies main and runs the slots in a Qt application. The moc output is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(StaffScreenTest)
#include "StaffScreenTest.moc"
