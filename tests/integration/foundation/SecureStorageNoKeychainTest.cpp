// The secure storage facade without a host, with a host whose keychain is out of reach (the test runs
// with a session bus address that leads nowhere), and with entries an earlier installation left in
// local storage.
#include "client/data/LocalStorage.h"
#include "client/data/SecureStorage.h"
#include "host/Host.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {
// Joined directly to the storage key, so the old entry for korvex_staff_member is
// "korvex-secure-fallback:korvex_staff_member".
const QString kLegacy = u"korvex-secure-fallback:"_s;

// These three wrappers run the event loop until the facade's task is done, so the tests read as
// plain calls.
std::optional<QString> get(SecureStorage &s, const QString &k) { return QCoro::waitFor(s.get(k)); }
bool set(SecureStorage &s, const QString &k, const QString &v) { return QCoro::waitFor(s.set(k, v)); }
void remove(SecureStorage &s, const QString &k) { QCoro::waitFor(s.remove(k)); }
} // namespace

class SecureStorageNoKeychainTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fallbackTable_data();
    void fallbackTable();
    void failingKeychainIsLoggedWithTheKey_data();
    void failingKeychainIsLoggedWithTheKey();
    void legacyEntries_data();
    void legacyEntries();
    void fallbackLastsOnlyForTheRun();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalStorage> m_local;
    std::unique_ptr<Host> m_host;
};

// Qt Test runs this before each test function and each data row, so every row starts with an empty
// database and a new host.
void SecureStorageNoKeychainTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_local = std::make_unique<LocalStorage>(m_dir->filePath(u"local-storage.sqlite"_s));
    m_host = std::make_unique<Host>();
}

void SecureStorageNoKeychainTest::cleanup()
{
    // The local storage goes before the directory, so its database is closed by the time the files
    // are removed.
    m_local.reset();
    m_host.reset();
    m_dir.reset();
}

void SecureStorageNoKeychainTest::fallbackTable_data()
{
    // Both rows expect the same results: a missing host and a failing keychain must look alike to
    // the caller.
    QTest::addColumn<bool>("withHost");
    QTest::newRow("no host") << false;
    QTest::newRow("host with failing keychain") << true;
}

void SecureStorageNoKeychainTest::fallbackTable()
{
    QFETCH(bool, withHost);
    // ignoreMessage also fails the row if no matching warning arrives, so with a host at least one
    // keychain failure has to be logged. Without a host no warning is expected.
    if (withHost)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[secureStorage\\] Failed to .*"_s));
    SecureStorage storage(withHost ? m_host.get() : nullptr, m_local.get());

    QVERIFY(!get(storage, u"korvex_access_token"_s).has_value());
    // Setting reports success although only memory holds the value, so a sign-in can go on without
    // a keychain.
    QVERIFY(set(storage, u"korvex_access_token"_s, u"tok"_s));
    // The default differs from any value stored here, so a lost token shows up plainly in the
    // failure text.
    QCOMPARE(get(storage, u"korvex_access_token"_s).value_or(u"<none>"_s), u"tok"_s);
    // The fallback lives in memory only: nothing reaches local storage.
    QVERIFY(m_local->keys().isEmpty());

    remove(storage, u"korvex_access_token"_s);
    QVERIFY(!get(storage, u"korvex_access_token"_s).has_value());
}

void SecureStorageNoKeychainTest::failingKeychainIsLoggedWithTheKey_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("warning");
    QTest::newRow("set") << u"set"_s << u"[secureStorage] Failed to store \"korvex_refresh_token\" in native OS keychain:"_s;
    QTest::newRow("get") << u"get"_s << u"[secureStorage] Failed to read \"korvex_refresh_token\" from native OS keychain:"_s;
    QTest::newRow("remove") << u"remove"_s
                            << u"[secureStorage] Failed to delete \"korvex_refresh_token\" from native OS keychain:"_s;
}

