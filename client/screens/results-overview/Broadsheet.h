#pragma once

#include "ResultsOverviewData.h"

#include "kit/Grading.h"
#include "kit/PrintDocument.h"
#include "kit/Workbook.h"

#include <optional>

namespace korvex {

// One class's term on one sheet: a row per student, for every subject the CA total, the exam and the
// total, then the student's total, average, position and grade; the subject averages as the last row.
// Built on this computer from the generated results the overview already holds, so it works offline.
struct Broadsheet {
    struct Marks {
        double ca = 0;
        double exam = 0;
        double total = 0;
    };
    struct Row {
        QString studentName;
        QString registrationNumber;
        QList<std::optional<Marks>> subjects; // in the order of `subjects`; nullopt: not taken
        double total = 0;
        double average = 0;
        std::optional<int> position;
        QString grade;
    };

    QString classLabel, sessionName, termName;
    QStringList subjects;                         // every subject any student of the class took, in the order first met
    QList<Row> rows;                              // in the class's order (by position, then name)
    QList<std::optional<double>> subjectAverages; // of each subject's totals; nullopt when nobody took it
    double classAverage = 0;

    static Broadsheet of(const ClassResultGroup &group, const GradingScale &scale = GradingScale());
};

namespace broadsheet {

inline const QString kSheetName = QStringLiteral("Broadsheet");
// "JSS 1 A_2025-2026_First Term_Broadsheet.xlsx" (the chooser makes it safe as a file name).
QString fileName(const Broadsheet &sheet);
// "57", "57.5": a mark as the sheet prints it.
QString markText(double value);
PrintDocument document(const Broadsheet &sheet, const QString &schoolName);
WorkbookRows workbookRows(const Broadsheet &sheet);

} // namespace broadsheet

} // namespace korvex
