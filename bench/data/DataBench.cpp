// Figures of the offline data layer: medians of repeated runs, and the cost of replaying queued
// writes against the same writes sent directly. Prints; asserts nothing.
#include "DataFixture.h"
#include "SandboxProcess.h"

#include "client/assets/assets.h"
#include "data/ApiClient.h"
#include "data/DataLayer.h"
#include "data/LocalStorage.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/ReplayCheck.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "shell/StatusBar.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QJsonObject student(int i)
{
    return QJsonObject{
        {u"_id"_s, u"65f0a0000000000000%1"_s.arg(i, 6, 10, QLatin1Char('0'))},
        {u"firstName"_s, u"Firstname%1"_s.arg(i)},
        {u"lastName"_s, u"Lastname%1"_s.arg(i)},
        {u"registrationNumber"_s, u"SHA/2025/%1"_s.arg(i, 4, 10, QLatin1Char('0'))},
        {u"gender"_s, i % 2 ? u"male"_s : u"female"_s},
        {u"dateOfBirth"_s, u"2014-03-0%1"_s.arg(i % 9 + 1)},
        {u"address"_s, u"%1 Unity Crescent, Ikeja"_s.arg(i)},
        {u"class"_s, QJsonObject{{u"_id"_s, u"c%1"_s.arg(i % 12)}, {u"code"_s, u"JSS %1"_s.arg(i % 3 + 1)}}},
        {u"nextOfKin"_s,
         QJsonObject{{u"fullName"_s, u"Parent %1"_s.arg(i)}, {u"phoneNumber"_s, u"0806597%1"_s.arg(i)}}},
        {u"status"_s, u"active"_s}};
}

// A page of `perPage` students: 3 make about 1 KB of JSON, 16 about 5 KB.
QJsonObject page(int i, int perPage)
{
    QJsonArray list;
    for (int k = 0; k < perPage; ++k)
        list.append(student(i * perPage + k));
    return QJsonObject{{u"data"_s, list}, {u"message"_s, u"ok"_s}};
}

constexpr int kEntries = 10000;

QString entryKey(int i)
{
    return u"/student:{\"page\":%1}"_s.arg(i);
}

struct Memory {
    double pssMb = 0;
    double privateMb = 0;
    double anonymousMb = 0; // the heap and other memory no file backs
};

// This process's proportional and private memory, from /proc/self/smaps_rollup.
Memory memoryOfSelf()
{
    QFile file(u"/proc/self/smaps_rollup"_s);
    Memory m;
    if (!file.open(QIODevice::ReadOnly))
        return m;
    double priv = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const double kb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble();
        if (line.startsWith("Pss:"))
            m.pssMb = kb / 1024.0;
        else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            priv += kb;
        else if (line.startsWith("Anonymous:"))
            m.anonymousMb = kb / 1024.0;
    }
    m.privateMb = priv / 1024.0;
    return m;
}

// Run in a process of its own (--cache-memory FILE), so that nothing the writing of the file left on
// the heap is counted: what a hydrate of the file adds, and what reading every entry once adds on
// top. Prints one line of figures for the parent to collect.
int cacheMemoryChild(const QString &file)
{
    {
        // The SQLite driver's code is loaded before the baseline: it is not the cache's data.
        QSqlDatabase probe = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"probe"_s);
        probe.setDatabaseName(u":memory:"_s);
        probe.open();
        probe.close();
    }
    QSqlDatabase::removeDatabase(u"probe"_s);
    LocalStorage local(QString{});
    const Memory before = memoryOfSelf();
    OfflineCache cache(&local, file);
    finish(cache.hydrate());
    const Memory hydrated = memoryOfSelf();
    qsizetype found = 0;
    for (const QString &key : cache.keys())
        found += cache.getExact(key).has_value();
    const Memory read = memoryOfSelf();
    std::printf("%f %f %f %f %f %f %lld\n", hydrated.pssMb - before.pssMb, hydrated.privateMb - before.privateMb,
                hydrated.anonymousMb - before.anonymousMb, read.pssMb - before.pssMb,
                read.privateMb - before.privateMb, read.anonymousMb - before.anonymousMb, qint64(found));
    return 0;
}

