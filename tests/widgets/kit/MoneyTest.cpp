// Money in kobo: totals that doubles get wrong, typed amounts in any computer language, and figures that
// never fall into exponent form.
#include "kit/FormatNaira.h"
#include "kit/Money.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QTest>

#include <limits>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

// The optional must be known to Qt's meta-type system before addColumn and QFETCH can carry it
// through a data table. The macro has to stand at global scope, which is why the type is spelled
// with its namespace.
Q_DECLARE_METATYPE(std::optional<korvex::Kobo>)

namespace {
// Typed as the optional itself, because QCOMPARE wants the same type on both sides and a bare
// nullopt would not match. It differs from an optional holding Kobo(0), so a refusal cannot pass
// for a zero amount.
const std::optional<Kobo> kRefused = std::nullopt;
}

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once per row.
class MoneyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function and each data row, also when a check failed and the function
    // returned early. Without it the German default set in one test would leak into those that
    // follow.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void totalsInKobo();
    void formatNairaDouble_data();
    void formatNairaDouble();
    void formatNairaIgnoresTheComputersLanguage();
    void koboFromNaira_data();
    void koboFromNaira();
    void koboFromJson_data();
    void koboFromJson();
    void parseNairaInput_data();
    void parseNairaInput();
    void formatNairaKobo_data();
    void formatNairaKobo();
    void largestAmountTheServiceHolds();
};

void MoneyTest::totalsInKobo()
{
    // The three fee payments of one student: summed as doubles the total sits just under the half.
    const double doubleSum = 17380.76 + 496.78 + 12548.96;
    // Proves that the sum really lands below the half. If it came out as exactly 30426.5, the next
    // check would say nothing about rounding.
    QVERIFY(doubleSum < 30426.5);
    QCOMPARE(formatNaira(doubleSum), u"₦30,426.50"_s);

    // Each amount is rounded to whole kobo before adding, so the additions are exact integers:
    // 1738076 + 49678 + 1254896 = 3042650.
    const Kobo koboSum = korvex::koboFromNaira(17380.76) + korvex::koboFromNaira(496.78) + korvex::koboFromNaira(12548.96);
    QCOMPARE(koboSum, Kobo(3042650));
    QCOMPARE(korvex::formatNairaKobo(koboSum), u"₦30,426.50"_s);
    QCOMPARE(nairaFromKobo(koboSum), 30426.5);

    // Sums of amounts the service sent as text go the same way.
    Kobo fromJson = 0;
    // value() throws on an empty optional, so a refused text stops the test instead of adding
    // nothing to the sum.
    for (const char *amount : {"17380.76", "496.78", "12548.96"})
        fromJson += korvex::koboFromJson(QJsonValue(QString::fromLatin1(amount))).value();
    QCOMPARE(fromJson, koboSum);
}

void MoneyTest::formatNairaDouble_data()
{
    // The values streamed into a row must follow the order of the columns, and QFETCH finds them
    // by these names.
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << u"₦0"_s;
    // Negative zero equals zero but still carries a sign bit, so a formatter that looked at that
    // bit would print a minus here.
    QTest::newRow("negative zero") << -0.0 << u"₦0"_s;
    // The minus goes before the naira sign, and an amount under one naira keeps its sign although
    // its whole part is 0.
    QTest::newRow("small negative") << -0.4 << u"-₦0.40"_s;
    QTest::newRow("half naira") << 2.5 << u"₦2.50"_s;
    QTest::newRow("negative half naira") << -2.5 << u"-₦2.50"_s;
    QTest::newRow("under a naira") << 0.49 << u"₦0.49"_s;
    QTest::newRow("ten kobo") << 0.1 << u"₦0.10"_s;
    // 0.125 is exact in binary, so 12.5 kobo is a true tie and the row pins down its direction:
    // 13, not 12.
    QTest::newRow("half a kobo rounds away from zero") << 0.125 << u"₦0.13"_s;
    QTest::newRow("million with kobo") << 1234567.89 << u"₦1,234,567.89"_s;
    QTest::newRow("receipt amount") << 12345678.9 << u"₦12,345,678.90"_s;
    QTest::newRow("one and a quarter million") << 1250000.0 << u"₦1,250,000"_s;
    QTest::newRow("ten trillion") << 1e13 << u"₦10,000,000,000,000"_s;
    // 1e20 naira would be 1e22 kobo, far above the largest Kobo of 9223372036854775807. The double
    // version therefore has to write such figures without going through Kobo.
    QTest::newRow("beyond what kobo hold") << 1e20 << u"₦100,000,000,000,000,000,000"_s;
    QTest::newRow("huge negative") << -1e18 << u"-₦1,000,000,000,000,000,000"_s;
    // Infinity and not-a-number have no figure to show, and both come out as a plain zero.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u"₦0"_s;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"₦0"_s;
}

