/*
 * Drives the calendar screen, its add, edit and delete dialogs and the dashboard's events panel
 * against a signed-in sandbox service. A test opens a screen of its own, acts through the dialogs,
 * mouse or keyboard, and then compares three views: the table model, the request log and the
 * events the service has stored. The dialogs and the table catch up with the service after a
 * click, so such checks poll instead of looking once. All the tests use the same sandbox.
 */
#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "screens/calendar/CalendarEventDialogs.h"
#include "screens/calendar/CalendarScreen.h"

#include "data/DataLayer.h"
#include "data/MutationQueue.h"
#include "data/SessionStore.h"
#include "kit/DateField.h"
#include "kit/ErrorBanner.h"
#include "kit/ListStateStack.h"
#include "kit/OfflineBanner.h"
#include "shell/UpcomingEventsPanel.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {
struct Harness : ScreenWindow<CalendarScreen> {
    void open(SignedInSandbox &env) { QVERIFY(showLoaded(env)); }
    // Gives the first row with exactly this title, or -1 when it is not listed. Rows can move when
    // the list is read again, so the tests look a row up anew after a save instead of keeping its
    // number.
    int rowOf(const QString &title) const
    {
        for (int r = 0; r < screen->model()->rowCount(); ++r)
            if (screen->model()->eventAt(r).value("title").toString() == title)
                return r;
        return -1;
    }
    // Reads the text the model hands to the table for painting, so dates and labels are compared
    // as a person would see them.
    QString cell(int row, int column) const
    {
        return screen->model()->data(screen->model()->index(row, column), Qt::DisplayRole).toString();
    }
};

// Asks the service, not the screen. The title must match exactly, and an empty object means that
// no such event is stored.
QJsonObject stored(SignedInSandbox &env, const QString &title)
{
    const auto r = env.sandbox.get("/calendar", env.token());
    for (const QJsonValue &v : r.object().value("data").toArray())
        if (v.toObject().value("title").toString() == title)
            return v.toObject();
    return {};
}
} // namespace

// There is no init() or cleanup() here, so events stored by one test are still there for those
// after it. New tests should use titles of their own and not count on an exact number of rows.
class CalendarScreenTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;

