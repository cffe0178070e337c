#include "AppRoot.h"

#include "SplashScreen.h"

namespace korvex {

AppRoot::AppRoot(Host *host, QWidget *parent) : QStackedWidget(parent), m_host(host), m_splash(new SplashScreen(this))
{
    setObjectName(QStringLiteral("appRoot"));
    addWidget(m_splash);
    setCurrentWidget(m_splash);
}

} // namespace korvex
