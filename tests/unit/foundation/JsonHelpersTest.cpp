// The shared JSON helpers: the truthiness and payload rules that every caller relies on, and JSON
// text that keeps the caller's member order.
#include "client/data/Json.h"

#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

// QtTest runs a slot once for each row its _data partner adds; the slots without a partner hold
// cases that don't fit a table, such as failed parses and NaN.
class JsonHelpersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void truthy_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("truthy");
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("empty text") << QJsonValue(u""_s) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << false;
        // Truthiness follows JavaScript: an empty object or array counts as true, and so does the
        // text "0", although the number 0 is false.
        QTest::newRow("empty object") << QJsonValue(QJsonObject{}) << true;
        QTest::newRow("empty array") << QJsonValue(QJsonArray{}) << true;
        QTest::newRow("text 0") << QJsonValue(u"0"_s) << true;
        QTest::newRow("negative") << QJsonValue(-1) << true;
    }
    void truthy()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, truthy);
        QCOMPARE(json::truthy(value), truthy);
    }

    void payload_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("wrapped") << QByteArray(R"({"data":{"a":1},"message":"ok"})") << QByteArray(R"({"a":1})");
        // The data member replaces the body only when it is truthy. An empty list is, so [] comes
        // out, while null or false leaves the whole body as the payload.
        QTest::newRow("empty list is truthy") << QByteArray(R"({"data":[]})") << QByteArray("[]");
        QTest::newRow("null data") << QByteArray(R"({"data":null,"x":1})") << QByteArray(R"({"data":null,"x":1})");
        QTest::newRow("false data") << QByteArray(R"({"data":false})") << QByteArray(R"({"data":false})");
        QTest::newRow("no data") << QByteArray(R"({"students":[1]})") << QByteArray(R"({"students":[1]})");
        QTest::newRow("bare list") << QByteArray("[1,2]") << QByteArray("[1,2]");
        QTest::newRow("text body") << QByteArray(R"("ok")") << QByteArray(R"("ok")");
    }
    void payload()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, payload);
        const auto parsed = json::parse(body);
        QVERIFY(parsed);
        // Comparing as text covers any JSON type at once. The expected two-member object has its
        // keys in alphabetical order, the order QJsonObject keeps them in.
        QCOMPARE(json::stringify(json::payload(*parsed)), QString::fromUtf8(payload));
    }

    void parseTakesBareScalarsAndRejectsText()
    {
        QCOMPARE(json::parse("42")->toDouble(), 42.0);
        QCOMPARE(json::parse("\"ok\"")->toString(), u"ok"_s);
        QVERIFY(json::parse("true")->toBool());
        // A parsed null is a value that is present and null, which differs from the failed parses
        // below, where there is no value at all.
        QVERIFY(json::parse(" null ")->isNull());
        QVERIFY(!json::parse("ok"));
        QVERIFY(!json::parse(""));
        // Put between brackets, "1,2" would read as a list of two and "1][" would begin with a
        // complete list, so wrapping a scalar to parse it needs more than a check that some list
        // came out.
        QVERIFY(!json::parse("1,2"));
        QVERIFY(!json::parse("1]["));
    }

    void stringifyKeepsMemberOrder()
    {
        // The undefined skip member is left out entirely, while the null status is written. Inside
        // the text, é stays as it is and the quotes get a backslash.
        const OrderedRecord params{{u"limit"_s, 500}, {u"page"_s, 2}, {u"search"_s, u"Ad\u00e9 \"O\""_s},
                                   {u"skip"_s, QJsonValue(QJsonValue::Undefined)}, {u"status"_s, QJsonValue::Null}};
        QCOMPARE(json::stringify(params), u"{\"limit\":500,\"page\":2,\"search\":\"Ad\u00e9 \\\"O\\\"\",\"status\":null}"_s);
        QCOMPARE(json::stringify(OrderedRecord{}), u"{}"_s);
        QCOMPARE(json::stringify(QJsonValue(1.5)), u"1.5"_s);
    }

    void toNumber_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("number");
        QTest::newRow("text 3") << QJsonValue(u"3"_s) << 3.0;
        // Text is trimmed before conversion and empty text counts as 0, as JavaScript's Number()
        // does it.
        QTest::newRow("padded text") << QJsonValue(u" 3 "_s) << 3.0;
        QTest::newRow("empty text") << QJsonValue(u""_s) << 0.0;
        QTest::newRow("true") << QJsonValue(true) << 1.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0.0;
    }
    void toNumber()
    {
        QFETCH(QJsonValue, value);
        QFETCH(double, number);
        QCOMPARE(json::toNumber(value), number);
    }
    // Undefined gives NaN although null gives 0, so the two can't be swapped. NaN is unequal to
    // itself under ==, so callers need std::isnan to notice it.
    void toNumberOfNonNumbersIsNaN()
    {
        QVERIFY(std::isnan(json::toNumber(QJsonValue(u"three"_s))));
        QVERIFY(std::isnan(json::toNumber(QJsonValue(QJsonValue::Undefined))));
        QVERIFY(std::isnan(json::toNumber(QJsonValue(QJsonObject{}))));
    }
};

QTEST_GUILESS_MAIN(JsonHelpersTest)
#include "JsonHelpersTest.moc"