void benchCacheMemory(const QString &file)
{
    QList<double> hydPss, hydPriv, hydAnon, readPss, readPriv, readAnon;
    for (int run = 0; run < 3; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {u"--cache-memory"_s, file});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::printf("memory: the measuring process failed\n");
            return;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 7) {
            std::printf("memory: unexpected answer of the measuring process\n");
            return;
        }
        if (f[6].toLongLong() != kEntries)
            std::printf("memory: only %lld entries answered\n", f[6].toLongLong());
        hydPss << f[0].toDouble();
        hydPriv << f[1].toDouble();
        hydAnon << f[2].toDouble();
        readPss << f[3].toDouble();
        readPriv << f[4].toDouble();
        readAnon << f[5].toDouble();
    }
    std::printf("  memory added by the hydrate: median %.1f MB PSS, %.1f MB private, %.1f MB anonymous\n",
                median(hydPss), median(hydPriv), median(hydAnon));
    std::printf("  memory added by the hydrate and one getExact of every entry: median %.1f MB PSS, %.1f MB "
                "private, %.1f MB anonymous\n",
                median(readPss), median(readPriv), median(readAnon));
}

void benchCache(int perPage, bool withPut)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/"_s + OfflineCache::kFileName;
    {
        LocalStorage local(QString{});
        OfflineCache cache(&local, file);
        finish(cache.hydrate());
        for (int i = 0; i < kEntries; ++i)
            cache.put(entryKey(i), page(i % 50, perPage), u"/e%1"_s.arg(i % 40));
        finish(cache.flush());
    }
    std::printf("10,000 entries of %lld bytes each:\n",
                qint64(QJsonDocument(page(1, perPage)).toJson(QJsonDocument::Compact).size()));

    QList<double> hydrate;
    for (int run = 0; run < 7; ++run) {
        LocalStorage local(QString{});
        OfflineCache cache(&local, file);
        QElapsedTimer t;
        t.start();
        finish(cache.hydrate());
        hydrate.append(t.nsecsElapsed() / 1e6);
        if (cache.size() != kEntries)
            std::printf("hydrate read %lld entries\n", qint64(cache.size()));
    }
    std::printf("  hydrate: median %.1f ms (goal < 50 ms)\n", median(hydrate));
    benchCacheMemory(file);

    LocalStorage local(QString{});
    OfflineCache cache(&local, file);
    finish(cache.hydrate());

    // Each entry read for the first time since the load.
    QList<double> exact;
    for (int i = 0; i < 500; ++i) {
        const QString key = entryKey((i * 37) % kEntries);
        QElapsedTimer t;
        t.start();
        const auto hit = cache.getExact(key);
        exact.append(t.nsecsElapsed() / 1e6);
        if (!hit)
            std::printf("no entry for %s\n", qPrintable(key));
    }
    std::printf("  getExact, first read of an entry: median %.3f ms\n", median(exact));
    // The same few entries again and again, as a screen shown offline reads its answers.
    QList<double> again;
    for (int i = 0; i < 500; ++i) {
        const QString key = entryKey((i % 8) * 37);
        QElapsedTimer t;
        t.start();
        const auto hit = cache.getExact(key);
        again.append(t.nsecsElapsed() / 1e6);
        if (!hit)
            std::printf("no entry for %s\n", qPrintable(key));
    }
    std::printf("  getExact, an entry read again: median %.3f ms\n", median(again));

    QList<double> latest;
    for (int i = 0; i < 500; ++i) {
        QElapsedTimer t;
        t.start();
        const auto hit = cache.getLatestForEndpoint(u"/e%1?x=1"_s.arg(i % 40));
        latest.append(t.nsecsElapsed() / 1e6);
        if (!hit)
            std::printf("no entry\n");
    }
    std::printf("  getLatestForEndpoint over %lld entries, 40 endpoints: median %.3f ms\n", qint64(cache.size()),
                median(latest));

    if (!withPut)
        return;
    QJsonArray big;
    for (int i = 0; i < 500; ++i)
        big.append(student(i));
    const QJsonValue body(QJsonObject{{u"data"_s, big}});
    QList<double> puts;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        cache.put(u"/student:{\"limit\":500,\"n\":%1}"_s.arg(i % 5), body, u"/student"_s);
        puts.append(t.nsecsElapsed() / 1e6);
    }
    finish(cache.flush());
    std::printf("  put of a 500-student body (%lld bytes) on the calling thread: median %.3f ms (goal < 1 ms)\n",
                qint64(QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact).size()), median(puts));
}

MutationDescriptor section(const QString &name)
{
    MutationDescriptor d;
    d.feature = u"general"_s;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    d.path = u"/section/create"_s;
    d.payload = QJsonObject{{u"name"_s, name}};
    return d;
}

