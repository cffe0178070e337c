/*
 * Holds the rules of a score sheet as plain functions over rows of optional marks, where blank is
 * different from 0. Rows come from parse for a service answer or from buildFromSaved for saved
 * lists, and applyImport lays spreadsheet cells over them. Totals, statistics and exports all lean
 * on acceptable, so a mark outside its limits stays in the row but adds nothing. For saving,
 * savePayload and storedAfterSave share sentValue, which keeps what is sent and what is remembered
 * as stored in step.
 */
#include "ScoreSheet.h"

#include "screens/academic-common/SavedClassList.h"

#include "kit/FileNames.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace korvex {

namespace {

// Skips blank parts so no double or trailing spaces appear: "SS1" with an empty subclass gives
// "SS1", and a missing middle name leaves one space between the others.
QString joinPresent(const QStringList &parts)
{
    QStringList present;
    for (const QString &p : parts) {
        if (!p.trimmed().isEmpty())
            present.append(p.trimmed());
    }
    return present.join(QLatin1Char(' '));
}

// A stored score; absent, null or not a number is blank.
std::optional<double> storedNumber(const QJsonValue &v)
{
    if (v.isDouble())
        return std::isfinite(v.toDouble()) ? std::optional<double>(v.toDouble()) : std::nullopt;
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    return std::nullopt;
}

// A text or number as text; anything else is empty.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    // Fifteen digits keep a long whole number readable: 20230001 stays "20230001", where the
    // default six digits would give an exponent.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return {};
}

// The first column with this heading wins. Undefined means that there is no such column, which
// differs from a null cell in an existing one.
QJsonValue cellOf(const OrderedRecord &row, const QString &key)
{
    for (const auto &[k, v] : row) {
        if (k == key)
            return v;
    }
    return QJsonValue::Undefined;
}

// The fallback heading is used when the main one is absent or null; a main cell with text in it,
// even empty text, is kept.
QJsonValue firstCell(const OrderedRecord &row, const QString &key, const QString &fallback)
{
    const QJsonValue v = cellOf(row, key);
    return v.isUndefined() || v.isNull() ? cellOf(row, fallback) : v;
}

} // namespace

QString ScoreSheetStats::averageText() const
{
    return empty ? QStringLiteral("0") : scoresheet::oneDecimal(average) + QLatin1Char('%');
}

QString ScoreSheetStats::highestText() const
{
    return empty ? QStringLiteral("0") : scoresheet::oneDecimal(highest) + QLatin1Char('%');
}

QString ScoreSheetStats::passRateText() const
{
    return QString::number(passRate) + QLatin1Char('%');
}

QString ImportOutcome::unmatchedNotice() const
{
    if (unmatched.isEmpty())
        return {};
    // Two unmatched lines read "2 rows matched no student: A1, A9".
    const QString head = unmatched.size() == 1 ? QStringLiteral("1 row matched no student: ")
                                               : QStringLiteral("%1 rows matched no student: ").arg(unmatched.size());
    return head + unmatched.join(QStringLiteral(", "));
}

namespace {
QString listed(const QStringList &cells, const QString &one, const QString &many)
{
    if (cells.isEmpty())
        return {};
    // Only the plural text has a place for the count; the singular one already says 1.
    return (cells.size() == 1 ? one : many.arg(cells.size())) + cells.join(QStringLiteral("; "));
}
} // namespace

QString ImportOutcome::textCellsNotice() const
{
    return listed(textCells, QStringLiteral("1 cell held no mark and kept the stored one: "),
                  QStringLiteral("%1 cells held no mark and kept the stored ones: "));
}

QString ImportOutcome::outOfLimitNotice() const
{
    return listed(outOfLimit, QStringLiteral("1 mark is outside its limit, marked in red: "),
                  QStringLiteral("%1 marks are outside their limits, marked in red: "));
}

