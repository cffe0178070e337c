/*
 * Checks the offline cache end to end: what it answers from memory, what reaches its SQLite file,
 * and what a later start reads back. Tests work in a temporary directory of their own, and a
 * restart is played by letting one Run go out of scope and building another over the same
 * directory. Control mostly goes put, flush, then hydrate in the next Run; hydrate, flush and
 * clearAll are asynchronous, so their results are asserted only after finish() has taken them to
 * the end. Entries with chosen timestamps come in through local storage under the legacy prefix,
 * since put stamps entries itself. RawStore opens the same file directly to damage it, lock it or
 * look at its tables.
 */
#include "DataFixture.h"

#include "data/LocalStorage.h"
#include "data/OfflineCache.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the text of one legacy item. QJsonObject keeps its keys sorted, so the text always has
// cachedAt, data, endpoint in that order, whatever the order of the inserts. The stamp is taken as
// given and need not be a date: some tests pass "t1" or "x".
QString legacyEntry(const QJsonValue &data, const QString &cachedAt, const QString &endpoint)
{
    QJsonObject o;
    o.insert(u"data"_s, data);
    o.insert(u"cachedAt"_s, cachedAt);
    o.insert(u"endpoint"_s, endpoint);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// One "run" of the application: local storage and the cache over the same directory.
struct Run {
    // Nothing is read from the cache's file here; a test sees stored entries only after hydrate.
    // The cache gets the address of the member local, so a Run has to stay where it was built.
    explicit Run(const QString &dir)
        : local(dir + u"/local-storage.sqlite"_s), cache(&local, dir + u"/"_s + OfflineCache::kFileName)
    {
    }
    // Declared before cache on purpose: members are destroyed in reverse order, so the storage
    // outlives the cache that points to it.
    LocalStorage local;
    OfflineCache cache;
};

// A second connection to the cache's file, as another program (or a damaged disk) would touch it.
class RawStore {
public:
    // Qt keeps connections in a table shared by the whole process, by name. Using the object's
    // address keeps the name distinct from that of any other live RawStore.
    explicit RawStore(const QString &dir) : m_name(u"raw-%1"_s.arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(dir + u"/"_s + OfflineCache::kFileName);
        db.open();
    }
    ~RawStore()
    {
        // The handle is a temporary that dies at the end of this statement. It must be gone before
        // removeDatabase, which warns about a connection still in use. Passing false keeps the
        // lookup from opening the database again.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Runs one statement with its values bound to the ? marks in order. A failure is logged and
    // returned as false, so callers wrap the call in QVERIFY to stop the test there.
    bool exec(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning() << "raw store:" << q.lastError().text();
            return false;
        }
        return true;
    }
    // Gives the first column of the first row, or an invalid QVariant when the statement fails or
    // yields no row. toInt() turns that into 0, which differs from the counts and versions
    // expected here.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

private:
    QString m_name;
};

// A body of about the given size in bytes of JSON text.
QJsonObject bodyOf(const QString &tag, int bytes)
{
    // One row is added for every started 60 bytes: 300 gives 5 rows (i = 0 to 4), 4000 gives 67.
    // The names hold a non-ASCII letter and quotes, so encoding and escaping are exercised as
    // well. The tag goes into the ids and the record itself, so bodies with different tags never
    // compare equal.
    QJsonArray rows;
    for (int i = 0; i * 60 < bytes; ++i)
        rows.append(QJsonObject{{u"_id"_s, u"%1-%2"_s.arg(tag).arg(i)}, {u"name"_s, u"Adaeze Okafor \u00e9\"q\""_s}});
    return QJsonObject{{u"data"_s, rows}, {u"tag"_s, tag}};
}

} // namespace

// Qt Test runs the private slots as tests, and calls a slot ending in _data first to fill the
// table its namesake is then run with, once per row. No state is kept in the class, so a test can
// be run alone or in any order.
class OfflineCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void putAndRead();
    void replacedKeyKeepsItsPlace();
    void latestForEndpoint_data();
    void latestForEndpoint();
    void survivesRestart();
    void putThenClearAllLeavesNothing();
    void putDuringHydrateIsNotOverwritten();
    void legacyMigration();
    void legacyInvalidEntryStopsMigration();
    void corruptStoreIsMovedAside();
    void unavailableStoreWorksInMemory();
    void bodiesComeBackFromTheStore_data();
    void bodiesComeBackFromTheStore();
    void evictedBodyReadsBackIntact();
    void updateWhileOlderBodyIsInMemory_data();
    void updateWhileOlderBodyIsInMemory();
    void clearedEntriesAreNotAnsweredFromMemory();
    void unreadableBodyIsAMiss_data();
    void unreadableBodyIsAMiss();
    void firstFileLayoutIsMoved();
    void failedWriteKeepsTheMemoryCopy();
};

