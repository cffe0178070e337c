/*
 * Turns a list of expenses into two outputs: a printable ledger with a totals row and a closing
 * line of sums, and plain rows with column kinds for a workbook. Both take the list as the caller
 * hands it over and keep its order, so filtering has to happen before the call. The sums come from
 * expenses::totalsOf, so an entry it skips is still printed as a row but is not counted.
 */
#include "ExpenseLedgerPrint.h"

namespace korvex::expenseprint {

using namespace Qt::Literals::StringLiterals;

QString totalsLine(const expenses::Totals &totals)
{
    return u"Total Recorded: %1 (%2 expense entries) · Approved Outflow: %3 · Pending Approvals: %4"_s
        .arg(formatNairaKobo(totals.recorded))
        .arg(totals.count)
        .arg(formatNairaKobo(totals.approved), formatNairaKobo(totals.pending));
}

PrintDocument ledgerDocument(const QList<Expense> &list, const Heading &heading)
{
    PrintDocument doc;
    doc.schoolName = heading.schoolName;
    doc.title = u"School Expenses — Ledger"_s;
    doc.details = {heading.filters, printedAtLine()};
    PrintSection section;
    PrintTable &t = section.table;
    t.headings = {u"Date"_s,   u"Expense Details"_s, u"Section / Term"_s,
                  u"Amount"_s, u"Status"_s,          u"Approved/Rejected By"_s};
    // Six columns share the width of the page; long purposes and names wrap inside their cells.
    t.weights = {1.15, 2.5, 1.6, 1.3, 0.95, 2.1};
    // Columns count from 0, so 3 is Amount; the headings, weights, rows and totals row must all
    // keep the same order.
    t.rightAligned = {3};
    for (const Expense &e : list)
        t.rows.append({e.date, e.reason + u"\nReq by: "_s + e.requester, e.sectionAndTerm(),
                       formatNairaKobo(e.amountSpent), e.status, e.decidedBy()});
    const expenses::Totals totals = expenses::totalsOf(list);
    // Taken from the same totals as the closing line, so the two agree.
    t.totals = {{u"Total"_s, u"%1 expense entries"_s.arg(totals.count), {}, formatNairaKobo(totals.recorded), {}, {}}};
    section.closing = {totalsLine(totals)};
    doc.sections = {section};
    return doc;
}

WorkbookRows ledgerRows(const QList<Expense> &list)
{
    WorkbookRows rows;
    for (const Expense &e : list)
        rows.append(OrderedRecord{{u"Date"_s, e.date},
                                  {u"Purpose"_s, e.reason},
                                  {u"Requested By"_s, e.requester},
                                  {u"Section"_s, e.sectionName.isEmpty() ? u"—"_s : e.sectionName},
                                  {u"Term"_s, e.termName.isEmpty() ? u"—"_s : e.termName},
                                  {u"Session"_s, e.sessionName.isEmpty() ? u"—"_s : e.sessionName},
                                  {u"Amount"_s, nairaFromKobo(e.amountSpent)},
                                  {u"Status"_s, e.status},
                                  {u"Approved/Rejected By"_s, e.decidedBy()},
                                  {u"Note"_s, e.note}});
    return rows;
}

const ColumnKinds &ledgerKinds()
{
    // The keys repeat the Amount and Date headings of ledgerRows, so renaming one there means
    // renaming it here.
    static const ColumnKinds kinds{{u"Amount"_s, CellKind::Money}, {u"Date"_s, CellKind::Date}};
    return kinds;
}

} // namespace korvex::expenseprint