namespace scoresheet {

// The scores are indexed by student first, then the student list decides which rows exist and in
// which order. A score whose student is not in the list gives no row. If a student has several
// scores, the last one is used.
ScoreSheetData parse(const QJsonValue &payload)
{
    ScoreSheetData out;
    const QJsonObject data = payload.toObject();
    QHash<QString, QJsonObject> scores;
    for (const QJsonValue &v : data.value(QStringLiteral("assignments")).toArray()) {
        const QJsonObject a = v.toObject();
        const QJsonValue sid = a.value(QStringLiteral("studentId"));
        // The service may send the student as a bare id or as an object carrying an _id.
        const QString id = sid.isObject() ? sid.toObject().value(QStringLiteral("_id")).toString() : sid.toString();
        if (!id.isEmpty())
            scores.insert(id, a);
    }
    for (const QJsonValue &v : data.value(QStringLiteral("students")).toArray()) {
        const QJsonObject s = v.toObject();
        ScoreSheetRow row;
        row.studentId = s.value(QStringLiteral("_id")).toString();
        row.name = joinPresent({s.value(QStringLiteral("firstName")).toString(),
                                s.value(QStringLiteral("middleName")).toString(),
                                s.value(QStringLiteral("lastName")).toString()});
        row.regNumber = textOf(s.value(QStringLiteral("registrationNumber")));
        // A student without a score gets an empty object here, so all four marks come out blank.
        const QJsonObject score = scores.value(row.studentId);
        row.ca1 = storedNumber(score.value(QStringLiteral("firstCA")));
        row.ca2 = storedNumber(score.value(QStringLiteral("secondCA")));
        row.ca3 = storedNumber(score.value(QStringLiteral("thirdCA")));
        row.exam = storedNumber(score.value(QStringLiteral("exam")));
        out.rows.append(row);
    }
    const QJsonObject sc = data.value(QStringLiteral("subjectClass")).toObject();
    out.subjectName = sc.value(QStringLiteral("subject")).toObject().value(QStringLiteral("subjectName")).toString();
    // ResultsScreen::unsavedWorkSummary compares against this exact text, so the two have to
    // change together.
    if (out.subjectName.trimmed().isEmpty())
        out.subjectName = QStringLiteral("Score Sheet");
    const QJsonObject cls = sc.value(QStringLiteral("class")).toObject();
    out.classLabel = joinPresent({textOf(cls.value(QStringLiteral("code"))),
                                  textOf(cls.value(QStringLiteral("subclass")))});
    return out;
}

double maxOf(ScoreField field)
{
    return field == ScoreField::Exam ? kMaxExam : kMaxCa;
}

std::optional<double> valueOf(const ScoreSheetRow &row, ScoreField field)
{
    switch (field) {
    case ScoreField::Ca1:
        return row.ca1;
    case ScoreField::Ca2:
        return row.ca2;
    case ScoreField::Ca3:
        return row.ca3;
    case ScoreField::Exam:
        break;
    }
    return row.exam;
}

// An empty value clears the mark, which is not the same as storing 0.
void setValue(ScoreSheetRow &row, ScoreField field, std::optional<double> value)
{
    switch (field) {
    case ScoreField::Ca1:
        row.ca1 = value;
        return;
    case ScoreField::Ca2:
        row.ca2 = value;
        return;
    case ScoreField::Ca3:
        row.ca3 = value;
        return;
    case ScoreField::Exam:
        row.exam = value;
        return;
    }
}

// With two CAs the third is left out, so loops over this list neither check, count nor send a
// third CA that the row may still hold.
QList<ScoreField> fields(int noOfCa)
{
    if (noOfCa == 3)
        return {ScoreField::Ca1, ScoreField::Ca2, ScoreField::Ca3, ScoreField::Exam};
    return {ScoreField::Ca1, ScoreField::Ca2, ScoreField::Exam};
}

namespace {
// A blank and an unacceptable mark both add 0, so a mistyped mark cannot inflate a total.
double counted(const std::optional<double> &value, ScoreField field)
{
    return value && acceptable(*value, field) ? *value : 0;
}
} // namespace

// Marks of 15, 12.5 and 10 give 27.5 with two CAs and 37.5 with three.
double caTotal(const ScoreSheetRow &row, int noOfCa)
{
    return counted(row.ca1, ScoreField::Ca1) + counted(row.ca2, ScoreField::Ca2) +
           (noOfCa == 3 ? counted(row.ca3, ScoreField::Ca3) : 0);
}

double total(const ScoreSheetRow &row, int noOfCa)
{
    return caTotal(row, noOfCa) + counted(row.exam, ScoreField::Exam);
}

// Tells a student who scored 0 from one with nothing entered; total gives 0 for both.
bool hasCountedMark(const ScoreSheetRow &row, int noOfCa)
{
    for (ScoreField f : fields(noOfCa)) {
        const std::optional<double> v = valueOf(row, f);
        if (v && acceptable(*v, f))
            return true;
    }
    return false;
}

// A blank is not refused. Only a mark that is present and breaks its limit or step is.
bool refused(const std::optional<double> &value, ScoreField field)
{
    return value && !acceptable(*value, field);
}

bool acceptable(double value, ScoreField field)
{
    if (!std::isfinite(value) || value < 0 || value > maxOf(field))
        return false;
    // Steps of 0.5 become whole numbers when doubled: 12.5 gives 25 and passes, 12.3 gives 24.6,
    // is 0.4 away from 25 and fails. The small tolerance absorbs binary rounding.
    const double halves = value * 2;
    return std::abs(halves - std::round(halves)) < 1e-9;
}

// Looser than acceptable, as only the range is checked: 12.3 passes here though it is not a step
// of 0.5.
bool rowWithinLimits(const ScoreSheetRow &row, int noOfCa)
{
    for (ScoreField f : fields(noOfCa)) {
        const std::optional<double> v = valueOf(row, f);
        if (v && (*v < 0 || *v > maxOf(f)))
            return false;
    }
    return true;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString oneDecimal(const std::optional<double> &value)
{
    // A blank mark gives empty text, not "0.0".
    return value ? oneDecimal(*value) : QString();
}

// 67.25 becomes 672.5, rounds to 673 and returns 67.3. The nudge has the sign of the value, so a
// scaled 672.4999999999 that should have been a half still goes to 673, and negative values mirror
// this.
double roundedToOneDecimal(double value)
{
    // Half away from zero on the decimal text, so 0.05 steps do not fall prey to binary error.
    return std::round(value * 10 + (value >= 0 ? 1e-9 : -1e-9)) / 10;
}

ScoreSheetStats statistics(const QList<ScoreSheetRow> &rows, int noOfCa)
{
    // Over the students with a mark that counts: one with no mark yet is not a student who scored 0.
    ScoreSheetStats s;
    double sum = 0;
    int passes = 0;
    int marked = 0;
    for (const ScoreSheetRow &r : rows) {
        if (!hasCountedMark(r, noOfCa))
            continue;
        const double t = total(r, noOfCa);
        // The first marked student sets the highest total and later ones are compared with it.
        s.highest = marked == 0 ? t : std::max(s.highest, t);
        ++marked;
        sum += t;
        if (t >= kPassMark)
            ++passes;
    }
    // Leaves the statistics marked as empty and avoids dividing by zero below.
    if (marked == 0)
        return s;
    s.empty = false;
    s.average = sum / double(marked);
    // Halves round up to a whole percent: 2 passes out of 3 give 67, and 1 out of 8 is 12.5 and
    // gives 13.
    s.passRate = int(std::floor(passes * 100.0 / double(marked) + 0.5));
    return s;
}

// Blank or unreadable text is a blank mark. The decimal separator is a point whatever the system's
// language, so "12,5" is not read as a number.
std::optional<double> parseTyped(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok); // QString::toDouble is C-locale
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

std::optional<double> cellNumber(const QJsonValue &cell)
{
    if (cell.isDouble())
        return std::isfinite(cell.toDouble()) ? std::optional<double>(cell.toDouble()) : std::nullopt;
    if (!cell.isString())
        return std::nullopt;
    // The whole cell has to be one plain decimal number: "12", "12.", ".5" and "-3" match, while
    // "12/20", "1e1" and "absent" do not. A negative number is let through so that the import can
    // report it as outside its limit.
    static const QRegularExpression whole(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+))\\s*$"));
    const auto m = whole.match(cell.toString());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble();
}

namespace {

// The allocation with this id anywhere in a saved answer: the service groups allocations by class
// arm ({data: [{class, classes: [allocation…]}]}), a plain list holds them directly.
std::optional<QJsonObject> findAllocation(const QJsonValue &v, const QString &id, int depth = 0)
{
    // Bounds the recursion on deeply nested answers; the outermost value is depth 0, and levels
    // down to 6 are searched.
    if (depth > 6)
        return std::nullopt;
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // The id alone is not enough: the record must also carry its subject and class as objects,
        // because buildFromSaved reads both from it.
        if (o.value(QStringLiteral("_id")).toString() == id && o.value(QStringLiteral("subject")).isObject() &&
            o.value(QStringLiteral("class")).isObject())
            return o;
        // Searches depth first and returns the first match.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.value().isArray() || it.value().isObject())
                if (auto found = findAllocation(it.value(), id, depth + 1))
                    return found;
    } else if (v.isArray()) {
        for (const QJsonValue &item : v.toArray())
            if (auto found = findAllocation(item, id, depth + 1))
                return found;
    }
    return std::nullopt;
}

} // namespace

