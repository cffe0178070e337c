/*
 * Declares the dialogs through which a ticket is filed, read and answered. Each one only collects
 * or shows data and reports the user's wish by a signal; sending, closing after success and
 * clearing are left to the owner that listens. The accessors expose the inner widgets to code
 * outside the class.
 */
#pragma once

#include "kit/FormModal.h"
#include "kit/Modal.h"

#include <QJsonObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace korvex {

// "File Support Ticket": channel, subject and description.
class FileTicketDialog : public FormModal {
    Q_OBJECT
public:
    explicit FileTicketDialog(QWidget *owner);
    QComboBox *channelField() const { return m_channel; }
    QLineEdit *subjectField() const { return m_subject; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    // Meant for after a successful write, not for closing, so a draft outlives a dialog that was
    // merely closed.
    void clearAfterSave() override;

Q_SIGNALS:
    // Emitted only with a non-empty, trimmed subject and message.
    void submitted(const QString &channel, const QJsonObject &ticket);

protected:
    void submit() override;

private:
    QComboBox *m_channel;
    QLineEdit *m_subject;
    QPlainTextEdit *m_description;
};

// "Post Reply to Ticket".
class ReplyDialog : public FormModal {
    Q_OBJECT
public:
    explicit ReplyDialog(QWidget *owner);
    QPlainTextEdit *replyField() const { return m_reply; }
    void clearAfterSave() override;

Q_SIGNALS:
    void submitted(const QString &message);

protected:
    void submit() override;

private:
    QPlainTextEdit *m_reply;
};

// One ticket's thread: the original description and every reply, with "Reply" and "Mark Resolved".
class ThreadDialog : public Modal {
    Q_OBJECT
public:
    explicit ThreadDialog(QWidget *owner);
    void setTicket(const QJsonObject &ticket);
    QJsonObject ticket() const { return m_ticket; }

    QLabel *subjectLabel() const { return m_subject; }
    // These pointers hold until the next setTicket(), which deletes the labels and builds new
    // ones.
    QList<QLabel *> replyMessages() const { return m_replyMessages; }
    QLabel *noRepliesLabel() const { return m_noReplies; }
    QPushButton *replyButton() const { return m_reply; }
    QPushButton *resolveButton() const { return m_resolve; }

Q_SIGNALS:
    void replyRequested();
    void resolveRequested(const QJsonObject &ticket);

private:
    // Copy of the ticket last shown; it goes out with resolveRequested.
    QJsonObject m_ticket;
    QLabel *m_subject;
    QLabel *m_from;
    QLabel *m_filed;
    QLabel *m_message;
    QLabel *m_noReplies;
    // Holds one card per reply, then a closing stretch.
    QVBoxLayout *m_replies;
    QList<QLabel *> m_replyMessages;
    QPushButton *m_reply;
    QPushButton *m_resolve;
};

} // namespace korvex
