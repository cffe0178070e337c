/*
 * Builds the promotion form, keeps its class and session choices in step with the data it is
 * given, and sends one batch that moves a class. setData and setSessions refill the combo boxes
 * under m_filling, so the handlers here ignore those changes, and the earlier choices are then put
 * back. The chosen source class decides the list, whose ticks mean "leave behind"; the count on
 * the button and the ids sent both come from promotedIds. submit stores what it sends, and sent
 * reports those stored values once the list has been rebuilt.
 */
#include "PromotionDialog.h"

#include "StudentChecklist.h"
#include "StudentFormKit.h"
#include "StudentMessages.h"
#include "screens/academic-common/StudentDialogLayout.h"
#include "screens/academic-common/StudentFields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace studentformkit;

PromotionDialog::PromotionDialog(QWidget *owner, MutationQueue *queue, const StudentPrompts *prompts)
    : StudentBatchDialog(owner, u"Academic Promotion & Class Transfer"_s, queue, prompts, false)
{
    setObjectName(u"promotionDialog"_s);
    setHeaderIcon(u"trending-up"_s);

    QVBoxLayout *column = beginBody(u"All active students in the current class are promoted to the target class, "
                                    "except any you exclude below."_s);

    QGridLayout *grid = studentdialog::fieldGrid();
    m_from = new QComboBox;
    m_to = new QComboBox;
    m_session = new QComboBox;
    m_session->setObjectName(u"promotionSession"_s);
    m_periods = new PeriodChoices(m_session, nullptr, this);
    fillArmChoice(m_to, u"Select target class"_s, {});
    addField(grid, 0, 0, u"Current Class *"_s, m_from);
    addField(grid, 0, 1, u"Target Class *"_s, m_to);
    addField(grid, 1, 0, u"Academic Session"_s, m_session, 2);
    column->addLayout(grid);

    m_heading = fieldLabel(QString(), column->parentWidget());
    column->addWidget(m_heading);
    addStudentList(column, u"promotionExclusions"_s, 180, u"No students currently in this class."_s);
    finishBody();

    watchClass(m_from);
    connect(m_to, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            updateButton();
    });
    // m_sessionId follows the user's own picks here; while m_filling is set, the filling method
    // writes it itself.
    connect(m_session, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            m_sessionId = m_session->currentData().toString();
    });
    // rebuildList writes to the heading, the list, the empty-list label and the button, so this
    // first fill waits until the body is finished.
    fillSourceChoice();
    rebuildList();
}

void PromotionDialog::setData(const QJsonArray &students, const QJsonArray &arms)
{
    m_students = students;
    m_arms = arms;
    // Clearing and refilling a combo box changes its index several times. The flag keeps the
    // target handler quiet until both boxes are complete; rebuildList then updates the button from
    // the final state.
    m_filling = true;
    fillSourceChoice();
    fillArmChoice(m_to, u"Select target class"_s, arms);
    m_filling = false;
    rebuildList();
}

void PromotionDialog::setSessions(const QJsonArray &sessions)
{
    // Without the flag, refilling the box would run the session handler and overwrite m_sessionId
    // before the earlier choice could be restored from it below.
    m_filling = true;
    PeriodChoices::Choices items;
    std::optional<QString> active;
    for (const QJsonValue &v : sessions) {
        const QJsonObject s = v.toObject();
        items.append({studentfields::text(s, u"_id"_s), studentfields::text(s, u"session"_s)});
        // The first active session wins if several are marked so; with none, the current session
        // is passed on as unset.
        if (!active && studentfields::text(s, u"status"_s) == u"active"_s)
            active = studentfields::text(s, u"session"_s);
    }
    // Promotion moves students into the school's current year: the session marked active stands in
    // for it until the school context knows it.
    m_periods->setCurrent(active, std::nullopt);
    m_periods->setSessions(items);
    if (!m_sessionId.isEmpty())
        chooseSession(m_sessionId);
    // Reads the id back from the box, because the earlier session may be gone from the new list.
    // m_sessionId then matches what is shown, and is empty when nothing is selected.
    m_sessionId = m_session->currentIndex() >= 0 ? m_session->currentData().toString() : QString();
    m_filling = false;
}

void PromotionDialog::chooseCurrentSession()
{
    m_filling = true;
    m_periods->chooseCurrent();
    m_sessionId = m_session->currentIndex() >= 0 ? m_session->currentData().toString() : QString();
    m_filling = false;
}

// Rebuilds the source classes with their sizes, keeping the selection by id since clear() drops
// it. Students are counted whatever their status, so a class of 30 with 2 inactive reads "(30)"
// while the button offers 28. A class without students gets 0 from the lookup.
void PromotionDialog::fillSourceChoice()
{
    const QString kept = selectedValue(m_from);
    QHash<QString, int> counts;
    for (const QJsonValue &v : m_students)
        ++counts[studentfields::classId(v.toObject())];
    m_from->clear();
    m_from->addItem(u"Select source class"_s, QString());
    for (const QJsonValue &v : m_arms) {
        const QJsonObject arm = v.toObject();
        const QString id = studentfields::text(arm, u"_id"_s);
        m_from->addItem(u"%1 (%2)"_s.arg(studentfields::armLabel(arm)).arg(counts.value(id)), id);
    }
    selectValue(m_from, kept);
}

