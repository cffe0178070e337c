/*
 * Asks for a term, its session and two dates, and emits them as one payload. The session list is
 * filled from outside through setSessions, and an empty string from session() means that nothing
 * is chosen, which submit reports as a missing field.
 */
#include "AddTermDialog.h"
#include "kit/RequiredFields.h"
#include "screens/academic-common/StudentDialogLayout.h"

#include "kit/DateField.h"
#include "screens/academic-common/AcademicFormat.h"

#include <QComboBox>

namespace korvex {

AddTermDialog::AddTermDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Add Academic Term"), QStringLiteral("Save Term")), m_term(new QComboBox),
      m_session(new QComboBox), m_open(new DateField), m_close(new DateField)
{
    setObjectName(QStringLiteral("addTermDialog"));
    // The label is what the user sees; the attached data, such as 1st, is what submit sends. This
    // box has no placeholder, so the first item added becomes current, and submit needs no check
    // for a missing term.
    m_term->addItem(QStringLiteral("First Term"), QStringLiteral("1st"));
    m_term->addItem(QStringLiteral("Second Term"), QStringLiteral("2nd"));
    m_term->addItem(QStringLiteral("Third Term"), QStringLiteral("3rd"));
    m_session->setPlaceholderText(QStringLiteral("Select a session"));
    addField(QStringLiteral("Term Name *"), m_term);
    addField(QStringLiteral("Academic Session *"), m_session);
    addField(QStringLiteral("Open / Resumption *"), m_open);
    addField(QStringLiteral("Vacation Date *"), m_close);
    studentdialog::padBody(body());
}

void AddTermDialog::setSessions(const QStringList &names)
{
    // Read before clear(), which drops the selection along with the items.
    const QString chosen = session();
    m_session->clear();
    m_session->addItems(names);
    // The choice is found again by name, as its position may have moved: 2025/2026 in a list of
    // 2024/2025, 2025/2026 gives 1. A name no longer offered gives -1, which leaves nothing
    // chosen.
    m_session->setCurrentIndex(int(names.indexOf(chosen)));
}

void AddTermDialog::setSession(const QString &name)
{
    // A name that isn't in the list gives -1 and so clears the current choice; call setSessions
    // first.
    m_session->setCurrentIndex(m_session->findText(name));
}

QString AddTermDialog::session() const
{
    return m_session->currentIndex() < 0 ? QString() : m_session->currentText();
}

void AddTermDialog::clearAfterSave()
{
    m_open->clearValue();
    m_close->clearValue();
}

void AddTermDialog::submit()
{
    const QString missing = requiredfields::check({{QStringLiteral("Academic Session"), m_session, session().isEmpty()},
                                                   {QStringLiteral("Open / Resumption"), m_open, m_open->isEmpty()},
                                                   {QStringLiteral("Vacation Date"), m_close, m_close->isEmpty()}});
    if (!missing.isEmpty()) {
        setError(missing);
        return;
    }
    setError({});
    Q_EMIT submitted(
        academic::termPayload(m_term->currentData().toString(), session(), m_open->value(), m_close->value()));
}

} // namespace korvex
