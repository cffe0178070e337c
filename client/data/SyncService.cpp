/*
 * Keeps the shared school context and the offline cache in step with the service while somebody is
 * signed in. A short timer probes the connection: when it returns, queued writes are pushed and a
 * full download pass follows, and while it lasts, waiting writes are pushed with a growing pause
 * if nothing moves. A longer timer repeats the download pass on its own. A pass refreshes the
 * store's records one after another and then fetches a list of paths chosen by role, in batches,
 * so that the API client caches them. The work runs in coroutines that may outlive this object or
 * the sign-in, so both are checked again after a wait before members are used or the store is
 * written.
 */
#include "SyncService.h"

#include "ApiClient.h"
#include "DataChanges.h"
#include "MutationQueue.h"
#include "NetworkMonitor.h"
#include "Roles.h"
#include "SchoolStore.h"
#include "SessionStore.h"

#include <QDebug>
#include <QSet>

#include <vector>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// The roles whose pass starts with the dashboard overview; the service refuses it to the others.
const QStringList &overviewRoles()
{
    // The same roles as Action::ReadOverview has in the role table; change both together. The list
    // is made on first use because it is built from globals of Roles.h, which must already exist
    // by then.
    static const QStringList list =
        roles::HEAD_ROLES + QStringList{roles::kAdminOfficer, roles::kExamOfficer, roles::kFinanceOfficer};
    return list;
}

// The API client marks an answer it took from the offline cache by this status text; a list
// carries no other mark.
bool answeredByService(const ApiResult &result)
{
    // A success counts unless it carries the cache's mark, and an error counts unless it is a
    // network failure: a refusal by the service still proves that it was reached.
    if (result.ok())
        return result.response().statusText != QLatin1String("OK (Offline Cache)");
    return !result.error().isNetworkFailure();
}

void logPassFailure(const QString &failure)
{
    qWarning().noquote() << u"[SyncService] Sync down encountered network/offline issue:"_s << failure;
}

OrderedRecord limit(int n)
{
    return {{u"limit"_s, n}};
}

// Each entry is a path, its parameters and the roles it is fetched for; std::nullopt means every
// role. Leaving a role out spares it requests made only to be refused or of no use to it.
QList<PrefetchEntry> buildPrefetchList()
{
    using namespace roles;
    const QStringList results = HEAD_ROLES + QStringList{kExamOfficer, kTeacher};
    const QStringList finance = HEAD_ROLES + QStringList{kFinanceOfficer};
    const QStringList inventory = MANAGEMENT_ROLES + QStringList{kFinanceOfficer};
    return {
        {u"/session"_s, limit(100), std::nullopt},
        {u"/term"_s, limit(100), std::nullopt},
        {u"/section"_s, limit(100), std::nullopt},
        {u"/class"_s, limit(200), std::nullopt},
        {u"/subject"_s, limit(200), std::nullopt},
        {u"/student"_s, limit(500), std::nullopt},
        {u"/subject-class/get"_s, limit(200), std::nullopt},
        {u"/notification"_s, limit(100), std::nullopt},
        {u"/complain/school"_s, {}, std::nullopt},
        {u"/school-settings"_s, {}, std::nullopt},
        {u"/exam-settings"_s, {}, std::nullopt},
        {u"/attendance/my-classes"_s, {}, QStringList{kTeacher}},
        {u"/staff"_s, limit(300), MANAGEMENT_ROLES},
        {u"/result/results"_s, limit(200), results},
        {u"/schoolfees"_s, limit(100), finance},
        {u"/payment/get-all-school-fees-transaction"_s, limit(200), finance},
        {u"/expenses"_s, limit(200), finance},
        {u"/inventory"_s, limit(500), inventory},
        {u"/calendar"_s, {}, std::nullopt},
    };
}

// Sends one request of the prefetch list; the API client caches what comes back.
QCoro::Task<bool> prefetchOne(QPointer<ApiClient> client, PrefetchEntry entry)
{
    // The client is held weakly because the request belongs to a coroutine that can outlive it.
    // The entry is taken by value for the same reason: it must live in the coroutine's own frame.
    if (!client)
        co_return false;
    RequestOptions options;
    options.params = entry.params;
    const ApiResult result = co_await client->get(entry.path, options);
    co_return answeredByService(result);
}

} // namespace

// Accepts classes listed directly, grouped under a "classes" array, or both mixed, and keeps their
// order: [{classes: [A, B]}, C] becomes [A, B, C]. A group with an empty array adds nothing.
QJsonArray flattenClasses(const QJsonArray &payload)
{
    QJsonArray flat;
    for (const QJsonValue &element : payload) {
        const QJsonValue inner = json::member(element, u"classes"_s);
        if (inner.isArray()) {
            for (const QJsonValue &cls : inner.toArray())
                flat.append(cls);
        } else {
            flat.append(element);
        }
    }
    return flat;
}

