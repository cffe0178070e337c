#pragma once

#include "kit/Modal.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex {

// Asks the service to verify a payment reference: one required field, a button that shows its busy
// text while the check runs, and a result box in green, red or amber. The screen runs the check.
class VerifyReferenceDialog : public Modal {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString explanation; // optional, above the field
        QString fieldLabel;
        QString placeholder;
        QString submit;
        QString busy;
        bool clearOnClose = true; // else the typed reference stays for the next opening
    };
    enum class Tone { Good, Bad, Waiting };

    VerifyReferenceDialog(QWidget *owner, Texts texts);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The result box; an empty title and message hide it.
    void showResult(Tone tone, const QString &title, const QString &message);
    void clearResult();
    QString resultTitle() const;
    QString resultMessage() const;
    QString resultTone() const; // "good", "bad", "waiting" or empty

    QLineEdit *referenceField() const { return m_reference; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    void open() override;

Q_SIGNALS:
    // A reference to check, trimmed and not empty.
    void verifyRequested(const QString &reference);

private:
    void submit();

    Texts m_texts;
    QLineEdit *m_reference;
    QLabel *m_missing;
    QFrame *m_result;
    QLabel *m_resultTitle;
    QLabel *m_resultMessage;
    QPushButton *m_cancel;
    QPushButton *m_submit;
    bool m_busy = false;
};

} // namespace korvex
