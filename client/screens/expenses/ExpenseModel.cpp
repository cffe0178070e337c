/*
 * Keeps the full expense list and the current filter side by side and derives from them the rows
 * the table shows. Setting either one runs the same step: the list is filtered in its loaded order
 * and handed to the paged base class. Cells are then answered by role, with tone and subtext under
 * the finance roles and the main text under the display role.
 */
#include "ExpenseModel.h"

#include "screens/finance-common/FinanceTable.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

ExpenseModel::ExpenseModel(QObject *parent)
    : PagedTableModel({u"Date"_s, u"Expense Details"_s, u"Section / Term"_s, u"Amount"_s, u"Status"_s,
                       u"Approved/Rejected By"_s, u"Actions"_s},
                      parent)
{
}

void ExpenseModel::setExpenses(QList<Expense> list)
{
    m_all = std::move(list);
    apply();
}

void ExpenseModel::setFilter(const expenses::Filter &filter)
{
    m_filter = filter;
    apply();
}

void ExpenseModel::apply()
{
    QList<Expense> shown;
    for (const Expense &e : std::as_const(m_all))
        if (m_filter.matches(e))
            shown.append(e);
    setRecords(std::move(shown));
    // Runs for new data as well as for a new filter, so a reload also brings the reader back to
    // page 1.
    setPage(1);
}

QVariant ExpenseModel::data(const QModelIndex &index, int role) const
{
    const Expense *e = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!e)
        return {};
    if (role == finance::ToneRole) {
        // A waiting mark outranks the status, here and in the display text: an approved expense
        // with a refused write is toned bad, and one with an unsent write is toned wait.
        if (index.column() == StatusColumn && !e->waitingMark.isEmpty())
            return e->waitingMark.startsWith(u"Refused"_s) ? u"bad"_s : u"wait"_s;
        if (index.column() == StatusColumn)
            return e->status == u"approved"_s  ? u"good"_s
                   : e->status == u"pending"_s ? u"wait"_s
                                                : u"bad"_s;
        if (index.column() == ActionsColumn)
            return u"action"_s;
        return {};
    }
    if (role == finance::SubtextRole) {
        if (index.column() == DetailsColumn)
            return u"Req by: "_s + e->requester;
        if (index.column() == SectionTermColumn)
            return e->termName.isEmpty() ? u"—"_s : e->termName;
        return {};
    }
    // An expense recorded on this computer has no id at the service yet: no edit is offered, and the
    // cell says why.
    if (role == Qt::ToolTipRole && index.column() == ActionsColumn && e->queuedCreate)
        return expenses::kWaitingToBeAdded;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case DateColumn:
        return e->date;
    case DetailsColumn:
        return e->reason;
    case SectionTermColumn:
        return e->sectionName.isEmpty() ? u"—"_s : e->sectionName;
    case AmountColumn:
        return formatNairaKobo(e->amountSpent);
    case StatusColumn: {
        if (!e->waitingMark.isEmpty())
            return e->waitingMark;
        const QString s = e->status;
        // "rejected" becomes "✕ Rejected"; an unknown status gets no mark but still a capital
        // first letter, and an empty one stays empty.
        const QString mark = s == u"approved"_s ? u"✓ "_s : s == u"pending"_s ? u"◷ "_s : s == u"rejected"_s ? u"✕ "_s : QString();
        return mark + (s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1));
    }
    case DecidedByColumn:
        return e->decidedBy();
    case ActionsColumn:
        return e->queuedCreate ? QString() : u"Edit Expense"_s;
    default:
        return {};
    }
}

} // namespace korvex
