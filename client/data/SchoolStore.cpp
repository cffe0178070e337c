/*
 * Keeps the school's data in one in-memory state and mirrors it to local storage as a JSON
 * envelope of `state` and `version`. The constructor restores the saved copy; the setters change
 * m_state and then call commit, which writes or schedules a write and emits changed. Deferred
 * writes share m_writePending, so several changes in one turn of the event loop end in one write,
 * and the destructor writes what is still waiting. The fetches await the API client and check
 * after each wait that the store still exists before touching it.
 */
#include "SchoolStore.h"

#include "ApiClient.h"
#include "Json.h"
#include "LocalStorage.h"
#include "NetworkMonitor.h"

#include <QDebug>
#include <QJsonDocument>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QJsonValue optionalText(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Reverses optionalText: null comes back as nullopt, while an empty string stays a present value.
std::optional<QString> textOrNull(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

} // namespace

// Holds zero counts and empty lists, not an empty object, so that a reader of these keys gets
// numbers and arrays without testing for missing ones.
QJsonObject SchoolStore::initialOverview()
{
    QJsonObject summary;
    for (const QString &k : {u"totalStudents"_s, u"activeStudents"_s, u"totalStaffs"_s, u"activeStaffs"_s,
                             u"totalFeesGenerated"_s, u"totalExpenses"_s})
        summary.insert(k, 0);
    QJsonObject analytics;
    for (const QString &k : {u"classDistribution"_s, u"genderDistribution"_s, u"feesByTerm"_s, u"expensesByTerm"_s,
                             u"topStudentsByTerm"_s})
        analytics.insert(k, QJsonArray());
    QJsonObject overview;
    overview.insert(u"summary"_s, summary);
    overview.insert(u"analytics"_s, analytics);
    return overview;
}

int SchoolStore::clampNoOfCa(const QJsonValue &value)
{
    // Only a value that reads as exactly 3 gives 3; 2, 4, 2.9 or a missing setting give 2. The
    // setter, restore and fetchSettings pass through here, so they store no other number.
    return json::toNumber(value) == 3.0 ? 3 : 2;
}

// The keys must match those restore reads: a field added on one side only does not survive a
// restart.
QJsonObject SchoolStore::State::toJson() const
{
    QJsonObject o;
    o.insert(u"school"_s, school);
    o.insert(u"dashboardOverview"_s, dashboardOverview);
    o.insert(u"currentSession"_s, optionalText(currentSession));
    o.insert(u"currentTerm"_s, optionalText(currentTerm));
    o.insert(u"classes"_s, classes);
    o.insert(u"lastSyncTime"_s, optionalText(lastSyncTime));
    o.insert(u"isOfflineMode"_s, isOfflineMode);
    o.insert(u"noOfCa"_s, noOfCa);
    o.insert(u"schoolSettings"_s, schoolSettings);
    o.insert(u"examSettings"_s, examSettings);
    o.insert(u"isDashboardLoading"_s, isDashboardLoading);
    o.insert(u"dashboardLoadError"_s, optionalText(dashboardLoadError));
    o.insert(u"ownerId"_s, ownerId);
    return o;
}

SchoolStore::SchoolStore(LocalStorage *localStorage, NetworkMonitor *monitor, ApiClient *client, QObject *parent)
    : QObject(parent), m_localStorage(localStorage), m_client(client)
{
    // Without a monitor the system counts as online.
    restore(monitor && !monitor->isOnline());
}

