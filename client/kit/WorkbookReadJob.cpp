#include "WorkbookReadJob.h"

#include "WorkbookReaderProtocol.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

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

QString damagedWorkbook()
{
    return QStringLiteral("This file is damaged and could not be read.");
}

WorkbookReadJob::WorkbookReadJob(QString path, QObject *parent) : QObject(parent), m_path(std::move(path))
{
}

QString WorkbookReadJob::readerProgram()
{
#if KORVEX_DEV_OVERRIDES
    if (const QString configured = qEnvironmentVariable("KORVEX_WORKBOOK_READER"); !configured.isEmpty())
        return configured;
#endif
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/korvex-workbook-reader");
    return QFileInfo(installed).isExecutable() ? installed : QString();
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
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

void WorkbookReadJob::start()
{
    if (m_running || m_thread || m_process)
        return;
    m_running = true;
    if (!m_reader) {
        startProcess();
        return;
    }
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

void WorkbookReadJob::finish(WorkbookReadResult result)
{
    m_result = std::move(result);
    m_running = false;
    Q_EMIT finished(m_result);
    if (m_autoDelete)
        deleteLater();
}

void WorkbookReadJob::startProcess()
{
    const QString program = m_program.isEmpty() ? readerProgram() : m_program;
    if (program.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            finish({{}, QStringLiteral("The workbook reader is missing from this installation of Korvex.")});
        });
        return;
    }
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardInputFile(QProcess::nullDevice());
    const rlim_t memory = rlim_t(m_memoryLimit);
    const rlim_t seconds = rlim_t(m_timeLimitMs / 1000 + 5);
    // In the child, before the reader runs: its address space is capped (a reader asked for
    // gigabytes by a damaged length fails to get them), its processor time too, as a second bound
    // behind the timer, and a crash leaves no core file behind.
    m_process->setChildProcessModifier([memory, seconds] {
#if !defined(__SANITIZE_ADDRESS__)
        // (A reader built with AddressSanitizer reserves terabytes of address space for its shadow
        // memory and could not start under this cap; such builds keep the other limits.)
        const rlimit as{memory, memory};
        ::setrlimit(RLIMIT_AS, &as);
#else
        Q_UNUSED(memory);
#endif
        const rlimit cpu{seconds, seconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &WorkbookReadJob::readFrames);
    connect(m_process, &QProcess::finished, this, &WorkbookReadJob::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_process->deleteLater();
        m_process = nullptr;
        m_timer->stop();
        finish({{}, QStringLiteral("The workbook reader could not be started.")});
    });
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_process)
            m_process->kill();
    });
    m_timer->start(m_timeLimitMs);
    m_process->start(program, {m_path});
}

void WorkbookReadJob::readFrames()
{
    using namespace workbook_protocol;
    m_frames += m_process->readAllStandardOutput();
    FrameReader reader{std::move(m_frames)};
    const bool whole = reader.take([this](char kind, const QByteArray &payload) {
        if (m_answer) {
            m_malformed = true; // nothing may follow the last frame
            return;
        }
        switch (kind) {
        case Progress:
            if (payload.size() == 1 && quint8(payload.at(0)) <= 100)
                Q_EMIT progress(quint8(payload.at(0)));
            break;
        case Rows:
            if (auto rows = decodeRows(payload))
                m_answer = WorkbookReadResult{std::move(*rows), {}};
            else
                m_malformed = true;
            break;
        case Refusal:
            m_answer = WorkbookReadResult{{}, QString::fromUtf8(payload)};
            if (m_answer->error.isEmpty())
                m_malformed = true;
            break;
        case OutOfMemory:
            m_answer = WorkbookReadResult{{}, damagedWorkbook()};
            break;
        }
    });
    m_frames = std::move(reader.buffer);
    if (!whole) {
        m_malformed = true;
        m_process->kill();
    }
}

void WorkbookReadJob::processEnded()
{
    readFrames();
    m_timer->stop();
    const bool clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    m_process->deleteLater();
    m_process = nullptr;
    if (m_timedOut || !clean || m_malformed || !m_answer || !m_frames.isEmpty()) {
        finish({{}, damagedWorkbook()});
        return;
    }
    finish(std::move(*m_answer));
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
