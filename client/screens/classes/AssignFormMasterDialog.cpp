/*
 * Pairs one class arm with a teacher, a session and a term, and emits their ids as a payload. The
 * caller fills the choices and names the arm through setArm before submitting. Session and term
 * lists go through PeriodChoices, which is also told which period is marked active, while the
 * teacher list is refilled directly. The active session is remembered between calls because
 * picking the active term depends on it.
 */
#include "AssignFormMasterDialog.h"
#include "kit/RequiredFields.h"
#include "screens/academic-common/StudentDialogLayout.h"

#include "ClassArmFormat.h"
#include "screens/academic-common/AcademicFormat.h"

#include <QComboBox>
#include <QLineEdit>

namespace korvex {

AssignFormMasterDialog::AssignFormMasterDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Assign Class Form Master"), QStringLiteral("Save Assignment")),
      m_target(new QLineEdit), m_teacher(new QComboBox), m_session(new QComboBox), m_term(new QComboBox)
{
    setObjectName(QStringLiteral("assignFormMasterDialog"));
    setBusyText(QStringLiteral("Saving..."));
    m_target->setReadOnly(true);
    m_target->setFocusPolicy(Qt::NoFocus);
    m_teacher->setPlaceholderText(QStringLiteral("Select Teacher"));
    addField(QStringLiteral("Target Class Arm"), m_target);
    addField(QStringLiteral("Designated Teacher *"), m_teacher);
    m_session->setObjectName(QStringLiteral("formMasterSession"));
    m_term->setObjectName(QStringLiteral("formMasterTerm"));
    m_periods = new PeriodChoices(m_session, m_term, this);
    addField(QStringLiteral("Session *"), m_session);
    addField(QStringLiteral("Term *"), m_term);
    studentdialog::padBody(body());
}

void AssignFormMasterDialog::refill(QComboBox *box, const QList<QPair<QString, QString>> &items, int defaultIndex)
{
    // Read before clear(), which drops the selection along with the items.
    const QString before = chosenId(box);
    box->clear();
    int keep = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        box->addItem(items[i].second, items[i].first);
        if (!before.isEmpty() && items[i].first == before)
            keep = int(i);
    }
    // The default applies only if the earlier choice is gone or there was none. With "b" chosen
    // and new ids "a", "b", keep becomes 1; with only "a" left and a default of -1, it stays -1.
    if (keep < 0 && defaultIndex >= 0 && defaultIndex < items.size())
        keep = defaultIndex;
    // Set even for -1, since a combo box can select its first added item by itself.
    box->setCurrentIndex(keep);
}

QString AssignFormMasterDialog::chosenId(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

void AssignFormMasterDialog::setTeachers(const QList<QJsonObject> &teachers)
{
    QList<QPair<QString, QString>> items;
    for (const QJsonObject &t : teachers)
        items.append({t.value(QLatin1String("_id")).toString(), classarms::teacherLabel(t)});
    refill(m_teacher, items, -1);
}

void AssignFormMasterDialog::setSessions(const QList<AcademicSession> &sessions)
{
    PeriodChoices::Choices items;
    m_activeSession.reset();
    for (const AcademicSession &s : sessions) {
        // If several sessions are marked active, the first one in the list wins.
        if (s.isActive() && !m_activeSession)
            m_activeSession = s.session;
        items.append({s.id, s.session});
    }
    // The period marked active stands in for the school's current one until the school context knows it.
    m_periods->setCurrent(m_activeSession, m_activeTerm);
    m_periods->setSessions(items);
}

// Call this after setSessions: the match below reads m_activeSession, and setSessions does not
// choose the active term again.
void AssignFormMasterDialog::setTerms(const QList<AcademicTerm> &terms)
{
    QList<PeriodTerm> items;
    m_activeTerm.reset();
    for (const AcademicTerm &t : terms) {
        // The first active term is taken provisionally, then replaced by an active one from the
        // active session. With "2024/2025" active, an active "First Term" of "2023/2024" gives way
        // to an active "Second Term" of "2024/2025".
        if (t.isActive() && (!m_activeTerm || (m_activeSession && t.session == *m_activeSession)))
            m_activeTerm = t.term;
        items.append({t.id, t.term, t.session});
    }
    m_periods->setCurrent(m_activeSession, m_activeTerm);
    m_periods->setTerms(items);
}

// The whole record is kept because submit reads its "_id". Session and term keep their choices
// from one arm to the next.
void AssignFormMasterDialog::setArm(const QJsonObject &arm)
{
    m_armRecord = arm;
    m_target->setText(classarms::heading(arm));
    m_teacher->setCurrentIndex(-1);
}

void AssignFormMasterDialog::submit()
{
    const QString classId = m_armRecord.value(QLatin1String("_id")).toString();
    const QString teacherId = chosenId(m_teacher);
    const QString termId = chosenId(m_term);
    const QString sessionId = chosenId(m_session);
    // Without an arm id there is nothing to assign, so this ends with no message and no signal.
    if (classId.isEmpty())
        return;
    const QString missing =
        requiredfields::check({{QStringLiteral("Designated Teacher"), m_teacher, teacherId.isEmpty()},
                               {QStringLiteral("Session"), m_session, sessionId.isEmpty()},
                               {QStringLiteral("Term"), m_term, termId.isEmpty()}});
    if (!missing.isEmpty()) {
        setError(missing);
        return;
    }
    setError({});
    Q_EMIT submitted(classarms::assignPayload(classId, teacherId, termId, sessionId));
}

} // namespace korvex
