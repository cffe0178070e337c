#pragma once

#include <QStackedWidget>

namespace korvex {

class Host;
class SplashScreen;

// The interface root: chooses between the splash, the sign-in screen, the forced password change and
// the workspace from the session's state.
class AppRoot : public QStackedWidget {
    Q_OBJECT
public:
    explicit AppRoot(Host *host, QWidget *parent = nullptr);
    SplashScreen *splash() const { return m_splash; }

private:
    Host *m_host;
    SplashScreen *m_splash;
};

} // namespace korvex
