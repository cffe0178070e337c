#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// A message is a 4-byte big-endian length and that many bytes of a JSON array of texts; the running
// copy answers with kAck once it has taken them. Arguments are short: a longer message is refused.
constexpr qsizetype kMaxMessage = 64 * 1024;
const QByteArray kAck = "ok\n"_ba;

QByteArray framed(const QStringList &arguments)
{
    const QByteArray body = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    return out + body;
}

} // namespace

SingleInstance::SingleInstance(QString dataDir, QObject *parent)
    : QObject(parent), m_dataDir(std::move(dataDir)), m_lock(m_dataDir + u'/' + lockFileName())
{
    // Never stale by age (a copy may run for weeks); stale only when the process it names has gone.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    m_lock.unlock();
}

QString SingleInstance::serverName(const QString &dataDir)
{
    const QString canonical = QFileInfo(dataDir).canonicalFilePath();
    const QByteArray id =
        QCryptographicHash::hash((canonical.isEmpty() ? QDir::cleanPath(dataDir) : canonical).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    // The runtime folder belongs to the user alone (mode 0700), so no other account can listen in
    // the running copy's place or read the arguments handed over.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u"/korvex-"_s + QString::fromLatin1(id);
}

SingleInstance::Claim SingleInstance::claim(const QStringList &arguments, int waitMs, bool holderIsQuitting)
{
    const QDeadlineTimer deadline(waitMs);
    do {
        if (m_lock.tryLock(holderIsQuitting ? waitMs : 0)) {
            const QString name = serverName(m_dataDir);
            // A socket file left by a copy that crashed would refuse the listen.
            QLocalServer::removeServer(name);
            m_server = std::make_unique<QLocalServer>();
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            if (!m_server->listen(name))
                qWarning("[singleInstance] cannot listen on %s: %s", qPrintable(name),
                         qPrintable(m_server->errorString()));
            connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
                while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
                    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                    // A peer that connects and says nothing is dropped.
                    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
                    readMessage(socket);
                }
            });
            return Claim::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // The data directory cannot hold a lock file (read-only, full): the data layer reports the
            // storage problem; running beats refusing to start.
            qWarning("[singleInstance] cannot create the lock file in %s", qPrintable(m_dataDir));
            return Claim::First;
        }
        // Another copy holds the lock: it may still be starting, so try until it listens.
        holderIsQuitting = false;
        if (handOver(arguments, int(qMax<qint64>(1, qMin<qint64>(deadline.remainingTime(), 2000)))))
            return Claim::HandedOver;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return Claim::NoAnswer;
}

bool SingleInstance::handOver(const QStringList &arguments, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    socket.connectToServer(serverName(m_dataDir));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(framed(arguments));
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    QByteArray answer;
    while (answer.size() < kAck.size() && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        answer += socket.readAll();
    return answer.startsWith(kAck);
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    char head[4];
    socket->peek(head, 4);
    const quint32 size = qFromBigEndian<quint32>(head);
    if (size > kMaxMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(size))
        return;
    socket->read(4);
    const QByteArray body = socket->read(size);
    QStringList arguments;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    for (const QJsonValue &v : doc.array())
        arguments.append(v.toString());
    socket->write(kAck);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT activated(arguments);
}

} // namespace korvex
