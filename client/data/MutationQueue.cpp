#include "MutationQueue.h"

#include "ApiClient.h"
#include "LocalStorage.h"
#include "ReplayCheck.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QJsonObject basedOnJson(const BasedOn &b)
{
    QJsonObject o{{u"kind"_s, b.kind}, {u"read"_s, b.readPath}, {u"exists"_s, b.exists}, {u"rows"_s, b.rows}};
    if (!b.version.isEmpty())
        o.insert(u"version"_s, b.version);
    if (!b.fields.isEmpty())
        o.insert(u"fields"_s, b.fields);
    if (!b.recordId.isEmpty())
        o.insert(u"id"_s, b.recordId);
    return o;
}

std::optional<BasedOn> basedOnFrom(const QJsonValue &v)
{
    const QJsonObject o = v.toObject();
    if (!v.isObject() || !o.value(u"read"_s).isString())
        return std::nullopt;
    BasedOn b;
    b.kind = o.value(u"kind"_s).toString();
    b.readPath = o.value(u"read"_s).toString();
    b.exists = o.value(u"exists"_s).toBool();
    b.version = o.value(u"version"_s).toString();
    b.rows = o.value(u"rows"_s).toObject();
    b.fields = o.value(u"fields"_s).toObject();
    b.recordId = o.value(u"id"_s).toString();
    return b;
}

QJsonObject toJson(const QueuedMutation &m)
{
    QJsonObject o;
    const MutationDescriptor &d = m.descriptor;
    o.insert(u"feature"_s, d.feature);
    o.insert(u"operation"_s, d.operation);
    o.insert(u"method"_s, d.method);
    o.insert(u"path"_s, d.path);
    if (d.payload && !d.payload->isUndefined())
        o.insert(u"payload"_s, *d.payload);
    if (d.entityId)
        o.insert(u"entityId"_s, *d.entityId);
    if (d.displaySnapshot && !d.displaySnapshot->isUndefined())
        o.insert(u"displaySnapshot"_s, *d.displaySnapshot);
    if (d.basedOn)
        o.insert(u"basedOn"_s, basedOnJson(*d.basedOn));
    if (m.conflict) {
        QJsonObject c{
            {u"exists"_s, m.conflict->exists}, {u"record"_s, m.conflict->record}, {u"foundAt"_s, m.conflict->foundAt}};
        if (!m.conflict->version.isEmpty())
            c.insert(u"version"_s, m.conflict->version);
        o.insert(u"conflict"_s, c);
    }
    if (m.sendUnchecked)
        o.insert(u"sendUnchecked"_s, true);
    o.insert(u"localId"_s, m.localId);
    o.insert(u"createdAt"_s, m.createdAt);
    o.insert(u"status"_s, m.status);
    if (m.errorMessage)
        o.insert(u"errorMessage"_s, *m.errorMessage);
    o.insert(u"idempotencyKey"_s, m.idempotencyKey);
    if (!m.ownerId.isEmpty()) {
        o.insert(u"ownerId"_s, m.ownerId);
        o.insert(u"ownerEmail"_s, m.ownerEmail);
        o.insert(u"ownerName"_s, m.ownerName);
    }
    return o;
}

std::optional<QueuedMutation> fromJson(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    QueuedMutation m;
    MutationDescriptor &d = m.descriptor;
    d.feature = o.value(u"feature"_s).toString();
    d.operation = o.value(u"operation"_s).toString();
    d.method = o.value(u"method"_s).toString();
    d.path = o.value(u"path"_s).toString();
    if (o.contains(u"payload"_s))
        d.payload = o.value(u"payload"_s);
    if (o.value(u"entityId"_s).isString())
        d.entityId = o.value(u"entityId"_s).toString();
    if (o.contains(u"displaySnapshot"_s))
        d.displaySnapshot = o.value(u"displaySnapshot"_s);
    d.basedOn = basedOnFrom(o.value(u"basedOn"_s));
    if (o.value(u"conflict"_s).isObject()) {
        const QJsonObject c = o.value(u"conflict"_s).toObject();
        m.conflict = QueuedMutation::Theirs{c.value(u"exists"_s).toBool(), c.value(u"version"_s).toString(),
                                            c.value(u"record"_s).toObject(), c.value(u"foundAt"_s).toString()};
    }
    m.sendUnchecked = o.value(u"sendUnchecked"_s).toBool();
    m.localId = o.value(u"localId"_s).toString();
    m.createdAt = o.value(u"createdAt"_s).toString();
    m.status = o.value(u"status"_s).toString();
    // A conflict without the service's copy cannot be decided: it is checked again instead.
    if (m.status == u"CONFLICT"_s && !m.conflict)
        m.status = u"PENDING"_s;
    if (m.status != u"CONFLICT"_s)
        m.conflict.reset();
    if (o.value(u"errorMessage"_s).isString())
        m.errorMessage = o.value(u"errorMessage"_s).toString();
    m.idempotencyKey = o.value(u"idempotencyKey"_s).toString();
    m.ownerId = o.value(u"ownerId"_s).toString();
    m.ownerEmail = o.value(u"ownerEmail"_s).toString();
    m.ownerName = o.value(u"ownerName"_s).toString();
    return m;
}

