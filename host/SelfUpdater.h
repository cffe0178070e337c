#pragma once

#include "host/Host.h"

class QNetworkAccessManager;

namespace korvex {

// The host side of self-update: the release manifest check, the package download, its minisign
// verification against the configured public key, and the installation.
class SelfUpdater {
public:
    struct Config {
        QUrl endpoint;           // the release manifest (latest.json)
        QString publicKey;       // Base64 text of a minisign public-key file
        QString currentVersion;  // the running version
        QString platform;        // "linux-x86_64", "darwin-x86_64"
        QString installDir;      // the installed application that an update replaces
    };

    SelfUpdater(Config config, QNetworkAccessManager *network);

    QCoro::Task<UpdateCheckResult> check();
    QCoro::Task<QString> downloadAndInstall(UpdateHandle handle, std::function<void(const UpdateProgress &)> onProgress);

    const Config &config() const { return m_config; }
    static Config defaultConfig();

private:
    Config m_config;
    QNetworkAccessManager *m_network;
};

} // namespace korvex
