#include "ContentRouter.h"

#include "LeaveGuard.h"
#include "Navigation.h"
#include "ScreenAccess.h"
#include "ScreenRegistry.h"
#include "ShellStyle.h"
#include "data/SessionStore.h"
#include "kit/EmptyState.h"

#include <QLabel>
#include <QScrollBar>

namespace korvex {

ContentRouter::ContentRouter(const ScreenRegistry *registry, ScreenContext context, QWidget *parent)
    : QScrollArea(parent), m_registry(registry), m_context(context)
{
    setObjectName(QStringLiteral("contentArea"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A screen that cannot be narrowed to the window scrolls sideways instead of being cut off.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    shellstyle::restyleScrollBars(this);
}

ContentRouter::~ContentRouter()
{
    for (const QPointer<QWidget> &screen : std::as_const(m_leaving))
        delete screen.data();
}

QString ContentRouter::screenFor(const QString &tabId) const
{
    const QString screen = m_registry ? m_registry->screenFor(tabId) : QString();
    return screen.isEmpty() ? kDashboardScreen : screen;
}

LeaveGuard *ContentRouter::currentGuard() const
{
    return m_screen ? LeaveGuard::of(m_screen) : nullptr;
}

// What stands in for a screen the signed-in role cannot use (opened from the palette, the top bar or a
// saved tab): it says so, instead of a screen whose every button the service would refuse.
static QWidget *unavailableScreen(const QString &tabId, const QJsonObject &user, QWidget *parent)
{
    QString label = tabId;
    for (const NavItem &item : navigation::items())
        if (item.id == tabId)
            label = item.label;
    QString role = user.value(QStringLiteral("staffType")).toString();
    auto *state = new EmptyState(
        QStringLiteral("%1 is not open to your role").arg(label),
        QStringLiteral("The school's service does not let %1 use %2. A school head can open it, or give you "
                       "the permission it needs.")
            .arg(role.isEmpty() ? QStringLiteral("your account")
                                : QStringLiteral("a ") + role.replace(QLatin1Char('-'), QLatin1Char(' ')),
                 label),
        QStringLiteral("lock"), parent);
    state->setObjectName(QStringLiteral("roleUnavailable"));
    return state;
}

void ContentRouter::showTab(const QString &tabId)
{
    const std::optional<QJsonObject> user =
        m_context.session ? m_context.session->state().user : std::optional<QJsonObject>();
    const bool usable = !user || screenaccess::mayUse(*user, tabId);
    const QString screen = usable ? screenFor(tabId) : QStringLiteral("unavailable:") + tabId;
    if (m_screen && screen == m_screenName)
        return;
    // Built inside the viewport it is shown in: a finished screen moved there would have the style
    // sheet applied to every one of its widgets once more.
    QWidget *next = !usable      ? unavailableScreen(tabId, *user, viewport())
                    : m_registry ? m_registry->create(screen, m_context, viewport())
                                 : nullptr;
    if (!next) {
        auto *missing = new QLabel(viewport());
        missing->setObjectName(QStringLiteral("missingScreen"));
        next = missing;
    }
    next->setObjectName(next->objectName().isEmpty() ? screen + QStringLiteral("Screen") : next->objectName());
    // takeWidget hands the old screen back to us; deleting it now drops its view state for good.
    m_leaving.removeIf([](const QPointer<QWidget> &screen) { return screen.isNull(); });
    if (QWidget *old = takeWidget()) {
        old->deleteLater();
        m_leaving.append(old);
    }
    m_screenName = screen;
    m_screen = next;
    setWidget(next);
    verticalScrollBar()->setValue(0);
    Q_EMIT screenChanged(next);
}

} // namespace korvex