struct QueueFigures {
    double raw = 0;    // ms for 100 writes sent directly
    double replay = 0; // ms for processQueue of the same 100
    double ratio = 0;  // median of each replay against the raw runs either side of it
    double rawPerWrite = 0;
    // Medians per write of the traced replays.
    double request = 0, save = 0, encode = 0, tell = 0, own = 0, step = 0;
    double saves = 0, flushed = 0, bytes = 0;
    double setup = 0, finish = 0;
    // Means per write, which is what the run's total feels: a rare slow save hides under a median.
    double requestMean = 0, saveMean = 0, tellMean = 0, saveMax = 0, rawMean = 0;
};

double mean(const QList<double> &v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.isEmpty() ? 0 : sum / double(v.size());
}

enum class Watching { Nothing, StatusBar };

// traced: the queue records where each write's time goes (KORVEX_REPLAY_TRACE), which costs it a
// few clock readings per write; the headline ratio is taken without it. watching: the workspace's
// status bar and its pending-changes panel (closed, as it mostly is) follow the queue, as in the app.
QueueFigures benchQueue(bool traced, Watching watching, int reps)
{
    QueueFigures f;
    // A service of its own for each kind of run, so each starts with the same school.
    SandboxProcess sandbox;
    if (!sandbox.start()) {
        std::printf("processQueue: sandbox did not start, skipped\n");
        return f;
    }
    const QString token = sandbox.signIn(SandboxProcess::directorEmail());
    if (traced)
        qputenv("KORVEX_REPLAY_TRACE", "1");
    else
        qunsetenv("KORVEX_REPLAY_TRACE");
    QTemporaryDir dir;
    ManualNetworkMonitor monitor(true);
    DataLayer::Options o;
    o.dataDir = dir.path();
    o.baseUrl = sandbox.apiBaseUrl();
    DataLayer layer(nullptr, o, &monitor);
    finish(layer.sessionStore()->setTokens(token, token));
    std::unique_ptr<QWidget> window;
    if (watching == Watching::StatusBar) {
        window = std::make_unique<QWidget>();
        auto *bar = new StatusBar(layer.schoolStore(), layer.mutationQueue(), nullptr, sandbox.apiBaseUrl(),
                                  window.get(), window.get());
        bar->setGeometry(0, 810, 1280, StatusBar::kHeight);
        window->resize(1280, 840);
        window->show();
        QCoreApplication::processEvents();
    }

    // The service's own work grows with every section it holds. Each replay is therefore set
    // against the mean of the raw runs just before and just after it, which met a smaller and a
    // larger school.
    QList<double> raw, replay, ratios, rawEach;
    QList<double> request, save, encode, tell, own, step, saves, flushed, bytes, setup, end;
    auto sendRaw = [&](int rep) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer each;
            each.start();
            // The same request the replay sends, its Idempotency-Key included.
            const QJsonValue body(QJsonObject{{u"name"_s, u"raw-%1-%2"_s.arg(rep).arg(i)}});
            RequestOptions keyed;
            keyed.headers.append(
                {MutationQueue::kIdempotencyHeader, QUuid::createUuid().toString(QUuid::WithoutBraces)});
            finish(layer.apiClient()->post(u"/section/create"_s, body, keyed));
            rawEach.append(each.nsecsElapsed() / 1e6);
        }
        raw.append(t.nsecsElapsed() / 1e6);
    };
    auto sendQueued = [&](int rep) {
        sandbox.down();
        for (int i = 0; i < 100; ++i)
            finish(layer.mutationQueue()->run(section(u"queued-%1-%2"_s.arg(rep).arg(i))));
        sandbox.up();
        finish(layer.apiClient()->get(u"/test"_s)); // the connection is open again, as for the raw run
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        finish(layer.mutationQueue()->processQueue());
        replay.append(t.nsecsElapsed() / 1e6);
        if (!layer.mutationQueue()->mutations().isEmpty())
            std::printf("queue not empty after replay: %lld\n", qint64(layer.mutationQueue()->mutations().size()));
        if (!traced)
            return;
        const MutationQueue::ReplayTiming &timing = layer.mutationQueue()->lastReplayTiming();
        if (timing.steps.size() != 100)
            std::printf("traced replay recorded %lld writes\n", qint64(timing.steps.size()));
        for (const MutationQueue::ReplayStepTiming &s : timing.steps) {
            request.append(s.requestNs / 1e6);
            save.append(s.saveNs / 1e6);
            encode.append(s.encodeNs / 1e6);
            tell.append(s.tellNs / 1e6);
            own.append((s.totalNs - s.saveNs - s.tellNs) / 1e6);
            step.append((s.totalNs + s.requestNs) / 1e6);
            saves.append(s.saves);
            flushed.append(s.flushedSaves);
            bytes.append(double(s.savedBytes));
        }
        setup.append(timing.setup.totalNs / 1e6);
        end.append(timing.finish.totalNs / 1e6);
    };
    sendRaw(0);
    for (int rep = 0; rep < reps; ++rep) {
        sendQueued(rep);
        sendRaw(rep + 1);
        ratios.append(replay.last() / ((raw[rep] + raw[rep + 1]) / 2));
        if (qEnvironmentVariableIsSet("KORVEX_BENCH_VERBOSE"))
            std::fprintf(stderr, "raw %.1f ms, replay %.1f ms, raw %.1f ms\n", raw[rep], replay.last(), raw[rep + 1]);
    }
    f.raw = median(raw);
    f.replay = median(replay);
    f.ratio = median(ratios);
    f.rawPerWrite = median(rawEach);
    f.request = median(request);
    f.save = median(save);
    f.encode = median(encode);
    f.tell = median(tell);
    f.own = median(own);
    f.step = median(step);
    f.saves = median(saves);
    f.flushed = median(flushed);
    f.bytes = median(bytes);
    f.requestMean = mean(request);
    f.saveMean = mean(save);
    f.tellMean = mean(tell);
    f.saveMax = save.isEmpty() ? 0 : *std::max_element(save.begin(), save.end());
    f.rawMean = mean(rawEach);
    f.setup = median(setup);
    f.finish = median(end);
    return f;
}

