#include "WorkbookReadJob.h"

#include <QMetaObject>
#include <QThread>

#include <qcoro/qcorosignal.h>

#include <exception>
#include <new>

namespace korvex {

namespace {

// The worker's whole read, with anything it throws turned into the result's error: an exception
// leaving a thread's function ends the program.
WorkbookReadResult runReader(const WorkbookReadJob::Reader &reader, const std::function<void(int)> &progress)
{
    try {
        return reader(progress);
    } catch (const std::bad_alloc &) {
        return {{}, notEnoughMemory()};
    } catch (const std::exception &e) {
        return {{}, QStringLiteral("The workbook could not be read: %1").arg(QString::fromLocal8Bit(e.what()))};
    } catch (...) {
        return {{}, QStringLiteral("The workbook could not be read.")};
    }
}

} // namespace

WorkbookReadJob::WorkbookReadJob(QString path, QObject *parent)
    : WorkbookReadJob(Reader([path = std::move(path)](const std::function<void(int)> &progress) {
                          return readWorkbookRows(path, progress);
                      }),
                      parent)
{
}

WorkbookReadJob::WorkbookReadJob(Reader reader, QObject *parent) : QObject(parent), m_reader(std::move(reader))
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
    m_thread = QThread::create([self, reader = m_reader] {
        auto report = [self](int percent) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, percent] {
                    if (self)
                        Q_EMIT self->progress(percent);
                },
                Qt::QueuedConnection);
        };
        auto finish = [self](WorkbookReadResult result) {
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
        };
        try {
            finish(runReader(reader, report));
        } catch (...) {
            // Not even the answer could be handed over (memory); the small one below still fits.
            finish({{}, notEnoughMemory()});
        }
    });
    m_thread->start();
}

QCoro::Task<WorkbookReadResult> readWorkbookAsync(WorkbookReadJob *job, std::function<void(int)> onProgress)
{
    job->setAutoDelete(false);
    if (onProgress)
        QObject::connect(job, &WorkbookReadJob::progress, job, onProgress);
    job->start();
    co_await qCoro(job, &WorkbookReadJob::finished);
    WorkbookReadResult result;
    try {
        result = job->result();
    } catch (const std::bad_alloc &) {
        result = {{}, notEnoughMemory()};
    }
    job->deleteLater();
    co_return result;
}

QCoro::Task<WorkbookReadResult> readWorkbookRowsAsync(QString path, std::function<void(int)> onProgress)
{
    auto *job = new WorkbookReadJob(std::move(path));
    // Named before the co_await: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<WorkbookReadResult> read = readWorkbookAsync(job, std::move(onProgress));
    WorkbookReadResult result = co_await std::move(read);
    co_return result;
}

} // namespace korvex
