#pragma once

#include "SignedInSandbox.h"

#include <QSize>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace korvex::test {

// The two window sizes every screen is checked at: the smallest supported and a common laptop's.
inline constexpr QSize kSmallWindow{1024, 640};
inline constexpr QSize kLargeWindow{1280, 840};

// One screen alone in a plain window of a given size, filling it edge to edge as the workspace's
// content area would.
template <typename Screen> struct ScreenWindow {
    std::unique_ptr<QWidget> window;
    Screen *screen = nullptr;

    // Builds the screen from the context and shows the window; false when the window never appeared.
    bool show(const ScreenContext &context, QSize size = kLargeWindow)
    {
        makeWindow(size);
        return place(context);
    }

    // The two halves of show(), for a context that needs the window first (a print host over it).
    QWidget *makeWindow(QSize size = kLargeWindow)
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        return window.get();
    }
    bool place(const ScreenContext &context)
    {
        screen = new Screen(context, window.get());
        window->layout()->addWidget(screen);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // As show(), then waits until the screen's first load is over and the service is quiet, and
    // clears the service's request log: what a test then finds in it is what the test did.
    bool showLoaded(SignedInSandbox &env, QSize size = kLargeWindow)
    {
        if (!show(env.context(), size) || !waitUntil([&] { return !screen->isLoading(); }))
            return false;
        env.settle();
        return env.sandbox.clearLog();
    }

    void close()
    {
        window.reset();
        screen = nullptr;
    }
};

} // namespace korvex::test