// Works without hydrate: a put is answered at once from memory. The endpoint of an entry is its
// path up to the question mark.
void OfflineCacheTest::putAndRead()
{
    QTemporaryDir dir;
    Run run(dir.path());
    run.cache.put(u"/class:{\"limit\":200}"_s, QJsonObject{{u"data"_s, QJsonArray{1}}}, u"/class"_s);
    run.cache.put(u"k2"_s, QJsonValue(7), u"/fees/list?status=paid&x=1"_s);
    // A null path is accepted and gives an empty endpoint.
    run.cache.put(u"k3"_s, QJsonValue(u"t"_s), QString());

    const auto a = run.cache.getExact(u"/class:{\"limit\":200}"_s);
    // QVERIFY returns from the test on failure, so the dereferences below are reached only with a
    // hit.
    QVERIFY(a);
    QCOMPARE(a->endpoint, u"/class"_s);
    QCOMPARE(a->data.toObject().value(u"data"_s), QJsonValue(QJsonArray{1}));
    // UTC with exactly three digits of milliseconds. With a fixed width like this, the order of
    // the texts is also the order of the times.
    QVERIFY(
        QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"_s).match(a->cachedAt).hasMatch());
    QCOMPARE(run.cache.getExact(u"k2"_s)->endpoint, u"/fees/list"_s);
    QCOMPARE(run.cache.getExact(u"k3"_s)->endpoint, QString());
    QVERIFY(!run.cache.getExact(u"never"_s));
    QVERIFY(!run.cache.getLatestForEndpoint(u"/never"_s));
    // The path asked for is cut at the question mark too: "/fees/list?page=3" becomes "/fees/list"
    // and finds k2, which was put with another query.
    QCOMPARE(run.cache.getLatestForEndpoint(u"/fees/list?page=3"_s)->data, QJsonValue(7));
}

// Putting "a" again changes its value but not its position, so the keys stay a, b rather than b,
// a. The position matters because equal timestamps are settled in favour of the earlier entry.
void OfflineCacheTest::replacedKeyKeepsItsPlace()
{
    QTemporaryDir dir;
    Run run(dir.path());
    run.cache.put(u"a"_s, 1, u"/x"_s);
    run.cache.put(u"b"_s, 2, u"/x"_s);
    run.cache.put(u"a"_s, 3, u"/x"_s);
    QCOMPARE(run.cache.keys(), (QStringList{u"a"_s, u"b"_s}));
    QCOMPARE(run.cache.getExact(u"a"_s)->data, QJsonValue(3));
}

// The value of each entry is its own index, so the expected column names the entry that must win.
void OfflineCacheTest::latestForEndpoint_data()
{
    QTest::addColumn<QStringList>("stamps"); // cachedAt of entries e0, e1, e2 of /student, in insertion order
    QTest::addColumn<int>("expected");
    QTest::newRow("later wins") << QStringList{u"2026-01-01T10:00:00.000Z"_s, u"2026-01-02T10:00:00.000Z"_s} << 1;
    QTest::newRow("earlier inserted but newer")
        << QStringList{u"2026-01-03T10:00:00.000Z"_s, u"2026-01-02T10:00:00.000Z"_s} << 0;
    // This row also pins the order of the migration. Sorted by key, "/student:..." would come
    // before "students_list" and entry 1 would win the tie; going by insertion, entry 0 does.
    QTest::newRow("tie keeps the earlier entry")
        << QStringList{u"2026-01-02T10:00:00.000Z"_s, u"2026-01-02T10:00:00.000Z"_s} << 0;
    // Entries 1 and 2 share the newest stamp, so the first of them, 1, is expected.
    QTest::newRow("middle") << QStringList{u"2026-01-01T00:00:00.000Z"_s, u"2026-01-05T00:00:00.000Z"_s,
                                           u"2026-01-05T00:00:00.000Z"_s}
                            << 1;
}

void OfflineCacheTest::latestForEndpoint()
{
    QFETCH(QStringList, stamps);
    QFETCH(int, expected);
    // Entries with chosen times come in through the legacy migration, which keeps their stamps.
    QTemporaryDir dir;
    Run run(dir.path());
    for (int i = 0; i < stamps.size(); ++i) {
        // The student directory's snapshot takes part under /student like any other entry.
        const QString key = i == 0 ? u"students_list"_s : u"/student:{\"limit\":%1}"_s.arg(i);
        run.local.setItem(OfflineCache::kLegacyPrefix + key, legacyEntry(i, stamps[i], u"/student"_s));
    }
    // The newest stamp of all, but under another endpoint: picking it would show that the lookup
    // does not filter.
    run.local.setItem(OfflineCache::kLegacyPrefix + u"other"_s,
                      legacyEntry(99, u"2030-01-01T00:00:00.000Z"_s, u"/class"_s));
    finish(run.cache.hydrate());
    const auto hit = run.cache.getLatestForEndpoint(u"/student?limit=5"_s);
    QVERIFY(hit);
    QCOMPARE(hit->data, QJsonValue(expected));
}

void OfflineCacheTest::survivesRestart()
{
    QTemporaryDir dir;
    QString stamp;
    {
        Run run(dir.path());
        finish(run.cache.hydrate());
        QVERIFY(!run.cache.isMemoryOnly());
        for (int i = 0; i < 50; ++i)
            run.cache.put(u"k%1"_s.arg(i), QJsonObject{{u"i"_s, i}}, u"/e%1?x"_s.arg(i % 3));
        // k7 was put in the loop under /e1 already (7 % 3 is 1). This second put makes 51 writes
        // for 50 keys, so a store that added a row instead of replacing it would show in the size
        // below.
        run.cache.put(u"k7"_s, QJsonObject{{u"i"_s, 700}}, u"/e1"_s);
        stamp = run.cache.getExact(u"k7"_s)->cachedAt;
    } // not flushed on purpose: the writer thread finishes what was issued when the cache goes
    Run again(dir.path());
    // Building the cache loads nothing; the entries appear with hydrate.
    QCOMPARE(again.cache.size(), 0);
    finish(again.cache.hydrate());
    QCOMPARE(again.cache.size(), 50);
    // The insertion order is stored too, and replacing k7 has not disturbed it.
    QCOMPARE(again.cache.keys().first(), u"k0"_s);
    const auto k7 = again.cache.getExact(u"k7"_s);
    QVERIFY(k7);
    QCOMPARE(k7->data.toObject().value(u"i"_s).toInt(), 700);
    QCOMPARE(k7->cachedAt, stamp);
    QCOMPARE(k7->endpoint, u"/e1"_s);
}

// Entries can survive a clear in three places: the file, local storage, and writes still on their
// way to the file. The test fills all three before it clears.
void OfflineCacheTest::putThenClearAllLeavesNothing()
{
    QTemporaryDir dir;
    {
        Run run(dir.path());
        finish(run.cache.hydrate());
        run.cache.put(u"before"_s, 1, u"/a"_s);
        finish(run.cache.flush());
        // Set after hydrate, so it has not been migrated. If the clear left it behind, the next
        // hydrate would bring it back.
        run.local.setItem(OfflineCache::kLegacyPrefix + u"legacy"_s, legacyEntry(1, u"x"_s, u"/a"_s));
        // Not flushed, so some of these writes may still be waiting when the clear is issued. One
        // applied after the clear would show up only at the restart below.
        for (int i = 0; i < 200; ++i)
            run.cache.put(u"p%1"_s.arg(i), i, u"/a"_s);
        finish(run.cache.clearAll());
        QCOMPARE(run.cache.size(), 0);
        QVERIFY(!run.cache.getLatestForEndpoint(u"/a"_s));
        QVERIFY(run.local.keysWithPrefix(OfflineCache::kLegacyPrefix).isEmpty());
    }
    Run again(dir.path());
    finish(again.cache.hydrate());
    QCOMPARE(again.cache.size(), 0);
}

// Covers both sides of a race between hydrate and put: a value put after the read began must not
// be replaced by the older one from the file.
void OfflineCacheTest::putDuringHydrateIsNotOverwritten()
{
    QTemporaryDir dir;
    {
        Run run(dir.path());
        // The file gets a value for both keys that differs from what the second run puts, so the
        // checks can tell which side won.
        run.cache.put(u"k"_s, u"old"_s, u"/a"_s);
        run.cache.put(u"early"_s, u"device"_s, u"/a"_s);
        finish(run.cache.flush());
    }
    Run run(dir.path());
    // Put before hydrate: the device read overwrites it, with this same value, because the write
    // reached the device before the read.
    run.cache.put(u"early"_s, u"run"_s, u"/a"_s);
    auto hydrating = run.cache.hydrate();
    run.cache.put(u"k"_s, u"new"_s, u"/a"_s); // while the read is under way: newer, it stays
    // Only now is the read taken to its end, with the put of "k" already made.
    finish(std::move(hydrating));
    QCOMPARE(run.cache.getExact(u"k"_s)->data, QJsonValue(u"new"_s));
    QCOMPARE(run.cache.getExact(u"early"_s)->data, QJsonValue(u"run"_s));
}

// When a key exists in both places, the cache's file wins over local storage. Either way the
// legacy item is removed, so the migration is not repeated.
void OfflineCacheTest::legacyMigration()
{
    QTemporaryDir dir;
    {
        Run run(dir.path());
        run.cache.put(u"shared"_s, u"device copy"_s, u"/a"_s);
        finish(run.cache.flush());
    }
    {
        Run run(dir.path());
        // Has no legacy prefix, so the migration must leave it alone.
        run.local.setItem(u"unrelated"_s, u"keep"_s);
        run.local.setItem(OfflineCache::kLegacyPrefix + u"shared"_s, legacyEntry(u"legacy copy"_s, u"t1"_s, u"/a"_s));
        // An empty value is skipped without becoming an entry and without stopping the walk:
        // "/b:{}" after it is still migrated.
        run.local.setItem(OfflineCache::kLegacyPrefix + u"empty"_s, QString());
        run.local.setItem(OfflineCache::kLegacyPrefix + u"/b:{}"_s, legacyEntry(u"migrated"_s, u"t2"_s, u"/b"_s));
        finish(run.cache.hydrate());
        QCOMPARE(run.cache.getExact(u"shared"_s)->data, QJsonValue(u"device copy"_s));
        const auto b = run.cache.getExact(u"/b:{}"_s);
        QVERIFY(b);
        QCOMPARE(b->data, QJsonValue(u"migrated"_s));
        QCOMPARE(b->cachedAt, u"t2"_s);
        QVERIFY(!run.cache.getExact(u"empty"_s));
        QVERIFY(run.local.keysWithPrefix(OfflineCache::kLegacyPrefix).isEmpty());
        QCOMPARE(run.local.getItem(u"unrelated"_s), u"keep"_s);
    }
    // The legacy items are gone by now, so "/b:{}" can only come from the cache's file. This shows
    // the migration wrote it there and did not merely hold it in memory.
    Run again(dir.path());
    finish(again.cache.hydrate());
    QCOMPARE(again.cache.getExact(u"/b:{}"_s)->data, QJsonValue(u"migrated"_s));
    QCOMPARE(again.cache.getExact(u"shared"_s)->data, QJsonValue(u"device copy"_s));
}

// The items are taken in insertion order. "one" is migrated, "bad" is removed and ends the walk,
// and "later" stays in local storage without becoming an entry.
void OfflineCacheTest::legacyInvalidEntryStopsMigration()
{
    QTemporaryDir dir;
    Run run(dir.path());
    run.local.setItem(OfflineCache::kLegacyPrefix + u"one"_s, legacyEntry(1, u"t"_s, u"/a"_s));
    run.local.setItem(OfflineCache::kLegacyPrefix + u"bad"_s, u"{not json"_s);
    run.local.setItem(OfflineCache::kLegacyPrefix + u"later"_s, legacyEntry(3, u"t"_s, u"/a"_s));
    // Has to be set before the message is logged. Qt Test fails a test whose ignored message never
    // arrives, so this also demands the warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[offlineCache\\] "_s));
    finish(run.cache.hydrate());
    QVERIFY(run.cache.getExact(u"one"_s));
    QVERIFY(!run.cache.getExact(u"later"_s));
    QCOMPARE(run.local.keysWithPrefix(OfflineCache::kLegacyPrefix),
             QStringList{OfflineCache::kLegacyPrefix + u"later"_s});
}

void OfflineCacheTest::corruptStoreIsMovedAside()
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/"_s + OfflineCache::kFileName;
    // 36 characters repeated 200 times make 7200 bytes. The file must have content: SQLite takes
    // an empty file for a new database and would report no damage.
    QByteArray garbage("this is not a database file at all; ");
    garbage = garbage.repeated(200);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[offlineCache\\] Device store is damaged"_s));
        Run run(dir.path());
        finish(run.cache.hydrate());
        // After moving the damaged file away, the cache goes on with a new file rather than with
        // memory alone.
        QVERIFY(!run.cache.isMemoryOnly());
        run.cache.put(u"k"_s, u"fresh"_s, u"/a"_s);
    }
    const QStringList aside = QDir(dir.path()).entryList({OfflineCache::kFileName + u".corrupt-*"_s}, QDir::Files);
    // Exactly one file was set aside, and its bytes are unchanged, so its content can still be
    // examined.
    QCOMPARE(aside.size(), 1);
    QFile kept(dir.path() + u"/"_s + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), garbage);

    Run again(dir.path());
    finish(again.cache.hydrate());
    QCOMPARE(again.cache.getExact(u"k"_s)->data, QJsonValue(u"fresh"_s));
}

