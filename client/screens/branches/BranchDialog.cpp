/*
 * One modal form for both adding and editing a campus. openForAdd or openForEdit fills m_branch,
 * the texts and the fields before showing it, and isEdit() tells the mode from whether that branch
 * has an id. Submitting checks the name and emits the typed values; the write is left to the
 * receiver of the signal, with setSaving to show its progress. The dialog can be reopened in
 * either mode, so each opening must set again what the other one changed.
 */
#include "BranchDialog.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace korvex {

using namespace branches;

BranchDialog::BranchDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Add Campus Branch"), QStringLiteral("Create Branch")), m_name(new QLineEdit),
      m_code(new QLineEdit), m_state(new QLineEdit), m_address(new QLineEdit), m_city(new QLineEdit),
      m_lga(new QLineEdit), m_phone(new QLineEdit), m_email(new QLineEdit)
{
    setObjectName(QStringLiteral("branchDialog"));
    body()->layout()->setContentsMargins(24, 16, 24, 20);
    setHeaderIcon(QStringLiteral("building-2"));
    m_name->setObjectName(QStringLiteral("branchNameField"));
    m_code->setObjectName(QStringLiteral("branchCodeField"));
    m_email->setObjectName(QStringLiteral("branchEmailField"));
    addField(QStringLiteral("Branch Name *"), m_name);
    addField(QStringLiteral("Branch Code (optional)"), m_code);
    addField(QStringLiteral("State"), m_state);
    addField(QStringLiteral("Campus Address"), m_address);
    addField(QStringLiteral("City"), m_city);
    addField(QStringLiteral("LGA"), m_lga);
    addField(QStringLiteral("Phone"), m_phone);
    addField(QStringLiteral("Email"), m_email);
}

// Samples appear only when adding. In an edit an empty field stays blank, so a sample cannot be
// taken for a stored value.
void BranchDialog::setPlaceholders(bool on)
{
    m_name->setPlaceholderText(on ? QStringLiteral("e.g. Korvex Academy — Lekki Phase 2") : QString());
    m_code->setPlaceholderText(on ? QStringLiteral("Auto-generated if empty") : QString());
    m_address->setPlaceholderText(on ? QStringLiteral("e.g. Plot 15 Block B, Freedom Way") : QString());
    m_city->setPlaceholderText(on ? QStringLiteral("e.g. Lekki") : QString());
    m_lga->setPlaceholderText(on ? QStringLiteral("e.g. Eti-Osa") : QString());
    m_phone->setPlaceholderText(on ? QStringLiteral("+234 800 000 0000") : QString());
    m_email->setPlaceholderText(on ? QStringLiteral("campus@school.edu.ng") : QString());
}

// Empties the fields only; m_branch stays, so isEdit() gives the same answer afterwards.
void BranchDialog::clearAfterSave()
{
    for (QLineEdit *f : {m_name, m_code, m_state, m_address, m_city, m_lga, m_phone, m_email})
        f->clear();
}

void BranchDialog::openForAdd()
{
    // A default Branch has an empty id, which switches isEdit() to false.
    m_branch = Branch();
    setTitle(QStringLiteral("Add Campus Branch"));
    setSubtitle(QStringLiteral("Configure new satellite location under your institution"));
    submitButton()->setText(QStringLiteral("Create Branch"));
    clearAfterSave();
    // Undoes the lock that an earlier openForEdit may have left on the code.
    m_code->setEnabled(true);
    setPlaceholders(true);
    open();
    m_name->setFocus();
}

void BranchDialog::openForEdit(const Branch &branch)
{
    m_branch = branch;
    setTitle(QStringLiteral("Edit Campus Branch"));
    setSubtitle(branch.branchCode);
    submitButton()->setText(QStringLiteral("Save Changes"));
    m_name->setText(branch.branchName);
    m_code->setText(branch.branchCode);
    // The code is shown but locked, in line with updateBody, which sends no code.
    m_code->setEnabled(false);
    m_state->setText(branch.state);
    m_address->setText(branch.address);
    m_city->setText(branch.city);
    m_lga->setText(branch.lga);
    m_phone->setText(branch.phoneNumber);
    m_email->setText(branch.email);
    setPlaceholders(false);
    open();
    m_name->setFocus();
}

void BranchDialog::setSaving(bool saving)
{
    setBusy(saving);
    // One button serves both modes, so its label is chosen anew by isEdit() when a write ends.
    if (!saving)
        submitButton()->setText(isEdit() ? QStringLiteral("Save Changes") : QStringLiteral("Create Branch"));
}

BranchForm BranchDialog::form() const
{
    // The values follow the member order of BranchForm. All are QString, so two swapped entries
    // would still compile and land in the wrong fields. They go out untrimmed; the body builders
    // trim them.
    return BranchForm{m_name->text(), m_code->text(), m_state->text(), m_address->text(),
                      m_city->text(), m_lga->text(),  m_phone->text(), m_email->text()};
}

void BranchDialog::submit()
{
    // A name of blanks only counts as empty. Nothing is emitted then, and the other fields keep
    // what was typed.
    if (m_name->text().trimmed().isEmpty()) {
        setError(QStringLiteral("Branch name is required."));
        m_name->setFocus();
        return;
    }
    // Removes the message of an earlier failed attempt before the form goes out.
    setError({});
    Q_EMIT submitted(form());
}

} // namespace korvex