void MoneyTest::formatNairaDouble()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(formatNaira(amount), text);
    QVERIFY(!text.contains(u'e', Qt::CaseInsensitive));
}

void MoneyTest::formatNairaIgnoresTheComputersLanguage()
{
    // German groups with points and puts a comma before the decimals. A function that asked the
    // default locale would write 1.234.567 below, or read the typed amounts differently.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(formatNaira(1234567.0), u"₦1,234,567"_s);
    QCOMPARE(korvex::formatNairaKobo(123456789), u"₦1,234,567.89"_s);
    QCOMPARE(formatNaira(1234567.5), u"₦1,234,567.50"_s);
    QCOMPARE(korvex::parseNairaInput(u"1,234.50"_s), std::optional<Kobo>(123450));
    // A German user's "1.234,50" is not read as one naira and change.
    QCOMPARE(korvex::parseNairaInput(u"1.234,50"_s), kRefused);
    QCOMPARE(korvex::koboFromJson(QJsonValue(u"1234.5"_s)), std::optional<Kobo>(123450));
}

void MoneyTest::koboFromNaira_data()
{
    QTest::addColumn<double>("naira");
    QTest::addColumn<Kobo>("kobo");
    QTest::newRow("two decimals") << 17380.76 << Kobo(1738076);
    QTest::newRow("tenth") << 0.1 << Kobo(10);
    // 1.15 has no exact binary form, and times 100 it gives slightly less than 115. Cutting off
    // the fraction would yield 114, so the conversion has to round.
    QTest::newRow("binary trouble") << 1.15 << Kobo(115);
    QTest::newRow("negative") << -496.78 << Kobo(-49678);
    QTest::newRow("half kobo away from zero") << 0.125 << Kobo(13);
    // Ties go away from zero on both sides: 12.5 kobo becomes 13 and -12.5 becomes -13.
    QTest::newRow("negative half kobo") << -0.125 << Kobo(-13);
    QTest::newRow("large exact") << 90071992547.4 << Kobo(9007199254740);
    // The result is a plain Kobo with no way to say "no amount", so not-a-number becomes 0.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << Kobo(0);
    // Amounts outside the range stop at the nearest limit. Casting such a double straight to an
    // integer is undefined behaviour in C++, so the limit has to be applied before the cast.
    QTest::newRow("clamped") << 1e30 << std::numeric_limits<Kobo>::max();
    QTest::newRow("clamped negative") << -1e30 << std::numeric_limits<Kobo>::min();
}

void MoneyTest::koboFromNaira()
{
    QFETCH(double, naira);
    QFETCH(Kobo, kobo);
    QCOMPARE(korvex::koboFromNaira(naira), kobo);
}

