/*
 * Shows one expense as label and value rows and, while it awaits a decision the role may take,
 * collects a note and offers the two decisions. The constructor builds the fixed widgets once;
 * setExpense then refills the rows and picks which buttons show. The dialog writes nothing itself:
 * its buttons emit signals carrying the held expense or its id and the note. setRights only stores
 * its flags, so it has to run before setExpense to affect what that call shows.
 */
#include "ExpenseDetailsDialog.h"

#include "kit/PlainText.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

ExpenseDetailsDialog::ExpenseDetailsDialog(QWidget *owner) : Modal(owner, u"Expense Details"_s)
{
    setObjectName(u"expenseDetailsDialog"_s);
    setHeaderIcon(u"file-text"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 8, 24, 12);
    layout->setSpacing(12);
    auto *rows = new QWidget;
    m_form = new QFormLayout(rows);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setHorizontalSpacing(24);
    m_form->setVerticalSpacing(8);
    layout->addWidget(rows);
    m_decision = new QWidget;
    auto *decision = new QVBoxLayout(m_decision);
    decision->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(u"Note (required to reject, optional to approve)"_s);
    label->setProperty("fieldLabel", true);
    m_note = new QPlainTextEdit;
    m_note->setObjectName(u"expenseNote"_s);
    m_note->setPlaceholderText(u"Add a comment for approval or rejection..."_s);
    // Tab moves on to the next widget instead of typing a tab character into the note.
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(80);
    label->setBuddy(m_note);
    decision->addWidget(label);
    decision->addWidget(m_note);
    layout->addWidget(m_decision);
    m_waiting = plainLabel(expenses::kWaitingToBeAdded);
    m_waiting->setObjectName(u"expenseWaitingNote"_s);
    m_waiting->setWordWrap(true);
    m_waiting->hide();
    layout->addWidget(m_waiting);
    setBody(body);
    m_edit = addFooterButton(u"Edit"_s);
    m_edit->setObjectName(u"expenseEdit"_s);
    m_close = addFooterButton(u"Close"_s, u"primary"_s);
    m_reject = addFooterButton(u"Reject"_s, u"danger"_s);
    m_reject->setObjectName(u"expenseReject"_s);
    m_approve = addFooterButton(u"Approve Outflow"_s, u"primary"_s);
    m_approve->setObjectName(u"expenseApprove"_s);
    connect(m_close, &QPushButton::clicked, this, &Modal::close);
    // These handlers read m_expense and the note at the time of the click, so they act on the
    // expense last given to setExpense.
    connect(m_edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(m_expense); });
    connect(m_approve, &QPushButton::clicked, this, [this] { Q_EMIT approveRequested(m_expense.id, note()); });
    connect(m_reject, &QPushButton::clicked, this, [this] { Q_EMIT rejectRequested(m_expense.id, note()); });
}

void ExpenseDetailsDialog::setExpense(const Expense &e)
{
    m_expense = e;
    // removeRow also deletes the row's label and value widgets, so rows of an earlier expense
    // don't pile up when the dialog is used again.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    // Raises the first letter for display only, "pending" to "Pending"; the badge and the decision
    // test below still use the expense's own status.
    const QString status = e.status.isEmpty() ? e.status : e.status.left(1).toUpper() + e.status.mid(1);
    m_rows = {{u"Purpose"_s, e.reason},
              {u"Amount Spent"_s, formatNairaKobo(e.amountSpent)},
              {u"Status"_s, status},
              {u"Section & Term"_s, e.sectionAndTerm()},
              {u"Date"_s, e.date},
              {u"Requester"_s, e.requester}};
    // The list leaves its "Approved/Rejected By" column out on a narrow window; the record says it.
    if (!e.approvedBy.isEmpty() || !e.rejectedBy.isEmpty())
        m_rows.append({u"Approved/Rejected By"_s, e.decidedBy()});
    if (!e.note.isEmpty())
        m_rows.append({u"Approval / Rejection Note:"_s, e.note});
    for (const auto &[label, value] : std::as_const(m_rows)) {
        auto *l = new QLabel(label);
        l->setProperty("fieldLabel", true);
        auto *v = plainLabel(value);
        v->setWordWrap(true);
        if (label == u"Status"_s) {
            // Any status other than "approved" or "pending", an empty one included, gets the "bad"
            // badge.
            v->setProperty("badge", e.status == u"approved"_s ? u"good"_s
                                    : e.status == u"pending"_s ? u"waiting"_s
                                                               : u"bad"_s);
            v->setWordWrap(false);
            // The fixed size policy holds the badge to its text's size; otherwise it could stretch
            // across the value column.
            v->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        m_form->addRow(l, v);
    }
    // An expense recorded on this computer is not at the service yet: nothing can be written to it.
    const bool onlyHere = e.queuedCreate;
    // All three conditions must hold. A pending expense still queued on this computer therefore
    // shows Close and the waiting text, with no note field, decision or edit button. Close and the
    // two decision buttons replace each other.
    const bool deciding = e.isPending() && m_mayDecide && !onlyHere;
    m_decision->setVisible(deciding);
    m_reject->setVisible(deciding);
    m_approve->setVisible(deciding);
    m_close->setVisible(!deciding);
    m_edit->setVisible(m_mayEdit && !onlyHere);
    m_waiting->setVisible(onlyHere);
    // Enables the decision buttons again, in case an earlier expense left them busy.
    setBusy(false);
}

void ExpenseDetailsDialog::setRights(bool mayEdit, bool mayDecide)
{
    m_mayEdit = mayEdit;
    m_mayDecide = mayDecide;
}

// Affects the two decisions only; Edit and Close stay usable during a request.
void ExpenseDetailsDialog::setBusy(bool busy)
{
    m_approve->setEnabled(!busy);
    m_reject->setEnabled(!busy);
}

// Trimmed, so a note made only of spaces reaches the signals as an empty string.
QString ExpenseDetailsDialog::note() const
{
    return m_note->toPlainText().trimmed();
}

// setExpense leaves the note's text as it is, so emptying it takes this separate call.
void ExpenseDetailsDialog::clearNote()
{
    m_note->clear();
}

} // namespace korvex
