/*
 * Builds the modal around one ReceiptView and moves it between its states. Each show method
 * chooses the receipt data and the notice, then lets setLoading switch the spinner and the print
 * button together. Printing is left to whoever listens to printRequested. The logo comes
 * separately through setLogo.
 */
#include "ReceiptDialog.h"

#include "ReceiptView.h"

#include "kit/Icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

ReceiptDialog::ReceiptDialog(QWidget *owner)
    : Modal(owner, u"Receipt"_s), m_view(new ReceiptView), m_notice(new QLabel(kSavedCopyNotice)),
      m_spinner(new QLabel(u"Loading receipt…"_s))
{
    setObjectName(u"receiptDialog"_s);
    setHeaderIcon(u"receipt"_s);
    setWide(true);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 8, 24, 12);
    layout->setSpacing(10);
    m_notice->setObjectName(u"authNotice"_s);
    m_notice->setProperty("status", u"waiting"_s);
    m_notice->setWordWrap(true);
    m_notice->hide();
    m_spinner->setObjectName(u"receiptLoading"_s);
    m_spinner->setProperty("muted", true);
    layout->addWidget(m_notice);
    layout->addWidget(m_spinner);
    layout->addWidget(m_view);
    setBody(body);
    auto *close = addFooterButton(u"Close"_s);
    m_print = addFooterButton(u"Print"_s, u"primary"_s);
    m_print->setObjectName(u"receiptPrint"_s);
    m_print->setIcon(icon(u"printer"_s, Qt::white));
    connect(close, &QPushButton::clicked, this, &Modal::close);
    connect(m_print, &QPushButton::clicked, this, &ReceiptDialog::printRequested);
}

void ReceiptDialog::setLoading(bool loading)
{
    // Kept beside the widgets so that isLoading does not depend on what is on screen.
    m_loading = loading;
    m_spinner->setVisible(loading);
    m_print->setEnabled(!loading);
}

void ReceiptDialog::showLoading(const FeeReceipt &fallback)
{
    m_notice->hide();
    m_view->setReceipt(fallback);
    // Drops the logo of the receipt shown before. The other show methods leave the logo alone, so
    // setLogo has to come after showLoading for its image to stay.
    m_view->setLogo({});
    setLoading(true);
}

void ReceiptDialog::showReceipt(const FeeReceipt &receipt)
{
    m_notice->hide();
    m_view->setReceipt(receipt);
    setLoading(false);
}

void ReceiptDialog::showSavedCopy(const FeeReceipt &fallback)
{
    m_view->setReceipt(fallback);
    m_notice->show();
    setLoading(false);
}

void ReceiptDialog::setLogo(const QImage &logo)
{
    m_view->setLogo(logo);
}

QString ReceiptDialog::notice() const
{
    // isHidden reports only whether the label itself was hidden, so the notice can be read even
    // while the dialog is not on screen.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

} // namespace korvex