// A record is named by the path that reads it, and for a record read in a list, its id there.
QString recordKey(const BasedOn &b)
{
    return b.readPath + u'\n' + b.recordId;
}

// Whether two writes were based on the same record.
bool sameRecord(const QueuedMutation &a, const QueuedMutation &b)
{
    const std::optional<BasedOn> &x = a.descriptor.basedOn, &y = b.descriptor.basedOn;
    return x && y && recordKey(*x) == recordKey(*y);
}

QString newIdempotencyKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

ApiRequest requestFor(const MutationDescriptor &d, const HeaderPairs &headers)
{
    ApiRequest r;
    r.url = d.path;
    r.method = d.method;
    if (d.payload && !d.payload->isUndefined())
        r.data = *d.payload;
    for (const auto &[name, value] : headers)
        r.setHeader(name, value);
    return r;
}

QCoro::Task<ApiResult> sendDescriptor(QPointer<ApiClient> client, MutationDescriptor d, HeaderPairs headers)
{
    ApiRequest r = requestFor(d, headers);
    if (!client) {
        ApiError e;
        e.message = u"Network Error"_s;
        e.code = u"ERR_NETWORK"_s;
        e.config = r;
        co_return e;
    }
    co_return co_await client->request(std::move(r));
}

QString rejectionMessage(const ApiError &e)
{
    const QJsonValue m = e.response ? json::member(e.response->data, u"message"_s) : QJsonValue();
    if (json::truthy(m))
        return json::toText(m);
    return u"Rejected by server (%1)"_s.arg(e.status());
}

} // namespace

MutationQueue::MutationQueue(LocalStorage *localStorage, ApiClient *client, QObject *parent)
    : QObject(parent), m_localStorage(localStorage), m_client(client),
      m_tracing(KORVEX_DEV_OVERRIDES && qEnvironmentVariableIsSet("KORVEX_REPLAY_TRACE"))
{
    m_tellTimer.setSingleShot(true);
    connect(&m_tellTimer, &QTimer::timeout, this, &MutationQueue::tellChanged);
    load();
}

void MutationQueue::tellChanged()
{
    // What is told now covers every change so far.
    m_tellTimer.stop();
    m_sinceTold.start();
    if (!m_step && !(m_tracing && m_syncing)) {
        Q_EMIT changed();
        return;
    }
    ReplayStepTiming *step = m_step;
    QElapsedTimer t;
    t.start();
    Q_EMIT changed();
    // Told from the timer while a request is out: counted to the step that is waiting.
    (step ? step->tellNs : m_tellWhileWaitingNs) += t.nsecsElapsed();
}

void MutationQueue::tellProgress()
{
    if (!m_sinceTold.isValid() || m_sinceTold.elapsed() >= kReplayTellGapMs) {
        tellChanged();
        return;
    }
    if (!m_tellTimer.isActive())
        m_tellTimer.start(int(qMax<qint64>(1, kReplayTellGapMs - m_sinceTold.elapsed())));
}

void MutationQueue::tellAnswered(const QueuedMutation &entry, const ApiResponse &response)
{
    if (!m_step) {
        Q_EMIT replayAnswered(entry, response);
        return;
    }
    ReplayStepTiming *step = m_step;
    QElapsedTimer t;
    t.start();
    Q_EMIT replayAnswered(entry, response);
    step->tellNs += t.nsecsElapsed();
}

QString MutationQueue::makeLocalId()
{
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString random;
    for (int i = 0; i < 5; ++i)
        random += QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]);
    return u"offline-mut-%1-%2"_s.arg(QDateTime::currentMSecsSinceEpoch()).arg(random);
}

