/*
 * Creates three admission cycles, one open, one closed and one still a draft, and fills the first
 * two with generated applications. Each cycle is inserted first so that its applications can refer
 * to its id. An application's status follows from its position in the cycle, while names, classes
 * and contact details come from a local random generator. The school, admin and current session
 * ids must already be in the context.
 */
#include "SeedContext.h"
#include "SeedNames.h"
#include "SeedSchoolDays.h"
#include "core/DocumentStore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korvex::sandbox {

namespace {

// The dates are bare day strings stored as they stand, and applications is the number of records
// to generate for the cycle.
struct CyclePlan {
    QString title;
    QString description;
    double fee;
    int cap; // 0: none
    QString start, end, status;
    int applications;
};

// JSS1 is listed twice on purpose of weight: pick chooses evenly by index, so it comes up in about
// two of five draws.
const QList<QString> kEntryClasses = {"Nursery 1", "Primary 1", "JSS1", "JSS1", "SSS1"};
const QList<QString> kPreviousSchools = {"Little Angels Nursery, Ikeja", "Corona Primary School, Agbara",
                                         "Greenfield Academy, Ogba", "Bright Stars School, Yaba", ""};
// Taken in rotation by application index, so the 20 applications of the open cycle give each
// status four times. The closed cycle rotates over the last three: its ten give four approved,
// three rejected and three waitlisted.
const QList<QString> kStatuses = {"submitted", "under_review", "approved", "rejected", "waitlisted"};

// An empty result means no decision has been made yet, as for submitted and under_review.
// seedAdmissions relies on that to leave out the decision fields.
QString reviewNote(const QString &status)
{
    if (status == "approved")
        return QStringLiteral("Application approved after review");
    if (status == "rejected")
        return QStringLiteral("Entrance assessment below the required score");
    if (status == "waitlisted")
        return QStringLiteral("Qualified; waiting for a place in the class");
    return {};
}

} // namespace

void seedAdmissions(SeedContext &ctx)
{
    // The loop below tests the index of a plan, for the status rotation and the tracking year, so
    // reordering these entries changes more than the order of insertion.
    const QList<CyclePlan> plans = {
        {"2026/2027 General Admissions", "Admission into Nursery 1, Primary 1, JSS1 and SSS1 for the 2026/2027 session.",
         5000, 120, "2026-01-05", "2026-06-30", "open", 20},
        {"2025/2026 Mid-Session Transfers", "Transfers into classes with free places for the second and third terms.",
         3500, 0, "2025-09-01", "2025-11-28", "closed", 10},
        {"2026/2027 Scholarship Entrance", "Scholarship entrance examination for JSS1; the portal opens in March.",
         0, 40, "2026-03-02", "2026-04-17", "draft", 0}};
    // A separate generator with its own seed: the draws made here do not shift the sequence in
    // ctx.random that other seed steps use.
    SeedRandom random{20260105u};
    // Runs on across cycles, so numbers do not repeat: the open cycle ends at SHA-ADM-2026-0020
    // and the closed one starts at SHA-ADM-2025-0021.
    int serial = 0;
    for (int c = 0; c < plans.size(); ++c) {
        const CyclePlan &p = plans.at(c);
        QJsonObject cycle{{"title", p.title},
                          {"description", p.description},
                          {"sessionId", ctx.currentSessionId},
                          {"applicationFee", p.fee},
                          {"startDate", p.start},
                          {"endDate", p.end},
                          {"status", p.status},
                          {"school", ctx.schoolId},
                          {"createdBy", ctx.adminId},
                          {"createdAt", ctx.stamp(-30 + c * 40)},
                          {"updatedAt", ctx.stamp(-30 + c * 40)}};
        // Without a cap the key is absent rather than stored as 0.
        if (p.cap > 0)
            cycle.insert("maxApplications", p.cap);
        const QString cycleId = ctx.store.insert("admissionCycles", cycle).value("_id").toString();
        for (int i = 0; i < p.applications; ++i) {
            ++serial;
            const bool male = random.chance(50);
            const QString surname = random.pick(names::kSurnames);
            // Just one branch is evaluated, so a first name costs one draw whichever gender came
            // up. The parent's name below reuses the child's surname.
            const QString child = (male ? random.pick(names::kMale) : random.pick(names::kFemale)) + ' ' + surname;
            const bool fatherApplies = random.chance(60);
            const QString parent = (fatherApplies ? random.pick(names::kMale) : random.pick(names::kFemale)) + ' ' +
                                   surname;
            // Every status appears in the open cycle; the closed one holds only decided applications.
            const QString status = c == 0 ? kStatuses.at(i % kStatuses.size())
                                          : QStringList{"approved", "rejected", "waitlisted"}.at(i % 3);
            const QString entry = random.pick(kEntryClasses);
            // Here applicationId holds the id of the cycle, not of this record. Birth days stop at
            // 28 so that they exist in every month, and the phone range always has eight digits
            // after the prefix. Payment is pending only for submitted applications at an odd
            // index, which are 5 and 15 in the open cycle.
            QJsonObject application{
                {"applicationId", cycleId},
                {"trackingId", QStringLiteral("SHA-ADM-%1-%2").arg(c == 1 ? 2025 : 2026).arg(serial, 4, 10, QLatin1Char('0'))},
                {"childFullName", child},
                {"child", QJsonObject{{"gender", male ? "male" : "female"},
                                      {"classToBeEnrolled", entry},
                                      {"dateOfBirth", QStringLiteral("%1-%2-%3T00:00:00.000Z")
                                                          .arg(entry == "Nursery 1" ? 2022 : entry == "Primary 1" ? 2020 : 2014)
                                                          .arg(random.range(1, 12), 2, 10, QLatin1Char('0'))
                                                          .arg(random.range(1, 28), 2, 10, QLatin1Char('0'))},
                                      {"previousSchool", random.pick(kPreviousSchools)},
                                      {"address", QStringLiteral("%1 %2, %3")
                                                      .arg(random.range(1, 90))
                                                      .arg(random.pick(names::kStreets), random.pick(names::kCities))}}},
                {"parentFullName", parent},
                {"parentFullPhoneNumber", QStringLiteral("080%1").arg(random.range(30000000, 99999999))},
                {"paymentStatus", status == "submitted" && i % 2 ? "pending" : "paid"},
                {"applicationStatus", status},
                {"school", ctx.schoolId},
                {"createdAt", ctx.stamp(-25 + c * 40 + i)},
                {"updatedAt", ctx.stamp(-25 + c * 40 + i)}};
            // The parent object is optional: roughly 70 percent of applications carry one, so
            // readers must cope with its absence.
            if (random.chance(70))
                application.insert("parent", QJsonObject{{"email", QStringLiteral("%1.%2@mail.example")
                                                                       .arg(parent.section(' ', 0, 0).toLower(),
                                                                            surname.toLower())}});
            // Decided applications hold the outcome twice, in the top-level fields and as a single
            // entry in decisions. The decision is dated five days after the application was
            // created.
            if (const QString note = reviewNote(status); !note.isEmpty()) {
                application.insert("reviewNotes", note);
                application.insert("reviewedBy", ctx.adminId);
                application.insert("decisions", QJsonArray{QJsonObject{{"applicationStatus", status},
                                                                       {"reviewNotes", note},
                                                                       {"decidedBy", ctx.adminId},
                                                                       {"decidedAt", ctx.stamp(-20 + c * 40 + i)}}});
            }
            ctx.store.insert("admissionApplications", application);
        }
    }
}

} // namespace korvex::sandbox