void OfflineCacheTest::unavailableStoreWorksInMemory()
{
    QTemporaryDir dir;
    // Run is not used here, because it puts both files in one directory and only the cache's path
    // is to be blocked.
    LocalStorage local(dir.path() + u"/local-storage.sqlite"_s);
    // A directory where the file should be: SQLite cannot open it, and it is not a damaged file.
    QDir(dir.path()).mkpath(u"blocked/"_s + OfflineCache::kFileName);
    OfflineCache cache(&local, dir.path() + u"/blocked/"_s + OfflineCache::kFileName);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^\\[offlineCache\\] Device store unavailable, using memory only:"_s));
    finish(cache.hydrate());
    QVERIFY(cache.isMemoryOnly());
    cache.put(u"k"_s, u"v"_s, u"/a"_s);
    QCOMPARE(cache.getExact(u"k"_s)->data, QJsonValue(u"v"_s));
    QCOMPARE(cache.getLatestForEndpoint(u"/a"_s)->data, QJsonValue(u"v"_s));
    // The clear has to finish, and empty the memory, even though there is no file to clear.
    finish(cache.clearAll());
    QVERIFY(!cache.getExact(u"k"_s));
}

// Covers each kind of JSON value. QJsonDocument holds only a record or a list at the top, so text,
// numbers, false and null cannot be written through it on their own.
void OfflineCacheTest::bodiesComeBackFromTheStore_data()
{
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("endpoint");
    QTest::newRow("record") << QJsonValue(bodyOf(u"r"_s, 300)) << u"/x?page=2"_s << u"/x"_s;
    QTest::newRow("list") << QJsonValue(QJsonArray{1, u"two"_s, QJsonObject{{u"three"_s, 3}}, QJsonValue::Null})
                          << u"/x"_s << u"/x"_s;
    QTest::newRow("text with escapes") << QJsonValue(u"line\n\"quoted\" \u20a6 500"_s) << u"/x"_s << u"/x"_s;
    QTest::newRow("number") << QJsonValue(1234.5) << u"/x"_s << u"/x"_s;
    QTest::newRow("false") << QJsonValue(false) << u"/x"_s << u"/x"_s;
    // A stored null is a hit whose data is null, not a miss; the test checks for the hit before it
    // looks at the data.
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << u"/x"_s << u"/x"_s;
    QTest::newRow("empty record") << QJsonValue(QJsonObject{}) << u"/x"_s << u"/x"_s;
    // An empty path is an endpoint like any other: the lookup with the same empty path finds this
    // entry.
    QTest::newRow("no path") << QJsonValue(bodyOf(u"n"_s, 100)) << QString() << QString();
}