void MutationQueue::load()
{
    if (!m_localStorage)
        return;
    const std::optional<QString> text = m_localStorage->getItem(kStorageKey);
    if (!text)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    const QJsonObject envelope = doc.object();
    if (!doc.isObject() || envelope.value(u"version"_s) != QJsonValue(0)) {
        qCritical().noquote() << "[mutationQueue] Ignoring the saved queue: unknown version or unreadable";
        return;
    }
    const QJsonArray list = envelope.value(u"state"_s).toObject().value(u"mutations"_s).toArray();
    // A replay that ended before it saved the list whole left its progress beside it.
    QSet<QString> done;
    QString syncing;
    const std::optional<QString> progressText = m_localStorage->getItem(kProgressKey);
    if (progressText) {
        const QJsonObject progress = QJsonDocument::fromJson(progressText->toUtf8()).object();
        for (const QJsonValue &id : progress.value(u"done"_s).toArray())
            done.insert(id.toString());
        syncing = progress.value(u"syncing"_s).toString();
    }
    bool mended = progressText.has_value();
    for (const QJsonValue &v : list) {
        std::optional<QueuedMutation> m = fromJson(v);
        if (!m || done.contains(m->localId))
            continue;
        // Only a waiting entry can have been under way; a refusal saved whole stays one.
        if (!syncing.isEmpty() && m->localId == syncing && m->status == kPending)
            m->status = kSyncing;
        if (m->idempotencyKey.isEmpty()) {
            // Entries saved before keys existed get theirs now, before their next attempt.
            m->idempotencyKey = newIdempotencyKey();
            mended = true;
        }
        m_mutations.append(std::move(*m));
        m_visibleDirty = true;
    }
    m_progressSaved = progressText.has_value();
    if (mended)
        persist();
}

void MutationQueue::persistProgress()
{
    if (!m_localStorage || m_localStorage->failedToOpen())
        return;
    QElapsedTimer timer;
    if (m_step)
        timer.start();
    QJsonObject progress{{u"done"_s, QJsonArray::fromStringList(m_doneIds)}};
    if (!m_syncingId.isEmpty())
        progress.insert(u"syncing"_s, m_syncingId);
    const QByteArray text = QJsonDocument(progress).toJson(QJsonDocument::Compact);
    const bool saved = m_localStorage->setItem(kProgressKey, QString::fromUtf8(text), LocalStorage::Durability::Relaxed);
    if (m_step) {
        m_step->saveNs += timer.nsecsElapsed();
        ++m_step->saves;
        m_step->savedBytes += text.size();
    }
    if (saved) {
        m_progressSaved = true;
        return;
    }
    // The whole list is the other way to the disk.
    qWarning().noquote() << "[mutationQueue] Could not save the replay's progress; saving the queue whole";
    persist(LocalStorage::Durability::Relaxed);
}

std::optional<QString> MutationQueue::persist(LocalStorage::Durability durability)
{
    m_unsaved = false;
    if (!m_localStorage)
        return std::nullopt;
    if (m_localStorage->failedToOpen())
        return m_localStorage->openError();
    QElapsedTimer timer;
    if (m_step)
        timer.start();
    // The list is rewritten whole at every change; each entry's text is kept until the entry
    // changes, so a replay does not re-encode the entries it has not reached.
    QByteArray text = "{\"state\":{\"mutations\":[";
    for (qsizetype i = 0; i < m_mutations.size(); ++i) {
        const QueuedMutation &m = m_mutations.at(i);
        auto it = m_encoded.find(m.localId);
        if (it == m_encoded.end())
            it = m_encoded.insert(m.localId, QJsonDocument(toJson(m)).toJson(QJsonDocument::Compact));
        if (i > 0)
            text += ',';
        text += *it;
    }
    text += "]},\"version\":0}";
    const QString value = QString::fromUtf8(text);
    if (m_step)
        m_step->encodeNs += timer.nsecsElapsed();
    const bool saved = m_localStorage->setItem(kStorageKey, value, durability);
    if (m_step) {
        m_step->saveNs += timer.nsecsElapsed();
        ++m_step->saves;
        m_step->flushedSaves += durability == LocalStorage::Durability::Flushed ? 1 : 0;
        m_step->savedBytes += text.size();
    }
    if (saved) {
        // The list holds the replay's progress now.
        m_doneIds.clear();
        m_syncingId.clear();
        if (m_progressSaved && m_localStorage->removeItem(kProgressKey, LocalStorage::Durability::Relaxed))
            m_progressSaved = false;
    }
    if (!saved) {
        qWarning().noquote() << "[mutationQueue] Could not save the queue";
        // The next write tries again with the whole list.
        m_unsaved = true;
        const QString reason = m_localStorage->lastError();
        return reason.trimmed().isEmpty() ? u"the local storage refused the write"_s : reason;
    }
    return std::nullopt;
}

