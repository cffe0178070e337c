#pragma once

#include "kit/Modal.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace korvex {

// "Leave without saving?": the one question asked before unsaved work on a screen is thrown away.
// Staying is the safe answer and the default: the focus starts on "Stay", so Enter stays, and
// Escape, the close button and a press beside the panel stay too. Only "Leave without saving" runs
// the action the question was asked for. A screen that can save offers "Save and leave" as well: the
// question stays up, its buttons disabled, until the save has answered.
class LeaveQuestion : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Leave without saving?");
    static inline const QString kStay = QStringLiteral("Stay");
    static inline const QString kLeave = QStringLiteral("Leave without saving");
    static inline const QString kSave = QStringLiteral("Save and leave");
    static inline const QString kSaving = QStringLiteral("Saving…");

    explicit LeaveQuestion(QWidget *owner);

    // Shows the question with the screen's own sentence about its work. Asked again while open, the
    // newest action replaces the one waiting.
    // onSave, when given, is run by "Save and leave"; call finishSaving() once the save has answered.
    void ask(const QString &summary, std::function<void()> onLeave, std::function<void()> onSave = {});
    bool isOpen() const;
    bool isSaving() const { return m_saving; }
    // The save started from the question has answered: the question closes (the caller goes on
    // when it succeeded; a refused save leaves the user on the screen, which says why).
    void finishSaving();

    // The full text under the title for a screen's sentence; canSave: "Save and leave" is offered.
    static QString message(const QString &summary, bool canSave);

    Modal *dialog() const { return m_modal; }
    QPushButton *stayButton() const { return m_stay; }
    QPushButton *leaveButton() const { return m_leave; }
    QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    // The user answered; leave is false for every way of staying.
    void answered(bool leave);

private:
    void build();
    void finish(bool leave);

    QPointer<QWidget> m_owner;
    QPointer<Modal> m_modal;
    QLabel *m_text = nullptr;
    QPushButton *m_stay = nullptr;
    QPushButton *m_leave = nullptr;
    QPushButton *m_save = nullptr;
    std::function<void()> m_onLeave;
    std::function<void()> m_onSave;
    bool m_saving = false;
};

} // namespace korvex
