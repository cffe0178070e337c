#pragma once

#include "ExpenseRecords.h"

#include "kit/Modal.h"

class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace korvex {

// "Expense Details": the expense, and for a pending one the note and the two decisions.
class ExpenseDetailsDialog : public Modal {
    Q_OBJECT
public:
    explicit ExpenseDetailsDialog(QWidget *owner);
    // What the signed-in role may do here; a refused decision or edit is not offered.
    void setRights(bool mayEdit, bool mayDecide);

    void setExpense(const Expense &expense);
    const Expense &expense() const { return m_expense; }
    void setBusy(bool busy);
    QList<QPair<QString, QString>> rows() const { return m_rows; }
    QString note() const;
    void clearNote();

    QPlainTextEdit *noteField() const { return m_note; }
    QPushButton *approveButton() const { return m_approve; }
    QPushButton *rejectButton() const { return m_reject; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *closeButton() const { return m_close; }
    // Why an expense recorded on this computer offers no edit or decision; hidden for the others.
    QLabel *waitingNote() const { return m_waiting; }

Q_SIGNALS:
    void approveRequested(const QString &expenseId, const QString &note);
    void rejectRequested(const QString &expenseId, const QString &note);
    void editRequested(const Expense &expense);

private:
    Expense m_expense;
    QFormLayout *m_form;
    QWidget *m_decision;
    QPlainTextEdit *m_note;
    QPushButton *m_edit;
    QPushButton *m_close;
    QPushButton *m_reject;
    QPushButton *m_approve;
    QLabel *m_waiting;
    QList<QPair<QString, QString>> m_rows;
    bool m_mayEdit = true;
    bool m_mayDecide = true;
};

} // namespace korvex
