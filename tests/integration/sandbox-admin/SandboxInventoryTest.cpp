/*
 * Checks the inventory endpoints of a running sandbox with a finance officer's token. Most tests
 * create an item of their own, send one or more requests and read the item back from the list, so
 * they don't depend on each other's stock. Status codes tell the refusals apart: 422 for invalid
 * input, 409 for an issue larger than the stock, 403 for a role without access and 404 for an item
 * that is gone.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// The inventory register's writes: stock moves only through restock and issue, never below zero.
class SandboxInventoryTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_finance;

    // Fetches the list anew on each call, so it shows the state after the latest write. An unknown
    // id gives an empty object, and so would an item beyond the limit of 500.
    QJsonObject item(const QString &id)
    {
        const auto items =
            m_sandbox.get("/inventory?limit=500", m_finance).object().value("data").toObject().value("items").toArray();
        for (const QJsonValue &v : items)
            if (v.toObject().value("_id").toString() == id)
                return v.toObject();
        return {};
    }

    // Returns the new id, or an empty string for any reply other than 201.
    QString create(const QJsonObject &body)
    {
        const auto r = m_sandbox.call("POST", "/inventory", body, m_finance);
        return r.status == 201 ? r.payload().toObject().value("_id").toString() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_finance = m_sandbox.signIn(SandboxProcess::financeEmail());
        QVERIFY(!m_finance.isEmpty());
    }

    void addStoresTheFormAndDerivesTheStatus_data()
    {
        // The expected status follows from quantity and alert level: 12 is above 5, so in stock; 5
        // equals 5, so already low; 0 is out of stock.
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("status");
        QTest::newRow("in stock") << QJsonObject{{"itemName", "  Microscopes "},
                                                 {"category", "Laboratory & Science"},
                                                 {"quantity", 12},
                                                 {"minThreshold", 5},
                                                 {"unit", "pieces"},
                                                 {"unitCost", 45000}}
                                  << 12.0 << "pieces"
                                  << "in_stock";
        // The empty unit falls back to "units". The next row leaves the unit out altogether and
        // gets the same default.
        QTest::newRow("at the alert level")
            << QJsonObject{{"itemName", "Atlases"}, {"quantity", 5}, {"minThreshold", 5}, {"unit", ""}, {"unitCost", 0}}
            << 5.0 << "units"
            << "low_stock";
        QTest::newRow("none yet") << QJsonObject{{"itemName", "Beakers"}, {"quantity", 0}} << 0.0 << "units"
                                  << "out_of_stock";
    }
    void addStoresTheFormAndDerivesTheStatus()
    {
        QFETCH(QJsonObject, body);
        const QString id = create(body);
        QVERIFY(!id.isEmpty());
        const QJsonObject stored = item(id);
        // The expected name is trimmed here because the first row sends it with spaces around it.
        QCOMPARE(stored.value("itemName").toString(), body.value("itemName").toString().trimmed());
        QTEST(stored.value("quantity").toDouble(), "quantity");
        QTEST(stored.value("unit").toString(), "unit");
        QTEST(stored.value("status").toString(), "status");
        // The item must not expose a school field to the client.
        QVERIFY(!stored.contains("school"));
    }

    // Each row breaks one rule and names the field that must appear as a key in the reply's
    // errors. A name of spaces counts as missing.
    void refusesNegativeAndMissingValues_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("field");
        QTest::newRow("no name") << QJsonObject{{"itemName", "   "}, {"quantity", 1}} << "itemName";
        QTest::newRow("negative quantity") << QJsonObject{{"itemName", "Chairs"}, {"quantity", -3}} << "quantity";
        QTest::newRow("negative alert level")
            << QJsonObject{{"itemName", "Chairs"}, {"quantity", 3}, {"minThreshold", -1}} << "minThreshold";
        QTest::newRow("negative cost") << QJsonObject{{"itemName", "Chairs"}, {"unitCost", -500}} << "unitCost";
        QTest::newRow("unknown category") << QJsonObject{{"itemName", "Chairs"}, {"category", "Snacks"}} << "category";
    }
    void refusesNegativeAndMissingValues()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, field);
        const auto r = m_sandbox.call("POST", "/inventory", body, m_finance);
        QCOMPARE(r.status, 422);
        QVERIFY(r.object().value("errors").toObject().contains(field));
    }

    void editNeverChangesTheStock()
    {
        // Starts above its alert level, 20 against 4, so the low status seen later can come only
        // from the edit.
        const QString id = create({{"itemName", "Desks"}, {"quantity", 20}, {"minThreshold", 4}, {"unitCost", 15000}});
        // The quantity of 999 is not an error: the request succeeds and the value is ignored,
        // while the other fields are stored.
        const auto r = m_sandbox.call("PUT", "/inventory/" + id,
                                      QJsonObject{{"itemName", "Student desks"},
                                                  {"quantity", 999},
                                                  {"minThreshold", 25},
                                                  {"unit", "pieces"},
                                                  {"unitCost", 16000},
                                                  {"location", "Block A"}},
                                      m_finance);
        QCOMPARE(r.status, 200);
        const QJsonObject stored = item(id);
        QCOMPARE(stored.value("itemName").toString(), QStringLiteral("Student desks"));
        QCOMPARE(stored.value("quantity").toDouble(), 20.0);
        QCOMPARE(stored.value("status").toString(), QStringLiteral("low_stock")); // 20 <= 25 now
        QCOMPARE(stored.value("location").toString(), QStringLiteral("Block A"));
    }

    void restockAndIssueMoveTheStock()
    {
        const QString id = create({{"itemName", "Lab coats"}, {"quantity", 2}, {"minThreshold", 1}, {"unit", "sets"}});
        // A restock may be fractional: 2 + 1.5 = 3.5. An issue must be a whole number, as the
        // refused movements further down show.
        auto r = m_sandbox.call("PATCH", "/inventory/" + id + "/restock",
                                QJsonObject{{"addedQuantity", 1.5}, {"notes", " INV-778 "}}, m_finance);
        QCOMPARE(r.status, 200);
        QCOMPARE(item(id).value("quantity").toDouble(), 3.5);

        // 3.5 - 3 = 0.5, which is under the alert level of 1 but still above zero, so the item is
        // low and not out of stock.
        r = m_sandbox.call("PATCH", "/inventory/" + id + "/issue",
                           QJsonObject{{"quantity", 3}, {"issuedTo", " JSS2 A — Mrs. Okafor "}, {"note", ""}},
                           m_finance);
        QCOMPARE(r.status, 200);
        const QJsonObject stored = item(id);
        QCOMPARE(stored.value("quantity").toDouble(), 0.5);
        QCOMPARE(stored.value("status").toString(), QStringLiteral("low_stock"));
        // Movements are listed oldest first, so index 1 is the restock and index 2 the issue. The
        // restock sends its text as "notes", but it is stored as "note", trimmed like the
        // recipient.
        const QJsonArray moves = stored.value("movements").toArray();
        QCOMPARE(moves.size(), 3); // the opening stock, the restock, the issue
        QCOMPARE(moves.at(1).toObject().value("note").toString(), QStringLiteral("INV-778"));
        QCOMPARE(moves.at(2).toObject().value("type").toString(), QStringLiteral("issue"));
        QCOMPARE(moves.at(2).toObject().value("issuedTo").toString(), QStringLiteral("JSS2 A — Mrs. Okafor"));
    }

    void issueAboveTheStockIsAConflict()
    {
        const QString id = create({{"itemName", "Footballs"}, {"quantity", 2}, {"unit", "pieces"}});
        const auto r = m_sandbox.call("PATCH", "/inventory/" + id + "/issue",
                                      QJsonObject{{"quantity", 3}, {"issuedTo", "Sports master"}}, m_finance);
        QCOMPARE(r.status, 409);
        // The message is built from the item's current quantity and unit, with the quantity
        // written as 2 and not 2.0.
        QCOMPARE(r.object().value("message").toString(), QStringLiteral("Only 2 pieces in stock"));
        QCOMPARE(item(id).value("quantity").toDouble(), 2.0);
        // Just the opening stock is on record: a refused issue leaves no movement behind.
        QCOMPARE(item(id).value("movements").toArray().size(), 1);
    }

    // The issue rows stay far below the stock of 10, so what gets them refused is the value or the
    // recipient and not a shortage. That is why 422 is expected here and not 409.
    void refusedMovements_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("restock of zero") << "restock" << QJsonObject{{"addedQuantity", 0}};
        QTest::newRow("negative restock") << "restock" << QJsonObject{{"addedQuantity", -2}};
        QTest::newRow("restock without quantity") << "restock" << QJsonObject{{"notes", "x"}};
        QTest::newRow("fractional issue") << "issue" << QJsonObject{{"quantity", 1.5}, {"issuedTo", "Library"}};
        QTest::newRow("issue to nobody") << "issue" << QJsonObject{{"quantity", 1}, {"issuedTo", "  "}};
        QTest::newRow("negative issue") << "issue" << QJsonObject{{"quantity", -1}, {"issuedTo", "Library"}};
    }
    void refusedMovements()
    {
        QFETCH(QString, action);
        QFETCH(QJsonObject, body);
        // A new item for each row keeps the expected quantity at exactly 10, whatever the other
        // rows did.
        const QString id = create({{"itemName", "Rulers"}, {"quantity", 10}});
        const auto r = m_sandbox.call("PATCH", "/inventory/" + id + "/" + action, body, m_finance);
        QCOMPARE(r.status, 422);
        QCOMPARE(item(id).value("quantity").toDouble(), 10.0);
    }

    void deleteRemovesTheItem()
    {
        const QString id = create({{"itemName", "Old projector"}, {"quantity", 1}});
        QCOMPARE(m_sandbox.call("DELETE", "/inventory/" + id, {}, m_finance).status, 200);
        QVERIFY(item(id).isEmpty());
        // A second delete of the same id finds nothing and answers 404, so the call doesn't report
        // success twice.
        QCOMPARE(m_sandbox.call("DELETE", "/inventory/" + id, {}, m_finance).status, 404);
    }

    void teachersHaveNoAccess()
    {
        const QString teacher = m_sandbox.signIn(SandboxProcess::teacherEmail());
        // The refusal must come from the role, before the item is created.
        QCOMPARE(m_sandbox.call("POST", "/inventory", QJsonObject{{"itemName", "Chalk"}}, teacher).status, 403);
    }
};

QTEST_GUILESS_MAIN(SandboxInventoryTest)
#include "SandboxInventoryTest.moc"