void printBreakdown(const char *label, const QueueFigures &f)
{
    std::printf("%s, median per write: whole step %.3f ms = request %.3f ms + saving the queue %.3f ms + signals "
                "%.3f ms + the queue's own work %.3f ms; a raw request %.3f ms\n",
                label, f.step, f.request, f.save, f.tell, f.own, f.rawPerWrite);
    std::printf("%s, median per write: of the saving, building the text %.3f ms\n", label, f.encode);
    std::printf("%s, mean per write: request %.3f ms (raw %.3f ms), saving the queue %.3f ms (slowest %.3f ms), "
                "signals %.3f ms\n",
                label, f.requestMean, f.rawMean, f.saveMean, f.saveMax, f.tellMean);
    std::printf("%s, per write: %.0f writes to local storage (%.0f waiting for the disk), %.0f bytes written; "
                "before the first write %.3f ms, after the last %.3f ms\n",
                label, f.saves, f.flushed, f.bytes, f.setup, f.finish);
}

void benchQueue()
{
    const QueueFigures plain = benchQueue(false, Watching::Nothing, 8);
    std::printf("100 writes sent raw: median %.1f ms; processQueue of the same 100: median %.1f ms; ratio %.2fx "
                "(goal <= 1.15x)\n",
                plain.raw, plain.replay, plain.ratio);
    const QueueFigures shown = benchQueue(false, Watching::StatusBar, 6);
    std::printf("the same with the status bar and its pending-changes panel following the queue: raw %.1f ms, "
                "replay %.1f ms, ratio %.2fx\n",
                shown.raw, shown.replay, shown.ratio);
    printBreakdown("replay (traced)", benchQueue(true, Watching::Nothing, 4));
    printBreakdown("replay with the status bar (traced)", benchQueue(true, Watching::StatusBar, 4));
}

// "median (min-max, middle half a-b)" of a series.
QByteArray spreadOf(QList<double> v, int decimals)
{
    std::sort(v.begin(), v.end());
    if (v.isEmpty())
        return "none";
    const auto n = [&](double x) { return QByteArray::number(x, 'f', decimals); };
    return n(v.at(v.size() / 2)) + " (" + n(v.first()) + "-" + n(v.last()) + ", middle half " + n(v.at(v.size() / 4)) +
           "-" + n(v.at((3 * v.size()) / 4)) + ")";
}

