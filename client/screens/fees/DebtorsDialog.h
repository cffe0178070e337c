#pragma once

#include "Debtors.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace korvex {

// The debtors list as a table: student, reg. number, class, term fee, paid, late penalty, balance.
class DebtorsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setResult(debtors::Result result);
    const debtors::Result &result() const { return m_result; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    debtors::Result m_result;
};

// "Debtors List": choose the session, term, section and class; the list is worked out at once on this
// computer from the lists it holds, and says what it was computed from and when.
class DebtorsDialog : public QDialog {
    Q_OBJECT
public:
    explicit DebtorsDialog(QWidget *parent = nullptr);

    struct Sources {
        QJsonArray schedules, transactions, students;
        bool fromDevice = false;      // answered from the copy on this computer
        bool studentsComplete = true; // every page of the students was read
        QDateTime asOf;
    };
    void setSources(Sources sources);
    void setSchoolName(const QString &name) { m_schoolName = name; }

    QComboBox *sessionChoice() const { return m_session; }
    QComboBox *termChoice() const { return m_term; }
    QComboBox *sectionChoice() const { return m_section; }
    QComboBox *classChoice() const { return m_class; }
    QTableView *table() const { return m_table; }
    DebtorsModel *model() const { return m_model; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *exportButton() const { return m_export; }
    QString sourceText() const;
    QString totalsText() const;
    QString choiceText() const;
    debtors::Choice choice() const;
    PrintDocument document() const;

Q_SIGNALS:
    void printRequested();
    void exportRequested();

private:
    void fillPeriods();
    void fillClasses();
    void recompute();

    Sources m_sources;
    debtors::Result m_all; // the section, before the class choice
    QString m_schoolName;
    QComboBox *m_session;
    QComboBox *m_term;
    QComboBox *m_section;
    QComboBox *m_class;
    QLabel *m_source;
    QLabel *m_totals;
    QTableView *m_table;
    DebtorsModel *m_model;
    QPushButton *m_print;
    QPushButton *m_export;
};

} // namespace korvex