void MoneyTest::koboFromJson_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<std::optional<Kobo>>("kobo");
    QTest::newRow("number") << QJsonValue(12548.96) << std::optional<Kobo>(1254896);
    QTest::newRow("integer") << QJsonValue(50000) << std::optional<Kobo>(5000000);
    QTest::newRow("text") << QJsonValue(u"17380.76"_s) << std::optional<Kobo>(1738076);
    QTest::newRow("text with spaces") << QJsonValue(u" 250000 "_s) << std::optional<Kobo>(25000000);
    QTest::newRow("negative text") << QJsonValue(u"-50"_s) << std::optional<Kobo>(-5000);
    // Text from JSON may have a third decimal and is rounded, 12.5 kobo to 13. Typed input is
    // stricter and refuses "1.005".
    QTest::newRow("three decimals round") << QJsonValue(u"0.125"_s) << std::optional<Kobo>(13);
    QTest::newRow("leading point") << QJsonValue(u".5"_s) << std::optional<Kobo>(50);
    // Null, a missing value and a bool give no amount at all, so a caller can tell them from a
    // real 0.
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << kRefused;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << kRefused;
    QTest::newRow("bool") << QJsonValue(true) << kRefused;
    QTest::newRow("empty text") << QJsonValue(u""_s) << kRefused;
    QTest::newRow("words") << QJsonValue(u"n/a"_s) << kRefused;
    QTest::newRow("exponent text") << QJsonValue(u"1e5"_s) << kRefused;
    QTest::newRow("infinity text") << QJsonValue(u"Infinity"_s) << kRefused;
    QTest::newRow("too many digits") << QJsonValue(u"123456789012345678901"_s) << kRefused;
    // A number too large for kobo is refused here, whereas koboFromNaira stops at the limit for
    // the same kind of value.
    QTest::newRow("number beyond kobo") << QJsonValue(1e19) << kRefused;
}

void MoneyTest::koboFromJson()
{
    QFETCH(QJsonValue, value);
    QFETCH(std::optional<Kobo>, kobo);
    QCOMPARE(korvex::koboFromJson(value), kobo);
}

void MoneyTest::parseNairaInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("allowNegative");
    QTest::addColumn<std::optional<Kobo>>("kobo");
    QTest::newRow("whole") << u"45000"_s << false << std::optional<Kobo>(4500000);
    QTest::newRow("grouped") << u"1,250,000"_s << false << std::optional<Kobo>(125000000);
    // A single decimal counts tenths of a naira, so .5 is 50 kobo and the total is 125000050.
    QTest::newRow("grouped with kobo") << u"1,250,000.5"_s << false << std::optional<Kobo>(125000050);
    QTest::newRow("two decimals") << u"496.78"_s << false << std::optional<Kobo>(49678);
    QTest::newRow("surrounding spaces") << u"  20 "_s << false << std::optional<Kobo>(2000);
    QTest::newRow("zero") << u"0"_s << false << std::optional<Kobo>(0);
    QTest::newRow("negative allowed") << u"-1,500"_s << true << std::optional<Kobo>(-150000);
    // The sign alone decides this row: a minus is accepted only when allowNegative is set.
    QTest::newRow("negative refused") << u"-1500"_s << false << kRefused;
    QTest::newRow("empty") << u""_s << false << kRefused;
    QTest::newRow("spaces only") << u"   "_s << false << kRefused;
    QTest::newRow("three decimals") << u"1.005"_s << false << kRefused;
    QTest::newRow("exponent") << u"1e6"_s << false << kRefused;
    QTest::newRow("infinity") << u"inf"_s << false << kRefused;
    QTest::newRow("nan") << u"nan"_s << false << kRefused;
    // A comma is accepted only before a full group of three digits. Dropping it here would turn
    // 12,50 into 1250 naira, a hundred times what was probably typed.
    QTest::newRow("misplaced comma") << u"12,50"_s << false << kRefused;
    QTest::newRow("comma as decimal point") << u"12,5"_s << false << kRefused;
    QTest::newRow("two points") << u"1.2.3"_s << false << kRefused;
    QTest::newRow("plus sign") << u"+5"_s << false << kRefused;
    QTest::newRow("letters") << u"12abc"_s << false << kRefused;
    QTest::newRow("trailing point") << u"12."_s << false << kRefused;
    QTest::newRow("beyond kobo") << u"99999999999999999999"_s << false << kRefused;
    // Doubles of this size lie 16 naira apart, so this row and the next would be the same number.
    // Telling them apart takes integer arithmetic on the digits.
    QTest::newRow("largest that fits") << u"92233720368547758.07"_s << false
                                       << std::optional<Kobo>(std::numeric_limits<Kobo>::max());
    QTest::newRow("one kobo more") << u"92233720368547758.08"_s << false << kRefused;
}

