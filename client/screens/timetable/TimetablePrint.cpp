/*
 * Turns class weeks into a PrintDocument, one section with a text table per class. The tables are
 * sized class by class, so a class with few periods gets a narrower table than a busy one.
 */
#include "TimetablePrint.h"

#include "TimetableRecords.h"

namespace korvex::timetableprint {

using namespace Qt::Literals::StringLiterals;

PrintDocument weekDocument(const QList<ClassWeek> &classes, const QString &schoolName)
{
    PrintDocument doc;
    doc.schoolName = schoolName;
    doc.title = u"Class Timetable & Daily Schedule"_s;
    doc.details = {printedAtLine()};
    doc.orientation = QPageLayout::Landscape;
    bool first = true;
    for (const ClassWeek &week : classes) {
        PrintSection section;
        section.heading = week.classLabel;
        section.lines = {week.details};
        // Every class after the first starts a page of its own.
        section.newPage = !first;
        first = false;
        qsizetype columns = 0;
        QList<QList<timetable::DayPeriod>> days;
        for (const QString &day : timetable::kDays) {
            days.append(timetable::periodsOf(week.periods, day));
            // The busiest day sets the width: with 6 periods on Monday and 4 on Friday there are 6
            // period columns beside the day column.
            columns = qMax(columns, days.last().size());
        }
        section.table.headings = {u"Day"_s};
        section.table.weights = {0.8};
        for (qsizetype c = 0; c < columns; ++c) {
            section.table.headings << u"Period %1"_s.arg(c + 1);
            section.table.weights << 1.0;
        }
        for (int d = 0; d < timetable::kDays.size(); ++d) {
            QStringList row{timetable::kDays.at(d)};
            // A column is a period's place in its day, not a fixed time, so "Period 2" can start
            // at different times on two days.
            for (const timetable::DayPeriod &p : days.at(d))
                row << p.subjectName + u"\n"_s + p.startTime + u" – "_s + p.endTime;
            // Friday in that example has 5 cells and gets 2 empty ones to match the 7 headings.
            while (row.size() < section.table.headings.size())
                row << QString();
            section.table.rows.append(row);
        }
        if (columns == 0)
            section.closing = {u"No periods have been set for this class."_s};
        doc.sections.append(section);
    }
    return doc;
}

} // namespace korvex::timetableprint