// A week offline: `writes` writes queued while the service could not be reached, the application
// closed and started again (a new data layer on the same data directory reads the saved queue), then
// the whole queue replayed; set against the same number of writes sent raw, the same way (through
// the API client, each with its own Idempotency-Key, one after another).
//
// What makes the figure trustworthy on a shared machine: every run, raw or replay, meets a service
// of its own in the same state (freshly seeded: the service's work on a section grows with every
// section it holds, so a run after another met a slower service); raw and replay runs alternate,
// and which goes first alternates too, so both meet the same drift of the machine's load; there are
// many repetitions, of which the medians and spreads are reported. The service keeps its file in
// memory (/dev/shm where there is one): its disk writes are the same for raw and replay, and on a
// disk other programs use its flushes made single runs vary twentyfold. The application's own files
// stay on the disk, so its work on them is counted.
void benchWeekOffline(int writes, int reps)
{
    qunsetenv("KORVEX_REPLAY_TRACE");
    const QString shm = QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/korvex-bench-XXXXXX"_s : QString();
    ManualNetworkMonitor monitor(true);
    // One run on a service of its own; ms, or -1 when it could not run.
    const auto runOnce = [&](bool replayRun, int rep) -> double {
        QTemporaryDir serviceDir = shm.isEmpty() ? QTemporaryDir() : QTemporaryDir(shm);
        SandboxProcess sandbox;
        SandboxProcess::Options so;
        so.dataFile = serviceDir.filePath(u"service.sqlite"_s);
        if (!sandbox.start(so))
            return -1;
        const QString token = sandbox.signIn(SandboxProcess::directorEmail());
        QTemporaryDir dir;
        DataLayer::Options o;
        o.dataDir = dir.path();
        o.baseUrl = sandbox.apiBaseUrl();
        auto open = [&] {
            auto layer = std::make_unique<DataLayer>(nullptr, o, &monitor);
            finish(layer->sessionStore()->setTokens(token, token));
            return layer;
        };
        std::unique_ptr<DataLayer> layer = open();
        QElapsedTimer t;
        if (!replayRun) {
            finish(layer->apiClient()->get(u"/test"_s)); // the connection is open
            t.start();
            for (int i = 0; i < writes; ++i) {
                RequestOptions keyed;
                keyed.headers.append(
                    {MutationQueue::kIdempotencyHeader, QUuid::createUuid().toString(QUuid::WithoutBraces)});
                finish(layer->apiClient()->post(u"/section/create"_s,
                                                QJsonObject{{u"name"_s, u"week-%1-%2"_s.arg(rep).arg(i)}}, keyed));
            }
            return t.nsecsElapsed() / 1e6;
        }
        sandbox.down();
        for (int i = 0; i < writes; ++i)
            finish(layer->mutationQueue()->run(section(u"week-%1-%2"_s.arg(rep).arg(i))));
        layer.reset(); // closed for the week
        sandbox.up();
        layer = open(); // started again: the saved queue is read back
        if (layer->mutationQueue()->mutations().size() != writes)
            std::printf("the queue read back %lld writes\n", qint64(layer->mutationQueue()->mutations().size()));
        finish(layer->apiClient()->get(u"/test"_s)); // the connection is open, as for the raw run
        QCoreApplication::processEvents();
        t.start();
        finish(layer->mutationQueue()->processQueue());
        const double ms = t.nsecsElapsed() / 1e6;
        if (!layer->mutationQueue()->mutations().isEmpty())
            std::printf("queue not empty after replay: %lld\n", qint64(layer->mutationQueue()->mutations().size()));
        return ms;
    };
    QList<double> raw, replay, ratios, rawPerWrite, replayPerWrite;
    for (int rep = 0; rep < reps; ++rep) {
        double r = -1, q = -1;
        if (rep % 2 == 0) {
            r = runOnce(false, rep);
            q = runOnce(true, rep);
        } else {
            q = runOnce(true, rep);
            r = runOnce(false, rep);
        }
        if (r <= 0 || q <= 0) {
            std::printf("replay after a week offline: run %d could not start its service, skipped\n", rep + 1);
            continue;
        }
        raw.append(r);
        replay.append(q);
        rawPerWrite.append(r / writes);
        replayPerWrite.append(q / writes);
        ratios.append(q / r);
        std::fprintf(stderr, "  run %d (%s first): raw %.0f ms, replay %.0f ms: %.2fx\n", rep + 1,
                     rep % 2 ? "replay" : "raw", r, q, ratios.last());
    }
    if (ratios.isEmpty())
        return;
    std::printf("a week offline: %d writes queued, the application closed and started again, then replayed; %lld "
                "replays and %lld raw runs of the same writes, alternating, each on a freshly seeded service "
                "(its file in memory):\n",
                writes, qlonglong(replay.size()), qlonglong(raw.size()));
    std::printf("  replay ms:  %s\n", spreadOf(replay, 0).constData());
    std::printf("  raw ms:     %s\n", spreadOf(raw, 0).constData());
    std::printf("  per write:  replay %s ms, raw %s ms\n", spreadOf(replayPerWrite, 3).constData(),
                spreadOf(rawPerWrite, 3).constData());
    std::printf("  each replay against its raw run: %s x (goal <= 1.10)\n", spreadOf(ratios, 2).constData());
    std::printf("  median replay against median raw: %.2fx\n", median(replay) / median(raw));
    std::printf("FIGURE replay-%d-after-a-week-ratio %.2f goal<=1.10 (%lld runs, min %.2f max %.2f)\n", writes,
                median(ratios), qlonglong(ratios.size()), *std::min_element(ratios.cbegin(), ratios.cend()),
                *std::max_element(ratios.cbegin(), ratios.cend()));
}

