// The host's keychain commands against the real Secret Service of the test session.
#include "client/data/LocalStorage.h"
#include "client/data/SecureStorage.h"
#include "host/Host.h"
#include "host/Keychain.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the event loop until the host's task has finished, so the tests can be written as straight
// sequences although the commands are asynchronous.
CommandResult call(Host &host, const QString &command, const QJsonObject &args)
{
    return QCoro::waitFor(host.invoke(command, args));
}

QJsonObject keyArgs(const QString &key) { return {{u"key"_s, key}}; }
QJsonObject setArgs(const QString &key, const QString &value) { return {{u"key"_s, key}, {u"value"_s, value}}; }

// A key no other run of the suite uses, so entries never leak between tests.
QString freshKey(const char *name) { return u"korvex_test_%1_%2"_s.arg(QLatin1String(name), QUuid::createUuid().toString(QUuid::Id128)); }

// Blocks for up to 20 seconds while a separate process runs one keychain command. A timeout or a
// failed start gives an empty object. In that case "ok" reads as false and "value" is undefined
// rather than null, so neither check can pass by accident.
QJsonObject probe(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KORVEX_KEYCHAIN_PROBE"), args);
    if (!p.waitForFinished(20000))
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

// One host serves all the test functions, so they are kept apart by their fresh keys and not by a
// new keychain for each.
class KeychainCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void neverSetKeyAnswersNull();
    void setThenGetInAnotherProcess();
    void valuesComeBackUnchanged_data();
    void valuesComeBackUnchanged();
    void overwriteKeepsTheSecondValue();
    void deleteIsIdempotentAndKeysAreIndependent();
    void badArgumentsAreRefusedBeforeTheKeychain_data();
    void badArgumentsAreRefusedBeforeTheKeychain();
    void secureStorageKeepsSecretsOffTheDisk();
    void storageDestroyedWhileTheKeychainAnswers();

private:
    Host m_host;
};

void KeychainCommandsTest::neverSetKeyAnswersNull()
{
    const CommandResult r = call(m_host, u"secure_get"_s, keyArgs(freshKey("never")));
    QVERIFY2(r.ok, qPrintable(r.error));
    // A missing entry is a successful answer with a null value, not an error. Callers tell the two
    // apart by ok.
    QVERIFY(r.value.isNull());
}

void KeychainCommandsTest::setThenGetInAnotherProcess()
{
    const QString key = freshKey("cross");
    QVERIFY(call(m_host, u"secure_set"_s, setArgs(key, u"tok-123"_s)).ok);

    // A second process (as after quitting and starting again) reads the same entry.
    const QJsonObject read = probe({u"get"_s, key});
    QCOMPARE(read.value(u"ok"_s).toBool(), true);
    QCOMPARE(read.value(u"value"_s).toString(), u"tok-123"_s);

    // And a value that a second process set and deleted is gone for this one.
    QCOMPARE(probe({u"set"_s, key, u"from-child"_s}).value(u"ok"_s).toBool(), true);
    // This host stored "tok-123" itself a moment ago. Reading "from-child" proves that it asks the
    // keychain again and does not answer from a copy in its own memory.
    QCOMPARE(call(m_host, u"secure_get"_s, keyArgs(key)).value.toString(), u"from-child"_s);
    QCOMPARE(probe({u"delete"_s, key}).value(u"ok"_s).toBool(), true);
    QVERIFY(call(m_host, u"secure_get"_s, keyArgs(key)).value.isNull());
}

void KeychainCommandsTest::valuesComeBackUnchanged_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("ascii token") << u"eyJhbGciOiJIUzI1NiJ9.payload.sig"_s;
    // The text mixes precomposed letters with a combining accent. The comparison is by code unit,
    // so a keychain path that normalised the text would fail here.
    QTest::newRow("profile with accents")
        << u"{\"firstName\":\"Chidinma\",\"surname\":\"Okonkwo-Adébáyọ̀\",\"school\":{\"schoolName\":\"Ọmọlúàbí Academy\"}}"_s;
    // The last emoji lies outside the basic plane and takes two UTF-16 units, so it checks that
    // surrogate pairs survive the trip.
    QTest::newRow("naira and emoji") << u"₦25,000 ✓ 🎓"_s;
    QTest::newRow("empty text") << QString(u""_s);
    QTest::newRow("long value") << QString(8000, QLatin1Char('x'));
}

