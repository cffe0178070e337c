#include "AttendanceDocuments.h"

#include <QLocale>

namespace korvex::attendancedocs {

using namespace Qt::Literals::StringLiterals;

QString fileName(const QString &classLabel)
{
    return (classLabel.isEmpty() ? u"Class"_s : classLabel) + u"_Attendance_Summary.xlsx"_s;
}

PrintDocument summaryDocument(const QList<attendance::SummaryRow> &rows, const QString &schoolName,
                              const QString &classLabel, const attendance::Range &range)
{
    const QLocale english(QLocale::English, QLocale::Nigeria);
    PrintDocument doc;
    doc.schoolName = schoolName;
    doc.title = u"Attendance Summary"_s;
    doc.details = {u"Class: %1 · From %2 to %3"_s.arg(classLabel, english.toString(range.from, u"d MMM yyyy"_s),
                                                      english.toString(range.to, u"d MMM yyyy"_s)),
                   printedAtLine()};
    PrintSection section;
    PrintTable &t = section.table;
    t.headings = {u"Student"_s, u"Reg. number"_s, u"Present"_s, u"Late"_s, u"Absent"_s, u"Excused"_s, u"Attendance"_s};
    t.weights = {3.0, 1.6, 0.9, 0.8, 0.9, 0.9, 1.1};
    t.rightAligned = {2, 3, 4, 5, 6};
    int present = 0, late = 0, absent = 0, excused = 0;
    for (const attendance::SummaryRow &r : rows) {
        t.rows.append({r.name, r.registrationNumber, QString::number(r.present), QString::number(r.late),
                       QString::number(r.absent), QString::number(r.excused), attendance::rateText(r.rate)});
        present += r.present;
        late += r.late;
        absent += r.absent;
        excused += r.excused;
    }
    t.totals = {{u"Total"_s,
                 u"%1 students"_s.arg(rows.size()),
                 QString::number(present),
                 QString::number(late),
                 QString::number(absent),
                 QString::number(excused),
                 {}}};
    doc.sections = {section};
    return doc;
}

WorkbookRows summaryRows(const QList<attendance::SummaryRow> &rows)
{
    WorkbookRows out;
    for (const attendance::SummaryRow &r : rows) {
        OrderedRecord record{{u"Student"_s, r.name},    {u"Reg. number"_s, r.registrationNumber},
                             {u"Present"_s, r.present}, {u"Late"_s, r.late},
                             {u"Absent"_s, r.absent},   {u"Excused"_s, r.excused}};
        record.append({u"Attendance (%)"_s, r.rate ? QJsonValue(*r.rate) : QJsonValue()});
        out.append(record);
    }
    return out;
}

} // namespace korvex::attendancedocs
