/*
 * Collects an expense's purpose, amount, section, session and term, checks them on submit and
 * emits them as a JSON form for a listener to save. The choice lists may arrive before or after
 * the expense being edited: setExpense remembers the three ids, and each list setter selects its
 * remembered id again after filling its box. Submitting stops at the first field that fails and
 * emits only once all five pass.
 */
#include "ExpenseFormDialog.h"

#include "kit/LookupChoices.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

ExpenseFormDialog::ExpenseFormDialog(QWidget *owner, Mode mode)
    : FormModal(owner, mode == Mode::Record ? u"Record School Expense"_s : u"Edit Expense Record"_s,
                mode == Mode::Record ? u"Submit Expense"_s : u"Save Changes"_s),
      m_mode(mode), m_reason(new QLineEdit), m_amount(new QLineEdit), m_section(new QComboBox),
      m_session(new QComboBox), m_term(new QComboBox)
{
    // Works on the session and term boxes, which the initializer list has already created; the
    // session and term setters below go through it rather than fill the boxes themselves.
    m_periods = new PeriodChoices(m_session, m_term, this);
    setObjectName(mode == Mode::Record ? u"recordExpenseDialog"_s : u"editExpenseDialog"_s);
    m_reason->setObjectName(u"expenseReason"_s);
    m_amount->setObjectName(u"expenseAmount"_s);
    m_section->setObjectName(u"expenseSection"_s);
    m_session->setObjectName(u"expenseSession"_s);
    m_term->setObjectName(u"expenseTerm"_s);
    if (mode == Mode::Record) {
        m_reason->setPlaceholderText(u"e.g. Science Lab Supplies, Generator Fuel, Sports Equipment"_s);
        m_amount->setPlaceholderText(u"e.g. 150000"_s);
    }
    m_reason->setProperty("fullWidth", true);
    m_amount->setProperty("fullWidth", true);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setSections({});
    addField(u"Expense Purpose / Reason *"_s, m_reason);
    addField(u"Amount Spent (₦) *"_s, m_amount);
    addField(u"Section *"_s, m_section);
    addField(u"Academic Session *"_s, m_session);
    addField(u"Academic Term *"_s, m_term);
    setBusyText(u"Saving…"_s);
    setHeaderIcon(u"banknote"_s);
    if (body() && body()->layout())
        body()->layout()->setContentsMargins(24, 8, 24, 12);
}

namespace {
// An empty id leaves the selection the fill made, as in a new form, where setExpense has set no
// ids. For an id the list lacks, findData returns -1, which clears the selection.
void chooseWanted(QComboBox *combo, const QString &id)
{
    if (!id.isEmpty())
        combo->setCurrentIndex(combo->findData(id));
}
} // namespace

void ExpenseFormDialog::setSections(const Choices &sections)
{
    fillLookup(m_section, sections, m_mode == Mode::Record ? u"Select section"_s : QString());
    chooseWanted(m_section, m_wantedSection);
}

void ExpenseFormDialog::setSessions(const Choices &sessions)
{
    m_periods->setSessions(sessions);
    chooseWanted(m_session, m_wantedSession);
}

void ExpenseFormDialog::setTermList(const QList<PeriodTerm> &terms)
{
    m_periods->setTerms(terms);
    chooseWanted(m_term, m_wantedTerm);
}

void ExpenseFormDialog::setCurrentPeriod(const std::optional<QString> &session, const std::optional<QString> &term)
{
    m_periods->setCurrent(session, term);
}

void ExpenseFormDialog::setTerms(const Choices &terms)
{
    // These choices come without a session, so each term is passed on with an empty one.
    QList<PeriodTerm> list;
    for (const auto &[id, label] : terms)
        list.append({id, label, QString()});
    m_periods->setTerms(list);
    chooseWanted(m_term, m_wantedTerm);
}

void ExpenseFormDialog::setExpense(const Expense &e)
{
    m_expenseId = e.id;
    m_reason->setText(e.reason);
    // Drops the leading currency sign and the thousands commas: an amount formatted as "₦1,250.50"
    // fills the field as "1250.50". This relies on the sign being exactly one character.
    m_amount->setText(formatNairaKobo(e.amountSpent).mid(1).remove(u','));
    // Kept before selecting, because a list that hasn't arrived yet has no match now and its
    // setter must choose later. The session is selected before the term, since the term list
    // follows the chosen session.
    m_wantedSection = e.sectionId;
    m_wantedSession = e.sessionId;
    m_wantedTerm = e.termId;
    m_section->setCurrentIndex(m_section->findData(e.sectionId));
    m_session->setCurrentIndex(m_session->findData(e.sessionId));
    m_term->setCurrentIndex(m_term->findData(e.termId));
}

// The section, session and term stay chosen, so another expense can be entered for the same
// period.
void ExpenseFormDialog::clearAfterSave()
{
    m_reason->clear();
    m_amount->clear();
}

// Returns nothing, which lets submit show the message and leave in a single return statement.
void ExpenseFormDialog::refuse(QWidget *field, const QString &message)
{
    setError(message);
    field->setFocus();
}

void ExpenseFormDialog::submit()
{
    const QString reason = m_reason->text().trimmed();
    if (reason.isEmpty())
        return refuse(m_reason, u"Enter what the expense was for."_s);
    // Text that gives no amount is refused, and so is a parsed zero or negative one.
    const std::optional<Kobo> amount = parseNairaInput(m_amount->text());
    if (!amount || *amount <= 0)
        return refuse(m_amount, u"Enter the amount spent in naira, a number above 0 (at most two decimals)."_s);
    if (chosenId(m_section).isEmpty())
        return refuse(m_section, u"Choose the section the expense is for."_s);
    if (chosenId(m_session).isEmpty())
        return refuse(m_session, u"Choose the academic session."_s);
    if (chosenId(m_term).isEmpty())
        return refuse(m_term, u"Choose the academic term."_s);
    // Removes the message of an earlier refused attempt before the form goes out.
    setError({});
    // The id is empty when recording, which tells a listener a new expense from an edit. The
    // amount was parsed into kobo, 100 to the naira, so 150000 typed is held as 15000000 and
    // converted back to naira here.
    Q_EMIT submitted(m_mode == Mode::Edit ? m_expenseId : QString(),
                     QJsonObject{{u"session"_s, chosenId(m_session)},
                                 {u"section"_s, chosenId(m_section)},
                                 {u"term"_s, chosenId(m_term)},
                                 {u"amountSpent"_s, nairaFromKobo(*amount)},
                                 {u"reason"_s, reason}});
}

} // namespace korvex