QStringList PromotionDialog::sourceChoices() const
{
    QStringList out;
    // Starts at 1 because row 0 is the "Select source class" prompt.
    for (int i = 1; i < m_from->count(); ++i)
        out << m_from->itemText(i);
    return out;
}

void PromotionDialog::chooseClasses(const QString &fromId, const QString &toId)
{
    // m_filling is left alone here, so the change handlers run as they do for a pick by the user.
    selectValue(m_from, fromId);
    selectValue(m_to, toId);
}

void PromotionDialog::chooseSession(const QString &sessionId)
{
    // An id that is not in the box leaves the current session as it is.
    const int at = m_session->findData(sessionId);
    if (at >= 0)
        m_session->setCurrentIndex(at);
}

QString PromotionDialog::sessionId() const
{
    return m_sessionId;
}

void PromotionDialog::resetChoices()
{
    m_from->setCurrentIndex(0);
    m_to->setCurrentIndex(0);
}

// Refills the list for the chosen class and settles which parts show: nothing without a class, the
// list when it has rows, the empty-list label when it has none. The button is updated last because
// its count is read from the new rows.
void PromotionDialog::rebuildList()
{
    const QString armId = selectedValue(m_from);
    fillList(armId, false);
    const bool chosen = !armId.isEmpty();
    m_heading->setText(u"Exclude from promotion (%1 students in class)"_s.arg(m_list->count()));
    m_heading->setVisible(chosen);
    m_list->setVisible(chosen && m_list->count() > 0);
    m_empty->setVisible(chosen && m_list->count() == 0);
    updateButton();
}

void PromotionDialog::setExcluded(const QString &studentId, bool excluded)
{
    studentchecklist::setTicked(m_list, studentId, excluded);
}

QStringList PromotionDialog::excludedIds() const
{
    return studentchecklist::tickedIds(m_list);
}

// Collects the rows that are active and not ticked. With 30 listed, 2 of them inactive and 3
// active ones ticked, 25 ids are returned.
QStringList PromotionDialog::promotedIds() const
{
    // Only active students move: the count on the button is the count sent.
    QStringList ids;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (studentchecklist::isActive(item) && item->checkState() != Qt::Checked)
            ids << studentchecklist::idOf(item);
    }
    return ids;
}

int PromotionDialog::promotedCount() const
{
    return int(promotedIds().size());
}

void PromotionDialog::updateButton()
{
    m_submit->setText(u"Promote (%1) Students"_s.arg(promotedCount()));
    m_submit->setEnabled(!m_busy && !selectedValue(m_from).isEmpty() && !selectedValue(m_to).isEmpty());
}

void PromotionDialog::submit()
{
    // This is a public slot, so it repeats the button's conditions for calls that do not come from
    // the button.
    if (m_busy)
        return;
    const QString from = selectedValue(m_from);
    const QString to = selectedValue(m_to);
    if (from.isEmpty() || to.isEmpty()) {
        if (m_prompts)
            m_prompts->alert(this, u"Select both a current and target class."_s);
        return;
    }
    // The session is left out of the body when none is chosen, rather than sent as an empty id.
    QJsonObject payload;
    if (!m_sessionId.isEmpty())
        payload.insert(u"sessionId"_s, m_sessionId);
    payload.insert(u"fromClassId"_s, from);
    payload.insert(u"toClassId"_s, to);
    payload.insert(u"excludedStudents"_s, QJsonArray::fromStringList(excludedIds()));
    // The students the button counted, so the service moves exactly those and names any it refuses.
    payload.insert(u"studentIds"_s, QJsonArray::fromStringList(promotedIds()));
    // Count and target are stored now because sent() rebuilds the list before it reports them, and
    // the ticks behind the count are cleared by then.
    m_sentCount = promotedCount();
    m_sentTarget = m_to->currentText();
    sendBatch(describedAs(studentchecklist::batchUpdate(u"/student/promote"_s, payload),
                          u"Promote %1 to %2"_s.arg(
                              m_sentCount == 1 ? u"1 student"_s : u"%1 students"_s.arg(m_sentCount), m_sentTarget)),
              u"Promotion failed."_s);
}

void PromotionDialog::sent(const RunOutcome &outcome)
{
    // The recorded ticks are cleared before the rebuild, and the signal goes out last, so its
    // listeners find the dialog already refreshed.
    m_changedTicks.clear();
    rebuildList();
    Q_EMIT promoted(outcome, m_sentCount, m_sentTarget);
}

} // namespace korvex
