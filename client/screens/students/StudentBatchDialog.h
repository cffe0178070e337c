#pragma once

#include "StudentPrompts.h"

#include "data/MutationQueue.h"
#include "kit/Modal.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace korvex {

// What the promotion and graduation dialogs have in common: a line saying what the dialog does, the
// note that the directory holds only part of the school, one arm's students as a tickable list with a
// line for an arm that has none, and a footer whose button sends one batch write through the queue.
// A subclass lays out its choices between those pieces and says what the button counts and sends.
class StudentBatchDialog : public Modal {
    Q_OBJECT
public:
    // Said above the lists while the directory holds only part of the school ("Showing 500 of …").
    void setPartialNote(const QString &note);
    QString partialNote() const;

    QListWidget *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }

public Q_SLOTS:
    void open() override; // resets the choices and every tick the user changed
    virtual void submit() = 0;

protected:
    // `tickedByDefault`: whether a student starts ticked when the list is filled.
    StudentBatchDialog(QWidget *owner, const QString &title, MutationQueue *queue, const StudentPrompts *prompts,
                       bool tickedByDefault);

    // The body's column with the dialog's line of text and the partial note in it; the subclass adds
    // its choices, then the list.
    QVBoxLayout *beginBody(const QString &text);
    void addStudentList(QVBoxLayout *column, const QString &objectName, int minimumHeight, const QString &emptyText);
    // Sets the body and the footer (Cancel, then the button that submits), and follows the ticks.
    void finishBody();
    // A class choice whose change starts the list afresh: the ticks changed for the old class go.
    void watchClass(QComboBox *choice);
    // Lists the students of `armId`, each ticked by default unless the user changed it.
    void fillList(const QString &armId, bool activeOnly);
    // Sends the batch; a refusal is alerted with the service's words, else `failure`. On success the
    // dialog closes and `sent` follows.
    QCoro::Task<void> sendBatch(MutationDescriptor descriptor, QString failure);

    virtual void resetChoices() = 0; // called while filling, on open
    virtual void rebuildList() = 0;
    virtual void updateButton() = 0;
    virtual void sent(const RunOutcome &outcome) = 0;

    QPointer<MutationQueue> m_queue;
    const StudentPrompts *m_prompts;
    QJsonArray m_students;
    QJsonArray m_arms;
    // The students whose tick differs from the default, kept while the class stays chosen.
    QSet<QString> m_changedTicks;
    bool m_busy = false;
    bool m_filling = false;
    int m_sentCount = 0;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_submit = nullptr;

private:
    const bool m_tickedByDefault;
    QWidget *m_content = nullptr; // the body while it is laid out
    QLabel *m_partial = nullptr;
};

} // namespace korvex
