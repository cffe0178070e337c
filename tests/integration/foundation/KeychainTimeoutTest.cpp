// A keychain that never answers (a locked wallet waiting for its owner) must not hang the client:
// the session bus here is a socket that accepts connections and then stays silent.
#include "client/data/SecureStorage.h"
#include "host/Keychain.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

class KeychainTimeoutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(m_server.listen(m_dir.filePath(u"silent-bus"_s)));
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *s = m_server.nextPendingConnection())
                m_held.append(s);  // kept open, never answered
        });
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_server.fullServerName().toUtf8());
    }

    void silentKeychainAnswersAnErrorInBoundedTime_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("get") << u"secure_get"_s;
        QTest::newRow("set") << u"secure_set"_s;
        QTest::newRow("delete") << u"secure_delete"_s;
    }

    void silentKeychainAnswersAnErrorInBoundedTime()
    {
        QFETCH(QString, command);
        Keychain keychain(u"com.korvex.desktop"_s, std::chrono::milliseconds(700));
        QJsonObject args{{u"key"_s, u"korvex_access_token"_s}, {u"value"_s, u"v"_s}};
        const CommandResult r = QCoro::waitFor(keychain.dispatch(command, args));
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(u"did not answer within 700 ms"_s), qPrintable(r.error));
    }

    // A sign-in writes three secrets: only the first waits for the silent keychain, the rest fall
    // back at once, and the session still works from memory.
    void silenceIsLearnedOnce()
    {
        Keychain keychain(u"com.korvex.desktop"_s, std::chrono::milliseconds(700));
        QStringList errors;
        for (const QString &key : {u"korvex_access_token"_s, u"korvex_refresh_token"_s, u"korvex_staff_member"_s}) {
            QJsonObject args{{u"key"_s, key}, {u"value"_s, u"v-"_s + key}};
            const CommandResult r = QCoro::waitFor(keychain.dispatch(u"secure_set"_s, args));
            QVERIFY(!r.ok);
            errors.append(r.error);
        }
        QVERIFY2(errors[0].contains(u"did not answer within 700 ms"_s), qPrintable(errors[0]));
        QVERIFY(keychain.isUnresponsive());
        for (int i = 1; i < 3; ++i)
            QVERIFY2(errors[i].contains(u"earlier in this run"_s), qPrintable(errors[i]));
        const CommandResult read =
            QCoro::waitFor(keychain.dispatch(u"secure_get"_s, QJsonObject{{u"key"_s, u"korvex_access_token"_s}}));
        QVERIFY(read.error.contains(u"earlier in this run"_s));
    }

private:
    QTemporaryDir m_dir;
    QLocalServer m_server;
    QList<QLocalSocket *> m_held;
};

QTEST_GUILESS_MAIN(KeychainTimeoutTest)
#include "KeychainTimeoutTest.moc"
