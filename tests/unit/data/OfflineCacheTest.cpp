#include "DataFixture.h"

#include "data/LocalStorage.h"
#include "data/OfflineCache.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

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
    explicit Run(const QString &dir)
        : local(dir + u"/local-storage.sqlite"_s), cache(&local, dir + u"/"_s + OfflineCache::kFileName)
    {
    }
    LocalStorage local;
    OfflineCache cache;
};

} // namespace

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
};

void OfflineCacheTest::putAndRead()
{
    QTemporaryDir dir;
    Run run(dir.path());
    run.cache.put(u"/class:{\"limit\":200}"_s, QJsonObject{{u"data"_s, QJsonArray{1}}}, u"/class"_s);
    run.cache.put(u"k2"_s, QJsonValue(7), u"/fees/list?status=paid&x=1"_s);
    run.cache.put(u"k3"_s, QJsonValue(u"t"_s), QString());

    const auto a = run.cache.getExact(u"/class:{\"limit\":200}"_s);
    QVERIFY(a);
    QCOMPARE(a->endpoint, u"/class"_s);
    QCOMPARE(a->data.toObject().value(u"data"_s), QJsonValue(QJsonArray{1}));
    QVERIFY(
        QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"_s).match(a->cachedAt).hasMatch());
    QCOMPARE(run.cache.getExact(u"k2"_s)->endpoint, u"/fees/list"_s);
    QCOMPARE(run.cache.getExact(u"k3"_s)->endpoint, QString());
    QVERIFY(!run.cache.getExact(u"never"_s));
    QVERIFY(!run.cache.getLatestForEndpoint(u"/never"_s));
    QCOMPARE(run.cache.getLatestForEndpoint(u"/fees/list?page=3"_s)->data, QJsonValue(7));
}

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

void OfflineCacheTest::latestForEndpoint_data()
{
    QTest::addColumn<QStringList>("stamps"); // cachedAt of entries e0, e1, e2 of /student, in insertion order
    QTest::addColumn<int>("expected");
    QTest::newRow("later wins") << QStringList{u"2026-01-01T10:00:00.000Z"_s, u"2026-01-02T10:00:00.000Z"_s} << 1;
    QTest::newRow("earlier inserted but newer")
        << QStringList{u"2026-01-03T10:00:00.000Z"_s, u"2026-01-02T10:00:00.000Z"_s} << 0;
    QTest::newRow("tie keeps the earlier entry")
        << QStringList{u"2026-01-02T10:00:00.000Z"_s, u"2026-01-02T10:00:00.000Z"_s} << 0;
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
        run.cache.put(u"k7"_s, QJsonObject{{u"i"_s, 700}}, u"/e1"_s);
        stamp = run.cache.getExact(u"k7"_s)->cachedAt;
    } // not flushed on purpose: the writer thread finishes what was issued when the cache goes
    Run again(dir.path());
    QCOMPARE(again.cache.size(), 0);
    finish(again.cache.hydrate());
    QCOMPARE(again.cache.size(), 50);
    QCOMPARE(again.cache.keys().first(), u"k0"_s);
    const auto k7 = again.cache.getExact(u"k7"_s);
    QVERIFY(k7);
    QCOMPARE(k7->data.toObject().value(u"i"_s).toInt(), 700);
    QCOMPARE(k7->cachedAt, stamp);
    QCOMPARE(k7->endpoint, u"/e1"_s);
}

void OfflineCacheTest::putThenClearAllLeavesNothing()
{
    QTemporaryDir dir;
    {
        Run run(dir.path());
        finish(run.cache.hydrate());
        run.cache.put(u"before"_s, 1, u"/a"_s);
        finish(run.cache.flush());
        run.local.setItem(OfflineCache::kLegacyPrefix + u"legacy"_s, legacyEntry(1, u"x"_s, u"/a"_s));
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

void OfflineCacheTest::putDuringHydrateIsNotOverwritten()
{
    QTemporaryDir dir;
    {
        Run run(dir.path());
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
    finish(std::move(hydrating));
    QCOMPARE(run.cache.getExact(u"k"_s)->data, QJsonValue(u"new"_s));
    QCOMPARE(run.cache.getExact(u"early"_s)->data, QJsonValue(u"run"_s));
}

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
        run.local.setItem(u"unrelated"_s, u"keep"_s);
        run.local.setItem(OfflineCache::kLegacyPrefix + u"shared"_s, legacyEntry(u"legacy copy"_s, u"t1"_s, u"/a"_s));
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
    Run again(dir.path());
    finish(again.cache.hydrate());
    QCOMPARE(again.cache.getExact(u"/b:{}"_s)->data, QJsonValue(u"migrated"_s));
    QCOMPARE(again.cache.getExact(u"shared"_s)->data, QJsonValue(u"device copy"_s));
}

void OfflineCacheTest::legacyInvalidEntryStopsMigration()
{
    QTemporaryDir dir;
    Run run(dir.path());
    run.local.setItem(OfflineCache::kLegacyPrefix + u"one"_s, legacyEntry(1, u"t"_s, u"/a"_s));
    run.local.setItem(OfflineCache::kLegacyPrefix + u"bad"_s, u"{not json"_s);
    run.local.setItem(OfflineCache::kLegacyPrefix + u"later"_s, legacyEntry(3, u"t"_s, u"/a"_s));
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
        QVERIFY(!run.cache.isMemoryOnly());
        run.cache.put(u"k"_s, u"fresh"_s, u"/a"_s);
    }
    const QStringList aside = QDir(dir.path()).entryList({OfflineCache::kFileName + u".corrupt-*"_s}, QDir::Files);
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
    finish(cache.clearAll());
    QVERIFY(!cache.getExact(u"k"_s));
}

QTEST_GUILESS_MAIN(OfflineCacheTest)
#include "OfflineCacheTest.moc"
