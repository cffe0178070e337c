/*
 * Checks when a request repeated with the same Idempotency-Key gets the stored answer and when it
 * must not. The service runs on a data file in a temporary directory, so a test can open that
 * SQLite file itself and search it for secrets while the service is running. Each test makes a new
 * random key, which keeps its requests apart from those of the other tests.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using korvex::test::SandboxProcess;
using namespace Qt::Literals::StringLiterals;

// Idempotent replays of the sandbox: bound to the caller and the request, never of a sign-in, and
// never keeping a secret in its file.
class SandboxIdempotencyTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    SandboxProcess m_sandbox;
    QString m_token;

    static QList<QPair<QByteArray, QByteArray>> keyed(const QByteArray &key) { return {{"Idempotency-Key", key}}; }
    int sectionsNamed(const QString &name) const
    {
        // Counts instead of just looking for the name, so that a write applied twice would show up
        // as 2.
        int n = 0;
        for (const QJsonValue &s : m_sandbox.get(u"/section?limit=1000"_s, m_token).object().value(u"sections"_s).toArray())
            n += s.toObject().value(u"name"_s).toString() == name ? 1 : 0;
        return n;
    }
    // Every text the service keeps in its file.
    QString storedText() const
    {
        QString all;
        {
            // Uses a named connection, so the default one stays untouched, and opens the file
            // read-only because the service is still using it.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"peek"_s);
            db.setDatabaseName(m_sandbox.options().dataFile);
            db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(u"SELECT doc FROM records"_s);
                while (q.next())
                    all += q.value(0).toString() + u'\n';
            }
            // The query and the database handle must be gone before removeDatabase(), or Qt warns
            // that the connection is still in use. That is what the inner scope is for.
            db.close();
        }
        QSqlDatabase::removeDatabase(u"peek"_s);
        // Stays empty if the file could not be opened or read, so callers must check for that
        // before relying on a text being absent.
        return all;
    }

private Q_SLOTS:
    void initTestCase()
    {
        SandboxProcess::Options o;
        o.dataFile = m_dir.filePath(u"sandbox.sqlite"_s);
        QVERIFY(m_sandbox.start(o));
        m_token = m_sandbox.signIn(SandboxProcess::directorEmail());
        QVERIFY(!m_token.isEmpty());
    }

    void signInIsNeverReplayed()
    {
        const QByteArray key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const QJsonObject good{{u"email"_s, SandboxProcess::directorEmail()}, {u"password"_s, m_sandbox.options().demoPassword}};
        const auto first = m_sandbox.call("POST", u"/staff/login"_s, good, {}, keyed(key));
        QCOMPARE(first.status, 200);
        const QJsonObject wrong{{u"email"_s, SandboxProcess::directorEmail()}, {u"password"_s, u"not the password"_s}};
        const auto second = m_sandbox.call("POST", u"/staff/login"_s, wrong, {}, keyed(key));
        // Same key, wrong password: a replay would have answered 200 with the director's token.
        // The body is searched for that token too.
        QCOMPARE(second.status, 401);
        QVERIFY(!second.body.contains(first.payload().toObject().value(u"token"_s).toString().toUtf8()));
        const QJsonObject teacher{{u"email"_s, SandboxProcess::teacherEmail()}, {u"password"_s, m_sandbox.options().demoPassword}};
        const auto third = m_sandbox.call("POST", u"/staff/login"_s, teacher, {}, keyed(key));
        QCOMPARE(third.status, 200);
        // Another account under the same key must get its own token, not the one issued first.
        QVERIFY(third.payload().toObject().value(u"token"_s) != first.payload().toObject().value(u"token"_s));
        QVERIFY(third.header("Idempotent-Replayed").isEmpty());
    }

    void aKeyBelongsToOneRequest()
    {
        const QByteArray key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const auto a = m_sandbox.call("POST", u"/section/create"_s, QJsonObject{{u"name"_s, u"Keyed A"_s}}, m_token, keyed(key));
        QVERIFY(a.status >= 200 && a.status < 300);
        const auto b = m_sandbox.call("POST", u"/section/create"_s, QJsonObject{{u"name"_s, u"Keyed B"_s}}, m_token, keyed(key));
        // The key is already tied to the body naming "Keyed A", so a different body is refused
        // with 422 and neither replayed nor applied.
        QCOMPARE(b.status, 422);
        QCOMPARE(sectionsNamed(u"Keyed B"_s), 0);
        const auto again = m_sandbox.call("POST", u"/section/create"_s, QJsonObject{{u"name"_s, u"Keyed A"_s}}, m_token, keyed(key));
        // The refusal in between must not disturb the stored answer: the first request still
        // replays with its own status, and the section exists once.
        QCOMPARE(again.status, a.status);
        QCOMPARE(again.header("Idempotent-Replayed"), QByteArray("true"));
        QCOMPARE(sectionsNamed(u"Keyed A"_s), 1);
    }

    void noSecretIsKeptForAReplay()
    {
        const QJsonArray students = m_sandbox.get(u"/student?limit=1"_s, m_token).object().value(u"students"_s).toArray();
        QVERIFY(!students.isEmpty());
        const QString path = u"/student/%1/reset-password"_s.arg(students.first().toObject().value(u"_id"_s).toString());
        const QByteArray key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const auto first = m_sandbox.call("POST", path, QJsonObject(), m_token, keyed(key));
        QCOMPARE(first.status, 200);
        const QString password = first.object().value(u"temporaryPassword"_s).toString();
        QVERIFY(!password.isEmpty());
        const QString stored = storedText();
        // Guards the two checks below, which would pass on an empty text without proving anything.
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(password));
        QVERIFY(!stored.contains(m_token));

        const auto replay = m_sandbox.call("POST", path, QJsonObject(), m_token, keyed(key));
        QCOMPARE(replay.status, 200);
        QCOMPARE(replay.header("Idempotent-Replayed"), QByteArray("true"));
        // The temporary password is shown only in the first answer. The replay keeps the status
        // and message but leaves the password out, which fits its absence from the file.
        QVERIFY(!replay.body.contains(password.toUtf8()));
        QCOMPARE(replay.object().value(u"message"_s), first.object().value(u"message"_s));
    }
};

QTEST_MAIN(SandboxIdempotencyTest)
#include "SandboxIdempotencyTest.moc"
