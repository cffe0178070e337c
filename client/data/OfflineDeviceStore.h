#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <qcoro/qcorotask.h>

// After the Qt headers: moc cannot read the standard library's <concepts> unless Qt's come first.
#include "Wakeup.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;

namespace korvex {

// What the lookups need of an entry: everything but its body.
struct CacheIndexRow {
    QString key;
    QString cachedAt;
    QString endpoint;
    QJsonValue::Type type = QJsonValue::Null; // of the body
};

// The offline cache's SQLite file: table `entries` holds what the lookups need (key, cachedAt,
// endpoint, the body's JSON type) in the order written, table `bodies` the bodies' JSON text, so a
// load reads the small table only. Writes go through one writer thread with its own connection and
// are applied strictly in the order issued; whatever is queued when the thread wakes is applied in
// one transaction, so bursts of puts cost one commit. Bodies are read on demand on the calling
// thread through a second connection; the file is in WAL mode, so such a read never waits for the
// writer and sees every write reported applied.
class OfflineDeviceStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 2;

    explicit OfflineDeviceStore(QString path, QObject *parent = nullptr);
    ~OfflineDeviceStore() override; // applies what is queued, then stops

    // Each write answers its number, which writesApplied reports once the write has been applied.
    quint64 put(const QString &key, const QString &cachedAt, const QString &endpoint, const QJsonValue &data);
    quint64 remove(const QString &key);
    // Completes when everything issued before has been applied.
    QCoro::Task<void> clear();
    QCoro::Task<void> flush();
    // Every entry without its body, in the order written; empty when the store is unavailable or the
    // read fails.
    QCoro::Task<QList<CacheIndexRow>> readIndex();
    // Completes when the open attempt has ended; true when the file is in use.
    QCoro::Task<bool> opened();

    // Known once the open attempt has ended.
    std::optional<bool> isOpen() const { return m_openOutcome; }

    enum class BodyRead { Found, Missing, Failed };
    // The stored JSON text of the body under key, read at once on the calling thread (the thread
    // that made the store). Failed while the store is not open or when the read itself fails.
    BodyRead readBody(const QString &key, QByteArray *text);

    // JSON text of a body as stored (undefined is stored as null), and the type it parses to.
    static QByteArray encodeBody(const QJsonValue &data);
    static QJsonValue::Type typeOfText(const QByteArray &text);

Q_SIGNALS:
    // Every write numbered up to upTo has been applied; those listed in failed (ascending) did not
    // reach the file.
    void writesApplied(quint64 upTo, const QList<quint64> &failed);

private:
    class Connection;
    struct Op {
        quint64 seq;
        // false: the write did not reach the file.
        std::function<bool(Connection &)> apply;
    };
    class Worker;

    quint64 enqueue(std::function<bool(Connection &)> apply);
    QCoro::Task<void> waitFor(quint64 seq);
    void markApplied(quint64 seq, QList<quint64> failed);
    void workerLoop();
    bool openDatabase(Connection &c);
    bool tryOpen(Connection &c, QString *error, bool *damaged);
    void moveAside(const QString &reason);
    bool openReader();

    QString m_path;
    QString m_connection;
    QThread *m_thread = nullptr;

    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Op> m_queue;
    bool m_stopping = false;
    quint64 m_issued = 0;

    // GUI thread only.
    quint64 m_applied = 0;
    Wakeup m_wakeup;
    std::optional<bool> m_openOutcome;
    QList<CacheIndexRow> m_readRows;
    bool m_readerTried = false;
    std::unique_ptr<QSqlQuery> m_readBody;
};

} // namespace korvex
