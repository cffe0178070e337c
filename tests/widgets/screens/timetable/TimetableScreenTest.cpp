/*
 * Works the timetable screen with clicks and keys against a sandbox service, and checks both what
 * is shown and what the service received or stored. Each test opens its own Harness, but the
 * signed-in data layer and the sandbox are shared, so saved timetables, cached answers and kept
 * drafts pass from one test to the next. Tests run in declaration order, and several therefore
 * count from what they find or clear storage first. The request log is emptied just before a step
 * whose requests are counted. cleanup() restores the service and empties the queue of unsent
 * saves.
 */
#include "ScreenWindow.h"
#include "SignedInSandbox.h"
#include "WheelProbe.h"

#include "assets.h"

#include "screens/timetable/AddPeriodDialog.h"
#include "screens/timetable/TimetableGrid.h"
#include "screens/timetable/TimetableRecords.h"
#include "screens/timetable/TimetableScreen.h"

#include "data/DataLayer.h"
#include "data/LocalStorage.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "shell/KeptDrafts.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace korvex;
using namespace korvex::test;

namespace {

// Adds the timetable's usual steps to the window. The screen pointer is usable only once open()
// has succeeded.
struct Harness : ScreenWindow<TimetableScreen> {
    // Waits for both conditions: a screen that has not filled its choices yet may not be loading
    // anything either.
    bool open(SignedInSandbox &env)
    {
        return show(env.context()) && waitUntil([&] { return screen->isReady() && !screen->isLoading(); });
    }
    // Relies on isLoading() turning true as soon as a choice changes; otherwise this could return
    // before the load had begun.
    bool settled() { return waitUntil([&] { return !screen->isLoading(); }); }
    // The user picks an entry of a choice with the keyboard.
    bool pick(QComboBox *combo, int index)
    {
        combo->setFocus();
        // Only one of the two loops runs, one key for each entry, and every entry passed on the
        // way becomes the choice for a moment. The index must exist: at the last entry the Down
        // key moves nothing and the loop would go on.
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
        return settled();
    }
    // True means that the save came to an end, not that it succeeded; a refused or queued save
    // counts as well.
    bool saveAndWait()
    {
        QSignalSpy done(screen, &TimetableScreen::saveFinished);
        QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        // The save may finish during the click itself, and wait() sees only later signals, so the
        // count is looked at first.
        return done.count() > 0 || done.wait(15000);
    }
    // Days count from Monday as 0. The dialog may refuse the period and stay open, and nothing
    // here reports that, so the caller checks the dialog or the list.
    void addPeriod(int dayIndex, const QString &subject, const QTime &start, const QTime &end)
    {
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        AddPeriodDialog *d = screen->addDialog();
        d->dayChoice()->setCurrentIndex(dayIndex);
        // Entries are found by the subject name they carry as data. An unknown name gives -1,
        // which leaves no subject chosen.
        d->subjectChoice()->setCurrentIndex(d->subjectChoice()->findData(subject));
        d->startField()->setTime(start);
        d->endField()->setTime(end);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
    }
    // The shown periods of a day, "subject start - end", top to bottom.
    QStringList shown(const QString &day) const
    {
        QStringList out;
        // A missing card gives an entry of its own, so a test expecting an empty day fails rather
        // than passing by mistake.
        QWidget *card = screen->grid()->findChild<QWidget *>("timetableDay" + day);
        if (!card)
            return {"(no card)"};
        for (QWidget *row : card->findChildren<QWidget *>("timetablePeriod")) {
            out.append(row->findChild<QLabel *>("timetablePeriodSubject")->text() + ' ' +
                       row->findChild<QLabel *>("timetablePeriodTimes")->text());
        }
        return out;
    }
};

// Parsed into parameters so that a test can ask for one by name, whatever their order in the
// request.
QUrlQuery queryOf(const QJsonValue &logEntry)
{
    return QUrlQuery(logEntry.toObject().value("query").toString());
}

} // namespace