// Rebuilds a sheet without the service from two saved answers: the allocation gives subject, class
// and arm, the student list gives the rows. If either is lacking, the result carries only a
// message that names what is missing.
BuiltSheet buildFromSaved(const std::optional<QJsonValue> &allocations, const std::optional<QJsonValue> &students,
                          const QString &subjectClassId)
{
    BuiltSheet out;
    const std::optional<QJsonObject> allocation =
        allocations ? findAllocation(*allocations, subjectClassId) : std::nullopt;
    if (!allocation || !students) {
        const QString what = !allocation && !students
                                 ? QStringLiteral("neither its subject allocation nor a student list is saved")
                             : !allocation ? QStringLiteral("its subject allocation is not saved")
                                           : QStringLiteral("no student list is saved");
        out.missing = QStringLiteral("This score sheet cannot be built offline: %1 on this computer. Connect to the "
                                     "school service once to keep it.")
                          .arg(what);
        return out;
    }
    const QJsonObject cls = allocation->value(QStringLiteral("class")).toObject();
    out.data.subjectName =
        allocation->value(QStringLiteral("subject")).toObject().value(QStringLiteral("subjectName")).toString();
    if (out.data.subjectName.trimmed().isEmpty())
        out.data.subjectName = QStringLiteral("Score Sheet");
    out.data.classLabel =
        joinPresent({textOf(cls.value(QStringLiteral("code"))), textOf(cls.value(QStringLiteral("subclass")))});
    const savedclasslist::ClassList list =
        savedclasslist::studentsOfArm(*students, cls.value(QStringLiteral("_id")).toString());
    // Only identity is filled in. The marks stay blank, because neither saved answer is read for
    // scores.
    for (const QJsonObject &s : list.students) {
        ScoreSheetRow row;
        row.studentId = s.value(QStringLiteral("_id")).toString();
        row.name = savedclasslist::fullName(s);
        row.regNumber = textOf(s.value(QStringLiteral("registrationNumber")));
        out.data.rows.append(row);
    }
    // Set last, so it marks a sheet that passed both lookups; a class without students still
    // counts as built.
    out.built = true;
    out.maybePartial = list.maybePartial;
    out.listSize = list.listSize;
    out.schoolSize = list.schoolSize;
    return out;
}