// Follows one body through its places: in memory until it is written, then only in the file, then
// in memory again once read, and after a restart in the file until asked for.
void OfflineCacheTest::bodiesComeBackFromTheStore()
{
    QFETCH(QJsonValue, body);
    QFETCH(QString, path);
    QFETCH(QString, endpoint);
    QTemporaryDir dir;
    QString stamp;
    {
        Run run(dir.path());
        finish(run.cache.hydrate());
        run.cache.put(u"k"_s, body, path);
        QVERIFY(run.cache.holdsBodyInMemory(u"k"_s));
        QCOMPARE(run.cache.typeOf(u"k"_s), body.type());
        stamp = run.cache.getExact(u"k"_s)->cachedAt;
        finish(run.cache.flush());
        // Once written, the store holds the only copy; the next read takes it from there.
        QVERIFY(!run.cache.holdsBodyInMemory(u"k"_s));
        QCOMPARE(run.cache.getExact(u"k"_s)->data, body);
        QVERIFY(run.cache.holdsBodyInMemory(u"k"_s));
    }
    Run again(dir.path());
    finish(again.cache.hydrate());
    // The load reads what the lookups need, no body.
    QVERIFY(!again.cache.holdsBodyInMemory(u"k"_s));
    // The type is known while the body itself is not in memory.
    QCOMPARE(again.cache.typeOf(u"k"_s), body.type());
    const auto hit = again.cache.getLatestForEndpoint(path);
    QVERIFY(hit);
    QCOMPARE(hit->data, body);
    QCOMPARE(hit->cachedAt, stamp);
    QCOMPARE(hit->endpoint, endpoint);
}

