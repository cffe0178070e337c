/*
 * Runs the life cycle of a session: restoring a saved one, signing in, replacing tokens and
 * signing out. Changes to the state go through update, which also advances the session serial,
 * tells the mutation queue who owns new writes and emits changed. The longer operations are
 * coroutines, so the store may be destroyed or another sign-in attempt may begin while they wait;
 * they hold a QPointer to the store, and login also compares its attempt number. Sign-in saves the
 * secrets before it announces the session, while sign-out ends the session in memory before it
 * removes them.
 */
#include "SessionStore.h"

#include "ApiClient.h"
#include "Json.h"
#include "MutationQueue.h"
#include "OfflineCache.h"
#include "Roles.h"
#include "SchoolStore.h"
#include "SecureStorage.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// The text form of the staff record in secure storage; initAuth parses it back and accepts only a
// JSON object.
QString jsonText(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString textOf(const QJsonValue &v)
{
    return v.isString() ? v.toString() : json::toText(v);
}

// A login answer the client refuses itself: it is worded like a refusal by the service, so every
// caller shows the sign-in failure sentence rather than an offline notice.
ApiError refusedLogin(const ApiResponse &answer)
{
    ApiError e;
    e.message = SessionStore::kLoginFailed;
    e.code = u"ERR_BAD_RESPONSE"_s;
    e.config = answer.config;
    // The copy keeps the rest of the service's answer; only its body is replaced by the sign-in
    // failure sentence.
    ApiResponse response = answer;
    QJsonObject body;
    body.insert(u"message"_s, SessionStore::kLoginFailed);
    response.data = body;
    e.response = response;
    return e;
}

// The first column count the sign-in answer carries, in the order the service has used over time.
QJsonValue resolveNoOfCa(const QJsonObject &payload, const QJsonObject &profile)
{
    // The order decides when several are given: with 3 in the profile itself and 2 under
    // examSettings, and nothing at the top of the payload, the result is 3.
    return json::firstPresent({
        payload.value(u"noOfCa"_s),
        profile.value(u"noOfCa"_s),
        json::member(profile.value(u"schoolSettings"_s), u"noOfCa"_s),
        json::member(payload.value(u"schoolSettings"_s), u"noOfCa"_s),
        json::member(payload.value(u"examSettings"_s), u"noOfCa"_s),
    });
}

} // namespace

// The dependencies are plain pointers that the store does not own. Each may be null, and the
// methods test them before use.
SessionStore::SessionStore(Dependencies deps, QObject *parent) : QObject(parent), m_deps(deps)
{
}

// The change runs before this returns, so callers may pass lambdas that capture their locals by
// reference. State must not be changed around this method, or the serial, the queue's owner and
// the listeners would fall behind.
void SessionStore::update(const std::function<void(State &)> &change)
{
    change(m_state);
    // Identity is id and email together, and empty while nobody is signed in. New tokens or an
    // edited profile with the same id and email therefore leave the serial alone, while a sign-out
    // advances it, and a later sign-in of the same user advances it again.
    const QString who = m_state.isAuthenticated && m_state.user
                            ? textOf(m_state.user->value(u"_id"_s)) + u'|' + textOf(m_state.user->value(u"email"_s))
                            : QString();
    if (who != m_sessionUser) {
        m_sessionUser = who;
        ++m_sessionSerial;
    }
    // Writes made from now on belong to whoever is signed in, and only theirs are replayed.
    if (m_deps.mutationQueue) {
        // Stays blank while nobody is signed in, so the queue is told that as well.
        QueueOwner owner;
        if (m_state.isAuthenticated && m_state.user) {
            owner.id = textOf(m_state.user->value(u"_id"_s));
            // A profile without a usable id is known to the queue by its email instead.
            if (owner.id.isEmpty() || owner.id == u"undefined"_s)
                owner.id = textOf(m_state.user->value(u"email"_s));
            owner.email = textOf(m_state.user->value(u"email"_s));
            owner.name = m_state.user->value(u"name"_s).toString();
        }
        m_deps.mutationQueue->setOwner(owner);
    }
    Q_EMIT changed();
}

void SessionStore::clearError()
{
    update([](State &s) { s.error.reset(); });
}

bool SessionStore::hasFeature(const QString &feature) const
{
    if (!m_state.user)
        return false;
    // A missing or malformed list becomes an empty array, so the answer is then false.
    const QJsonArray features = m_state.user->value(u"features"_s).toArray();
    for (const QJsonValue &f : features) {
        if (f.isString() && f.toString() == feature)
            return true;
    }
    return false;
}

