/*
 * Writes attendance registers for the school days just before the given date, one document per arm
 * and day. Each register lists the arm's active students with a randomly weighted status. Dates
 * follow the today argument, not the fixed calendar behind ctx.stamp.
 */
#include "SeedContext.h"
#include "SeedSchoolDays.h"
#include "core/DocumentStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace korvex::sandbox {

void seedAttendance(SeedContext &ctx, const QDate &today)
{
    // The ten school days (Monday to Friday) before today: two weeks of registers, so the summary's
    // default range has something to count. Today's register is left for the demo to take.
    QList<QDate> days;
    // Walks back from yesterday, skipping weekends, and prepends so the list ends up oldest first.
    // If today is a Monday, it covers the Monday two weeks earlier up to last Friday.
    for (QDate d = today.addDays(-1); days.size() < 10; d = d.addDays(-1)) {
        if (d.dayOfWeek() <= 5)
            days.prepend(d);
    }
    SeedRandom random{20251208u};
    for (const SeedArm &arm : std::as_const(ctx.arms)) {
        const QList<QJsonObject> roll = ctx.store.find("students", [&](const QJsonObject &s) {
            return s.value("class").toString() == arm.id && s.value("status").toString() == "active";
        });
        // An arm without active students gets no registers, rather than empty ones.
        if (roll.isEmpty())
            continue;
        for (const QDate &day : std::as_const(days)) {
            QJsonArray records;
            for (const QJsonObject &s : roll) {
                // One draw decides the status by cumulative limits: 84 in 100 present, 7 late, 6
                // absent and 3 excused.
                const int roll100 = random.range(1, 100);
                const char *status = roll100 <= 84 ? "present" : roll100 <= 91 ? "late" : roll100 <= 97 ? "absent"
                                                                                                       : "excused";
                records.append(QJsonObject{{"studentId", s.value("_id")}, {"status", status}});
            }
            const QString stamp = QDateTime(day, QTime(8, 30), Qt::UTC).toString(Qt::ISODateWithMs);
            ctx.store.insert("attendance", QJsonObject{{"class", arm.id},
                                                       {"date", day.toString(Qt::ISODate)},
                                                       {"records", records},
                                                       {"takenBy", ctx.adminId},
                                                       {"school", ctx.schoolId},
                                                       {"createdBy", ctx.adminId},
                                                       {"createdAt", stamp},
                                                       {"updatedAt", stamp}});
        }
    }
}

} // namespace korvex::sandbox
