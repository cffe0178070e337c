/*
 * Collects a subject, class stream, teacher's e-mail, session and term, and emits them as one JSON
 * object. The owner supplies the lists through the setters, which may run again while the form is
 * in use: the subject and class boxes keep their choice if its id is still listed. Each list entry
 * carries an id as item data, and an empty id means nothing is chosen. On submit the fields are
 * checked from top to bottom, and names are looked up in the lists kept from the last setter
 * calls. The dialog does not send anything itself; it leaves that to whoever receives submitted.
 */
#include "AllocationDialog.h"

#include <QLabel>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace korvex {

AllocationDialog::AllocationDialog(QWidget *owner)
    : FormModal(owner, u"Assign Subject to Class"_s, u"Confirm Allocation"_s), m_subject(new QComboBox),
      m_class(new QComboBox), m_email(new QLineEdit), m_session(new QComboBox), m_term(new QComboBox)
{
    setObjectName(u"allocationDialog"_s);
    // The form's fields line up with the title and the buttons.
    if (body() && body()->layout())
        body()->layout()->setContentsMargins(24, 8, 24, 12);
    m_subject->setObjectName(u"allocationSubject"_s);
    m_class->setObjectName(u"allocationClass"_s);
    m_email->setObjectName(u"allocationEmail"_s);
    m_email->setPlaceholderText(u"teacher@yourschool.edu.ng"_s);
    m_session->setObjectName(u"allocationSession"_s);
    m_term->setObjectName(u"allocationTerm"_s);
    m_periods = new PeriodChoices(m_session, m_term, this);
    // Until real lists arrive, both boxes hold just a placeholder with empty data, which submit()
    // rejects as not chosen.
    refill(m_subject, u"Select subject"_s, {}, false);
    refill(m_class, u"Select class"_s, {}, false);
    // The rows go in before the label loop below, since findChildren reaches only labels that
    // already exist.
    addField(u"Subject *"_s, m_subject);
    addField(u"Target Class Stream *"_s, m_class);
    addField(u"Assigned Teacher's Email *"_s, m_email);
    addField(u"Session *"_s, m_session);
    addField(u"Term *"_s, m_term);
    // Names and messages from the service are shown as they are written, never as markup.
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

// Rebuilds a box while keeping the user's choice by its value, not its position. If the kept value
// is gone, the box falls back to index 0, or with preselectFirst to the first real item: index 1
// when a placeholder occupies 0, otherwise 0.
void AllocationDialog::refill(QComboBox *box, const QString &placeholder, const QList<QPair<QString, QString>> &items,
                              bool preselectFirst)
{
    // Must be read before clear(), which discards the current item and its data.
    const QString kept = box->currentData().toString();
    box->clear();
    if (!placeholder.isEmpty())
        box->addItem(placeholder, QString());
    for (const auto &[label, value] : items)
        box->addItem(label, value);
    const int at = kept.isEmpty() ? -1 : box->findData(kept);
    if (at >= 0)
        box->setCurrentIndex(at);
    else
        box->setCurrentIndex(preselectFirst && !items.isEmpty() ? (placeholder.isEmpty() ? 0 : 1) : 0);
}

void AllocationDialog::setSubjects(const QList<Subject> &subjects)
{
    m_subjects = subjects;
    // Counts names without regard to case or outer spaces, so "Biology" and "biology " count as 2
    // and both entries get their section appended.
    QHash<QString, int> named;
    for (const Subject &s : subjects)
        ++named[s.subjectName.trimmed().toLower()];
    QList<QPair<QString, QString>> items;
    for (const Subject &s : subjects) {
        // A name several sections teach is told apart by its section.
        const bool shared = named.value(s.subjectName.trimmed().toLower()) > 1;
        items.append({shared ? s.choiceLabel() + u" · "_s + s.sectionLabel() : s.choiceLabel(), s.id});
    }
    refill(m_subject, u"Select subject"_s, items, false);
}

void AllocationDialog::setArms(const QJsonArray &arms)
{
    m_arms = arms;
    QList<QPair<QString, QString>> items;
    for (const QJsonValue &v : arms) {
        const QJsonObject a = v.toObject();
        // Trimming drops the joining space when either part is missing: "JSS1" and "A" give "JSS1
        // A", while "JSS1" alone stays "JSS1".
        items.append({(a.value("code"_L1).toString() + u' ' + a.value("subclass"_L1).toString()).trimmed(),
                      a.value("_id"_L1).toString()});
    }
    refill(m_class, u"Select class"_s, items, false);
}

void AllocationDialog::setSessions(const QList<AcademicSession> &sessions)
{
    PeriodChoices::Choices items;
    for (const AcademicSession &s : sessions)
        items.append({s.id, s.session});
    m_periods->setSessions(items);
}

void AllocationDialog::setTerms(const QList<AcademicTerm> &terms)
{
    QList<PeriodTerm> items;
    for (const AcademicTerm &t : terms)
        items.append({t.id, t.term, t.session});
    m_periods->setTerms(items);
}

// Empties the e-mail alone; the other choices stay for the next allocation.
void AllocationDialog::clearAfterSave()
{
    m_email->clear();
}

void AllocationDialog::submit()
{
    const QString subjectId = m_subject->currentData().toString();
    const QString armId = m_class->currentData().toString();
    const QString email = m_email->text().trimmed();
    const QString session = m_session->currentData().toString();
    const QString term = m_term->currentData().toString();
    // Shows the message and moves the focus to the field at fault. Each check returns through it,
    // so one problem is reported at a time and nothing is emitted.
    const auto missing = [this](const QString &what, QWidget *field) {
        setError(what);
        field->setFocus();
    };
    if (subjectId.isEmpty())
        return missing(u"Choose the subject."_s, m_subject);
    if (armId.isEmpty())
        return missing(u"Choose the class stream."_s, m_class);
    if (email.isEmpty())
        return missing(u"Enter the assigned teacher's e-mail address."_s, m_email);
    // Checks the shape only: "a@b" passes, while "@b" and "a@" are refused.
    if (!email.contains(u'@') || email.startsWith(u'@') || email.endsWith(u'@'))
        return missing(u"Enter a valid e-mail address."_s, m_email);
    if (session.isEmpty())
        return missing(u"Choose the session."_s, m_session);
    if (term.isEmpty())
        return missing(u"Choose the term."_s, m_term);
    // Clears the message left by an earlier failed attempt.
    setError({});
    QString subjectName;
    for (const Subject &s : std::as_const(m_subjects))
        if (s.id == subjectId)
            subjectName = s.subjectName;
    // This is the code alone, without the subclass shown in the box: choosing "JSS1 A" sends
    // "JSS1", and classId tells the stream apart.
    QString classCode;
    for (const QJsonValue &v : std::as_const(m_arms))
        if (v.toObject().value("_id"_L1).toString() == armId)
            classCode = v.toObject().value("code"_L1).toString();
    Q_EMIT submitted(QJsonObject{{u"classCode"_s, classCode},
                                 {u"classId"_s, armId},
                                 {u"subjectName"_s, subjectName},
                                 {u"subjectId"_s, subjectId},
                                 {u"teacherEmail"_s, email},
                                 {u"session"_s, session},
                                 {u"term"_s, term}});
}

} // namespace korvex