// Recently read bodies are kept within a budget and the least recently read goes first. Evicting
// one costs only a new read, never the entry.
void OfflineCacheTest::evictedBodyReadsBackIntact()
{
    QTemporaryDir dir;
    // The tags have the same length, so the three texts are equally long and the weight computed
    // from a holds for b and c.
    const QJsonObject a = bodyOf(u"a"_s, 4000), b = bodyOf(u"b"_s, 4000), c = bodyOf(u"c"_s, 4000);
    {
        Run run(dir.path());
        run.cache.put(u"a"_s, a, u"/a"_s);
        run.cache.put(u"b"_s, b, u"/b"_s);
        run.cache.put(u"c"_s, c, u"/c"_s);
        finish(run.cache.flush());
    }
    Run run(dir.path());
    finish(run.cache.hydrate());
    // Room for two of the three.
    const qsizetype weight = QJsonDocument(a).toJson(QJsonDocument::Compact).size() * OfflineCache::kParsedBytesPerTextByte;
    // The budget is 2.5 weights. Reading a, b, then a again leaves b the oldest; c would make 3
    // weights, so b goes. Reading b back then pushes out a, which is older than c.
    run.cache.setRecentBudget(weight * 5 / 2);
    QCOMPARE(run.cache.getExact(u"a"_s)->data, QJsonValue(a));
    QCOMPARE(run.cache.getExact(u"b"_s)->data, QJsonValue(b));
    QVERIFY(run.cache.holdsBodyInMemory(u"a"_s));
    QCOMPARE(run.cache.getLatestForEndpoint(u"/a"_s)->data, QJsonValue(a)); // a is now the most recent
    QCOMPARE(run.cache.getExact(u"c"_s)->data, QJsonValue(c));
    QVERIFY(!run.cache.holdsBodyInMemory(u"b"_s));
    QVERIFY(run.cache.holdsBodyInMemory(u"a"_s));
    QCOMPARE(run.cache.getExact(u"b"_s)->data, QJsonValue(b));
    QVERIFY(!run.cache.holdsBodyInMemory(u"a"_s));
    QCOMPARE(run.cache.getLatestForEndpoint(u"/a?x=1"_s)->data, QJsonValue(a));

    // A body heavier than the whole budget is answered each time and never kept.
    run.cache.setRecentBudget(weight / 2);
    // Lowering the budget evicts at once, without waiting for the next read: at half a weight not
    // even one body fits.
    QVERIFY(!run.cache.holdsBodyInMemory(u"a"_s) && !run.cache.holdsBodyInMemory(u"b"_s));
    QCOMPARE(run.cache.getExact(u"c"_s)->data, QJsonValue(c));
    QVERIFY(!run.cache.holdsBodyInMemory(u"c"_s));
    QCOMPARE(run.cache.getExact(u"c"_s)->data, QJsonValue(c));
}

