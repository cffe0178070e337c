#include "host/Host.h"

#include "host/Keychain.h"
#include "host/NativeHttp.h"
#include "host/SelfUpdater.h"
#include "host/SingleInstance.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace korvex {

bool isExternallyOpenable(const QString &address)
{
    if (address.isEmpty())
        return false;
    static const char *const kSchemes[] = {"http://", "https://", "mailto:", "tel:"};
    for (const char *scheme : kSchemes) {
        if (address.startsWith(QLatin1String(scheme)))
            return true;
    }
    return false;
}

namespace {
// The credential store's service name. Development builds may take another, so that test runs side by
// side keep their sessions apart from each other and from the developer's own.
QString keychainService()
{
#if KORVEX_DEV_OVERRIDES
    if (const QString service = qEnvironmentVariable("KORVEX_KEYCHAIN_SERVICE"); !service.isEmpty())
        return service;
#endif
    return QStringLiteral("com.korvex.desktop");
}
} // namespace

Host::Host(QObject *parent)
    : QObject(parent),
      m_keychain(std::make_unique<Keychain>(keychainService())),
      m_http(std::make_unique<NativeHttp>()),
      m_updater(std::make_unique<SelfUpdater>(SelfUpdater::defaultConfig(), m_http->manager()))
{
}

Host::~Host() = default;

QCoro::Task<CommandResult> Host::invoke(QString command, QJsonObject args)
{
    co_return co_await m_keychain->dispatch(std::move(command), std::move(args));
}

std::unique_ptr<NativeHttpCall> Host::fetch(const NativeHttpRequest &request)
{
    return m_http->fetch(request);
}

QCoro::Task<UpdateCheckResult> Host::checkForUpdate()
{
    co_return co_await m_updater->check();
}

QCoro::Task<QString> Host::downloadAndInstall(UpdateHandle handle, std::function<void(const UpdateProgress &)> onProgress)
{
    co_return co_await m_updater->downloadAndInstall(std::move(handle), std::move(onProgress));
}

bool Host::restart()
{
    // The new instance starts from the installed executable, which an update may have replaced.
    // It starts while this one still holds the data directory: the variable tells it to wait for
    // this process to let go rather than hand its arguments to it and end.
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(QCoreApplication::arguments().mid(1));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SingleInstance::kRestartVariable), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    if (!process.startDetached())
        return false;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return true;
}

bool Host::openExternal(const QString &address)
{
    if (!isExternallyOpenable(address))
        return false;
    return QDesktopServices::openUrl(QUrl(address));
}

} // namespace korvex
