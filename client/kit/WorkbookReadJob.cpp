#include "WorkbookReadJob.h"

#include <QMetaObject>
#include <QThread>

#include <qcoro/qcorosignal.h>

namespace korvex {

WorkbookReadJob::WorkbookReadJob(QString path, QObject *parent) : QObject(parent), m_path(std::move(path))
{
}

WorkbookReadJob::~WorkbookReadJob()
{
    // The worker only touches its own copies and reports through queued calls guarded by this
    // object's lifetime, so waiting for it here is the only cleanup needed.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void WorkbookReadJob::start()
{
    if (m_running || m_thread)
        return;
    m_running = true;
    QPointer<WorkbookReadJob> self(this);
    const QString path = m_path;
    m_thread = QThread::create([self, path] {
        auto report = [self](int percent) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, percent] {
                    if (self)
                        Q_EMIT self->progress(percent);
                },
                Qt::QueuedConnection);
        };
        WorkbookReadResult result = readWorkbookRows(path, report);
        QMetaObject::invokeMethod(
            self.data(),
            [self, result = std::move(result)] {
                if (!self)
                    return;
                self->m_result = result;
                self->m_running = false;
                Q_EMIT self->finished(self->m_result);
                if (self->m_autoDelete)
                    self->deleteLater();
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

QCoro::Task<WorkbookReadResult> readWorkbookRowsAsync(QString path, std::function<void(int)> onProgress)
{
    auto *job = new WorkbookReadJob(std::move(path));
    job->setAutoDelete(false);
    if (onProgress)
        QObject::connect(job, &WorkbookReadJob::progress, job, onProgress);
    job->start();
    co_await qCoro(job, &WorkbookReadJob::finished);
    WorkbookReadResult result = job->result();
    job->deleteLater();
    co_return result;
}

} // namespace korvex
