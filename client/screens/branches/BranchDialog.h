#pragma once

#include "BranchRecords.h"
#include "kit/FormModal.h"

class QLineEdit;

namespace korvex {

// Adding a campus, or editing one (its code stays as the service gave it).
class BranchDialog : public FormModal {
    Q_OBJECT
public:
    explicit BranchDialog(QWidget *owner);

    void openForAdd();
    void openForEdit(const branches::Branch &branch);
    bool isEdit() const { return !m_branch.id.isEmpty(); }
    const branches::Branch &branch() const { return m_branch; }
    branches::BranchForm form() const;
    void clearAfterSave() override;
    // Busy while a write runs; the submit button keeps the label of the dialog's kind.
    void setSaving(bool saving);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *codeField() const { return m_code; }
    QLineEdit *stateField() const { return m_state; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *cityField() const { return m_city; }
    QLineEdit *lgaField() const { return m_lga; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *emailField() const { return m_email; }

Q_SIGNALS:
    void submitted(const branches::BranchForm &form);

protected:
    void submit() override;

private:
    void setPlaceholders(bool on);

    branches::Branch m_branch;
    QLineEdit *m_name, *m_code, *m_state, *m_address, *m_city, *m_lga, *m_phone, *m_email;
};

} // namespace korvex
