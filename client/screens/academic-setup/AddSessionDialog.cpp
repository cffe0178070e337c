/*
 * Asks for a session title and two dates and emits them as one payload once they pass the checks.
 * Each edit of the title runs showFormat, which only restyles the hint; submit tests the format
 * again and is what stops a badly formed title. Both trim the title first, so spaces around it
 * don't count.
 */
#include "AddSessionDialog.h"
#include "kit/RequiredFields.h"
#include "screens/academic-common/StudentDialogLayout.h"

#include "kit/DateField.h"
#include "screens/academic-common/AcademicFormat.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace korvex {

AddSessionDialog::AddSessionDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Add Academic Session"), QStringLiteral("Save Session")), m_title(new QLineEdit),
      m_hint(new QLabel(QStringLiteral("Format: YYYY/YYYY, e.g. 2025/2026"))), m_start(new DateField),
      m_end(new DateField)
{
    setObjectName(QStringLiteral("addSessionDialog"));
    m_title->setPlaceholderText(QStringLiteral("e.g. 2025/2026"));
    m_title->setProperty("fullWidth", true);
    m_hint->setObjectName(QStringLiteral("formHint"));
    addField(QStringLiteral("Session Title *"), m_title, m_hint);
    addField(QStringLiteral("Start Date *"), m_start);
    addField(QStringLiteral("End Date *"), m_end);
    connect(m_title, &QLineEdit::textChanged, this, &AddSessionDialog::showFormat);
    studentdialog::padBody(body());
}

void AddSessionDialog::clearAfterSave()
{
    // Clearing a title that had text fires textChanged, so showFormat also puts the hint back to
    // its neutral look.
    m_title->clear();
    m_start->clearValue();
    m_end->clearValue();
}

void AddSessionDialog::showFormat()
{
    const QString title = m_title->text().trimmed();
    // An empty title isn't marked as wrong, so an untouched form doesn't open with a bad hint.
    const bool wrong = !title.isEmpty() && !academic::isSessionTitle(title);
    m_hint->setProperty("status", wrong ? QStringLiteral("bad") : QString());
    // Qt doesn't restyle a widget when a dynamic property changes, so without this pair a style
    // rule on status would keep its old look.
    m_hint->style()->unpolish(m_hint);
    m_hint->style()->polish(m_hint);
}

void AddSessionDialog::submit()
{
    const QString title = m_title->text().trimmed();
    // Missing fields are reported before the format is tested, so an empty title gets the
    // missing-field message and not the format one.
    const QString missing = requiredfields::check({{QStringLiteral("Session Title"), m_title, title.isEmpty()},
                                                   {QStringLiteral("Start Date"), m_start, m_start->isEmpty()},
                                                   {QStringLiteral("End Date"), m_end, m_end->isEmpty()}});
    if (!missing.isEmpty()) {
        setError(missing);
        return;
    }
    if (!academic::isSessionTitle(title)) {
        showFormat();
        setError(QStringLiteral("Format: YYYY/YYYY, e.g. 2025/2026"));
        m_title->setFocus();
        return;
    }
    setError({});
    Q_EMIT submitted(academic::sessionPayload(title, m_start->value(), m_end->value()));
}

} // namespace korvex
