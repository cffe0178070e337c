#pragma once

#include "kit/Grading.h"
#include "kit/Workbook.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvex {

// One student of a score sheet, held on this computer until the sheet is saved.
struct ScoreSheetRow {
    QString studentId;
    QString name;
    QString regNumber;
    // A mark nobody has entered is blank, not 0: it is shown empty and not sent as a zero.
    std::optional<double> ca1;
    std::optional<double> ca2;
    std::optional<double> ca3;
    std::optional<double> exam;

    bool operator==(const ScoreSheetRow &) const = default;
};

struct ScoreSheetData {
    QString subjectName; // "Score Sheet" when the service names none
    QString classLabel;  // "JSS1 A"
    QList<ScoreSheetRow> rows;
};

struct ScoreSheetStats {
    double average = 0;
    double highest = 0;
    int passRate = 0; // whole percent
    bool empty = true;

    QString averageText() const;
    QString highestText() const;
    QString passRateText() const;
};

// Which column a score lives in.
enum class ScoreField { Ca1, Ca2, Ca3, Exam };

struct ImportOutcome {
    QList<ScoreSheetRow> rows; // the sheet with the matched rows updated, order kept
    int matched = 0;
    QStringList unmatched; // the registration numbers (as typed in the file) that matched no student
    // Cells of matched rows that hold a text rather than a mark ("ABS", "-", "n/a"), each as
    // `row 4, Exam: "ABS"`; the stored mark stays for them.
    QStringList textCells;
    // Marks read that the sheet refuses (outside the column's limit, between steps of 0.5), each as
    // `row 4, Exam: 75`; they are shown in red until corrected.
    QStringList outOfLimit;
    QString unmatchedNotice() const; // "" when every row matched
    QString textCellsNotice() const; // "" when every cell held a mark
    QString outOfLimitNotice() const; // "" when every mark is within its limit
};

namespace scoresheet {

inline constexpr double kMaxCa = 20;
inline constexpr double kMaxExam = 60;
inline constexpr double kPassMark = 50;

ScoreSheetData parse(const QJsonValue &payload);

double maxOf(ScoreField field);
std::optional<double> valueOf(const ScoreSheetRow &row, ScoreField field);
void setValue(ScoreSheetRow &row, ScoreField field, std::optional<double> value);
QList<ScoreField> fields(int noOfCa);

// Sums of the marks the sheet accepts: a blank mark, and one outside its limit or between steps of
// 0.5, count as nothing until corrected (a typed 618 never makes a total of 700).
double caTotal(const ScoreSheetRow &row, int noOfCa);
double total(const ScoreSheetRow &row, int noOfCa);
// Whether the row holds at least one mark that counts; a row without one has no total or grade.
bool hasCountedMark(const ScoreSheetRow &row, int noOfCa);
// A score the form accepts: within its column's limit and a multiple of 0.5.
bool acceptable(double value, ScoreField field);
// A mark that is entered but refused (blank is not refused).
bool refused(const std::optional<double> &value, ScoreField field);
bool rowWithinLimits(const ScoreSheetRow &row, int noOfCa);
QString oneDecimal(double value); // "12.5", "120.0"
QString oneDecimal(const std::optional<double> &value); // "" when blank
double roundedToOneDecimal(double value);

ScoreSheetStats statistics(const QList<ScoreSheetRow> &rows, int noOfCa);

// A typed number, locale-independently; an empty text, or one that is not a number, is blank.
std::optional<double> parseTyped(const QString &text);
// A spreadsheet cell as a number: numbers as they are, a text that is wholly a number ("15", " 7.5 "),
// else none.
std::optional<double> cellNumber(const QJsonValue &cell);

// A sheet never opened on this computer, built offline from what it keeps: the allocation's subject and
// class arm (from the saved list of allocations) and the arm's students (from the saved student list),
// every mark empty.
struct BuiltSheet {
    ScoreSheetData data;
    bool built = false;        // false: something needed is not on this computer, `missing` says what
    QString missing;           // the sentence that says what is missing
    bool maybePartial = false; // the saved student list may stop short of the school
    int listSize = 0;
    int schoolSize = 0;
};
BuiltSheet buildFromSaved(const std::optional<QJsonValue> &allocations, const std::optional<QJsonValue> &students,
                          const QString &subjectClassId);

// What a save sends: every row, or (for a sheet built offline, whose marks on the service nobody here
// has seen) only the rows whose marks differ from the sheet as built, so that marks already on the
// service for the others stay as they are.
QList<ScoreSheetRow> rowsToSend(const QList<ScoreSheetRow> &rows, const QList<ScoreSheetRow> &asBuilt);


// The value a save sends for one cell: the mark when there is one; 0 for a cell left blank whose
// mark the service holds (`stored`, the row as last read or saved), so that a cleared mark does not
// stay behind; nothing for a cell blank on both sides.
std::optional<double> sentValue(const ScoreSheetRow &row, const ScoreSheetRow *stored, ScoreField field);
// One entry per student with something to send, in sheet order. A student with nothing entered
// and nothing stored is left out, and so is a blank cell nobody stored: the service writes no
// zeros for marks nobody gave. `stored` holds the rows as the service holds them (by studentId).
QJsonArray savePayload(const QList<ScoreSheetRow> &rows, const QList<ScoreSheetRow> &stored, int noOfCa,
                       const std::optional<QString> &term, const std::optional<QString> &session);
// The rows as the service holds them once that payload is stored.
QList<ScoreSheetRow> storedAfterSave(const QList<ScoreSheetRow> &rows, const QList<ScoreSheetRow> &stored, int noOfCa);

WorkbookRows exportRows(const QList<ScoreSheetRow> &rows, int noOfCa, const GradingScale &scale);
QString exportFileName(const QString &classLabel, const QString &subjectName);

// Matches spreadsheet rows to the sheet by registration number (same type and text). An empty cell,
// or one holding a text that is not a number, leaves the stored score as it is: a mark is never
// made up from "ABS". Rows are numbered as the spreadsheet shows them, the headings being row 1.
ImportOutcome applyImport(const QList<ScoreSheetRow> &rows, const WorkbookRows &sheet);

} // namespace scoresheet

} // namespace korvex
