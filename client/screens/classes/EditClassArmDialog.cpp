/*
 * Edits one existing class arm in a modal form. setArm keeps the record and fills the fields from
 * it; submit checks them and emits the record's id with the new payload, leaving the write itself
 * to the receiver of the signal.
 */
#include "EditClassArmDialog.h"
#include "kit/RequiredFields.h"
#include "screens/academic-common/StudentDialogLayout.h"

#include "ClassArmFormat.h"
#include "SectionChoice.h"

#include <QLineEdit>

namespace korvex {

EditClassArmDialog::EditClassArmDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Edit Class Arm"), QStringLiteral("Save Changes")), m_code(new QLineEdit),
      m_arm(new QLineEdit), m_section(new SectionChoice)
{
    setObjectName(QStringLiteral("editClassArmDialog"));
    m_arm->setPlaceholderText(QStringLiteral("e.g. Gold, Diamond, Science"));
    addField(QStringLiteral("Class Code *"), m_code);
    addField(QStringLiteral("Arm / Stream Name"), m_arm);
    addField(QStringLiteral("School Section *"), m_section);
    studentdialog::padBody(body());
}

void EditClassArmDialog::setArm(const QJsonObject &arm, const QList<SchoolSection> &sections)
{
    m_armRecord = arm;
    m_code->setText(arm.value(QLatin1String("code")).toString());
    m_arm->setText(arm.value(QLatin1String("subclass")).toString());
    // The sections go in before one is chosen, because the index counts into the list just set.
    m_section->setSections(sections);
    m_section->choose(classarms::editSectionIndex(arm, sections));
}

void EditClassArmDialog::submit()
{
    const SchoolSection *section = m_section->chosen();
    const QString id = m_armRecord.value(QLatin1String("_id")).toString();
    // The id comes from the record given to setArm, so without one the submit ends here and emits
    // nothing.
    if (id.isEmpty())
        return;
    const QString missing =
        requiredfields::check({{QStringLiteral("Class Code"), m_code, m_code->text().trimmed().isEmpty()},
                               {QStringLiteral("School Section"), m_section, !section}});
    if (!missing.isEmpty()) {
        setError(missing);
        return;
    }
    setError({});
    // section is dereferenced here, so a null one has to be stopped by the required-field check
    // above.
    Q_EMIT submitted(id, classarms::editPayload(section->name, m_code->text(), m_arm->text()));
}

} // namespace korvex