bool SessionStore::hasRole(const QStringList &roles) const
{
    if (!m_state.user || roles.isEmpty())
        return false;
    // Only the requested roles are lower-cased here, so the comparison relies on roleOf giving
    // lower case.
    const QString mine = roles::roleOf(*m_state.user);
    for (const QString &r : roles) {
        if (r.toLower() == mine)
            return true;
    }
    return false;
}

// Tries the name, then the joined name parts, then the email, and ends with a fixed text, so the
// result is never empty.
QString SessionStore::composeName(const QJsonObject &profile)
{
    const QString name = textOf(profile.value(u"name"_s));
    // A name that is not a string, such as a number, is passed over even though it has a text
    // form.
    if (profile.value(u"name"_s).isString() && !name.isEmpty())
        return name;
    auto part = [&profile](const QString &k) {
        const QJsonValue v = profile.value(k);
        return json::present(v) ? textOf(v) : QString();
    };
    // Absent parts count as empty text, so a profile with none of them leaves only the two joining
    // spaces, which trimming removes, and the email is tried next.
    const QString composed = (part(u"firstName"_s) + u' ' + part(u"otherName"_s) + u' ' + part(u"surname"_s)).trimmed();
    if (!composed.isEmpty())
        return composed;
    const QString email = part(u"email"_s);
    if (!email.isEmpty())
        return email;
    return u"Staff Member"_s;
}

// Built without any request. It already holds the name and the features list, so demoLogin can use
// it as the user record without the steps login applies to a service's profile.
QJsonObject SessionStore::demoProfile()
{
    QJsonObject school;
    school.insert(u"_id"_s, u"school-101"_s);
    school.insert(u"schoolName"_s, u"Korvex Demonstration Academy"_s);
    school.insert(u"email"_s, u"office@demo-academy.korvex.example"_s);
    school.insert(u"address"_s, u"14 Unity Crescent, Ikeja, Lagos"_s);
    QJsonObject profile;
    profile.insert(u"_id"_s, u"director-demo-1"_s);
    profile.insert(u"staffType"_s, roles::kDirector);
    profile.insert(u"name"_s, u"Dr. Amaka Obi-Nwosu"_s);
    profile.insert(u"email"_s, u"director@demo-academy.korvex.example"_s);
    profile.insert(u"school"_s, school);
    profile.insert(u"features"_s, QJsonArray{u"students"_s, u"fees"_s, u"results"_s, u"timetable"_s, u"expenses"_s,
                                             u"branches"_s, u"settings"_s});
    return profile;
}

std::unique_ptr<SessionStore::SavedSessionReads> SessionStore::readSavedSession()
{
    SecureStorage *secure = m_deps.secureStorage;
    // Null means there is nothing to read from; initAuth then finds no session and still becomes
    // ready.
    if (!secure)
        return nullptr;
    // The three reads run side by side; each task begins at once.
    return std::make_unique<SavedSessionReads>(
        SavedSessionReads{secure->get(kAccessTokenKey), secure->get(kRefreshTokenKey), secure->get(kStaffMemberKey)});
}

void SessionStore::prefetchSavedSession()
{
    // Does nothing while earlier answers wait to be collected, or once initAuth has finished and
    // nobody would collect them.
    if (!m_savedReads && !m_state.isAuthReady)
        m_savedReads = readSavedSession();
}

QCoro::Task<void> SessionStore::initAuth()
{
    QPointer<SessionStore> self(this);
    std::optional<QString> access, refresh, profileText;
    // Moving the prefetched reads into a local empties the member, so they are used once, and
    // keeps the tasks alive across the awaits even if the store is destroyed.
    if (std::unique_ptr<SavedSessionReads> reads = m_savedReads ? std::move(m_savedReads) : readSavedSession()) {
        access = co_await std::move(reads->access);
        refresh = co_await std::move(reads->refresh);
        profileText = co_await std::move(reads->profile);
    }
    if (!self)
        co_return;
    // The access token and the profile are both needed; a missing refresh token does not prevent
    // the restore.
    if (access && !access->isEmpty() && profileText && !profileText->isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(profileText->toUtf8(), &error);
        // A damaged profile is logged and leaves the user signed out; start-up goes on to the
        // ready flag below.
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            qWarning().noquote() << "[authStore] Failed to restore session from secure storage:"
                                 << (error.error != QJsonParseError::NoError ? error.errorString()
                                                                             : u"the saved profile is not a record"_s);
        } else {
            const QJsonObject user = doc.object();
            update([&](State &s) {
                s.accessToken = access;
                s.refreshToken = refresh;
                s.user = user;
                s.isAuthenticated = true;
            });
            // Not awaited, so readiness does not depend on how fast the service answers.
            if (m_deps.schoolStore)
                m_deps.schoolStore->fetchSettings();
        }
    }
    // Set whether or not a session was restored, since it says that the check is over and not that
    // someone is signed in.
    update([](State &s) { s.isAuthReady = true; });
}

