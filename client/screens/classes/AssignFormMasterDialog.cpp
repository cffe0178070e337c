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
    addField(QStringLiteral("Session *"), m_session);
    addField(QStringLiteral("Term *"), m_term);
    studentdialog::padBody(body());
}

void AssignFormMasterDialog::refill(QComboBox *box, const QList<QPair<QString, QString>> &items, int defaultIndex)
{
    const QString before = chosenId(box);
    box->clear();
    int keep = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        box->addItem(items[i].second, items[i].first);
        if (!before.isEmpty() && items[i].first == before)
            keep = int(i);
    }
    if (keep < 0 && defaultIndex >= 0 && defaultIndex < items.size())
        keep = defaultIndex;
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
    QList<QPair<QString, QString>> items;
    int active = 0;
    m_activeSession.clear();
    for (const AcademicSession &s : sessions) {
        if (s.isActive() && m_activeSession.isEmpty()) {
            active = int(items.size());
            m_activeSession = s.session;
        }
        items.append({s.id, s.session});
    }
    // The school's current session, not simply the first listed (an old year, as often as not).
    refill(m_session, items, active);
    // Terms that arrived first chose without knowing the session: choose again.
    if (!m_terms.isEmpty()) {
        m_term->setCurrentIndex(-1);
        setTerms(m_terms);
    }
}

void AssignFormMasterDialog::setTerms(const QList<AcademicTerm> &terms)
{
    m_terms = terms;
    QList<QPair<QString, QString>> items;
    int preferred = -1;
    int rank = 0; // 3: active term of the active session, 2: any active term, 1: a term of the active session
    for (const AcademicTerm &t : terms) {
        const bool ofActiveSession = !m_activeSession.isEmpty() && t.session == m_activeSession;
        const int r = t.isActive() && ofActiveSession ? 3 : t.isActive() ? 2 : ofActiveSession ? 1 : 0;
        if (r > rank) {
            rank = r;
            preferred = int(items.size());
        }
        // Every session has its own first, second and third term; the session tells them apart.
        const QString name = t.session.isEmpty() ? t.term : QStringLiteral("%1 (%2)").arg(t.term, t.session);
        items.append({t.id, name});
    }
    refill(m_term, items, preferred < 0 ? 0 : preferred);
}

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
