/*
 * Exercises the queue that keeps writes made while the service is out of reach and replays them
 * later. Most tests script the transport to give no answer, run a write so that it is queued,
 * change the script, replay with processQueue() and then compare the requests sent, the entries in
 * memory and the envelope on disk. The transport outlives the data layer, so reopen() can stand
 * for a restart while the script and the recorded calls carry on. Writes that name the record they
 * were based on are preceded by a read of it, and that read decides whether they are sent, held as
 * a conflict, refused or left waiting.
 */
#include "DataFixture.h"

#include "data/ApiClient.h"
#include "data/LocalStorage.h"
#include "data/MutationQueue.h"
#include "data/ReplayCheck.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

// Lets a descriptor be a column of a data table: addColumn and QFETCH pass values through
// QVariant, which needs the type declared.
Q_DECLARE_METATYPE(korvex::MutationDescriptor)

namespace {

// Everything that identifies the write is derived from its path, so a test can recognise it
// anywhere: "/w0" gives the payload {"name":"/w0"}, the entity id "e-/w0" and the snapshot
// {"shown":"/w0"}. basedOn stays unset, which is why replays of these writes show no read before
// the send.
MutationDescriptor descriptor(const QString &path, const QString &feature = u"students"_s)
{
    MutationDescriptor d;
    d.feature = feature;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    d.path = path;
    d.payload = QJsonObject{{u"name"_s, path}};
    d.entityId = u"e-"_s + path;
    d.displaySnapshot = QJsonObject{{u"shown"_s, path}};
    return d;
}

// Gives an empty object when nothing was ever saved under the key. A queue that was saved and then
// emptied still has an envelope, with an empty list of mutations in it, so the two cases can be
// told apart.
QJsonObject savedEnvelope(const QString &dir)
{
    // A second connection to the file, as a new process would see it.
    LocalStorage other(dir + u"/local-storage.sqlite"_s);
    const auto text = other.getItem(MutationQueue::kStorageKey);
    return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
}

// Queues the given paths while the service is unreachable.
void queueOffline(DataFixture &f, const QStringList &paths)
{
    // The handler stays in place after this helper returns, so a test that wants answers must set
    // its own before replaying. A QVERIFY that fails in here leaves only the helper; the calling
    // test is marked failed but runs on.
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    for (const QString &p : paths)
        QVERIFY(finish(f.layer->mutationQueue()->run(descriptor(p))).outcome().pending);
    // Each run() made a first attempt that the transport recorded. Forgetting those leaves only
    // the replay's requests for later counts.
    f.transport.clearCalls();
}

// Lists the url as the caller gave it, such as "/w0", in the order of sending. The address with
// the base in front is in the call's own url field instead.
QStringList sentPaths(const ScriptedTransport &t)
{
    QStringList out;
    for (const auto &c : t.calls())
        out.append(c.request.url);
    return out;
}

// A register write based on the given version ("" with exists: no time known), marks by student.
MutationDescriptor registerWrite(const QString &day, bool exists, const QString &version, const QJsonObject &baseRows,
                                 const QJsonObject &marks)
{
    // A QJsonObject is walked in key order, so the records come out sorted by student id however
    // the marks were written: {"s2":"late","s1":"present"} gives s1 first. Tests that look records
    // up by position rely on this.
    QJsonArray records;
    for (auto it = marks.begin(); it != marks.end(); ++it)
        records.append(QJsonObject{{u"studentId"_s, it.key()}, {u"status"_s, it.value()}});
    MutationDescriptor d = makeWrite(u"attendance"_s, u"RECORD"_s, u"PUT"_s, u"/attendance/register"_s,
                                     QJsonObject{{u"classId"_s, u"arm1"_s}, {u"date"_s, day}, {u"records"_s, records}});
    // The day is part of the path that is read, while the path that is written is the same for
    // every register. Two days are thus separate records even though both are sent to
    // /attendance/register.
    d.basedOn =
        BasedOn{u"register"_s, u"/attendance/register?classId=arm1&date="_s + day, exists, version, baseRows, {}};
    return d;
}

// The service's answer to a register read.
QJsonObject registerAnswer(bool taken, const QJsonValue &takenAt, const QJsonObject &marks)
{
    // Each student also gets a name, "Student s1" for s1, which is what the rows of a conflict
    // show as their label. A register that was not taken is answered with taken false and a null
    // time, with its students still listed.
    QJsonArray students;
    for (auto it = marks.begin(); it != marks.end(); ++it)
        students.append(
            QJsonObject{{u"studentId"_s, it.key()}, {u"name"_s, u"Student "_s + it.key()}, {u"status"_s, it.value()}});
    return QJsonObject{
        {u"data"_s, QJsonObject{{u"taken"_s, taken}, {u"takenAt"_s, takenAt}, {u"students"_s, students}}}};
}

} // namespace

// The class has no members of its own: each test builds its own temporary directory and queue, so
// tests can run alone or in any order. The slots ending in _data supply the rows for the test of
// the same name.
class MutationQueueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runOnlineAnswersTheResponse();
    void runRefusedRaisesAndQueuesNothing();
    void runOfflineQueuesDurably();
    void replay_data();
    void replay();
    void replayCarriesTheFirstAttemptsKey();
    void replaySendsPathMethodAndPayloadOnly();
    void onlyFailedEntriesEndAtOnce();
    void secondRunReturnsAtOnce();
    void changesDuringARun();
    void retryRemoveClear();
    void restartRestoresEverything();
    void otherVersionIsIgnored();
    void unsavableWriteIsRefused_data();
    void unsavableWriteIsRefused();
    void replayTellsEachAcceptedEntry();
    void progressOfACutReplayIsFoldedIn_data();
    void progressOfACutReplayIsFoldedIn();
    void aLongReplayLeavesExactlyTheRestOnDiskAtEveryStep();
    void replayTellsItsProgressWithoutFlooding_data();
    void replayTellsItsProgressWithoutFlooding();
    void writesBelongToTheirOwner();
    void replayChecksTheRecordFirst_data();
    void replayChecksTheRecordFirst();
    void conflictHoldsLaterWritesOfItsRecordOnly();
    void conflictAndItsDecisionSurviveARestart();
    void itemsOfOneListAreSeparateRecords();
    void queueSavedBeforeVersionsStillReplays();
};

void MutationQueueTest::runOnlineAnswersTheResponse()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject{{u"id"_s, 1}}, 201); });
    const RunResult r = finish(f.layer->mutationQueue()->run(descriptor(u"/student/create"_s)));
    QVERIFY(r.ok());
    QVERIFY(!r.outcome().pending);
    QCOMPARE(r.outcome().response->status, 201);
    QCOMPARE(r.outcome().response->data.toObject().value(u"id"_s).toInt(), 1);
    const auto &call = f.transport.calls().first();
    QCOMPARE(call.request.method, u"POST"_s);
    // The key goes out with the very first attempt, before it is known whether the write will have
    // to be queued. A later replay can then repeat the same key. The pattern asks for 36 lowercase
    // hexadecimal digits and hyphens.
    QVERIFY(QRegularExpression(u"^[0-9a-f-]{36}$"_s).match(call.request.header(u"Idempotency-Key"_s)).hasMatch());
    QVERIFY(f.layer->mutationQueue()->mutations().isEmpty());
}

void MutationQueueTest::runRefusedRaisesAndQueuesNothing()
{
    DataFixture f;
    // A 400 is an answer, so the write failed for good and must not be kept for a replay. The
    // caller gets the error, and neither the list, the changed signal nor the saved copy shows a
    // trace of it.
    f.transport.setHandler([](const auto &c) {
        return ScriptedTransport::http(c, 400, QJsonObject{{u"message"_s, u"Bad"_s}});
    });
    QSignalSpy changed(f.layer->mutationQueue(), &MutationQueue::changed);
    const RunResult r = finish(f.layer->mutationQueue()->run(descriptor(u"/student/create"_s)));
    QVERIFY(!r.ok());
    QCOMPARE(r.error().status(), 400);
    QCOMPARE(r.error().serviceMessage(), u"Bad"_s);
    QVERIFY(f.layer->mutationQueue()->mutations().isEmpty());
    QCOMPARE(changed.size(), 0);
    QVERIFY(savedEnvelope(f.dir.path()).isEmpty());
}

