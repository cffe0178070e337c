#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace korvex {

class ApiClient;
class LocalStorage;
class NetworkMonitor;

// The context many screens share about the signed-in staff member's school, persisted under
// "korvex-school-store" so that the last known context shows at once after a restart, also without
// a network. What the user chose (the academic period) is on disk when the change returns; the
// rest (answers of the service, the offline flag, the sync time) is written once per pass of the
// event loop, however many changes it saw, and without waiting for the disk: it is fetched again.
class SchoolStore : public QObject {
    Q_OBJECT
public:
    static inline const QString kStorageKey = QStringLiteral("korvex-school-store");

    struct State {
        QJsonValue school = QJsonValue::Null; // record or null
        QJsonObject dashboardOverview = initialOverview();
        std::optional<QString> currentSession;
        std::optional<QString> currentTerm;
        QJsonArray classes;
        std::optional<QString> lastSyncTime;
        bool isOfflineMode = false;
        int noOfCa = 2;                               // always exactly 2 or 3
        QJsonValue schoolSettings = QJsonValue::Null; // record or null
        QJsonValue examSettings = QJsonValue::Null;   // list or null
        bool isDashboardLoading = false;
        std::optional<QString> dashboardLoadError;
        QString ownerId; // the user the context was gathered for; empty before anyone signed in

        QJsonObject toJson() const;
    };

    // The zero summary with empty analytics.
    static QJsonObject initialOverview();
    // 3 when the value is numerically 3, else 2.
    static int clampNoOfCa(const QJsonValue &value);

    // Restores the saved state at once; isOfflineMode starts from the monitor when nothing is saved.
    SchoolStore(LocalStorage *localStorage, NetworkMonitor *monitor, ApiClient *client, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    bool isOfflineMode() const { return m_state.isOfflineMode; }
    int noOfCa() const { return m_state.noOfCa; }

    void setSchool(const QJsonValue &school);
    void setDashboardOverview(const QJsonObject &overview);
    void setAcademicPeriod(const std::optional<QString> &session, const std::optional<QString> &term);
    void setClasses(const QJsonArray &classes);
    void setLastSyncTime(const QString &time);
    void setOfflineMode(bool offline);
    void setNoOfCa(const QJsonValue &value);
    void incrementStudentCount(bool countAsActive = true);

    // Never fail towards the caller.
    QCoro::Task<int> fetchSettings();
    QCoro::Task<void> fetchDashboardOverview();

    // The context belongs to the user it was gathered for. Another user starts from the initial
    // context (only the connection state stays), so nobody sees figures their role was refused.
    void claimFor(const QString &userId);

    // Drops the persisted copy (sign-out); the in-memory state stays and the next change writes again.
    void removePersisted();
    // Writes a change still waiting for its turn (tests, orderly shutdown).
    void flushPersistence();
    ~SchoolStore() override;

Q_SIGNALS:
    void changed();
    void offlineModeChanged(bool offline);

private:
    enum class Persist { Now, Soon };
    void restore(bool systemOffline);
    void commit(Persist when = Persist::Soon);
    void write(bool durable);

    LocalStorage *m_localStorage;
    QPointer<ApiClient> m_client;
    State m_state;
    bool m_writePending = false;
};

} // namespace korvex
