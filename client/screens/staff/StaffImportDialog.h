#pragma once

#include "StaffRecords.h"
#include "kit/Modal.h"

#include <QAbstractTableModel>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace korvex {

class ErrorBanner;

// The parsed rows of a staff sheet: name, staff ID and role.
class StaffImportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QList<staff::ImportRow> rows);
    const QList<staff::ImportRow> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<staff::ImportRow> m_rows;
};

// "Bulk Staff & Faculty Admissions": pick a sheet, preview its rows, import the complete ones. Rows
// that lack a required field are listed as left out, and the button counts only the rows it sends.
class StaffImportDialog : public Modal {
    Q_OBJECT
public:
    explicit StaffImportDialog(QWidget *owner);

    void openFresh();
    // Reads the chosen file (the picker's path) and shows its rows.
    QCoro::Task<void> loadFile(QString path);
    void setRows(const QList<staff::ImportRow> &rows);
    void clearRows();
    const staff::ImportPlan &plan() const { return m_plan; }
    void setError(const QString &message);
    QString error() const;
    // The service's reason for each row it refused, one line each, as it wrote them; cleared with
    // the error.
    void setRefusedRows(const QStringList &reasons);
    QString refusedText() const;
    void setBusy(bool busy);
    QString leftOutText() const;

    QPushButton *browseButton() const { return m_browse; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *clearButton() const { return m_clear; }
    StaffImportModel *model() const { return m_model; }

Q_SIGNALS:
    void importRequested(const QList<staff::ImportRow> &rows);
    void rowsParsed();

private:
    void browse();

    staff::ImportPlan m_plan;
    StaffImportModel *m_model;
    QStackedWidget *m_pages;
    ErrorBanner *m_error;
    QLabel *m_leftOut;
    QLabel *m_refused;
    QTableView *m_table;
    QPushButton *m_browse, *m_import, *m_clear, *m_cancel;
};

} // namespace korvex