void SchoolStore::restore(bool systemOffline)
{
    // Set before the early returns, so it holds when there is no usable saved copy; a saved
    // isOfflineMode replaces it further down.
    m_state.isOfflineMode = systemOffline;
    if (!m_localStorage)
        return;
    const std::optional<QString> text = m_localStorage->getItem(kStorageKey);
    if (!text)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    // Text that does not parse gives a document that is no object, so it ends here too and the
    // initial state stays. The 0 must match the version that write puts in the envelope.
    if (!doc.isObject() || doc.object().value(u"version"_s) != QJsonValue(0))
        return;
    const QJsonObject saved = doc.object().value(u"state"_s).toObject();
    // Each saved field replaces its initial value whole; nested records are not merged.
    auto has = [&saved](const QString &k) { return saved.contains(k); };
    if (has(u"school"_s))
        m_state.school = saved.value(u"school"_s);
    // A saved overview of another type is ignored and the initial one kept, whereas classes of
    // another type become an empty list.
    if (has(u"dashboardOverview"_s) && saved.value(u"dashboardOverview"_s).isObject())
        m_state.dashboardOverview = saved.value(u"dashboardOverview"_s).toObject();
    if (has(u"currentSession"_s))
        m_state.currentSession = textOrNull(saved.value(u"currentSession"_s));
    if (has(u"currentTerm"_s))
        m_state.currentTerm = textOrNull(saved.value(u"currentTerm"_s));
    if (has(u"classes"_s))
        m_state.classes = saved.value(u"classes"_s).toArray();
    if (has(u"lastSyncTime"_s))
        m_state.lastSyncTime = textOrNull(saved.value(u"lastSyncTime"_s));
    if (has(u"isOfflineMode"_s))
        m_state.isOfflineMode = saved.value(u"isOfflineMode"_s).toBool();
    if (has(u"noOfCa"_s))
        m_state.noOfCa = clampNoOfCa(saved.value(u"noOfCa"_s));
    if (has(u"schoolSettings"_s))
        m_state.schoolSettings = saved.value(u"schoolSettings"_s);
    if (has(u"examSettings"_s))
        m_state.examSettings = saved.value(u"examSettings"_s);
    if (has(u"isDashboardLoading"_s))
        m_state.isDashboardLoading = saved.value(u"isDashboardLoading"_s).toBool();
    if (has(u"dashboardLoadError"_s))
        m_state.dashboardLoadError = textOrNull(saved.value(u"dashboardLoadError"_s));
    // A copy without an owner gets an empty id, so the first claimFor with a real id discards its
    // data.
    m_state.ownerId = saved.value(u"ownerId"_s).toString();
}

SchoolStore::~SchoolStore()
{
    // Qt drops queued calls to a destroyed object, so a deferred write would be lost without this.
    flushPersistence();
}

// Call it after changing m_state. Three deferred commits in one turn emit changed three times but
// write once, with the state as it stands when the queued call runs.
void SchoolStore::commit(Persist when)
{
    if (m_localStorage) {
        if (when == Persist::Now) {
            write(true);
        } else if (!m_writePending) {
            m_writePending = true;
            QMetaObject::invokeMethod(this, [this] {
                // Tested again because a durable write or removePersisted may have cleared the
                // flag since the call was queued.
                if (m_writePending)
                    write(false);
            }, Qt::QueuedConnection);
        }
    }
    Q_EMIT changed();
}

void SchoolStore::write(bool durable)
{
    // The whole state is written, so this also covers a deferred change; clearing the flag turns
    // its queued call into a no-op.
    m_writePending = false;
    if (!m_localStorage)
        return;
    QJsonObject envelope;
    envelope.insert(u"state"_s, m_state.toJson());
    envelope.insert(u"version"_s, 0);
    m_localStorage->setItem(kStorageKey, QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact)),
                            durable ? LocalStorage::Durability::Flushed : LocalStorage::Durability::Relaxed);
}

void SchoolStore::flushPersistence()
{
    if (m_writePending)
        write(true);
}

// The state in memory stays as it is, so a later commit creates the stored copy again.
void SchoolStore::removePersisted()
{
    // A change waiting for its turn belongs to the session that ended: it must not bring the copy back.
    m_writePending = false;
    if (m_localStorage)
        m_localStorage->removeItem(kStorageKey);
}

void SchoolStore::claimFor(const QString &userId)
{
    if (m_state.ownerId == userId)
        return;
    State fresh;
    // Offline mode describes the connection, not the user, so it outlives the change of owner; the
    // rest returns to initial values.
    fresh.isOfflineMode = m_state.isOfflineMode;
    fresh.ownerId = userId;
    m_state = fresh;
    commit();
}

void SchoolStore::setSchool(const QJsonValue &school)
{
    m_state.school = school;
    commit();
}

void SchoolStore::setDashboardOverview(const QJsonObject &overview)
{
    m_state.dashboardOverview = overview;
    commit();
}

void SchoolStore::setAcademicPeriod(const std::optional<QString> &session, const std::optional<QString> &term)
{
    // Both fields change before the single commit, so no listener sees the new session with the
    // old term.
    m_state.currentSession = session;
    m_state.currentTerm = term;
    commit(Persist::Now);
}

void SchoolStore::setClasses(const QJsonArray &classes)
{
    m_state.classes = classes;
    commit();
}

void SchoolStore::setLastSyncTime(const QString &time)
{
    m_state.lastSyncTime = time;
    commit();
}

