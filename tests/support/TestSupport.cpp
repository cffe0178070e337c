/*
 * Blocks a test until something happens, and keeps a copy of log messages on their way to the
 * usual handler. The waits let the event loop run, so timers and network replies go on meanwhile,
 * and they give false on a timeout. A LoggedMessages object replaces the global message handler
 * while it lives, and the static callback finds it through g_current.
 */
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QtGlobal>

namespace korvex::test {
QString sourceDir()
{
    return qEnvironmentVariable("KORVEX_SOURCE_DIR");
}

bool waitFor(QObject *sender, const char *signal, int timeoutMs)
{
    // The spy listens only from here on, so a signal emitted before the call is missed.
    QSignalSpy spy(sender, signal);
    return spy.wait(timeoutMs);
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

namespace {
// The innermost watch; the handler runs on whichever thread logs, but tests log from the main one.
LoggedMessages *g_current = nullptr;
} // namespace

LoggedMessages::LoggedMessages() : m_outer(g_current)
{
    // Set before the handler goes in, so that the first message already finds its watch.
    g_current = this;
    m_previous = qInstallMessageHandler(&LoggedMessages::record);
}

LoggedMessages::~LoggedMessages()
{
    qInstallMessageHandler(m_previous);
    g_current = m_outer;
}

void LoggedMessages::record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LoggedMessages *watch = g_current;
    if (!watch)
        return;
    watch->m_seen.append(message);
    if (watch->m_previous)
        watch->m_previous(type, context, message);
}

bool LoggedMessages::waitFor(const QRegularExpression &pattern, int timeoutMs) const
{
    return waitUntil([&] { return !m_seen.filter(pattern).isEmpty(); }, timeoutMs);
}
} // namespace korvex::test
