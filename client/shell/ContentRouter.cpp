#include "ContentRouter.h"

#include "LeaveGuard.h"
#include "ScreenRegistry.h"
#include "ShellStyle.h"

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

void ContentRouter::showTab(const QString &tabId)
{
    const QString screen = screenFor(tabId);
    if (m_screen && screen == m_screenName)
        return;
    // Built inside the viewport it is shown in: a finished screen moved there would have the style
    // sheet applied to every one of its widgets once more.
    QWidget *next = m_registry ? m_registry->create(screen, m_context, viewport()) : nullptr;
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
