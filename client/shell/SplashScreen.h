#pragma once

#include <QWidget>

namespace korvex {

// Shown while the saved session is being restored: the loader logo, three bouncing dots and
// "Unlocking Secure Session...".
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);
};

} // namespace korvex
