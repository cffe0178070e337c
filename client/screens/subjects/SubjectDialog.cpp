/*
 * Runs one form for both adding and editing a subject, told apart by m_editingId: empty means a
 * new subject. openForAdd() and openForEdit() set that id, the wording and the fields before
 * showing the form. submit() checks the title and section, then emits the id with the payload and
 * leaves saving to whoever listens.
 */
#include "SubjectDialog.h"

#include <QLabel>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace korvex {

SubjectDialog::SubjectDialog(QWidget *owner)
    : FormModal(owner, u"Add New Subject"_s, u"Create Subject"_s), m_title(new QLineEdit), m_code(new QLineEdit),
      m_section(new QComboBox)
{
    setObjectName(u"subjectDialog"_s);
    // The form's fields line up with the title and the buttons.
    if (body() && body()->layout())
        body()->layout()->setContentsMargins(24, 8, 24, 12);
    m_title->setObjectName(u"subjectTitle"_s);
    m_title->setPlaceholderText(u"e.g. Further Mathematics"_s);
    m_code->setObjectName(u"subjectCode"_s);
    m_code->setPlaceholderText(u"e.g. FMTH"_s);
    m_section->setObjectName(u"subjectSection"_s);
    // The placeholder carries an empty string as its data, which is how submit() recognises that
    // no section was chosen.
    m_section->addItem(u"Select a section"_s, QString());
    addField(u"Subject Title *"_s, m_title);
    addField(u"Subject Code"_s, m_code);
    addField(u"Academic Section *"_s, m_section);
    // Names and messages from the service are shown as they are written, never as markup.
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

void SubjectDialog::setSections(const QStringList &names)
{
    // Read before clear(), which drops the current item and its data with it.
    const QString kept = chosenSection();
    m_sections = names;
    m_section->clear();
    m_section->addItem(u"Select a section"_s, QString());
    for (const QString &n : names)
        m_section->addItem(n, n);
    // With "Science" chosen before, it is chosen again if still offered; if it has gone,
    // chooseSection() falls back to the placeholder. Only an empty choice takes the first name.
    chooseSection(kept.isEmpty() && !names.isEmpty() ? names.first() : kept);
}

void SubjectDialog::chooseSection(const QString &name)
{
    // findData() gives -1 for an unknown name, and index 0 is the placeholder.
    const int at = m_section->findData(name);
    m_section->setCurrentIndex(at < 0 ? 0 : at);
}

QString SubjectDialog::chosenSection() const
{
    return m_section->currentData().toString();
}

void SubjectDialog::openForAdd()
{
    m_editingId.clear();
    setTitle(u"Add New Subject"_s);
    submitButton()->setText(u"Create Subject"_s);
    m_title->clear();
    m_code->clear();
    open();
    m_title->setFocus();
}

void SubjectDialog::openForEdit(const Subject &subject)
{
    m_editingId = subject.id;
    setTitle(u"Edit Subject"_s);
    submitButton()->setText(u"Save Changes"_s);
    m_title->setText(subject.subjectName);
    m_code->setText(subject.subjectCode);
    // value(0) gives an empty string when no sections are loaded, which selects the placeholder.
    chooseSection(!subject.sectionName.isEmpty() ? subject.sectionName : m_sections.value(0));
    open();
    m_title->setFocus();
}

void SubjectDialog::refreshSubmitText()
{
    if (!isBusy())
        submitButton()->setText(m_editingId.isEmpty() ? u"Create Subject"_s : u"Save Changes"_s);
}

void SubjectDialog::clearAfterSave()
{
    // The section stays as it was, so several subjects of one section can be entered in a row.
    m_title->clear();
    m_code->clear();
}

void SubjectDialog::submit()
{
    if (m_title->text().trimmed().isEmpty()) {
        setError(u"Enter the subject's title."_s);
        m_title->setFocus();
        return;
    }
    if (chosenSection().isEmpty()) {
        setError(u"Choose the subject's academic section."_s);
        m_section->setFocus();
        return;
    }
    setError({});
    Q_EMIT submitted(m_editingId, subjects::subjectPayload(m_title->text(), m_code->text(), chosenSection()));
}

} // namespace korvex
