#pragma once

#include "Workbook.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QThread;

namespace korvex {

// Reads a workbook on a worker thread so a large sheet never freezes the window. progress() and
// finished() arrive on the thread that started the job. The job deletes itself after finished()
// unless the caller keeps it (setAutoDelete(false)).
class WorkbookReadJob : public QObject {
    Q_OBJECT
public:
    explicit WorkbookReadJob(QString path, QObject *parent = nullptr);
    ~WorkbookReadJob() override;

    void start();
    bool isRunning() const { return m_running; }
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    const WorkbookReadResult &result() const { return m_result; }

Q_SIGNALS:
    void progress(int percent);
    void finished(const korvex::WorkbookReadResult &result);

private:
    QString m_path;
    QThread *m_thread = nullptr;
    WorkbookReadResult m_result;
    bool m_running = false;
    bool m_autoDelete = true;
};

// Awaitable form: reads on a worker thread and resumes on the calling (GUI) thread. `onProgress`
// is called on the GUI thread with the share read.
QCoro::Task<WorkbookReadResult> readWorkbookRowsAsync(QString path, std::function<void(int)> onProgress = {});

} // namespace korvex

Q_DECLARE_METATYPE(korvex::WorkbookReadResult)
