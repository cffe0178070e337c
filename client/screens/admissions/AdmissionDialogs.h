#pragma once

#include "AdmissionRecords.h"

#include "kit/FormModal.h"
#include "kit/Modal.h"
#include "kit/PeriodChoices.h"

#include <QJsonArray>
#include <QJsonObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace korvex {

class DateField;

// "New Admission Cycle Portal": title, description, session, fee, cap and the two portal dates.
class NewCycleDialog : public FormModal {
    Q_OBJECT
public:
    explicit NewCycleDialog(QWidget *owner);
    void setSessions(const QJsonArray &sessions);
    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QComboBox *sessionChoice() const { return m_session; }
    PeriodChoices *periods() const { return m_periods; }
    QLineEdit *feeField() const { return m_fee; }
    QLineEdit *capField() const { return m_cap; }
    DateField *openField() const { return m_open; }
    DateField *closeField() const { return m_close; }
    void clearAfterSave() override; // title, description, fee and cap; session and dates stay

Q_SIGNALS:
    void submitted(const QJsonObject &payload);

protected:
    void submit() override;

private:
    QLineEdit *m_title;
    QPlainTextEdit *m_description;
    QComboBox *m_session;
    PeriodChoices *m_periods = nullptr;
    QLineEdit *m_fee;
    QLineEdit *m_cap;
    DateField *m_open;
    DateField *m_close;
};

// The applicant's dossier, with the decisions the application's status allows.
class DossierDialog : public Modal {
    Q_OBJECT
public:
    explicit DossierDialog(QWidget *owner);
    void show(const QJsonObject &application);
    const QJsonObject &application() const { return m_application; }
    QPushButton *approveButton() const { return m_approve; }
    QPushButton *declineButton() const { return m_decline; }
    QPushButton *letterButton() const { return m_letter; }
    QString text() const; // every line shown, for tests

Q_SIGNALS:
    void approveRequested(const QJsonObject &application);
    void declineRequested(const QJsonObject &application);
    void letterRequested(const QJsonObject &application);

private:
    QJsonObject m_application;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QPushButton *m_approve;
    QPushButton *m_decline;
    QPushButton *m_letter;
};

// "Decline Application" with its required reason.
class DeclineDialog : public FormModal {
    Q_OBJECT
public:
    explicit DeclineDialog(QWidget *owner);
    void ask(const QJsonObject &application);
    QPlainTextEdit *reasonField() const { return m_reason; }
    const QJsonObject &application() const { return m_application; }
    void refreshSubmit();

Q_SIGNALS:
    void confirmed(const QJsonObject &application, const QString &reason);

protected:
    void submit() override;

private:
    QJsonObject m_application;
    QPlainTextEdit *m_reason;
};

// The provisional acceptance letter of an accepted application, printed as one A4 page.
class AcceptanceLetterDialog : public Modal {
    Q_OBJECT
public:
    explicit AcceptanceLetterDialog(QWidget *owner);
    void show(const QJsonObject &application, const QString &schoolName);
    QString letterText() const;
    // The letter alone, as printed.
    QWidget *buildPage() const;
    bool printToPdf(const QString &path) const;
    QPushButton *printButton() const { return m_print; }

private:
    void printLetter();

    QJsonObject m_application;
    QString m_schoolName;
    QWidget *m_holder = nullptr;
    QPushButton *m_print;
};

} // namespace korvex
