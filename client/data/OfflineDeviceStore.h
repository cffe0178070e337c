#pragma once

#include "CacheSlot.h"
#include "Wakeup.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <optional>

class QSqlDatabase;

namespace korvex {

// The offline cache's SQLite file, driven by one writer thread with its own connection. Operations
// are applied strictly in the order they were issued; whatever is queued when the thread wakes is
// applied in one transaction, so bursts of puts cost one commit.
class OfflineDeviceStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 1;

    explicit OfflineDeviceStore(QString path, QObject *parent = nullptr);
    ~OfflineDeviceStore() override; // applies what is queued, then stops

    void put(const QString &key, const CachedResponse &entry);
    // Completes when everything issued before has been applied.
    QCoro::Task<void> clear();
    QCoro::Task<void> flush();
    // Every record; empty when the store is unavailable or the read fails.
    QCoro::Task<CacheRows> readAll();
    // Completes when the open attempt has ended; true when the file is in use.
    QCoro::Task<bool> opened();

    // Known once the open attempt has ended.
    std::optional<bool> isOpen() const { return m_openOutcome; }

    // The entry's text as stored: {"cachedAt","endpoint","data"}, in that order, so that a load can
    // take the first two and keep the body as text.
    static QByteArray encode(const CachedResponse &entry);
    static std::optional<CacheSlot> decode(const QByteArray &text);

private:
    struct Op {
        quint64 seq;
        std::function<void(QSqlDatabase &)> apply;
    };
    class Worker;

    quint64 enqueue(std::function<void(QSqlDatabase &)> apply);
    QCoro::Task<void> waitFor(quint64 seq);
    void markApplied(quint64 seq);
    void workerLoop();
    bool openDatabase(QSqlDatabase &db);
    bool tryOpen(QSqlDatabase &db, QString *error, bool *damaged);
    void moveAside(const QString &reason);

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
    CacheRows m_readRows;
};

} // namespace korvex
