#pragma once

#include "FeeRecords.h"

#include "kit/PrintDocument.h"
#include "kit/Workbook.h"

namespace korvex::feedocs {

inline const QString kTransactionsSheet = QStringLiteral("Fee Transactions");
inline const QString kTransactionsFile = QStringLiteral("Korvex_Fee_Transactions.xlsx");
inline const QString kSchedulesSheet = QStringLiteral("Fee Schedules");
inline const QString kSchedulesFile = QStringLiteral("Korvex_Fee_Schedules.xlsx");

// Every transaction of the current filter as a document: the school, the filter and the day at the top,
// one row per payment, and the totals (all listed, successful) at the end.
PrintDocument transactionsDocument(const QList<FeeTransaction> &listed, const QString &schoolName,
                                   const QString &filterText);

// "Status: All Statuses · Search: ada": what the list shows.
QString filterText(const QString &search, const QString &statusLabel);

WorkbookRows transactionRows(const QList<FeeTransaction> &listed);
WorkbookRows scheduleRows(const QList<FeeSchedule> &schedules);
const ColumnKinds &transactionKinds();
const ColumnKinds &scheduleKinds();

} // namespace korvex::feedocs
