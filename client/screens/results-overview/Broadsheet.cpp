/*
 * Turns one class's generated results into a table of marks, and that table into a page to print
 * or rows for a spreadsheet. Broadsheet::of runs first and does the arithmetic; the functions in
 * the broadsheet namespace only read and format what it built. The list of marks in each row runs
 * parallel to the sheet's subject list, and both outputs depend on that. A subject a student did
 * not take travels as nullopt, so it comes out as a dash or a null instead of a zero that looks
 * like a mark.
 */
#include "Broadsheet.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Accepts a mark stored as a number or as text, so 45 and "45" both give 45. A missing key, a null
// or text that doesn't parse gives 0.
double number(const QJsonValue &v)
{
    return v.isDouble() ? v.toDouble() : v.toString().toDouble();
}

} // namespace

// Works in two passes, because the full subject list is known only after every student's result
// has been read. The first pass gathers marks by subject name, the second lays them out in the
// common subject order and adds up the columns.
Broadsheet Broadsheet::of(const ClassResultGroup &group, const GradingScale &scale)
{
    Broadsheet sheet;
    sheet.classLabel = group.classLabel;
    sheet.sessionName = group.sessionName;
    sheet.termName = group.termName;
    // Holds one hash per student at the same index as in group.results; the second pass looks them
    // up by that index.
    QList<QHash<QString, Marks>> marksOf;
    for (const StudentResult &r : group.results) {
        QHash<QString, Marks> marks;
        for (const QJsonValue &v : r.raw.value(u"subjects"_s).toArray()) {
            const QJsonObject s = v.toObject();
            // The trimmed name is the subject's identity, and the match is case-sensitive. If a
            // result lists a subject twice, the later entry replaces the earlier one.
            const QString name = s.value(u"subject"_s).toString().trimmed();
            if (name.isEmpty())
                continue;
            if (!sheet.subjects.contains(name))
                sheet.subjects.append(name);
            Marks m;
            for (const QString &key : {u"firstCA"_s, u"secondCA"_s, u"thirdCA"_s})
                m.ca += number(s.value(key));
            m.exam = number(s.value(u"exam"_s));
            // A total that came with the result wins over the sum. Without one, CAs of 10, 8 and
            // 12 with an exam of 40 give 70.
            m.total = s.contains(u"total"_s) ? number(s.value(u"total"_s)) : m.ca + m.exam;
            marks.insert(name, m);
        }
        marksOf.append(marks);
    }
    QList<double> sums(sheet.subjects.size(), 0.0);
    QList<int> takers(sheet.subjects.size(), 0);
    double averages = 0;
    for (qsizetype i = 0; i < group.results.size(); ++i) {
        const StudentResult &r = group.results.at(i);
        Row row;
        row.studentName = r.studentName;
        row.registrationNumber = r.registrationNumber;
        for (qsizetype s = 0; s < sheet.subjects.size(); ++s) {
            const auto found = marksOf.at(i).constFind(sheet.subjects.at(s));
            if (found == marksOf.at(i).constEnd()) {
                // The empty entry keeps later subjects at their right index, and skipping the rest
                // leaves this student out of the subject's average: totals of 60 and 70 and one
                // student without the subject average 65.
                row.subjects.append(std::nullopt);
                continue;
            }
            row.subjects.append(*found);
            row.total += found->total;
            sums[s] += found->total;
            ++takers[s];
        }
        // The average and position are taken from the result as they stand, not worked out from
        // row.total; the grade follows from that average.
        row.average = r.average;
        row.position = r.position;
        row.grade = scale.gradeFor(r.average).waec;
        averages += r.average;
        sheet.rows.append(row);
    }
    for (qsizetype s = 0; s < sheet.subjects.size(); ++s)
        sheet.subjectAverages.append(takers.at(s) > 0 ? std::optional<double>(sums.at(s) / takers.at(s))
                                                      : std::nullopt);
    // This is the mean of the students' averages, not of the subject averages. An empty class
    // gives 0 instead of dividing by zero.
    sheet.classAverage = sheet.rows.isEmpty() ? 0 : averages / double(sheet.rows.size());
    return sheet;
}

