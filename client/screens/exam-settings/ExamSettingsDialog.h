#pragma once

#include "ExamSettingsRecords.h"

#include "kit/FormModal.h"

#include <QDateTime>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QDateTimeEdit;

namespace korvex {

class ApiClient;

// Creates one term's portal settings, or changes the dates of existing ones. The editor works in
// local time to the minute; the service gets UTC instants, and a date left as it was opened is sent
// exactly as it was loaded, so opening and saving moves no window.
class ExamSettingsDialog : public FormModal {
    Q_OBJECT
public:
    // Create mode without a record; `now` is where the new windows start.
    ExamSettingsDialog(QWidget *owner, ApiClient *api, std::optional<ExamSettingsRecord> editing,
                       const QDateTime &now = QDateTime::currentDateTime());

    bool isEdit() const { return m_editing.has_value(); }
    // Create mode: loads the sessions and terms and preselects the school's current term and its
    // session (the term marked active when the current period is not known).
    QCoro::Task<void> loadChoices();
    void setCurrentPeriod(const std::optional<QString> &session, const std::optional<QString> &term)
    {
        m_currentSession = session;
        m_currentTerm = term;
    }

    QComboBox *sessionBox() const { return m_session; }
    QComboBox *termBox() const { return m_term; }
    QDateTimeEdit *caOpen() const { return m_fields[0].edit; }
    QDateTimeEdit *caClose() const { return m_fields[1].edit; }
    QDateTimeEdit *examOpen() const { return m_fields[2].edit; }
    QDateTimeEdit *examClose() const { return m_fields[3].edit; }

    // The body the dialog would send now.
    QJsonObject body() const;

Q_SIGNALS:
    void choicesLoaded();
    void saved(const QString &notice);
    void saveFailed(const QString &message);

protected:
    void submit() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct DateField {
        QDateTimeEdit *edit = nullptr;
        QDateTime loaded; // the instant it was opened with; invalid in create mode or when missing
    };

    QDateTimeEdit *makeDateField();
    void addWindowFields(const QString &label, DateField &open, DateField &close);
    void setField(DateField &field, const QJsonValue &value);
    std::optional<QString> fieldValue(const DateField &field) const;
    QJsonObject windowBody(const DateField &open, const DateField &close) const;
    void fillSessions();
    void fillTerms();
    const PeriodChoice *chosenSession() const;
    QCoro::Task<void> save();

    ApiClient *m_api;
    std::optional<ExamSettingsRecord> m_editing;
    QComboBox *m_session = nullptr;
    QComboBox *m_term = nullptr;
    DateField m_fields[4];
    QList<PeriodChoice> m_sessions;
    QList<PeriodChoice> m_terms;
    std::optional<QString> m_currentSession;
    std::optional<QString> m_currentTerm;
};

} // namespace korvex
