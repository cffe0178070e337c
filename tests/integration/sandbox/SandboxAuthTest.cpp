/*
 * Drives a running school service over HTTP and checks what its staff accounts can do with
 * passwords and tokens. One process is started before the first test and shared; tests that need a
 * short token life, another demo password or a reused data file start processes of their own. Qt
 * Test runs the slots in the order they are declared, and the shared process keeps its state
 * between them. So the sign-in table, which expects the must-change account to be still on the
 * demo password, has to stay above the test that changes that password.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using korvex::test::SandboxProcess;

// Sign-in, the forced password change, token renewal and expiry, against the real service.
class SandboxAuthTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;

    // Returns the whole reply, so a test can look at the status and body of a refusal. The
    // helper's signIn() yields just the token, and an empty string when the sign-in fails.
    SandboxProcess::Reply login(const QString &email, const QString &password)
    {
        return m_sandbox.call("POST", QStringLiteral("/staff/login"),
                              QJsonObject{{"email", email}, {"password", password}});
    }

private Q_SLOTS:
    // A failed check here makes Qt Test skip the remaining test functions, so they can take a
    // running service for granted.
    void initTestCase() { QVERIFY(m_sandbox.start()); }

    void bannerListsTheDemoAccounts()
    {
        const QString out = m_sandbox.output();
        QVERIFY(out.contains(m_sandbox.options().demoPassword));
        for (const QString &email : {SandboxProcess::directorEmail(), SandboxProcess::teacherEmail(),
                                     SandboxProcess::mustChangePasswordEmail()})
            QVERIFY2(out.contains(email), qPrintable(email));
    }

    // One row per kind of account. The last two columns vary independently: the must-change
    // teacher still gets noOfCa, while the branch director has no forced change and no noOfCa.
    void signInAnswersTokensAndProfile_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("staffType");
        QTest::addColumn<bool>("mustChange");
        QTest::addColumn<bool>("hasNoOfCa");
        QTest::newRow("director") << SandboxProcess::directorEmail() << "director" << false << true;
        QTest::newRow("principal") << SandboxProcess::principalEmail() << "principal" << false << true;
        QTest::newRow("head-master") << SandboxProcess::headMasterEmail() << "head-master" << false << true;
        QTest::newRow("head-mistress") << SandboxProcess::headMistressEmail() << "head-mistress" << false << true;
        QTest::newRow("admin") << SandboxProcess::adminOfficerEmail() << "admin-officer" << false << true;
        QTest::newRow("exams") << SandboxProcess::examOfficerEmail() << "exam-officer" << false << true;
        QTest::newRow("finance") << SandboxProcess::financeEmail() << "finance-officer" << false << true;
        QTest::newRow("teacher") << SandboxProcess::teacherEmail() << "teacher" << false << true;
        QTest::newRow("non-academic") << SandboxProcess::nonAcademicEmail() << "non-academic" << false << true;
        QTest::newRow("must change") << SandboxProcess::mustChangePasswordEmail() << "teacher" << true << true;
        QTest::newRow("branch, no noOfCa") << SandboxProcess::branchDirectorEmail() << "director" << false << false;
    }
    void signInAnswersTokensAndProfile()
    {
        QFETCH(QString, email);
        QFETCH(QString, staffType);
        QFETCH(bool, mustChange);
        QFETCH(bool, hasNoOfCa);
        // The e-mail is matched without regard to case, as people type it.
        const auto r = login(email.toUpper(), m_sandbox.options().demoPassword);
        QCOMPARE(r.status, 200);
        const QJsonObject p = r.payload().toObject();
        QVERIFY(!p.value("token").toString().isEmpty());
        QVERIFY(!p.value("refresh_token").toString().isEmpty());
        QVERIFY(p.value("token") != p.value("refresh_token"));
        QCOMPARE(p.value("passwordUpdateRequired").toBool(), mustChange);
        // Tests for the key itself, because value() on a missing key would read as a plain
        // default. For the branch director the key has to be absent, not zero or null.
        QCOMPARE(p.contains("noOfCa"), hasNoOfCa);
        const QJsonObject staff = p.value("staffMember").toObject();
        QCOMPARE(staff.value("staffType").toString(), staffType);
        // The request carried the address in upper case, so this also proves that the answer gives
        // the stored spelling and does not echo what was typed.
        QCOMPARE(staff.value("email").toString(), email);
        QVERIFY(!staff.value("_id").toString().isEmpty());
        QVERIFY(!staff.value("school").toObject().value("schoolName").toString().isEmpty());
        QVERIFY(staff.value("features").isArray());
        QVERIFY(staff.value("permissions").isArray());
        QVERIFY(!staff.contains("passwordHash"));
    }

    void refusedSignIn_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("wrong password") << SandboxProcess::directorEmail() << "not-the-password" << 401;
        // The password is compared exactly. If the service trimmed its input, this row would sign
        // in with 200 instead of 401.
        QTest::newRow("password with a trailing space") << SandboxProcess::directorEmail() << "sandbox-pass-1 " << 401;
        QTest::newRow("unknown e-mail") << "nobody@sunriseheights.example"
                                        << "sandbox-pass-1" << 401;
        // An empty field is a malformed request and gets 400, before any question of whether the
        // credentials match. Wrong but complete credentials get 401.
        QTest::newRow("no password") << SandboxProcess::directorEmail() << "" << 400;
        QTest::newRow("no e-mail") << ""
                                   << "sandbox-pass-1" << 400;
    }
    void refusedSignIn()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        const auto r = login(email, password);
        QCOMPARE(r.status, status);
        QVERIFY(!r.object().value("message").toString().isEmpty());
        // Successful answers carry their content elsewhere in the body; a refusal must have a
        // message and no "data" key, even an empty one.
        QVERIFY(!r.object().contains("data"));
    }

    void protectedReadNeedsAValidToken()
    {
        QCOMPARE(m_sandbox.get(QStringLiteral("/student?limit=500")).status, 401);
        const auto bad = m_sandbox.get(QStringLiteral("/student?limit=500"), QStringLiteral("made-up-token"));
        QCOMPARE(bad.status, 401);
        QVERIFY(!bad.object().value("message").toString().isEmpty());
        // This sign-in also sets the refresh token that lastRefreshToken() hands out in the last
        // check, so it has to come before it.
        const QString token = m_sandbox.signIn(SandboxProcess::directorEmail());
        QCOMPARE(m_sandbox.get(QStringLiteral("/student?limit=500"), token).status, 200);
        // A refresh token is not an access token.
        QCOMPARE(m_sandbox.get(QStringLiteral("/staff/me"), m_sandbox.lastRefreshToken()).status, 401);
    }

    void renewalIssuesNewTokensAndRetiresTheOldRefreshToken()
    {
        QVERIFY(!m_sandbox.signIn(SandboxProcess::teacherEmail()).isEmpty());
        // Kept in a local because the same token is presented twice: once to renew, and once more
        // after it has been used up.
        const QString refresh = m_sandbox.lastRefreshToken();
        const auto renewed = m_sandbox.call("GET", QStringLiteral("/staff/refresh-access-token"), {}, refresh);
        QCOMPARE(renewed.status, 200);
        const QJsonObject p = renewed.payload().toObject();
        const QString access = p.value("token").toString();
        QVERIFY(!access.isEmpty());
        QVERIFY(!p.value("refresh_token").toString().isEmpty());
        // Reading the profile with the new access token shows that it works and that it still
        // belongs to the teacher who signed in.
        QCOMPARE(m_sandbox.get(QStringLiteral("/staff/me"), access).payload().toObject().value("email").toString(),
                 SandboxProcess::teacherEmail());
        // The first renewal consumed this token, so the same request that gave 200 above now gives
        // 401. The next two lines check that an access token cannot stand in for a refresh token,
        // and that a request with no token is refused as well.
        QCOMPARE(m_sandbox.call("GET", QStringLiteral("/staff/refresh-access-token"), {}, refresh).status, 401);
        QCOMPARE(m_sandbox.call("GET", QStringLiteral("/staff/refresh-access-token"), {}, access).status, 401);
        QCOMPARE(m_sandbox.call("GET", QStringLiteral("/staff/refresh-access-token")).status, 401);
    }

    // The refusals come first and the successful change last, since each refusal needs the demo
    // password to be still in force. That the final change accepts the old password also proves
    // that none of the refused attempts altered it.
    void forcedPasswordChange()
    {
        const QString email = SandboxProcess::mustChangePasswordEmail();
        const QString token = m_sandbox.signIn(email);
        QVERIFY(!token.isEmpty());
        const QString old = m_sandbox.options().demoPassword;
        // Sends each attempt with the one token taken at the start, so only the two passwords
        // differ between calls.
        auto change = [&](const QString &current, const QString &next) {
            return m_sandbox.call("PUT", QStringLiteral("/staff/update-password"),
                                  QJsonObject{{"currentPassword", current}, {"newPassword", next}}, token);
        };
        const auto wrong = change(QStringLiteral("wrong-one"), QStringLiteral("brand-new-pass"));
        // A wrong current password gives 400, not 401: the caller's token is valid, it is the
        // content of the request that is refused.
        QCOMPARE(wrong.status, 400);
        QVERIFY(!wrong.object().value("message").toString().isEmpty());
        const auto tooShort = change(old, QStringLiteral("short"));
        // Here the current password is right and only the new one breaks a rule. The answer is
        // 422, with the complaint filed under the name of the offending field.
        QCOMPARE(tooShort.status, 422);
        QVERIFY(tooShort.object().value("errors").toObject().contains("newPassword"));
        // Knowing the current password is not enough. The same body that succeeds below is refused
        // with 401 when no token goes with it.
        QCOMPARE(m_sandbox
                     .call("PUT", QStringLiteral("/staff/update-password"),
                           QJsonObject{{"currentPassword", old}, {"newPassword", "brand-new-pass"}})
                     .status,
                 401);

        QCOMPARE(change(old, QStringLiteral("brand-new-pass")).status, 200);
        // The old password must stop working at once, and the new sign-in must no longer ask for a
        // change.
        QCOMPARE(login(email, old).status, 401);
        const auto again = login(email, QStringLiteral("brand-new-pass"));
        QCOMPARE(again.status, 200);
        QCOMPARE(again.payload().toObject().value("passwordUpdateRequired").toBool(), false);
        // Other accounts keep the shared demo password.
        QCOMPARE(login(SandboxProcess::teacherEmail(), old).status, 200);
    }

    void accessTokenExpiresAndRenewalStillWorks()
    {
        // A separate process, so that the one-second token life does not reach the tokens used on
        // the shared service.
        SandboxProcess shortLived;
        SandboxProcess::Options o;
        o.tokenTtlSeconds = 1;
        QVERIFY(shortLived.start(o));
        const QString token = shortLived.signIn(SandboxProcess::directorEmail());
        QVERIFY(!token.isEmpty());
        // Precondition for the wait below: the token has to be seen working first, within its one
        // second, or the later 401 would prove nothing about expiry.
        QCOMPARE(shortLived.get(QStringLiteral("/staff/me"), token).status, 200);
        // The macro evaluates its expression again on each try, so every poll is a fresh request.
        // It passes at the first 401 and fails if none has come after about 5 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(shortLived.get(QStringLiteral("/staff/me"), token).status, 401, 5000);
        // The refresh token came from the same sign-in and is older than the access token's whole
        // life by now, yet it must still renew.
        const auto renewed =
            shortLived.call("GET", QStringLiteral("/staff/refresh-access-token"), {}, shortLived.lastRefreshToken());
        QCOMPARE(renewed.status, 200);
        QCOMPARE(
            shortLived.get(QStringLiteral("/staff/me"), renewed.payload().toObject().value("token").toString()).status,
            200);
    }

    void customDemoPasswordIsTheOneThatWorks()
    {
        SandboxProcess other;
        SandboxProcess::Options o;
        o.demoPassword = QStringLiteral("another-demo-secret");
        QVERIFY(other.start(o));
        QVERIFY(other.output().contains(o.demoPassword));
        // The process was started with another demo password, so this one must be refused;
        // signIn() reports that as an empty token.
        QVERIFY(other.signIn(SandboxProcess::directorEmail(), QStringLiteral("sandbox-pass-1")).isEmpty());
        QVERIFY(!other.signIn(SandboxProcess::directorEmail(), o.demoPassword).isEmpty());
    }

    void reusedDataFileKeepsRecordsAndTakesTheNewDemoPassword()
    {
        // Declared before both processes, so it is destroyed after them and the data file's
        // directory exists for as long as either one runs.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SandboxProcess::Options o;
        o.dataFile = dir.filePath("school.sqlite");
        o.demoPassword = QStringLiteral("first-demo-pass");
        QString sectionId;
        {
            // The inner scope ends this process before the second one opens the same file. Options
            // and the section id live outside it because the second run needs them.
            SandboxProcess first;
            QVERIFY(first.start(o));
            const QString token = first.signIn(SandboxProcess::directorEmail());
            const auto created =
                first.call("POST", QStringLiteral("/section/create"), QJsonObject{{"name", "Evening Classes"}}, token);
            QCOMPARE(created.status, 201);
            sectionId = created.payload().toObject().value("_id").toString();
            // One member chooses a password of their own; it must survive the restart.
            QCOMPARE(first
                         .call("PUT", QStringLiteral("/staff/update-password"),
                               QJsonObject{{"currentPassword", o.demoPassword}, {"newPassword", "my-own-secret"}},
                               first.signIn(SandboxProcess::teacherEmail()))
                         .status,
                     200);
        }
        // Same data file, new demo password: only this option differs between the two runs.
        o.demoPassword = QStringLiteral("second-demo-pass");
        SandboxProcess second;
        QVERIFY(second.start(o));
        // The director never chose a password, so the account follows the new demo password and
        // the earlier one is refused.
        QVERIFY(second.signIn(SandboxProcess::directorEmail(), QStringLiteral("first-demo-pass")).isEmpty());
        const QString token = second.signIn(SandboxProcess::directorEmail(), o.demoPassword);
        QVERIFY(!token.isEmpty());
        QVERIFY(!second.signIn(SandboxProcess::teacherEmail(), QStringLiteral("my-own-secret")).isEmpty());
        bool found = false;
        // Matches by id and not by name, so a section created anew under the same name would not
        // count as the kept record.
        for (const QJsonValue &s :
             second.get(QStringLiteral("/section?limit=100"), token).object().value("sections").toArray())
            found = found || s.toObject().value("_id").toString() == sectionId;
        QVERIFY(found);
        // The total counts all students even though one is asked for. Comparing it with the shared
        // service, which no test here adds students to, shows that starting on an existing file
        // did not load the demo students a second time.
        QCOMPARE(second.get(QStringLiteral("/student?limit=1"), token).object().value("total").toInt(),
                 m_sandbox.get(QStringLiteral("/student?limit=1"), m_sandbox.signIn(SandboxProcess::directorEmail()))
                     .object()
                     .value("total")
                     .toInt());
    }
};

QTEST_GUILESS_MAIN(SandboxAuthTest)
#include "SandboxAuthTest.moc"
