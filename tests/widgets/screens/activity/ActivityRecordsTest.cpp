/*
 * Checks the plain functions behind the activity log: grouping entries by local day, naming a
 * module's badge, naming the author and searching. They work on JSON entries built here, with no
 * service or screen. Grouping depends on the system time zone, so its expected result is chosen by
 * zone, while today's date is passed in and the clock plays no part.
 */
#include "screens/activity/ActivityRecords.h"

#include <QTest>
#include <QTimeZone>

using namespace korvex;

namespace {
// The user is added only when one is given, so an entry without it has no "userId" key at all. The
// fixed action "CREATE" is what the search test finds in every entry.
QJsonObject entry(const QString &at, const QString &details = "d", const QJsonObject &user = {})
{
    QJsonObject e{{"createdAt", at}, {"details", details}, {"action", "CREATE"}, {"module", "fees"}, {"status", "success"}};
    if (!user.isEmpty())
        e.insert("userId", user);
    return e;
}
bool inNewYork()
{
    return QTimeZone::systemTimeZoneId() == "America/New_York";
}
} // namespace

// Runs in New York and in Lagos (see CMakeLists.txt).
class ActivityRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The grouping test treats every zone but New York as Lagos, so any third zone has to stop
        // the run here.
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        QVERIFY2(zone == "America/New_York" || zone == "Africa/Lagos", zone.constData());
    }

    // 04:30 UTC on 3 March is still 2 March in New York and already 3 March in Lagos.
    void groupsAroundLocalMidnight()
    {
        const QList<QJsonObject> entries = {entry("2026-03-03T04:30:00.000Z", "late"),
                                            entry("2026-03-02T18:00:00.000Z", "evening"),
                                            entry("2026-02-24T12:00:00.000Z", "last week")};
        // With 3 March as today, New York puts "late" (23:30 on 2 March) and "evening" (13:00)
        // together under yesterday, which makes two groups with last week's. Lagos has "late" at
        // 05:30 on 3 March, which makes three.
        const auto groups = activity::groupByDay(entries, QDate(2026, 3, 3));
        if (inNewYork()) {
            QCOMPARE(groups.size(), 2);
            QCOMPARE(groups.at(0).title, QStringLiteral("Yesterday"));
            QCOMPARE(groups.at(0).entries.size(), 2);
        } else {
            QCOMPARE(groups.size(), 3);
            QCOMPARE(groups.at(0).title, QStringLiteral("Today"));
            QCOMPARE(groups.at(1).title, QStringLiteral("Yesterday"));
            QCOMPARE(groups.at(1).entries.first().value("details").toString(), QStringLiteral("evening"));
        }
        // Noon UTC on 24 February is the same day in both zones, so this title holds for either
        // branch.
        QCOMPARE(groups.last().title, QStringLiteral("Tue Feb 24 2026"));
        // The service's order stays within a day.
        QCOMPARE(groups.first().entries.first().value("details").toString(), QStringLiteral("late"));
    }

    void daysKeepTheirFirstOccurrenceOrder()
    {
        // Entries "a" and "c" share 5 January though "b" stands between them: "c" joins the group
        // already opened instead of starting a third.
        const auto groups = activity::groupByDay({entry("2026-01-05T12:00:00Z", "a"), entry("2026-01-04T12:00:00Z", "b"),
                                                  entry("2026-01-05T13:00:00Z", "c")},
                                                 QDate(2026, 3, 3));
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).entries.size(), 2);
        QCOMPARE(groups.at(0).entries.at(1).value("details").toString(), QStringLiteral("c"));
    }

    void badges_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("badge");
        QTest::newRow("fees") << "fees" << "Finance";
        QTest::newRow("payment") << "school_fees_payment" << "Finance";
        QTest::newRow("expense") << "EXPENSE" << "Finance";
        QTest::newRow("result") << "result" << "Results";
        QTest::newRow("exam") << "exam" << "Results";
        QTest::newRow("student") << "student" << "Students";
        // This name holds "exam" too, yet has to give Settings and not Results, so the order in
        // which names are matched matters.
        QTest::newRow("settings") << "exam_settings" << "Settings";
        QTest::newRow("auth") << "auth" << "Authentication";
        // A module with no badge of its own shows its name with the underscore turned into a
        // space.
        QTest::newRow("other") << "class_arm" << "class arm";
    }
    void badges()
    {
        QFETCH(QString, module);
        QFETCH(QString, badge);
        QCOMPARE(activity::badgeOf(module), badge);
    }

    void authorAndSearch()
    {
        const QJsonObject ada{{"firstName", "Adaeze"}, {"surname", "Okonkwo"}, {"staffType", "director"}};
        const QList<QJsonObject> entries = {entry("2026-03-02T10:00:00Z", "Fee payment recorded", ada),
                                            entry("2026-03-02T11:00:00Z", "Signed in")};
        QCOMPARE(activity::author(entries.at(0)), QStringLiteral("Adaeze Okonkwo (director)"));
        // An entry without a user falls back to a general word.
        QCOMPARE(activity::author(entries.at(1)), QStringLiteral("Staff"));
        QCOMPARE(activity::searched(entries, "okonk").size(), 1);
        QCOMPARE(activity::searched(entries, "adaeze").size(), 0); // first names are not searched
        // Case is ignored both ways: capitals find "Signed in", and "create" below finds the
        // action "CREATE" in both entries.
        QCOMPARE(activity::searched(entries, "SIGNED").size(), 1);
        QCOMPARE(activity::searched(entries, "create").size(), 2);
        // An empty search keeps everything.
        QCOMPARE(activity::searched(entries, "").size(), 2);
    }
};

// Nothing here draws, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(ActivityRecordsTest)
#include "ActivityRecordsTest.moc"