void SessionStore::cancelLogin()
{
    if (!m_state.isLoading)
        return;
    // Outdates the running attempt. If login took number 4, this makes the counter 5, and login
    // sees the difference after its next await and returns the cancelled error.
    ++m_loginSerial;
    update([](State &s) {
        s.isLoading = false;
        s.error.reset();
    });
}

namespace {
// Goes back to the caller of login only; the store's error is not set, so a cancelled attempt
// leaves no message in the state.
ApiError canceledLogin()
{
    ApiError e;
    e.message = u"Sign-in cancelled"_s;
    e.code = u"ERR_CANCELED"_s;
    return e;
}
} // namespace

QCoro::Task<LoginResult> SessionStore::login(QString email, QString password)
{
    QPointer<SessionStore> self(this);
    // The number identifies this attempt. A second call to login outdates the first in the same
    // way as a cancel does.
    const quint64 attempt = ++m_loginSerial;
    update([](State &s) {
        s.isLoading = true;
        s.error.reset();
    });

    QJsonObject body;
    body.insert(u"email"_s, email);
    body.insert(u"password"_s, password);
    std::optional<ApiError> failure;
    QJsonValue payload;
    if (!m_deps.apiClient) {
        ApiError e;
        e.message = u"Network Error"_s;
        e.code = u"ERR_NETWORK"_s;
        failure = e;
    } else {
        const QJsonValue bodyValue(body);
        const ApiResult result = co_await m_deps.apiClient->post(u"/staff/login"_s, bodyValue);
        if (!self)
            co_return result.ok() ? LoginResult(QJsonValue()) : LoginResult(result.error());
        // Tested before the answer is looked at, so an outdated attempt can neither set an error
        // nor clear the loading flag of a newer one.
        if (attempt != m_loginSerial)
            co_return canceledLogin();
        if (!result.ok()) {
            failure = result.error();
        } else {
            payload = json::payload(result.response().data);
            const QJsonValue token = json::member(payload, u"token"_s);
            const QJsonValue accessToken = json::member(payload, u"accessToken"_s);
            // An answer without an access token cannot start a usable session.
            if (!json::truthy(token) && !json::truthy(accessToken))
                failure = refusedLogin(result.response());
        }
    }
    if (failure) {
        // The service's own wording comes first, then the error's message, then the general
        // sentence, so the store never shows an empty error.
        QString message = failure->serviceMessage();
        if (message.isEmpty())
            message = failure->message;
        if (message.isEmpty())
            message = kLoginFailed;
        update([&](State &s) {
            s.error = message;
            s.isLoading = false;
        });
        co_return *failure;
    }

    const QJsonObject p = payload.toObject();
    // When both names carry a value, token wins over accessToken.
    const QString access = textOf(json::truthy(p.value(u"token"_s)) ? p.value(u"token"_s) : p.value(u"accessToken"_s));
    // Without a refresh token in the answer the access token stands in for it; otherwise
    // refresh_token is preferred to refreshToken.
    QString refresh = access;
    if (json::truthy(p.value(u"refresh_token"_s)))
        refresh = textOf(p.value(u"refresh_token"_s));
    else if (json::truthy(p.value(u"refreshToken"_s)))
        refresh = textOf(p.value(u"refreshToken"_s));

    // The profile may be nested under staffMember or user, or be the payload itself. A staffMember
    // that is not an object is skipped and user is tried.
    QJsonObject profile = p;
    if (json::truthy(p.value(u"staffMember"_s)) && p.value(u"staffMember"_s).isObject())
        profile = p.value(u"staffMember"_s).toObject();
    else if (json::truthy(p.value(u"user"_s)) && p.value(u"user"_s).isObject())
        profile = p.value(u"user"_s).toObject();

    QJsonObject user = profile;
    // The flag on the payload takes precedence over the one in the profile, and whichever is taken
    // is stored as a plain boolean.
    const QJsonValue required = json::present(p.value(u"passwordUpdateRequired"_s))
                                    ? p.value(u"passwordUpdateRequired"_s)
                                    : profile.value(u"passwordUpdateRequired"_s);
    user.insert(u"passwordUpdateRequired"_s, json::truthy(required));
    // The composed name is saved with the record, so a restored session shows the same name
    // without working it out again.
    user.insert(u"name"_s, composeName(profile));

    // All three writes are started before the first is awaited. The session is announced only
    // after they have answered, so the attempt can still be cancelled during this time.
    if (SecureStorage *secure = m_deps.secureStorage) {
        auto a = secure->set(kAccessTokenKey, access);
        auto r = secure->set(kRefreshTokenKey, refresh);
        auto u = secure->set(kStaffMemberKey, jsonText(user));
        co_await std::move(a);
        co_await std::move(r);
        co_await std::move(u);
    }
    if (!self)
        co_return payload;
    if (attempt != m_loginSerial) {
        // The secrets of a cancelled sign-in do not stay behind for the next start to restore.
        if (SecureStorage *secure = m_deps.secureStorage; secure && !m_state.isAuthenticated) {
            auto a = secure->remove(kAccessTokenKey);
            auto r = secure->remove(kRefreshTokenKey);
            auto u = secure->remove(kStaffMemberKey);
            co_await std::move(a);
            co_await std::move(r);
            co_await std::move(u);
        }
        co_return canceledLogin();
    }
    // User, tokens and flags change in one step, so listeners of changed never see a signed-in
    // state without its user or token. The session serial advances here.
    update([&](State &s) {
        s.user = user;
        s.accessToken = access;
        s.refreshToken = refresh;
        s.isAuthenticated = true;
        s.isLoading = false;
    });

    const QJsonValue noOfCa = resolveNoOfCa(p, profile);
    if (json::present(noOfCa)) {
        // Only a numeric 3 gives 3: an answer of 4 is passed on as 2, while the log line names the
        // number received.
        const double n = json::toNumber(noOfCa);
        if (m_deps.schoolStore)
            m_deps.schoolStore->setNoOfCa(QJsonValue(n == 3.0 ? 3 : 2));
        qInfo().noquote() << u"[authStore] Resolved noOfCa = %1 from login response"_s.arg(json::toText(QJsonValue(n)));
    } else {
        qInfo().noquote() << "[authStore] noOfCa not present on login response; fetching from /school-settings & "
                             "/exam-settings API...";
        // Not awaited, so the caller gets the login result without waiting for the settings.
        fetchSettingsInBackground();
    }
    qInfo().noquote() << "[authStore] Successfully logged in as:" << user.value(u"name"_s).toString()
                      << roles::roleOf(user);
    co_return payload;
}

