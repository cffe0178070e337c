#pragma once

#include <QIcon>
#include <QMainWindow>

namespace korvex {

// The application's one window: titled, 1280 x 840 at start, never smaller than 1024 x 640, placed
// by the window system, with the platform's standard application menu. On a screen with less room
// than that it opens as large as the screen's free area allows, never larger, so that nothing of the
// window lies off the screen.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kInitialSize{1280, 840};
    static constexpr QSize kMinimumSize{1024, 640};
    static inline const QString kTitle = QStringLiteral("Korvex - School Management System");
    // The application icon at the sizes a window and a task bar use.
    static QIcon appIcon();

    explicit MainWindow(QWidget *content, QWidget *parent = nullptr);

    // A later start on the same data directory asked for this window: shown again if minimised or
    // hidden, raised and given the focus. The count and the arguments handed over are kept in the
    // window's "activations" and "handedArguments" properties, which development builds report.
    void bringToFront(const QStringList &arguments);

    // Shrinks the window, frame included, to the free area of its screen (without the panels and docks)
    // and brings it back inside that area; a window that fits is left as it is. Done when the window is
    // first shown and again once the window system has told its frame.
    void fitToScreen();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildStandardMenu();

    bool m_shownOnce = false;
};

// Application identity.
inline constexpr const char *kProductName = "Korvex";
inline constexpr const char *kIdentifier = "com.korvex.desktop";
inline constexpr const char *kDescription = "Korvex Desktop Application";

} // namespace korvex