// Replay of queued register and score-sheet writes made on top of a known version: the queue reads
// each record before sending its write. Set against the same writes sent raw, and against the same
// writes queued without a version (sent without a read, as every write was before).
void benchReplayCheck(int reps)
{
    constexpr int kWrites = 500; // half registers, half sheets
    SandboxProcess sandbox;
    if (!sandbox.start()) {
        std::printf("replay with the conflict check: sandbox did not start, skipped\n");
        return;
    }
    const QString token = sandbox.signIn(SandboxProcess::directorEmail());
    qunsetenv("KORVEX_REPLAY_TRACE");
    QTemporaryDir dir;
    ManualNetworkMonitor monitor(true);
    DataLayer::Options o;
    o.dataDir = dir.path();
    o.baseUrl = sandbox.apiBaseUrl();
    DataLayer layer(nullptr, o, &monitor);
    finish(layer.sessionStore()->setTokens(token, token));

    QStringList arms;
    for (const QJsonValue &g : sandbox.get(u"/class?limit=200"_s, token).object().value(u"data"_s).toArray()) {
        for (const QJsonValue &c : g.toObject().value(u"classes"_s).toArray())
            arms.append(c.toObject().value(u"_id"_s).toString());
    }
    QStringList sheets;
    for (const QJsonValue &g :
         sandbox.get(u"/subject-class/get?limit=200"_s, token).object().value(u"data"_s).toArray()) {
        for (const QJsonValue &c : g.toObject().value(u"classes"_s).toArray())
            sheets.append(c.toObject().value(u"_id"_s).toString());
    }
    const QJsonObject period = sandbox.get(u"/staff/last-term-session"_s, token).payload().toObject();
    if (arms.size() < 5 || sheets.size() < 25) {
        std::printf("replay with the conflict check: the demo school has too few arms or allocations, skipped\n");
        return;
    }
    // Three students of each of 25 sheets, and their registration numbers.
    QHash<QString, QStringList> regNos;
    for (int s = 0; s < 25; ++s) {
        const QJsonObject sheet =
            sandbox.get(u"/result/get-assignment?subjectClass="_s + sheets.at(s), token).payload().toObject();
        for (const QJsonValue &st : sheet.value(u"students"_s).toArray()) {
            if (regNos[sheets.at(s)].size() < 3)
                regNos[sheets.at(s)].append(st.toObject().value(u"registrationNumber"_s).toString());
        }
    }
    // The register writes of one round: 250 days of five arms that no round has taken yet.
    QHash<QString, QJsonArray> rolls;
    for (int a = 0; a < 5; ++a) {
        const QJsonObject reg = sandbox
                                    .get(u"/attendance/register?classId=%1&date=%2"_s.arg(
                                             arms.at(a), QDate::currentDate().addDays(-1).toString(Qt::ISODate)),
                                         token)
                                    .payload()
                                    .toObject();
        for (const QJsonValue &st : reg.value(u"students"_s).toArray())
            rolls[arms.at(a)].append(
                QJsonObject{{u"studentId"_s, st.toObject().value(u"studentId"_s)}, {u"status"_s, u"present"_s}});
    }
    int round = 0;
    // with: each write based on what the service holds now, read here as a screen would have read it.
    auto writes = [&](bool with) {
        QList<MutationDescriptor> out;
        const int r = round++;
        for (int i = 0; i < kWrites; ++i) {
            MutationDescriptor d;
            if (i % 2 == 0) {
                const QString arm = arms.at((i / 2) % 5);
                const QString day = QDate::currentDate().addDays(-(2 + r * 50 + (i / 2) / 5)).toString(Qt::ISODate);
                d = makeWrite(u"attendance"_s, u"RECORD"_s, u"PUT"_s, u"/attendance/register"_s,
                              QJsonObject{{u"classId"_s, arm}, {u"date"_s, day}, {u"records"_s, rolls.value(arm)}});
                if (with)
                    d.basedOn = BasedOn{replaycheck::kRegister,
                                        u"/attendance/register?classId=%1&date=%2"_s.arg(arm, day),
                                        false,
                                        {},
                                        {},
                                        {}};
            } else {
                const QString sheet = sheets.at((i / 2) % 25);
                QJsonArray assignments;
                for (const QString &regNo : regNos.value(sheet))
                    assignments.append(QJsonObject{{u"registrationNumber"_s, regNo},
                                                   {u"term"_s, period.value(u"term"_s)},
                                                   {u"session"_s, period.value(u"session"_s)},
                                                   {u"exam"_s, double((r * 7 + i) % 60)}});
                d = makeWrite(u"results"_s, u"UPDATE"_s, u"POST"_s, u"/result/add-assignment/"_s + sheet,
                              QJsonObject{{u"assignments"_s, assignments}}, sheet);
                if (with && (i / 2) < 25) {
                    // The first write of each sheet is based on the sheet as read now; the later
                    // ones are made on top of it, as a teacher saving again would.
                    const QString read = u"/result/get-assignment?subjectClass="_s + sheet;
                    const QJsonObject body = sandbox.get(read, token).object();
                    BasedOn b{replaycheck::kScoreSheet, read, false, {}, {}, {}};
                    const replaycheck::Found now = replaycheck::found(b.kind, body);
                    b.exists = now.exists;
                    b.version = now.version;
                    b.rows = replaycheck::theirRows(b, now.record, {});
                    d.basedOn = b;
                } else if (with) {
                    d.basedOn = out.at(i - 50).basedOn; // the same sheet's first write
                }
            }
            out.append(d);
        }
        return out;
    };
    auto sendRaw = [&](const QList<MutationDescriptor> &list) {
        QElapsedTimer t;
        t.start();
        for (const MutationDescriptor &d : list) {
            ApiRequest r;
            r.url = d.path;
            r.method = d.method;
            r.data = *d.payload;
            r.setHeader(MutationQueue::kIdempotencyHeader, QUuid::createUuid().toString(QUuid::WithoutBraces));
            const ApiResult answer = finish(layer.apiClient()->request(std::move(r)));
            if (!answer.ok())
                std::printf("raw write refused: %d\n", answer.error().status());
        }
        return t.nsecsElapsed() / 1e6;
    };
    int conflicts = 0;
    QList<double> reads;
    auto replay = [&](const QList<MutationDescriptor> &list) {
        sandbox.down();
        for (const MutationDescriptor &d : list)
            finish(layer.mutationQueue()->run(d));
        sandbox.up();
        finish(layer.apiClient()->get(u"/test"_s));
        QCoreApplication::processEvents();
        sandbox.clearLog();
        QElapsedTimer t;
        t.start();
        finish(layer.mutationQueue()->processQueue());
        const double ms = t.nsecsElapsed() / 1e6;
        int gets = 0;
        for (const QJsonValue &r : sandbox.requestLog())
            gets += r.toObject().value(u"method"_s).toString() == u"GET"_s;
        if (list.first().basedOn)
            reads.append(gets);
        conflicts += int(layer.mutationQueue()->mutations().size());
        layer.mutationQueue()->clearQueue();
        return ms;
    };
    QList<double> raw, checked, plain, checkedRatio, plainRatio;
    raw.append(sendRaw(writes(false)));
    for (int rep = 0; rep < reps; ++rep) {
        checked.append(replay(writes(true)));
        raw.append(sendRaw(writes(false)));
        checkedRatio.append(checked.last() / ((raw.at(raw.size() - 2) + raw.last()) / 2));
        plain.append(replay(writes(false)));
        raw.append(sendRaw(writes(false)));
        plainRatio.append(plain.last() / ((raw.at(raw.size() - 2) + raw.last()) / 2));
    }
    std::printf("%d register and score-sheet writes sent raw: median %.1f ms\n", kWrites, median(raw));
    std::printf("processQueue of the same with the conflict check (one read per record: %.0f reads, 250 registers "
                "and 25 sheets saved 10 times each): median %.1f ms, ratio %.2fx (goal <= 1.6x)%s\n",
                median(reads), median(checked), median(checkedRatio),
                conflicts ? " (some writes became conflicts!)" : "");
    std::printf("processQueue of the same without a version (no read): median %.1f ms, ratio %.2fx (goal <= 1.15x)\n",
                median(plain), median(plainRatio));
}

