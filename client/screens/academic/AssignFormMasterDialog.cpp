/*
 * Lets the user pick a teacher, session and term for one class arm, and emits their ids as a
 * payload. The owner fills the lists through the setters and names the arm with setArm before a
 * submit can succeed. Each box shows a label but carries an id as item data, and refill and
 * chosenId are the shared way of writing and reading it.
 */
#include "AssignFormMasterDialog.h"

#include "AcademicFormat.h"
#include "ClassArmFormat.h"

#include <QComboBox>
#include <QLineEdit>

namespace korvex {

AssignFormMasterDialog::AssignFormMasterDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Assign Class Form Master"), QStringLiteral("Save Assignment")),
      m_target(new QLineEdit), m_teacher(new QComboBox), m_session(new QComboBox), m_term(new QComboBox)
{
    setObjectName(QStringLiteral("assignFormMasterDialog"));
    setBusyText(QStringLiteral("Saving..."));
    // The target comes from setArm, so it can't be typed over, and the Tab key skips it.
    m_target->setReadOnly(true);
    m_target->setFocusPolicy(Qt::NoFocus);
    m_teacher->setPlaceholderText(QStringLiteral("Select Teacher"));
    addField(QStringLiteral("Target Class Arm"), m_target);
    addField(QStringLiteral("Designated Teacher *"), m_teacher);
    addField(QStringLiteral("Session *"), m_session);
    addField(QStringLiteral("Term *"), m_term);
}

void AssignFormMasterDialog::refill(QComboBox *box, const QList<QPair<QString, QString>> &items, bool defaultFirst)
{
    // The choice is remembered by id and not by position or label, so it survives a reload that
    // reorders or renames items.
    const QString before = chosenId(box);
    box->clear();
    int keep = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        box->addItem(items[i].second, items[i].first);
        // An empty id means no choice, so it must not match an item that has no id.
        if (!before.isEmpty() && items[i].first == before)
            keep = int(i);
    }
    if (keep < 0 && defaultFirst && !items.isEmpty())
        keep = 0;
    // Set even when keep is -1, because a box without a placeholder selects the first item added
    // by itself. If the earlier id is now third, keep is 2; if it is gone, keep is 0 with
    // defaultFirst and -1 without.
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
    // No default here: a teacher has to be picked on purpose, whereas session and term fall back
    // to the first item.
    refill(m_teacher, items, false);
}

void AssignFormMasterDialog::setSessions(const QList<AcademicSession> &sessions)
{
    QList<QPair<QString, QString>> items;
    for (const AcademicSession &s : sessions)
        items.append({s.id, s.session});
    refill(m_session, items, true);
}

void AssignFormMasterDialog::setTerms(const QList<AcademicTerm> &terms)
{
    QList<QPair<QString, QString>> items;
    for (const AcademicTerm &t : terms) {
        // Every session has its own first, second and third term; the session tells them apart.
        const QString name = t.session.isEmpty() ? t.term : QStringLiteral("%1 (%2)").arg(t.term, t.session);
        items.append({t.id, name});
    }
    refill(m_term, items, true);
}

void AssignFormMasterDialog::setArm(const QJsonObject &arm)
{
    m_armRecord = arm;
    m_target->setText(classarms::heading(arm));
    // The teacher picked for the previous arm is dropped, while session and term stay as they
    // were.
    m_teacher->setCurrentIndex(-1);
}

void AssignFormMasterDialog::submit()
{
    const QString classId = m_armRecord.value(QLatin1String("_id")).toString();
    const QString teacherId = chosenId(m_teacher);
    const QString termId = chosenId(m_term);
    const QString sessionId = chosenId(m_session);
    // All four ids are needed; if one is empty, the method returns without emitting.
    if (classId.isEmpty() || teacherId.isEmpty() || termId.isEmpty() || sessionId.isEmpty())
        return;
    Q_EMIT submitted(classarms::assignPayload(classId, teacherId, termId, sessionId));
}

} // namespace korvex