void OfflineCacheTest::updateWhileOlderBodyIsInMemory_data()
{
    QTest::addColumn<int>("when"); // 0: the new write not yet applied, 1: applied, 2: after a restart
    QTest::newRow("before the write reaches the store") << 0;
    QTest::newRow("after the write reached the store") << 1;
    QTest::newRow("after a restart") << 2;
}

// A put must displace the parsed copy of the older body. Otherwise reads would go on giving the
// old value although the file holds the new one.
void OfflineCacheTest::updateWhileOlderBodyIsInMemory()
{
    QFETCH(int, when);
    QTemporaryDir dir;
    const QJsonObject older = bodyOf(u"older"_s, 500), newer = bodyOf(u"newer"_s, 500);
    QString newerStamp;
    {
        Run run(dir.path());
        run.cache.put(u"k"_s, older, u"/k"_s);
        finish(run.cache.flush());
        // The flush let go of the memory copy, so this read loads the older body from the file and
        // sets up the case under test.
        QCOMPARE(run.cache.getExact(u"k"_s)->data, QJsonValue(older)); // read back: now among the recent
        QVERIFY(run.cache.holdsBodyInMemory(u"k"_s));
        run.cache.put(u"k"_s, newer, u"/k"_s);
        newerStamp = run.cache.getExact(u"k"_s)->cachedAt;
        if (when >= 1)
            finish(run.cache.flush());
        // The first two rows end here, in the same run. Only the third leaves the block and goes
        // on to the restart.
        if (when <= 1) {
            QCOMPARE(run.cache.getExact(u"k"_s)->data, QJsonValue(newer));
            QCOMPARE(run.cache.getLatestForEndpoint(u"/k"_s)->data, QJsonValue(newer));
            QCOMPARE(run.cache.size(), 1);
            return;
        }
    }
    Run again(dir.path());
    finish(again.cache.hydrate());
    const auto hit = again.cache.getExact(u"k"_s);
    QVERIFY(hit);
    QCOMPARE(hit->data, QJsonValue(newer));
    QCOMPARE(hit->cachedAt, newerStamp);
}

void OfflineCacheTest::clearedEntriesAreNotAnsweredFromMemory()
{
    QTemporaryDir dir;
    Run run(dir.path());
    finish(run.cache.hydrate());
    run.cache.put(u"read"_s, bodyOf(u"read"_s, 200), u"/s"_s);
    finish(run.cache.flush());
    QVERIFY(run.cache.getExact(u"read"_s)); // among the recent bodies
    // Together with "read" this covers both ways a body can be in memory: kept after a read, and
    // waiting to be written.
    run.cache.put(u"unwritten"_s, bodyOf(u"unwritten"_s, 200), u"/s"_s); // only memory has it yet
    QVERIFY(run.cache.holdsBodyInMemory(u"read"_s) && run.cache.holdsBodyInMemory(u"unwritten"_s));

    // Sign-out: a write issued just after the clear began is the only thing left.
    auto clearing = run.cache.clearAll();
    run.cache.put(u"after"_s, u"kept"_s, u"/s"_s);
    finish(std::move(clearing));
    for (const QString &key : {u"read"_s, u"unwritten"_s}) {
        QVERIFY2(!run.cache.getExact(key), qPrintable(key));
        QVERIFY2(!run.cache.holdsBodyInMemory(key), qPrintable(key));
        // The type must go with the entry, or a cleared key would still look known.
        QVERIFY(!run.cache.typeOf(key));
    }
    QCOMPARE(run.cache.getLatestForEndpoint(u"/s"_s)->data, QJsonValue(u"kept"_s));
    // The put came after the clear was issued, so it must also be applied after it. Once flushed,
    // the body is answered from the file, which shows that the clear did not take it along.
    finish(run.cache.flush());
    QCOMPARE(run.cache.getLatestForEndpoint(u"/s"_s)->data, QJsonValue(u"kept"_s));

    Run again(dir.path());
    finish(again.cache.hydrate());
    QCOMPARE(again.cache.keys(), QStringList{u"after"_s});
    QCOMPARE(again.cache.getExact(u"after"_s)->data, QJsonValue(u"kept"_s));
}