QCoro::Task<void> SessionStore::fetchSettingsInBackground()
{
    // fetchSettings never fails towards its caller; a store torn down meanwhile is the only failure.
    QPointer<SchoolStore> school = m_deps.schoolStore;
    if (!school) {
        qWarning().noquote() << "[authStore] Background settings fetch error:"
                             << "no school store";
        co_return;
    }
    co_await school->fetchSettings();
}

// Starts a session without asking the service. The placeholders are saved under the same keys as
// real secrets, so initAuth restores the demonstration session at the next start.
QCoro::Task<void> SessionStore::demoLogin()
{
    QPointer<SessionStore> self(this);
    update([](State &s) {
        s.isLoading = true;
        s.error.reset();
    });
    const QJsonObject profile = demoProfile();
    if (SecureStorage *secure = m_deps.secureStorage) {
        auto a = secure->set(kAccessTokenKey, kDemoAccessToken);
        auto r = secure->set(kRefreshTokenKey, kDemoRefreshToken);
        auto u = secure->set(kStaffMemberKey, jsonText(profile));
        co_await std::move(a);
        co_await std::move(r);
        co_await std::move(u);
    }
    if (!self)
        co_return;
    update([&](State &s) {
        s.user = profile;
        s.accessToken = kDemoAccessToken;
        s.refreshToken = kDemoRefreshToken;
        s.isAuthenticated = true;
        s.isLoading = false;
    });
}

QCoro::Task<void> SessionStore::logout()
{
    QPointer<SessionStore> self(this);
    QPointer<MutationQueue> queue = m_deps.mutationQueue;
    QPointer<SchoolStore> school = m_deps.schoolStore;
    // Queued writes are sent while the session and its tokens still exist, because clearSession
    // drops the tokens and discards whatever is left. In offline mode the attempt to send is
    // skipped.
    if (queue && m_deps.apiClient && !(school && school->isOfflineMode()))
        co_await queue->processQueue(m_deps.apiClient);
    if (!self)
        co_return;
    co_await clearSession(true);
}

QCoro::Task<void> SessionStore::endSession()
{
    co_await clearSession(false);
}

