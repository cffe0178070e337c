/*
 * Pins the parts of the sync service that work without a running service: which requests are
 * prefetched for a role and in what order, how sections are flattened into classes, how the sync
 * time is written and how the tick interval is overridden. The list tests turn entries into texts
 * through describe. One test fixes the full list literally, and the role test then picks its
 * expectations out of that list by row number, so it checks only selection and order. The tick
 * test works through an environment variable, which is state of the whole process.
 */
#include "data/SyncService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QTest>
#include <QTime>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Row numbers (1-based) of the prefetch list as "path?query" texts, the way the service sees them.
QStringList describe(const QList<PrefetchEntry> &entries)
{
    QStringList out;
    for (const PrefetchEntry &e : entries) {
        QString text = e.path;
        // Each parameter gets its own question mark, so two would read "/a?x=1?y=2". The texts are
        // only for comparing and are not request addresses.
        for (const auto &[name, value] : e.params)
            text += u"?"_s + name + u"="_s + json::toText(value);
        out << text;
    }
    return out;
}

// Rows come out in the order of the numbers given: rows({12, 14}) yields the attendance entry,
// then the results entry. Inserting an entry into the prefetch list shifts the later numbers, so
// the role table has to be renumbered with it.
QStringList rows(std::initializer_list<int> numbers)
{
    const QStringList all = describe(SyncService::prefetchList());
    QStringList out;
    for (int n : numbers)
        out << all.at(n - 1);
    return out;
}

QJsonObject cls(const QString &name)
{
    return QJsonObject{{u"_id"_s, name}, {u"name"_s, name}};
}

} // namespace

class SyncPlanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void prefetchListIsTheScreensOwnRequests()
    {
        // The comparison is ordered, so moving an entry fails here too. The positions in this
        // list, counted from 1, are the numbers the role table uses.
        const QStringList expected = {
            u"/session?limit=100"_s,
            u"/term?limit=100"_s,
            u"/section?limit=100"_s,
            u"/class?limit=200"_s,
            u"/subject?limit=200"_s,
            u"/student?limit=500"_s,
            u"/subject-class/get?limit=200"_s,
            u"/notification?limit=100"_s,
            u"/complain/school"_s,
            u"/school-settings"_s,
            u"/exam-settings"_s,
            u"/attendance/my-classes"_s,
            u"/staff?limit=300"_s,
            u"/result/results?limit=200"_s,
            u"/schoolfees?limit=100"_s,
            u"/payment/get-all-school-fees-transaction?limit=200"_s,
            u"/expenses?limit=200"_s,
            u"/inventory?limit=500"_s,
            u"/calendar"_s,
        };
        QCOMPARE(describe(SyncService::prefetchList()), expected);
        // The cache key follows the value's JSON type: a limit must be a number, never a text.
        for (const PrefetchEntry &e : SyncService::prefetchList()) {
            // describe has turned the values into text, so their type is checked on the entries
            // themselves.
            for (const auto &param : e.params)
                QVERIFY2(param.second.isDouble(), qPrintable(e.path));
        }
    }

    void prefetchByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("expected");
        // Rows 1 to 11 and row 19, the calendar, are expected for each role in the table; the
        // calendar is added per role because it comes last in the full list.
        const QStringList everyone = rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        QTest::newRow("teacher") << u"teacher"_s << everyone + rows({12, 14, 19});
        // The role is matched without regard to case, so "Teacher" gets the same list as
        // "teacher".
        QTest::newRow("teacher in capitals") << u"Teacher"_s << everyone + rows({12, 14, 19});
        QTest::newRow("finance-officer") << u"finance-officer"_s << everyone + rows({15, 16, 17, 18, 19});
        QTest::newRow("director") << u"director"_s << everyone + rows({13, 14, 15, 16, 17, 18, 19});
        QTest::newRow("head-mistress") << u"head-mistress"_s << everyone + rows({13, 14, 15, 16, 17, 18, 19});
        QTest::newRow("admin-officer") << u"admin-officer"_s << everyone + rows({13, 18, 19});
        QTest::newRow("exam-officer") << u"exam-officer"_s << everyone + rows({14, 19});
        QTest::newRow("non-academic") << u"non-academic"_s << everyone + rows({19});
        // An unknown or empty role falls back to the common entries; it yields neither an empty
        // list nor the full one.
        QTest::newRow("unlisted role") << u"librarian"_s << everyone + rows({19});
        QTest::newRow("no role") << QString() << everyone + rows({19});
    }
    void prefetchByRole()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(SyncService::prefetchListFor(role)), expected);
    }

    void flattenClasses_data()
    {
        QTest::addColumn<QJsonArray>("payload");
        QTest::addColumn<QStringList>("expected");
        const QJsonObject junior{{u"name"_s, u"Junior"_s},
                                 {u"classes"_s, QJsonArray{cls(u"J1"_s), cls(u"J2"_s), cls(u"J3"_s)}}};
        const QJsonObject senior{{u"name"_s, u"Senior"_s},
                                 {u"classes"_s, QJsonArray{cls(u"S1"_s), cls(u"S2"_s), cls(u"S3"_s), cls(u"S4"_s)}}};
        QTest::newRow("two sections of 3 and 4")
            << QJsonArray{junior, senior} << QStringList{u"J1"_s, u"J2"_s, u"J3"_s, u"S1"_s, u"S2"_s, u"S3"_s, u"S4"_s};
        // Entries without a classes member are taken as classes and pass through unchanged, so
        // sections and classes may share one payload, as in the mixed row.
        QTest::newRow("plain classes") << QJsonArray{cls(u"A"_s), cls(u"B"_s)} << QStringList{u"A"_s, u"B"_s};
        QTest::newRow("mixed") << QJsonArray{cls(u"A"_s), junior} << QStringList{u"A"_s, u"J1"_s, u"J2"_s, u"J3"_s};
        // A section whose classes member is not a list counts as a class itself.
        QTest::newRow("classes not a list")
            << QJsonArray{QJsonObject{{u"name"_s, u"Odd"_s}, {u"classes"_s, u"none"_s}}} << QStringList{u"Odd"_s};
        // An empty classes list still marks a section, so it contributes nothing, not even its own
        // name.
        QTest::newRow("empty section") << QJsonArray{QJsonObject{{u"name"_s, u"E"_s}, {u"classes"_s, QJsonArray{}}}}
                                       << QStringList{};
        QTest::newRow("empty") << QJsonArray{} << QStringList{};
    }
    void flattenClasses()
    {
        QFETCH(QJsonArray, payload);
        QFETCH(QStringList, expected);
        QStringList names;
        // The namespace is needed: inside this slot the plain name would find the slot itself,
        // which takes no argument. Names are collected in output order, so the order of sections
        // and classes is checked as well.
        for (const QJsonValue &v : korvex::flattenClasses(payload))
            names << v.toObject().value(u"name"_s).toString();
        QCOMPARE(names, expected);
    }

    void syncTimeFormat_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("24-hour") << u"en_GB"_s << QTime(9, 5) << u"09:05"_s;
        QTest::newRow("24-hour afternoon") << u"de_DE"_s << QTime(21, 47, 33) << u"21:47"_s;
        // The hour is padded to two digits in the 12-hour form too: 9:05 becomes "09:05 AM" and
        // 13:07 becomes "01:07 PM".
        QTest::newRow("12-hour") << u"en_US"_s << QTime(9, 5) << u"09:05 AM"_s;
        QTest::newRow("12-hour afternoon") << u"en_US"_s << QTime(13, 7) << u"01:07 PM"_s;
        // The C locale's time format includes seconds. They are cut, not rounded, so 9:05:59 stays
        // "09:05".
        QTest::newRow("format with seconds") << u"C"_s << QTime(9, 5, 59) << u"09:05"_s;
        // The letters after the minutes are literal text in the locale's format and must survive
        // the rewriting of its hour and second fields.
        QTest::newRow("quoted literal kept") << u"bg_BG"_s << QTime(7, 30) << u"07:30 ч."_s;
    }
    void syncTimeFormat()
    {
        QFETCH(QString, locale);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(SyncService::formatSyncTime(time, QLocale(locale)), expected);
    }

    void tickIntervalOverride_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("unset") << QByteArray() << SyncService::kTickIntervalMs;
        QTest::newRow("short") << QByteArray("250") << 250;
        QTest::newRow("not a number") << QByteArray("soon") << SyncService::kTickIntervalMs;
        // Zero and negative numbers parse well but fall back to the default like unreadable text,
        // so only a positive interval overrides it.
        QTest::newRow("zero") << QByteArray("0") << SyncService::kTickIntervalMs;
        QTest::newRow("negative") << QByteArray("-5") << SyncService::kTickIntervalMs;
    }
    void tickIntervalOverride()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        // A null array stands for "unset". Removing the variable matters because the test run may
        // have inherited one from its environment.
        if (value.isNull())
            qunsetenv("KORVEX_SYNC_TICK_MS");
        else
            qputenv("KORVEX_SYNC_TICK_MS", value);
        QCOMPARE(SyncService::configuredTickIntervalMs(), expected);
        // Each row sets or removes the variable itself at the start, so this serves whatever runs
        // after the last row.
        qunsetenv("KORVEX_SYNC_TICK_MS");
    }
};

QTEST_GUILESS_MAIN(SyncPlanTest)
#include "SyncPlanTest.moc"
