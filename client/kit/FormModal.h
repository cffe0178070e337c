#pragma once

#include "kit/Modal.h"

#include <functional>
#include <initializer_list>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace korvex {

class ErrorBanner;

// A create or edit form in a modal: labelled fields, the service's refusal shown inside the form,
// and "Cancel" plus a submit button in the footer. Subclasses check their own fields in submit().
class FormModal : public Modal {
    Q_OBJECT
public:
    FormModal(QWidget *owner, const QString &title, const QString &submitText);

    // The refusal shown above the fields; empty hides it. A refusal that arrives after the form was
    // closed while saving is not lost: refusedAfterClose() hands it to the screen, and the form,
    // opened again, still shows it over what was typed.
    void setError(const QString &message);
    QString error() const;
    // While busy the submit button is disabled (and shows the busy text when one is set).
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setBusyText(const QString &text) { m_busyText = text; }

    // What a successful or queued save clears, so the form is ready for the next entry.
    virtual void clearAfterSave() {}

    // The screen's way of showing a refusal that came after the form was closed while saving (its
    // notice); connected once, the same as to refusedAfterClose().
    void handRefusalsTo(QObject *screen, std::function<void(const QString &)> show);
    static void handRefusals(QObject *screen, std::initializer_list<FormModal *> forms,
                             const std::function<void(const QString &)> &show);

    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // The service refused a save after the user had closed the form while it was saving.
    void refusedAfterClose(const QString &message);

public Q_SLOTS:
    // Opening clears the previous refusal, except one that came while the form was closed.
    void open() override;

protected:
    // A field under a small bold label; hint (optional) sits under the field.
    void addField(const QString &label, QWidget *field, QWidget *hint = nullptr);
    void addWidget(QWidget *widget);
    // Called on the submit button; ignored while busy.
    virtual void submit() = 0;

    // Enter in a single-line field (Ctrl+Enter in a multi-line one) sends the form, as its submit
    // button does; Tab leaves a multi-line field rather than typing a tab into it.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sendFromKeyboard();
    void followMultiLineFields();

    QWidget *m_form;
    QVBoxLayout *m_layout;
    ErrorBanner *m_error;
    QPushButton *m_cancel;
    QPushButton *m_submit;
    QString m_submitText;
    QString m_busyText;
    bool m_busy = false;
    bool m_closedWhileBusy = false; // closed during a save whose answer has not come yet
    bool m_keepError = false;       // the refusal came while closed: shown again on opening
};

} // namespace korvex
