/*
 * Works out the service address and the data directory, with environment overrides compiled in
 * only when KORVEX_DEV_OVERRIDES is set, and checks that an address is usable.
 */
#include "Config.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace korvex::config {

QString apiBaseUrl()
{
#if KORVEX_DEV_OVERRIDES
    if (qEnvironmentVariableIsSet("KORVEX_API_BASE_URL"))
        return qEnvironmentVariable("KORVEX_API_BASE_URL");
#endif
    return QStringLiteral(KORVEX_API_BASE_URL_DEFAULT);
}

std::optional<QString> addressProblem(const QString &address, bool requireHttps)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QStringLiteral("the service address '%1' is not an http or https address").arg(address);
    if (requireHttps && scheme != QLatin1String("https"))
        return QStringLiteral("the service address '%1' is not an https address").arg(address);
    return std::nullopt;
}

bool requiresHttps()
{
    return !KORVEX_DEV_OVERRIDES;
}

QString dataDir()
{
    QString dir;
#if KORVEX_DEV_OVERRIDES
    dir = qEnvironmentVariable("KORVEX_DATA_DIR");
#endif
    // Also taken when the override is unset or empty; the home path below is the last resort when
    // Qt reports no location.
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/com.korvex.desktop");
    QDir().mkpath(dir);
    return dir;
}

} // namespace korvex::config