// The statements touch only the bodies table and take the key as their single bound value. The
// entry's other data stays, so hydrate still lists it and the damage comes to light only when the
// body is read.
void OfflineCacheTest::unreadableBodyIsAMiss_data()
{
    QTest::addColumn<QString>("damage"); // applied to the bodies of "newest" and "alone"
    QTest::newRow("body row missing") << u"DELETE FROM bodies WHERE key = ?"_s;
    QTest::newRow("body cut short") << u"UPDATE bodies SET data = CAST('{\"data\":[1,' AS BLOB) WHERE key = ?"_s;
    QTest::newRow("body empty") << u"UPDATE bodies SET data = x'' WHERE key = ?"_s;
    QTest::newRow("body not text") << u"UPDATE bodies SET data = x'00ff00fe' WHERE key = ?"_s;
}

void OfflineCacheTest::unreadableBodyIsAMiss()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    {
        // Chosen stamps, so that "newest" is the newest of /list.
        Run run(dir.path());
        run.local.setItem(OfflineCache::kLegacyPrefix + u"older"_s,
                          legacyEntry(u"older body"_s, u"2026-01-01T08:00:00.000Z"_s, u"/list"_s));
        run.local.setItem(OfflineCache::kLegacyPrefix + u"newest"_s,
                          legacyEntry(u"newest body"_s, u"2026-01-02T08:00:00.000Z"_s, u"/list"_s));
        run.local.setItem(OfflineCache::kLegacyPrefix + u"alone"_s,
                          legacyEntry(u"alone body"_s, u"2026-01-02T08:00:00.000Z"_s, u"/alone"_s));
        finish(run.cache.hydrate());
        // Makes sure the three bodies are in the file before the second connection changes them.
        finish(run.cache.flush());
    }
    {
        RawStore raw(dir.path());
        QVERIFY(raw.exec(damage, {u"newest"_s}));
        QVERIFY(raw.exec(damage, {u"alone"_s}));
    }
    {
        Run run(dir.path());
        finish(run.cache.hydrate());
        // All three are still counted, because hydrate reads no bodies.
        QCOMPARE(run.cache.size(), 3);
        // One warning is expected for each damaged entry. The first failed read drops the entry,
        // so the later lookup of "newest" is a plain miss.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[offlineCache\\] Entry newest has"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[offlineCache\\] Entry alone has"_s));
        // The newest of the endpoint cannot be read: the next newest answers.
        const auto latest = run.cache.getLatestForEndpoint(u"/list"_s);
        QVERIFY(latest);
        QCOMPARE(latest->data, QJsonValue(u"older body"_s));
        QVERIFY(!run.cache.getExact(u"alone"_s));
        QVERIFY(!run.cache.getLatestForEndpoint(u"/alone"_s));
        QVERIFY(!run.cache.getExact(u"newest"_s));
        QCOMPARE(run.cache.keys(), QStringList{u"older"_s});
        // A new answer under a dropped key is taken as usual.
        run.cache.put(u"alone"_s, u"fresh"_s, u"/alone"_s);
        QCOMPARE(run.cache.getExact(u"alone"_s)->data, QJsonValue(u"fresh"_s));
    }
    // The damaged entries are gone from the store as well; nothing is logged this time.
    Run again(dir.path());
    finish(again.cache.hydrate());
    // "alone" is back through the new put. "newest" stays away, so its removal reached the file
    // and was not just a change in memory.
    QCOMPARE(again.cache.keys(), (QStringList{u"older"_s, u"alone"_s}));
    QCOMPARE(again.cache.getLatestForEndpoint(u"/list"_s)->data, QJsonValue(u"older body"_s));
    QCOMPARE(again.cache.getExact(u"alone"_s)->data, QJsonValue(u"fresh"_s));
}

