#include "ScreenFreshness.h"

#include "LeaveGuard.h"
#include "ScreenContext.h"
#include "ShellSync.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {
constexpr char kProperty[] = "korvexScreenFreshness";
}

ScreenFreshness *ScreenFreshness::watch(QWidget *screen, const ScreenContext &context, QStringList endpoints,
                                        Reload reload)
{
    DataChanges *changes = context.sync && context.sync->service() ? context.sync->service()->changes() : nullptr;
    return watch(screen, changes, std::move(endpoints), std::move(reload));
}

ScreenFreshness *ScreenFreshness::watch(QWidget *screen, DataChanges *changes, QStringList endpoints, Reload reload)
{
    auto *watcher = new ScreenFreshness(screen, changes, std::move(endpoints), std::move(reload));
    screen->setProperty(kProperty, QVariant::fromValue(static_cast<QObject *>(watcher)));
    return watcher;
}

ScreenFreshness *ScreenFreshness::of(const QWidget *screen)
{
    if (!screen)
        return nullptr;
    return qobject_cast<ScreenFreshness *>(screen->property(kProperty).value<QObject *>());
}

ScreenFreshness::ScreenFreshness(QWidget *screen, DataChanges *changes, QStringList endpoints, Reload reload)
    : QObject(screen), m_screen(screen), m_endpoints(std::move(endpoints)), m_reload(std::move(reload))
{
    m_gather.setSingleShot(true);
    m_gather.setInterval(kGatherMs);
    connect(&m_gather, &QTimer::timeout, this, &ScreenFreshness::fire);
    if (changes)
        connect(changes, &DataChanges::changed, this, &ScreenFreshness::onChanged);
}

void ScreenFreshness::onChanged(const DataChanges::Change &change)
{
    if (!DataChanges::touches(change, m_endpoints))
        return;
    // Changes gathered into one read are told by the one that asks the most of it: a refusal alone
    // may leave a screen as the user marked it, but not when the connection also came back.
    if (!m_gather.isActive() || m_reason == Reason::Refused)
        m_reason = change.reason;
    m_gather.start();
}

bool ScreenFreshness::holdsUnsavedWork() const
{
    LeaveGuard *guard = m_screen ? LeaveGuard::of(m_screen) : nullptr;
    return guard && guard->hasUnsavedWork();
}

void ScreenFreshness::fire()
{
    if (!m_screen || !m_reload)
        return;
    // Reading the screen again now would put the service's copy over what the user is typing.
    if (holdsUnsavedWork()) {
        m_heldBack = true;
        m_gather.start(500);
        return;
    }
    m_heldBack = false;
    const Reason reason = m_reason;
    Q_EMIT reloading(reason);
    m_reload(reason);
}

void ScreenFreshness::refreshNow()
{
    m_gather.stop();
    m_reason = Reason::Refreshed;
    m_heldBack = false;
    if (!m_screen || !m_reload)
        return;
    Q_EMIT reloading(Reason::Refreshed);
    m_reload(Reason::Refreshed);
}

} // namespace korvex
