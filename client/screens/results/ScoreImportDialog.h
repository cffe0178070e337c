#pragma once

#include "kit/Modal.h"
#include "kit/Workbook.h"

#include <qcoro/qcorotask.h>

class QLabel;
class QMimeData;
class QPushButton;

namespace korvex {

// "Import Score Sheet Excel": explains the expected columns and opens the file chooser; the rows
// read from the chosen file go back to the sheet, which applies them.
class ScoreImportDialog : public Modal {
    Q_OBJECT
public:
    explicit ScoreImportDialog(QWidget *owner);

    void openFor(int noOfCa);
    QPushButton *browseArea() const { return m_browse; }
    QString helpText() const;
    // Reads the file at path as if it had been chosen (the chooser calls this too).
    void readFile(const QString &path);

    // The one .xlsx or .xls file a drop carries, empty otherwise.
    static QString droppedWorkbook(const QMimeData *mime);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void rowsRead(const korvex::WorkbookRows &rows);
    void readFailed();

private:
    void choose();
    QCoro::Task<void> read(QString path);

    QLabel *m_help = nullptr;
    QLabel *m_columns = nullptr;
    QPushButton *m_browse = nullptr;
    int m_readSeq = 0;
};

} // namespace korvex
