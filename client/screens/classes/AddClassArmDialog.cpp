/*
 * Collects a section, a class code and an optional arm name, and hands them on as one payload
 * through the submitted signal. The sections have to be supplied through setSections before a
 * submit can pass, since a section is required. Nothing is saved here: the signal's receiver gets
 * the payload.
 */
#include "AddClassArmDialog.h"
#include "kit/RequiredFields.h"
#include "screens/academic-common/StudentDialogLayout.h"

#include "ClassArmFormat.h"
#include "SectionChoice.h"

#include <QLineEdit>

namespace korvex {

AddClassArmDialog::AddClassArmDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Add Class Arm"), QStringLiteral("Save Class Arm")), m_section(new SectionChoice),
      m_code(new QLineEdit), m_arm(new QLineEdit)
{
    setObjectName(QStringLiteral("addClassArmDialog"));
    m_code->setPlaceholderText(QStringLiteral("e.g. JSS 1, Primary 2, SSS 3"));
    m_arm->setPlaceholderText(QStringLiteral("e.g. Gold, Diamond, Science, Arts"));
    addField(QStringLiteral("Academic Section *"), m_section);
    addField(QStringLiteral("Class Code *"), m_code);
    addField(QStringLiteral("Arm / Stream Name"), m_arm);
    studentdialog::padBody(body());
}

void AddClassArmDialog::setSections(const QList<SchoolSection> &sections)
{
    m_section->setSectionsOrFirst(sections);
}

// The section choice is left alone, so several arms can be entered for one section in a row.
void AddClassArmDialog::clearAfterSave()
{
    m_code->clear();
    m_arm->clear();
}

void AddClassArmDialog::submit()
{
    // Null when no section is chosen; the check below has to stop that case before section->id is
    // read.
    const SchoolSection *section = m_section->chosen();
    const QString missing =
        requiredfields::check({{QStringLiteral("Academic Section"), m_section, !section},
                               {QStringLiteral("Class Code"), m_code, m_code->text().trimmed().isEmpty()}});
    if (!missing.isEmpty()) {
        setError(missing);
        return;
    }
    // Removes the message of an earlier failed attempt before the payload goes out.
    setError({});
    Q_EMIT submitted(classarms::addPayload(section->id, m_code->text(), m_arm->text()));
}

} // namespace korvex