// Picks the rows that differ from the sheet as it was built, matched by student id. With 30 rows
// built and 2 typed into, those 2 are returned. A student who was not in the built sheet is
// returned as well.
QList<ScoreSheetRow> rowsToSend(const QList<ScoreSheetRow> &rows, const QList<ScoreSheetRow> &asBuilt)
{
    QHash<QString, ScoreSheetRow> built;
    for (const ScoreSheetRow &r : asBuilt)
        built.insert(r.studentId, r);
    QList<ScoreSheetRow> out;
    for (const ScoreSheetRow &r : rows) {
        const auto found = built.constFind(r.studentId);
        if (found == built.cend() || !(*found == r))
            out.append(r);
    }
    return out;
}


// A typed mark is sent as it is. A blank over a stored 12 is sent as 0, since leaving it out would
// send nothing about the change. A blank with nothing stored gives no value, so the key is left
// out. The stored row may be null for a student not seen before.
std::optional<double> sentValue(const ScoreSheetRow &row, const ScoreSheetRow *stored, ScoreField field)
{
    if (const std::optional<double> v = valueOf(row, field))
        return v;
    if (stored && valueOf(*stored, field))
        return 0.0;
    return std::nullopt;
}

namespace {
// The map points into the given list, so it may be used only while that list is alive and
// unchanged.
QHash<QString, const ScoreSheetRow *> byStudent(const QList<ScoreSheetRow> &rows)
{
    QHash<QString, const ScoreSheetRow *> out;
    for (const ScoreSheetRow &r : rows)
        out.insert(r.studentId, &r);
    return out;
}

// These are the keys parse reads the marks from, so a renamed key has to change in both places.
const char *keyOf(ScoreField field)
{
    switch (field) {
    case ScoreField::Ca1:
        return "firstCA";
    case ScoreField::Ca2:
        return "secondCA";
    case ScoreField::Ca3:
        return "thirdCA";
    case ScoreField::Exam:
        break;
    }
    return "exam";
}
} // namespace

