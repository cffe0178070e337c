#pragma once

#include "StudentBatchDialog.h"

#include "kit/PeriodChoices.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace korvex {

// "Academic Promotion & Class Transfer": moves the active students of one arm to another, except the
// ones ticked for exclusion. The chosen session outlives openings of the dialog.
class PromotionDialog : public StudentBatchDialog {
    Q_OBJECT
public:
    PeriodChoices *periods() const { return m_periods; }
    PromotionDialog(QWidget *owner, MutationQueue *queue, const StudentPrompts *prompts);

    void setData(const QJsonArray &students, const QJsonArray &arms);
    // The first session becomes the chosen one while none is chosen.
    void setSessions(const QJsonArray &sessions);
    void chooseClasses(const QString &fromId, const QString &toId);
    void chooseSession(const QString &sessionId);
    void chooseCurrentSession(); // the school's current session, as a new promotion starts on
    QString sessionId() const;
    void setExcluded(const QString &studentId, bool excluded);
    QStringList excludedIds() const;
    // The promote button's count: the active students listed minus those excluded (the others stay).
    int promotedCount() const;
    QStringList promotedIds() const;
    // The current-class choices as shown ("<label> (<k>)").
    QStringList sourceChoices() const;

    QLabel *listHeading() const { return m_heading; }
    QPushButton *promoteButton() const { return m_submit; }

public Q_SLOTS:
    void submit() override;

Q_SIGNALS:
    // Sent or queued: `sent` students were asked to move to the arm labelled `target`.
    void promoted(const korvex::RunOutcome &outcome, int sent, const QString &target);

private:
    void fillSourceChoice();
    void resetChoices() override; // both classes: the exclusions go with them
    void rebuildList() override;
    void updateButton() override;
    void sent(const RunOutcome &outcome) override;

    QString m_sessionId;
    QString m_sentTarget;
    QComboBox *m_from;
    QComboBox *m_to;
    QComboBox *m_session;
    PeriodChoices *m_periods = nullptr;
    QLabel *m_heading;
};

} // namespace korvex
