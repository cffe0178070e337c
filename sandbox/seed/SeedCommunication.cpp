/*
 * Fills the store with the school's messages and daily records: notices, complaints with their
 * replies, calendar events and an activity log. Four helpers each turn a fixed table into
 * documents of one collection, and none reads what another has written. Nothing here is random;
 * times come from ctx.stamp with offsets held in the tables, while calendar events carry literal
 * dates. The context must already hold the director, admin, teachers and class arms, since notices
 * and complaints refer to them.
 */
#include "SeedContext.h"
#include "core/DocumentStore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korvex::sandbox {

namespace {

// Writes the notices. Each is first built as if sent by the school or the platform, and the
// teacher's notice is then adjusted before it is stored.
void seedNotifications(SeedContext &ctx)
{
    struct Notice {
        QString header, message, type;
        // Day offset for ctx.stamp. The table is not in date order, so a reader that wants the
        // newest first has to sort on createdAt.
        int day;
        // Becomes the text active or inactive in the document. One notice is inactive, so that
        // case is present too.
        bool active;
    };
    static const QList<Notice> notices = {
        {"Welcome back for the new session",
         "We welcome all pupils and students to the 2025/2026 session.\nLessons "
         "begin at 7:45 a.m. sharp.",
         "school-to-both", 7, true},
        {"Mid-term break", "The first-term mid-term break runs from Thursday 23 to Friday 24 October.",
         "school-to-both", 45, true},
        {"Staff meeting on Friday", "All teaching staff should attend the staff meeting in the hall at 2 p.m.",
         "school-to-teachers", 30, true},
        {"CA scores deadline", "Enter first CA scores for all your subjects by Friday.", "school-to-teachers", 133,
         true},
        {"Inter-house sports", "Inter-house sports hold on the school field on 14 February. Parents are welcome.",
         "school-to-students", 150, true},
        {"JSS1 A: Science project", "Bring your leaf collections on Monday.", "teacher-to-students", 140, true},
        {"Fee reminder", "Second-term fees are due by 28 January. Late payment attracts a fee of N5,000.",
         "school-to-students", 128, true},
        {"Old notice: uniforms", "New uniforms are available at the uniform store.", "school-to-all", 10, false},
        {"Platform maintenance", "The service will be unavailable on Sunday from 1 a.m. to 3 a.m.", "admin-to-schools",
         120, true},
        {"End-of-term examinations", "Second-term examinations begin on 16 March. Timetables are on the notice board.",
         "school-to-both", 160, true},
    };
    for (const Notice &n : notices) {
        // The sender's name depends on the type: platform notices come from support, all others
        // from the school admin at this point.
        QJsonObject doc{{"header", n.header},
                        {"message", n.message},
                        {"notificationType", n.type},
                        {"status", n.active ? "active" : "inactive"},
                        {"from", n.type == QLatin1String("admin-to-schools") ? "Korvex Support" : "School Admin"},
                        {"school", ctx.schoolId},
                        {"createdBy", ctx.directorId},
                        {"createdAt", ctx.stamp(n.day, 8)},
                        {"updatedAt", ctx.stamp(n.day, 8)}};
        // Inserting a key that is already there replaces its value, so from and createdBy now name
        // a teacher instead of the defaults above. The notice is aimed at the first arm, so this
        // needs at least one arm and one teacher in the context.
        if (n.type == QLatin1String("teacher-to-students")) {
            doc.insert("targetClass", ctx.arms.at(0).id);
            doc.insert("from", "Mr. Emeka Nwosu");
            doc.insert("createdBy", ctx.teacherIds.first());
        }
        ctx.store.insert("notifications", doc);
    }
}

// Writes the complaints, each with its replies embedded as an array in the same document.
void seedComplaints(SeedContext &ctx)
{
    struct Ticket {
        QString subject, message, type, status;
        int day;
        // Texts only, in the order of the conversation; the sender and time of each are worked out
        // from its position. An empty list is stored as an empty array.
        QStringList replies;
    };
    static const QList<Ticket> tickets = {
        {"Cannot print report cards",
         "Report cards print with a blank second page.",
         "school-to-admin",
         "resolved",
         104,
         {"Thanks for reporting. Please update to the latest version and try again.", "That fixed it. Thank you."}},
        {"Leaking roof in JSS2 B",
         "Water drips on the desks by the window when it rains.",
         "staff-to-school",
         "pending",
         131,
         {}},
        {"Projector bulb",
         "The ICT room projector bulb has failed.",
         "staff-to-school",
         "resolved",
         60,
         {"A new bulb has been fitted."}},
        {"Fee receipt wrong name",
         "A receipt shows the guardian's name instead of the student's.",
         "school-to-admin",
         "pending",
         140,
         {}},
        {"Generator noise during exams",
         "Could the generator run before 8 a.m. during examinations?",
         "staff-to-school",
         "pending",
         145,
         {"We will schedule it from next week."}},
    };
    // Counts the tickets so the senders rotate through the teachers. The teacher list must not be
    // empty, because its size is the divisor.
    int i = 0;
    for (const Ticket &t : tickets) {
        QJsonArray replies;
        // Restarts for each ticket, so the first reply is always from Admin, the next from Staff,
        // and so on in turn.
        int r = 0;
        // Replies follow one day apart, starting the day after the ticket: one opened on day 104
        // is answered on 105 by Admin and on 106 by Staff. The counter goes up in the last field,
        // and braced lists are evaluated left to right, so createdAt still sees the old value.
        for (const QString &text : t.replies)
            replies.append(QJsonObject{{"message", text},
                                       {"createdAt", ctx.stamp(t.day + 1 + r, 11)},
                                       {"senderModel", r++ % 2 == 0 ? "Admin" : "Staff"}});
        ctx.store.insert("complaints", QJsonObject{{"subject", t.subject},
                                                   {"message", t.message},
                                                   {"complainType", t.type},
                                                   {"status", t.status},
                                                   {"senderId", ctx.teacherIds.at(i++ % ctx.teacherIds.size())},
                                                   {"replies", replies},
                                                   {"school", ctx.schoolId},
                                                   {"createdAt", ctx.stamp(t.day, 9)},
                                                   {"updatedAt", ctx.stamp(t.day, 9)}});
    }
}

// Writes the calendar. Start and end are literal dates, chosen to fit the school year, and don't
// move with the clock.
void seedCalendar(SeedContext &ctx)
{
    struct Event {
        // Dates are ISO text, year first, and are stored unchanged. An empty end means the event
        // lasts a single day.
        QString title, description, category, start, end;
    };
    static const QList<Event> events = {
        {"First term begins", "Resumption for all classes.", "event", "2025-09-08", ""},
        {"Independence Day", "Public holiday.", "holiday", "2025-10-01", ""},
        {"Mid-term break", "First-term mid-term break.", "holiday", "2025-10-23", "2025-10-24"},
        {"First-term examinations", "All classes.", "exam", "2025-12-01", "2025-12-10"},
        {"Christmas break", "School closes for the holidays.", "holiday", "2025-12-13", "2026-01-04"},
        {"Second term begins", "Resumption for all classes.", "event", "2026-01-05", ""},
        {"PTA general meeting", "In the school hall, 10 a.m.", "meeting", "2026-01-24", ""},
        {"Inter-house sports", "On the school field.", "event", "2026-02-14", ""},
        {"Staff development workshop", "Assessment for learning.", "meeting", "2026-02-27", ""},
        {"Second-term examinations", "All classes.", "exam", "2026-03-16", "2026-03-27"},
        {"Easter break", "School closes for the holidays.", "holiday", "2026-04-03", "2026-04-26"},
        {"WAEC mock examinations", "SSS3 only.", "exam", "2026-04-29", "2026-05-08"},
    };
    for (const Event &e : events) {
        // The endDate key is always present: a one-day event gets an explicit JSON null, not an
        // empty string. Both branches are wrapped in QJsonValue because the conditional needs a
        // common type. All events share one creation time, whatever their date.
        QJsonObject doc{{"title", e.title},
                        {"description", e.description},
                        {"category", e.category},
                        {"startDate", e.start},
                        {"endDate", e.end.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(e.end)},
                        {"school", ctx.schoolId},
                        {"createdBy", ctx.adminId},
                        {"createdAt", ctx.stamp(0, 8)},
                        {"updatedAt", ctx.stamp(0, 8)}};
        ctx.store.insert("calendar", doc);
    }
}

// A short history so the audit trail of a new demo is not empty; the service adds to it from here on.
void seedActivity(SeedContext &ctx)
{
    // One audit line. The day and hour go to ctx.stamp, and byAdmin chooses the user: the admin if
    // true, the director otherwise.
    struct Entry {
        QString module, action, details, status;
        int day, hour;
        bool byAdmin;
    };
    // Rows run forward in time, from day 150 at 7 to day 154 at 11, so insertion order is also
    // chronological. One refused sign-in gives the log a failed entry.
    static const QList<Entry> entries = {
        {"auth", "LOGIN", "Signed in", "success", 150, 7, false},
        {"student", "CREATE", "Student enrolled (POST /student/create)", "success", 150, 8, true},
        {"fees", "CREATE", "Fee payment recorded (POST /fees/payment)", "success", 151, 10, true},
        {"auth", "LOGIN", "Sign-in refused", "failed", 152, 7, true},
        {"class", "UPDATE", "Class arm updated (PUT /class)", "success", 152, 9, true},
        {"result", "UPDATE", "Scores saved (PUT /result)", "success", 153, 14, false},
        {"expense", "CREATE", "Expense recorded (POST /expense)", "success", 154, 11, true},
    };
    for (const Entry &e : entries)
        ctx.store.insert("activities", QJsonObject{{"school", ctx.schoolId},
                                                   {"userId", e.byAdmin ? ctx.adminId : ctx.directorId},
                                                   {"module", e.module},
                                                   {"action", e.action},
                                                   {"details", e.details},
                                                   {"status", e.status},
                                                   {"createdAt", ctx.stamp(e.day, e.hour)},
                                                   {"updatedAt", ctx.stamp(e.day, e.hour)}});
}

} // namespace

// The only entry point of this step. The helpers don't depend on each other's documents, but all
// of them need the ids that earlier steps left in the context.
void seedCommunication(SeedContext &ctx)
{
    seedNotifications(ctx);
    seedComplaints(ctx);
    seedCalendar(ctx);
    seedActivity(ctx);
}

} // namespace korvex::sandbox