void MutationQueueTest::runOfflineQueuesDurably()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    MutationQueue *q = f.layer->mutationQueue();
    const RunResult r = finish(q->run(descriptor(u"/student/create"_s)));
    QVERIFY(r.ok());
    QVERIFY(r.outcome().pending);
    // The id is a run of digits followed by one to five characters from 0-9 and a-z, for example
    // offline-mut-1767427200000-ab12c.
    QVERIFY(QRegularExpression(u"^offline-mut-\\d+-[0-9a-z]{1,5}$"_s).match(r.outcome().localId).hasMatch());
    QCOMPARE(r.outcome().displaySnapshot.toObject().value(u"shown"_s).toString(), u"/student/create"_s);

    QCOMPARE(q->mutations().size(), 1);
    const QueuedMutation &m = q->mutations().first();
    QCOMPARE(m.status, u"PENDING"_s);
    QCOMPARE(m.localId, r.outcome().localId);
    QVERIFY(!m.errorMessage);
    QVERIFY(
        QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"_s).match(m.createdAt).hasMatch());
    // The entry keeps the key of the attempt that got no answer. The service may have received
    // that attempt, so the replay has to be recognisable as the same write.
    QCOMPARE(m.idempotencyKey, f.transport.calls().first().request.header(u"Idempotency-Key"_s));

    // On disk the moment run has answered.
    const QJsonObject env = savedEnvelope(f.dir.path());
    // Compared as a JSON value and not through toInt(), because a missing version would also read
    // as 0 that way and pass unnoticed.
    QCOMPARE(env.value(u"version"_s), QJsonValue(0));
    const QJsonArray list = env.value(u"state"_s).toObject().value(u"mutations"_s).toArray();
    QCOMPARE(list.size(), 1);
    const QJsonObject e = list.first().toObject();
    QCOMPARE(e.value(u"localId"_s).toString(), m.localId);
    QCOMPARE(e.value(u"feature"_s).toString(), u"students"_s);
    QCOMPARE(e.value(u"operation"_s).toString(), u"CREATE"_s);
    QCOMPARE(e.value(u"method"_s).toString(), u"POST"_s);
    QCOMPARE(e.value(u"path"_s).toString(), u"/student/create"_s);
    QCOMPARE(e.value(u"entityId"_s).toString(), u"e-/student/create"_s);
    QCOMPARE(e.value(u"payload"_s).toObject().value(u"name"_s).toString(), u"/student/create"_s);
    QCOMPARE(e.value(u"status"_s).toString(), u"PENDING"_s);
    QCOMPARE(e.value(u"idempotencyKey"_s).toString(), m.idempotencyKey);
    QCOMPARE(q->getPendingCount(), 1);
}

void MutationQueueTest::replay_data()
{
    QTest::addColumn<QList<int>>("answers");   // per path /w0, /w1, /w2: 200, an HTTP status, or 0 for no answer
    QTest::addColumn<QStringList>("messages"); // the error body's message per path ("" for none)
    QTest::addColumn<QStringList>("after");    // per path: "removed", "PENDING" or "FAILED:<message>"
    QTest::addColumn<QStringList>("sent");

    const QStringList all{u"/w0"_s, u"/w1"_s, u"/w2"_s};
    QTest::newRow("all accepted") << QList<int>{200, 200, 200} << QStringList{u""_s, u""_s, u""_s}
                                  << QStringList{u"removed"_s, u"removed"_s, u"removed"_s} << all;
    // A refusal concerns one entry only: it is kept as FAILED with the service's words, and the
    // run moves on to the next.
    QTest::newRow("422 with message, rest go through")
        << QList<int>{422, 200, 200} << QStringList{u"Score out of range"_s, u""_s, u""_s}
        << QStringList{u"FAILED:Score out of range"_s, u"removed"_s, u"removed"_s} << all;
    // No answer says nothing about the write itself, so the entry goes back to PENDING without a
    // message and the run ends there. /w2 would have been accepted, but it is not tried.
    QTest::newRow("network failure on the second stops the run")
        << QList<int>{200, 0, 200} << QStringList{u""_s, u""_s, u""_s}
        << QStringList{u"removed"_s, u"PENDING"_s, u"PENDING"_s} << QStringList{u"/w0"_s, u"/w1"_s};
    // The error body carries an empty message here, so the entry gets a text built from the status
    // instead: 409 gives "Rejected by server (409)".
    QTest::newRow("409 without message") << QList<int>{409, 200, 200} << QStringList{u""_s, u""_s, u""_s}
                                         << QStringList{u"FAILED:Rejected by server (409)"_s, u"removed"_s,
                                                        u"removed"_s}
                                         << all;
    QTest::newRow("empty message counts as none")
        << QList<int>{200, 500, 200} << QStringList{u""_s, u""_s, u""_s}
        << QStringList{u"removed"_s, u"FAILED:Rejected by server (500)"_s, u"removed"_s} << all;
    // A 401 concerns the session and not the write. Marking the entry FAILED would take it out of
    // later replays, so it stays PENDING, the text "expired" is not stored with it, and the two
    // behind it are not sent.
    QTest::newRow("401 stops like no network")
        << QList<int>{401, 200, 200} << QStringList{u"expired"_s, u""_s, u""_s}
        << QStringList{u"PENDING"_s, u"PENDING"_s, u"PENDING"_s} << QStringList{u"/w0"_s};
}

void MutationQueueTest::replay()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, after);
    QFETCH(QStringList, sent);
    DataFixture f;
    queueOffline(f, {u"/w0"_s, u"/w1"_s, u"/w2"_s});
    MutationQueue *q = f.layer->mutationQueue();
    // A copy, since the run removes accepted entries from the queue's own list and the comparison
    // below needs all three ids.
    const QList<QueuedMutation> before = q->mutations();

    f.transport.setHandler([&](const ScriptedTransport::Call &c) {
        // The digit after "/w" is the index into the row's lists: "/w1" gives 1.
        const int i = c.request.url.mid(2).toInt();
        if (answers[i] == 0)
            return ScriptedTransport::network(c);
        if (answers[i] == 200)
            return ScriptedTransport::ok(c, QJsonObject());
        QJsonObject body;
        body.insert(u"message"_s, messages[i]);
        return ScriptedTransport::http(c, answers[i], body);
    });
    finish(q->processQueue());
    QCOMPARE(sentPaths(f.transport), sent);
    QVERIFY(!q->isSyncing());

    QStringList actual;
    // Walks the entries as they were before the run, so a removed one still takes its place in the
    // result. An entry that is not FAILED but kept an error message reads "PENDING+message", which
    // matches no expected value and so fails the test.
    for (const QueuedMutation &b : before) {
        const auto it = std::find_if(q->mutations().begin(), q->mutations().end(),
                                     [&](const QueuedMutation &m) { return m.localId == b.localId; });
        if (it == q->mutations().end())
            actual.append(u"removed"_s);
        else if (it->status == u"FAILED"_s)
            actual.append(u"FAILED:"_s + it->errorMessage.value_or(u"<none>"_s));
        else
            actual.append(it->status + (it->errorMessage ? u"+message"_s : QString()));
    }
    QCOMPARE(actual, after);
    // The saved copy matches what is in memory.
    QCOMPARE(savedEnvelope(f.dir.path()).value(u"state"_s).toObject().value(u"mutations"_s).toArray().size(),
             q->mutations().size());
}

void MutationQueueTest::replayCarriesTheFirstAttemptsKey()
{
    DataFixture f;
    queueOffline(f, {u"/w0"_s});
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    MutationQueue *q = f.layer->mutationQueue();
    const QString key = q->mutations().first().idempotencyKey;
    QVERIFY(!key.isEmpty());
    finish(q->processQueue()); // fails again: same key
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    finish(q->processQueue());
    // The attempt made while queueing was cleared from the record, so the two calls are the two
    // replays: one without an answer and one accepted.
    QCOMPARE(f.transport.calls().size(), 2);
    for (const auto &c : f.transport.calls())
        QCOMPARE(c.request.header(u"Idempotency-Key"_s), key);

    // Each write has its own key.
    queueOffline(f, {u"/a"_s, u"/b"_s});
    QVERIFY(q->mutations()[0].idempotencyKey != q->mutations()[1].idempotencyKey);
}

