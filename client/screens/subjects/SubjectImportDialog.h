/*
 * Declares the dialog that reads subjects from a spreadsheet and emits them as one payload.
 * Reading is asynchronous: readFile() returns before the rows are there, and fileRead() tells when
 * rows() and error() reflect the outcome.
 */
#pragma once

#include "SubjectRecords.h"

#include "kit/Modal.h"

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QTableView;

namespace korvex {

class ErrorBanner;
class SubjectImportPreview;

// "Bulk Import Curriculum": reads a spreadsheet, previews its rows and hands the importable ones on.
class SubjectImportDialog : public Modal {
    Q_OBJECT
public:
    explicit SubjectImportDialog(QWidget *owner);

    // Used when a read finishes, for sheets without a Section column; rows already read keep the
    // section they got.
    void setFirstSection(const QString &name) { m_firstSection = name; }
    void open() override;
    void readFile(const QString &path);
    void setError(const QString &message);
    QString error() const;
    void setBusy(bool busy);
    void clearRows();

    const QList<SubjectImportRow> &rows() const { return m_rows; }
    QPushButton *browseButton() const { return m_browse; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *clearButton() const { return m_clear; }
    QTableView *preview() const { return m_preview; }

Q_SIGNALS:
    void submitted(const QJsonObject &payload);
    void fileRead();

private:
    void choose();
    void refresh();
    void submit();
    QCoro::Task<void> read(QString path);

    QString m_firstSection;
    QList<SubjectImportRow> m_rows;
    ErrorBanner *m_error = nullptr;
    QPushButton *m_browse = nullptr;
    QTableView *m_preview = nullptr;
    SubjectImportPreview *m_model = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_import = nullptr;
    bool m_busy = false;
    // Number of the latest read, raised at each start; a read that finds a higher number on waking
    // has been overtaken.
    int m_readSeq = 0;
};

} // namespace korvex
