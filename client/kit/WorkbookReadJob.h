#pragma once

#include "Workbook.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QProcess;
class QThread;
class QTimer;

namespace korvex {

// Reads a workbook without freezing the window. A file is read by the workbook reader process
// (korvex-workbook-reader, installed next to the application) under a memory and a time limit, so a
// damaged file that makes a reader library fault, run away or fill the memory ends that process and
// never the application: such a read ends with damagedWorkbook(). progress() and finished() arrive
// on the thread that started the job. The job deletes itself after finished() unless the caller
// keeps it (setAutoDelete(false)).
class WorkbookReadJob : public QObject {
    Q_OBJECT
public:
    // What runs on the worker thread: a read of the file with a progress callback.
    using Reader = std::function<WorkbookReadResult(const std::function<void(int)> &progress)>;

    explicit WorkbookReadJob(QString path, QObject *parent = nullptr);
    // Runs `reader` on a worker thread of this process in place of reading the file (tests stage
    // failures no real file can, such as running out of memory). Whatever it throws still ends the job
    // with an error.
    explicit WorkbookReadJob(Reader reader, QObject *parent = nullptr);
    ~WorkbookReadJob() override;

    // The reader process's limits, before start(): how long it may take, and how much address space
    // it may hold.
    static constexpr int kDefaultTimeLimitMs = 120000;
    static constexpr qint64 kDefaultMemoryLimit = 2LL * 1024 * 1024 * 1024;
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    void setMemoryLimit(qint64 bytes) { m_memoryLimit = bytes; }
    // The program to run in place of the installed reader (tests stage a reader that crashes or hangs).
    void setReaderProgram(QString program) { m_program = std::move(program); }
    // The installed reader: next to the application's executable (development builds may name
    // another in KORVEX_WORKBOOK_READER). Empty when there is none.
    static QString readerProgram();

    void start();
    bool isRunning() const { return m_running; }
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    const WorkbookReadResult &result() const { return m_result; }

Q_SIGNALS:
    void progress(int percent);
    void finished(const korvex::WorkbookReadResult &result);

private:
    void startProcess();
    void readFrames();
    void processEnded();
    void finish(WorkbookReadResult result);

    Reader m_reader;
    QString m_path;
    QString m_program;
    int m_timeLimitMs = kDefaultTimeLimitMs;
    qint64 m_memoryLimit = kDefaultMemoryLimit;
    QProcess *m_process = nullptr;
    QTimer *m_timer = nullptr;
    QByteArray m_frames;
    std::optional<WorkbookReadResult> m_answer; // the reader's last frame
    bool m_malformed = false;
    bool m_timedOut = false;
    QThread *m_thread = nullptr;
    WorkbookReadResult m_result;
    bool m_running = false;
    bool m_autoDelete = true;
};

// A read that faulted, ran out of time or passed its memory limit.
QString damagedWorkbook();

// Awaitable form: reads (as the job does) and resumes on the calling (GUI) thread. `onProgress`
// is called on the GUI thread with the share read.
// Never throws: every failure of the read is the result's error.
QCoro::Task<WorkbookReadResult> readWorkbookRowsAsync(QString path, std::function<void(int)> onProgress = {});
QCoro::Task<WorkbookReadResult> readWorkbookAsync(WorkbookReadJob *job, std::function<void(int)> onProgress = {});

} // namespace korvex

Q_DECLARE_METATYPE(korvex::WorkbookReadResult)
