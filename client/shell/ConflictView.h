#pragma once

#include "data/MutationDescriptor.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace korvex {

class MutationQueue;

// A queued write whose record changed on the service since it was made, inside its row of the
// pending-changes panel: both versions side by side, row by row (per student for a register or a
// score sheet), and the three choices. Nothing is sent until the user picks one.
class ConflictView : public QWidget {
    Q_OBJECT
public:
    // answers: the merge answers given so far for this entry, by row key (true: mine); kept by the
    // panel, so that a rebuild of its rows loses none. decided: told after a choice was applied.
    ConflictView(const QueuedMutation &entry, MutationQueue *queue, QHash<QString, bool> *answers,
                 std::function<void(bool sent)> decided, QWidget *parent);

    QPushButton *sendMineButton() const { return m_sendMine; }
    QPushButton *keepTheirsButton() const { return m_keepTheirs; }
    QPushButton *mergeButton() const { return m_merge; }
    QLabel *noteLabel() const { return m_note; }
    // The choice box of a row that both sides changed (items: "Choose", "This computer", "Service").
    QComboBox *askBox(const QString &rowKey) const { return m_askBoxes.value(rowKey); }
    // Row keys shown, in order (the rows that differ).
    QStringList shownRows() const { return m_shown; }
    // The texts of a shown row: label, this computer's value, the service's value.
    QStringList rowTexts(const QString &rowKey) const { return m_texts.value(rowKey); }

private:
    void refreshMerge();

    QueuedMutation m_entry;
    MutationQueue *m_queue;
    QHash<QString, bool> *m_answers;
    std::function<void(bool)> m_decided;
    QLabel *m_note;
    QPushButton *m_sendMine;
    QPushButton *m_keepTheirs;
    QPushButton *m_merge;
    QHash<QString, QComboBox *> m_askBoxes;
    QStringList m_shown;
    QHash<QString, QStringList> m_texts;
};

} // namespace korvex
