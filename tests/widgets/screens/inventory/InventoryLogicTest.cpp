#include "screens/inventory/InventoryRecords.h"

#include <QJsonArray>
#include <QTest>

using namespace korvex::inventory;

namespace {
// The unit cost is passed as a raw JSON value so that rows can try a number, a text or null. The
// status is given by the caller and not worked out from the quantity.
InventoryItem item(double quantity, const QJsonValue &unitCost, const QString &status = QStringLiteral("in_stock"))
{
    return InventoryItem::fromJson(QJsonObject{{"_id", "x"},
                                               {"itemName", "Item"},
                                               {"quantity", quantity},
                                               {"unitCost", unitCost},
                                               {"unit", "pieces"},
                                               {"status", status}});
}
} // namespace

// The register's arithmetic and checks, which the screen shows and sends.
class InventoryLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totalValueMultipliesPerItemInKobo_data()
    {
        QTest::addColumn<QList<InventoryItem>>("items");
        QTest::addColumn<qint64>("kobo");
        QTest::newRow("10 × ₦500 and 2 × ₦1,000")
            << QList<InventoryItem>{item(10, 500), item(2, 1000)} << qint64(700000);
        // Prices with kobo add up exactly, with no floating-point drift.
        QTest::newRow("kobo prices") << QList<InventoryItem>{item(3, 0.1), item(3, 0.2)} << qint64(90);
        QTest::newRow("fractional stock") << QList<InventoryItem>{item(1.5, 1999.99)} << qint64(299999);
        QTest::newRow("missing and text cost")
            << QList<InventoryItem>{item(4, QJsonValue()), item(2, QStringLiteral("250.50"))} << qint64(50100);
        QTest::newRow("large register") << QList<InventoryItem>{item(120000, 95000000), item(1, 0.01)}
                                        << qint64(1140000000000001LL);
    }
    void totalValueMultipliesPerItemInKobo()
    {
        QFETCH(QList<InventoryItem>, items);
        QTEST(totalsOf(items).valueKobo, "kobo");
        QVERIFY(!totalsOf(items).valueTooLarge);
    }

    void valueBeyondAKoboCountIsNeverShownNegative_data()
    {
        QTest::addColumn<QList<InventoryItem>>("items");
        QTest::addColumn<bool>("itemTooLarge"); // the first item's own value cannot be held
        // 10^12 pieces at ₦100,000,000 is 10^25 kobo: it used to wrap round to a negative total.
        QTest::newRow("one item beyond") << QList<InventoryItem>{item(1e12, 100000000)} << true;
        QTest::newRow("fractional stock beyond") << QList<InventoryItem>{item(1e12 + 0.5, 100000000)} << true;
        // Each item fits; their sum does not.
        QTest::newRow("the sum beyond") << QList<InventoryItem>{item(5e8, 100000000), item(5e8, 100000000)} << false;
    }
    void valueBeyondAKoboCountIsNeverShownNegative()
    {
        QFETCH(QList<InventoryItem>, items);
        QFETCH(bool, itemTooLarge);
        QCOMPARE(!items.first().valueKobo().has_value(), itemTooLarge);
        if (!itemTooLarge)
            QVERIFY(*items.first().valueKobo() > 0);
        const Totals t = totalsOf(items);
        QVERIFY(t.valueTooLarge);
        QCOMPARE(tooLargeText(), QStringLiteral("Too large to total"));
    }

    void totalsCountStatuses()
    {
        // The disposed item counts towards the five items but towards neither stock warning.
        const Totals t = totalsOf({item(1, 1, "low_stock"), item(0, 1, "out_of_stock"), item(0, 1, "out_of_stock"),
                                   item(5, 1, "in_stock"), item(5, 1, "disposed")});
        QCOMPARE(t.items, 5);
        QCOMPARE(t.lowStock, 1);
        QCOMPARE(t.outOfStock, 2);
    }

    void restockAndIssueChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<double>("sent");
        const QString positive = QStringLiteral("Enter a quantity greater than zero.");
        const QString whole = QStringLiteral("Enter a whole number greater than zero.");
        QTest::newRow("restock 1.5") << "restock"
                                     << "1.5"
                                     << "" << 1.5;
        QTest::newRow("restock 0") << "restock"
                                   << "0" << positive << 0.0;
        QTest::newRow("restock negative") << "restock"
                                          << "-4" << positive << 0.0;
        QTest::newRow("restock text") << "restock"
                                      << "ten" << positive << 0.0;
        QTest::newRow("restock infinite") << "restock"
                                          << "inf" << positive << 0.0;
        QTest::newRow("restock exponent") << "restock"
                                          << "1e3" << positive << 0.0;
        QTest::newRow("issue 2 of 2") << "issue"
                                      << "2"
                                      << "" << 2.0;
        QTest::newRow("issue 1.5") << "issue"
                                   << "1.5" << whole << 0.0;
        QTest::newRow("issue 0") << "issue"
                                 << "0" << whole << 0.0;
        QTest::newRow("issue 3 of 2") << "issue"
                                      << "3"
                                      << "Only 2 pieces in stock." << 0.0;
        QTest::newRow("issue spaces") << "issue"
                                      << " 1 "
                                      << "" << 1.0;
    }
    void restockAndIssueChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(double, sent);
        double quantity = 0;
        const InventoryItem two = item(2, 100);
        const QString problem =
            kind == "restock" ? restockProblem(typed, &quantity) : issueProblem(typed, two, &quantity);
        QTEST(problem, "problem");
        QCOMPARE(quantity, sent);
    }

    void editShowsTheLastEightMovementsNewestFirst()
    {
        QJsonArray moves;
        // Builds movements oldest first, on days 01 to 12 padded to two digits so that the dates
        // are valid. Odd numbers are issues and even ones restocks.
        for (int i = 1; i <= 12; ++i) {
            QJsonObject m{{"date", QStringLiteral("2025-10-%1T10:00:00.000Z").arg(i, 2, 10, QLatin1Char('0'))},
                          {"type", i % 2 ? "issue" : "restock"},
                          {"quantity", i},
                          {"issuedTo", QStringLiteral("Class %1").arg(i)}};
            // Only the newest movement has a note, which should appear in brackets. It also has an
            // issuedTo, which a restock line must leave out.
            if (i == 12)
                m.insert("note", "Term start");
            moves.append(m);
        }
        const InventoryItem it = InventoryItem::fromJson(QJsonObject{{"itemName", "Chalk"}, {"movements", moves}});
        const QStringList lines = recentMovementLines(it);
        // Of 12 movements the newest eight are 12 down to 5, so the first line is restock 12 and
        // the last is issue 5.
        QCOMPARE(lines.size(), 8);
        // Only the end of the line is compared, which leaves the date text in front of it open.
        QVERIFY2(lines.first().endsWith(" · Restocked 12 (Term start)"), qPrintable(lines.first()));
        QVERIFY2(lines.at(1).endsWith(" · Issued 11 to Class 11"), qPrintable(lines.at(1)));
        QVERIFY2(lines.last().endsWith(" · Issued 5 to Class 5"), qPrintable(lines.last()));
    }

    void searchMatchesNameOrLocation_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("match");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("name, other case") << "MICRO" << true;
        QTest::newRow("location") << "lab 2" << true;
        // The text is in the item's supplier field, so a match here would mean the search looks at
        // more than name and location.
        QTest::newRow("supplier is not searched") << "scientific" << false;
    }
    void searchMatchesNameOrLocation()
    {
        const InventoryItem it = InventoryItem::fromJson(
            QJsonObject{{"itemName", "Microscope"}, {"location", "Lab 2"}, {"supplier", "Scientific Ltd"}});
        QFETCH(QString, search);
        QTEST(matches(it, search), "match");
        // An item without a location must not match a location search.
        const InventoryItem noLocation = InventoryItem::fromJson(QJsonObject{{"itemName", "Chairs"}});
        QVERIFY(!matches(noLocation, "lab"));
    }

    void numbersShowWithoutExponentOrTrailingZeros_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("fraction") << 1.5 << "1.5";
        // QString::number with its default format would give 2.5e+07 here.
        QTest::newRow("large") << 25000000.0 << "25000000";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void numbersShowWithoutExponentOrTrailingZeros()
    {
        QFETCH(double, value);
        QTEST(numberText(value), "text");
    }

    void statusBadges_data()
    {
        // The label is the text on the badge and the tone is the name of its colour style; both
        // are worked out from the service's status word.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        QTest::newRow("in") << "in_stock"
                            << "in stock"
                            << "good";
        QTest::newRow("low") << "low_stock"
                             << "low stock"
                             << "warning";
        QTest::newRow("out") << "out_of_stock"
                             << "out of stock"
                             << "danger";
        QTest::newRow("disposed") << "disposed"
                                  << "disposed"
                                  << "muted";
    }
    void statusBadges()
    {
        QFETCH(QString, status);
        QTEST(statusLabel(status), "label");
        QTEST(statusTone(status), "tone");
    }
};

// Creates a QCoreApplication only, so this test must not create widgets.
QTEST_GUILESS_MAIN(InventoryLogicTest)
#include "InventoryLogicTest.moc"
