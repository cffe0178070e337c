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
// the action the question was asked for.
class LeaveQuestion : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Leave without saving?");
    static inline const QString kStay = QStringLiteral("Stay");
    static inline const QString kLeave = QStringLiteral("Leave without saving");

    explicit LeaveQuestion(QWidget *owner);

    // Shows the question with the screen's own sentence about its work. Asked again while open, the
    // newest action replaces the one waiting.
    void ask(const QString &summary, std::function<void()> onLeave);
    bool isOpen() const;

    // The full text under the title for a screen's sentence.
    static QString message(const QString &summary);

    Modal *dialog() const { return m_modal; }
    QPushButton *stayButton() const { return m_stay; }
    QPushButton *leaveButton() const { return m_leave; }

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
    std::function<void()> m_onLeave;
};

} // namespace korvex
