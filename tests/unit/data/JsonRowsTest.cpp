// The compact list answers every record as it was given, whichever part of it has been turned into
// text, and copies share one list and its compaction.
#include "data/JsonRows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

class JsonRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRecordReadsBackAsGiven_data();
    void everyRecordReadsBackAsGiven();
    void copiesShareTheCompaction();
    void outOfRangeIsAnEmptyRecord();
};

void JsonRowsTest::everyRecordReadsBackAsGiven_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("slice");
    // Joined, the three pieces make one array of four records: nested objects and arrays, escaped
    // quotes and backslashes, characters outside ASCII, null, an empty record and control
    // characters. Each is something a careless trip through text could alter.
    const QByteArray students =
        R"([{"_id":"a1","firstName":"Adé","lastName":"O\"Brien","class":{"_id":"c1","code":"JSS1","subclass":"A"},)"
        R"("nextOfKin":{"fullName":"Ngozi \\ Obi","phoneNumber":"0803"},"enrollments":[{"session":"s1"}],"age":12.5},)"
        R"({"_id":"a2","firstName":"李","lastName":"😀","middleName":"","status":null,"active":true},)"
        R"({},{"_id":"a4","note":"line\nbreak\ttab\u0001"}])";
    // An empty list has to be done at the first call, so the loop in the test body is not entered
    // for it.
    QTest::newRow("empty list") << QByteArray("[]") << 1;
    QTest::newRow("one record a slice") << students << 1;
    // Four records in slices of three take two calls: the first leaves one record parsed, the
    // second ends the work and already answers true. The mixed state is therefore checked once
    // here, and three times with slices of one.
    QTest::newRow("uneven slices") << students << 3;
    QTest::newRow("all in one slice") << students << 100;
    // Elements that are not records read as empty records, as the directory always read them.
    QTest::newRow("not records") << QByteArray(R"([1,"text",null,[1,2],{"_id":"x"}])") << 2;
}

void JsonRowsTest::everyRecordReadsBackAsGiven()
{
    QFETCH(QByteArray, list);
    QFETCH(int, slice);
    const QJsonArray given = QJsonDocument::fromJson(list).array();
    QVERIFY(!QJsonDocument::fromJson(list).isNull());
    JsonRows rows(given);
    QCOMPARE(rows.size(), given.size());
    const auto readsAsGiven = [&] {
        for (qsizetype i = 0; i < given.size(); ++i) {
            if (rows.at(i) != given.at(i).toObject()) {
                qWarning() << "record" << i << "reads" << rows.at(i) << "instead of" << given.at(i);
                return false;
            }
        }
        return true;
    };
    QVERIFY(readsAsGiven());
    int passes = 0;
    while (!rows.compactSome(slice)) {
        ++passes;
        // Part text, part parsed.
        QVERIFY(!rows.isCompact());
        QVERIFY(readsAsGiven());
        // Bounds the loop, so that a compaction which makes no headway fails the test instead of
        // hanging it.
        QVERIFY(passes <= given.size());
    }
    QVERIFY(rows.isCompact());
    QVERIFY(readsAsGiven());
    // The given list may hold numbers, text or null, so the expected array is built from what each
    // element reads as: [1,{"_id":"x"}] becomes [{},{"_id":"x"}].
    QJsonArray objects;
    for (const QJsonValue &v : given)
        objects.append(v.toObject());
    QCOMPARE(rows.toArray(), objects);
    QCOMPARE(rows.textBytes() > 0, !given.isEmpty());
    // Once compact, further calls change nothing.
    QVERIFY(rows.compactSome(slice));
    QVERIFY(readsAsGiven());
}

void JsonRowsTest::copiesShareTheCompaction()
{
    QJsonArray given;
    for (int i = 0; i < 10; ++i)
        given.append(QJsonObject{{u"_id"_s, QString::number(i)}, {u"name"_s, u"Student %1"_s.arg(i)}});
    JsonRows screen(given);
    JsonRows model = screen;
    QVERIFY(model.sharesWith(screen));
    QCOMPARE(screen.holders(), 2);
    // Four of the ten records are done through one copy and the other six through its twin. The
    // second call can answer true only if both continue from the same position.
    QVERIFY(!model.compactSome(4));
    QVERIFY(screen.compactSome(6));
    QVERIFY(model.isCompact());
    QCOMPARE(model.textBytes(), screen.textBytes());
    QCOMPARE(model.at(9).value(u"name"_s).toString(), u"Student 9"_s);
    // A list built apart is not the same list.
    QVERIFY(!JsonRows(given).sharesWith(screen));
}

void JsonRowsTest::outOfRangeIsAnEmptyRecord()
{
    // With one record the valid index is 0, so -1 and 1 lie just outside on either side.
    JsonRows rows(QJsonArray{QJsonObject{{u"_id"_s, u"a"_s}}});
    QVERIFY(rows.at(-1).isEmpty());
    QVERIFY(rows.at(1).isEmpty());
    rows.compactSome(1);
    QVERIFY(rows.at(1).isEmpty());
    QCOMPARE(rows.at(0).value(u"_id"_s).toString(), u"a"_s);
    QVERIFY(JsonRows().isEmpty());
    QVERIFY(JsonRows().compactSome(1));
}

QTEST_GUILESS_MAIN(JsonRowsTest)
#include "JsonRowsTest.moc"
