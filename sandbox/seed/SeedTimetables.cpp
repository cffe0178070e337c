/*
 * Builds one weekly timetable for the first arm met in each section and inserts it into the
 * timetables collection. Subject ids come from ctx.subjectsBySection and their names from the
 * store, so arms, subjects, session and terms must be seeded first. Sections without subjects get
 * no timetable.
 */
#include "SeedContext.h"
#include "SeedSchoolDays.h"
#include "core/DocumentStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTime>

namespace korvex::sandbox {

void seedTimetables(SeedContext &ctx)
{
    // The first arm of each section has this term's week: five periods a day of 40 minutes from 08:00,
    // with a break after the third.
    static const QStringList days = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    // Index 1 is the second term of the session, so the list must hold at least two.
    const QString term = ctx.currentTermIds.at(1);
    QStringList seenSections;
    for (const SeedArm &arm : std::as_const(ctx.arms)) {
        if (seenSections.contains(arm.sectionId))
            continue;
        seenSections.append(arm.sectionId);
        QStringList subjects;
        for (const QString &id : ctx.subjectsBySection.value(arm.sectionId))
            subjects.append(ctx.store.get("subjects", id).value("subjectName").toString());
        // Also keeps the modulo below from dividing by zero.
        if (subjects.isEmpty())
            continue;
        QJsonArray periods;
        for (int d = 0; d < days.size(); ++d) {
            QTime start(8, 0);
            // Periods start at 08:00, 08:40 and 09:20; the break runs from 10:00 to 10:20, then
            // come 10:20 and 11:00, ending at 11:40.
            for (int p = 0; p < 5; ++p) {
                if (p == 3)
                    start = start.addSecs(20 * 60);
                // Each day starts two subjects further on and wraps round. With six subjects
                // Monday takes 0 to 4 and Tuesday 2, 3, 4, 5, 0.
                const QJsonObject subject = ctx.store.get("subjects", ctx.subjectsBySection.value(arm.sectionId)
                                                                           .at((d * 2 + p) % subjects.size()));
                periods.append(QJsonObject{{"_id", ctx.store.newId()},
                                         {"dayOfWeek", days.at(d)},
                                         {"startTime", start.toString("HH:mm")},
                                         {"endTime", start.addSecs(40 * 60).toString("HH:mm")},
                                         {"subject", QJsonObject{{"_id", subject.value("_id")},
                                                                 {"subjectName", subject.value("subjectName")}}}});
                start = start.addSecs(40 * 60);
            }
        }
        ctx.store.insert("timetables", QJsonObject{{"session", ctx.currentSessionId},
                                                   {"term", term},
                                                   {"class", arm.id},
                                                   {"section", arm.sectionId},
                                                   {"timeSlots", periods},
                                                   {"school", ctx.schoolId},
                                                   {"createdBy", ctx.adminId},
                                                   {"createdAt", ctx.stamp(60)},
                                                   {"updatedAt", ctx.stamp(60)}});
    }
}

} // namespace korvex::sandbox