void KeychainCommandsTest::valuesComeBackUnchanged()
{
    QFETCH(QString, value);
    const QString key = freshKey("value");
    QVERIFY(call(m_host, u"secure_set"_s, setArgs(key, value)).ok);
    const CommandResult r = call(m_host, u"secure_get"_s, keyArgs(key));
    QVERIFY2(r.ok, qPrintable(r.error));
    // Needed for the empty text row: toString() on a null value also gives an empty string, so the
    // comparison below alone could not tell a stored empty text from a missing entry.
    QVERIFY(r.value.isString());
    QCOMPARE(r.value.toString(), value);
    QVERIFY(call(m_host, u"secure_delete"_s, keyArgs(key)).ok);
}

void KeychainCommandsTest::overwriteKeepsTheSecondValue()
{
    const QString key = freshKey("overwrite");
    QVERIFY(call(m_host, u"secure_set"_s, setArgs(key, u"first"_s)).ok);
    QVERIFY(call(m_host, u"secure_set"_s, setArgs(key, u"second"_s)).ok);
    QCOMPARE(call(m_host, u"secure_get"_s, keyArgs(key)).value.toString(), u"second"_s);
    // The other process must see the second value too, which shows that the overwrite reached the
    // keychain itself.
    QCOMPARE(probe({u"get"_s, key}).value(u"value"_s).toString(), u"second"_s);
    QVERIFY(call(m_host, u"secure_delete"_s, keyArgs(key)).ok);
}

void KeychainCommandsTest::deleteIsIdempotentAndKeysAreIndependent()
{
    // Both entries exist at the same time, so deleting the first can show whether the second is
    // left alone.
    const QString a = freshKey("a");
    const QString b = freshKey("b");
    QVERIFY(call(m_host, u"secure_set"_s, setArgs(a, u"va"_s)).ok);
    QVERIFY(call(m_host, u"secure_set"_s, setArgs(b, u"vb"_s)).ok);

    const CommandResult first = call(m_host, u"secure_delete"_s, keyArgs(a));
    QVERIFY2(first.ok, qPrintable(first.error));
    QVERIFY(first.value.isNull());
    // Deleting the same key again must also succeed, as must deleting a key that never existed.
    // Callers can therefore delete without looking first.
    const CommandResult second = call(m_host, u"secure_delete"_s, keyArgs(a));
    QVERIFY2(second.ok, qPrintable(second.error));
    QVERIFY(call(m_host, u"secure_delete"_s, keyArgs(freshKey("never-there"))).ok);

    QVERIFY(call(m_host, u"secure_get"_s, keyArgs(a)).value.isNull());
    QCOMPARE(call(m_host, u"secure_get"_s, keyArgs(b)).value.toString(), u"vb"_s);
    QVERIFY(call(m_host, u"secure_delete"_s, keyArgs(b)).ok);
}

void KeychainCommandsTest::badArgumentsAreRefusedBeforeTheKeychain_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("args");
    // The name of the argument that the error text must mention, which is the one missing or of
    // the wrong type in that row.
    QTest::addColumn<QString>("argument");
    QTest::newRow("set without key") << u"secure_set"_s << QJsonObject{{u"value"_s, u"v"_s}} << u"key"_s;
    QTest::newRow("set without value") << u"secure_set"_s << QJsonObject{{u"key"_s, u"k"_s}} << u"value"_s;
    // A number must be refused, not turned into the text "5".
    QTest::newRow("set with numeric value") << u"secure_set"_s << QJsonObject{{u"key"_s, u"k"_s}, {u"value"_s, 5}}
                                            << u"value"_s;
    QTest::newRow("get with null key") << u"secure_get"_s << QJsonObject{{u"key"_s, QJsonValue::Null}} << u"key"_s;
    QTest::newRow("delete with object key") << u"secure_delete"_s << QJsonObject{{u"key"_s, QJsonObject{}}}
                                            << u"key"_s;
}

void KeychainCommandsTest::badArgumentsAreRefusedBeforeTheKeychain()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, args);
    QFETCH(QString, argument);
    // Any call that reached this keychain would fail with its timeout text instead; the argument
    // error shows that the keychain was never touched.
    Keychain slowKeychain(u"com.korvex.desktop"_s, std::chrono::milliseconds(1));
    const CommandResult r = QCoro::waitFor(slowKeychain.dispatch(command, args));
    QVERIFY(!r.ok);
    // The error has to name the argument in backticks and also the command. For "set without
    // value" that means both `value` and secure_set.
    QVERIFY2(r.error.contains(u"`%1`"_s.arg(argument)), qPrintable(r.error));
    QVERIFY2(r.error.contains(command), qPrintable(r.error));
    // Nothing was written under "k".
    QVERIFY(call(m_host, u"secure_get"_s, keyArgs(u"k"_s)).value.isNull());
}