void MutationQueue::commit(LocalStorage::Durability durability, Tell tell)
{
    if (const std::optional<QString> failure = persist(durability))
        qWarning().noquote() << "[mutationQueue] The queue is not on the computer:" << *failure;
    if (tell == Tell::Coalesced)
        tellProgress();
    else
        tellChanged();
}

qsizetype MutationQueue::indexOf(const QString &localId) const
{
    for (qsizetype i = 0; i < m_mutations.size(); ++i) {
        if (m_mutations.at(i).localId == localId)
            return i;
    }
    return -1;
}

void MutationQueue::setStatus(const QString &localId, const QString &status, std::optional<QString> errorMessage,
                              LocalStorage::Durability durability, Tell tell)
{
    const qsizetype i = indexOf(localId);
    if (i < 0)
        return;
    m_mutations[i].status = status;
    m_mutations[i].errorMessage = std::move(errorMessage);
    m_visibleDirty = true;
    m_encoded.remove(localId);
    commit(durability, tell);
}

QCoro::Task<RunResult> MutationQueue::run(MutationDescriptor descriptor)
{
    const QPointer<ApiClient> client = m_client;
    Send send = [client, descriptor](HeaderPairs headers) { return sendDescriptor(client, descriptor, headers); };
    co_return co_await run(std::move(descriptor), std::move(send));
}

QCoro::Task<RunResult> MutationQueue::run(MutationDescriptor descriptor, Send send)
{
    const QString key = newIdempotencyKey();
    // The write belongs to whoever made it, even when the session ends while it is under way.
    const QueueOwner owner = m_owner;
    HeaderPairs headers;
    headers.append({kIdempotencyHeader, key});
    QPointer<MutationQueue> self(this);
    ApiResult result = co_await send(headers);
    if (result.ok()) {
        RunOutcome outcome;
        outcome.response = std::move(result.response());
        // Offline later, the record must read as this write left it, not as it was loaded.
        if (self && descriptor.basedOn) {
            keepAccepted(m_client, *descriptor.basedOn, *outcome.response);
            QCoro::Task<void> reread = rereadAccepted(m_client);
            co_await std::move(reread);
        }
        co_return outcome;
    }
    // Sent to another address, the write did not reach the service and was not lost to an outage:
    // it is refused with that sentence rather than kept as if the computer were offline.
    if (!result.error().isNetworkFailure() || result.error().redirected)
        co_return std::move(result.error());
    if (!self) {
        ApiError gone = std::move(result.error());
        co_return gone;
    }

    QueuedMutation entry;
    entry.descriptor = descriptor;
    entry.localId = makeLocalId();
    entry.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    entry.status = kPending;
    entry.idempotencyKey = key;
    entry.ownerId = owner.id;
    entry.ownerEmail = owner.email;
    entry.ownerName = owner.name;
    m_mutations.append(entry);
    m_visibleDirty = true;
    // Written through before answering: a write acknowledged as pending survives a crash. A write
    // that did not reach the disk is not acknowledged at all, so the screen can say so.
    if (const std::optional<QString> failure = persist()) {
        m_mutations.removeLast();
        m_visibleDirty = true;
        m_encoded.remove(entry.localId);
        m_unsaved = false;
        ApiError refused;
        refused.code = kLocalStorageError;
        refused.message = u"This change could not be saved on this computer: %1"_s.arg(*failure);
        refused.config = result.error().config;
        // Told like a refusal, with its sentence as the message, so screens show it as they show any
        // refusal and never take it for an outage.
        ApiResponse local;
        local.config = refused.config;
        local.data = QJsonObject{{u"message"_s, refused.message}};
        refused.response = std::move(local);
        co_return refused;
    }
    Q_EMIT changed();

    RunOutcome outcome;
    outcome.pending = true;
    outcome.displaySnapshot = descriptor.displaySnapshot.value_or(QJsonValue(QJsonValue::Undefined));
    outcome.localId = entry.localId;
    co_return outcome;
}

QCoro::Task<void> MutationQueue::processQueue()
{
    co_await processQueue(m_client);
}

