#pragma once

#include "kit/PeriodChoices.h"

#include "ExpenseRecords.h"

#include "kit/FormModal.h"

#include <QJsonObject>

class QComboBox;
class QLineEdit;

namespace korvex {

// "Record School Expense" and "Edit Expense Record": purpose, amount, section, session and term. The
// amount is read exactly (to the kobo) and sent in naira; a missing or wrong field takes the focus and
// says what is wrong.
class ExpenseFormDialog : public FormModal {
    Q_OBJECT
public:
    enum class Mode { Record, Edit };
    using Choices = QList<QPair<QString, QString>>; // id, label

    ExpenseFormDialog(QWidget *owner, Mode mode);

    void setSections(const Choices &sections);
    void setSessions(const Choices &sessions);
    void setTerms(const Choices &terms);
    // The terms of a /term answer, each with its session: the term list follows the session chosen.
    void setTermList(const QList<PeriodTerm> &terms);
    // The school's current session and term, which a new form starts on.
    void setCurrentPeriod(const std::optional<QString> &session, const std::optional<QString> &term);
    PeriodChoices *periods() const { return m_periods; }
    // Edit: fills the form from the expense.
    void setExpense(const Expense &expense);
    QString expenseId() const { return m_expenseId; }
    void clearAfterSave() override;

    QLineEdit *reasonField() const { return m_reason; }
    QLineEdit *amountField() const { return m_amount; }
    QComboBox *sectionChoice() const { return m_section; }
    QComboBox *sessionChoice() const { return m_session; }
    QComboBox *termChoice() const { return m_term; }

Q_SIGNALS:
    void submitted(const QString &expenseId, const QJsonObject &form);

protected:
    void submit() override;

private:
    void refuse(QWidget *field, const QString &message);

    Mode m_mode;
    QString m_expenseId;
    // The edited expense's section, session and term: lists that arrive after the dialog opened
    // choose them again, and one a list lacks stays unchosen rather than taking the list's first.
    QString m_wantedSection, m_wantedSession, m_wantedTerm;
    QLineEdit *m_reason;
    QLineEdit *m_amount;
    QComboBox *m_section;
    QComboBox *m_session;
    QComboBox *m_term;
    PeriodChoices *m_periods = nullptr;
};

} // namespace korvex