namespace broadsheet {

// Blank parts are left out together with their separator: "JSS 1 A", an empty session and "First
// Term" give "JSS 1 A_First Term_Broadsheet.xlsx".
QString fileName(const Broadsheet &sheet)
{
    QStringList parts;
    for (const QString &p : {sheet.classLabel, sheet.sessionName, sheet.termName})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    return (parts.isEmpty() ? u"Class"_s : parts.join(u'_')) + u"_Broadsheet.xlsx"_s;
}

QString markText(double value)
{
    // Two decimals at most, none that are zero: "57", "57.5", "66.67".
    return QString::number(std::round(value * 100) / 100, 'g', 15);
}

// Headings, weights and the cells of each row must stay equal in number: the student, one per
// subject, then four closing columns. With two subjects that makes seven.
PrintDocument document(const Broadsheet &sheet, const QString &schoolName)
{
    PrintDocument doc;
    doc.schoolName = schoolName;
    doc.title = u"Broadsheet"_s;
    doc.details = {u"Class: %1 · %2 · %3 · %4 students"_s.arg(sheet.classLabel, sheet.sessionName, sheet.termName)
                       .arg(sheet.rows.size()),
                   u"Under each subject: CA total, exam, total"_s, printedAtLine()};
    doc.orientation = QPageLayout::Landscape;
    PrintSection section;
    PrintTable &t = section.table;
    t.headings = {u"Student"_s};
    t.weights = {3.2};
    for (const QString &s : sheet.subjects) {
        t.headings << s;
        t.weights << 1.0;
    }
    t.headings << u"Total"_s << u"Average"_s << u"Position"_s << u"Grade"_s;
    t.weights << 1.2 << 1.2 << 1.1 << 0.9;
    // Starts at 1 so that the student column keeps its default alignment.
    for (qsizetype c = 1; c < t.headings.size(); ++c)
        t.rightAligned << int(c);
    for (const Broadsheet::Row &r : sheet.rows) {
        QStringList cells{r.studentName + u"\n"_s + r.registrationNumber};
        for (const auto &m : r.subjects)
            cells << (m ? markText(m->ca) + u"\n"_s + markText(m->exam) + u"\n"_s + markText(m->total) : u"—"_s);
        cells << markText(r.total) << results::percent(r.average)
              << (r.position ? results::ordinal(*r.position) : u"—"_s) << r.grade;
        t.rows.append(cells);
    }
    // The blanks stand under Total, Position and Grade, which have no average here, and keep the
    // class average in the Average column.
    QStringList averages{u"Subject average"_s};
    for (const auto &a : sheet.subjectAverages)
        averages << (a ? markText(*a) : u"—"_s);
    averages << QString() << results::percent(sheet.classAverage) << QString() << QString();
    t.totals = {averages};
    section.closing = {u"Form teacher: ______________________        Head teacher: ______________________"_s};
    doc.sections = {section};
    return doc;
}

// Gives one record per student and a closing one with the averages. Marks stay numbers at full
// precision; only the closing averages are rounded, to two decimals.
WorkbookRows workbookRows(const Broadsheet &sheet)
{
    WorkbookRows rows;
    for (const Broadsheet::Row &r : sheet.rows) {
        OrderedRecord record{{u"Student"_s, r.studentName}, {u"Reg. number"_s, r.registrationNumber}};
        for (qsizetype s = 0; s < sheet.subjects.size(); ++s) {
            const auto &m = r.subjects.at(s);
            const QString name = sheet.subjects.at(s);
            // The three keys are added even when the subject wasn't taken, with null values, so
            // all student records have the same keys in the same order.
            record.append({name + u" CA"_s, m ? QJsonValue(m->ca) : QJsonValue()});
            record.append({name + u" Exam"_s, m ? QJsonValue(m->exam) : QJsonValue()});
            record.append({name + u" Total"_s, m ? QJsonValue(m->total) : QJsonValue()});
        }
        record.append({u"Total"_s, r.total});
        record.append({u"Average"_s, r.average});
        record.append({u"Position"_s, r.position ? QJsonValue(*r.position) : QJsonValue()});
        record.append({u"Grade"_s, r.grade});
        rows.append(record);
    }
    OrderedRecord last{{u"Student"_s, u"Subject average"_s}};
    for (qsizetype s = 0; s < sheet.subjects.size(); ++s) {
        const auto &a = sheet.subjectAverages.at(s);
        // Uses the same "Total" key as the student records, since the averages are of subject
        // totals; CA and exam get no average.
        last.append({sheet.subjects.at(s) + u" Total"_s, a ? QJsonValue(std::round(*a * 100) / 100) : QJsonValue()});
    }
    last.append({u"Average"_s, std::round(sheet.classAverage * 100) / 100});
    rows.append(last);
    return rows;
}

} // namespace broadsheet

} // namespace korvex