void KeychainCommandsTest::secureStorageKeepsSecretsOffTheDisk()
{
    QTemporaryDir dataDir;
    // The random part makes the secret unique, so a hit in the file scan below can only come from
    // this run.
    const QString secret = u"korvex-secret-%1"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString key = freshKey("disk");
    {
        // The inner scope destroys the storage first and the local storage after it, before the
        // scan starts. The database is then no longer held open by this test and its files are in
        // their final state.
        LocalStorage local(dataDir.filePath(u"local-storage.sqlite"_s));
        local.setItem(u"korvex-school-store"_s, u"{\"state\":{},\"version\":0}"_s);
        SecureStorage storage(&m_host, &local);
        QVERIFY(QCoro::waitFor(storage.set(key, secret)));
        QCOMPARE(QCoro::waitFor(storage.get(key)).value_or(QString()), secret);
    }
    // The value is in the keychain...
    QCOMPARE(probe({u"get"_s, key}).value(u"value"_s).toString(), secret);
    // ...and in no file of the data directory, nor in clear text anywhere under HOME (the keyring's
    // own file is encrypted).
    const QByteArray needle = secret.toUtf8();
    for (const QString &root : {dataDir.path(), QDir::homePath()}) {
        // Hidden is needed because data and settings under HOME commonly sit in directories that
        // start with a dot, which the iterator would otherwise pass over.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // Files are searched as raw bytes, so a database needs no parsing. One that cannot be
            // opened for reading is passed over.
            if (f.open(QIODevice::ReadOnly))
                QVERIFY2(!f.readAll().contains(needle), qPrintable(f.fileName()));
        }
    }
    QVERIFY(call(m_host, u"secure_delete"_s, keyArgs(key)).ok);
}

// Sign-out and shut-down destroy the storage while keychain calls may still be on their way: the
// calls finish, the keychain does what was asked, and nothing touches the storage that is gone (the
// test runs with freed memory scribbled over, so a late touch crashes it).
void KeychainCommandsTest::storageDestroyedWhileTheKeychainAnswers()
{
    QTemporaryDir dataDir;
    LocalStorage local(dataDir.filePath(u"local-storage.sqlite"_s));
    const QString key = freshKey("late");
    // The callbacks are bound to this object and not to the storage, so they still run after the
    // storage has been deleted.
    QObject context;
    int finished = 0;
    bool stored = false;

    auto *storage = new SecureStorage(&m_host, &local);
    // This does not wait: the task starts and control returns here at its first suspension. The
    // delete below therefore comes before the event loop has had a chance to deliver the
    // keychain's answer.
    QCoro::connect(storage->set(key, u"late-value"_s), &context, [&](bool ok) {
        stored = ok;
        ++finished;
    });
    delete storage;
    // Runs the event loop for up to 15 seconds until the callback has counted itself.
    QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 15000);
    QVERIFY(stored);
    QCOMPARE(probe({u"get"_s, key}).value(u"value"_s).toString(), u"late-value"_s);

    storage = new SecureStorage(&m_host, &local);
    std::optional<QString> read;
    QCoro::connect(storage->get(key), &context, [&](std::optional<QString> v) {
        read = std::move(v);
        ++finished;
    });
    // Read and removal of the same key are both started before either is awaited. The read must
    // still give the old value and the entry must be gone afterwards, so the two have to take
    // effect in the order they were issued.
    QCoro::connect(storage->remove(key), &context, [&] { ++finished; });
    delete storage;
    // The counter carries on from the first half: one for the set, then one each for the read and
    // the removal.
    QTRY_COMPARE_WITH_TIMEOUT(finished, 3, 15000);
    QCOMPARE(read.value_or(QString()), u"late-value"_s);
    // Only a JSON null passes. If the probe failed, the value would be undefined and the check
    // would fail.
    QVERIFY(probe({u"get"_s, key}).value(u"value"_s).isNull());
}

QTEST_GUILESS_MAIN(KeychainCommandsTest)
#include "KeychainCommandsTest.moc"
