/*
 * Asks for one section name, checks that it isn't blank and emits it as a JSON payload. Saving is
 * left to whoever is connected to the submitted signal.
 */
#include "AddSectionDialog.h"
#include "kit/RequiredFields.h"
#include "screens/academic-common/StudentDialogLayout.h"

#include "screens/academic-common/AcademicFormat.h"

#include <QLineEdit>

namespace korvex {

AddSectionDialog::AddSectionDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Add School Section"), QStringLiteral("Save Section")), m_name(new QLineEdit)
{
    setObjectName(QStringLiteral("addSectionDialog"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Senior Secondary School"));
    m_name->setProperty("fullWidth", true);
    addField(QStringLiteral("Section Name *"), m_name);
    studentdialog::padBody(body());
}

void AddSectionDialog::clearAfterSave()
{
    m_name->clear();
}

void AddSectionDialog::submit()
{
    // A submit that comes while the form is busy is dropped, so it can't emit a second payload.
    if (isBusy())
        return;
    // The check trims, so a name made only of spaces counts as missing, while the payload is built
    // from the text as typed.
    const QString missing =
        requiredfields::check({{QStringLiteral("Section Name"), m_name, m_name->text().trimmed().isEmpty()}});
    if (!missing.isEmpty()) {
        setError(missing);
        return;
    }
    setError({});
    Q_EMIT submitted(academic::sectionPayload(m_name->text()));
}

} // namespace korvex