void SchoolStore::setOfflineMode(bool offline)
{
    // An unchanged mode causes neither a write nor a signal. On a change, listeners get changed
    // before offlineModeChanged.
    if (m_state.isOfflineMode == offline)
        return;
    m_state.isOfflineMode = offline;
    commit();
    Q_EMIT offlineModeChanged(offline);
}

void SchoolStore::setNoOfCa(const QJsonValue &value)
{
    m_state.noOfCa = clampNoOfCa(value);
    commit();
}

void SchoolStore::incrementStudentCount(bool countAsActive)
{
    // This is a copy: the new counts take effect only when it is inserted back below. The other
    // summary keys are kept.
    QJsonObject summary = m_state.dashboardOverview.value(u"summary"_s).toObject();
    summary.insert(u"totalStudents"_s, json::toNumber(summary.value(u"totalStudents"_s)) + 1);
    if (countAsActive)
        summary.insert(u"activeStudents"_s, json::toNumber(summary.value(u"activeStudents"_s)) + 1);
    m_state.dashboardOverview.insert(u"summary"_s, summary);
    commit();
}

// Answers the count from /school-settings when that has a payload, otherwise the one held at the
// start. /exam-settings is asked both after a failure and after an empty answer, and fills
// examSettings without changing the count.
QCoro::Task<int> SchoolStore::fetchSettings()
{
    int n = m_state.noOfCa;
    if (!m_client)
        co_return n;
    // The store can be destroyed during a wait. The coroutine's locals outlive it, so n can still
    // be returned, but members must not be touched until self is checked.
    QPointer<SchoolStore> self(this);
    QPointer<ApiClient> client = m_client;
    const ApiResult settings = co_await client->get(u"/school-settings"_s);
    if (!self)
        co_return n;
    if (settings.ok()) {
        const QJsonValue payload = json::payload(settings.response().data);
        if (json::truthy(payload)) {
            n = clampNoOfCa(json::member(payload, u"noOfCa"_s));
            m_state.schoolSettings = payload;
            m_state.noOfCa = n;
            commit();
            qInfo().noquote() << u"[schoolStore] Loaded school settings: noOfCa = %1"_s.arg(n);
            co_return n;
        }
    } else {
        qWarning().noquote() << "[schoolStore] Could not load /school-settings, trying /exam-settings:"
                             << settings.error().message;
    }
    // The client may have gone during the first wait, independently of the store.
    if (!client)
        co_return n;
    const ApiResult exam = co_await client->get(u"/exam-settings"_s);
    if (!self)
        co_return n;
    if (exam.ok()) {
        const QJsonValue payload = json::payload(exam.response().data);
        if (json::truthy(payload)) {
            // A single record is wrapped, so examSettings is an array after a fetch in either
            // case.
            QJsonArray list;
            if (payload.isArray())
                list = payload.toArray();
            else
                list.append(payload);
            m_state.examSettings = list;
            commit();
        }
    } else {
        qWarning().noquote() << "[schoolStore] Could not load /exam-settings:" << exam.error().message;
    }
    co_return n;
}

// Announces the loading state before the request and the outcome after it. A failure records a
// message and keeps the earlier overview on screen data.
QCoro::Task<void> SchoolStore::fetchDashboardOverview()
{
    m_state.isDashboardLoading = true;
    m_state.dashboardLoadError.reset();
    commit();
    if (!m_client) {
        m_state.isDashboardLoading = false;
        commit();
        co_return;
    }
    QPointer<SchoolStore> self(this);
    const ApiResult result = co_await m_client->get(u"/schools/dashboard/overview"_s);
    if (!self)
        co_return;
    if (result.ok()) {
        const QJsonValue data = json::member(result.response().data, u"data"_s);
        // A successful answer whose `data` is not an object leaves the overview as it was and sets
        // no error.
        if (data.isObject())
            m_state.dashboardOverview = data.toObject();
    } else {
        const ApiError &e = result.error();
        // The service's own message comes first, then the client's, then a fixed sentence, so a
        // failure does not leave the error text empty.
        QString message = e.serviceMessage();
        if (message.isEmpty())
            message = e.message;
        if (message.isEmpty())
            message = u"Failed to load dashboard overview."_s;
        m_state.dashboardLoadError = message;
    }
    // Cleared in the same commit as the result, so listeners see the end of loading together with
    // the new data or error.
    m_state.isDashboardLoading = false;
    commit();
}

} // namespace korvex
