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

private:
    QTemporaryDir m_dir;
    QLocalServer m_server;
    QList<QLocalSocket *> m_held;
};

QTEST_GUILESS_MAIN(KeychainTimeoutTest)
#include "KeychainTimeoutTest.moc"
