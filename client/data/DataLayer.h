#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace korvex {

class ApiClient;
class Host;
class LocalStorage;
class MutationQueue;
class NetworkMonitor;
class OfflineCache;
class SchoolStore;
class SecureStorage;
class SessionStore;
class Transport;

// Builds the data layer once, in dependency order, so the wiring lives in one place. The
// application root makes one; tests make their own over a temporary directory.
class DataLayer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString dataDir;                // where local-storage.sqlite and korvex-offline.sqlite live; empty: memory only
        QString baseUrl;                // empty: the configured API base address
        Transport *transport = nullptr; // not owned; null: native through the host, else QNetworkAccessManager
        int apiTimeoutMs = 15000;
        int plainTimeoutMs = 10000;
    };

    // monitor null: the operating system's (owned). host null: runs without the host.
    DataLayer(Host *host, const QString &dataDir, NetworkMonitor *monitor = nullptr, QObject *parent = nullptr);
    DataLayer(Host *host, Options options, NetworkMonitor *monitor = nullptr, QObject *parent = nullptr);
    ~DataLayer() override;

    LocalStorage *localStorage() const { return m_localStorage.get(); }
    SecureStorage *secureStorage() const { return m_secureStorage.get(); }
    OfflineCache *offlineCache() const { return m_offlineCache; }
    ApiClient *apiClient() const { return m_apiClient; }
    ApiClient *plainClient() const { return m_plainClient; }
    MutationQueue *mutationQueue() const { return m_mutationQueue; }
    SchoolStore *schoolStore() const { return m_schoolStore; }
    SessionStore *sessionStore() const { return m_sessionStore; }
    NetworkMonitor *networkMonitor() const { return m_monitor; }
    Transport *transport() const { return m_transport; }

private:
    std::unique_ptr<LocalStorage> m_localStorage;
    std::unique_ptr<SecureStorage> m_secureStorage;
    std::unique_ptr<Transport> m_ownedTransport;
    Transport *m_transport = nullptr;
    NetworkMonitor *m_monitor = nullptr;
    OfflineCache *m_offlineCache = nullptr;
    ApiClient *m_plainClient = nullptr;
    ApiClient *m_apiClient = nullptr;
    SchoolStore *m_schoolStore = nullptr;
    MutationQueue *m_mutationQueue = nullptr;
    SessionStore *m_sessionStore = nullptr;
};

} // namespace korvex