void MutationQueueTest::replaySendsPathMethodAndPayloadOnly()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    // The query is part of the path and must reach the service as written. The checks below look
    // for it in the full address and want the separate params empty, since filling both would send
    // it twice.
    MutationDescriptor d = descriptor(u"/student/status/s1?status=inactive"_s);
    d.method = u"PATCH"_s;
    d.operation = u"UPDATE"_s;
    QVERIFY(finish(f.layer->mutationQueue()->run(d)).outcome().pending);
    MutationDescriptor noBody = descriptor(u"/student/delete/s2"_s);
    noBody.method = u"DELETE"_s;
    noBody.payload.reset();
    QVERIFY(finish(f.layer->mutationQueue()->run(noBody)).outcome().pending);
    f.transport.clearCalls();
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    finish(f.layer->mutationQueue()->processQueue());
    const auto &calls = f.transport.calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].request.method, u"PATCH"_s);
    QCOMPARE(calls[0].url, u"https://service.test/api/v1/student/status/s1?status=inactive"_s);
    QVERIFY(calls[0].request.params.isEmpty());
    QCOMPARE(std::get<QJsonValue>(*calls[0].request.data).toObject().value(u"name"_s).toString(),
             u"/student/status/s1?status=inactive"_s);
    QCOMPARE(calls[1].request.method, u"DELETE"_s);
    // A write without a payload is sent with no body at all, which is different from a body of
    // JSON null.
    QVERIFY(!calls[1].request.data);
}

void MutationQueueTest::onlyFailedEntriesEndAtOnce()
{
    DataFixture f;
    queueOffline(f, {u"/w0"_s, u"/w1"_s});
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::http(c, 422, QJsonObject()); });
    MutationQueue *q = f.layer->mutationQueue();
    finish(q->processQueue());
    QCOMPARE(q->getPendingCount(), 0);
    QCOMPARE(q->mutations().size(), 2);
    f.transport.clearCalls();
    // The spy is set after the first replay, so it sees only the second. With nothing but FAILED
    // entries that one must neither send nor emit changed, which would make views rebuild for
    // nothing.
    QSignalSpy changed(q, &MutationQueue::changed);
    finish(q->processQueue());
    QVERIFY(f.transport.calls().isEmpty());
    QCOMPARE(changed.size(), 0);
}

void MutationQueueTest::secondRunReturnsAtOnce()
{
    DataFixture f;
    queueOffline(f, {u"/w0"_s, u"/w1"_s});
    // The delay keeps the first request open long enough to call processQueue() again during the
    // run. A QCoro task starts running when it is called, so the first request is already out and
    // isSyncing() already true before any event loop turns.
    f.transport.setDelayMs(30);
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    MutationQueue *q = f.layer->mutationQueue();
    auto first = q->processQueue();
    QVERIFY(q->isSyncing());
    auto second = q->processQueue();
    // The second call has to finish without waiting. If it started a run of its own, /w0 would go
    // out twice, which the count of one call rules out.
    QVERIFY(second.isReady());
    QCOMPARE(f.transport.calls().size(), 1);
    finish(std::move(first));
    QCOMPARE(sentPaths(f.transport), (QStringList{u"/w0"_s, u"/w1"_s}));
    QVERIFY(q->mutations().isEmpty());
}

void MutationQueueTest::changesDuringARun()
{
    DataFixture f;
    queueOffline(f, {u"/w0"_s, u"/w1"_s, u"/w2"_s});
    MutationQueue *q = f.layer->mutationQueue();
    const QString second = q->mutations()[1].localId;
    f.transport.setDelayMs(20);
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    auto running = q->processQueue();
    QCOMPARE(q->mutations()[0].status, u"SYNCING"_s);
    q->removeMutation(second); // discarded before its turn: not sent
    // A write queued during the run waits for the next one.
    f.transport.setHandler([](const ScriptedTransport::Call &c) {
        // Both handlers accept /w0, so changing the script while that request is open does not
        // alter its outcome. Only /late is left without an answer and ends up in the queue.
        return c.request.url == u"/late"_s ? ScriptedTransport::network(c) : ScriptedTransport::ok(c, QJsonObject());
    });
    auto late = q->run(descriptor(u"/late"_s));
    // The replay advances on the same event loop while this one is finished, so the two overlap.
    // /late is requested once, by its own run(): the replay under way does not pick it up even
    // though it was added before the end, and it is still PENDING afterwards.
    finish(std::move(late));
    finish(std::move(running));
    QCOMPARE(sentPaths(f.transport), (QStringList{u"/w0"_s, u"/late"_s, u"/w2"_s}));
    QCOMPARE(q->mutations().size(), 1);
    QCOMPARE(q->mutations()[0].descriptor.path, u"/late"_s);
    QCOMPARE(q->mutations()[0].status, u"PENDING"_s);
}

void MutationQueueTest::retryRemoveClear()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    MutationQueue *q = f.layer->mutationQueue();
    QVERIFY(finish(q->run(descriptor(u"/a"_s, u"fees"_s))).outcome().pending);
    QVERIFY(finish(q->run(descriptor(u"/b"_s, u"fees"_s))).outcome().pending);
    QVERIFY(finish(q->run(descriptor(u"/c"_s, u"classes"_s))).outcome().pending);
    // A refusal, unlike a missing answer, does not stop the run, so this one replay turns all
    // three entries FAILED and the pending count drops to 0.
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::http(c, 409); });
    finish(q->processQueue());
    QCOMPARE(q->getPendingCount(), 0);
    const QString a = q->mutations()[0].localId;
    q->retryMutation(a);
    QCOMPARE(q->mutations()[0].status, u"PENDING"_s);
    QVERIFY(!q->mutations()[0].errorMessage);
    QCOMPARE(q->getPendingCount(), 1);
    // Only /a was retried. /b has the same feature but is still FAILED and is not counted, hence 1
    // and not 2.
    QCOMPARE(q->getPendingCount(u"fees"_s), 1);
    QCOMPARE(q->getPendingCount(u"classes"_s), 0);
    q->retryMutation(q->mutations()[2].localId);
    QCOMPARE(q->getPendingCount(u"classes"_s), 1);
    q->removeMutation(a);
    // An id that is not in the queue is ignored, and the two remaining entries stay.
    q->removeMutation(u"offline-mut-0-none"_s);
    QCOMPARE(q->mutations().size(), 2);
    QCOMPARE(savedEnvelope(f.dir.path()).value(u"state"_s).toObject().value(u"mutations"_s).toArray().size(), 2);
    // Clearing must reach the disk as well, otherwise the entries would return at the next start.
    q->clearQueue();
    QVERIFY(q->mutations().isEmpty());
    QVERIFY(savedEnvelope(f.dir.path()).value(u"state"_s).toObject().value(u"mutations"_s).toArray().isEmpty());
}

