/*
 * Drives the branches screen in a window against a signed-in sandbox service, and compares what
 * the screen shows with what the service stores or was sent. One sandbox serves the whole class,
 * while each test opens its own screen through the harness, acts through widgets or signals, waits
 * for the screen or the service to catch up, and then checks. The free helpers read the service
 * directly or pick values from its request log, so the screen's own view is checked against an
 * independent source. The campus count taken at the start is the expected total, which holds only
 * while a test begins with the same campuses.
 */
#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "kit/SmallBlocks.h"
#include "screens/branches/BranchCard.h"
#include "screens/branches/BranchDialog.h"
#include "screens/branches/BranchesScreen.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/EmptyState.h"
#include "kit/ListStateStack.h"
#include "kit/OfflineBanner.h"
#include "kit/Pagination.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {

// QVERIFY leaves its function with a plain return, so open() has to be void.
struct Harness : ScreenWindow<BranchesScreen> {
    void open(SignedInSandbox &env) { QVERIFY(showLoaded(env)); }
};

// Asks the service itself, not the screen, for one page of up to 100. The size of the result is
// therefore the full count only while the school has no more than 100 campuses.
QJsonArray serviceBranches(SignedInSandbox &env)
{
    return env.sandbox.get("/branches?page=1&limit=100", env.token()).object().value("data").toArray();
}

// Fetches the list anew on each call, so it shows the state after the latest write. An unknown id
// gives an empty object, which the delete test reads as "gone".
QJsonObject serviceBranch(SignedInSandbox &env, const QString &id)
{
    for (const QJsonValue &v : serviceBranches(env))
        if (v.toObject().value("_id").toString() == id)
            return v.toObject();
    return {};
}

// For a campus whose id the test cannot know, as the service gives it on adding. The match is
// exact, so finding a name that was typed with spaces around it also shows that they were trimmed.
// With equal names the first one wins.
QJsonObject serviceBranchNamed(SignedInSandbox &env, const QString &name)
{
    for (const QJsonValue &v : serviceBranches(env))
        if (v.toObject().value("branchName").toString() == name)
            return v.toObject();
    return {};
}

// A logged query can be an object or a plain string, and both are read here. From the string
// "page=2&q=lagos", the name "page" gives "2". A name that is not there gives an empty string in
// both cases.
QString queryOf(const QJsonValue &request, const QString &name)
{
    const QJsonValue q = request.toObject().value("query");
    if (q.isObject())
        return q.toObject().value(name).toString();
    return QUrlQuery(q.toString()).queryItemValue(name);
}

// Looks only among the cards of the page now shown and gives null when none has the name. The card
// is the screen's and may be replaced when the list is read again, so the pointer is for use at
// once, not for keeping across a load.
BranchCard *cardNamed(BranchesScreen *screen, const QString &name)
{
    for (BranchCard *c : screen->cards())
        if (c->branch().branchName == name)
            return c;
    return nullptr;
}

} // namespace