private Q_SLOTS:
    // The account must be allowed to add, change and delete events, as the tests do all three.
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::adminOfficerEmail())); }

    void tableShowsEventsAsStored()
    {
        Harness h;
        h.open(m_env);
        QCOMPARE(h.screen->listStates()->state(), ListStateStack::State::Content);
        const int row = h.rowOf("Mid-term break");
        QVERIFY(row >= 0);
        QCOMPARE(h.cell(row, CalendarTableModel::Date), QStringLiteral("Thu, 23 Oct 2025 – Fri, 24 Oct 2025"));
        QCOMPARE(h.cell(row, CalendarTableModel::Type), QStringLiteral("Holiday / break"));
        // The cell holds more than the description, so only its end is compared.
        QVERIFY(h.cell(row, CalendarTableModel::Event).endsWith("First-term mid-term break."));
        QCOMPARE(h.cell(h.rowOf("Independence Day"), CalendarTableModel::Date), QStringLiteral("Wed, 1 Oct 2025"));
        // The month view marks the days that hold events.
        QVERIFY(h.screen->monthView()->dateTextFormat(QDate(2025, 10, 24)).fontWeight() == QFont::Bold);
        // The break runs from 23 to 24 October. The 24th being bold shows that the last day is
        // included, and the 25th shows that marking stops there.
        QVERIFY(h.screen->monthView()->dateTextFormat(QDate(2025, 10, 25)).fontWeight() != QFont::Bold);
        QVERIFY(!h.screen->offlineBanner()->isVisible());
    }

    // Each row breaks one rule. A title made only of spaces counts as missing.
    void formRules_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("error");
        QTest::newRow("no title") << "   " << QDate(2026, 6, 1) << QDate() << "Title and start date are required.";
        QTest::newRow("no start") << "Prize day" << QDate() << QDate() << "Title and start date are required.";
        QTest::newRow("end before start") << "Prize day" << QDate(2026, 6, 2) << QDate(2026, 6, 1)
                                          << "The end date must be on or after the start date.";
    }
    void formRules()
    {
        QFETCH(QString, title);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, error);
        Harness h;
        h.open(m_env);
        QTest::mouseClick(h.screen->addButton(), Qt::LeftButton);
        CalendarEventDialog *d = h.screen->eventDialog();
        QVERIFY(waitUntil([&] { return d->isOpen(); }));
        QTest::keyClicks(d->titleField(), title);
        // The start is set before the end on purpose: a later start takes the end along, so the
        // other order would turn 1 June into 2 June and the expected error would never appear. An
        // invalid date leaves the field as the dialog opened it, which the "no start" row relies
        // on.
        if (start.isValid())
            d->startField()->setValue(start);
        if (end.isValid())
            d->endField()->setValue(end);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->error(), error);
        QVERIFY(d->isOpen());
        // The form refuses by itself, before anything is sent, and stays open with the entries.
        QVERIFY(m_env.requests("POST", "/calendar").isEmpty());
        d->close();
    }

    // Moving the start past the end takes the end along, so the picker never offers an end before the start.
    void endFollowsALaterStart()
    {
        Harness h;
        h.open(m_env);
        h.screen->openAdd();
        CalendarEventDialog *d = h.screen->eventDialog();
        d->startField()->setValue(QDate(2026, 6, 1));
        d->endField()->setValue(QDate(2026, 6, 3));
        // The end of 3 June would now lie before the start, so it moves to 5 June and the event
        // lasts one day.
        d->startField()->setValue(QDate(2026, 6, 5));
        QCOMPARE(d->endField()->value(), QDate(2026, 6, 5));
        d->close();
    }

    void titleAndDetailsAreLimited()
    {
        Harness h;
        h.open(m_env);
        h.screen->openAdd();
        CalendarEventDialog *d = h.screen->eventDialog();
        // Ten characters more than fit are typed, and the last ten are dropped.
        QTest::keyClicks(d->titleField(), QString(130, 'a'));
        QCOMPARE(d->titleField()->text().size(), 120);
        // The text is set as a whole, not typed, so the limit must also hold for text that arrives
        // in one piece. QPlainTextEdit has no maximum length of its own, unlike QLineEdit.
        d->detailsField()->setPlainText(QString(520, 'b'));
        QCOMPARE(d->detailsField()->toPlainText().size(), 500);
        d->close();
    }

    // A one-day event is sent with endDate null; the service stores it and the table shows one date.
    void addEditAndDelete()
    {
        Harness h;
        h.open(m_env);
        QTest::mouseClick(h.screen->addButton(), Qt::LeftButton);
        CalendarEventDialog *d = h.screen->eventDialog();
        QTest::keyClicks(d->titleField(), "  Speech day ");
        // The type is chosen by its stored value and not by its label or place in the list, so new
        // wording or another order does not break the test.
        d->typeField()->setCurrentIndex(d->typeField()->findData("event"));
        d->startField()->setValue(QDate(2026, 7, 10));
        QTest::keyClicks(d->detailsField(), "In the hall.");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !d->isOpen(); }));
        QCOMPARE(h.screen->notice(), QStringLiteral("Event saved."));
        const QJsonArray sent = m_env.requests("POST", "/calendar");
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first().toObject().value("body").toObject();
        // isNull() is false for a key that is absent, so this also shows that endDate was really
        // sent.
        QVERIFY(body.value("endDate").isNull());
        QCOMPARE(body.value("startDate").toString(), QStringLiteral("2026-07-10"));
        // The event is found under "Speech day" although spaces were typed around it, so the title
        // was trimmed before it was stored.
        QCOMPARE(stored(m_env, "Speech day").value("description").toString(), QStringLiteral("In the hall."));
        // The dialog may close before the table has been read again, so the row is waited for
        // before its cells are used.
        QVERIFY(waitUntil([&] { return h.rowOf("Speech day") >= 0; }));
        QCOMPARE(h.cell(h.rowOf("Speech day"), CalendarTableModel::Date), QStringLiteral("Fri, 10 Jul 2026"));

        h.screen->openEdit(h.screen->model()->eventAt(h.rowOf("Speech day")));
        QCOMPARE(d->title(), QStringLiteral("Edit event"));
        QCOMPARE(d->startField()->value(), QDate(2026, 7, 10));
        // Now the end is given and equals the start. The service stores it as a date instead of
        // null, but the table must still show a single date.
        d->endField()->setValue(QDate(2026, 7, 10));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !d->isOpen(); }));
        QCOMPARE(stored(m_env, "Speech day").value("endDate").toString(), QStringLiteral("2026-07-10"));
        QVERIFY(waitUntil([&] { return h.rowOf("Speech day") >= 0; }));
        QCOMPARE(h.cell(h.rowOf("Speech day"), CalendarTableModel::Date), QStringLiteral("Fri, 10 Jul 2026"));

        // A copy of the event, taken before the delete, gives both the id for the path and the
        // object for the dialog.
        const QJsonObject event = h.screen->model()->eventAt(h.rowOf("Speech day"));
        const QString path = "/calendar/" + event.value("_id").toString();
        // Makes the first delete fail with a message the screen has to pass on.
        QVERIFY(m_env.sandbox.failNext(path, 1, 500, QJsonObject{{"message", "Calendar is locked"}}));
        h.screen->openDelete(event);
        DeleteEventDialog *del = h.screen->deleteDialog();
        QCOMPARE(del->questionLabel()->text(), QStringLiteral("“Speech day” will be removed from the school calendar."));
        QTest::mouseClick(del->deleteButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !h.screen->loadError().isEmpty(); }));
        QCOMPARE(h.screen->loadError(), QStringLiteral("Calendar is locked"));
        // After a failed delete the dialog stays open and the event stays stored, so the same
        // button can be used to try again.
        QVERIFY(del->isOpen());
        QVERIFY(!stored(m_env, "Speech day").isEmpty());
        // The arranged failure is used up by now, so this second click goes through.
        QTest::mouseClick(del->deleteButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !del->isOpen(); }));
        QCOMPARE(h.screen->notice(), QStringLiteral("Event deleted."));
        QVERIFY(stored(m_env, "Speech day").isEmpty());
        QVERIFY(waitUntil([&] { return h.rowOf("Speech day") < 0; }));
    }

    void anEventStoredAtLocalMidnightKeepsItsDay()
    {
        const QString token = m_env.data->sessionStore()->accessToken().value_or(QString());
        // The record is stored without the form, so the test has to supply the school id itself
        // and takes it from the signed-in person's own profile.
        const QString school = m_env.sandbox.get("/staff/me", token)
                                   .payload()
                                   .toObject()
                                   .value("school")
                                   .toObject()
                                   .value("_id")
                                   .toString();
        QVERIFY(!school.isEmpty());
        // Midnight at +01:00 is 23:00 of the day before in UTC. Code that converted to UTC first
        // would place this event on 9 and 10 February.
        QVERIFY(
            m_env.sandbox.insertRecords("calendar", QJsonArray{QJsonObject{{"title", "Founders' day"},
                                                                           {"category", "event"},
                                                                           {"startDate", "2027-02-10T00:00:00+01:00"},
                                                                           {"endDate", "2027-02-11T00:00:00+01:00"},
                                                                           {"school", school}}}));
        Harness h;
        h.open(m_env);
        const int row = h.rowOf("Founders' day");
        QVERIFY(row >= 0);
        QCOMPARE(h.cell(row, CalendarTableModel::Date), QStringLiteral("Wed, 10 Feb 2027 – Thu, 11 Feb 2027"));
        QVERIFY(h.screen->monthView()->dateTextFormat(QDate(2027, 2, 10)).fontWeight() == QFont::Bold);
        // The day before the start is where a shift to UTC would show, so it must not be marked.
        QVERIFY(h.screen->monthView()->dateTextFormat(QDate(2027, 2, 9)).fontWeight() != QFont::Bold);

        // Saved without a change, the event stays on its days.
        h.screen->openEdit(h.screen->model()->eventAt(row));
        CalendarEventDialog *d = h.screen->eventDialog();
        QCOMPARE(d->startField()->value(), QDate(2027, 2, 10));
        QCOMPARE(d->endField()->value(), QDate(2027, 2, 11));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !d->isOpen(); }));
        // Saving writes plain dates in place of the times with an offset. The form of the value
        // changes, but the days do not.
        QCOMPARE(stored(m_env, "Founders' day").value("startDate").toString(), QStringLiteral("2027-02-10"));
        QCOMPARE(stored(m_env, "Founders' day").value("endDate").toString(), QStringLiteral("2027-02-11"));
    }

    // The row's actions as a person uses them: "Edit" on the left of the cell, delete on the right, and keys.
    void rowActionsByMouseAndKeyboard()
    {
        Harness h;
        h.open(m_env);
        const int row = h.rowOf("Independence Day");
        QTableView *table = h.screen->table();
        // Both actions share one cell and are told apart by where it is clicked. visualRect()
        // gives viewport coordinates, so the clicks go to the viewport and not to the table, each
        // 4 pixels inside its edge.
        const QRect cell = table->visualRect(h.screen->model()->index(row, CalendarTableModel::Actions));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4, cell.center().y()));
        QVERIFY(h.screen->eventDialog()->isOpen());
        QCOMPARE(h.screen->eventDialog()->titleField()->text(), QStringLiteral("Independence Day"));
        h.screen->eventDialog()->close();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        QVERIFY(h.screen->deleteDialog()->isOpen());
        QCOMPARE(h.screen->deleteDialog()->event().value("title").toString(), QStringLiteral("Independence Day"));
        h.screen->deleteDialog()->close();
        table->setFocus();
        // The key acts on the current row, so the row is made current after the table has the
        // focus.
        table->setCurrentIndex(h.screen->model()->index(row, 0));
        QTest::keyClick(table, Qt::Key_Delete);
        QVERIFY(h.screen->deleteDialog()->isOpen());
        h.screen->deleteDialog()->close();
        // Opening and closing the dialogs must send nothing; only the button inside the delete
        // dialog does.
        QVERIFY(m_env.requests("DELETE", "/calendar/" + h.screen->model()->eventAt(row).value("_id").toString()).isEmpty());
    }

    // An event added offline is listed at once, marked, and is not offered for changes the service
    // could not place; once sent it is the service's, with no mark.
    void offlineAddIsQueuedAndListedAsWaiting()
    {
        Harness h;
        h.open(m_env);
        QVERIFY(m_env.sandbox.down());
        h.screen->openAdd();
        CalendarEventDialog *d = h.screen->eventDialog();
        QTest::keyClicks(d->titleField(), "Offline workshop");
        d->startField()->setValue(QDate(2026, 8, 3));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !d->isOpen(); }, 20000));
        QCOMPARE(h.screen->notice(), QStringLiteral("Saved on this computer. It will sync when you are back online."));
        // Reads the date cell for whatever row it is given. While an event is queued, the cell has
        // a second line with the waiting mark.
        const auto dateOf = [&](int row) {
            return h.screen->model()->index(row, CalendarTableModel::Date).data().toString();
        };
        const int row = h.rowOf("Offline workshop");
        QVERIFY(row >= 0);
        QCOMPARE(dateOf(row), QStringLiteral("Mon, 3 Aug 2026\nWaiting to sync"));
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), qsizetype(1));
        h.screen->table()->setFocus();
        h.screen->table()->setCurrentIndex(h.screen->model()->index(row, 0));
        QTest::keyClick(h.screen->table(), Qt::Key_Delete);
        // The service does not know this event yet, so there is nothing there to delete. The key
        // leads to a notice instead of the dialog.
        QVERIFY(!h.screen->deleteDialog()->isOpen());
        QCOMPARE(
            h.screen->notice(),
            QStringLiteral("This event is still waiting to sync. It can be deleted once the school service has it."));
        QVERIFY(m_env.sandbox.up());
        // waitFor() runs the event loop until the queue's coroutine is done. The queue is
        // processed twice, and the single POST found below shows that an event already sent is not
        // sent again.
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        m_env.settle();
        QCOMPARE(m_env.requests("POST", "/calendar").size(), 1);
        QCOMPARE(stored(m_env, "Offline workshop").value("startDate").toString(), QStringLiteral("2026-08-03"));
        // The event stays listed while the service's copy takes the place of the waiting one, so
        // the check is repeated until the mark is gone. The row is tested first, which keeps
        // dateOf() from being called with -1.
        QTRY_VERIFY_WITH_TIMEOUT(
            h.rowOf("Offline workshop") >= 0 && !dateOf(h.rowOf("Offline workshop")).contains("Waiting"), 15000);
    }

    void dashboardShowsTheNextEvents()
    {
        // The panel is built on its own from the environment's context, without a calendar screen
        // around it.
        UpcomingEventsPanel panel(m_env.context());
        // A fixed day keeps the result the same whenever the test runs. Events left by the earlier
        // tests lie in August 2026 and February 2027, so they come after the two expected first.
        panel.setToday(QDate(2026, 1, 20));
        QVERIFY(waitUntil([&] { return panel.isLoaded(); }));
        // The panel shows no more than its fixed number of events, and the earliest from the given
        // day on come first.
        QCOMPARE(panel.shown().size(), UpcomingEventsPanel::kShown);
        QCOMPARE(panel.shown().first().value("title").toString(), QStringLiteral("PTA general meeting"));
        QCOMPARE(panel.shown().at(1).value("title").toString(), QStringLiteral("Inter-house sports"));
    }
};

// Widgets need the full application object, so this uses QTEST_MAIN and not the variant without a
// GUI.
QTEST_MAIN(CalendarScreenTest)
#include "CalendarScreenTest.moc"
