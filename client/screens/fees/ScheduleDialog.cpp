/*
 * Collects the fields of a fee schedule, checks them in submit and emits them as one JSON object
 * for the listener to save. The section list is filled directly, while sessions, terms and the
 * current period all pass through one PeriodChoices that holds both combo boxes. Checking stops at
 * the first refused field, so one message is shown at a time and nothing is emitted.
 */
#include "ScheduleDialog.h"

#include "kit/LookupChoices.h"

#include "kit/DateField.h"
#include "kit/Money.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

ScheduleDialog::ScheduleDialog(QWidget *owner)
    : FormModal(owner, u"Define School Fee Schedule"_s, u"Save Schedule"_s), m_section(new QComboBox),
      m_session(new QComboBox), m_term(new QComboBox), m_amount(new QLineEdit), m_penalty(new QLineEdit),
      m_open(new DateField), m_due(new DateField)
{
    // Takes the session and term boxes, so both must have been created first.
    m_periods = new PeriodChoices(m_session, m_term, this);
    setObjectName(u"scheduleDialog"_s);
    m_section->setObjectName(u"scheduleSection"_s);
    m_session->setObjectName(u"scheduleSession"_s);
    m_term->setObjectName(u"scheduleTerm"_s);
    m_amount->setObjectName(u"scheduleAmount"_s);
    m_penalty->setObjectName(u"schedulePenalty"_s);
    m_open->setObjectName(u"scheduleOpen"_s);
    m_due->setObjectName(u"scheduleDue"_s);
    m_amount->setPlaceholderText(u"85000"_s);
    m_penalty->setPlaceholderText(u"0"_s);
    for (QLineEdit *e : {m_amount, m_penalty}) {
        e->setProperty("fullWidth", true);
        // The hint guides on-screen keyboards but does not filter what is typed or pasted, so
        // submit still has to parse the text.
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    fillLookup(m_section, {}, u"Select section"_s);
    addField(u"Section Division *"_s, m_section);
    addField(u"Session *"_s, m_session);
    addField(u"Term *"_s, m_term);
    addField(u"Fee Amount (₦) *"_s, m_amount);
    addField(u"Late Penalty (₦)"_s, m_penalty);
    addField(u"Opening Date *"_s, m_open);
    addField(u"Due Date *"_s, m_due);
    setBusyText(u"Saving…"_s);
    setHeaderIcon(u"calendar"_s);
    if (body() && body()->layout())
        body()->layout()->setContentsMargins(24, 8, 24, 12);
}

void ScheduleDialog::setSections(const Choices &sections)
{
    fillLookup(m_section, sections, u"Select section"_s);
}

void ScheduleDialog::setSessions(const Choices &sessions)
{
    m_periods->setSessions(sessions);
}

void ScheduleDialog::setTermList(const QList<PeriodTerm> &terms)
{
    m_periods->setTerms(terms);
}

void ScheduleDialog::setCurrentPeriod(const std::optional<QString> &session, const std::optional<QString> &term)
{
    m_periods->setCurrent(session, term);
}

void ScheduleDialog::setTerms(const Choices &terms)
{
    QList<PeriodTerm> list;
    // These pairs name no session, so the third member is left empty before the list takes the
    // same path as setTermList.
    for (const auto &[id, label] : terms)
        list.append({id, label, QString()});
    m_periods->setTerms(list);
}

void ScheduleDialog::clearAfterSave()
{
    m_amount->clear();
    m_penalty->clear();
}

bool ScheduleDialog::refuse(QWidget *field, const QString &message)
{
    // The result is false on every call. submit ignores it and returns by itself after each
    // refusal.
    setError(message);
    field->setFocus();
    return false;
}

void ScheduleDialog::submit()
{
    // The checks run in the order of the fields on the form, so the field that takes the focus is
    // the topmost one at fault.
    if (chosenId(m_section).isEmpty()) {
        refuse(m_section, u"Choose the section division this fee is for."_s);
        return;
    }
    if (chosenId(m_session).isEmpty()) {
        refuse(m_session, u"Choose the session."_s);
        return;
    }
    if (chosenId(m_term).isEmpty()) {
        refuse(m_term, u"Choose the term."_s);
        return;
    }
    const std::optional<Kobo> amount = parseNairaInput(m_amount->text());
    // Text that does not parse and a parsed 0 are both refused. The empty optional is tested
    // first, so it is never dereferenced.
    if (!amount || *amount <= 0) {
        refuse(m_amount, u"Enter the fee amount in naira, a number above 0 (at most two decimals)."_s);
        return;
    }
    // A blank penalty stays 0 and is still sent as lateFees; text that is there but does not parse
    // is refused rather than taken as 0.
    Kobo penalty = 0;
    if (!m_penalty->text().trimmed().isEmpty()) {
        const std::optional<Kobo> typed = parseNairaInput(m_penalty->text());
        if (!typed) {
            refuse(m_penalty, u"The late penalty must be an amount in naira of 0 or more, or left empty."_s);
            return;
        }
        penalty = *typed;
    }
    if (m_open->isEmpty()) {
        refuse(m_open, u"Choose the opening date."_s);
        return;
    }
    if (m_due->isEmpty()) {
        refuse(m_due, u"Choose the due date."_s);
        return;
    }
    // Both dates are known to be set by now. Equal dates pass, so a fee may open and fall due on
    // the same day.
    if (m_due->value() < m_open->value()) {
        refuse(m_due, u"The due date cannot be before the opening date."_s);
        return;
    }
    // Removes the message of an earlier refused attempt before the schedule goes out.
    setError({});
    // Amounts are converted back from kobo, so a typed 85000, held as 8500000 kobo, leaves as
    // 85000. Dates go out as year-month-day text.
    Q_EMIT submitted(QJsonObject{{u"session"_s, chosenId(m_session)},
                                 {u"term"_s, chosenId(m_term)},
                                 {u"section"_s, chosenId(m_section)},
                                 {u"amount"_s, nairaFromKobo(*amount)},
                                 {u"lateFees"_s, nairaFromKobo(penalty)},
                                 {u"openDate"_s, m_open->value().toString(Qt::ISODate)},
                                 {u"closeDate"_s, m_due->value().toString(Qt::ISODate)}});
}

} // namespace korvex