void MutationQueueTest::restartRestoresEverything()
{
    DataFixture f;
    queueOffline(f, {u"/w0"_s, u"/w1"_s, u"/w2"_s});
    // One replay produces two states: /w0 is refused and becomes FAILED with the message "No",
    // then /w1 gets no answer and ends the run, which leaves /w1 and /w2 PENDING.
    f.transport.setHandler([](const ScriptedTransport::Call &c) {
        if (c.request.url == u"/w0"_s)
            return ScriptedTransport::http(c, 422, QJsonObject{{u"message"_s, u"No"_s}});
        return ScriptedTransport::network(c);
    });
    finish(f.layer->mutationQueue()->processQueue());
    // A crash in the middle of a send leaves the entry "SYNCING" on disk.
    f.transport.setDelayMs(10000);
    // This replay skips the FAILED /w0 and sends /w1. The answer is ten seconds away, so the entry
    // is still SYNCING when the layer is replaced. The task is kept in a variable and not driven
    // to its end.
    auto abandoned = f.layer->mutationQueue()->processQueue();
    const QList<QueuedMutation> before = f.layer->mutationQueue()->mutations();
    QCOMPARE(before[1].status, u"SYNCING"_s);

    f.transport.setDelayMs(1);
    f.reopen();
    MutationQueue *q = f.layer->mutationQueue();
    // Whether a run is under way belongs to the running queue and is not restored, even though an
    // entry read back says SYNCING. If it were, processQueue() would return at once and the entry
    // would never leave.
    QVERIFY(!q->isSyncing());
    QCOMPARE(q->mutations().size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(q->mutations()[i].localId, before[i].localId);
        QCOMPARE(q->mutations()[i].status, before[i].status);
        QCOMPARE(q->mutations()[i].errorMessage, before[i].errorMessage);
        QCOMPARE(q->mutations()[i].createdAt, before[i].createdAt);
        QCOMPARE(q->mutations()[i].idempotencyKey, before[i].idempotencyKey);
        QCOMPARE(q->mutations()[i].descriptor.payload, before[i].descriptor.payload);
    }
    QCOMPARE(q->mutations()[0].errorMessage, u"No"_s);
    QCOMPARE(q->getPendingCount(), 2); // "SYNCING" counts as waiting
    f.transport.clearCalls();
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    finish(q->processQueue());
    // /w1 is sent again under its old key, because nobody can tell whether the interrupted request
    // arrived. /w0 stays behind, since a FAILED entry waits for retryMutation().
    QCOMPARE(sentPaths(f.transport), (QStringList{u"/w1"_s, u"/w2"_s}));
    QCOMPARE(f.transport.calls()[0].request.header(u"Idempotency-Key"_s), before[1].idempotencyKey);
}

void MutationQueueTest::otherVersionIsIgnored()
{
    QTemporaryDir dir;
    {
        // The inner scope closes this connection before the queue reads the file through one of
        // its own.
        LocalStorage local(dir.path() + u"/local-storage.sqlite"_s);
        local.setItem(MutationQueue::kStorageKey,
                      u"{\"state\":{\"mutations\":[{\"localId\":\"x\",\"status\":\"PENDING\"}]},\"version\":1}"_s);
    }
    LocalStorage local(dir.path() + u"/local-storage.sqlite"_s);
    // Has to come before the queue is built, because the list is read in the constructor. It also
    // checks the report: Qt Test fails a test whose expected message does not appear.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^\\[mutationQueue\\] "_s));
    MutationQueue q(&local, nullptr);
    QVERIFY(q.mutations().isEmpty());
}

void MutationQueueTest::unsavableWriteIsRefused_data()
{
    QTest::addColumn<bool>("openFails");
    QTest::newRow("storage that did not open") << true;
    QTest::newRow("storage refusing the write") << false;
}

void MutationQueueTest::unsavableWriteIsRefused()
{
    QFETCH(bool, openFails);
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    QTemporaryDir dir;
    // A directory where the file should be cannot be opened as a database.
    const QString path = openFails ? dir.path() : dir.path() + u"/local-storage.sqlite"_s;
    LocalStorage local(path);
    QCOMPARE(local.failedToOpen(), openFails);
    if (!openFails) {
        // Another connection makes every write fail, as a full disk would.
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"refuser"_s);
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(
            u"CREATE TRIGGER refuse BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"_s));
        other.close();
    }
    {
        // A queue over the failing storage, but with the fixture's client, so its request goes
        // through the scripted transport and gets no answer. That is the case where a write would
        // normally be queued and answered as pending.
        MutationQueue q(&local, f.layer->apiClient());
        QSignalSpy changed(&q, &MutationQueue::changed);
        const RunResult r = finish(q.run(descriptor(u"/student/create"_s)));
        // Answering pending here would promise a write that a restart would lose. The run
        // therefore ends in an error, and the entry must not remain in memory either, where it
        // would be counted as waiting.
        QVERIFY(!r.ok());
        QCOMPARE(r.error().code, u"ERR_LOCAL_STORAGE"_s);
        QVERIFY2(r.error().message.startsWith(u"This change could not be saved on this computer: "_s),
                 qPrintable(r.error().message));
        // Longer than the fixed opening, which means a reason from the storage follows it.
        QVERIFY(r.error().message.size() > QStringLiteral("This change could not be saved on this computer: ").size());
        // Screens show it as any refusal: not an outage, and the sentence is the message they show.
        QVERIFY(!r.error().isNetworkFailure());
        QCOMPARE(r.error().serviceMessage(), r.error().message);
        QVERIFY(q.mutations().isEmpty());
        QCOMPARE(q.getPendingCount(), 0);
        QCOMPARE(changed.size(), 0);
    }
    if (!openFails)
        QVERIFY(!local.getItem(MutationQueue::kStorageKey));
    // The QSqlDatabase handle and its query are out of scope by now, as Qt requires before a
    // connection is removed. In the row that never added the connection the call has no effect.
    QSqlDatabase::removeDatabase(u"refuser"_s);
}

void MutationQueueTest::replayTellsEachAcceptedEntry()
{
    DataFixture f;
    MutationQueue *q = f.layer->mutationQueue();
    // Set before the writes are queued, since an entry takes the owner of the moment. The id is
    // then expected in each entry the signal carries.
    q->setOwner(QueueOwner{u"staff-1"_s, u"one@school.test"_s, u"One"_s});
    queueOffline(f, {u"/w0"_s, u"/w1"_s, u"/w2"_s});
    const QList<QueuedMutation> before = q->mutations();
    f.transport.setHandler([](const ScriptedTransport::Call &c) {
        if (c.request.url == u"/w1"_s)
            return ScriptedTransport::http(c, 422, QJsonObject{{u"message"_s, u"No"_s}});
        // The answer repeats the request's path, so the last check can show that each entry was
        // announced with its own response and not with a neighbour's.
        return ScriptedTransport::ok(c, QJsonObject{{u"data"_s, QJsonObject{{u"echo"_s, c.request.url}}}});
    });
    QList<QPair<QueuedMutation, ApiResponse>> answered;
    connect(q, &MutationQueue::replayAnswered, this,
            [&answered](const QueuedMutation &e, const ApiResponse &r) { answered.append({e, r}); });
    finish(q->processQueue());
    // Three were sent but /w1 was refused, so the signal comes twice, for the first and the third
    // entry in the order of sending.
    QCOMPARE(answered.size(), 2);
    QCOMPARE(answered[0].first.localId, before[0].localId);
    QCOMPARE(answered[1].first.localId, before[2].localId);
    for (const auto &[entry, response] : answered) {
        QCOMPARE(entry.ownerId, u"staff-1"_s);
        QCOMPARE(entry.descriptor.feature, u"students"_s);
        QCOMPARE(response.data.toObject().value(u"data"_s).toObject().value(u"echo"_s).toString(),
                 entry.descriptor.path);
    }
}

// What a new process would read back if this one died while a write is out: the saved list less the
// acceptances marked beside it. During a replay longer than the marks are kept for, that must be
// exactly the writes not yet accepted, every time, and the marks must stay few.
void MutationQueueTest::aLongReplayLeavesExactlyTheRestOnDiskAtEveryStep()
{
    DataFixture f;
    // Twice the limit and seven more: the marks fill up and are folded into a whole save more than
    // once, and the run ends between two such saves.
    const int n = MutationQueue::kDoneMarksBeforeSave * 2 + 7;
    QStringList paths;
    for (int i = 0; i < n; ++i)
        paths << u"/long%1"_s.arg(i);
    queueOffline(f, paths);
    const QString file = f.dir.path() + u"/local-storage.sqlite"_s;
    int sent = 0;
    qsizetype mostMarks = 0;
    QStringList wrong;
    f.transport.setHandler([&](const ScriptedTransport::Call &c) {
        // The check sits in the handler because a request being sent is the moment at which a
        // crash would leave the file like this. A connection opened afresh each time sees only
        // what has really been written.
        LocalStorage other(file);
        QSet<QString> done;
        if (const auto progress = other.getItem(MutationQueue::kProgressKey)) {
            const QJsonArray ids = QJsonDocument::fromJson(progress->toUtf8()).object().value(u"done"_s).toArray();
            // Kept over the whole run to check both ends afterwards: above 0 proves that
            // acceptances are marked beside the list, and the upper limit proves that the marks
            // are cleared by whole saves.
            mostMarks = std::max(mostMarks, ids.size());
            for (const QJsonValue &id : ids)
                done.insert(id.toString());
        }
        QStringList rest;
        const auto text = other.getItem(MutationQueue::kStorageKey);
        const QJsonArray list = text ? QJsonDocument::fromJson(text->toUtf8())
                                           .object()
                                           .value(u"state"_s)
                                           .toObject()
                                           .value(u"mutations"_s)
                                           .toArray()
                                     : QJsonArray();
        for (const QJsonValue &v : list) {
            const QJsonObject m = v.toObject();
            if (!done.contains(m.value(u"localId"_s).toString()))
                rest << m.value(u"path"_s).toString();
        }
        // sent counts the accepted writes, because the handler accepts each one and raises it
        // after this check. While /long2 is going out it is 2, so the disk must hold /long2 and
        // all after it, in order: a missing path would be a lost write, an extra one a write sent
        // twice.
        if (rest != paths.mid(sent))
            wrong << u"while sending %1: %2 on disk, from %3"_s.arg(c.request.url).arg(rest.size()).arg(rest.value(0));
        ++sent;
        return ScriptedTransport::ok(c, QJsonObject());
    });
    finish(f.layer->mutationQueue()->processQueue());
    QCOMPARE(sent, n);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_s)));
    QVERIFY(mostMarks > 0);
    QVERIFY(mostMarks <= MutationQueue::kDoneMarksBeforeSave);
    QVERIFY(f.layer->mutationQueue()->mutations().isEmpty());
    f.reopen();
    QVERIFY(f.layer->mutationQueue()->mutations().isEmpty());
}

