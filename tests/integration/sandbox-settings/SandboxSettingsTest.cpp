/*
 * Drives a sandbox service through its requests and checks what it stores for the school profile,
 * the logo and staff pictures, and the settlement accounts, as well as which roles it turns away.
 * One SandboxProcess serves the whole class, so a stored change stays visible to the slots after
 * it. Qt Test runs the slots in declaration order, and some of them rely on it: the seeded
 * features must be read before the profile is overwritten, and the account list must still be
 * empty when the first account is added. The refusal tests read the state before and after a
 * request to show that nothing moved.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// The school's profile and settlement accounts as the service stores them, and who may change them.
class SandboxSettingsTest : public QObject {
    Q_OBJECT
private:
    // Started once in initTestCase and shared by all slots, so data written by one test is the
    // starting point of the next.
    SandboxProcess m_sandbox;
    // Sign-in tokens, one per role, that the tests pass with each request to choose who is asking.
    QString m_director, m_principal, m_teacher, m_exam;

    // Returns an empty object if the reply carries no object, since toObject() falls back to one.
    // Callers then see missing values, and their own QCOMPARE lines report it.
    QJsonObject school(const QString &token) const
    {
        return m_sandbox.get("/schools/director/school", token).payload().toObject();
    }
    // Reads with the director's token because the other roles tried in onlyTheDirectorSeesAccounts
    // get 403 here. A reply without a "data" array yields an empty list.
    QJsonArray accounts() const
    {
        return m_sandbox.get("/school-bank-details", m_director).object().value("data").toArray();
    }
    // A complete profile that the service accepts when the name is good; the refusal rows start
    // from it and spoil one field, so the status can be traced to that field. The line break in
    // the address is deliberate: headStoresTheProfileAndItsFeatures checks that it survives
    // storage.
    static QJsonObject profileBody(const QString &name)
    {
        return QJsonObject{{"schoolName", name},
                           {"address", "2 Oba Akran Avenue\nIkeja"},
                           {"phoneNumber", "08031112222"},
                           {"email", "office@sunrise.example"},
                           {"motto", "Light and Learning"},
                           {"state", "Oyo"},
                           {"lga", "Surulere Oyo State"},
                           {"features", QJsonArray{"RESULT_MANAGEMENT", "EXPENSE_TRACKING"}},
                           {"subscriptionPlanPeriod", "Session"}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip the other slots, so none of them runs
        // against a service that did not start.
        QVERIFY(m_sandbox.start());
        m_director = m_sandbox.signIn(SandboxProcess::directorEmail());
        m_principal = m_sandbox.signIn(SandboxProcess::principalEmail());
        m_teacher = m_sandbox.signIn(SandboxProcess::teacherEmail());
        m_exam = m_sandbox.signIn(SandboxProcess::examOfficerEmail());
        // Checked here because an empty token would otherwise surface later as a confusing status
        // in some unrelated test.
        QVERIFY(!m_director.isEmpty() && !m_principal.isEmpty() && !m_teacher.isEmpty() && !m_exam.isEmpty());
    }

    void schoolStartsWithEveryFeature()
    {
        const QJsonArray features = school(m_director).value("features").toArray();
        // Holds only while the profile is untouched: headStoresTheProfileAndItsFeatures later
        // leaves the feature list empty and the plan period at "Session", so this slot has to stay
        // ahead of it.
        QCOMPARE(features.size(), 8);
        QCOMPARE(features.first().toString(), QStringLiteral("COMPLAIN_MANAGEMENT"));
        QCOMPARE(school(m_director).value("subscriptionPlanPeriod").toString(), QStringLiteral("Term"));
    }

    void headStoresTheProfileAndItsFeatures()
    {
        // The principal writes and the director reads back, which shows both roles work on the
        // same school record. The name is sent with two spaces at each end and is expected back
        // without them.
        const auto r =
            m_sandbox.call("PUT", "/schools/update-by-director", profileBody("  Sunrise Academy  "), m_principal);
        QCOMPARE(r.status, 200);
        const QJsonObject stored = school(m_director);
        QCOMPARE(stored.value("schoolName").toString(), QStringLiteral("Sunrise Academy"));
        QCOMPARE(stored.value("address").toString(), QStringLiteral("2 Oba Akran Avenue\nIkeja"));
        QCOMPARE(stored.value("state").toString(), QStringLiteral("Oyo"));
        QCOMPARE(stored.value("lga").toString(), QStringLiteral("Surulere Oyo State"));
        QCOMPARE(stored.value("subscriptionPlanPeriod").toString(), QStringLiteral("Session"));
        // The features read back are the ones chosen, not every feature.
        QCOMPARE(stored.value("features").toArray(), (QJsonArray{"RESULT_MANAGEMENT", "EXPENSE_TRACKING"}));
        // No features at all is a choice too.
        QJsonObject none = profileBody("Sunrise Academy");
        // insert() replaces the existing key, so the body carries an explicit empty array and not
        // a missing field. The director sends this one, covering the second role that may write.
        none.insert("features", QJsonArray());
        QCOMPARE(m_sandbox.call("PUT", "/schools/update-by-director", none, m_director).status, 200);
        QVERIFY(school(m_director).value("features").toArray().isEmpty());
    }

    void profileRefusals_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // Three spaces, which must count as no name at all once trimmed.
        QJsonObject blank = profileBody("   ");
        QJsonObject unknownFeature = profileBody("Sunrise");
        // One known and one unknown feature: the known one must not be stored on its own.
        unknownFeature.insert("features", QJsonArray{"RESULT_MANAGEMENT", "TIME_TRAVEL"});
        QJsonObject badEmail = profileBody("Sunrise");
        badEmail.insert("email", "not an address");
        QJsonObject numberName = profileBody("Sunrise");
        // A JSON number where text is expected has to be refused, not converted to "42".
        numberName.insert("schoolName", 42);
        QTest::newRow("blank name") << "director" << blank << 422;
        QTest::newRow("unknown feature") << "director" << unknownFeature << 422;
        QTest::newRow("e-mail without @") << "director" << badEmail << 422;
        QTest::newRow("name not text") << "director" << numberName << 422;
        // These bodies are valid, so the 403 comes from the role and not from the content.
        QTest::newRow("teacher") << "teacher" << profileBody("Teacher's School") << 403;
        QTest::newRow("exam officer") << "exam" << profileBody("Exam School") << 403;
    }
    // Runs once per row of profileRefusals_data. The stored name and feature list at this point
    // differ from those in the rows, so a partly applied body would show up in the comparison.
    void profileRefusals()
    {
        QFETCH(QString, who);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const QJsonObject before = school(m_director);
        // A "who" other than "teacher" or "exam" falls through to the director; a new role in the
        // table needs its own branch here.
        const QString token = who == "teacher" ? m_teacher : who == "exam" ? m_exam : m_director;
        QCOMPARE(m_sandbox.call("PUT", "/schools/update-by-director", body, token).status, status);
        const QJsonObject after = school(m_director);
        QCOMPARE(after.value("schoolName"), before.value("schoolName"));
        QCOMPARE(after.value("features"), before.value("features"));
        QCOMPARE(after.value("email"), before.value("email"));
    }

    void logoAndPictureTakeOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        QTest::newRow("http") << "http://127.0.0.1:1/api/v1/uploads/abc/logo.png" << 200;
        QTest::newRow("https") << "https://files.example/logo.png" << 200;
        QTest::newRow("script") << "javascript:alert(1)" << 422;
        QTest::newRow("file") << "file:///etc/passwd" << 422;
        QTest::newRow("relative") << "/uploads/abc/logo.png" << 422;
        QTest::newRow("empty") << "" << 422;
    }
    // Sends each address twice, as the school's logo by the director and as the teacher's own
    // picture, because both routes must apply the same rule.
    void logoAndPictureTakeOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(int, status);
        const QString logoBefore = school(m_director).value("logo").toString();
        QCOMPARE(m_sandbox.call("PUT", "/schools/update-logo", QJsonObject{{"logo", address}}, m_director).status,
                 status);
        // On 200 the new address must read back unchanged; on a refusal the value read just before
        // the call must still be there.
        QCOMPARE(school(m_director).value("logo").toString(), status == 200 ? address : logoBefore);
        const QString imageBefore =
            m_sandbox.get("/staff/me", m_teacher).object().value("staffMember").toObject().value("image").toString();
        QCOMPARE(m_sandbox.call("PUT", "/staff/upload-profile", QJsonObject{{"image", address}}, m_teacher).status,
                 status);
        const QJsonObject me = m_sandbox.get("/staff/me", m_teacher).object().value("staffMember").toObject();
        QCOMPARE(me.value("image").toString(), status == 200 ? address : imageBefore);
    }

    void teacherMayNotChangeTheLogo()
    {
        const auto r =
            m_sandbox.call("PUT", "/schools/update-logo", QJsonObject{{"logo", "https://x.example/a.png"}}, m_teacher);
        QCOMPARE(r.status, 403);
    }

    void directorAddsAndListsAccounts()
    {
        // Needs a sandbox without accounts, so any slot that adds one must be placed after this.
        QVERIFY(accounts().isEmpty());
        const QJsonObject body{{"bankName", "Zenith Bank"},
                               {"accountNumber", "1012345678"},
                               {"accountName", "SUNRISE HEIGHTS ACADEMY"},
                               {"bankCode", "057"},
                               {"autoSettlement", false}};
        QCOMPARE(m_sandbox.call("POST", "/school-bank-details", body, m_director).status, 201);
        const QJsonArray list = accounts();
        QCOMPARE(list.size(), 1);
        const QJsonObject a = list.first().toObject();
        QCOMPARE(a.value("bankName").toString(), QStringLiteral("Zenith Bank"));
        QCOMPARE(a.value("bankCode").toString(), QStringLiteral("057"));
        QCOMPARE(a.value("accountNumber").toString(), QStringLiteral("1012345678"));
        QCOMPARE(a.value("autoSettlement").toBool(), false);
        // The id is assigned by the service, so the test can check only that there is one.
        QVERIFY(!a.value("_id").toString().isEmpty());
        // The same account twice is refused.
        QCOMPARE(m_sandbox.call("POST", "/school-bank-details", body, m_director).status, 409);
        QCOMPARE(accounts().size(), 1);
    }

    // Each row names one field and the value that replaces it in an otherwise valid account. The
    // digit rows sit on either side of the accepted length: 9 and 11 are refused, while the ten
    // digits of "1012345678" were stored above.
    void accountRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("nine digits") << "accountNumber" << QJsonValue("123456789");
        QTest::newRow("eleven digits") << "accountNumber" << QJsonValue("12345678901");
        QTest::newRow("letters") << "accountNumber" << QJsonValue("12345abcde");
        // Ten digits, so the length is right and only the JSON type is wrong.
        QTest::newRow("number not text") << "accountNumber" << QJsonValue(1234567890);
        QTest::newRow("unknown bank code") << "bankCode" << QJsonValue("999");
        QTest::newRow("no bank code") << "bankCode" << QJsonValue("");
        QTest::newRow("no name") << "accountName" << QJsonValue("  ");
        QTest::newRow("no bank") << "bankName" << QJsonValue("");
        QTest::newRow("settlement not a flag") << "autoSettlement" << QJsonValue("yes");
    }
    void accountRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QJsonObject body{{"bankName", "Access Bank"},
                         {"accountNumber", "0698765432"},
                         {"accountName", "SUNRISE HEIGHTS ACADEMY"},
                         {"bankCode", "044"},
                         {"autoSettlement", true}};
        // Overwrites the field in place. If a row named a field that is not in the body, this
        // would add a key and leave the account valid.
        body.insert(field, value);
        // Compared as a count and not with zero, since the account added earlier is still stored.
        const qsizetype before = accounts().size();
        const auto r = m_sandbox.call("POST", "/school-bank-details", body, m_director);
        QCOMPARE(r.status, 422);
        QVERIFY(!r.object().value("message").toString().isEmpty());
        QCOMPARE(accounts().size(), before);
    }

    void onlyTheDirectorSeesAccounts_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("principal") << SandboxProcess::principalEmail();
        QTest::newRow("finance officer") << SandboxProcess::financeEmail();
        QTest::newRow("teacher") << SandboxProcess::teacherEmail();
    }
    void onlyTheDirectorSeesAccounts()
    {
        QFETCH(QString, email);
        // Signs in per row because the finance officer has no token among the members.
        const QString token = m_sandbox.signIn(email);
        QCOMPARE(m_sandbox.get("/school-bank-details", token).status, 403);
        const QJsonObject body{{"bankName", "Access Bank"},
                               {"accountNumber", "0611111111"},
                               {"accountName", "SOMEONE ELSE"},
                               {"bankCode", "044"},
                               {"autoSettlement", true}};
        QCOMPARE(m_sandbox.call("POST", "/school-bank-details", body, token).status, 403);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(SandboxSettingsTest)
#include "SandboxSettingsTest.moc"