// Only sets the intervals and connects the timers; nothing runs until startSyncService.
SyncService::SyncService(Dependencies deps, int tickIntervalMs, int periodicIntervalMs, QObject *parent)
    : QObject(parent), m_deps(deps), m_changes(new DataChanges(deps.mutationQueue, deps.schoolStore, this))
{
    m_tickTimer.setInterval(tickIntervalMs);
    m_periodicTimer.setInterval(periodicIntervalMs);
    connect(&m_tickTimer, &QTimer::timeout, this, [this] { tick(); });
    connect(&m_periodicTimer, &QTimer::timeout, this, &SyncService::onPeriodic);
}

SyncService::~SyncService()
{
    stop();
}

// A repeated call changes nothing and returns another stopper for the same service. The stopper
// holds the service weakly, so calling it after the service is destroyed does nothing. The first
// tick runs at once instead of waiting a whole interval.
std::function<void()> SyncService::startSyncService()
{
    QPointer<SyncService> self(this);
    auto stopper = [self] {
        if (self)
            self->stop();
    };
    if (m_started)
        return stopper;
    m_started = true;
    if (m_deps.networkMonitor) {
        m_onlineSubscription = connect(m_deps.networkMonitor, &NetworkMonitor::online, this, [this] { tick(); });
        m_offlineSubscription = connect(m_deps.networkMonitor, &NetworkMonitor::offline, this, &SyncService::onOffline);
    }
    m_tickTimer.start();
    m_periodicTimer.start();
    tick();
    return stopper;
}

// May be called repeatedly, or before any start, since disconnecting an empty connection and
// stopping an idle timer have no effect. It prevents new ticks but does not cancel one already
// under way.
void SyncService::stop()
{
    disconnect(m_onlineSubscription);
    disconnect(m_offlineSubscription);
    m_tickTimer.stop();
    m_periodicTimer.stop();
    m_started = false;
}

bool SyncService::isSignedIn() const
{
    return m_deps.sessionStore && m_deps.sessionStore->isAuthenticated();
}

// Uses the plain client and a timeout of its own. No member is touched after the wait, so the
// coroutine needs no check that the service still exists.
QCoro::Task<bool> SyncService::probeConnectivity()
{
    if (!m_deps.plainClient)
        co_return false;
    RequestOptions options;
    options.timeoutMs = m_probeTimeoutMs;
    const QString path = kProbePath;
    const ApiResult result = co_await m_deps.plainClient->get(path, options);
    // Any answer of the service, an error status included, proves it can be reached; a page that is
    // not the service's (a Wi-Fi login in the way) does not.
    if (result.ok())
        co_return true;
    const ApiError &e = result.error();
    // An HTML page is ruled out only when the client could not read the answer; an error status
    // with a readable body still counts as online.
    const bool webPage = isUnreadableAnswer(e) && e.response &&
                         e.response->header(u"content-type"_s).contains(u"html"_s, Qt::CaseInsensitive);
    co_return !e.isNetworkFailure() && !webPage;
}

// The timer, the network monitor and the start can all ask for a tick, so a second one is dropped
// while the first waits. The flag is cleared only if the object still exists, and tickFinished is
// not emitted for a dropped tick.
QCoro::Task<void> SyncService::tick()
{
    if (m_tickRunning || !isSignedIn())
        co_return;
    m_tickRunning = true;
    QPointer<SyncService> self(this);
    co_await runTick();
    if (!self)
        co_return;
    m_tickRunning = false;
    Q_EMIT tickFinished();
}

