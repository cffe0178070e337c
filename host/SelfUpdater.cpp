#include "host/SelfUpdater.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace korvex {

SelfUpdater::SelfUpdater(Config config, QNetworkAccessManager *network)
    : m_config(std::move(config)), m_network(network)
{
}

SelfUpdater::Config SelfUpdater::defaultConfig()
{
    Config config;
    config.endpoint = QUrl(QStringLiteral(KORVEX_UPDATE_ENDPOINT_DEFAULT));
    config.publicKey = QStringLiteral(KORVEX_UPDATE_PUBKEY_DEFAULT);
#if KORVEX_DEV_OVERRIDES
    if (qEnvironmentVariableIsSet("KORVEX_UPDATE_ENDPOINT"))
        config.endpoint = QUrl(qEnvironmentVariable("KORVEX_UPDATE_ENDPOINT"));
    if (qEnvironmentVariableIsSet("KORVEX_UPDATE_PUBKEY"))
        config.publicKey = qEnvironmentVariable("KORVEX_UPDATE_PUBKEY");
#endif
    config.currentVersion = QStringLiteral(KORVEX_VERSION);
#if defined(Q_OS_MACOS)
    config.platform = u"darwin-x86_64"_s;
#else
    config.platform = u"linux-x86_64"_s;
#endif
    // The install directory is the one above bin/ on Linux.
    config.installDir = QDir(QCoreApplication::applicationDirPath() + u"/.."_s).absolutePath();
    return config;
}

QCoro::Task<UpdateCheckResult> SelfUpdater::check()
{
    co_return UpdateCheckResult{u"Self-update is not available in this build"_s, std::nullopt};
}

QCoro::Task<QString> SelfUpdater::downloadAndInstall(UpdateHandle, std::function<void(const UpdateProgress &)>)
{
    co_return u"Self-update is not available in this build"_s;
}

} // namespace korvex