QCoro::Task<void> MutationQueue::processQueue(ApiClient *client)
{
    QStringList ids;
    for (const QueuedMutation &m : m_mutations) {
        if (m.status != kFailed && m.status != kConflict && ownedNow(m))
            ids.append(m.localId);
    }
    if (m_syncing || ids.isEmpty() || !client)
        co_return;
    // Timing is taken only between the suspensions, so that nothing points into this frame while
    // it waits.
    ReplayTiming timing;
    m_tellWhileWaitingNs = 0;
    QElapsedTimer runClock, stepClock;
    ReplayStepTiming step;
    const auto beginStep = [&] {
        if (!m_tracing)
            return;
        step = {};
        m_step = &step;
        stepClock.start();
    };
    const auto endStep = [&](ReplayStepTiming &into) {
        if (!m_tracing)
            return;
        step.totalNs += stepClock.nsecsElapsed();
        m_step = nullptr;
        into = step;
    };
    // Before a suspension: the step goes on after it.
    const auto pauseStep = [&] {
        if (!m_tracing)
            return;
        step.totalNs += stepClock.nsecsElapsed();
        m_step = nullptr;
    };
    const auto resumeStep = [&] {
        if (!m_tracing)
            return;
        m_step = &step;
        stepClock.start();
    };
    if (m_tracing)
        runClock.start();
    beginStep();

    // Entries saved before writes had owners are taken by the user who replays them.
    bool claimed = false;
    for (QueuedMutation &m : m_mutations) {
        if (m.ownerId.isEmpty() && !m_owner.isEmpty()) {
            m.ownerId = m_owner.id;
            m.ownerEmail = m_owner.email;
            m.ownerName = m_owner.name;
            m_encoded.remove(m.localId);
            claimed = true;
            m_visibleDirty = true;
        }
    }
    if (claimed)
        persist();
    const quint64 epoch = m_ownerEpoch;
    m_syncing = true;
    tellChanged();
    endStep(timing.setup);

    // The progress of a replay is written without waiting for the disk: were a power failure to
    // lose it, the entries would be read back as waiting and sent again under the same
    // Idempotency-Key, which the service applies once. Only what the user did must be flushed.
    // An entry's turn ("SYNCING") is not written at all: read back, it waits just as "PENDING"
    // does. What must be on disk before the next write goes out is that this one was accepted:
    // its localId joins the run's done marks (a small write) and the list is saved whole at the end,
    // and after every kDoneMarksBeforeSave marks, so that the marks stay small.
    constexpr auto kProgress = LocalStorage::Durability::Relaxed;
    QPointer<MutationQueue> self(this);
    QPointer<ApiClient> sender(client);
    // The version of each record as the answer to this run's own accepted write of it gave it: a
    // later write of that record based on it needs no read of its own (one read per record, as
    // the reads and writes of a run are never one step anyway).
    QHash<QString, QString> ownVersions;
    for (const QString &id : std::as_const(ids)) {
        const qsizetype i = indexOf(id);
        if (i < 0)
            continue;
        // A write waits behind an undecided conflict of its record: it was made on top of it.
        if (heldByConflict(i))
            continue;
        beginStep();
        m_mutations[i].status = kSyncing;
        m_encoded.remove(id);
        m_visibleDirty = true;
        m_unsaved = true;
        // With the previous entry's acceptance, on disk before this one goes out.
        m_syncingId = id;
        persistProgress();
        tellProgress();
        bool check = m_mutations.at(i).descriptor.basedOn && !m_mutations.at(i).sendUnchecked;
        if (check) {
            const BasedOn &base = *m_mutations.at(i).descriptor.basedOn;
            check = base.version.isEmpty() || ownVersions.value(recordKey(base)) != base.version;
        }
        if (check) {
            if (!sender) {
                endStep(timing.steps.emplace_back());
                break;
            }
            pauseStep();
            QElapsedTimer checkClock;
            checkClock.start();
            const Check check = co_await checkBeforeSending(sender, id);
            const qint64 checkNs = checkClock.nsecsElapsed();
            if (!self)
                co_return;
            resumeStep();
            step.checkNs = checkNs;
            if (check == Check::Stop || epoch != m_ownerEpoch) {
                setStatus(id, kPending, std::nullopt, kProgress);
                endStep(timing.steps.emplace_back());
                break;
            }
            if (check == Check::Decided) {
                endStep(timing.steps.emplace_back());
                continue;
            }
            if (!sender) {
                endStep(timing.steps.emplace_back());
                break;
            }
        }
        // The entry may have moved while the record was read.
        const qsizetype sendAt = indexOf(id);
        if (sendAt < 0) {
            endStep(timing.steps.emplace_back());
            continue;
        }
        HeaderPairs headers;
        headers.append({kIdempotencyHeader, m_mutations.at(sendAt).idempotencyKey});
        ApiRequest request = requestFor(m_mutations.at(sendAt).descriptor, headers);
        if (!sender) {
            endStep(timing.steps.emplace_back());
            break;
        }
        pauseStep();
        QElapsedTimer requestClock;
        requestClock.start();
        const ApiResult result = co_await sender->request(std::move(request));
        const qint64 requestNs = requestClock.nsecsElapsed();
        if (!self)
            co_return;
        resumeStep();
        step.requestNs = requestNs - m_tellWhileWaitingNs;
        step.tellNs += m_tellWhileWaitingNs;
        step.totalNs += m_tellWhileWaitingNs;
        m_tellWhileWaitingNs = 0;
        if (epoch != m_ownerEpoch) {
            // The session that sent it ended meanwhile. An accepted write is done whoever is signed
            // in now; anything else waits for its owner, and nothing more is sent for them.
            const qsizetype at = indexOf(id);
            if (at >= 0 && result.ok()) {
                const QueuedMutation done = m_mutations.at(at);
                m_encoded.remove(id);
                m_mutations.removeAt(at);
                m_visibleDirty = true;
                m_unsaved = true;
                m_doneIds.append(id);
                m_syncingId.clear();
                tellAnswered(done, result.response());
                if (!self)
                    co_return;
            } else if (at >= 0) {
                m_mutations[at].status = kPending;
                m_visibleDirty = true;
                m_encoded.remove(id);
                m_unsaved = true;
            }
            endStep(timing.steps.emplace_back());
            break;
        }
        if (result.ok()) {
            const qsizetype at = indexOf(id);
            if (at >= 0) {
                const QueuedMutation done = m_mutations.at(at);
                rebaseAfter(done, result.response());
                if (done.descriptor.basedOn) {
                    keepAccepted(sender, *done.descriptor.basedOn, result.response());
                    const QString version =
                        replaycheck::found(*done.descriptor.basedOn, result.response().data).version;
                    if (!version.isEmpty())
                        ownVersions.insert(recordKey(*done.descriptor.basedOn), version);
                }
                m_encoded.remove(id);
                m_mutations.removeAt(at);
                m_visibleDirty = true;
                m_unsaved = true;
                m_doneIds.append(id);
                m_syncingId.clear();
                if (m_doneIds.size() >= kDoneMarksBeforeSave)
                    persist(kProgress); // clears the marks once the list holds them
                tellAnswered(done, result.response());
                if (!self)
                    co_return;
                tellProgress();
            }
            endStep(timing.steps.emplace_back());
            continue;
        }
        const ApiError &e = result.error();
        // An answer that is not the service's (a proxy's page, a Wi-Fi login) says nothing about
        // the write: it waits like one that got no answer.
        if (e.isNetworkFailure() || e.status() == 401 || isUnreadableAnswer(e)) {
            // Order is what the service must see, so nothing after this entry may overtake it.
            setStatus(id, kPending, std::nullopt, kProgress);
            endStep(timing.steps.emplace_back());
            break;
        }
        setStatus(id, kFailed, rejectionMessage(e), kProgress, Tell::Coalesced);
        if (const qsizetype at = indexOf(id); at >= 0) {
            const QueuedMutation refused = m_mutations.at(at);
            Q_EMIT replayRefused(refused);
            if (!self)
                co_return;
        }
        endStep(timing.steps.emplace_back());
    }
    beginStep();
    if (m_unsaved && persist(kProgress))
        persistProgress(); // the list could not be saved: the marks stand in for it
    // Read for the session that sent the writes only; the run ends once the offline copies of the
    // records it changed are what the service holds now.
    if (epoch != m_ownerEpoch)
        m_rereads.clear();
    QCoro::Task<void> reread = rereadAccepted(sender);
    co_await std::move(reread);
    if (!self)
        co_return;
    m_syncing = false;
    tellChanged();
    endStep(timing.finish);
    if (m_tracing && self) {
        timing.totalNs = runClock.nsecsElapsed();
        m_timing = std::move(timing);
        logTiming();
    }
}