// What a school-store change costs the UI thread. Before: every change encoded the whole context
// and wrote it with a disk sync before returning (timed here as exactly that write). Now: a change
// of the service's data returns at once and one write without a sync follows per pass of the event
// loop; the user's own choice (the academic period) is still synced before it returns.
void benchSchoolStore()
{
    QTemporaryDir dir;
    LocalStorage local(dir.filePath(u"local-storage.sqlite"_s));
    SchoolStore store(&local, nullptr, nullptr);
    QJsonArray classes;
    for (int i = 0; i < 60; ++i)
        classes.append(QJsonObject{{u"_id"_s, u"class-%1"_s.arg(i)}, {u"code"_s, u"JSS %1"_s.arg(i % 3 + 1)}});
    store.setClasses(classes);
    store.setDashboardOverview(QJsonObject{{u"summary"_s, QJsonObject{{u"totalStudents"_s, 742}}}});
    QCoreApplication::processEvents();
    constexpr int kRounds = 200;

    QList<double> before;
    for (int i = 0; i < kRounds; ++i) {
        // A new value each round, as a real change brings; the store's own write is dropped.
        store.setLastSyncTime(u"09:%1"_s.arg(i % 60, 2, 10, QLatin1Char('0')));
        store.removePersisted();
        QElapsedTimer t;
        t.start();
        QJsonObject envelope{{u"state"_s, store.state().toJson()}, {u"version"_s, 0}};
        local.setItem(SchoolStore::kStorageKey,
                      QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact)),
                      LocalStorage::Durability::Flushed);
        before.append(t.nsecsElapsed() / 1e6);
    }
    QList<double> change, pass, choice;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        store.setLastSyncTime(u"10:%1"_s.arg(i % 60, 2, 10, QLatin1Char('0')));
        change.append(t.nsecsElapsed() / 1e6);
        t.restart();
        QCoreApplication::processEvents(); // the one write of this pass
        pass.append(t.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        store.setAcademicPeriod(u"2025/2026"_s, i % 2 ? u"First Term"_s : u"Second Term"_s);
        choice.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("school-store change on the UI thread, before (encode + synced write each change): median %.3f ms, "
                "max %.3f ms\n",
                median(before), *std::max_element(before.begin(), before.end()));
    std::printf("school-store change on the UI thread, now: the call median %.4f ms; its coalesced unsynced write "
                "median %.3f ms per event-loop pass, max %.3f ms\n",
                median(change), median(pass), *std::max_element(pass.begin(), pass.end()));
    std::printf("academic period chosen by the user (still synced before it returns): median %.3f ms\n",
                median(choice));
}

} // namespace

