#pragma once

#include "kit/Modal.h"
#include "kit/Workbook.h"

#include <qcoro/qcorotask.h>

class QLabel;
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