QCoro::Task<void> SyncService::runTick()
{
    QPointer<SyncService> self(this);
    // Read before the probe, so that the tick acts on the change between what the store said at
    // its start and what the probe found.
    const bool storeSaidOffline = m_deps.schoolStore->isOfflineMode();
    // Without a network the operating system knows of, the probe would only wait for its timeout.
    const bool systemOnline = !m_deps.networkMonitor || m_deps.networkMonitor->isOnline();
    const bool online = systemOnline && co_await probeConnectivity();
    if (!self)
        co_return;
    // Three cases lead to work: offline to online runs the whole catch-up, online to offline only
    // sets the flag, and online throughout pushes what waits. Staying offline does nothing.
    if (online && storeSaidOffline) {
        co_await goOnline();
    } else if (!online && !storeSaidOffline) {
        m_deps.schoolStore->setOfflineMode(true);
    } else if (online && m_deps.mutationQueue && m_deps.mutationQueue->getPendingCount() > 0) {
        if (m_pushSkip > 0) {
            --m_pushSkip;
            co_return;
        }
        const PushResult pushed = co_await pushPendingChanges();
        if (!self)
            co_return;
        // A push is stuck when no write was accepted or failed and some still wait. The pause then
        // doubles from 1 up to the cap: after the first stuck push one tick is skipped, after the
        // second two, and so on. Any progress sets it back to 0, so the next tick may push again.
        const bool stuck = pushed.success == 0 && pushed.failed == 0 && m_deps.mutationQueue &&
                           m_deps.mutationQueue->getPendingCount() > 0;
        m_pushBackoff = stuck ? qMin(qMax(1, m_pushBackoff * 2), kMaxPushBackoffTicks) : 0;
        m_pushSkip = m_pushBackoff;
    }
}

// The system's report is taken at once, without a probe. Going back online is left to a tick,
// which must first reach the service.
void SyncService::onOffline()
{
    if (m_deps.schoolStore)
        m_deps.schoolStore->setOfflineMode(true);
}

void SyncService::onPeriodic()
{
    if (m_deps.schoolStore && !m_deps.schoolStore->isOfflineMode() && isSignedIn())
        syncDown();
}

// The flag is cleared first, then the writes are sent, and only then is the school read, so that
// the pass fetches the state after the push and not the one before it.
QCoro::Task<void> SyncService::goOnline()
{
    QPointer<SyncService> self(this);
    // The connection came back: what waits is tried at once, whatever the last push met.
    m_pushBackoff = 0;
    m_pushSkip = 0;
    m_deps.schoolStore->setOfflineMode(false);
    co_await pushPendingChanges();
    if (!self)
        co_return;
    co_await syncDown();
}

QCoro::Task<PushResult> SyncService::pushPendingChanges()
{
    PushResult result;
    QPointer<MutationQueue> queue = m_deps.mutationQueue;
    if (!queue)
        co_return result;
    // The queue reports no outcome here, so it is worked out by comparing ids before and after.
    // Writes that had already failed are left out, or they would be counted again at each push.
    QSet<QString> waiting;
    for (const QueuedMutation &m : queue->mutations()) {
        if (m.status != MutationQueue::kFailed)
            waiting.insert(m.localId);
    }
    co_await queue->processQueue(m_deps.apiClient);
    if (!queue)
        co_return result;
    QSet<QString> remaining;
    for (const QueuedMutation &m : queue->mutations()) {
        remaining.insert(m.localId);
        if (waiting.contains(m.localId) && m.status == MutationQueue::kFailed)
            ++result.failed;
    }
    // A write gone from the queue counts as a success. With a, b and c waiting, if a is gone, b is
    // marked failed and c still waits, the result is one success and one failure, and c is in
    // neither count.
    for (const QString &id : std::as_const(waiting)) {
        if (!remaining.contains(id))
            ++result.success;
    }
    co_return result;
}

QCoro::Task<bool> SyncService::syncDown()
{
    QPointer<SyncService> self(this);
    // Passes may overlap, for example a periodic one and one begun by goOnline. The counter makes
    // syncingChanged fire only when the first begins and the last ends, while syncDownFinished
    // fires for each pass.
    if (++m_passes == 1)
        Q_EMIT syncingChanged(true);
    const bool finished = co_await runSyncDown();
    if (!self)
        co_return finished;
    if (--m_passes == 0)
        Q_EMIT syncingChanged(false);
    Q_EMIT syncDownFinished(finished);
    co_return finished;
}

