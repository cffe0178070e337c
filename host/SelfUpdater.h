#pragma once

#include "host/Host.h"

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace korvex {

// The host side of self-update: the release manifest check, the package download, its minisign
// verification against the configured public key, and the installation beside the installed copy.
class SelfUpdater {
public:
    struct Config {
        QUrl endpoint;            // the release manifest (latest.json)
        QString publicKey;        // Base64 text of a minisign public-key file
        QString currentVersion;   // the running version
        QString platform;         // "linux-x86_64", "darwin-x86_64"
        QString installDir;       // the installed application that an update replaces
        QString executable;       // the running program, relative to installDir ("bin/korvex")
        bool requireHttps = true; // the manifest decides what is installed, so it must not be altered in transit
        qint64 maxManifestBytes = 1024 * 1024;
        qint64 maxPackageBytes = qint64(512) * 1024 * 1024;
        int transferTimeoutMs = 30000; // a transfer that stalls this long fails
    };

    SelfUpdater(Config config, QNetworkAccessManager *network);

    QCoro::Task<UpdateCheckResult> check();
    // Answers an error text, empty once the new version is in place (the caller then restarts).
    QCoro::Task<QString> downloadAndInstall(UpdateHandle handle,
                                            std::function<void(const UpdateProgress &)> onProgress);

    const Config &config() const { return m_config; }
    static Config defaultConfig();

    // Semantic versions (MAJOR.MINOR.PATCH[-pre-release][+build]): negative, zero or positive as a is
    // older than, equal to or newer than b; empty when either is not a semantic version.
    static std::optional<int> compareVersions(const QString &a, const QString &b);
    // The trusted comment a package for this version and platform is signed with. It binds the
    // signature to the release, so an older signed package cannot be offered as a newer one.
    static QString trustedCommentFor(const QString &version, const QString &platform);

private:
    struct Download;

    QString checkSignatureOf(const QString &version, const QString &signature) const;
    QString checkInstallDir() const;
    QCoro::Task<QString> downloadPackage(QUrl url, QString path,
                                         std::function<void(const UpdateProgress &)> onProgress);
    QString installPackage(const QString &packagePath, const QString &stagingDir) const;

    Config m_config;
    QNetworkAccessManager *m_network;
};

} // namespace korvex
