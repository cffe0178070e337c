#pragma once

#include "ExpenseRecords.h"

#include "kit/PrintDocument.h"
#include "kit/Workbook.h"

#include <QList>
#include <QString>

namespace korvex {

// The filtered expense ledger as a document and as a workbook: every matching expense (not one screen
// page of them), headed with the school and the filters in force, the sums a head signs at the end.
namespace expenseprint {

inline const QString kSheetName = QStringLiteral("Expenses");
inline const QString kFileName = QStringLiteral("Korvex_School_Expenses.xlsx");

struct Heading {
    QString schoolName;
    QString filters; // "Status: all · Section: All · Search: …"
};

PrintDocument ledgerDocument(const QList<Expense> &expenses, const Heading &heading);
// "Total Recorded: ₦… (n expense entries) · Approved Outflow: ₦… · Pending Approvals: ₦…"
QString totalsLine(const expenses::Totals &totals);

WorkbookRows ledgerRows(const QList<Expense> &expenses);
const ColumnKinds &ledgerKinds();

} // namespace expenseprint

} // namespace korvex
