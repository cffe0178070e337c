#pragma once

#include "SubscriptionRecords.h"

#include "kit/Modal.h"

class QLabel;
class QPushButton;

namespace korvex {

class ErrorBanner;

// "Renew Subscription": the plan and its fee, generating a payment link, then opening the checkout.
class RenewDialog : public Modal {
    Q_OBJECT
public:
    explicit RenewDialog(QWidget *owner);

    void setStatus(const std::optional<SubscriptionStatus> &status);
    void setBusy(bool busy);
    void setError(const QString &message);
    QString error() const;
    // A generated link: the buttons give way to the reference and "Open Paystack Checkout".
    void showLink(const QString &address, const QString &reference);
    QString link() const { return m_link; }
    QString linkText() const;

    QPushButton *generateButton() const { return m_generate; }
    QPushButton *openButton() const { return m_open; }

public Q_SLOTS:
    void open() override; // clears the error and any earlier link

Q_SIGNALS:
    void generateRequested();
    void openRequested(const QString &address);

private:
    QLabel *m_plan;
    QLabel *m_fee;
    QLabel *m_covers;
    QLabel *m_linkText;
    ErrorBanner *m_error;
    QPushButton *m_cancel;
    QPushButton *m_generate;
    QPushButton *m_open;
    QString m_link;
};

} // namespace korvex
