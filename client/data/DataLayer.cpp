/*
 * Builds the storage, transport, clients and stores, then joins them. The two API clients share
 * one transport and one base address. The stores take the main client in their constructors while
 * that client needs pointers back to them, so it is created bare and wired at the end. Destruction
 * runs by hand in the reverse direction.
 */
#include "DataLayer.h"

#include "host/Host.h"

#include "ApiClient.h"
#include "Config.h"
#include "LocalStorage.h"
#include "MutationQueue.h"
#include "NativeTransport.h"
#include "OfflineCache.h"
#include "QtTransport.h"
#include "SchoolStore.h"
#include "SecureStorage.h"
#include "SessionStore.h"
#include "SystemNetworkMonitor.h"

#include <QDir>

namespace korvex {

DataLayer::DataLayer(Host *host, const QString &dataDir, NetworkMonitor *monitor, QObject *parent)
    : DataLayer(host, Options{dataDir, {}, nullptr, ApiClient::kApiTimeoutMs, ApiClient::kPlainTimeoutMs}, monitor,
                parent)
{
}

DataLayer::DataLayer(Host *host, Options options, NetworkMonitor *monitor, QObject *parent) : QObject(parent)
{
    if (!options.dataDir.isEmpty())
        QDir().mkpath(options.dataDir);
    const auto file = [&options](const QString &name) {
        // An empty directory gives an empty path rather than a bare file name, which would land in
        // the working directory.
        return options.dataDir.isEmpty() ? QString() : QDir(options.dataDir).filePath(name);
    };
    m_localStorage = std::make_unique<LocalStorage>(file(QStringLiteral("local-storage.sqlite")));
    m_secureStorage = std::make_unique<SecureStorage>(host, m_localStorage.get());

    // A monitor created here is a child of this object and dies with it; one passed in keeps its
    // owner.
    m_monitor = monitor ? monitor : new SystemNetworkMonitor(this);

    if (options.transport) {
        m_transport = options.transport;
    } else {
        // Decided once at start: through the host when there is one.
        if (host)
            m_ownedTransport = std::make_unique<NativeTransport>(host);
        else
            m_ownedTransport = std::make_unique<QtTransport>();
        m_transport = m_ownedTransport.get();
    }
    const QString baseUrl = options.baseUrl.isEmpty() ? config::apiBaseUrl() : options.baseUrl;

    m_offlineCache = new OfflineCache(m_localStorage.get(), file(OfflineCache::kFileName), this);
    m_plainClient = new ApiClient(m_transport, baseUrl, options.plainTimeoutMs, this);
    m_apiClient = new ApiClient(m_transport, baseUrl, options.apiTimeoutMs, this);
    m_schoolStore = new SchoolStore(m_localStorage.get(), m_monitor, m_apiClient, this);
    m_mutationQueue = new MutationQueue(m_localStorage.get(), m_apiClient, this);
    SessionStore::Dependencies deps;
    deps.secureStorage = m_secureStorage.get();
    deps.apiClient = m_apiClient;
    deps.offlineCache = m_offlineCache;
    deps.mutationQueue = m_mutationQueue;
    deps.schoolStore = m_schoolStore;
    m_sessionStore = new SessionStore(deps, this);

    // These setters close the cycle between client and stores. The session store comes last
    // because it turns interception on, and by then the cache, school store and renewal client are
    // in place.
    m_apiClient->setOfflineCache(m_offlineCache);
    m_apiClient->setSchoolStore(m_schoolStore);
    m_apiClient->setRenewalClient(m_plainClient);
    m_apiClient->setSessionStore(m_sessionStore);
}

DataLayer::~DataLayer()
{
    // The stores go first (children), then the transport they send through and the storage.
    delete m_sessionStore;
    // Left to QObject, the children would be deleted only after the unique_ptr members, and would
    // then hold dangling storage and transport pointers. An explicit delete also removes each from
    // the child list, so none is deleted twice.
    delete m_mutationQueue;
    delete m_schoolStore;
    delete m_apiClient;
    delete m_plainClient;
    delete m_offlineCache;
}

} // namespace korvex
