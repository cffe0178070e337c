/*
 * Checks how stored calendar values become days and text: which day a date string means, how a
 * start and an end are shown, how categories are labelled and which events come next. The
 * functions are called directly, without a window or a service, and compared with fixed results.
 * The rule behind the cases is that the day is the one written in the string, whatever offset
 * follows it.
 */
#include "shell/CalendarDates.h"

#include <QTest>
#include <QTimeZone>

using namespace korvex;

// Run under two time zones (see CMakeLists.txt): a day is a day everywhere.
class CalendarDatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Logged so that the output tells which time zone a failure belongs to.
    void initTestCase() { qInfo() << "time zone" << QTimeZone::systemTimeZoneId(); }

    void dayOf_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDate>("day");
        QTest::newRow("date only") << "2025-10-01" << QDate(2025, 10, 1);
        QTest::newRow("UTC midnight") << "2025-10-01T00:00:00.000Z" << QDate(2025, 10, 1);
        QTest::newRow("late UTC evening") << "2025-10-01T23:30:00Z" << QDate(2025, 10, 1);
        // The school's own local midnight is its day, not the evening before in UTC.
        QTest::newRow("local midnight with its offset") << "2027-02-10T00:00:00+01:00" << QDate(2027, 2, 10);
        // In UTC this is 23:30 on 1 October, yet the day stays 2 October.
        QTest::newRow("just after local midnight") << "2025-10-02T00:30:00+01:00" << QDate(2025, 10, 2);
        QTest::newRow("local midnight with milliseconds") << "2027-02-10T00:00:00.000+01:00" << QDate(2027, 2, 10);
        // The opposite case: 03:00 on 2 October in UTC, yet still 1 October.
        QTest::newRow("local evening west of UTC") << "2025-10-01T22:00:00-05:00" << QDate(2025, 10, 1);
        // Text that holds no date gives an invalid QDate, not today, and the form then gets an
        // empty string.
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("nonsense") << "soon" << QDate();
    }
    void dayOf()
    {
        QFETCH(QString, value);
        QFETCH(QDate, day);
        QCOMPARE(calendar::dayOf(value), day);
        QCOMPARE(calendar::formDate(value), day.isValid() ? day.toString(Qt::ISODate) : QString());
    }

    void shownAsTheSameDay()
    {
        QCOMPARE(calendar::rangeText({{"startDate", "2025-10-01"}, {"endDate", QJsonValue::Null}}),
                 QStringLiteral("Wed, 1 Oct 2025"));
        // Both ends fall on one day although they are written differently, so a single date is
        // shown.
        QCOMPARE(calendar::rangeText({{"startDate", "2025-10-01"}, {"endDate", "2025-10-01T00:00:00.000Z"}}),
                 QStringLiteral("Wed, 1 Oct 2025"));
        QCOMPARE(calendar::rangeText({{"startDate", "2027-02-10T00:00:00+01:00"}, {"endDate", "2027-02-10"}}),
                 QStringLiteral("Wed, 10 Feb 2027"));
        QCOMPARE(calendar::rangeText({{"startDate", "2025-10-23"}, {"endDate", "2025-10-24"}}),
                 QStringLiteral("Thu, 23 Oct 2025 – Fri, 24 Oct 2025"));
    }

    void labels()
    {
        QCOMPARE(calendar::categoryLabel("holiday"), QStringLiteral("Holiday / break"));
        QCOMPARE(calendar::categoryLabel("meeting"), QStringLiteral("Meeting (PTA, staff)"));
        // An unknown category is shown as it is stored.
        QCOMPARE(calendar::categoryLabel("sports-day"), QStringLiteral("sports-day"));
        QCOMPARE(calendar::categories().size(), 5);
    }

    void upcomingFromToday()
    {
        const QList<QJsonObject> events = {
            {{"title", "Past"}, {"startDate", "2026-01-01"}},
            {{"title", "Running break"}, {"startDate", "2026-02-28"}, {"endDate", "2026-03-05"}},
            {{"title", "Later"}, {"startDate", "2026-04-10"}},
            {{"title", "Today"}, {"startDate", "2026-03-02T00:00:00.000Z"}},
            {{"title", "Soon"}, {"startDate", "2026-03-09"}},
        };
        // The break began before 2 March but runs to the 5th, so it still counts. "Past" has no
        // end and was over on its own day. The rest is ordered by start, which puts "Today" before
        // "Soon", and the limit of three cuts off "Later".
        const auto next = calendar::upcoming(events, QDate(2026, 3, 2), 3);
        QCOMPARE(next.size(), 3);
        QCOMPARE(next.at(0).value("title").toString(), QStringLiteral("Running break"));
        QCOMPARE(next.at(1).value("title").toString(), QStringLiteral("Today"));
        QCOMPARE(next.at(2).value("title").toString(), QStringLiteral("Soon"));
    }
};

// No widgets are used, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(CalendarDatesTest)
#include "CalendarDatesTest.moc"