// The timetable screen against the sandbox: chained choices and their loads, editing, saving online
// and queued, stand-in answers offline, and the printed page.
class TimetableScreenTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;
    // What signIn() returned for the admin officer. Direct calls to the service pass it, apart
    // from the requests the screen makes itself.
    QString m_admin;

    // Asks the service directly, past the screen and its cache, for the timetable of the choices
    // now on the screen. Call it before another arm is picked. A status other than 200 gives an
    // empty list, so a failed read shows up as a wrong count.
    QJsonArray storedPeriods(const TimetableScreen *s)
    {
        const auto r = m_env.sandbox.get(QStringLiteral("/timetable/get?session=%1&term=%2&class=%3&section=%4")
                                             .arg(s->sessionId(), s->termId(), s->armId(), s->sectionId()),
                                         m_admin);
        return r.status == 200 ? timetable::slotsOf(r.json) : QJsonArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The application's typeface and look, so the printed page carries real text.
        QVERIFY(assets::loadFonts() > 0);
        qApp->setStyleSheet(assets::styleSheet());
        QVERIFY(m_env.start(SandboxProcess::adminOfficerEmail()));
        m_admin = m_env.sandbox.signIn(SandboxProcess::adminOfficerEmail());
        // The school's current period as the sync-down pass stores it: display names ("Second Term").
        const QJsonObject current = m_env.sandbox.get("/staff/last-term-session", m_admin).payload().toObject();
        // Done before any screen opens, because a new screen chooses its session and term from
        // this.
        m_env.data->schoolStore()->setAcademicPeriod(current.value("session").toString(),
                                                     current.value("term").toString());
    }
    // The service is brought up before its controls are reset. Clearing the queue keeps a save
    // left unsent by one test from being sent during another.
    void cleanup()
    {
        QVERIFY(m_env.sandbox.up());
        m_env.sandbox.resetControls();
        m_env.data->mutationQueue()->clearQueue();
    }

    void wheelWithoutFocusChangesNoChoice()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        // Taken before the wheel is turned, to be compared with the same choices afterwards.
        const QString arm = h.screen->armId(), session = h.screen->sessionId(), term = h.screen->termId();
        QTest::mouseClick(h.screen->addButton(), Qt::LeftButton);
        AddPeriodDialog *d = h.screen->addDialog();
        const QTime start = d->startField()->time();
        // Emptied after opening, so that a load found in the log later can only have been caused
        // by the wheel.
        m_env.sandbox.clearLog();
        // The choice bar and the add dialog's day, subject and times.
        QStringList changed = fieldsChangedByTheWheel(h.screen);
        changed += fieldsChangedByTheWheel(d);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QStringLiteral(", "))));
        // Guards the check above: with no choices found on the screen it would pass without having
        // tried anything.
        QVERIFY(h.screen->findChildren<QComboBox *>().size() >= 4);
        QCOMPARE(d->startField()->time(), start);
        QCOMPARE(h.screen->armId(), arm);
        QCOMPARE(h.screen->sessionId(), session);
        QCOMPARE(h.screen->termId(), term);
        QVERIFY(m_env.requests("GET", "/timetable/get").isEmpty());
    }

    void opensOnTheCurrentTermWithOneLoadPerChoice()
    {
        const auto &school = m_env.data->schoolStore()->state();
        QCOMPARE(school.currentTerm.value_or(QString()), QStringLiteral("Second Term"));
        // Emptied before the screen is made, so that the loads of the opening itself are counted.
        m_env.sandbox.clearLog();
        Harness h;
        QVERIFY(h.open(m_env));
        // Counting waits until things are quiet, or a second load that started late would go
        // unnoticed.
        m_env.settle();
        QCOMPARE(h.screen->sessionChoice()->currentText(), school.currentSession.value_or(QString()));
        // "Second Term" names the record "2nd" of the chosen session.
        QCOMPARE(h.screen->termChoice()->currentText(), QStringLiteral("Second Term · 2025/2026"));
        QCOMPARE(m_env.requests("GET", "/timetable/get").size(), 1);
        QCOMPARE(h.shown("Monday").size(), 5); // the seeded week of the section's first arm
        QVERIFY(h.shown("Monday").first().endsWith("08:00 - 08:40"));

        // Another section: its first arm is chosen, its subjects and its timetable load, once each.
        m_env.sandbox.clearLog();
        QVERIFY(h.pick(h.screen->sectionChoice(), 1)); // one key, one choice
        m_env.settle();
        const QJsonArray loads = m_env.requests("GET", "/timetable/get");
        // The new section also changes the arm. Both changes together must cause one request, and
        // it has to carry the new arm and the new section rather than a mix of old and new.
        QCOMPARE(loads.size(), 1);
        QCOMPARE(queryOf(loads.first()).queryItemValue("class"), h.screen->armId());
        QCOMPARE(queryOf(loads.first()).queryItemValue("section"), h.screen->sectionId());
        QCOMPARE(m_env.requests("GET", "/subject").size(), 1);
        QCOMPARE(h.screen->armChoice()->currentIndex(), 0);
        QVERIFY(!h.screen->subjects().isEmpty());

        for (QComboBox *choice : {h.screen->armChoice(), h.screen->termChoice(), h.screen->sessionChoice()}) {
            m_env.sandbox.clearLog();
            // One step to a neighbour, from 0 to 1 or otherwise one down: a longer way would pass
            // other entries and load for each of them.
            QVERIFY(h.pick(choice, choice->currentIndex() == 0 ? 1 : choice->currentIndex() - 1));
            m_env.settle();
            QCOMPARE(m_env.requests("GET", "/timetable/get").size(), 1);
            // Subjects belong to the section, which none of these three choices changes.
            QCOMPARE(m_env.requests("GET", "/subject").size(), 0);
        }
    }

    void anOlderAnswerIsDropped()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.pick(h.screen->armChoice(), 1)); // Nursery 2 A: no timetable yet
        m_env.sandbox.clearLog();
        QVERIFY(h.shown("Monday").isEmpty());
        // The seeded arm's answer is held back; meanwhile the user moves on to the empty arm again.
        QVERIFY(m_env.sandbox.setDelay(1500, "/timetable/get"));
        // Set directly, since pick() would wait for the answer that is being held back.
        h.screen->armChoice()->setCurrentIndex(0);
        QVERIFY(h.screen->isLoading());
        // The first request has reached the service (and is held there) before the delay is lifted.
        const QString heldArm = h.screen->armId();
        // Looks for the arm's id in the log, which shows that the request has arrived. Lifting the
        // delay earlier could let it be answered at once, and there would be no late answer to
        // drop.
        QVERIFY(waitUntil([&] {
            for (const QJsonValue &e : m_env.requests("GET", "/timetable/get")) {
                if (queryOf(e).queryItemValue("class") == heldArm)
                    return true;
            }
            return false;
        }));
        QVERIFY(m_env.sandbox.setDelay(0, "/timetable/get"));
        h.screen->armChoice()->setCurrentIndex(1);
        QVERIFY(h.settled());
        // Made only after the current answer is in, so any signal it counts comes from the older
        // request.
        QSignalSpy late(h.screen, &TimetableScreen::timetableLoaded);
        m_env.settle();
        // The held answer is due 1500 ms after its request; 1600 ms from here is past that time,
        // so it has had its chance to do harm.
        QTest::qWait(1600);
        QCOMPARE(late.count(), 0);
        QVERIFY(h.shown("Monday").isEmpty()); // not the held-back week of the other arm
        QCOMPARE(h.screen->armChoice()->currentIndex(), 1);
    }

    void addSortAndSaveOnline()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.pick(h.screen->armChoice(), 1)); // no timetable yet: an empty week, no error
        QVERIFY(h.screen->errorMessage().isEmpty());
        // An empty week that the service confirmed is known. Offline, an arm that was not opened
        // before is empty too but not known, and cannot be edited.
        QVERIFY(h.screen->isKnown());
        QWidget *monday = h.screen->grid()->findChild<QWidget *>("timetableDayMonday");
        QCOMPARE(monday->findChild<QLabel *>("timetableDayEmpty")->text(), QStringLiteral("No periods allocated for Monday"));
        // The first and the last subject, so that two different names stand in the list and the
        // overlap message shows which one was there first.
        const QString subject = h.screen->subjects().first().toObject().value("subjectName").toString();
        const QString other = h.screen->subjects().last().toObject().value("subjectName").toString();

        // No subject chosen: nothing is added, and the dialog says what is missing.
        QTest::mouseClick(h.screen->addButton(), Qt::LeftButton);
        // Entry 0 stands for no subject chosen, so submitting now leaves the subject missing.
        QCOMPARE(h.screen->addDialog()->subjectChoice()->currentIndex(), 0);
        QTest::mouseClick(h.screen->addDialog()->submitButton(), Qt::LeftButton);
        QVERIFY(!h.screen->addDialog()->error().isEmpty());
        QVERIFY(h.screen->periods().isEmpty());
        h.screen->addDialog()->close();

        h.addPeriod(0, subject, QTime(9, 0), QTime(9, 40));
        // A period ending before it starts, or over one already there, is refused and the dialog stays.
        h.addPeriod(0, other, QTime(8, 30), QTime(8, 10));
        QVERIFY(h.screen->addDialog()->isOpen());
        QCOMPARE(h.screen->addDialog()->error(), QStringLiteral("The period must end after it starts."));
        // The cursor goes to the field to be corrected.
        QCOMPARE(QApplication::focusWidget(), h.screen->addDialog()->endField());
        h.screen->addDialog()->close();
        // 09:20 lies before the end of the first period at 09:40, so the two share twenty minutes.
        h.addPeriod(0, other, QTime(9, 20), QTime(10, 0));
        QVERIFY(h.screen->addDialog()->isOpen());
        QCOMPARE(h.screen->addDialog()->error(),
                 QStringLiteral("This period overlaps %1 (09:00 - 09:40) on Monday.").arg(subject));
        h.screen->addDialog()->close();
        QCOMPARE(h.screen->periods().size(), 1);
        // Ends at 08:50, before the 09:00 start, so it fits. It is added second but shown first,
        // as the day is sorted by start.
        h.addPeriod(0, other, QTime(8, 30), QTime(8, 50));
        QVERIFY(!h.screen->addDialog()->isOpen());
        QCOMPARE(h.screen->addDialog()->subjectChoice()->currentIndex(), 0); // the subject is cleared
        QCOMPARE(h.screen->addDialog()->startField()->time(), QTime(8, 30));  // the times stay
        QCOMPARE(h.shown("Monday"), (QStringList{other + " 08:30 - 08:50", subject + " 09:00 - 09:40"}));
        monday = h.screen->grid()->findChild<QWidget *>("timetableDayMonday"); // the grid was redrawn
        QCOMPARE(monday->findChild<QLabel *>("timetableDayCount")->text(), QStringLiteral("2 Periods"));

        m_env.sandbox.clearLog();
        QVERIFY(h.saveAndWait());
        QCOMPARE(h.screen->saveButton()->text(), QStringLiteral("Saved!"));
        const QJsonArray posts = m_env.requests("POST", "/timetable/manage");
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = posts.first().toObject().value("body").toObject();
        QCOMPARE(body.value("class").toString(), h.screen->armId());
        QCOMPARE(body.value("term").toString(), h.screen->termId());
        QCOMPARE(body.value("timeSlots").toArray().size(), 2);
        // The stored list keeps the order in which periods were added: the one ending at 08:50 is
        // at position 1, although it is shown on top.
        const QJsonArray stored = storedPeriods(h.screen);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(1).toObject().value("endTime").toString(), QStringLiteral("08:50"));
        // "Saved!" is only a passing text; the button must return to its usual one by itself.
        QTRY_COMPARE_WITH_TIMEOUT(h.screen->saveButton()->text(), QStringLiteral("Save Timetable"), 8000);
    }

    void removingAPeriodKeepsTheHiddenDays()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.pick(h.screen->armChoice(), 1));
        // Written straight to the service, because the dialog is not the way to get a Saturday
        // period into the list. Monday's periods are at positions 0 and 2, in the opposite order
        // to how they are shown.
        const QJsonObject saved{
            {"session", h.screen->sessionId()},
            {"term", h.screen->termId()},
            {"class", h.screen->armId()},
            {"section", h.screen->sectionId()},
            {"timeSlots", QJsonArray{timetable::newPeriod("Monday", "10:00", "10:40", "Numeracy"),
                                     timetable::newPeriod("Saturday", "09:00", "10:00", "Literacy"),
                                     timetable::newPeriod("Monday", "08:00", "08:40", "Literacy"),
                                     timetable::newPeriod("Tuesday", "08:00", "08:40", "Numeracy")}}};
        QCOMPARE(m_env.sandbox.call("POST", "/timetable/manage", saved, m_admin).status, 200);
        // The screen loaded this arm before the call above, so it has to read it again to see the
        // new list.
        QTest::mouseClick(h.screen->refreshButton(), Qt::LeftButton);
        QVERIFY(h.settled());
        QCOMPARE(h.shown("Monday"), (QStringList{"Literacy 08:00 - 08:40", "Numeracy 10:00 - 10:40"}));
        // Remove Monday's second shown period: the first of the list.
        QWidget *monday = h.screen->grid()->findChild<QWidget *>("timetableDayMonday");
        const auto removes = monday->findChildren<QToolButton *>("timetableRemove");
        QCOMPARE(removes.size(), 2);
        QCOMPARE(removes.at(1)->toolTip(), QStringLiteral("Remove slot"));
        // The second row shown is Numeracy at 10:00, position 0. Removing by the shown index 1
        // would delete the Saturday period, which nobody can see on the screen.
        QTest::mouseClick(removes.at(1), Qt::LeftButton);
        QCOMPARE(h.shown("Monday"), (QStringList{"Literacy 08:00 - 08:40"}));
        QCOMPARE(h.shown("Tuesday"), (QStringList{"Numeracy 08:00 - 08:40"}));
        QVERIFY(h.saveAndWait());
        const QJsonArray stored = storedPeriods(h.screen);
        // Of the four, Saturday, Monday 08:00 and Tuesday are left, in that order. Saving sends
        // the whole list, so the hidden day must be in it or the service would lose it.
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(0).toObject().value("dayOfWeek").toString(), QStringLiteral("Saturday"));
        QCOMPARE(stored.at(1).toObject().value("startTime").toString(), QStringLiteral("08:00"));
    }

    void refusedSaveKeepsTheList()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.pick(h.screen->armChoice(), 1));
        // Earlier tests have saved periods for this arm, so the count starts from what is there.
        const int before = int(h.screen->periods().size());
        h.addPeriod(2, h.screen->subjects().first().toObject().value("subjectName").toString(), QTime(11, 0), QTime(11, 40));
        // One refusal with a message; the screen shows the service's own words.
        QVERIFY(m_env.sandbox.failNext("/timetable/manage", 1, 422, {{"message", "Period 1: times must be HH:MM"}}));
        QVERIFY(h.saveAndWait());
        QCOMPARE(h.screen->errorMessage(), QStringLiteral("Period 1: times must be HH:MM"));
        QCOMPARE(h.screen->saveButton()->text(), QStringLiteral("Save Timetable"));
        // The added period is still there and still counts as unsaved, so the user can correct it
        // and save again.
        QCOMPARE(int(h.screen->periods().size()), before + 1);
        QVERIFY(h.screen->isDirty());
    }

    void queuedSaveShowsSavedAndIsReplayed()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.pick(h.screen->sectionChoice(), 1)); // Primary: its first arm has the seeded week
        const int before = int(h.screen->periods().size());
        QVERIFY(before > 0);
        // Only now, with the subjects and the week already loaded, since the period added next
        // needs a subject from the list.
        QVERIFY(m_env.sandbox.down());
        h.addPeriod(4, h.screen->subjects().first().toObject().value("subjectName").toString(), QTime(13, 0), QTime(13, 40));
        QVERIFY(h.saveAndWait());
        // Kept on this computer, and the button says so rather than that the school has it.
        QCOMPARE(h.screen->saveButton()->text(), QStringLiteral("Saved on this computer"));
        const auto &queued = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queued.size(), 1);
        // The queued save is filed under the class arm it belongs to.
        QCOMPARE(queued.first().descriptor.entityId.value_or(QString()), h.screen->armId());
        QCOMPARE(queued.first().descriptor.feature, QStringLiteral("general"));
        QVERIFY(m_env.sandbox.up());
        // Runs the queue and waits for it, rather than depending on when it would be run by
        // itself.
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        // Read from the service, which proves that the replayed save arrived and not just that the
        // queue is empty.
        QCOMPARE(int(storedPeriods(h.screen).size()), before + 1);
    }

    void anotherClassesSavedTimetableIsNotShownOffline()
    {
        // Earlier tests opened the second arm, and a saved answer of theirs would be shown here
        // instead of the message.
        QCoro::waitFor(m_env.data->offlineCache()->clearAll());
        Harness h;
        QVERIFY(h.open(m_env)); // the first arm's timetable is now saved on this computer
        QVERIFY(m_env.sandbox.down());
        QVERIFY(h.pick(h.screen->armChoice(), 1));
        // The first arm's week is on this computer, but it must not stand in for another arm's.
        QVERIFY(h.screen->periods().isEmpty());
        QVERIFY(h.screen->errorMessage().contains("has not been opened on this computer yet"));
        QVERIFY(!h.screen->isKnown());
        QVERIFY(!h.screen->saveButton()->isEnabled()); // saving could overwrite periods never seen here
        QVERIFY(!h.screen->addButton()->isEnabled());
        QVERIFY(h.pick(h.screen->armChoice(), 0)); // the exact saved copy is shown
        QCOMPARE(h.shown("Monday").size(), 5);
        QVERIFY(h.screen->isKnown());
    }

    void unsavedEditsComeBackOnTheNextVisit()
    {
        // Held by pointer so that the first screen can be destroyed in the middle of the test.
        auto h = std::make_unique<Harness>();
        QVERIFY(h->open(m_env));
        const int before = int(h->screen->periods().size());
        QWidget *monday = h->screen->grid()->findChild<QWidget *>("timetableDayMonday");
        QTest::mouseClick(monday->findChildren<QToolButton *>("timetableRemove").first(), Qt::LeftButton);
        // Nothing was saved or confirmed before this; leaving is enough for the edit to be kept.
        h.reset(); // the tab is left
        Harness again;
        QVERIFY(again.open(m_env));
        // The service still has the full week, so one period fewer can only come from the kept
        // edit.
        QCOMPARE(int(again.screen->periods().size()), before - 1);
        QVERIFY(again.screen->isDirty());
        QVERIFY(again.screen->notice().startsWith("Your unsaved changes to this timetable were kept."));
    }

    void editsSetAsideByAnArmChangeAreKeptOnDiskAndAskedAbout()
    {
        // Edits an earlier test left behind are not this one's.
        LocalStorage *storage = m_env.data->localStorage();
        for (const QString &key : storage->keysWithPrefix(QStringLiteral("korvex-timetable-draft:")))
            storage->removeItem(key);
        Harness h;
        QVERIFY(h.open(m_env));
        QVERIFY(h.pick(h.screen->armChoice(), 1));
        const QString subject = h.screen->subjects().first().toObject().value("subjectName").toString();
        h.addPeriod(3, subject, QTime(14, 0), QTime(14, 40));
        const QJsonArray edited = h.screen->periods();
        QVERIFY(h.screen->isDirty());
        // Noted now, because the choice names another arm by the time the kept draft is read.
        const QString armName = h.screen->armChoice()->currentText();
        // Another class arm: the edits are set aside on disk. Leaving the screen loses nothing of
        // them, so the screen's own question does not ask; the kept drafts the workspace lists at
        // quit and sign-out name them in words.
        QVERIFY(h.pick(h.screen->armChoice(), 0));
        // Dirty speaks of the arm now shown, which has no edits.
        QVERIFY(!h.screen->isDirty());
        QVERIFY(!h.screen->hasUnsavedWork());
        // Kept drafts are looked up for one user, here the one signed in.
        const QString userId = m_env.data->sessionStore()->state().user->value("_id").toString();
        const QList<KeptDraft> kept = keptdrafts::of(storage, userId);
        // One arm was edited, so one draft; the clearing at the start makes this count exact.
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.first().words.startsWith(QStringLiteral("Timetable · ") + armName + QStringLiteral(" · ")),
                 qPrintable(kept.first().words));
        QVERIFY2(kept.first().words.endsWith(QStringLiteral(" · %1 periods, changes not saved").arg(edited.size())),
                 qPrintable(kept.first().words));
        // On disk: the next run of the application finds them in the same file.
        {
            // A second store opened on the same path sees only what has been written to the file,
            // so a draft held just in memory would fail here.
            LocalStorage nextRun(m_env.data->localStorage()->path());
            QCOMPARE(nextRun.keysWithPrefix(QStringLiteral("korvex-timetable-draft:")).size(), 1);
        }
        // Back on that arm, they come back once.
        QVERIFY(h.pick(h.screen->armChoice(), 1));
        // The whole list is compared, order included, not only its length.
        QCOMPARE(h.screen->periods(), edited);
        QVERIFY(h.screen->isDirty());
        QVERIFY(h.screen->notice().startsWith("Your unsaved changes to this timetable were kept."));
        // The draft is gone from storage once its edits are back on the screen, so they cannot
        // return a second time.
        QVERIFY(m_env.data->localStorage()->keysWithPrefix(QStringLiteral("korvex-timetable-draft:")).isEmpty());
        // Leaves no unsaved edits on the screen, which would otherwise be kept again when it
        // closes.
        h.screen->discardUnsavedWork();
        QVERIFY(!h.screen->hasUnsavedWork());
    }

    void printsEveryClassOfTheSectionOnALandscapePageOfItsOwn()
    {
        Harness h;
        QVERIFY(h.open(m_env));
        // Set KORVEX_KEEP_PDF to a path to look at the printed file afterwards; otherwise it goes
        // into the test's own folder.
        const QString pdf = qEnvironmentVariable("KORVEX_KEEP_PDF", m_env.dir.filePath("timetable.pdf"));
        QVERIFY(awaitTask(h.screen->printToPdf(pdf)));
        QProcess info;
        // pdfinfo, pdftotext and pdftoppm must be installed and on the path. If one cannot start,
        // waitForFinished() gives false and the test fails.
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(20000));
        const QString meta = QString::fromUtf8(info.readAllStandardOutput());
        // One class a page: every class of the section.
        QComboBox *arms = h.screen->findChild<QComboBox *>("timetableArm");
        QVERIFY(arms->count() > 1);
        // The word boundary at the end keeps an expected 3 from matching 30 pages.
        QVERIFY2(meta.contains(QRegularExpression(QString("Pages:\\s+%1\\b").arg(arms->count()))), qPrintable(meta));
        // A4 is about 595.28 by 841.89 points, so the long side may be given as 841 or 842. Width
        // comes first: an upright page would read 595 x 842 and not match.
        QVERIFY2(meta.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)")), qPrintable(meta));
        // The week is text on the page: the school, the class and every period with its times.
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(20000));
        // simplified() turns line breaks and runs of spaces into single spaces, so a name broken
        // over two lines in a narrow column is still found.
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(words.contains("Sunrise Heights Academy"), qPrintable(words));
        // The other classes are checked by name only; the periods below are those of the arm on
        // the screen.
        for (int i = 0; i < arms->count(); ++i)
            QVERIFY2(words.contains(arms->itemText(i)), qPrintable(arms->itemText(i)));
        QVERIFY(!h.screen->periods().isEmpty());
        for (const QString &day : timetable::kDays) {
            QVERIFY(words.contains(day));
            for (const timetable::DayPeriod &p : timetable::periodsOf(h.screen->periods(), day)) {
                QVERIFY2(words.contains(p.subjectName), qPrintable(p.subjectName));
                // The page writes times with a long dash, unlike the plain hyphen in the grid, so
                // the text is put together here.
                QVERIFY2(words.contains(p.startTime + " – " + p.endTime), qPrintable(p.startTime));
            }
        }
        const QString png = m_env.dir.filePath("timetable-page");
        QProcess raster;
        // With -singlefile only the first page is drawn and no page number is added to the name,
        // so the result is this path plus ".png".
        raster.start("pdftoppm", {"-png", "-r", "60", "-singlefile", pdf, png});
        QVERIFY(raster.waitForFinished(20000));
        const QImage page(png + ".png");
        QVERIFY(!page.isNull());
        QVERIFY(page.width() > page.height()); // landscape
        int inked = 0;
        for (int y = 0; y < page.height(); ++y) {
            // Each pixel darker than 200 on the grey scale from 0, black, to 255, white, adds one.
            for (int x = 0; x < page.width(); ++x)
                inked += qGray(page.pixel(x, y)) < 200;
        }
        // At 60 dots an inch the page is roughly 700 by 500 pixels, so about 350 dark ones are
        // needed: enough to tell a drawn page from a blank one. The count is printed on failure.
        QVERIFY2(inked > page.width() * page.height() / 1000, qPrintable(QString::number(inked)));
    }
};

QTEST_MAIN(TimetableScreenTest)
#include "TimetableScreenTest.moc"