void MutationQueueTest::progressOfACutReplayIsFoldedIn_data()
{
    QTest::addColumn<QList<int>>("done");  // indexes of /w0../w2 marked accepted
    QTest::addColumn<int>("syncing");      // index marked as being sent, -1 for none
    QTest::addColumn<QStringList>("after"); // path:status of what is read back
    // Index 0 is marked done, so /w0 is dropped. Index 1 is marked as being sent, so /w1 reads
    // SYNCING although the list itself still says PENDING.
    QTest::newRow("accepted ones are gone, the one being sent is read back as sent")
        << QList<int>{0} << 1 << QStringList{u"/w1:SYNCING"_s, u"/w2:PENDING"_s};
    // Nothing is marked done, so the test first lets a replay refuse /w0. The mark of being sent
    // then points at an entry already FAILED, and the refusal has to win; otherwise the write
    // would be sent again.
    QTest::newRow("a refusal saved whole stays a refusal")
        << QList<int>{} << 0 << QStringList{u"/w0:FAILED"_s, u"/w1:PENDING"_s, u"/w2:PENDING"_s};
    QTest::newRow("all accepted") << QList<int>{0, 1, 2} << -1 << QStringList{};
}

// What a replay cut short (a crash) leaves beside the list is applied when the queue is read back,
// and the list is then saved whole without it.
void MutationQueueTest::progressOfACutReplayIsFoldedIn()
{
    QFETCH(QList<int>, done);
    QFETCH(int, syncing);
    QFETCH(QStringList, after);
    DataFixture f;
    queueOffline(f, {u"/w0"_s, u"/w1"_s, u"/w2"_s});
    MutationQueue *q = f.layer->mutationQueue();
    // The first refused, as a replay saved whole would leave it.
    f.transport.setHandler([](const ScriptedTransport::Call &c) {
        return c.request.url == u"/w0"_s ? ScriptedTransport::http(c, 422, QJsonObject{{u"message"_s, u"No"_s}})
                                         : ScriptedTransport::network(c);
    });
    // Only the row without /w0 among the done needs the refusal. In the other rows the replay is
    // left out, so all three entries are still PENDING when the marks are applied.
    if (!done.contains(0))
        finish(q->processQueue());
    QStringList ids;
    for (const QueuedMutation &m : q->mutations())
        ids.append(m.localId);
    QCOMPARE(ids.size(), 3);
    // The layer is closed before the file is changed, so that no open queue can save over the
    // marks. The ids were copied beforehand because the queue goes with it.
    f.layer.reset();
    {
        LocalStorage local(f.dir.path() + u"/local-storage.sqlite"_s);
        QJsonArray doneIds;
        for (int i : done)
            doneIds.append(ids[i]);
        QJsonObject progress{{u"done"_s, doneIds}};
        if (syncing >= 0)
            progress.insert(u"syncing"_s, ids[syncing]);
        QVERIFY(local.setItem(MutationQueue::kProgressKey,
                              QString::fromUtf8(QJsonDocument(progress).toJson(QJsonDocument::Compact))));
    }
    f.reopen();
    q = f.layer->mutationQueue();
    QStringList actual;
    for (const QueuedMutation &m : q->mutations())
        actual.append(m.descriptor.path + u':' + m.status);
    QCOMPARE(actual, after);
    // Folded: the list on disk says the same without the record beside it.
    LocalStorage other(f.dir.path() + u"/local-storage.sqlite"_s);
    // If the marks stayed after being applied, they would be applied again at each start to a list
    // that has moved on. The saved list alone must have the right number of entries.
    QVERIFY(!other.getItem(MutationQueue::kProgressKey));
    QCOMPARE(savedEnvelope(f.dir.path()).value(u"state"_s).toObject().value(u"mutations"_s).toArray().size(),
             after.size());
}

void MutationQueueTest::replayTellsItsProgressWithoutFlooding_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("delayMs"); // per request
    // A delay 150 ms longer than the gap means that each entry is still being sent when the next
    // telling is due. No turn may then be skipped.
    QTest::newRow("answers slower than the gap: each write's turn is told")
        << 3 << MutationQueue::kReplayTellGapMs + 150;
    // Sixty answers without a delay can fall within a few gaps, so telling each one would go over
    // the limit checked below.
    QTest::newRow("quick answers: told at most once per gap") << 60 << 0;
}

// Views rebuild on changed, so a replay tells its progress at most once per gap; its start and its
// end are told at once, and what they read then is the queue as it is.
void MutationQueueTest::replayTellsItsProgressWithoutFlooding()
{
    QFETCH(int, entries);
    QFETCH(int, delayMs);
    DataFixture f;
    QStringList paths;
    for (int i = 0; i < entries; ++i)
        paths.append(u"/w%1"_s.arg(i));
    queueOffline(f, paths);
    MutationQueue *q = f.layer->mutationQueue();
    struct Seen {
        // What a view would read from the queue at the moment of the signal: whether a run is on,
        // which entries are being sent and how many are left.
        bool syncing;
        QStringList syncingPaths;
        qsizetype size;
    };
    QList<Seen> seen;
    // Connected after the writes were queued, so the signals from queueing are not counted as
    // tellings of the replay.
    connect(q, &MutationQueue::changed, this, [&] {
        Seen s{q->isSyncing(), {}, q->mutations().size()};
        for (const QueuedMutation &m : q->mutations()) {
            if (m.status == MutationQueue::kSyncing)
                s.syncingPaths.append(m.descriptor.path);
        }
        seen.append(s);
    });
    f.transport.setDelayMs(delayMs);
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    QElapsedTimer clock;
    clock.start();
    finish(q->processQueue());
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(sentPaths(f.transport), paths);

    QVERIFY(seen.size() >= 2);
    QVERIFY(seen.first().syncing);
    QVERIFY(!seen.last().syncing);
    QCOMPARE(seen.last().size, 0);
    // A replay only takes entries away, so the size seen must not grow from one telling to the
    // next. It may stay the same, as when only a status has changed.
    for (qsizetype i = 1; i < seen.size(); ++i)
        QVERIFY(seen[i].size <= seen[i - 1].size);
    // The start, the end, and one per gap between them at most.
    QVERIFY2(seen.size() <= 3 + elapsed / MutationQueue::kReplayTellGapMs,
             qPrintable(u"%1 tellings in %2 ms"_s.arg(seen.size()).arg(elapsed)));
    if (delayMs > MutationQueue::kReplayTellGapMs) {
        for (const QString &p : std::as_const(paths)) {
            // Asks for a telling in which exactly this path was being sent. Two paths at once
            // would mean that a status had not been taken back or that writes overlap.
            const bool told = std::any_of(seen.cbegin(), seen.cend(),
                                          [&](const Seen &s) { return s.syncing && s.syncingPaths == QStringList{p}; });
            QVERIFY2(told, qPrintable(p));
        }
    }
    // Nothing is told after the end.
    const qsizetype atEnd = seen.size();
    // Longer than one gap, so a telling that was put off during the run and not cancelled at its
    // end would show up here.
    QTest::qWait(MutationQueue::kReplayTellGapMs + 100);
    QCOMPARE(seen.size(), atEnd);
}

