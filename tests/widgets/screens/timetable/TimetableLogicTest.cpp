/*
 * Checks the timetable functions on small hand-made JSON lists, with no service and no signed-in
 * user. The clash table runs each new period through the check for one period, the check for a
 * whole list and the grid that marks clashing rows, so the three have to agree. The other tests
 * rest on one idea: a period is known by its position in the unsorted list, whatever order a day
 * is shown in. Each test builds its own data, so they can run in any order.
 */
#include "screens/timetable/TimetableGrid.h"
#include "screens/timetable/TimetableRecords.h"

#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace korvex::timetable;

// The timetable's rules without a screen: day order, removal by list position, the arms of a section
// and the preselected session and term.
class TimetableLogicTest : public QObject {
    Q_OBJECT
private:
    // Shared by the data rows and by clashes(), which compares with it to tell an overlap from a
    // period with wrong times.
    static QString overlaps() { return QStringLiteral("This period overlaps Mathematics (08:00 - 08:40) on Monday."); }

    // Out of order on purpose. Monday holds positions 0, 2 and 4, two of them starting at 08:30,
    // and the last ends before it starts; Saturday sits in between at position 1.
    static QJsonArray week()
    {
        return QJsonArray{newPeriod("Monday", "09:00", "09:40", "Mathematics"),
                          newPeriod("Saturday", "10:00", "11:00", "Club"),
                          newPeriod("Monday", "08:30", "09:00", "English"),
                          newPeriod("Tuesday", "08:00", "08:40", "Physics"),
                          newPeriod("Monday", "08:30", "08:10", "Assembly")};
    }

private Q_SLOTS:
    // Qt Test runs clashes() once for each row added here; the column names must match the names
    // fetched there.
    void clashes_data()
    {
        // Monday 08:00–08:40 Mathematics is on the list; a new period, and what is said about it.
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("problem");
        const QString overlaps = TimetableLogicTest::overlaps();
        // Periods that only touch do not overlap: one may start at 08:40, the very minute
        // Mathematics ends.
        QTest::newRow("straight after") << "Monday"
                                        << "08:40"
                                        << "09:20"
                                        << "";
        QTest::newRow("straight before") << "Monday"
                                         << "07:20"
                                         << "08:00"
                                         << "";
        QTest::newRow("same time, another day") << "Tuesday"
                                                << "08:00"
                                                << "08:40"
                                                << "";
        QTest::newRow("same time") << "Monday"
                                   << "08:00"
                                   << "08:40" << overlaps;
        // One minute is enough: 08:39 is before the end at 08:40, as 08:01 in the next row is
        // after the start at 08:00.
        QTest::newRow("starts inside") << "Monday"
                                       << "08:39"
                                       << "09:00" << overlaps;
        QTest::newRow("ends inside") << "Monday"
                                     << "07:30"
                                     << "08:01" << overlaps;
        QTest::newRow("around it") << "Monday"
                                   << "07:00"
                                   << "09:00" << overlaps;
        QTest::newRow("inside it") << "Monday"
                                   << "08:10"
                                   << "08:20" << overlaps;
        // On Friday, where nothing else stands, so the message can only be about the period's own
        // times.
        QTest::newRow("ends before it starts") << "Friday"
                                               << "10:00"
                                               << "09:15"
                                               << "The period must end after it starts.";
        // Equal times are refused too: a period needs some length.
        QTest::newRow("ends as it starts") << "Friday"
                                           << "10:00"
                                           << "10:00"
                                           << "The period must end after it starts.";
    }
    void clashes()
    {
        QFETCH(QString, day);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, problem);
        const QJsonArray list{newPeriod("Monday", "08:00", "08:40", "Mathematics")};
        const QJsonObject added = newPeriod(day, start, end, "English");
        // The new period is not in the list yet when it is checked, so it cannot clash with
        // itself.
        QCOMPARE(periodProblem(list, added), problem);
        QJsonArray both = list;
        both.append(added);
        // The same rule keeps a whole list from being saved, and marks the periods concerned.
        QCOMPARE(clashProblem(both).isEmpty(), problem.isEmpty());
        // An overlap marks both periods, 0 and 1. A period with wrong times marks only itself, at
        // 1, because Mathematics on Monday is not touched by it.
        const QList<int> marked = problem.isEmpty()       ? QList<int>{}
                                  : problem == overlaps() ? QList<int>{0, 1}
                                                          : QList<int>{1};
        QCOMPARE(clashingPositions(both), marked);
        korvex::TimetableGrid grid;
        grid.setPeriods(both);
        int shownRed = 0;
        // The grid carries the mark as a property on each row's frame; counting the frames that
        // have it gives the number of rows shown as clashing.
        for (QFrame *row : grid.findChildren<QFrame *>("timetablePeriod"))
            shownRed += row->property("clash").toBool() ? 1 : 0;
        QCOMPARE(shownRed, int(marked.size()));
    }

    void dayPeriodsSortByStartAndKeepTheirPosition()
    {
        // Monday's starts in list order are 09:00, 08:30 and 08:30, at positions 0, 2 and 4;
        // sorted they become 2, 4, 0. Assembly is listed although its times are wrong, so that it
        // can be seen and removed.
        const QList<DayPeriod> monday = periodsOf(week(), "Monday");
        QCOMPARE(monday.size(), 3);
        QCOMPARE(monday.at(0).subjectName, QStringLiteral("English")); // 08:30 before 09:00; ties keep list order
        QCOMPARE(monday.at(0).position, 2);
        QCOMPARE(monday.at(1).subjectName, QStringLiteral("Assembly"));
        QCOMPARE(monday.at(1).position, 4);
        QCOMPARE(monday.at(2).position, 0);
        QVERIFY(periodsOf(week(), "Wednesday").isEmpty());
        QCOMPARE(periodsOf(week(), "Saturday").size(), 1); // kept in the list, though never shown
    }

    void removalByPositionLeavesTheRest()
    {
        // Monday's second shown period is Assembly at position 4. Passing the shown index 1
        // instead would remove Club, the Saturday entry.
        const QJsonArray rest = removedAt(week(), periodsOf(week(), "Monday").at(1).position);
        QCOMPARE(rest.size(), 4);
        QStringList names;
        for (const QJsonValue &v : rest)
            names.append(v.toObject().value("subject").toObject().value("subjectName").toString());
        QCOMPARE(names, (QStringList{"Mathematics", "Club", "English", "Physics"}));
        // A position outside the list, past the end or negative, removes nothing.
        QCOMPARE(removedAt(week(), 9).size(), 5);
        QCOMPARE(removedAt(week(), -1).size(), 5);
    }

    void periodsOfAnAnswer()
    {
        // The periods sit in "timeSlots" of the first entry of "data". An empty "data" or an
        // answer without it gives an empty list, not an error.
        const QJsonObject body{{"data", QJsonArray{QJsonObject{{"timeSlots", week()}}}}};
        QCOMPARE(slotsOf(body).size(), 5);
        QVERIFY(slotsOf(QJsonObject{{"data", QJsonArray()}}).isEmpty());
        QVERIFY(slotsOf(QJsonObject{{"message", "x"}}).isEmpty());
    }

    void armsOfASection()
    {
        const QJsonArray arms{QJsonObject{{"_id", "a1"}, {"section", QJsonObject{{"_id", "s1"}}}},
                              QJsonObject{{"_id", "a2"}, {"section", "s1"}}, // a bare id does not match
                              QJsonObject{{"_id", "a3"}, {"section", QJsonObject{{"_id", "s2"}}}}};
        QCOMPARE(armsOfSection(arms, "s1").size(), 1);
        QCOMPARE(armsOfSection(arms, "s2").first().toObject().value("_id").toString(), QStringLiteral("a3"));
        // An empty section id means no filter, so all three arms come back, the one with the bare
        // id included.
        QCOMPARE(armsOfSection(arms, "").size(), 3);
    }

    void termPreselection_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("expected");
        // The terms are numbered t1 to t3 for 2024/2025 and t4 to t6 for 2025/2026, so the second
        // term of 2025/2026 is t5.
        QTest::newRow("display name, chosen session") << "Second Term" << "2025/2026" << "t5";
        QTest::newRow("record name, chosen session") << "2nd" << "2025/2026" << "t5";
        QTest::newRow("other session") << "Second Term" << "2024/2025" << "t2";
        QTest::newRow("third") << "third term" << "2025/2026" << "t6";
        // With no match the first term of the list is taken, t1, even though it belongs to the
        // other session.
        QTest::newRow("unknown term") << "Harmattan" << "2025/2026" << "t1";
        QTest::newRow("no current term") << "" << "2025/2026" << "t1";
    }
    void termPreselection()
    {
        QFETCH(QString, current);
        QFETCH(QString, session);
        QFETCH(QString, expected);
        QJsonArray terms;
        int n = 0;
        // The outer loop is the session and ++n counts across both, which gives the numbering the
        // expected ids rely on.
        for (const QString &s : {QStringLiteral("2024/2025"), QStringLiteral("2025/2026")}) {
            for (const QString &t : {QStringLiteral("1st"), QStringLiteral("2nd"), QStringLiteral("3rd")})
                terms.append(QJsonObject{{"_id", QStringLiteral("t%1").arg(++n)}, {"term", t}, {"session", s}});
        }
        // The session's id is "x", which no term mentions. The match has to come from the
        // session's name, the only thing the terms hold.
        QCOMPARE(preselectTerm(terms, current, QJsonObject{{"_id", "x"}, {"session", session}}), expected);
    }

    void sessionPreselection()
    {
        const QJsonArray sessions{QJsonObject{{"_id", "s1"}, {"session", "2024/2025"}},
                                  QJsonObject{{"_id", "s2"}, {"session", "2025/2026"}}};
        QCOMPARE(preselectSession(sessions, "2025/2026"), QStringLiteral("s2"));
        // An unknown session falls back to the first of the list; only an empty list gives no id
        // at all.
        QCOMPARE(preselectSession(sessions, "2030/2031"), QStringLiteral("s1"));
        QVERIFY(preselectSession({}, "2025/2026").isEmpty());
        QCOMPARE(termLabel("2nd"), QStringLiteral("Second Term"));
        // A term without a known label is shown as it is written.
        QCOMPARE(termLabel("Summer"), QStringLiteral("Summer"));
    }
};

QTEST_MAIN(TimetableLogicTest)
#include "TimetableLogicTest.moc"
