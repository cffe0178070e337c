#pragma once

#include <QEventLoop>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace korvex::test {
// The source tree root, for fixtures.
QString sourceDir();

// Runs a task to its end on a local event loop (tests only).
template <typename T> T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    QObject context;
    QCoro::connect(std::move(task), &context, [&](T value) {
        result.emplace(std::move(value));
        loop.quit();
    });
    if (!result)
        loop.exec();
    return std::move(*result);
}

// Runs a task without a result to its end on a local event loop.
inline void awaitDone(QCoro::Task<void> task)
{
    bool done = false;
    QEventLoop loop;
    QObject context;
    QCoro::connect(std::move(task), &context, [&] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
}

// Waits for a signal of sender (or up to timeoutMs); true when it came.
bool waitFor(QObject *sender, const char *signal, int timeoutMs = 10000);
// Waits until the condition holds (or up to timeoutMs).
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

// Keeps every message logged while it lives and passes each on to the handler before it (QtTest's,
// which still matches them against ignoreMessage), so that a test can wait for the warning a load
// that fails prints instead of ending before it comes.
class LoggedMessages
{
public:
    LoggedMessages();
    ~LoggedMessages();
    LoggedMessages(const LoggedMessages &) = delete;
    LoggedMessages &operator=(const LoggedMessages &) = delete;
    // Waits until a message matching the pattern has been logged (or up to timeoutMs).
    bool waitFor(const QRegularExpression &pattern, int timeoutMs = 10000) const;

private:
    QStringList m_seen;
    LoggedMessages *m_outer = nullptr;
    void (*m_previous)(QtMsgType, const QMessageLogContext &, const QString &) = nullptr;
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message);
};
} // namespace korvex::test