void MutationQueueTest::writesBelongToTheirOwner()
{
    DataFixture f;
    MutationQueue *q = f.layer->mutationQueue();
    const QueueOwner director{u"staff-d"_s, u"director@school.test"_s, u"Director"_s};
    const QueueOwner teacher{u"staff-t"_s, u"teacher@school.test"_s, u"Teacher"_s};
    q->setOwner(director);
    queueOffline(f, {u"/d0"_s, u"/d1"_s});

    // Another user neither sees, counts, sends nor discards them.
    f.reopen();
    // Fetched again after each reopen(), because the old queue was destroyed with its layer and
    // the earlier pointer is no longer valid.
    q = f.layer->mutationQueue();
    q->setOwner(teacher);
    QVERIFY(q->mutations().isEmpty());
    QCOMPARE(q->getPendingCount(), 0);
    // The address has a leading space and capitals, yet finds both writes, so the comparison
    // ignores case and surrounding space.
    QCOMPARE(q->waitingCountFor(u" Director@School.test"_s), 2);
    QCOMPARE(q->waitingOwners().size(), 1);
    QCOMPARE(q->waitingOwners().first().name, u"Director"_s);
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    finish(q->processQueue());
    // The replay ran for the teacher, who has nothing queued. The director's writes must not go
    // out under someone else's session.
    QVERIFY(f.transport.calls().isEmpty());
    queueOffline(f, {u"/t0"_s});
    QCOMPARE(q->mutations().size(), 1);
    // Removes the teacher's /t0 and nothing else: allMutations(), which looks past the owner,
    // still holds the director's two.
    q->clearQueue();
    QVERIFY(q->mutations().isEmpty());
    QCOMPARE(q->allMutations().size(), 2);

    // Their owner gets them back, in order, after a restart too.
    f.reopen();
    q = f.layer->mutationQueue();
    q->setOwner(director);
    QCOMPARE(q->mutations().size(), 2);
    // Counts only what waits for users other than the current one. The director has two writes
    // pending, but as the owner gets 0 here.
    QCOMPARE(q->waitingCountFor(director.email), 0);
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    finish(q->processQueue());
    QCOMPARE(sentPaths(f.transport), (QStringList{u"/d0"_s, u"/d1"_s}));
    QVERIFY(q->allMutations().isEmpty());
}

// Supplies a main() with a QCoreApplication, which gives the event loop that the tasks need
// without a display. The remaining tests are defined below it; they are declared in the class
// above and run in that order.
QTEST_GUILESS_MAIN(MutationQueueTest)
#include "MutationQueueTest.moc"

void MutationQueueTest::replayChecksTheRecordFirst_data()
{
    // An empty status stands for a student without a mark, which is how a register that was not
    // taken lists its students.
    const QJsonObject blank{{u"s1"_s, u""_s}, {u"s2"_s, u""_s}};
    const QJsonObject allPresent{{u"s1"_s, u"present"_s}, {u"s2"_s, u"present"_s}};
    const QJsonObject oneAbsent{{u"s1"_s, u"absent"_s}, {u"s2"_s, u"present"_s}};
    const QString t1 = u"2027-01-04T08:30:00.000Z"_s, t2 = u"2027-01-04T09:10:00.000Z"_s;
    QTest::addColumn<MutationDescriptor>("write");
    QTest::addColumn<int>("readStatus"); // 0: no answer
    QTest::addColumn<QJsonObject>("readBody");
    QTest::addColumn<QString>("status"); // of the entry after the run; "" when it was sent and removed
    QTest::addColumn<QString>("theirsVersion");
    // The service still has the version the write was based on, t1, so the write goes out. An
    // empty status column means just that: one read, one write and an empty queue.
    QTest::newRow("untouched since it was loaded") << registerWrite(u"2027-01-04"_s, true, t1, oneAbsent, allPresent)
                                                   << 200 << registerAnswer(true, t1, oneAbsent) << u""_s << u""_s;
    QTest::newRow("not there yet, and still not taken") << registerWrite(u"2027-01-04"_s, false, u""_s, {}, allPresent)
                                                        << 200 << registerAnswer(false, {}, blank) << u""_s << u""_s;
    // The write assumed there was no register. Now there is one, with s1 absent where the write
    // says present, so sending would overwrite someone's marks without asking.
    QTest::newRow("not there yet, taken meanwhile")
        << registerWrite(u"2027-01-04"_s, false, u""_s, {}, allPresent) << 200 << registerAnswer(true, t1, oneAbsent)
        << u"CONFLICT"_s << t1;
    // By its version this register is new, but its marks equal those of the write, so nothing
    // would be lost by sending. This is what a replay finds when the first attempt did arrive and
    // only its answer was lost.
    QTest::newRow("taken meanwhile with the same marks (a resent write)")
        << registerWrite(u"2027-01-04"_s, false, u""_s, {}, allPresent) << 200 << registerAnswer(true, t1, allPresent)
        << u""_s << u""_s;
    // Loaded as present at t1, changed to absent at t2, and late in the queued write: three
    // different marks for s1, so the user has to choose.
    QTest::newRow("changed since it was loaded")
        << registerWrite(u"2027-01-04"_s, true, t1, allPresent, {{u"s1"_s, u"late"_s}, {u"s2"_s, u"present"_s}}) << 200
        << registerAnswer(true, t2, oneAbsent) << u"CONFLICT"_s << t2;
    QTest::newRow("changed only where mine left it alone")
        << registerWrite(u"2027-01-04"_s, true, t1, allPresent, {{u"s1"_s, u"present"_s}, {u"s2"_s, u"late"_s}}) << 200
        << registerAnswer(true, t2, oneAbsent) << u"CONFLICT"_s << t2; // a whole-register save would undo s1
    // Neither side has a version, so the marks must decide. The write was based on s1 present and
    // the service now says absent, which shows a change; the conflict carries an empty version.
    QTest::newRow("no time to tell by") << registerWrite(u"2027-01-04"_s, true, u""_s, allPresent,
                                                         {{u"s1"_s, u"late"_s}, {u"s2"_s, u"present"_s}})
                                        << 200 << registerAnswer(true, {}, oneAbsent) << u"CONFLICT"_s << u""_s;
    // A 404 to the read is taken as the record being gone and not as a refusal: the entry becomes
    // a conflict whose copy does not exist.
    QTest::newRow("gone from the service")
        << registerWrite(u"2027-01-04"_s, true, t1, allPresent, oneAbsent) << 404
        << QJsonObject{{u"message"_s, u"Class not found"_s}} << u"CONFLICT"_s << u""_s;
    // Any other refusal of the read ends the entry as FAILED with the service's message, and the
    // write itself is not sent.
    QTest::newRow("read refused") << registerWrite(u"2027-01-04"_s, true, t1, allPresent, oneAbsent) << 403
                                  << QJsonObject{{u"message"_s,
                                                  u"Only this class's form master can take its register"_s}}
                                  << u"FAILED"_s << u""_s;
    MutationDescriptor decision = makeWrite(u"general"_s, u"UPDATE"_s, u"PATCH"_s, u"/admission/a2/status"_s,
                                            QJsonObject{{u"applicationStatus"_s, u"approved"_s}});
    // An application is checked by reading the list it appears in, so the record id a2 is needed
    // to find it there. The version compared is that item's own updatedAt.
    decision.basedOn = BasedOn{u"listItem"_s,
                               u"/admission?applicationId=c1&limit=200"_s,
                               true,
                               t1,
                               {{u"applicationStatus"_s, u"submitted"_s}},
                               {},
                               u"a2"_s};
    // The answer always starts with a1, which is approved and has another time. A check that took
    // the first item instead of looking for the id would see a change in the untouched row.
    const auto applications = [](const QString &id, const QString &status, const QString &at) {
        return QJsonObject{
            {u"data"_s,
             QJsonArray{QJsonObject{{u"_id"_s, u"a1"_s},
                                    {u"applicationStatus"_s, u"approved"_s},
                                    {u"updatedAt"_s, u"2027-01-01T10:00:00.000Z"_s}},
                        QJsonObject{{u"_id"_s, id}, {u"applicationStatus"_s, status}, {u"updatedAt"_s, at}}}}};
    };
    QTest::newRow("list item untouched") << decision << 200 << applications(u"a2"_s, u"submitted"_s, t1) << u""_s
                                         << u""_s;
    QTest::newRow("list item decided meanwhile")
        << decision << 200 << applications(u"a2"_s, u"rejected"_s, t2) << u"CONFLICT"_s << t2;
    // The list could be read but a2 is not in it, so nothing is known about its present state.
    // That is held as a conflict too, with an empty version; exists stays true, since the test
    // below ties it to the 200 of the read.
    QTest::newRow("list item not on the page read")
        << decision << 200 << applications(u"a9"_s, u"rejected"_s, t2) << u"CONFLICT"_s << u""_s;
    // Without an answer there is nothing to compare, so the entry waits as PENDING, just as when a
    // write gets none.
    QTest::newRow("no answer to the read") << registerWrite(u"2027-01-04"_s, true, t1, allPresent, oneAbsent) << 0
                                           << QJsonObject() << u"PENDING"_s << u""_s;
}