// Builds one entry per student, identified by registration number, with only the marks that
// sentValue yields.
QJsonArray savePayload(const QList<ScoreSheetRow> &rows, const QList<ScoreSheetRow> &stored, int noOfCa,
                       const std::optional<QString> &term, const std::optional<QString> &session)
{
    QJsonArray out;
    // A missing term or session is sent as an explicit null; the key is still present.
    const QJsonValue termValue = term ? QJsonValue(*term) : QJsonValue(QJsonValue::Null);
    const QJsonValue sessionValue = session ? QJsonValue(*session) : QJsonValue(QJsonValue::Null);
    const QHash<QString, const ScoreSheetRow *> before = byStudent(stored);
    for (const ScoreSheetRow &r : rows) {
        QJsonObject e{{QStringLiteral("registrationNumber"), r.regNumber},
                      {QStringLiteral("term"), termValue},
                      {QStringLiteral("session"), sessionValue}};
        bool any = false;
        for (ScoreField f : fields(noOfCa)) {
            if (const std::optional<double> v = sentValue(r, before.value(r.studentId), f)) {
                e.insert(QLatin1String(keyOf(f)), *v);
                any = true;
            }
        }
        // A student with nothing to send gets no entry, rather than one without marks.
        if (any)
            out.append(e);
    }
    return out;
}

// Works out the stored rows that follow from a save, using the same sentValue as savePayload. A
// mark cleared over a stored 12 therefore becomes a stored 0, not a blank. A third CA stays as it
// was when the school uses two.
QList<ScoreSheetRow> storedAfterSave(const QList<ScoreSheetRow> &rows, const QList<ScoreSheetRow> &stored, int noOfCa)
{
    const QHash<QString, const ScoreSheetRow *> before = byStudent(stored);
    QList<ScoreSheetRow> out;
    for (const ScoreSheetRow &r : rows) {
        const ScoreSheetRow *was = before.value(r.studentId);
        // A student with no stored row starts with blank marks and takes on only what was sent.
        ScoreSheetRow after = was ? *was : ScoreSheetRow{r.studentId, r.name, r.regNumber, {}, {}, {}, {}};
        for (ScoreField f : fields(noOfCa)) {
            if (const std::optional<double> v = sentValue(r, was, f))
                setValue(after, f, v);
        }
        out.append(after);
    }
    return out;
}

WorkbookRows exportRows(const QList<ScoreSheetRow> &rows, int noOfCa, const GradingScale &scale)
{
    // A blank mark is an empty cell, which an import reads back as "keep what is stored"; a student
    // with no mark that counts has no total or grade.
    const auto cell = [](const std::optional<double> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); };
    WorkbookRows out;
    for (const ScoreSheetRow &r : rows) {
        const bool marked = hasCountedMark(r, noOfCa);
        const double t = total(r, noOfCa);
        const GradeResult g = scale.gradeFor(t);
        // The grade is worked out for each row, but a student without a counted mark would get the
        // grade for 0; the cell is emptied instead.
        const auto shown = [marked](const QJsonValue &v) { return marked ? v : QJsonValue(QJsonValue::Null); };
        // The CA, Exam and Reg No headings are the ones applyImport looks for, so an exported file
        // can be imported again. An out-of-limit mark is exported as entered while the totals
        // count it as 0.
        OrderedRecord rec{{QStringLiteral("Reg No"), r.regNumber},
                          {QStringLiteral("Full Name"), r.name},
                          {QStringLiteral("1st CA Test"), cell(r.ca1)},
                          {QStringLiteral("2nd CA Test"), cell(r.ca2)}};
        if (noOfCa == 3)
            rec.append({QStringLiteral("3rd CA Test"), cell(r.ca3)});
        rec.append({QStringLiteral("Total CA"), shown(caTotal(r, noOfCa))});
        rec.append({QStringLiteral("Exam"), cell(r.exam)});
        rec.append({QStringLiteral("Total"), shown(t)});
        rec.append({QStringLiteral("Grade"), shown(g.displayGrade)});
        rec.append({QStringLiteral("WAEC Grade"), shown(g.waec)});
        rec.append({QStringLiteral("Remark"), shown(g.remark)});
        out.append(rec);
    }
    return out;
}

