#pragma once

#include "StudentPrompts.h"

#include "data/MutationQueue.h"
#include "kit/Modal.h"
#include "kit/PeriodChoices.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace korvex {

// "Academic Promotion & Class Transfer": moves the active students of one arm to another, except the
// ones ticked for exclusion. The chosen session outlives openings of the dialog.
class PromotionDialog : public Modal {
    Q_OBJECT
public:
    PeriodChoices *periods() const { return m_periods; }
    PromotionDialog(QWidget *owner, MutationQueue *queue, const StudentPrompts *prompts);

    void setData(const QJsonArray &students, const QJsonArray &arms);
    // Said above the lists while the directory holds only part of the school ("Showing 500 of …").
    void setPartialNote(const QString &note);
    QString partialNote() const;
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

    QListWidget *list() const { return m_list; }
    QLabel *listHeading() const { return m_heading; }
    QLabel *emptyLabel() const { return m_empty; }
    QPushButton *promoteButton() const { return m_submit; }

public Q_SLOTS:
    void open() override; // clears both classes and the exclusions
    void submit();

Q_SIGNALS:
    // Sent or queued: `sent` students were asked to move to the arm labelled `target`.
    void promoted(const korvex::RunOutcome &outcome, int sent, const QString &target);

private:
    QCoro::Task<void> send(QJsonObject payload);
    void fillSourceChoice();
    void rebuildList();
    void updateButton();

    QPointer<MutationQueue> m_queue;
    const StudentPrompts *m_prompts;
    QJsonArray m_students;
    QJsonArray m_arms;
    QString m_sessionId;
    QSet<QString> m_excluded;
    bool m_busy = false;
    int m_sentCount = 0;
    QString m_sentTarget;
    bool m_filling = false;
    QComboBox *m_from;
    QComboBox *m_to;
    QComboBox *m_session;
    PeriodChoices *m_periods = nullptr;
    QLabel *m_heading;
    QListWidget *m_list;
    QLabel *m_empty;
    QLabel *m_partial = nullptr;
    QPushButton *m_submit;
};

} // namespace korvex
