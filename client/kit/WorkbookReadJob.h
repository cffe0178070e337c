#pragma once

#include "Workbook.h"

#include <QObject>
#include <QPointer>

#include <functional>

#include <qcoro/qcorotask.h>

class QThread;

namespace korvex {

// Reads a workbook on a worker thread so a large sheet never freezes the window. progress() and
// finished() arrive on the thread that started the job. The job deletes itself after finished()
// unless the caller keeps it (setAutoDelete(false)).
class WorkbookReadJob : public QObject {
    Q_OBJECT
public:
    // What runs on the worker thread: a read of the file with a progress callback.
    using Reader = std::function<WorkbookReadResult(const std::function<void(int)> &progress)>;

    explicit WorkbookReadJob(QString path, QObject *parent = nullptr);
    // Runs `reader` in place of reading the file (tests stage failures no real file can, such as
    // running out of memory). Whatever it throws still ends the job with an error.
    explicit WorkbookReadJob(Reader reader, QObject *parent = nullptr);
    ~WorkbookReadJob() override;

    void start();
    bool isRunning() const { return m_running; }
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    const WorkbookReadResult &result() const { return m_result; }

Q_SIGNALS:
    void progress(int percent);
    void finished(const korvex::WorkbookReadResult &result);

private:
    Reader m_reader;
    QThread *m_thread = nullptr;
    WorkbookReadResult m_result;
    bool m_running = false;
    bool m_autoDelete = true;
};

// Awaitable form: reads on a worker thread and resumes on the calling (GUI) thread. `onProgress`
// is called on the GUI thread with the share read.
// Never throws: every failure of the read is the result's error.
QCoro::Task<WorkbookReadResult> readWorkbookRowsAsync(QString path, std::function<void(int)> onProgress = {});
QCoro::Task<WorkbookReadResult> readWorkbookAsync(WorkbookReadJob *job, std::function<void(int)> onProgress = {});

} // namespace korvex

Q_DECLARE_METATYPE(korvex::WorkbookReadResult)
