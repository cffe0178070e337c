#pragma once

#include <coroutine>
#include <utility>
#include <vector>

namespace korvex {

// Coroutines that wait until another part of the code announces a change. Waiters are resumed
// directly by wakeAll(), never through a queued connection: a burst of announcements must not
// resume a waiter twice, and the resumption should not cost an extra turn of the event loop.
// Waiters re-check their condition after waking.
class Wakeup {
public:
    struct Awaiter {
        Wakeup *wakeup;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { wakeup->m_waiting.push_back(h); }
        void await_resume() const noexcept {}
    };

    Wakeup() = default;
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;

    Awaiter wait() { return Awaiter{this}; }

    void wakeAll()
    {
        // Taken out first: a resumed waiter may wait again, or destroy the owner of this object.
        const std::vector<std::coroutine_handle<>> waiting = std::exchange(m_waiting, {});
        for (std::coroutine_handle<> h : waiting)
            h.resume();
    }

private:
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace korvex
