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

namespace korvex {

// "Graduate students": the active students of one final-year arm, all ticked at first; the ticked
// ones are marked as graduated after a confirmation.
class GraduationDialog : public Modal {
    Q_OBJECT
public:
    GraduationDialog(QWidget *owner, MutationQueue *queue, const StudentPrompts *prompts);

    void setData(const QJsonArray &students, const QJsonArray &arms);
    // Said above the lists while the directory holds only part of the school ("Showing 500 of …").
    void setPartialNote(const QString &note);
    QString partialNote() const;
    void chooseClass(const QString &armId);
    // The ids listed and still ticked, in list order.
    QStringList tickedIds() const;
    void setTicked(const QString &studentId, bool ticked);

    QListWidget *list() const { return m_list; }
    QPushButton *graduateButton() const { return m_submit; }
    QLabel *emptyLabel() const { return m_empty; }

public Q_SLOTS:
    void open() override; // clears the class choice and the unticked list
    void submit();

Q_SIGNALS:
    void graduated(const korvex::RunOutcome &outcome, int count);

private:
    QCoro::Task<void> send(QStringList ids);
    void rebuildList();
    void updateButton();

    QPointer<MutationQueue> m_queue;
    const StudentPrompts *m_prompts;
    QJsonArray m_students;
    QJsonArray m_arms;
    QSet<QString> m_unticked;
    bool m_busy = false;
    bool m_filling = false;
    QComboBox *m_class;
    QListWidget *m_list;
    QLabel *m_empty;
    QLabel *m_partial = nullptr;
    QPushButton *m_submit;
};

} // namespace korvex