// Shared by both kinds of sign-out; the flag decides whether the queued writes are discarded or
// kept. It works in two stages: the session stops counting at once, and the user record goes only
// after the deletions have finished.
QCoro::Task<void> SessionStore::clearSession(bool discardQueued)
{
    QPointer<SessionStore> self(this);
    QPointer<MutationQueue> queue = m_deps.mutationQueue;
    QPointer<SchoolStore> school = m_deps.schoolStore;
    QPointer<OfflineCache> cache = m_deps.offlineCache;
    SecureStorage *secure = m_deps.secureStorage;
    // Discarded first, while the queue still knows whose writes they are.
    if (queue && discardQueued)
        queue->clearQueue();
    // The session is over from here on: nothing that completes for it may act any more.
    if (m_state.isAuthenticated) {
        // Clearing the flag empties the identity in update, so the session serial advances and the
        // queue loses its owner before the first await.
        update([](State &s) {
            s.isAuthenticated = false;
            s.accessToken.reset();
            s.refreshToken.reset();
        });
    }

    // A sign-in attempt made while the secrets are being removed owns the error shown from then on.
    const quint64 loginAtStart = m_loginSerial;
    // The three deletions and the cache clear run side by side; all are awaited.
    std::optional<QCoro::Task<void>> removeAccess, removeRefresh, removeProfile, clearCache;
    // The optionals stay empty for a missing dependency, and the awaits below skip those.
    if (secure) {
        removeAccess.emplace(secure->remove(kAccessTokenKey));
        removeRefresh.emplace(secure->remove(kRefreshTokenKey));
        removeProfile.emplace(secure->remove(kStaffMemberKey));
    }
    if (cache)
        clearCache.emplace(cache->clearAll());
    if (removeAccess)
        co_await std::move(*removeAccess);
    if (removeRefresh)
        co_await std::move(*removeRefresh);
    if (removeProfile)
        co_await std::move(*removeProfile);
    if (clearCache)
        co_await std::move(*clearCache);
    if (!self)
        co_return;

    // A user who signed in while the secrets were being removed keeps their own session.
    if (m_state.isAuthenticated)
        co_return;
    if (school)
        school->removePersisted();
    // If the counter was 4 at the start and is 5 now, a sign-in was tried or cancelled in between,
    // and the error in the state is left alone.
    const bool attemptedMeanwhile = m_loginSerial != loginAtStart;
    // The identity is already empty, so this second update does not advance the session serial
    // again.
    update([attemptedMeanwhile](State &s) {
        s.user.reset();
        s.accessToken.reset();
        s.refreshToken.reset();
        s.isAuthenticated = false;
        if (!attemptedMeanwhile)
            s.error.reset();
    });
}

QCoro::Task<ApiResult> SessionStore::completePasswordUpdate(QString currentPassword, QString newPassword)
{
    QPointer<SessionStore> self(this);
    QJsonObject body;
    body.insert(u"currentPassword"_s, currentPassword);
    body.insert(u"newPassword"_s, newPassword);
    // Without a client the error is only returned; the state stays as it was.
    if (!m_deps.apiClient) {
        ApiError e;
        e.message = u"Network Error"_s;
        e.code = u"ERR_NETWORK"_s;
        co_return e;
    }
    const QJsonValue bodyValue(body);
    ApiResult result = co_await m_deps.apiClient->put(u"/staff/update-password"_s, bodyValue);
    // The store is tested before its state is read, since it may have been destroyed during the
    // request. A refused change leaves the requirement flag standing.
    if (!result.ok() || !self || !m_state.user)
        co_return result;
    QJsonObject user = *m_state.user;
    user.insert(u"passwordUpdateRequired"_s, false);
    // The saved record gets the cleared flag too, otherwise the next restore would bring the old
    // requirement back.
    if (SecureStorage *secure = m_deps.secureStorage)
        co_await secure->set(kStaffMemberKey, jsonText(user));
    if (self)
        update([&](State &s) { s.user = user; });
    co_return result;
}

// Replaces the tokens of the current session only. User and signed-in flag stay, so the session
// serial does not move and work begun under it remains valid.
QCoro::Task<void> SessionStore::setTokens(QString accessToken, QString refreshToken)
{
    // Memory first: a request replayed right after a renewal must already carry the new token.
    update([&](State &s) {
        s.accessToken = accessToken;
        s.refreshToken = refreshToken;
    });
    // Nothing after these awaits touches the store, so there is no check that it still exists.
    if (SecureStorage *secure = m_deps.secureStorage) {
        auto a = secure->set(kAccessTokenKey, accessToken);
        auto r = secure->set(kRefreshTokenKey, refreshToken);
        co_await std::move(a);
        co_await std::move(r);
    }
}

} // namespace korvex