QCoro::Task<bool> SyncService::runSyncDown()
{
    // Answers true only for a pass that ran to its end and reached the service at least once. The
    // user is copied before the first wait because the session's state can change during it.
    if (!isSignedIn() || !m_deps.sessionStore->state().user)
        co_return false;
    const QJsonObject user = *m_deps.sessionStore->state().user;
    // A user who must first change the password gets no download pass.
    if (user.value(u"passwordUpdateRequired"_s).toBool(false))
        co_return false;
    const QString role = roles::roleOf(user);
    const QString userId = currentUserId();
    QPointer<SyncService> self(this);
    bool reached = false;

    // The overview alone can end the pass: if it fails, the remaining requests are not tried. The
    // later steps merely report whether the service answered.
    if (roles::isOneOf(role, overviewRoles())) {
        const std::optional<bool> overview = co_await refreshOverview(userId);
        if (!self || !overview)
            co_return false;
        reached = *overview || reached;
    }
    // In this and the following steps the co_await must stay left of the ||. With reached on the
    // left, the request would be skipped as soon as an earlier one had succeeded.
    if (roles::isOneOf(role, roles::HEAD_ROLES))
        reached = co_await refreshSchool(userId) || reached;
    if (!self || !stillSignedInAs(userId))
        co_return false;
    reached = co_await refreshAcademicPeriod(userId) || reached;
    if (!self || !stillSignedInAs(userId))
        co_return false;
    reached = co_await refreshClasses(userId) || reached;
    if (!self || !stillSignedInAs(userId))
        co_return false;
    reached = co_await prefetchBatches(prefetchListFor(role), userId) || reached;
    if (!self || !stillSignedInAs(userId))
        co_return false;

    // Every answer came from the offline cache: the school was not reached, so this pass must not
    // present itself as a fresh sync.
    if (!reached) {
        logPassFailure(u"no request reached the service"_s);
        co_return false;
    }
    m_deps.schoolStore->setLastSyncTime(formatSyncTime(QTime::currentTime()));
    // Names the paths of the pass for whoever shows them. The first four are named for every role,
    // also those for which the overview or the school was not requested.
    QStringList refreshed{u"/schools/dashboard/overview"_s, u"/schools/director/school"_s,
                          u"/staff/last-term-session"_s, u"/class"_s};
    for (const PrefetchEntry &entry : prefetchListFor(role))
        refreshed.append(entry.path);
    m_changes->tellSyncedDown(refreshed);
    co_return true;
}

QString SyncService::currentUserId() const
{
    if (!m_deps.sessionStore || !m_deps.sessionStore->state().user)
        return {};
    return json::toText(m_deps.sessionStore->state().user->value(u"_id"_s));
}

bool SyncService::stillSignedInAs(const QString &userId) const
{
    // A pass that outlives its sign-in must not write one user's school into the next session.
    return isSignedIn() && m_deps.sessionStore->state().user && currentUserId() == userId;
}

// Has three outcomes: no value ends the pass, because the request failed or the user changed; true
// means the service answered; false means the data came from the cache.
QCoro::Task<std::optional<bool>> SyncService::refreshOverview(QString userId)
{
    QPointer<SyncService> self(this);
    const QString path = u"/schools/dashboard/overview"_s;
    const RequestOptions options;
    const ApiResult result = co_await m_deps.apiClient->get(path, options);
    if (!self || !stillSignedInAs(userId))
        co_return std::nullopt;
    if (!result.ok()) {
        logPassFailure(result.error().message);
        co_return std::nullopt;
    }
    const QJsonValue body = result.response().data;
    // The overview comes either under "data" or as the body itself, recognised by its "summary". A
    // "data" that is present but not an object leaves the stored overview as it was.
    const QJsonValue data = json::member(body, u"data"_s);
    if (json::present(data)) {
        if (data.isObject())
            m_deps.schoolStore->setDashboardOverview(data.toObject());
    } else if (json::present(json::member(body, u"summary"_s))) {
        m_deps.schoolStore->setDashboardOverview(body.toObject());
    }
    co_return answeredByService(result);
}

QCoro::Task<bool> SyncService::refreshSchool(QString userId)
{
    QPointer<SyncService> self(this);
    const QString path = u"/schools/director/school"_s;
    const RequestOptions options;
    const ApiResult result = co_await m_deps.apiClient->get(path, options);
    if (!self || !stillSignedInAs(userId))
        co_return false;
    // An answer from the cache is stored too; it just does not count as having reached the
    // service. An error leaves the stored school alone.
    if (result.ok()) {
        const QJsonValue school = json::payload(result.response().data);
        if (school.isObject())
            m_deps.schoolStore->setSchool(school);
    }
    co_return answeredByService(result);
}

QCoro::Task<bool> SyncService::refreshAcademicPeriod(QString userId)
{
    QPointer<SyncService> self(this);
    const QString path = u"/staff/last-term-session"_s;
    const RequestOptions options;
    const ApiResult result = co_await m_deps.apiClient->get(path, options);
    if (!self || !stillSignedInAs(userId))
        co_return false;
    if (result.ok()) {
        const QJsonValue period = json::payload(result.response().data);
        const QJsonValue session = json::member(period, u"session"_s);
        const QJsonValue term = json::member(period, u"term"_s);
        // Session and term are set together or not at all, so that the store never pairs a new
        // session with an old term.
        if (json::present(session) && json::present(term))
            m_deps.schoolStore->setAcademicPeriod(json::toText(session), json::toText(term));
    }
    co_return answeredByService(result);
}