int main(int argc, char **argv)
{
    // The cache's memory is read in a child of its own, kept free of the widgets the replay figures need.
    if (argc == 3 && QByteArray(argv[1]) == "--cache-memory") {
        QCoreApplication app(argc, argv);
        return cacheMemoryChild(app.arguments().at(2));
    }
    // The status bar of the replay figures is a real widget: drawn off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setStyleSheet(assets::styleSheet());
    const QStringList args = app.arguments();
    if (args.contains(u"--school-store"_s)) {
        benchSchoolStore();
        return 0;
    }
    if (args.contains(u"--queue-plain"_s)) {
        const QueueFigures plain = benchQueue(false, Watching::Nothing, 8);
        std::printf("raw %.1f ms, replay %.1f ms, ratio %.2fx\n", plain.raw, plain.replay, plain.ratio);
        return 0;
    }
    if (args.contains(u"--week-offline"_s)) {
        int reps = 11;
        for (const QString &a : args) {
            if (a.startsWith(u"--runs="_s))
                reps = std::max(1, a.mid(7).toInt());
        }
        benchWeekOffline(1000, reps);
        return 0;
    }
    if (args.contains(u"--replay-check"_s)) {
        benchReplayCheck(5);
        return 0;
    }
    if (args.contains(u"--queue"_s)) {
        benchQueue();
        return 0;
    }
    benchCache(3, false);
    benchCache(16, true);
    if (args.contains(u"--cache"_s))
        return 0;
    benchQueue();
    benchReplayCheck(5);
    benchSchoolStore();
    return 0;
}
