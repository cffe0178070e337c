/*
 * Builds one form that serves both adding and updating a staff member, with the stored member id
 * telling the two apart: an empty id means an add. Each opening sets that id first, fills or
 * clears the fields, rebuilds the role list and permission checkboxes for the given manager, then
 * resets the submit button and shows the form. Submitting checks the required text fields and
 * emits the id together with the form's values. The text is handed on as typed; newMemberBody and
 * updateBody do the trimming.
 */
#include "StaffMemberDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace staff;

StaffMemberDialog::StaffMemberDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Add Staff Member"), QStringLiteral("Save Staff Member")), m_first(new QLineEdit),
      m_surname(new QLineEdit), m_other(new QLineEdit), m_staffId(new QLineEdit), m_email(new QLineEdit),
      m_phone(new QLineEdit), m_gender(new QComboBox), m_role(new QComboBox), m_permissionsBox(new QWidget)
{
    setObjectName(QStringLiteral("staffMemberDialog"));
    body()->layout()->setContentsMargins(24, 16, 24, 20);
    setHeaderIcon(QStringLiteral("user-plus"));
    setWide(true);
    m_staffId->setPlaceholderText(QStringLiteral("e.g. STF/001"));
    m_phone->setPlaceholderText(QStringLiteral("08012345678"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // The order of these two entries matters: openForEdit picks gender by position, 0 for Male and
    // 1 for Female, while form() reads the item data.
    m_gender->addItem(QStringLiteral("Male"), QStringLiteral("Male"));
    m_gender->addItem(QStringLiteral("Female"), QStringLiteral("Female"));
    m_first->setObjectName(QStringLiteral("staffFirstName"));
    m_surname->setObjectName(QStringLiteral("staffSurname"));
    m_staffId->setObjectName(QStringLiteral("staffIdField"));
    m_role->setObjectName(QStringLiteral("staffRoleField"));
    // Two fields to a row keeps the whole form, permissions included, in view on a small window.
    auto *fields = new QWidget;
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    const QList<std::pair<QString, QWidget *>> pairs = {
        {QStringLiteral("First Name *"), m_first},  {QStringLiteral("Surname *"), m_surname},
        {QStringLiteral("Other Name"), m_other},    {QStringLiteral("Staff ID *"), m_staffId},
        {QStringLiteral("Email Address"), m_email}, {QStringLiteral("Phone Number *"), m_phone},
        {QStringLiteral("Gender *"), m_gender},     {QStringLiteral("Role *"), m_role}};
    for (int i = 0; i < pairs.size(); ++i) {
        auto *caption = new QLabel(pairs[i].first, fields);
        caption->setProperty("fieldLabel", true);
        caption->setBuddy(pairs[i].second);
        // Each pair takes two grid rows, the caption above its field. For i = 5 (Phone Number) row
        // is 4 and the column is 1, so the caption sits at row 4 and the field at row 5.
        const int row = (i / 2) * 2;
        grid->addWidget(caption, row, i % 2);
        grid->addWidget(pairs[i].second, row + 1, i % 2);
        grid->setRowMinimumHeight(row + 1, 0);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    addWidget(fields);
    // fillPermissions adds its checkboxes through this layout, below the caption. The caption
    // belongs to the same box, so hiding the box hides both.
    auto *box = new QVBoxLayout(m_permissionsBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    auto *caption = new QLabel(QStringLiteral("Delegated Permissions"), m_permissionsBox);
    caption->setProperty("fieldLabel", true);
    box->addWidget(caption);
    addWidget(m_permissionsBox);
}

// Shows each role through roleLabel but keeps the raw value as item data, which is what findData,
// form() and roleChoices() work with. When the current role is not in the list, the first entry is
// selected.
void StaffMemberDialog::fillRoles(const QStringList &roles, const QString &current)
{
    m_role->clear();
    for (const QString &r : roles)
        m_role->addItem(roleLabel(r), r);
    const int index = m_role->findData(current);
    m_role->setCurrentIndex(index < 0 ? 0 : index);
}

// Rebuilds the checkboxes on each opening, so none stays ticked from the last one. Deleting a
// widget also takes it out of its parent and layout, and clearing the list drops the dangling
// pointers. An empty list hides the whole box.
void StaffMemberDialog::fillPermissions(const QStringList &grantable)
{
    qDeleteAll(m_toggles);
    m_toggles.clear();
    // Only what the user may hand on is offered; the service refuses anything more.
    for (const QString &p : grantable) {
        auto *toggle = new QCheckBox(roleLabel(p), m_permissionsBox);
        toggle->setObjectName(QStringLiteral("permission-") + p);
        // The raw permission is kept here because the label has lost its hyphen; form() and
        // permissionToggle() read this property, not the text.
        toggle->setProperty("permission", p);
        m_permissionsBox->layout()->addWidget(toggle);
        m_toggles.append(toggle);
    }
    m_permissionsBox->setVisible(!grantable.isEmpty());
}

void StaffMemberDialog::openForAdd(const Manager &manager)
{
    // Must come before setSaving, which reads isEdit() to choose the button text.
    m_memberId.clear();
    setTitle(QStringLiteral("Add Staff Member"));
    for (QLineEdit *f : {m_first, m_surname, m_other, m_staffId, m_email, m_phone})
        f->clear();
    // An earlier edit leaves this field disabled, and the same dialog may be reopened for an add.
    m_staffId->setEnabled(true);
    m_gender->setCurrentIndex(0);
    // "teacher" is in both kRoleChoices and kLimitedRoles, so the preselection is found for
    // limited and unlimited managers alike.
    fillRoles(manager.roleChoices(), QStringLiteral("teacher"));
    fillPermissions(manager.grantablePermissions());
    setSaving(false);
    open();
    m_first->setFocus();
}

void StaffMemberDialog::openForEdit(const Manager &manager, const StaffMember &member)
{
    m_memberId = member.id;
    setTitle(QStringLiteral("Update Staff Member"));
    m_first->setText(member.firstName);
    m_surname->setText(member.surname);
    m_other->setText(member.otherName);
    m_staffId->setText(member.staffId);
    m_staffId->setEnabled(false);
    m_email->setText(member.email);
    m_phone->setText(member.phoneNumber);
    m_gender->setCurrentIndex(member.gender == QLatin1String("Female") ? 1 : 0);
    // roleChoicesFor adds the member's own role when the manager's choices lack it, so saving
    // other changes does not switch the role. A "director", for instance, is not in kRoleChoices
    // and is put first.
    fillRoles(manager.roleChoicesFor(member.staffType), member.staffType);
    // Removes toggles left from an add, so form() returns no permissions during an edit.
    fillPermissions({});
    setSaving(false);
    open();
    m_first->setFocus();
}

void StaffMemberDialog::setSaving(bool saving)
{
    setBusy(saving);
    if (!saving)
        submitButton()->setText(isEdit() ? QStringLiteral("Save Changes") : QStringLiteral("Save Staff Member"));
    else
        submitButton()->setText(QStringLiteral("Saving…"));
}

QStringList StaffMemberDialog::roleChoices() const
{
    QStringList out;
    for (int i = 0; i < m_role->count(); ++i)
        out.append(m_role->itemData(i).toString());
    return out;
}

QCheckBox *StaffMemberDialog::permissionToggle(const QString &permission) const
{
    for (QCheckBox *t : m_toggles)
        if (t->property("permission").toString() == permission)
            return t;
    return nullptr;
}

// The initialiser follows the declaration order of MemberForm. The first eight values are all
// strings, so swapping two of them would still compile and send them under the wrong names.
MemberForm StaffMemberDialog::form() const
{
    MemberForm f{m_first->text(),
                 m_surname->text(),
                 m_other->text(),
                 m_staffId->text(),
                 m_email->text(),
                 m_phone->text(),
                 m_gender->currentData().toString(),
                 m_role->currentData().toString(),
                 {}};
    for (QCheckBox *t : m_toggles)
        if (t->isChecked())
            f.permissions.append(t->property("permission").toString());
    return f;
}

// Only emits the values; it neither saves nor closes the dialog. Gender and role are not checked
// here because the opening methods select an entry in each.
void StaffMemberDialog::submit()
{
    // Every starred field must be filled; the first empty one takes the focus.
    const QList<std::pair<QLineEdit *, QString>> required = {{m_first, QStringLiteral("First name is required.")},
                                                             {m_surname, QStringLiteral("Surname is required.")},
                                                             {m_staffId, QStringLiteral("Staff ID is required.")},
                                                             {m_phone, QStringLiteral("Phone number is required.")}};
    for (const auto &[field, message] : required) {
        // Text made only of spaces counts as empty, since the request bodies trim it away.
        if (field->text().trimmed().isEmpty()) {
            setError(message);
            field->setFocus();
            return;
        }
    }
    // Clears the message of an earlier failed attempt before handing over.
    setError({});
    Q_EMIT submitted(m_memberId, form());
}

} // namespace korvex
