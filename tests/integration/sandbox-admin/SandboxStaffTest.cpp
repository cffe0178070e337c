/*
 * Sends staff requests to a running sandbox and checks both the reply's status and what the staff
 * list shows afterwards, so a refusal must also leave the data unchanged. initTestCase starts the
 * process and signs in a principal and an admin officer; the tests then share that process and
 * those two tokens. Accounts made by one test are still there for the next, so member() gives each
 * body a fresh email and staff ID. The principal usually sets up the accounts, and the admin
 * officer acts as the limited manager whose reach is being tested.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QTest>

using korvex::test::SandboxProcess;

// Staff accounts: who may create and change whom, what they may grant, and the sign-in details handed out.
class SandboxStaffTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    // Sign-in tokens, not names or emails; initTestCase fills them, and the other tests pass them
    // with their requests.
    QString m_principal, m_admin;
    // Goes up with each member() call and is not reset between tests, which keeps emails and staff
    // IDs apart in the shared sandbox. The first body gets staff ID SHA/T/001.
    int m_serial = 0;

    QJsonObject member(const QString &first, const QString &role, const QJsonArray &permissions = {})
    {
        ++m_serial;
        QJsonObject m{{"firstName", first},
                      {"surname", "Adebayo"},
                      {"otherName", ""},
                      {"email", QStringLiteral("%1.%2@staff.example").arg(first.toLower()).arg(m_serial)},
                      {"phoneNumber", "08031112222"},
                      {"gender", "Female"},
                      {"staffType", role},
                      {"staffId", QStringLiteral("SHA/T/%1").arg(m_serial, 3, 10, QLatin1Char('0'))}};
        // With no permissions the key is left out altogether, so these requests also cover a body
        // without that field.
        if (!permissions.isEmpty())
            m.insert("permissions", permissions);
        return m;
    }

    // Finds the member by scanning the list as the principal sees it. An id that is not in the
    // list gives an empty object, whose fields then read as empty strings, so comparisons with a
    // real value fail.
    QJsonObject stored(const QString &id)
    {
        for (const QJsonValue &v :
             m_sandbox.get("/staff?limit=300", m_principal).object().value("staffMembers").toArray())
            if (v.toObject().value("_id").toString() == id)
                return v.toObject();
        return {};
    }

    // A reply without a staff object gives an empty string rather than an error, so tests that go
    // on to use the id depend on the create having succeeded.
    QString createdId(const SandboxProcess::Reply &r)
    {
        return r.object().value("staff").toObject().value("_id").toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this slot before the others and skips them if a check here fails, so they
        // need not test the tokens again. An empty token stands for a failed sign-in.
        QVERIFY(m_sandbox.start());
        m_principal = m_sandbox.signIn(SandboxProcess::principalEmail());
        m_admin = m_sandbox.signIn(SandboxProcess::adminOfficerEmail());
        QVERIFY(!m_principal.isEmpty() && !m_admin.isEmpty());
    }

    // Who may give which role and which delegated permission. An admin officer holds their own role
    // and nothing more, so that is the only permission they may hand on.
    void grants_data()
    {
        QTest::addColumn<QString>("granter");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QJsonArray>("permissions");
        // 201 means created, 403 that this granter may not give it, and 422 that the request is
        // refused as invalid.
        QTest::addColumn<int>("status");
        const QString p = SandboxProcess::principalEmail(), a = SandboxProcess::adminOfficerEmail(),
                      d = SandboxProcess::directorEmail();
        QTest::newRow("principal: teacher") << p << "teacher" << QJsonArray() << 201;
        QTest::newRow("principal: finance officer") << p << "finance-officer" << QJsonArray() << 201;
        QTest::newRow("principal: teacher with finance") << p << "teacher" << QJsonArray{"finance-officer"} << 201;
        QTest::newRow("director: proprietor with all three")
            << d << "proprietor" << QJsonArray{"exam-officer", "finance-officer", "admin-officer"} << 201;
        QTest::newRow("admin: librarian") << a << "librarian" << QJsonArray() << 201;
        QTest::newRow("admin: counselor") << a << "counselor" << QJsonArray() << 201;
        // Read with the next two rows: the role is the same and only the permission changes, so
        // the different status comes from the permission alone.
        QTest::newRow("admin: teacher with admin-officer") << a << "teacher" << QJsonArray{"admin-officer"} << 201;
        QTest::newRow("admin: teacher with finance") << a << "teacher" << QJsonArray{"finance-officer"} << 403;
        QTest::newRow("admin: teacher with exam") << a << "teacher" << QJsonArray{"exam-officer"} << 403;
        QTest::newRow("admin: principal") << a << "principal" << QJsonArray() << 403;
        QTest::newRow("admin: finance officer") << a << "finance-officer" << QJsonArray() << 403;
        QTest::newRow("principal: director") << p << "director" << QJsonArray() << 422;
        // "director" is a role, not a permission that can be delegated, so the answer is 422 and
        // not 403 even for a principal.
        QTest::newRow("principal: unknown permission") << p << "teacher" << QJsonArray{"director"} << 422;
    }
    void grants()
    {
        QFETCH(QString, granter);
        QFETCH(QString, role);
        QFETCH(QJsonArray, permissions);
        QFETCH(int, status);
        // The granter changes from row to row, so each row signs in for itself instead of using
        // the shared tokens.
        const QString token = m_sandbox.signIn(granter);
        const QJsonObject body = member("Grace", role, permissions);
        const auto r = m_sandbox.call("POST", "/staff/create", body, token);
        QCOMPARE(r.status, status);
        // Read as the principal whoever the granter is, so the check does not depend on the
        // granter's own view. The search goes by staff ID because a refused create returns no id
        // to look for.
        const auto found = m_sandbox.get("/staff?limit=300", m_principal).object().value("staffMembers").toArray();
        const bool exists = std::any_of(found.begin(), found.end(), [&](const QJsonValue &v) {
            return v.toObject().value("staffId") == body.value("staffId");
        });
        // Works in both directions: a 201 must have stored the member, and a 403 or 422 must have
        // stored nothing.
        QCOMPARE(exists, status == 201);
        // Arrays compare element by element, so the permissions must come back in the order they
        // were sent. For rows without permissions, a missing field and an empty array both pass.
        if (status == 201)
            QCOMPARE(stored(createdId(r)).value("permissions").toArray(), permissions);
    }

    void createAnswersCredentialsThatSignIn()
    {
        QJsonObject body = member("Tolu", "teacher");
        // The added spaces must be gone from the stored name, which is compared with plain "Tolu"
        // below.
        body.insert("firstName", "  Tolu ");
        const auto r = m_sandbox.call("POST", "/staff/create", body, m_principal);
        QCOMPARE(r.status, 201);
        const QString password = r.object().value("temporaryPassword").toString();
        QVERIFY(password.size() >= 8);
        const QJsonObject s = stored(createdId(r));
        QCOMPARE(s.value("firstName").toString(), QStringLiteral("Tolu"));
        QCOMPARE(s.value("status").toString(), QStringLiteral("active"));
        // The member comes from the staff list, so this checks that listing staff does not hand
        // out password hashes.
        QVERIFY(!s.contains("passwordHash"));
        QVERIFY(!m_sandbox.signIn(body.value("email").toString(), password).isEmpty());
    }

    void duplicatesAreConflicts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("email, other case") << "email";
        QTest::newRow("staff ID") << "staffId";
    }
    void duplicatesAreConflicts()
    {
        QFETCH(QString, field);
        const QJsonObject first = member("Kemi", "teacher");
        QCOMPARE(m_sandbox.call("POST", "/staff/create", first, m_principal).status, 201);
        QJsonObject second = member("Bisi", "teacher");
        // Upper case changes the email, so that row tests a match that ignores case. Staff IDs
        // such as SHA/T/012 are upper case already, so that row sends an exact duplicate. The
        // other fields keep the second member's own values, leaving one possible conflict.
        second.insert(field, first.value(field).toString().toUpper());
        QCOMPARE(m_sandbox.call("POST", "/staff/create", second, m_principal).status, 409);
    }

    void createWithoutEmailIsAccepted()
    {
        QJsonObject body = member("Musa", "non-academic");
        body.insert("email", "");
        const auto r = m_sandbox.call("POST", "/staff/create", body, m_admin);
        QCOMPARE(r.status, 201);
        QCOMPARE(stored(createdId(r)).value("email").toString(), QString());
    }

    void limitedManagerChangesOnlyLimitedRoles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("status");
        QTest::newRow("teacher") << "teacher" << 200;
        QTest::newRow("exam officer") << "exam-officer" << 403;
    }
    // Each account starts as a teacher and the principal raises it when the row asks for another
    // role. The admin officer then tries an edit, a status switch and a password reset, and all
    // three must give the same status.
    void limitedManagerChangesOnlyLimitedRoles()
    {
        QFETCH(QString, role);
        QFETCH(int, status);
        const auto r = m_sandbox.call("POST", "/staff/create", member("Ada", "teacher"), m_principal);
        const QString id = createdId(r);
        if (role != "teacher") {
            QJsonObject up = member("Ada", role);
            // member() has drawn a new serial, so its staff ID and email differ from the
            // account's; without them the update leaves those two out.
            up.remove("staffId");
            up.remove("email");
            QCOMPARE(m_sandbox.call("PUT", "/staff/" + id, up, m_principal).status, 200);
        }
        // The edit asks for "teacher" in both rows, a role the admin officer may give, so a 403
        // comes from the role the member holds now.
        QJsonObject edit{{"firstName", "Adaeze"}, {"surname", "Adebayo"}, {"staffType", "teacher"}};
        QCOMPARE(m_sandbox.call("PUT", "/staff/" + id, edit, m_admin).status, status);
        QCOMPARE(m_sandbox.call("PATCH", "/staff/deactivate/" + id + "?status=inactive", {}, m_admin).status, status);
        QCOMPARE(m_sandbox.call("POST", "/staff/" + id + "/reset-password", {}, m_admin).status, status);
        QCOMPARE(stored(id).value("firstName").toString(),
                 status == 200 ? QStringLiteral("Adaeze") : QStringLiteral("Ada"));
    }

    // A limited manager may not reset, switch or edit a member who holds a delegated right they do not
    // hold themselves: the temporary password would let them act with it.
    void limitedManagerCannotReachHigherRights_data()
    {
        QTest::addColumn<QJsonArray>("permissions");
        QTest::addColumn<int>("status");
        QTest::newRow("exam officer's right") << QJsonArray{"exam-officer"} << 403;
        QTest::newRow("finance officer's right") << QJsonArray{"finance-officer"} << 403;
        // One right the manager lacks is enough for a refusal, even beside one they do hold.
        QTest::newRow("one held, one not") << QJsonArray{"admin-officer", "exam-officer"} << 403;
        QTest::newRow("the manager's own right") << QJsonArray{"admin-officer"} << 200;
    }
    void limitedManagerCannotReachHigherRights()
    {
        QFETCH(QJsonArray, permissions);
        QFETCH(int, status);
        const auto created =
            m_sandbox.call("POST", "/staff/create", member("Tobi", "teacher", permissions), m_principal);
        QCOMPARE(created.status, 201);
        const QString id = createdId(created);
        // Confirms the starting point: without the stored permissions, the statuses below would
        // say nothing about delegated rights.
        QCOMPARE(stored(id).value("permissions").toArray(), permissions);

        const auto reset = m_sandbox.call("POST", "/staff/" + id + "/reset-password", {}, m_admin);
        QCOMPARE(reset.status, status);
        // A refused reset must not mention a password anywhere in its reply, whatever its status
        // says.
        QCOMPARE(reset.body.contains("temporaryPassword"), status == 200);
        QJsonObject edit{{"firstName", "Tobiloba"}, {"surname", "Adebayo"}, {"staffType", "teacher"}};
        QCOMPARE(m_sandbox.call("PUT", "/staff/" + id, edit, m_admin).status, status);
        QCOMPARE(m_sandbox.call("PATCH", "/staff/deactivate/" + id + "?status=inactive", {}, m_admin).status, status);
        // One read after all three requests covers both the name and the status. On refusal they
        // must still be "Tobi" and "active", which shows that no request was applied before being
        // turned down.
        const QJsonObject after = stored(id);
        QCOMPARE(after.value("firstName").toString(),
                 status == 200 ? QStringLiteral("Tobiloba") : QStringLiteral("Tobi"));
        QCOMPARE(after.value("status").toString(),
                 status == 200 ? QStringLiteral("inactive") : QStringLiteral("active"));
        // The head keeps every right over the same member.
        QCOMPARE(m_sandbox.call("POST", "/staff/" + id + "/reset-password", {}, m_principal).status, 200);
    }

    void limitedManagerCannotPromote()
    {
        // The member is a teacher, whom the admin officer may otherwise edit, so the 403 below can
        // only be due to the requested role.
        const QString id = createdId(m_sandbox.call("POST", "/staff/create", member("Efe", "teacher"), m_principal));
        const auto r = m_sandbox.call(
            "PUT", "/staff/" + id,
            QJsonObject{{"firstName", "Efe"}, {"surname", "Adebayo"}, {"staffType", "principal"}}, m_admin);
        QCOMPARE(r.status, 403);
        QCOMPARE(stored(id).value("staffType").toString(), QStringLiteral("teacher"));
    }

    void statusSwitchTakesTheQueryWithOrWithoutBody_data()
    {
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("empty object") << QJsonValue(QJsonObject());
        // Undefined stands for sending no body, unlike the empty object in the row above. The new
        // status travels in the query string in both cases.
        QTest::newRow("no body") << QJsonValue(QJsonValue::Undefined);
    }
    void statusSwitchTakesTheQueryWithOrWithoutBody()
    {
        QFETCH(QJsonValue, body);
        const QString id = createdId(m_sandbox.call("POST", "/staff/create", member("Ify", "teacher"), m_principal));
        // New accounts are active, so switching to inactive first makes a real change; switching
        // back then shows that the request works both ways.
        QCOMPARE(m_sandbox.call("PATCH", "/staff/deactivate/" + id + "?status=inactive", body, m_principal).status,
                 200);
        QCOMPARE(stored(id).value("status").toString(), QStringLiteral("inactive"));
        QCOMPARE(m_sandbox.call("PATCH", "/staff/deactivate/" + id + "?status=active", body, m_principal).status, 200);
        QCOMPARE(stored(id).value("status").toString(), QStringLiteral("active"));
    }

    void resetPasswordReplacesTheOldOne()
    {
        const QJsonObject body = member("Uche", "teacher");
        const auto created = m_sandbox.call("POST", "/staff/create", body, m_principal);
        const QString first = created.object().value("temporaryPassword").toString();
        const auto r = m_sandbox.call("POST", "/staff/" + createdId(created) + "/reset-password", {}, m_principal);
        QCOMPARE(r.status, 200);
        const QString second = r.object().value("temporaryPassword").toString();
        QVERIFY(!second.isEmpty() && second != first);
        // The old password is tried only after the reset, so it must already be void, while the
        // new one must sign in with the same email.
        QVERIFY(m_sandbox.signIn(body.value("email").toString(), first).isEmpty());
        QVERIFY(!m_sandbox.signIn(body.value("email").toString(), second).isEmpty());
    }

    void bulkCreateIsAllOrNothing()
    {
        const QJsonObject a = member("Bola", "teacher"), b = member("Chika", "librarian");
        QJsonObject dup = member("Dayo", "teacher");
        // Only the staff ID is copied and the email stays its own, so exactly one error is
        // expected. Rows are counted from 1, which makes the third entry "Row 3".
        dup.insert("staffId", a.value("staffId"));
        auto r = m_sandbox.call("POST", "/staff/bulk-create", QJsonObject{{"staffArray", QJsonArray{a, b, dup}}},
                                m_principal);
        QCOMPARE(r.status, 422);
        QCOMPARE(r.object().value("errors").toArray().size(), 1);
        QVERIFY(r.object().value("errors").toArray().at(0).toString().startsWith("Row 3"));

        QJsonObject noEmail = b;
        noEmail.insert("email", "");
        // Sends the same staff IDs again, and the first member's email too. A 201 is possible only
        // if the refused batch stored neither of its good rows; otherwise they would now be
        // duplicates.
        r = m_sandbox.call("POST", "/staff/bulk-create", QJsonObject{{"staffArray", QJsonArray{a, noEmail}}},
                           m_principal);
        QCOMPARE(r.status, 201);
        QCOMPARE(r.object().value("createdCount").toInt(), 2);
        const QJsonArray creds = r.object().value("credentials").toArray();
        QCOMPARE(creds.size(), 2);
        QCOMPARE(creds.at(0).toObject().value("email").toString(), a.value("email").toString());
        // Credentials come back in the order of the request. The second member has no email, so
        // the staff ID identifies that entry, and only the first member is used for the sign-in
        // below.
        QCOMPARE(creds.at(1).toObject().value("staffId").toString(), b.value("staffId").toString());
        QVERIFY(
            !m_sandbox.signIn(a.value("email").toString(), creds.at(0).toObject().value("temporaryPassword").toString())
                 .isEmpty());
    }

    void bulkCreateByLimitedManagerRefusesHigherRoles()
    {
        const QJsonObject ok = member("Femi", "teacher"), high = member("Gbenga", "exam-officer");
        const auto r =
            m_sandbox.call("POST", "/staff/bulk-create", QJsonObject{{"staffArray", QJsonArray{ok, high}}}, m_admin);
        QCOMPARE(r.status, 403);
        const auto all = m_sandbox.get("/staff?limit=300", m_principal).object().value("staffMembers").toArray();
        // Looks for the teacher, whom the admin officer could have created alone. Its absence
        // shows that one forbidden role refuses the whole batch, not just its own row.
        QVERIFY(std::none_of(all.begin(), all.end(), [&](const QJsonValue &v) {
            return v.toObject().value("staffId") == ok.value("staffId");
        }));
    }
};

// Runs with a core application and its event loop but no GUI, so no display is needed.
QTEST_GUILESS_MAIN(SandboxStaffTest)
#include "SandboxStaffTest.moc"
