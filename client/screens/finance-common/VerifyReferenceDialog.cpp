/*
 * Asks for a transaction reference and shows the outcome of its check in the same modal. submit
 * emits the trimmed reference through verifyRequested; the listener does the checking and answers
 * through setBusy and showResult. The result frame and its title carry their tone in the "status"
 * property, which resultTone reads back. The wording comes from the Texts given at construction.
 */
#include "VerifyReferenceDialog.h"

#include "kit/PlainText.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
// A style sheet rule that depends on a property is not applied again when the property changes.
// Unpolishing and polishing makes the style look at the widget afresh.
void restyle(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}
} // namespace

VerifyReferenceDialog::VerifyReferenceDialog(QWidget *owner, Texts texts)
    : Modal(owner, texts.title), m_texts(std::move(texts))
{
    setHeaderIcon(u"shield-check"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 8, 24, 12);
    layout->setSpacing(10);
    if (!m_texts.explanation.isEmpty()) {
        auto *explain = new QLabel(m_texts.explanation);
        explain->setWordWrap(true);
        explain->setProperty("muted", true);
        layout->addWidget(explain);
    }
    auto *label = new QLabel(m_texts.fieldLabel);
    label->setProperty("fieldLabel", true);
    m_reference = new QLineEdit;
    m_reference->setObjectName(u"referenceField"_s);
    m_reference->setPlaceholderText(m_texts.placeholder);
    m_reference->setProperty("fullWidth", true);
    label->setBuddy(m_reference);
    m_missing = new QLabel(u"Enter the transaction reference to check."_s);
    m_missing->setObjectName(u"formHint"_s);
    m_missing->setProperty("status", u"bad"_s);
    m_missing->hide();
    m_result = new QFrame;
    m_result->setObjectName(u"financeResult"_s);
    auto *resultLayout = new QVBoxLayout(m_result);
    resultLayout->setContentsMargins(14, 12, 14, 12);
    m_resultTitle = new QLabel;
    m_resultTitle->setObjectName(u"financeResultTitle"_s);
    m_resultMessage = plainLabel(QString());
    m_resultMessage->setObjectName(u"financeResultMessage"_s);
    m_resultMessage->setWordWrap(true);
    resultLayout->addWidget(m_resultTitle);
    resultLayout->addWidget(m_resultMessage);
    m_result->hide();
    layout->addWidget(label);
    layout->addWidget(m_reference);
    layout->addWidget(m_missing);
    layout->addWidget(m_result);
    setBody(body);
    m_cancel = addFooterButton(u"Cancel"_s);
    m_submit = addFooterButton(m_texts.submit, u"primary"_s);
    m_submit->setObjectName(u"verifySubmit"_s);
    m_submit->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &Modal::close);
    connect(m_submit, &QPushButton::clicked, this, &VerifyReferenceDialog::submit);
    connect(m_reference, &QLineEdit::returnPressed, this, &VerifyReferenceDialog::submit);
    // textEdited fires for the user's typing but not for clear() or setText(), so the hint goes
    // away once the user starts to correct the field.
    connect(m_reference, &QLineEdit::textEdited, m_missing, &QWidget::hide);
    connect(this, &Modal::closed, this, [this] {
        // Without clearOnClose the typed reference is still there at the next opening, though open
        // clears the result in either case.
        if (m_texts.clearOnClose) {
            clearResult();
            m_reference->clear();
        }
    });
}

void VerifyReferenceDialog::open()
{
    // Clearing comes before the modal is shown, so an earlier result does not flash up.
    clearResult();
    m_missing->hide();
    Modal::open();
    m_reference->setFocus();
}

void VerifyReferenceDialog::submit()
{
    // The return key in the field also leads here, and disabling the button would not stop it, so
    // the flag is what holds back a second request.
    if (m_busy)
        return;
    const QString reference = m_reference->text().trimmed();
    if (reference.isEmpty()) {
        m_missing->show();
        m_reference->setFocus();
        return;
    }
    // Removes the previous outcome, which could otherwise be read as the answer for the new
    // reference.
    clearResult();
    Q_EMIT verifyRequested(reference);
}

void VerifyReferenceDialog::setBusy(bool busy)
{
    // Neither showResult nor closing resets this flag. The listener has to call setBusy(false)
    // once the check ends, also when it fails, or submit keeps returning early.
    m_busy = busy;
    m_submit->setEnabled(!busy);
    m_submit->setText(busy ? m_texts.busy : m_texts.submit);
}

void VerifyReferenceDialog::showResult(Tone tone, const QString &title, const QString &message)
{
    // A tone other than Good or Bad is styled as "waiting".
    const QString name = tone == Tone::Good ? u"good"_s : tone == Tone::Bad ? u"bad"_s : u"waiting"_s;
    m_result->setProperty("status", name);
    m_resultTitle->setProperty("status", name);
    m_resultTitle->setText(title);
    m_resultTitle->setVisible(!title.isEmpty());
    setPlainText(m_resultMessage, message);
    m_resultMessage->setVisible(!message.isEmpty());
    // The frame appears when at least one text is given; with both empty it stays hidden and the
    // result getters return empty strings.
    m_result->setVisible(!title.isEmpty() || !message.isEmpty());
    // Must follow the property changes above, or the colours of the previous tone would remain.
    restyle(m_result);
    restyle(m_resultTitle);
}

void VerifyReferenceDialog::clearResult()
{
    m_result->setProperty("status", QString());
    m_resultTitle->clear();
    m_resultMessage->clear();
    m_result->hide();
}

QString VerifyReferenceDialog::resultTitle() const
{
    // isHidden looks at the frame's own flag, so a result can still be read while the dialog is
    // off screen.
    return m_result->isHidden() ? QString() : m_resultTitle->text();
}

QString VerifyReferenceDialog::resultMessage() const
{
    return m_result->isHidden() ? QString() : m_resultMessage->text();
}

QString VerifyReferenceDialog::resultTone() const
{
    return m_result->isHidden() ? QString() : m_result->property("status").toString();
}

} // namespace korvex