void MoneyTest::parseNairaInput()
{
    QFETCH(QString, typed);
    QFETCH(bool, allowNegative);
    QFETCH(std::optional<Kobo>, kobo);
    QCOMPARE(korvex::parseNairaInput(typed, allowNegative), kobo);
}

void MoneyTest::formatNairaKobo_data()
{
    QTest::addColumn<Kobo>("kobo");
    QTest::addColumn<QString>("text");
    // Whole naira are written without a kobo part, and other amounts always get two decimals, as
    // the rows below show.
    QTest::newRow("whole") << Kobo(120000000) << u"₦1,200,000"_s;
    QTest::newRow("whole below a thousand") << Kobo(95000) << u"₦950"_s;
    QTest::newRow("half naira keeps its zero") << Kobo(123456750) << u"₦1,234,567.50"_s;
    QTest::newRow("kobo") << Kobo(1234567890) << u"₦12,345,678.90"_s;
    QTest::newRow("ten kobo") << Kobo(10) << u"₦0.10"_s;
    // The kobo part is padded to two digits; without the padding 1 kobo would read as ₦0.1, which
    // is ten.
    QTest::newRow("one kobo") << Kobo(1) << u"₦0.01"_s;
    QTest::newRow("ninety-nine kobo") << Kobo(99) << u"₦0.99"_s;
    QTest::newRow("penalty") << Kobo(250055) << u"₦2,500.55"_s;
    QTest::newRow("negative") << Kobo(-49678) << u"-₦496.78"_s;
    QTest::newRow("negative whole") << Kobo(-5000) << u"-₦50"_s;
    QTest::newRow("zero") << Kobo(0) << u"₦0"_s;
    // The service keeps amounts as JSON numbers: whole kobo stay exact up to 2^53 kobo.
    QTest::newRow("largest the service holds exactly") << Kobo(9007199254740991) << u"₦90,071,992,547,409.91"_s;
    QTest::newRow("largest kobo") << std::numeric_limits<Kobo>::max() << u"₦92,233,720,368,547,758.07"_s;
    // The smallest value has no positive counterpart in 64 bits, so simply negating it before
    // formatting would overflow. That is also why it ends in 08 and the largest in 07.
    QTest::newRow("smallest kobo") << std::numeric_limits<Kobo>::min() << u"-₦92,233,720,368,547,758.08"_s;
}

void MoneyTest::formatNairaKobo()
{
    QFETCH(Kobo, kobo);
    QFETCH(QString, text);
    QCOMPARE(korvex::formatNairaKobo(kobo), text);
}

void MoneyTest::largestAmountTheServiceHolds()
{
    // From the service's JSON number to the figure on the receipt, without a kobo lost on the way.
    const QJsonValue sent = QJsonDocument::fromJson("[90071992547409.91]").array().at(0);
    QCOMPARE(korvex::koboFromJson(sent), std::optional<Kobo>(9007199254740991));
    // The JSON value is handed over as it is. QJsonValue does not convert to double by itself, so
    // this goes through a formatNaira that takes JSON, not the one tested with doubles above.
    QCOMPARE(formatNaira(sent), u"₦90,071,992,547,409.91"_s);
    QCOMPARE(formatNaira(QJsonValue(0.1)), u"₦0.10"_s);
}

// Nothing here needs a window, so the tests run under a QCoreApplication and work without a
// display.
QTEST_GUILESS_MAIN(MoneyTest)
#include "MoneyTest.moc"
