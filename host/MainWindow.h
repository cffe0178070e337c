#pragma once

#include <QIcon>
#include <QMainWindow>

namespace korvex {

// The application's one window: titled, 1280 x 840 at start, never smaller than 1024 x 640, placed
// by the window system, with the platform's standard application menu.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kInitialSize{1280, 840};
    static constexpr QSize kMinimumSize{1024, 640};
    static inline const QString kTitle = QStringLiteral("Korvex - School Management System");
    // The application icon at the sizes a window and a task bar use.
    static QIcon appIcon();

    explicit MainWindow(QWidget *content, QWidget *parent = nullptr);

private:
    void buildStandardMenu();
};

// Application identity.
inline constexpr const char *kProductName = "Korvex";
inline constexpr const char *kIdentifier = "com.korvex.desktop";
inline constexpr const char *kDescription = "Korvex Desktop Application";

} // namespace korvex