// Opening a file of layout 1 must carry its entries over to layout 2, keeping keys, order, stamps
// and endpoints.
void OfflineCacheTest::firstFileLayoutIsMoved()
{
    // The file as the first version of the cache left it: one JSON text per entry.
    QTemporaryDir dir;
    const QJsonObject record = bodyOf(u"old"_s, 300);
    {
        RawStore raw(dir.path());
        QVERIFY(raw.exec(u"CREATE TABLE entries(key TEXT PRIMARY KEY, value TEXT)"_s));
        QVERIFY(raw.exec(u"PRAGMA user_version = 1"_s));
        // The value is bound as a QString so that it is stored as text, like the column says; a
        // QByteArray would be stored as a blob.
        const auto insert = [&](const QString &key, const QByteArray &value) {
            return raw.exec(u"INSERT INTO entries(key, value) VALUES(?, ?)"_s, {key, QString::fromUtf8(value)});
        };
        QVERIFY(insert(u"/student:{\"page\":1}"_s,
                       "{\"cachedAt\":\"2026-02-01T09:00:00.000Z\",\"endpoint\":\"/student\",\"data\":" +
                           QJsonDocument(record).toJson(QJsonDocument::Compact) + "}"));
        // After C++ unescaping the JSON holds a\"b, so the endpoint is /a"b. Cutting the text at
        // the first quote would give the wrong endpoint.
        QVERIFY(insert(u"escaped"_s, "{\"cachedAt\":\"2026-02-01T10:00:00.000Z\",\"endpoint\":\"/a\\\"b\","
                                     "\"data\":[1,2]}"));
        // Cannot be read as an entry, so it is left out, and the entries after it are still moved.
        QVERIFY(insert(u"unreadable"_s, "not an entry"));
        // Here data comes first and cachedAt last, unlike in the rows above, so the move may not
        // rely on the order of the fields.
        QVERIFY(insert(u"students_list"_s, "{\"data\":\"snapshot\",\"endpoint\":\"/student\","
                                           "\"cachedAt\":\"2026-02-01T11:00:00.000Z\"}"));
    }
    // The first start moves the file, the second opens the result. The same checks on both show
    // that the move is complete and is not undone or repeated with losses.
    for (int start = 0; start < 2; ++start) {
        Run run(dir.path());
        finish(run.cache.hydrate());
        QVERIFY(!run.cache.isMemoryOnly());
        QCOMPARE(run.cache.keys(), (QStringList{u"/student:{\"page\":1}"_s, u"escaped"_s, u"students_list"_s}));
        const auto page = run.cache.getExact(u"/student:{\"page\":1}"_s);
        QVERIFY(page);
        QCOMPARE(page->data, QJsonValue(record));
        QCOMPARE(page->cachedAt, u"2026-02-01T09:00:00.000Z"_s);
        QCOMPARE(run.cache.getExact(u"escaped"_s)->endpoint, u"/a\"b"_s);
        QCOMPARE(run.cache.typeOf(u"escaped"_s), QJsonValue::Array);
        // /student has two entries, from 09:00 and 11:00; the snapshot is the later one.
        QCOMPARE(run.cache.getLatestForEndpoint(u"/student"_s)->data, QJsonValue(u"snapshot"_s));
    }
    RawStore raw(dir.path());
    QCOMPARE(raw.scalar(u"PRAGMA user_version"_s).toInt(), 2);
    // Four rows went in and the unreadable one was dropped, which leaves three bodies.
    QCOMPARE(raw.scalar(u"SELECT count(*) FROM bodies"_s).toInt(), 3);
}

// A body leaves memory only once the file has it. If the write fails, the memory copy is the only
// one and must stay for the rest of the run.
void OfflineCacheTest::failedWriteKeepsTheMemoryCopy()
{
    QTemporaryDir dir;
    {
        Run run(dir.path());
        finish(run.cache.hydrate());
        run.cache.put(u"stored"_s, u"on disk"_s, u"/a"_s);
        finish(run.cache.flush());
        {
            // Another connection holds the file's write lock past the writer's wait.
            RawStore raw(dir.path());
            // From here until the rollback no other connection can write to the file, so the
            // cache's write runs into the lock.
            QVERIFY(raw.exec(u"BEGIN EXCLUSIVE"_s));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^\\[offlineCache\\] Device write failed"_s));
            run.cache.put(u"k"_s, bodyOf(u"k"_s, 300), u"/a"_s);
            // The flush ends even though the write failed; it does not wait for the lock to be
            // released.
            finish(run.cache.flush());
            QVERIFY(raw.exec(u"ROLLBACK"_s));
        }
        // The run goes on answering what the store could not take.
        QVERIFY(run.cache.holdsBodyInMemory(u"k"_s));
        QCOMPARE(run.cache.getExact(u"k"_s)->data, QJsonValue(bodyOf(u"k"_s, 300)));
        // This body is no longer in memory, so the hit shows that reading from the file works
        // again after the failure.
        QCOMPARE(run.cache.getExact(u"stored"_s)->data, QJsonValue(u"on disk"_s));
        run.cache.put(u"later"_s, 3, u"/b"_s);
        finish(run.cache.flush());
        // The body has left memory, which means this write was taken: one failure does not turn
        // the file off for the run.
        QVERIFY(!run.cache.holdsBodyInMemory(u"later"_s));
    }
    // Lost at the restart only.
    Run again(dir.path());
    finish(again.cache.hydrate());
    // "k" is missing, so the failed write was not made up for by the later flush.
    QCOMPARE(again.cache.keys(), (QStringList{u"stored"_s, u"later"_s}));
}

// Starts the tests with a QCoreApplication, which gives them an event loop without needing a
// display. The include after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(OfflineCacheTest)
#include "OfflineCacheTest.moc"
