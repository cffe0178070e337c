#pragma once

#include "ExpenseRecords.h"

#include <QList>
#include <QString>

class QWidget;

namespace korvex {

// The filtered expense ledger as printable pages: a heading with the school and the filters in force,
// every matching expense (not one screen page of them) in rows, and the sums on the last page.
namespace expenseprint {

constexpr int kRowsPerPage = 22;
constexpr int kPageWidth = 900;

struct Heading {
    QString schoolName;
    QString filters; // "Status: all · Section: All · Search: …"
    QString printedAt;
};

// The caller (the print host) owns the pages.
QList<QWidget *> ledgerPages(const QList<Expense> &expenses, const Heading &heading);

} // namespace expenseprint

} // namespace korvex
