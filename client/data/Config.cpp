#include "Config.h"

#include <QDir>
#include <QStandardPaths>

namespace korvex::config {

QString apiBaseUrl()
{
#if KORVEX_DEV_OVERRIDES
    if (qEnvironmentVariableIsSet("KORVEX_API_BASE_URL"))
        return qEnvironmentVariable("KORVEX_API_BASE_URL");
#endif
    return QStringLiteral(KORVEX_API_BASE_URL_DEFAULT);
}

QString dataDir()
{
    QString dir;
#if KORVEX_DEV_OVERRIDES
    dir = qEnvironmentVariable("KORVEX_DATA_DIR");
#endif
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/com.korvex.desktop");
    QDir().mkpath(dir);
    return dir;
}

} // namespace korvex::config
