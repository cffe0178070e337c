#pragma once

#include "StudentImport.h"

#include "data/MutationQueue.h"
#include "kit/Modal.h"

#include <QJsonArray>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;

namespace korvex {

class ErrorBanner;
class ImportPreviewModel;
class ImportPreviewView;

// "Bulk Student Admissions": reads a spreadsheet on a worker thread (with progress, so a long sheet
// never freezes the window), matches each row's class to the school's arms, previews the rows and
// sends them in one write through the mutation queue.
class BulkAdmissionDialog : public Modal {
    Q_OBJECT
public:
    BulkAdmissionDialog(QWidget *owner, MutationQueue *queue);

    void setArms(const QJsonArray &arms);

    // Reads the file as the picker would hand it over; completes when the preview is ready or failed.
    QCoro::Task<void> readFile(QString path);
    void setRows(const QList<StudentImportRow> &rows);
    const QList<StudentImportRow> &rows() const;

    QString errorMessage() const;
    QStringList serviceErrors() const { return m_serviceErrors; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *browseButton() const { return m_browse; }
    ImportPreviewView *preview() const { return m_preview; }
    bool isReading() const { return m_reading; }
    bool isBusy() const { return m_busy; }

public Q_SLOTS:
    void open() override; // clears the error and the parsed rows
    void browse();
    void clearRows();
    void submit();

Q_SIGNALS:
    // Sent or queued; rowsSent counts the rows in the write.
    void imported(const korvex::RunOutcome &outcome, int rowsSent);
    // A read finished (the preview is ready, or the error is shown).
    void readFinished();

private:
    QCoro::Task<void> send(QJsonArray payload);
    void setError(const QString &message, const QStringList &serviceErrors = {});
    void updateState();

    QPointer<MutationQueue> m_queue;
    ClassArmMatcher m_matcher;
    ImportPreviewModel *m_model;
    ImportPreviewView *m_preview;
    ErrorBanner *m_error;
    QLabel *m_serviceErrorList;
    QPushButton *m_browse;
    QProgressBar *m_progress;
    QLabel *m_progressLabel;
    QPushButton *m_clear;
    QPushButton *m_import;
    QStringList m_serviceErrors;
    int m_readSeq = 0;
    bool m_reading = false;
    bool m_busy = false;
};

} // namespace korvex
