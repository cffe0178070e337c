#pragma once

#include "kit/PeriodChoices.h"

#include "kit/FormModal.h"

#include <QJsonObject>

class QComboBox;
class QLineEdit;

namespace korvex {

class DateField;

// "Define School Fee Schedule": section, session, term, fee, late penalty, opening and due dates.
// Amounts are read exactly (to the kobo) and sent in naira; a field that is missing or wrong takes the
// focus and says what is wrong.
class ScheduleDialog : public FormModal {
    Q_OBJECT
public:
    explicit ScheduleDialog(QWidget *owner);

    using Choices = QList<QPair<QString, QString>>; // id, label
    void setSections(const Choices &sections);
    void setSessions(const Choices &sessions);
    void setTerms(const Choices &terms);
    // The terms of a /term answer, each with its session: the term list follows the session chosen.
    void setTermList(const QList<PeriodTerm> &terms);
    // The school's current session and term, which a new form starts on.
    void setCurrentPeriod(const std::optional<QString> &session, const std::optional<QString> &term);
    PeriodChoices *periods() const { return m_periods; }
    // After a save the fee and the penalty are cleared; the rest stays for the next schedule.
    void clearAfterSave() override;

    QComboBox *sectionChoice() const { return m_section; }
    QComboBox *sessionChoice() const { return m_session; }
    QComboBox *termChoice() const { return m_term; }
    QLineEdit *amountField() const { return m_amount; }
    QLineEdit *penaltyField() const { return m_penalty; }
    DateField *openField() const { return m_open; }
    DateField *dueField() const { return m_due; }

Q_SIGNALS:
    void submitted(const QJsonObject &schedule);

protected:
    void submit() override;

private:
    bool refuse(QWidget *field, const QString &message);

    QComboBox *m_section;
    QComboBox *m_session;
    QComboBox *m_term;
    PeriodChoices *m_periods = nullptr;
    QLineEdit *m_amount;
    QLineEdit *m_penalty;
    DateField *m_open;
    DateField *m_due;
};

} // namespace korvex