void MutationQueueTest::replayChecksTheRecordFirst()
{
    QFETCH(MutationDescriptor, write);
    QFETCH(int, readStatus);
    QFETCH(QJsonObject, readBody);
    QFETCH(QString, status);
    QFETCH(QString, theirsVersion);
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    MutationQueue *q = f.layer->mutationQueue();
    QVERIFY(finish(q->run(write)).outcome().pending);
    f.transport.clearCalls();
    f.transport.setHandler([&](const ScriptedTransport::Call &c) {
        // Only the check uses GET here, and any other method is accepted. Whether the write went
        // out therefore depends on the queue's decision alone and shows in the list of methods.
        if (c.request.method == u"GET"_s) {
            if (readStatus == 0)
                return ScriptedTransport::network(c);
            return readStatus == 200 ? ScriptedTransport::ok(c, readBody)
                                     : ScriptedTransport::http(c, readStatus, readBody);
        }
        return ScriptedTransport::ok(c, QJsonObject());
    });
    finish(q->processQueue());
    QStringList methods;
    for (const auto &c : f.transport.calls())
        methods.append(c.request.method + u" "_s + c.request.url);
    const QString read = u"GET "_s + write.basedOn->readPath;
    if (status.isEmpty()) {
        // The read comes first and the write follows at once. In the reverse order the check would
        // find the queue's own change.
        QCOMPARE(methods, (QStringList{read, write.method + u" "_s + write.path}));
        QVERIFY(q->mutations().isEmpty());
        return;
    }
    QCOMPARE(methods, QStringList{read}); // never sent
    QCOMPARE(q->mutations().size(), 1);
    const QueuedMutation &m = q->mutations().first();
    QCOMPARE(m.status, status);
    // The other side's copy is attached exactly when the status is CONFLICT; FAILED and PENDING
    // entries must not carry one.
    QCOMPARE(m.conflict.has_value(), status == u"CONFLICT"_s);
    if (m.conflict) {
        QCOMPARE(m.conflict->version, theirsVersion);
        QCOMPARE(m.conflict->exists, readStatus == 200);
        // A conflict waits for the user and not for the network, so it is left out of the pending
        // count.
        QCOMPARE(q->getPendingCount(), 0);
    }
    if (status == u"FAILED"_s)
        QCOMPARE(m.errorMessage.value_or(QString()), readBody.value(u"message"_s).toString());
}

// Writes behind a conflict of the same record wait for the user's word, in their order; writes of
// other records go on, as they do after a refusal.
void MutationQueueTest::conflictHoldsLaterWritesOfItsRecordOnly()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    MutationQueue *q = f.layer->mutationQueue();
    const QJsonObject present{{u"s1"_s, u"present"_s}};
    const QJsonObject absent{{u"s1"_s, u"absent"_s}};
    // The first and third writes concern the register of 4 January, the second that of the 5th,
    // and the fourth has no record to check.
    QVERIFY(finish(q->run(registerWrite(u"2027-01-04"_s, false, u""_s, {}, present))).outcome().pending);
    QVERIFY(finish(q->run(registerWrite(u"2027-01-05"_s, false, u""_s, {}, present))).outcome().pending);
    QVERIFY(finish(q->run(registerWrite(u"2027-01-04"_s, false, u""_s, {}, absent))).outcome().pending);
    QVERIFY(finish(q->run(descriptor(u"/w-unrelated"_s))).outcome().pending);
    f.transport.clearCalls();
    const QString t1 = u"2027-01-04T08:30:00.000Z"_s;
    f.transport.setHandler([&](const ScriptedTransport::Call &c) {
        if (c.request.method == u"GET"_s) {
            // Only the register of 4 January was taken by someone else, with s1 late. That differs
            // from both queued writes for the day, present and absent.
            const bool taken = c.request.url.endsWith(u"2027-01-04"_s);
            return ScriptedTransport::ok(c, registerAnswer(taken, taken ? QJsonValue(t1) : QJsonValue(),
                                                           {{u"s1"_s, taken ? u"late"_s : u""_s}}));
        }
        return ScriptedTransport::ok(c, QJsonObject());
    });
    finish(q->processQueue());
    QStringList sent;
    for (const auto &c : f.transport.calls())
        sent.append(c.request.method + u" "_s + c.request.url);
    // The first write is read and held, the second read and sent. The third causes no request at
    // all, not even a read, because the entry before it on the same register is undecided. The
    // last is sent without a read.
    QCOMPARE(sent, (QStringList{u"GET /attendance/register?classId=arm1&date=2027-01-04"_s,
                                u"GET /attendance/register?classId=arm1&date=2027-01-05"_s,
                                u"PUT /attendance/register"_s, u"POST /w-unrelated"_s}));
    QCOMPARE(q->mutations().size(), 2);
    QCOMPARE(q->mutations().at(0).status, MutationQueue::kConflict);
    QCOMPARE(q->mutations().at(1).status, MutationQueue::kPending);
    QCOMPARE(q->getPendingCount(), 1);

    // Keeping theirs drops mine; the write made after it is checked in its turn, against theirs.
    f.transport.clearCalls();
    q->resolveConflict(q->mutations().at(0).localId, MutationQueue::ConflictChoice::KeepTheirs);
    finish(q->processQueue());
    // The remaining write was also made on the assumption that no register existed. The service
    // has s1 late against its absent, so the read turns it into a conflict and no PUT follows.
    QCOMPARE(f.transport.calls().size(), 1); // the read: the later write is a conflict of its own now
    QCOMPARE(q->mutations().size(), 1);
    QCOMPARE(q->mutations().at(0).status, MutationQueue::kConflict);

    // Sending mine: checked again against the copy the user saw, and sent.
    f.transport.clearCalls();
    // Puts the entry back to PENDING and bases it on the copy shown in the conflict. The next read
    // finds that same version, t1, and lets the write through; had the register changed again, the
    // user would be asked again.
    q->resolveConflict(q->mutations().at(0).localId, MutationQueue::ConflictChoice::SendMine);
    QCOMPARE(q->mutations().at(0).status, MutationQueue::kPending);
    finish(q->processQueue());
    QCOMPARE(f.transport.calls().size(), 2);
    QCOMPARE(f.transport.calls().at(1).request.method, u"PUT"_s);
    // The decision changes what the write is based on, not what it says: the payload is still the
    // one first queued, with s1 absent.
    QCOMPARE(std::get<QJsonValue>(*f.transport.calls().at(1).request.data),
             *registerWrite(u"2027-01-04"_s, false, u""_s, {}, absent).payload);
    QVERIFY(q->mutations().isEmpty());
}