// Qt Test runs these slots in the order they are declared, with initTestCase() once at the start
// and init() and cleanup() around each test. Tests here add, promote and delete campuses, so the
// reset between them is what keeps one from changing the ground for the next.
class BranchesScreenTest : public QObject {
    Q_OBJECT
private:
    // Declared before the harness, so it is destroyed after it: the screen never outlives the
    // environment it was opened with.
    SignedInSandbox m_env;
    // As a member it outlives a test body that a failed check leaves early, and cleanup() lets go
    // of it either way.
    Harness m_harness;
    int m_total = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_env.start(SandboxProcess::directorEmail()));
        // The school the new campuses belong to, as the sync pass records it after sign-in.
        const auto school = m_env.sandbox.get("/schools/director/school", m_env.token()).payload();
        // The add dialog refuses to send anything without a school, so this has to be in place
        // before a test submits it.
        m_env.data->schoolStore()->setSchool(school);
        m_total = int(serviceBranches(m_env).size());
        // A page holds nine cards, so the paging test needs at least ten campuses to have anything
        // on page 2.
        QVERIFY(m_total > 9);
    }
    void init()
    {
        QVERIFY(m_env.reset());
        // Cleared after the reset, so that requests the reset may have made are not taken for the
        // screen's own. Checks such as "no POST was sent" need an empty log to start from.
        m_env.sandbox.clearLog();
    }
    void cleanup()
    {
        // The order matters: the harness is emptied first, then the environment settles, and only
        // after that does the next init() reset it.
        m_harness = Harness();
        m_env.settle();
    }

    void firstPageOfNineWithTotals()
    {
        m_harness.open(m_env);
        BranchesScreen *screen = m_harness.screen;
        QCOMPARE(screen->cards().size(), 9);
        QCOMPARE(screen->total(), m_total);
        QCOMPARE(screen->showingText(), QStringLiteral("Showing 9 of %1 campuses").arg(m_total));
        QCOMPARE(screen->campusesCard()->value(), QString::number(m_total));
        // The note counts the whole school, not the page. With 12 campuses it reads "1 Main
        // Campus, 11 Satellites" although only nine cards are shown.
        QCOMPARE(screen->campusesCard()->note(), QStringLiteral("1 Main Campus, %1 Satellites").arg(m_total - 1));
        // Unlike the campus count, the student figure is expected to be the sum over the cards on
        // this page. Each count is read as a double and rounded to a whole number, so the text
        // compares without decimals.
        qint64 students = 0;
        for (BranchCard *c : screen->cards())
            students += qRound64(c->branch().studentCount.toDouble());
        QCOMPARE(screen->studentsCard()->value(), QString::number(students));
        QCOMPARE(screen->pagination()->pageSize(), 9);
        BranchCard *main = nullptr;
        for (BranchCard *c : screen->cards())
            if (c->branch().isMainBranch)
                main = c;
        QVERIFY(main);
        // The main campus can be neither deleted nor promoted: its card has no such buttons at
        // all, so both are null rather than disabled. This is why the tests below pick a card that
        // is not the main one before they click.
        QVERIFY(!main->deleteButton() && !main->makeMainButton());
        QCOMPARE(main->text("branchHeadquarters"), QStringLiteral("Headquarters"));
        QCOMPARE(main->text("branchHead"), QStringLiteral("Adewale Ogunleye"));
    }

    void secondPageLoadsFromTheServiceWithoutTheMain()
    {
        m_harness.open(m_env);
        BranchesScreen *screen = m_harness.screen;
        // The signal is what makes the screen load, as the tests that only emit it show. Setting
        // the current page puts the pager itself on the same page.
        screen->pagination()->setCurrentPage(2);
        Q_EMIT screen->pagination()->pageChanged(2);
        QVERIFY(waitFor(screen, SIGNAL(pageLoaded())));
        QCOMPARE(screen->page(), 2);
        // Holds while the remaining campuses fit on one page, so for totals of 10 to 18. With 12
        // campuses, page 2 has three cards.
        QCOMPARE(screen->cards().size(), m_total - 9);
        // The newest logged request is the one for page 2, whatever loads came before it.
        QCOMPARE(queryOf(m_env.requests("GET", "/branches").last(), "page"), QStringLiteral("2"));
        // The main campus is on page 1, not gone: it is still counted as the main one.
        QCOMPARE(screen->campusesCard()->value(), QString::number(m_total));
        QCOMPARE(screen->campusesCard()->note(), QStringLiteral("1 Main Campus, %1 Satellites").arg(m_total - 1));
    }

    void quickTypingLoadsOnceOnPageOne()
    {
        m_harness.open(m_env);
        BranchesScreen *screen = m_harness.screen;
        // Starting from page 2 gives the later page check its meaning: a new search has to go back
        // to page 1, because the page reached in the full list may not exist in the shorter
        // result.
        Q_EMIT screen->pagination()->pageChanged(2);
        QVERIFY(waitFor(screen, SIGNAL(pageLoaded())));
        // From here the log holds only what the typing causes. Five key presses must end in one
        // request that carries the whole word, not one request for each letter.
        m_env.sandbox.clearLog();
        QTest::keyClicks(screen->searchField(), QStringLiteral("lagos"));
        QVERIFY(waitFor(screen, SIGNAL(pageLoaded())));
        const QJsonArray loads = m_env.requests("GET", "/branches");
        QCOMPARE(loads.size(), 1);
        QCOMPARE(queryOf(loads.first(), "q"), QStringLiteral("lagos"));
        QCOMPARE(queryOf(loads.first(), "page"), QStringLiteral("1"));
        QCOMPARE(screen->page(), 1);
        QCOMPARE(screen->cards().size(), 4);
        QCOMPARE(screen->showingText(), QStringLiteral("Showing 4 of 4 campuses"));

        // The keys are added to the text already in the field, so the search is now "lagoszz",
        // which matches nothing.
        QTest::keyClicks(screen->searchField(), QStringLiteral("zz"));
        QVERIFY(waitFor(screen, SIGNAL(pageLoaded())));
        QCOMPARE(screen->listStates()->state(), ListStateStack::State::Empty);
        QCOMPARE(screen->listStates()->emptyState()->title(), QStringLiteral("No campuses found"));
        QCOMPARE(screen->listStates()->emptyState()->description(),
                 QStringLiteral("No satellite branches match your search criteria."));
        // A search that finds nothing leaves the school with all of its campuses.
        QCOMPARE(screen->showingText(), QStringLiteral("Showing 0 of 0 campuses"));
        QCOMPARE(screen->campusesCard()->value(), QString::number(m_total));
        QCOMPARE(screen->campusesCard()->note(), QStringLiteral("1 Main Campus, %1 Satellites").arg(m_total - 1));
    }

    void aSlowOlderAnswerIsDropped()
    {
        m_harness.open(m_env);
        BranchesScreen *screen = m_harness.screen;
        // Page 2 is asked for first and answers slowly; the search typed after it answers at once.
        QVERIFY(m_env.sandbox.setDelay(1500, "/branches"));
        Q_EMIT screen->pagination()->pageChanged(2);
        QVERIFY(waitUntil([&] { return m_env.requests("GET", "/branches").size() == 1; }));
        // The page-2 request must already have met the 1500 ms delay when this lifts it. If both
        // requests answered at once, no older answer would come in late and there would be nothing
        // to drop.
        QVERIFY(m_env.sandbox.setDelay(0, "/branches"));
        QTest::keyClicks(screen->searchField(), QStringLiteral("rivers"));
        QVERIFY(waitFor(screen, SIGNAL(pageLoaded())));
        QCOMPARE(screen->cards().size(), 1);
        QVERIFY(screen->cards().first()->branch().state == QStringLiteral("Rivers"));
        // The page-2 answer arrives later and changes nothing.
        QVERIFY(waitUntil([&] { return screen->droppedAnswers() == 1; }, 15000));
        // These repeat the checks made before the late answer came. They prove something only
        // after the wait for the dropped count; made earlier, they would pass simply because page
        // 2 had not answered yet.
        QCOMPARE(screen->cards().size(), 1);
        QCOMPARE(screen->page(), 1);
        QCOMPARE(screen->showingText(), QStringLiteral("Showing 1 of 1 campus"));
    }

    void addCreatesTheTypedCampus()
    {
        m_harness.open(m_env);
        BranchesScreen *screen = m_harness.screen;
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        BranchDialog *d = screen->dialog();
        QVERIFY(d->isOpen());
        QCOMPARE(d->title(), QStringLiteral("Add Campus Branch"));
        // Return in the name field submits the form. With the name still empty the dialog answers
        // by itself, and the log check after it shows that the service was not asked.
        QTest::keyClick(d->nameField(), Qt::Key_Return);
        QCOMPARE(d->error(), QStringLiteral("Branch name is required."));
        QVERIFY(m_env.requests("POST", "/branches").isEmpty());

        // Name and code are typed with spaces around them, and the checks on the request body and
        // the stored campus expect them trimmed.
        QTest::keyClicks(d->nameField(), QStringLiteral("  Sunrise Heights Academy Ajah "));
        QTest::keyClicks(d->codeField(), QStringLiteral("  SHA-AJH "));
        QTest::keyClicks(d->cityField(), QStringLiteral("Ajah"));
        QTest::keyClicks(d->stateField(), QStringLiteral("Lagos"));
        QTest::keyClick(d->stateField(), Qt::Key_Return);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(!d->isOpen());
        const QJsonObject body = m_env.requests("POST", "/branches").last().toObject().value("body").toObject();
        QCOMPARE(body.value("branchCode").toString(), QStringLiteral("SHA-AJH"));
        // The school id is no field of the form: it must come from the school store, so it is
        // compared with what the store holds.
        QCOMPARE(body.value("schoolId").toString(),
                 m_env.data->schoolStore()->state().school.toObject().value("_id").toString());
        const QJsonObject stored = serviceBranchNamed(m_env, QStringLiteral("Sunrise Heights Academy Ajah"));
        QCOMPARE(stored.value("branchCode").toString(), QStringLiteral("SHA-AJH"));
        QCOMPARE(stored.value("city").toString(), QStringLiteral("Ajah"));
        const int now = int(serviceBranches(m_env).size());
        // The finished write does not mean that the list has been read again, so the total is
        // polled. It is compared with the count the service gives now, not with one worked out in
        // the test.
        QVERIFY(waitUntil([&] { return screen->total() == now; }));
    }

    void addWithoutSchoolContextSaysSo()
    {
        m_harness.open(m_env);
        // Kept to be put back at the end. The store belongs to the environment that all the tests
        // share, and adding a campus needs the school.
        const QJsonValue school = m_env.data->schoolStore()->state().school;
        m_env.data->schoolStore()->setSchool(QJsonValue::Null);
        BranchDialog *d = m_harness.screen->dialog();
        m_harness.screen->openAdd();
        // A name is typed so that the check for an empty name cannot answer first. The refusal
        // then has to come from the missing school.
        QTest::keyClicks(d->nameField(), QStringLiteral("Nowhere campus"));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->error(), QStringLiteral("No active school context found. Please re-login and try again."));
        QVERIFY(m_env.requests("POST", "/branches").isEmpty());
        m_env.data->schoolStore()->setSchool(school);
    }

    void editKeepsTheDescriptionAndTheCode()
    {
        // The third campus in the service's own list. Its card is looked for on the screen's first
        // page, so the service has to list it among the first nine.
        QJsonObject target = serviceBranches(m_env).at(2).toObject();
        const QString id = target.value("_id").toString();
        // The description is stored through the service before the screen opens, so the screen
        // loads a campus that has one. The edit below changes only the phone number and must not
        // wipe it.
        QCOMPARE(m_env.sandbox
                     .call("PUT", "/branches/" + id,
                           QJsonObject{{"branchName", target.value("branchName")}, {"description", "Science annexe"}},
                           m_env.token())
                     .status,
                 200);
        m_harness.open(m_env);
        BranchesScreen *screen = m_harness.screen;
        BranchCard *card = cardNamed(screen, target.value("branchName").toString());
        QVERIFY(card);
        QTest::mouseClick(card->editButton(), Qt::LeftButton);
        BranchDialog *d = screen->dialog();
        QCOMPARE(d->title(), QStringLiteral("Edit Campus Branch"));
        QCOMPARE(d->subtitle(), target.value("branchCode").toString());
        QVERIFY(!d->codeField()->isEnabled());
        QVERIFY(d->nameField()->placeholderText().isEmpty());
        // Selecting the old number first makes the typed one replace it instead of being added to
        // it.
        d->phoneField()->selectAll();
        QTest::keyClicks(d->phoneField(), QStringLiteral(" 08011112222 "));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        const QJsonObject stored = serviceBranch(m_env, id);
        QCOMPARE(stored.value("phoneNumber").toString(), QStringLiteral("08011112222"));
        QCOMPARE(stored.value("description").toString(), QStringLiteral("Science annexe"));
        QCOMPARE(stored.value("branchCode"), target.value("branchCode"));
    }

    void makeMainAndDeleteWithConfirmation()
    {
        m_harness.open(m_env);
        BranchesScreen *screen = m_harness.screen;
        BranchCard *satellite = nullptr;
        // There is no break, so the last satellite on the page is taken. Its id is copied before
        // the click, because the card itself may be replaced once the list is read again.
        for (BranchCard *c : screen->cards())
            if (!c->branch().isMainBranch)
                satellite = c;
        const QString newMain = satellite->branch().id;
        QTest::mouseClick(satellite->makeMainButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(serviceBranch(m_env, newMain).value("isMainBranch").toBool());
        // The service has already confirmed the change; the screen may follow a little later. Each
        // round goes through the current cards, so no replaced card is held between rounds.
        QVERIFY(waitUntil([&] {
            for (BranchCard *c : screen->cards())
                if (c->branch().id == newMain)
                    return c->branch().isMainBranch;
            return false;
        }));

        // Chosen after the switch, so it cannot be the campus just promoted. The former main
        // campus is a satellite now and may be the one picked.
        BranchCard *other = nullptr;
        for (BranchCard *c : screen->cards())
            if (!c->branch().isMainBranch)
                other = c;
        const QString doomed = other->branch().id;
        const QString name = other->branch().branchName;
        QTest::mouseClick(other->deleteButton(), Qt::LeftButton);
        // The box must not block: mouseClick() has to return before the test can find the box and
        // answer it.
        QMessageBox *box = openMessageBox(screen);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(name));
        box->button(QMessageBox::Cancel)->click();
        // Settling before the log is read gives a wrongly sent DELETE the chance to show up there.
        m_env.settle();
        QVERIFY(m_env.requests("DELETE", "/branches/" + doomed).isEmpty());
        QVERIFY(!serviceBranch(m_env, doomed).isEmpty());
        // The list may have been read again meanwhile (the screen follows the service): the card is found
        // anew by its branch, not kept from before.
        other = nullptr;
        for (BranchCard *c : screen->cards())
            if (c->branch().id == doomed)
                other = c;
        QVERIFY(other);
        QTest::mouseClick(other->deleteButton(), Qt::LeftButton);
        openMessageBox(screen)->button(QMessageBox::Yes)->click();
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(serviceBranch(m_env, doomed).isEmpty());
    }

    void refusalOfMakeMainIsAnAlert()
    {
        m_harness.open(m_env);
        BranchesScreen *screen = m_harness.screen;
        BranchCard *satellite = nullptr;
        for (BranchCard *c : screen->cards())
            if (!c->branch().isMainBranch)
                satellite = c;
        // Only this campus's set-main request is made to fail, so other traffic of the screen goes
        // on as usual. The message is the one the alert has to repeat word for word.
        QVERIFY(m_env.sandbox.failNext("/branches/" + satellite->branch().id + "/set-main", 1, 409,
                                       QJsonObject{{"message", "Campus is under review"}}));
        // Here the change is asked for through the context button, while the test before this one
        // uses the make-main button. Both lead to the same request.
        QTest::mouseClick(satellite->contextButton(), Qt::LeftButton);
        // The signal comes after a refused write too, so waiting for it says nothing about
        // success. That is why the tests go on to check the service, the queue or the alert.
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QMessageBox *box = openMessageBox(screen);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Campus is under review"));
        box->button(QMessageBox::Ok)->click();
    }

    void queuedWritesReplayTheSameBodies()
    {
        m_harness.open(m_env);
        BranchesScreen *screen = m_harness.screen;
        BranchCard *satellite = nullptr;
        for (BranchCard *c : screen->cards())
            if (!c->branch().isMainBranch)
                satellite = c;
        // The id outlives the card, which is drawn anew once the first write is queued.
        const QString id = satellite->branch().id;
        QVERIFY(m_env.sandbox.down());
        screen->openAdd();
        QTest::keyClicks(screen->dialog()->nameField(), QStringLiteral(" Offline campus "));
        QTest::mouseClick(screen->dialog()->submitButton(), Qt::LeftButton);
        // A write that is only queued also counts as finished, and the dialog closes as it does
        // after a sent one.
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        QVERIFY(!screen->dialog()->isOpen());
        // The cards are drawn anew with the campus waiting to be added.
        for (BranchCard *c : screen->cards())
            if (c->branch().id == id)
                satellite = c;
        QTest::mouseClick(satellite->makeMainButton(), Qt::LeftButton);
        QVERIFY(waitFor(screen, SIGNAL(writeFinished(bool))));
        // A copy of the queue, so the bodies can still be compared after the replay has emptied
        // it.
        const auto queued = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queued.size(), 2);
        QCOMPARE(queued[0].descriptor.payload->toObject().value("branchName").toString(),
                 QStringLiteral("Offline campus"));
        // A code left blank is not sent at all, rather than sent as an empty string.
        QVERIFY(!queued[0].descriptor.payload->toObject().contains("branchCode"));
        QCOMPARE(queued[1].descriptor.path, "/branches/" + id + "/set-main");
        QCOMPARE(queued[1].descriptor.entityId.value_or(QString()), id);
        // Making a campus the main one is all in the path, so there is no payload, not even an
        // empty object.
        QVERIFY(!queued[1].descriptor.payload);

        QVERIFY(m_env.sandbox.up());
        // Leaves only the replay in the log, so the last POST is certainly the queued campus being
        // sent. Its body must equal the queued one field for field.
        m_env.sandbox.clearLog();
        m_env.replayQueue();
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QCOMPARE(m_env.requests("POST", "/branches").last().toObject().value("body").toObject(),
                 queued[0].descriptor.payload->toObject());
        QVERIFY(!serviceBranchNamed(m_env, "Offline campus").isEmpty());
        QVERIFY(serviceBranch(m_env, id).value("isMainBranch").toBool());
    }

    void offlineFromAnotherSearchSaysSo()
    {
        m_harness.open(m_env); // page 1 without a search is now in the offline cache
        BranchesScreen *screen = m_harness.screen;
        QVERIFY(m_env.sandbox.down());
        // The cache has no answer for this search, so the screen must say both that it is offline
        // and that what it shows is approximate.
        QTest::keyClicks(screen->searchField(), QStringLiteral("kano"));
        QVERIFY(waitFor(screen, SIGNAL(pageLoaded())));
        QVERIFY(screen->offlineBanner()->isVisibleTo(screen));
        QVERIFY(screen->findChild<QLabel *>("branchesApproximate")->isVisibleTo(screen));
        // The sandbox is shared, so the service has to be running again for the tests after this
        // one.
        QVERIFY(m_env.sandbox.up());
    }

    void failedLoadShowsTheServiceMessage()
    {
        m_harness.open(m_env);
        // Arranged after the screen has opened, so that the failure meets the load started by the
        // sync button and not the first one.
        QVERIFY(m_env.sandbox.failNext("/branches", 1, 500, QJsonObject{{"message", "Branches are resting"}}));
        QTest::mouseClick(m_harness.screen->syncButton(), Qt::LeftButton);
        QVERIFY(waitFor(m_harness.screen, SIGNAL(pageLoaded())));
        QCOMPARE(m_harness.screen->loadError(), QStringLiteral("Branches are resting"));
        // The cards of the earlier, successful load are gone: a failed load does not leave old
        // campuses under its message.
        QCOMPARE(m_harness.screen->cards().size(), 0);
    }
};

// Creates the application object that widgets need. The .moc file is included after it because the
// Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(BranchesScreenTest)
#include "BranchesScreenTest.moc"
