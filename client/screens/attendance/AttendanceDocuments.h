#pragma once

#include "AttendanceRecords.h"

#include "kit/PrintDocument.h"
#include "kit/Workbook.h"

namespace korvex::attendancedocs {

inline const QString kSheetName = QStringLiteral("Attendance Summary");

// "JSS 1 A_Attendance_Summary.xlsx" (the chooser makes the class label safe as a file name).
QString fileName(const QString &classLabel);

// The class's summary over the range: one row per student with the counts and the rate, the sums of
// the counts at the end.
PrintDocument summaryDocument(const QList<attendance::SummaryRow> &rows, const QString &schoolName,
                              const QString &classLabel, const attendance::Range &range);
// Counts as numbers; the rate as a number of percent, empty where the service gave none.
WorkbookRows summaryRows(const QList<attendance::SummaryRow> &rows);

} // namespace korvex::attendancedocs