QCoro::Task<bool> SyncService::refreshClasses(QString userId)
{
    QPointer<SyncService> self(this);
    const QString path = u"/class"_s;
    RequestOptions options;
    options.params = limit(200);
    const ApiResult result = co_await m_deps.apiClient->get(path, options);
    if (!self || !stillSignedInAs(userId))
        co_return false;
    if (result.ok()) {
        const QJsonValue payload = json::payload(result.response().data);
        // A payload that is not an array, or one without classes, leaves the stored classes as
        // they are.
        const QJsonArray flat = payload.isArray() ? flattenClasses(payload.toArray()) : QJsonArray();
        if (!flat.isEmpty())
            m_deps.schoolStore->setClasses(flat);
    }
    co_return answeredByService(result);
}

// Passes no user, so the batches run on without the check that the same person is still signed in.
QCoro::Task<void> SyncService::prefetchLists(QString role)
{
    co_await prefetchBatches(prefetchListFor(role), std::nullopt);
}

// With a batch size of 5, for instance, 12 entries would go out as 5, 5 and 2. The checks stand
// before each batch, so a sign-out during one lets it finish but starts no further one. An empty
// list gives false.
QCoro::Task<bool> SyncService::prefetchBatches(QList<PrefetchEntry> entries, std::optional<QString> userId)
{
    QPointer<SyncService> self(this);
    QPointer<ApiClient> client = m_deps.apiClient;
    bool reached = false;
    for (qsizetype start = 0; start < entries.size(); start += kPrefetchBatchSize) {
        if (!self || (userId && !stillSignedInAs(*userId)))
            break;
        // Every request of the batch is under way before the first is awaited; the next batch
        // waits for all of them, answered or failed.
        std::vector<QCoro::Task<bool>> batch;
        const qsizetype end = std::min<qsizetype>(start + kPrefetchBatchSize, entries.size());
        // A QCoro task starts running when it is created, so filling the vector already sends the
        // requests; the loop below only collects their results.
        for (qsizetype i = start; i < end; ++i)
            batch.push_back(prefetchOne(client, entries.at(i)));
        for (QCoro::Task<bool> &request : batch)
            reached = co_await request || reached;
    }
    co_return reached;
}

const QList<PrefetchEntry> &SyncService::prefetchList()
{
    static const QList<PrefetchEntry> list = buildPrefetchList();
    return list;
}

// Keeps the order of the full list. A teacher gets the 12 entries open to every role plus
// "/attendance/my-classes" and "/result/results", 14 in all; a role unknown to the list gets just
// the 12.
QList<PrefetchEntry> SyncService::prefetchListFor(const QString &role)
{
    const QString lowered = role.toLower();
    QList<PrefetchEntry> kept;
    for (const PrefetchEntry &entry : prefetchList()) {
        if (!entry.roles || entry.roles->contains(lowered))
            kept.append(entry);
    }
    return kept;
}

QString SyncService::formatSyncTime(const QTime &time, const QLocale &locale)
{
    // The locale's short time format, with hours widened to two digits and seconds, fractions and
    // time zones left out: "h:mm AP" gives "09:05 AM", "HH:mm:ss" gives "09:05".
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // Quoted text is literal and is copied along with its quotes, so the h in "H'h'mm" is not
        // widened: the format becomes "HH'h'mm" and gives "09h05".
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        // Takes a run of the same letter as one field, so that "h" and "hh" both become "hh".
        qsizetype j = i;
        while (j < format.size() && format.at(j) == c)
            ++j;
        if (quoted) {
            out += format.mid(i, j - i);
        } else if (c == u'h' || c == u'H') {
            out += QString(2, c);
        } else if (c == u's' || c == u'z' || c == u't') {
            // Removes the separator that led to the dropped field: "HH:mm:" loses its last colon
            // when "ss" is met. In "h:mm:ss AP" the blank before AP comes later and is kept.
            while (!out.isEmpty() && (out.back() == u':' || out.back() == u'.' || out.back() == u' '))
                out.chop(1);
        } else {
            out += format.mid(i, j - i);
        }
        i = j;
    }
    return locale.toString(time, out.trimmed());
}

// Where development overrides are compiled in, a positive whole number in the environment variable
// replaces the default. Zero, a negative number or other text is ignored.
int SyncService::configuredTickIntervalMs()
{
#if KORVEX_DEV_OVERRIDES
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KORVEX_SYNC_TICK_MS", &ok);
    if (ok && ms > 0)
        return ms;
#endif
    return kTickIntervalMs;
}

} // namespace korvex