void SecureStorageNoKeychainTest::failingKeychainIsLoggedWithTheKey()
{
    QFETCH(QString, operation);
    QFETCH(QString, warning);
    SecureStorage storage(m_host.get(), m_local.get());
    // The warning text is escaped because its square brackets would otherwise be read as a
    // character class. The final " .+" demands that some reason follows the colon.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^"_s + QRegularExpression::escape(warning) + u" .+"_s));
    const QString key = u"korvex_refresh_token"_s;
    // A failed keychain call still has its fallback result: set succeeds, get finds nothing in an
    // empty storage, and remove simply returns.
    if (operation == u"set"_s)
        QVERIFY(set(storage, key, u"r"_s));
    else if (operation == u"get"_s)
        QVERIFY(!get(storage, key).has_value());
    else
        remove(storage, key);
}

void SecureStorageNoKeychainTest::legacyEntries_data()
{
    QTest::addColumn<bool>("withHost");
    QTest::addColumn<QString>("then");
    // Two host settings with three operations each give six rows.
    for (bool host : {false, true}) {
        const char *h = host ? "host" : "no host";
        QTest::addRow("%s: get answers it, keeps it", h) << host << u"get"_s;
        QTest::addRow("%s: set replaces and removes it", h) << host << u"set"_s;
        QTest::addRow("%s: remove removes it", h) << host << u"remove"_s;
    }
}

void SecureStorageNoKeychainTest::legacyEntries()
{
    QFETCH(bool, withHost);
    QFETCH(QString, then);
    if (withHost)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[secureStorage\\] Failed to .*"_s));
    const QString key = u"korvex_staff_member"_s;
    // The old entry is planted before the facade is created, as it would be when a newer
    // installation starts on existing data.
    m_local->setItem(kLegacy + key, u"{\"name\":\"Old Profile\"}"_s);
    m_local->setItem(u"korvex-school-store"_s, u"{}"_s);
    SecureStorage storage(withHost ? m_host.get() : nullptr, m_local.get());

    if (then == u"get"_s) {
        QCOMPARE(get(storage, key).value_or(QString()), u"{\"name\":\"Old Profile\"}"_s);
        // Reading must not remove the old entry. Memory lasts only for the run, so without a
        // keychain the entry is the sole lasting copy.
        QVERIFY(m_local->getItem(kLegacy + key).has_value());
    } else if (then == u"set"_s) {
        QVERIFY(set(storage, key, u"{\"name\":\"New\"}"_s));
        // The old entry must go once a new value is set. Otherwise a later run, with its memory
        // empty, would answer the outdated profile.
        QVERIFY(!m_local->getItem(kLegacy + key).has_value());
        QCOMPARE(get(storage, key).value_or(QString()), u"{\"name\":\"New\"}"_s);
    } else {
        remove(storage, key);
        QVERIFY(!m_local->getItem(kLegacy + key).has_value());
        // Memory and the old entry both have to be cleared. If either were left, the removed value
        // would come back here.
        QVERIFY(!get(storage, key).has_value());
    }
    // Other keys of local storage are never touched, and no new legacy entry is ever written.
    QVERIFY(m_local->getItem(u"korvex-school-store"_s).has_value());
    // After get the planted entry is still there, which makes one. After set or remove there are
    // none.
    QVERIFY(m_local->keysWithPrefix(kLegacy).size() <= 1);
}

void SecureStorageNoKeychainTest::fallbackLastsOnlyForTheRun()
{
    {
        // Only the facade ends with this scope. The local storage stays the same, so a token
        // written to it would be found by the second facade.
        SecureStorage storage(nullptr, m_local.get());
        QVERIFY(set(storage, u"korvex_access_token"_s, u"tok"_s));
    }
    // A new interface (a new facade over the same device storage) has no memory of it.
    SecureStorage again(nullptr, m_local.get());
    QVERIFY(!get(again, u"korvex_access_token"_s).has_value());
}

QTEST_GUILESS_MAIN(SecureStorageNoKeychainTest)
#include "SecureStorageNoKeychainTest.moc"