QString exportFileName(const QString &classLabel, const QString &subjectName)
{
    // Class "SS1 A" and subject "Biology" make "SS1 A_Biology_Score_Sheet.xlsx" before cleaning.
    return cleanFileName(classLabel + QLatin1Char('_') + subjectName + QStringLiteral("_Score_Sheet.xlsx"));
}

ImportOutcome applyImport(const QList<ScoreSheetRow> &rows, const WorkbookRows &sheet)
{
    ImportOutcome out;
    // The import works on a copy, so students the file does not mention keep their marks.
    out.rows = rows;
    // Maps a registration number to its position in rows; if two rows share a number, the later
    // one takes it.
    QHash<QString, qsizetype> byRegNo;
    for (qsizetype i = 0; i < rows.size(); ++i)
        byRegNo.insert(rows.at(i).regNumber, i);
    for (qsizetype lineIndex = 0; lineIndex < sheet.size(); ++lineIndex) {
        const OrderedRecord &line = sheet.at(lineIndex);
        // The index starts at 0 and the first line holds the headings, so index 0 is reported as
        // row 2, as a spreadsheet numbers it.
        const QString rowName = QStringLiteral("row %1").arg(lineIndex + 2);
        const QJsonValue key = firstCell(line, QStringLiteral("Reg No"), QStringLiteral("Registration Number"));
        // Registration numbers are texts; a number in the file is another value and matches nothing.
        const auto at = key.isString() ? byRegNo.constFind(key.toString()) : byRegNo.constEnd();
        if (at == byRegNo.constEnd()) {
            const QString shown = textOf(key);
            out.unmatched.append(shown.isEmpty() ? QStringLiteral("(no Reg No)") : shown);
            continue;
        }
        // Counts lines, not students: a student listed twice counts twice, and the later line's
        // marks overwrite the earlier ones.
        ++out.matched;
        // The position found in rows is valid in out.rows too, because the copy keeps the order
        // and nothing is added or removed.
        ScoreSheetRow &row = out.rows[*at];
        // Each mark has its export heading and a second heading that is tried when the first gives
        // no value.
        const struct {
            ScoreField field;
            const char *heading;
            const char *fallback;
        } columns[] = {{ScoreField::Ca1, "1st CA Test", "CA 1"},
                       {ScoreField::Ca2, "2nd CA Test", "CA 2"},
                       {ScoreField::Ca3, "3rd CA Test", "CA 3"},
                       {ScoreField::Exam, "Exam", "Exams"}};
        for (const auto &c : columns) {
            const QString heading = QString::fromLatin1(c.heading);
            const QString fallback = QString::fromLatin1(c.fallback);
            const QJsonValue primary = cellOf(line, heading);
            const QJsonValue cell = firstCell(line, heading, fallback);
            if (cell.isUndefined() || cell.isNull())
                continue; // an empty cell keeps what is stored
            // Names the heading the value really came from, so the message points to a column the
            // user can find.
            const QString column = primary.isUndefined() || primary.isNull() ? fallback : heading;
            const std::optional<double> number = cellNumber(cell);
            if (!number) {
                const QString shown = cell.isString() ? cell.toString().trimmed() : textOf(cell);
                out.textCells.append(QStringLiteral("%1, %2: \"%3\"").arg(rowName, column, shown));
                // Text such as "absent" is listed for the user and the mark in the row is left
                // alone.
                continue;
            }
            // An out-of-limit mark is still put in the row, so it can be seen and corrected. It is
            // listed as well, and acceptable keeps it out of the totals.
            setValue(row, c.field, *number);
            if (!acceptable(*number, c.field))
                out.outOfLimit.append(QStringLiteral("%1, %2: %3").arg(rowName, column, QString::number(*number)));
        }
    }
    return out;
}

} // namespace scoresheet

} // namespace korvex
