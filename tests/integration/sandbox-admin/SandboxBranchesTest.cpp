/*
 * Exercises the branch endpoints of a running sandbox with a director's token, and checks each
 * write by reading the list again instead of relying on the reply. One sandbox serves the whole
 * class, so changes carry over from one test to the next. Qt Test runs the slots in the order they
 * are declared, and that order matters: the search counts hold for the starting data, before later
 * tests add, rename and delete branches.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// Branch campuses: service-side paging and search, and exactly one main campus at all times.
class SandboxBranchesTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_director;

    // Asks for up to 100 branches on one page. The lookups and counts below are right only while
    // the total stays within that limit.
    QJsonArray allBranches()
    {
        return m_sandbox.get("/branches?page=1&limit=100", m_director).object().value("data").toArray();
    }
    // Gives an empty object when no branch has the id, which the delete tests use as proof of
    // absence.
    QJsonObject branch(const QString &id)
    {
        for (const QJsonValue &v : allBranches())
            if (v.toObject().value("_id").toString() == id)
                return v.toObject();
        return {};
    }
    // A branch without the isMainBranch field counts as a satellite, since a missing value
    // converts to false.
    int mainCount()
    {
        int n = 0;
        for (const QJsonValue &v : allBranches())
            n += v.toObject().value("isMainBranch").toBool() ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        // A failed sign-in yields an empty token, so the check below stops the run before requests
        // go out without one.
        m_director = m_sandbox.signIn(SandboxProcess::directorEmail());
        QVERIFY(!m_director.isEmpty());
    }

    void pagesCarryTheTotal()
    {
        const auto all = allBranches();
        // More than nine branches are needed for page 2 to hold anything. The size check below
        // also needs at most 18: with 12 branches, page 2 holds 12 - 9 = 3.
        QVERIFY(all.size() > 9);
        const auto p2 = m_sandbox.get("/branches?page=2&limit=9", m_director).object();
        QCOMPARE(p2.value("pagination").toObject().value("totalItems").toInt(), all.size());
        QCOMPARE(p2.value("data").toArray().size(), all.size() - 9);
        // Index 9 of the full list is the tenth branch, the first one after a page of nine. The
        // order must therefore not depend on the page size.
        QCOMPARE(p2.value("data").toArray().at(0).toObject().value("_id"), all.at(9).toObject().value("_id"));
        QCOMPARE(mainCount(), 1);
    }

    void searchMatchesNameCodeStateAndAddress_data()
    {
        // The counts are exact, so a change to the sandbox's starting branches can break these
        // rows. "rivers" and "sha-kan" are typed in lower case to show that case doesn't matter.
        QTest::addColumn<QString>("q");
        QTest::addColumn<int>("count");
        QTest::newRow("state") << "rivers" << 1;
        QTest::newRow("code") << "sha-kan" << 1;
        QTest::newRow("address") << "Admiralty" << 1;
        QTest::newRow("city in many") << "Lagos" << 4;
        QTest::newRow("nothing") << "Timbuktu" << 0;
    }
    void searchMatchesNameCodeStateAndAddress()
    {
        QFETCH(QString, q);
        // No expected count exceeds the page limit of nine, so the number of rows returned and the
        // reported total must agree.
        const auto r = m_sandbox.get("/branches?page=1&limit=9&q=" + q, m_director).object();
        QTEST(int(r.value("data").toArray().size()), "count");
        QTEST(r.value("pagination").toObject().value("totalItems").toInt(), "count");
    }

    void createTrimsAndGeneratesTheCode()
    {
        auto r = m_sandbox.call("POST", "/branches",
                                QJsonObject{{"branchName", "  Sunrise Ajah "},
                                            {"branchCode", "  SHA-AJH "},
                                            {"address", " 1 Ajah Road "},
                                            {"city", "Ajah"},
                                            {"state", "Lagos"},
                                            {"description", ""}},
                                m_director);
        QCOMPARE(r.status, 201);
        QJsonObject stored = branch(r.payload().toObject().value("_id").toString());
        QCOMPARE(stored.value("branchName").toString(), QStringLiteral("Sunrise Ajah"));
        QCOMPARE(stored.value("branchCode").toString(), QStringLiteral("SHA-AJH"));
        QCOMPARE(stored.value("address").toString(), QStringLiteral("1 Ajah Road"));
        QVERIFY(!stored.value("isMainBranch").toBool());

        // With no code in the request, the service has to make one up.
        r = m_sandbox.call("POST", "/branches", QJsonObject{{"branchName", "Sunrise Epe"}}, m_director);
        QCOMPARE(r.status, 201);
        stored = branch(r.payload().toObject().value("_id").toString());
        QVERIFY(!stored.value("branchCode").toString().isEmpty());

        // The code differs from the stored SHA-AJH only in case and still conflicts, so uniqueness
        // ignores case.
        QCOMPARE(
            m_sandbox.call("POST", "/branches", QJsonObject{{"branchName", "X"}, {"branchCode", "sha-ajh"}}, m_director)
                .status,
            409);
        // A name made of spaces is empty once trimmed, and is refused as invalid rather than as a
        // conflict.
        QCOMPARE(m_sandbox.call("POST", "/branches", QJsonObject{{"branchName", "  "}}, m_director).status, 422);
    }

    void editKeepsCodeAndDescription()
    {
        // The request sends a new code, which must be ignored, and no description, which must not
        // clear the stored one.
        const QJsonObject target = allBranches().at(3).toObject();
        const QString id = target.value("_id").toString();
        const auto r = m_sandbox.call(
            "PUT", "/branches/" + id,
            QJsonObject{{"branchName", "Renamed campus"}, {"branchCode", "NEW"}, {"city", " Ota "}}, m_director);
        QCOMPARE(r.status, 200);
        const QJsonObject stored = branch(id);
        QCOMPARE(stored.value("branchName").toString(), QStringLiteral("Renamed campus"));
        QCOMPARE(stored.value("branchCode"), target.value("branchCode"));
        QCOMPARE(stored.value("city").toString(), QStringLiteral("Ota"));
        QCOMPARE(stored.value("description"), target.value("description"));
    }

    void exactlyOneMainAndItCannotBeDeleted_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("empty object") << QJsonValue(QJsonObject());
        QTest::newRow("no body") << QJsonValue(QJsonValue::Undefined);
    }
    void exactlyOneMainAndItCannotBeDeleted()
    {
        QFETCH(QJsonValue, body);
        const QJsonArray all = allBranches();
        // The loop has no break, so the last satellite wins. Since it skips the current main
        // branch, the second data row also picks a branch that isn't main yet, and the switch is a
        // real change each time.
        QString newMain;
        for (const QJsonValue &v : all)
            if (!v.toObject().value("isMainBranch").toBool())
                newMain = v.toObject().value("_id").toString();
        QCOMPARE(m_sandbox.call("PATCH", "/branches/" + newMain + "/set-main", body, m_director).status, 200);
        // A count of one shows that the former main branch lost its flag in the same call.
        QCOMPARE(mainCount(), 1);
        QVERIFY(branch(newMain).value("isMainBranch").toBool());
        const auto r = m_sandbox.call("DELETE", "/branches/" + newMain, {}, m_director);
        QCOMPARE(r.status, 409);
        QVERIFY(!branch(newMain).isEmpty());
    }

    void deleteRemovesASatellite()
    {
        // Picks the last satellite, as deleting the main branch would be refused with 409.
        QString satellite;
        for (const QJsonValue &v : allBranches())
            if (!v.toObject().value("isMainBranch").toBool())
                satellite = v.toObject().value("_id").toString();
        QCOMPARE(m_sandbox.call("DELETE", "/branches/" + satellite, {}, m_director).status, 200);
        QVERIFY(branch(satellite).isEmpty());
    }

    void managerIsAPersonOrAbsent()
    {
        const QJsonArray all = allBranches();
        int people = 0;
        // The manager must arrive as an object with the person's data; a bare id string would not
        // be counted.
        for (const QJsonValue &v : all)
            if (v.toObject().value("branchManager").isObject())
                ++people;
        QVERIFY(people >= 1);
    }

    void onlyDirectors()
    {
        const QString principal = m_sandbox.signIn(SandboxProcess::principalEmail());
        QCOMPARE(m_sandbox.get("/branches?page=1&limit=9", principal).status, 403);
    }
};

// The test needs an event loop but no windows, so it runs without a GUI application.
QTEST_GUILESS_MAIN(SandboxBranchesTest)
#include "SandboxBranchesTest.moc"
