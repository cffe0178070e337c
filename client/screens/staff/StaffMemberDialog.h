#pragma once

#include "StaffRecords.h"
#include "kit/FormModal.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace korvex {

// Adding a staff member (with the delegated permissions the user may grant) or updating one (staff
// ID fixed, no permissions).
class StaffMemberDialog : public FormModal {
    Q_OBJECT
public:
    explicit StaffMemberDialog(QWidget *owner);

    void openForAdd(const staff::Manager &manager);
    void openForEdit(const staff::Manager &manager, const staff::StaffMember &member);
    bool isEdit() const { return !m_memberId.isEmpty(); }
    QString memberId() const { return m_memberId; }
    staff::MemberForm form() const;
    void setSaving(bool saving);

    QLineEdit *firstNameField() const { return m_first; }
    QLineEdit *surnameField() const { return m_surname; }
    QLineEdit *otherNameField() const { return m_other; }
    QLineEdit *staffIdField() const { return m_staffId; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *phoneField() const { return m_phone; }
    QComboBox *genderField() const { return m_gender; }
    QComboBox *roleField() const { return m_role; }
    QStringList roleChoices() const;
    // The permission toggles on offer (only those the user may grant), by value.
    QList<QCheckBox *> permissionToggles() const { return m_toggles; }
    QCheckBox *permissionToggle(const QString &permission) const;

Q_SIGNALS:
    void submitted(const QString &memberId, const staff::MemberForm &form);

protected:
    void submit() override;

private:
    void fillRoles(const QStringList &roles, const QString &current);
    void fillPermissions(const QStringList &grantable);

    QString m_memberId;
    QLineEdit *m_first, *m_surname, *m_other, *m_staffId, *m_email, *m_phone;
    QComboBox *m_gender, *m_role;
    QWidget *m_permissionsBox;
    QList<QCheckBox *> m_toggles;
};

} // namespace korvex
