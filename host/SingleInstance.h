#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace korvex {

// One running copy per data directory. Two copies on the same files would each keep their own queue
// of offline writes and write it over the other's, so the first start takes a lock file in the data
// directory and listens on a local socket named from it; a later start finds that copy, hands it its
// command-line arguments (the running copy brings its window to the front) and ends. A lock left by a
// copy that crashed is taken over: the lock file names its process, which no longer runs.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,      // this process holds the data directory; it runs the application
        HandedOver, // another copy runs on it and was handed the arguments; this process ends
        NoAnswer,   // another copy holds it but did not take the arguments in time; this process ends
    };

    explicit SingleInstance(QString dataDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the data directory, or hands `arguments` to the copy that holds it. Waits up to waitMs for
    // a copy that is still starting to listen. A restart (after an update) starts the new process
    // while the old one is still quitting: with holderIsQuitting the start first waits up to waitMs
    // for the holder to let go instead of handing over to it.
    Claim claim(const QStringList &arguments, int waitMs = 10000, bool holderIsQuitting = false);

    // Set in the environment of the process a restart starts.
    static constexpr const char *kRestartVariable = "KORVEX_RESTARTED";

    // The local socket's address for a data directory: in the user's private runtime folder, named
    // from the directory's canonical path, so that two directories never share one.
    static QString serverName(const QString &dataDir);
    static QString lockFileName() { return QStringLiteral("korvex.lock"); }

Q_SIGNALS:
    // A later start on the same data directory handed over its arguments.
    void activated(const QStringList &arguments);

private:
    void readMessage(class QLocalSocket *socket);
    bool handOver(const QStringList &arguments, int waitMs);

    QString m_dataDir;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace korvex
