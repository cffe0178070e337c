#pragma once

#include "kit/FormModal.h"

#include <QJsonObject>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace korvex {

// "Add Settlement Bank Details": the bank from the fixed list (its code goes with it), the ten-digit
// account number and the beneficiary's name. The fields keep their values between openings.
class AddBankDialog : public FormModal {
    Q_OBJECT
public:
    explicit AddBankDialog(QWidget *owner);

    QComboBox *bankChoice() const { return m_bank; }
    QLineEdit *accountNumberField() const { return m_number; }
    QLineEdit *accountNameField() const { return m_name; }
    QCheckBox *autoSettlementBox() const { return m_auto; }

    // The first failing check, or empty when the account may be sent.
    QString problem() const;
    // What the add request sends.
    QJsonObject body() const;
    void setSaving(bool saving);

Q_SIGNALS:
    void submitted(const QJsonObject &body);

protected:
    void submit() override;

private:
    QComboBox *m_bank;
    QLineEdit *m_number;
    QLineEdit *m_name;
    QCheckBox *m_auto;
};

} // namespace korvex