void MutationQueueTest::conflictAndItsDecisionSurviveARestart()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    const QString t1 = u"2027-01-04T08:30:00.000Z"_s;
    // Against a queued write that has all three present, s1 and s2 differ and s3 agrees. This
    // gives rows of both kinds, to ask and the same.
    const QJsonObject office{{u"s1"_s, u"absent"_s}, {u"s2"_s, u"excused"_s}, {u"s3"_s, u"present"_s}};
    QVERIFY(finish(f.layer->mutationQueue()->run(
                       registerWrite(u"2027-01-04"_s, false, u""_s, {},
                                     {{u"s1"_s, u"present"_s}, {u"s2"_s, u"present"_s}, {u"s3"_s, u"present"_s}})))
                .outcome()
                .pending);
    f.transport.setHandler(
        [&](const ScriptedTransport::Call &c) { return ScriptedTransport::ok(c, registerAnswer(true, t1, office)); });
    finish(f.layer->mutationQueue()->processQueue());
    QCOMPARE(f.layer->mutationQueue()->mutations().first().status, MutationQueue::kConflict);

    f.reopen();
    MutationQueue *q = f.layer->mutationQueue();
    QCOMPARE(q->mutations().size(), 1);
    // Copied, because resolving the conflict and reopening the layer below both change or destroy
    // the list it came from.
    const QueuedMutation m = q->mutations().first();
    QCOMPARE(m.status, MutationQueue::kConflict);
    // What the write was based on has to survive as well, including that no register existed then.
    // Without it the restored entry could not be checked again.
    QVERIFY(m.descriptor.basedOn && !m.descriptor.basedOn->exists);
    QVERIFY(m.conflict);
    QCOMPARE(m.conflict->version, t1);
    const QList<replaycheck::Row> rows = replaycheck::conflictRows(m);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).label, u"Student s1"_s);
    QCOMPARE(rows.at(0).take, replaycheck::Row::Take::Ask);
    QCOMPARE(rows.at(2).take, replaycheck::Row::Take::Same);
    // In the answers true takes my mark and false theirs. No payload is made until each row that
    // asks has an answer, so an open question cannot be settled by a default.
    QVERIFY(!replaycheck::mergedPayload(m, {{u"s1"_s, true}})); // s2 is still to be answered
    const std::optional<QJsonValue> merged = replaycheck::mergedPayload(m, {{u"s1"_s, true}, {u"s2"_s, false}});
    QVERIFY(merged);
    // The merged payload replaces the queued one, and the entry goes back to PENDING. The
    // reopening that follows shows that the decision was saved at once, so the user is not asked
    // again after a restart.
    q->resolveConflict(m.localId, MutationQueue::ConflictChoice::Merge, *merged);

    f.reopen();
    q = f.layer->mutationQueue();
    QCOMPARE(q->mutations().first().status, MutationQueue::kPending);
    QVERIFY(!q->mutations().first().conflict);
    QCOMPARE(q->mutations().first().descriptor.basedOn->version, t1); // now based on the copy the user saw
    f.transport.clearCalls();
    finish(q->processQueue());
    // The handler still answers with the register at t1, which is now the version the entry is
    // based on. The check passes, and the two calls are the read and the write.
    QCOMPARE(f.transport.calls().size(), 2);
    const QJsonArray records =
        std::get<QJsonValue>(*f.transport.calls().at(1).request.data).toObject().value(u"records"_s).toArray();
    // s1 is present from the queued write, s2 is excused from the service's copy, and s3 was
    // present in both.
    QCOMPARE(records.at(0).toObject().value(u"status"_s).toString(), u"present"_s);
    QCOMPARE(records.at(1).toObject().value(u"status"_s).toString(), u"excused"_s);
    QCOMPARE(records.at(2).toObject().value(u"status"_s).toString(), u"present"_s);
}

// A queue saved by a build whose writes carried no version: it loads and replays as it always did,
// each write sent without a read.
void MutationQueueTest::queueSavedBeforeVersionsStillReplays()
{
    DataFixture f;
    {
        // Written beside the layer that is already open, whose queue read the file when it was
        // built and knows nothing of these entries. The reopening below makes a new queue that
        // loads them.
        LocalStorage local(f.dir.path() + u"/local-storage.sqlite"_s);
        QVERIFY(local.setItem(
            MutationQueue::kStorageKey,
            uR"({"state":{"mutations":[{"feature":"attendance","operation":"RECORD","method":"PUT","path":"/attendance/register","payload":{"classId":"arm1","date":"2027-01-04","records":[{"studentId":"s1","status":"present"}]},"localId":"offline-mut-1767427200000-ab12c","createdAt":"2027-01-03T08:00:00.000Z","status":"PENDING","idempotencyKey":"8c1f3a5e-0000-4000-8000-000000000001"},{"feature":"results","operation":"UPDATE","method":"POST","path":"/result/add-assignment/sc1","payload":{"assignments":[]},"entityId":"sc1","localId":"offline-mut-1767427200001-zz9","createdAt":"2027-01-03T08:01:00.000Z","status":"SYNCING"}]},"version":0})"_s));
    }
    f.reopen();
    MutationQueue *q = f.layer->mutationQueue();
    QCOMPARE(q->mutations().size(), 2);
    // The saved entry has no basis, and it must load as having none. An empty one would call for a
    // read with no path to use.
    QVERIFY(!q->mutations().at(0).descriptor.basedOn);
    f.transport.clearCalls();
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::ok(c, QJsonObject()); });
    finish(q->processQueue());
    // The second entry was saved as SYNCING and has no idempotency key. Neither keeps it from
    // being loaded and sent in its turn.
    QCOMPARE(sentPaths(f.transport), (QStringList{u"/attendance/register"_s, u"/result/add-assignment/sc1"_s}));
    QCOMPARE(f.transport.calls().at(0).request.header(u"Idempotency-Key"_s), u"8c1f3a5e-0000-4000-8000-000000000001"_s);
    QVERIFY(q->mutations().isEmpty());
}

// Two applications read in the same list: a conflict on one holds nothing of the other.
void MutationQueueTest::itemsOfOneListAreSeparateRecords()
{
    DataFixture f;
    f.transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    MutationQueue *q = f.layer->mutationQueue();
    const QString t1 = u"2027-01-04T08:30:00.000Z"_s;
    for (const QString &id : {u"a1"_s, u"a2"_s}) {
        MutationDescriptor d = makeWrite(u"general"_s, u"UPDATE"_s, u"PATCH"_s, u"/admission/%1/status"_s.arg(id),
                                         QJsonObject{{u"applicationStatus"_s, u"approved"_s}});
        // Both writes have the same read path and differ only in the record id, so a record is
        // told apart by the two together. By path alone, the conflict on a1 would hold a2 back as
        // well.
        d.basedOn = BasedOn{u"listItem"_s,
                            u"/admission?applicationId=c1"_s,
                            true,
                            t1,
                            {{u"applicationStatus"_s, u"submitted"_s}},
                            {},
                            id};
        QVERIFY(finish(q->run(d)).outcome().pending);
    }
    f.transport.clearCalls();
    // a1 was rejected after the write was made, while a2 still has the status and time it was
    // based on. One list thus holds a conflict and a write that may go out.
    const QJsonObject list{
        {u"data"_s,
         QJsonArray{QJsonObject{{u"_id"_s, u"a1"_s},
                                {u"applicationStatus"_s, u"rejected"_s},
                                {u"updatedAt"_s, u"2027-01-04T09:00:00.000Z"_s}},
                    QJsonObject{{u"_id"_s, u"a2"_s}, {u"applicationStatus"_s, u"submitted"_s}, {u"updatedAt"_s, t1}}}}};
    f.transport.setHandler([&](const ScriptedTransport::Call &c) { return ScriptedTransport::ok(c, list); });
    finish(q->processQueue());
    // The list is read once for each entry and not shared between them. The first read holds a1,
    // the second clears a2, and only the write of a2 follows.
    QCOMPARE(sentPaths(f.transport), (QStringList{u"/admission?applicationId=c1"_s, u"/admission?applicationId=c1"_s,
                                                  u"/admission/a2/status"_s}));
    QCOMPARE(q->mutations().size(), 1);
    QCOMPARE(q->mutations().first().descriptor.basedOn->recordId, u"a1"_s);
    QCOMPARE(q->mutations().first().status, MutationQueue::kConflict);
}
