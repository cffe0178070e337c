/*
 * Collects a settlement account and hands it over as JSON through the submitted signal; no request
 * is sent from here. submit() asks problem() for a reason to refuse, shows that reason if there is
 * one, and otherwise emits body(). body() checks nothing itself, so it relies on problem() having
 * passed first.
 */
#include "AddBankDialog.h"

#include "NigerianBanks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

AddBankDialog::AddBankDialog(QWidget *owner) : FormModal(owner, u"Add Settlement Bank Details"_s, u"Add Account"_s)
{
    setObjectName(u"addBankDialog"_s);
    setBusyText(u"Saving..."_s);
    m_bank = new QComboBox(this);
    m_bank->setObjectName(u"bankName"_s);
    m_bank->setEditable(false);
    // The code travels as the item's data, so body() takes name and code from the same entry and
    // the two cannot disagree.
    for (const NigerianBank &bank : nigerianBanks())
        m_bank->addItem(bank.name, bank.code);
    m_bank->setCurrentIndex(0);
    m_bank->setMaxVisibleItems(14);
    m_bank->setAccessibleName(u"Bank Name"_s);
    m_number = new QLineEdit(this);
    m_number->setObjectName(u"accountNumber"_s);
    // The limit counts spaces too: a pasted "0123 456 789" is cut to "0123 456 7", which problem()
    // then refuses.
    m_number->setMaxLength(10);
    m_number->setPlaceholderText(u"0123456789"_s);
    m_number->setAccessibleName(u"Account Number (10 Digits)"_s);
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"accountName"_s);
    m_name->setMaxLength(120);
    m_name->setPlaceholderText(u"SUNRISE HEIGHTS ACADEMY"_s);
    m_name->setAccessibleName(u"Beneficiary Account Name"_s);
    m_auto = new QCheckBox(u"Enable Automatic Daily Settlement"_s, this);
    m_auto->setObjectName(u"autoSettlement"_s);
    m_auto->setChecked(true);
    addField(u"Bank Name"_s, m_bank);
    addField(u"Account Number (10 Digits)"_s, m_number);
    addField(u"Beneficiary Account Name"_s, m_name);
    addWidget(m_auto);
}

QString AddBankDialog::problem() const
{
    const QString number = m_number->text().trimmed();
    if (number.isEmpty() || m_name->text().trimmed().isEmpty())
        return u"Account number and name are required"_s;
    static const QRegularExpression tenDigits(u"^[0-9]{10}$"_s);
    if (!tenDigits.match(number).hasMatch())
        return u"The account number must be exactly 10 digits"_s;
    // The constructor selects the first bank, so the index is -1 when the bank list is empty.
    if (m_bank->currentIndex() < 0)
        return u"Choose the bank"_s;
    return {};
}

QJsonObject AddBankDialog::body() const
{
    // The number stays a string, which keeps a leading zero as in "0123456789".
    return QJsonObject{{u"bankName"_s, m_bank->currentText()},
                       {u"accountNumber"_s, m_number->text().trimmed()},
                       {u"accountName"_s, m_name->text().trimmed()},
                       {u"bankCode"_s, m_bank->currentData().toString()},
                       {u"autoSettlement"_s, m_auto->isChecked()}};
}

void AddBankDialog::setSaving(bool saving)
{
    setBusy(saving);
}

void AddBankDialog::submit()
{
    // A second submit during a save would emit the same account again.
    if (isBusy())
        return;
    const QString refusal = problem();
    if (!refusal.isEmpty()) {
        setError(refusal);
        const QString number = m_number->text().trimmed();
        if (number.size() != 10)
            m_number->setFocus();
        else
            m_name->setFocus();
        return;
    }
    // Clears an earlier refusal before the accepted details go out.
    setError({});
    Q_EMIT submitted(body());
}

} // namespace korvex
