#pragma once

#include "ApiTypes.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace korvex {

class ApiClient;
class MutationQueue;
class OfflineCache;
class SchoolStore;
class SecureStorage;

// login's answer: the login payload, or the failure (also set as the store's error).
class LoginResult {
public:
    LoginResult(QJsonValue payload) : m_value(std::move(payload)) {}
    LoginResult(ApiError e) : m_value(std::move(e)) {}
    bool ok() const { return std::holds_alternative<QJsonValue>(m_value); }
    explicit operator bool() const { return ok(); }
    const QJsonValue &payload() const { return std::get<QJsonValue>(m_value); }
    const ApiError &error() const { return std::get<ApiError>(m_value); }

private:
    std::variant<QJsonValue, ApiError> m_value;
};

// Who is signed in. The only writer of the three session secrets, which live in secure storage and
// nowhere else; tokens are never logged.
class SessionStore : public QObject {
    Q_OBJECT
public:
    static inline const QString kAccessTokenKey = QStringLiteral("korvex_access_token");
    static inline const QString kRefreshTokenKey = QStringLiteral("korvex_refresh_token");
    static inline const QString kStaffMemberKey = QStringLiteral("korvex_staff_member");
    static inline const QString kLoginFailed = QStringLiteral("Login failed. Please check credentials.");
    // Placeholders of the offline demonstration session; not secrets.
    static inline const QString kDemoAccessToken = QStringLiteral("demo-offline-access-token");
    static inline const QString kDemoRefreshToken = QStringLiteral("demo-offline-refresh-token");

    struct State {
        std::optional<QJsonObject> user; // the StaffMember
        std::optional<QString> accessToken;
        std::optional<QString> refreshToken;
        bool isAuthenticated = false;
        bool isAuthReady = false;
        bool isLoading = false;
        std::optional<QString> error;
    };

    struct Dependencies {
        SecureStorage *secureStorage = nullptr;
        ApiClient *apiClient = nullptr;
        OfflineCache *offlineCache = nullptr;
        MutationQueue *mutationQueue = nullptr;
        SchoolStore *schoolStore = nullptr;
    };

    explicit SessionStore(Dependencies deps, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    std::optional<QString> accessToken() const { return m_state.accessToken; }
    std::optional<QString> refreshToken() const { return m_state.refreshToken; }
    bool isAuthenticated() const { return m_state.isAuthenticated; }

    QCoro::Task<void> initAuth();
    // Begins reading the saved session from the keychain, whose answers come over D-Bus while the
    // offline cache loads; initAuth then takes these answers instead of asking again.
    void prefetchSavedSession();
    QCoro::Task<LoginResult> login(QString email, QString password);
    // Gives up the sign-in under way: its answer, whenever it comes, starts no session.
    void cancelLogin();
    QCoro::Task<void> demoLogin();
    // A sign-out the user asked for: sends what waits, then discards this user's queued writes.
    QCoro::Task<void> logout();
    // A sign-out the user did not ask for (the service refused to renew the session): the
    // session's secrets and cached answers go, this user's queued writes stay on the computer
    // for their next sign-in.
    QCoro::Task<void> endSession();
    // Advances whenever a session starts or ends. Work begun under one value (a renewal, a replay,
    // an answer to cache) is dropped when it completes under another.
    quint64 sessionSerial() const { return m_sessionSerial; }
    MutationQueue *mutationQueue() const { return m_deps.mutationQueue; }
    QCoro::Task<ApiResult> completePasswordUpdate(QString currentPassword, QString newPassword);
    QCoro::Task<void> setTokens(QString accessToken, QString refreshToken);
    void clearError();
    bool hasFeature(const QString &feature) const;
    bool hasRole(const QStringList &roles) const;

    // The demonstration profile.
    static QJsonObject demoProfile();
    // The display name rule of sign-in.
    static QString composeName(const QJsonObject &profile);

Q_SIGNALS:
    void changed();

private:
    void update(const std::function<void(State &)> &change);
    QCoro::Task<void> fetchSettingsInBackground();

    QCoro::Task<void> clearSession(bool discardQueued);

    struct SavedSessionReads {
        QCoro::Task<std::optional<QString>> access;
        QCoro::Task<std::optional<QString>> refresh;
        QCoro::Task<std::optional<QString>> profile;
    };
    std::unique_ptr<SavedSessionReads> readSavedSession();

    Dependencies m_deps;
    State m_state;
    std::unique_ptr<SavedSessionReads> m_savedReads; // begun by prefetchSavedSession
    quint64 m_sessionSerial = 0;
    quint64 m_loginSerial = 0; // advances at every sign-in attempt and cancel
    QString m_sessionUser; // who the serial was last advanced for
};

} // namespace korvex