bool MutationQueue::heldByConflict(qsizetype index) const
{
    const QueuedMutation &m = m_mutations.at(index);
    if (!m.descriptor.basedOn)
        return false;
    for (qsizetype j = 0; j < index; ++j) {
        const QueuedMutation &earlier = m_mutations.at(j);
        if (earlier.status == kConflict && sameRecord(earlier, m))
            return true;
    }
    return false;
}

QCoro::Task<MutationQueue::Check> MutationQueue::checkBeforeSending(QPointer<ApiClient> sender, QString id)
{
    QPointer<MutationQueue> self(this);
    qsizetype i = indexOf(id);
    if (i < 0)
        co_return Check::Decided;
    const BasedOn base = *m_mutations.at(i).descriptor.basedOn;
    ApiRequest read;
    read.url = base.readPath;
    read.method = u"GET"_s;
    // The record as the service holds it now, never the copy this computer kept.
    read.bypassCache = true;
    const ApiResult answer = co_await sender->request(std::move(read));
    if (!self)
        co_return Check::Stop;
    i = indexOf(id);
    if (i < 0)
        co_return Check::Decided; // discarded meanwhile
    replaycheck::Found now;
    if (!answer.ok()) {
        const ApiError &e = answer.error();
        if (e.isNetworkFailure() || e.status() == 401 || isUnreadableAnswer(e))
            co_return Check::Stop;
        if (e.status() != 404) {
            // The service would not show the record: the write is not sent, and says why.
            setStatus(id, kFailed, rejectionMessage(e), LocalStorage::Durability::Relaxed, Tell::Coalesced);
            if (const qsizetype at = indexOf(id); at >= 0) {
                const QueuedMutation refused = m_mutations.at(at);
                Q_EMIT replayRefused(refused);
                if (!self)
                    co_return Check::Stop;
            }
            co_return Check::Decided;
        }
        // Not there (any more): now.exists stays false.
    } else {
        now = replaycheck::found(base, answer.response().data);
    }
    if (replaycheck::compare(m_mutations.at(i).descriptor, now) == replaycheck::Verdict::Unchanged)
        co_return Check::Send;
    QueuedMutation &m = m_mutations[i];
    m.status = kConflict;
    m.errorMessage.reset();
    m.conflict = QueuedMutation::Theirs{now.exists, now.version, now.record,
                                        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)};
    m_encoded.remove(id);
    m_visibleDirty = true;
    // The user's decision waits on it: flushed like what the user did.
    commit(LocalStorage::Durability::Flushed, Tell::Coalesced);
    co_return Check::Decided;
}

