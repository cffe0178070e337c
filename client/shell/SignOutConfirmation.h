#pragma once

#include "kit/Modal.h"

#include <QObject>
#include <QPointer>

class QPushButton;
class QWidget;

namespace korvex {

class MutationQueue;

// Signing out empties the offline queue, so changes that never reached the service would be lost
// without a word. While the queue holds any entry (waiting or rejected) the user is asked first;
// with an empty queue sign-out goes ahead at once.
class SignOutConfirmation : public QObject {
    Q_OBJECT
public:
    SignOutConfirmation(MutationQueue *queue, QWidget *owner);

    // The question's text for a number of entries.
    static QString message(int count);

    // Asks when needed; emits confirmed() when the user may be signed out.
    void request();
    Modal *dialog() const { return m_modal; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void confirmed();

private:
    void build();

    MutationQueue *m_queue;
    QPointer<QWidget> m_owner;
    QPointer<Modal> m_modal;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace korvex
