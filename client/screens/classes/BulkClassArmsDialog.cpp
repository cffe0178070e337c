/*
 * Turns one class level, a section and a typed list of arm names into a single payload for
 * creating them together. The names text is parsed by classarms::bulkNames both for the live count
 * under the field and at submit, so the number shown matches the list that is sent.
 */
#include "BulkClassArmsDialog.h"
#include "kit/RequiredFields.h"
#include "screens/academic-common/StudentDialogLayout.h"

#include "ClassArmFormat.h"
#include "SectionChoice.h"

#include <QLabel>
#include <QLineEdit>

namespace korvex {

BulkClassArmsDialog::BulkClassArmsDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Generate Bulk Class Streams"), QStringLiteral("Generate All Arms")),
      m_level(new QLineEdit), m_names(new QLineEdit), m_hint(new QLabel), m_section(new SectionChoice)
{
    setObjectName(QStringLiteral("bulkClassArmsDialog"));
    m_level->setPlaceholderText(QStringLiteral("e.g. JSS 1, SSS 2, Primary 4"));
    m_names->setPlaceholderText(QStringLiteral("e.g. Gold, Diamond, Silver, Emerald"));
    m_hint->setObjectName(QStringLiteral("formHint"));
    addField(QStringLiteral("Target Class Level *"), m_level);
    addField(QStringLiteral("Arm / Subclass Names (Comma-separated) *"), m_names, m_hint);
    addField(QStringLiteral("Academic Section *"), m_section);
    connect(m_names, &QLineEdit::textChanged, this, &BulkClassArmsDialog::updateCount);
    // textChanged has not fired yet, so the hint gets its starting text here.
    updateCount();
    studentdialog::padBody(body());
}

void BulkClassArmsDialog::setSections(const QList<SchoolSection> &sections)
{
    m_section->setSectionsOrFirst(sections);
}

// Clearing typed names also fires textChanged, which brings the count up to date.
void BulkClassArmsDialog::clearAfterSave()
{
    m_names->clear();
}

void BulkClassArmsDialog::updateCount()
{
    m_hint->setText(
        QStringLiteral("Creates %1 distinct arms automatically").arg(classarms::bulkNames(m_names->text()).size()));
}

void BulkClassArmsDialog::submit()
{
    const QStringList names = classarms::bulkNames(m_names->text());
    const SchoolSection *section = m_section->chosen();
    const QString missing =
        requiredfields::check({{QStringLiteral("Target Class Level"), m_level, m_level->text().trimmed().isEmpty()},
                               {QStringLiteral("Arm / Subclass Names"), m_names, names.isEmpty()},
                               {QStringLiteral("Academic Section"), m_section, !section}});
    if (!missing.isEmpty()) {
        setError(missing);
        return;
    }
    setError({});
    // The section goes in by name here, not by id, and the level is passed as typed; trimming
    // above served only the check.
    Q_EMIT submitted(classarms::bulkPayload(section->name, m_level->text(), names));
}

} // namespace korvex