// The service answers a register's save with the register, in the shape its read answers: that
// answer becomes the offline copy at once. Other records are read again (once each, at the end of
// a replay), since their writes answer with less than their reads.
void MutationQueue::keepAccepted(ApiClient *client, const BasedOn &base, const ApiResponse &response)
{
    if (!client || base.readPath.isEmpty())
        return;
    if (base.kind == replaycheck::kRegister && replaycheck::found(base, response.data).exists)
        client->keepOffline(base.readPath, response.data);
    else if (!m_rereads.contains(base.readPath))
        m_rereads.append(base.readPath);
}

QCoro::Task<void> MutationQueue::rereadAccepted(QPointer<ApiClient> client)
{
    QPointer<MutationQueue> self(this);
    const QStringList reads = std::exchange(m_rereads, {});
    for (const QString &read : reads) {
        if (!client)
            co_return;
        co_await client->rereadOffline(read);
        if (!self)
            co_return;
    }
}

void MutationQueue::rebaseAfter(const QueuedMutation &done, const ApiResponse &response)
{
    if (!done.descriptor.basedOn)
        return;
    const BasedOn &doneBase = *done.descriptor.basedOn;
    BasedOn after = doneBase;
    after.exists = true;
    // What the service answered, when it says; otherwise the rows tell at the next check.
    after.version = replaycheck::found(doneBase, response.data).version;
    after.rows = replaycheck::rowsAfter(done.descriptor);
    for (QueuedMutation &m : m_mutations) {
        if (m.localId == done.localId || !sameRecord(m, done))
            continue;
        if (m.status != kPending && m.status != kSyncing)
            continue;
        // Made on this computer after the accepted write, so based on it, not on what the service had.
        BasedOn rebased = after;
        rebased.kind = m.descriptor.basedOn->kind;
        rebased.fields = m.descriptor.basedOn->fields;
        m.descriptor.basedOn = rebased;
        m_encoded.remove(m.localId);
        m_visibleDirty = true;
        m_unsaved = true;
    }
}

void MutationQueue::resolveConflict(const QString &localId, ConflictChoice choice, const QJsonValue &merged)
{
    const qsizetype i = indexOf(localId);
    if (i < 0 || m_mutations.at(i).status != kConflict || !m_mutations.at(i).conflict)
        return;
    if (choice == ConflictChoice::KeepTheirs) {
        removeMutation(localId);
        return;
    }
    QueuedMutation &m = m_mutations[i];
    if (choice == ConflictChoice::Merge) {
        if (!merged.isObject())
            return;
        m.descriptor.payload = merged;
    }
    const QueuedMutation::Theirs theirs = *m.conflict;
    BasedOn &base = *m.descriptor.basedOn;
    const QJsonObject mine = replaycheck::mineRows(m.descriptor);
    // Now based on the copy the user saw: if it changes again before the write goes, it is asked again.
    base.exists = theirs.exists;
    base.version = theirs.version;
    base.rows = theirs.exists ? replaycheck::theirRows(base, theirs.record, mine) : QJsonObject();
    // Without a time, nothing could tell a later change: the user's word is taken as it is.
    m.sendUnchecked = theirs.exists && theirs.version.isEmpty();
    m.conflict.reset();
    m.status = kPending;
    m.errorMessage.reset();
    m_encoded.remove(localId);
    m_visibleDirty = true;
    commit();
}

