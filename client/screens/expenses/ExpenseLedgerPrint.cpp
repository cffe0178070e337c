#include "ExpenseLedgerPrint.h"

#include "kit/PlainText.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvex::expenseprint {

using namespace Qt::Literals::StringLiterals;

namespace {

QLabel *cell(const QString &text, const char *name, QWidget *parent)
{
    QLabel *l = plainLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

QWidget *page(const QList<Expense> &rows, const Heading &heading, int number, int pages,
              const expenses::Totals *totals)
{
    auto *w = new QFrame;
    w->setObjectName(u"ledgerPage"_s);
    w->setFixedWidth(kPageWidth);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(6);
    layout->addWidget(cell(heading.schoolName.isEmpty() ? u"School"_s : heading.schoolName, "ledgerSchool", w));
    layout->addWidget(cell(u"School Expenses — Ledger"_s, "ledgerTitle", w));
    layout->addWidget(cell(heading.filters, "ledgerFilters", w));
    layout->addWidget(cell(u"Printed %1 · Page %2 of %3"_s.arg(heading.printedAt).arg(number).arg(pages),
                           "ledgerMeta", w));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(5);
    const QStringList titles = {u"Date"_s, u"Expense Details"_s, u"Section / Term"_s, u"Amount"_s, u"Status"_s,
                                u"Approved/Rejected By"_s};
    for (int c = 0; c < titles.size(); ++c)
        grid->addWidget(cell(titles.at(c), "ledgerHead", w), 0, c);
    int r = 1;
    for (const Expense &e : rows) {
        grid->addWidget(cell(e.date, "ledgerCell", w), r, 0);
        grid->addWidget(cell(e.reason + u"\nReq by: "_s + e.requester, "ledgerCell", w), r, 1);
        grid->addWidget(cell(e.sectionAndTerm(), "ledgerCell", w), r, 2);
        grid->addWidget(cell(formatNairaKobo(e.amountSpent), "ledgerAmount", w), r, 3, Qt::AlignRight);
        grid->addWidget(cell(e.status, "ledgerCell", w), r, 4);
        grid->addWidget(cell(e.decidedBy(), "ledgerCell", w), r, 5);
        ++r;
    }
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    grid->setColumnStretch(5, 2);
    layout->addLayout(grid);
    if (totals) {
        layout->addSpacing(10);
        layout->addWidget(
            cell(u"Total Recorded: %1 (%2 expense entries) · Approved Outflow: %3 · Pending Approvals: %4"_s
                     .arg(formatNairaKobo(totals->recorded))
                     .arg(totals->count)
                     .arg(formatNairaKobo(totals->approved), formatNairaKobo(totals->pending)),
                 "ledgerTotals", w));
    }
    layout->addStretch();
    w->adjustSize();
    return w;
}

} // namespace

QList<QWidget *> ledgerPages(const QList<Expense> &list, const Heading &heading)
{
    const int pages = std::max(1, int((list.size() + kRowsPerPage - 1) / kRowsPerPage));
    const expenses::Totals totals = expenses::totalsOf(list);
    QList<QWidget *> out;
    for (int p = 0; p < pages; ++p) {
        const QList<Expense> rows = list.mid(qsizetype(p) * kRowsPerPage, kRowsPerPage);
        out.append(page(rows, heading, p + 1, pages, p == pages - 1 ? &totals : nullptr));
    }
    return out;
}

} // namespace korvex::expenseprint
