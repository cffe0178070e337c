/*
 * Takes a subscription renewal through two steps: asking for a payment link, then opening it. The
 * dialog makes no request itself; it emits generateRequested, and the outcome comes back through
 * setBusy, setError or showLink. showLink stores the address in m_link and swaps the buttons,
 * after which openRequested carries that address out. open() undoes all of this, so one dialog
 * object can serve several renewals.
 */
#include "RenewDialog.h"

#include "kit/ErrorBanner.h"
#include "kit/PlainText.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

RenewDialog::RenewDialog(QWidget *owner)
    : Modal(owner, u"Renew Subscription"_s), m_plan(new QLabel), m_fee(new QLabel), m_covers(new QLabel),
      m_linkText(plainLabel({})), m_error(new ErrorBanner)
{
    setObjectName(u"renewDialog"_s);
    setHeaderIcon(u"credit-card"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 8, 24, 12);
    layout->setSpacing(8);
    m_plan->setObjectName(u"renewPlan"_s);
    // The plan period comes from the subscription record, and a QLabel left on automatic format
    // would render markup found in it.
    m_plan->setTextFormat(Qt::PlainText);
    m_fee->setObjectName(u"renewFee"_s);
    m_covers->setObjectName(u"renewCovers"_s);
    m_covers->setWordWrap(true);
    m_linkText->setObjectName(u"renewLinkText"_s);
    m_linkText->setWordWrap(true);
    m_linkText->hide();
    layout->addWidget(m_error);
    layout->addWidget(m_plan);
    layout->addWidget(m_fee);
    layout->addWidget(m_covers);
    layout->addWidget(m_linkText);
    setBody(body);
    m_cancel = addFooterButton(u"Cancel"_s);
    m_generate = addFooterButton(u"Generate Payment Link"_s, u"primary"_s);
    m_generate->setObjectName(u"generateLink"_s);
    m_open = addFooterButton(u"Open Paystack Checkout"_s, u"primary"_s);
    m_open->setObjectName(u"openCheckout"_s);
    m_open->hide();
    connect(m_cancel, &QPushButton::clicked, this, &Modal::close);
    connect(m_generate, &QPushButton::clicked, this, &RenewDialog::generateRequested);
    // m_link is read when the button is clicked, so the signal carries the address from the latest
    // showLink call.
    connect(m_open, &QPushButton::clicked, this, [this] { Q_EMIT openRequested(m_link); });
}

// Without a status the labels read "Current Plan", a zero fee and 0 branches. open() leaves these
// labels alone, so they keep the values of the last call.
void RenewDialog::setStatus(const std::optional<SubscriptionStatus> &status)
{
    const QString period = status ? status->planPeriod : QString();
    m_plan->setText((period.isEmpty() ? u"Current"_s : period) + u" Plan"_s);
    m_fee->setText(subscription::feeText(status));
    m_covers->setText(u"Covers %1 branch(es). Payment is generated server-side via Paystack."_s.arg(
        status ? status->branchCount : 0));
}

void RenewDialog::open()
{
    m_error->clear();
    m_link.clear();
    m_linkText->hide();
    m_open->hide();
    m_generate->show();
    m_cancel->show();
    // Restores the button's text and enabled state if the previous request left it busy.
    setBusy(false);
    Modal::open();
    m_generate->setFocus();
}

void RenewDialog::setBusy(bool busy)
{
    m_generate->setEnabled(!busy);
    m_generate->setText(busy ? u"Generating…"_s : u"Generate Payment Link"_s);
}

void RenewDialog::setError(const QString &message)
{
    m_error->setMessage(message);
}

QString RenewDialog::error() const
{
    return m_error->message();
}

void RenewDialog::showLink(const QString &address, const QString &reference)
{
    m_link = address;
    setPlainText(m_linkText, u"Payment link generated. Reference: "_s + reference);
    m_linkText->show();
    m_generate->hide();
    m_open->show();
    m_open->setFocus();
}

QString RenewDialog::linkText() const
{
    // isHidden() reflects only the label's own hide and show calls, so the text is returned even
    // while the dialog itself is not on screen.
    return m_linkText->isHidden() ? QString() : m_linkText->text();
}

} // namespace korvex