void MutationQueue::logTiming() const
{
    ReplayStepTiming sum;
    for (const ReplayStepTiming &s : m_timing.steps) {
        sum.saveNs += s.saveNs;
        sum.tellNs += s.tellNs;
        sum.requestNs += s.requestNs;
        sum.totalNs += s.totalNs;
        sum.saves += s.saves;
        sum.flushedSaves += s.flushedSaves;
        sum.savedBytes += s.savedBytes;
    }
    const double n = qMax<qsizetype>(1, m_timing.steps.size());
    qInfo().noquote() << u"[mutationQueue] replay of %1 entries in %2 ms; per entry: request %3 ms, save %4 ms "
                         u"(%5 writes, %6 waited for the disk, %7 bytes), signals %8 ms, own work %9 ms"_s
                             .arg(m_timing.steps.size())
                             .arg(m_timing.totalNs / 1e6, 0, 'f', 1)
                             .arg(sum.requestNs / n / 1e6, 0, 'f', 3)
                             .arg(sum.saveNs / n / 1e6, 0, 'f', 3)
                             .arg(sum.saves / n, 0, 'f', 2)
                             .arg(sum.flushedSaves / n, 0, 'f', 2)
                             .arg(sum.savedBytes / n, 0, 'f', 0)
                             .arg(sum.tellNs / n / 1e6, 0, 'f', 3)
                             .arg((sum.totalNs - sum.saveNs - sum.tellNs) / n / 1e6, 0, 'f', 3);
}

bool MutationQueue::ownedNow(const QueuedMutation &m) const
{
    return m.ownerId.isEmpty() || m.ownerId == m_owner.id;
}

void MutationQueue::setOwner(const QueueOwner &owner)
{
    if (owner.id == m_owner.id && owner.email == m_owner.email && owner.name == m_owner.name)
        return;
    if (owner.id != m_owner.id)
        ++m_ownerEpoch;
    m_owner = owner;
    m_visibleDirty = true;
    Q_EMIT changed();
}

const QList<QueuedMutation> &MutationQueue::mutations() const
{
    // Rebuilt only after a change, so a reference taken from it stays good until the queue changes,
    // as a reference into the queue itself would.
    if (m_visibleDirty) {
        m_visible.clear();
        for (const QueuedMutation &m : m_mutations) {
            if (ownedNow(m))
                m_visible.append(m);
        }
        m_visibleDirty = false;
    }
    return m_visible;
}

QList<QueueOwner> MutationQueue::waitingOwners() const
{
    QList<QueueOwner> out;
    for (const QueuedMutation &m : m_mutations) {
        if (m.ownerId.isEmpty() || m.ownerId == m_owner.id)
            continue;
        const bool known = std::any_of(out.cbegin(), out.cend(), [&](const QueueOwner &o) { return o.id == m.ownerId; });
        if (!known)
            out.append(QueueOwner{m.ownerId, m.ownerEmail, m.ownerName});
    }
    return out;
}

int MutationQueue::waitingCountFor(const QString &ownerEmail) const
{
    int n = 0;
    for (const QueuedMutation &m : m_mutations) {
        if (!m.ownerId.isEmpty() && m.ownerId != m_owner.id
            && m.ownerEmail.compare(ownerEmail.trimmed(), Qt::CaseInsensitive) == 0)
            ++n;
    }
    return n;
}

int MutationQueue::getPendingCount(const std::optional<QString> &feature) const
{
    int n = 0;
    for (const QueuedMutation &m : m_mutations) {
        if (m.status == kFailed || m.status == kConflict || !ownedNow(m))
            continue;
        if (feature && m.descriptor.feature != *feature)
            continue;
        ++n;
    }
    return n;
}

void MutationQueue::retryMutation(const QString &localId)
{
    setStatus(localId, kPending, std::nullopt);
}

void MutationQueue::removeMutation(const QString &localId)
{
    const qsizetype i = indexOf(localId);
    if (i < 0)
        return;
    m_encoded.remove(localId);
    m_mutations.removeAt(i);
    m_visibleDirty = true;
    commit();
}

void MutationQueue::clearQueue()
{
    m_mutations.removeIf([this](const QueuedMutation &m) {
        if (!ownedNow(m))
            return false;
        m_encoded.remove(m.localId);
        return true;
    });
    m_visibleDirty = true;
    commit();
}

} // namespace korvex
