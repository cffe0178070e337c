/*
 * Writes the school's calendar and teaching structure into the document store: sessions and their
 * terms, sections with classes and subjects, teacher assignments, and the grading and exam
 * settings. Each step leaves the ids it creates in the shared SeedContext, and the later steps
 * look them up there, so the steps run in a fixed order. The school, director and teacher ids must
 * already be in the context. Dates are offsets from a fixed day, so the records do not depend on
 * the clock.
 */
#include "SeedContext.h"
#include "core/DocumentStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace korvex::sandbox {

// Counts days from 2025-09-01; negative offsets fall before it. The result is a UTC string with
// milliseconds: at the default hour, stamp(-10) gives 2025-08-22T09:00:00.000Z and stamp(102)
// gives 2025-12-12T09:00:00.000Z.
QString SeedContext::stamp(int dayOffset, int hour) const
{
    const QDateTime base(QDate(2025, 9, 1), QTime(hour, 0), Qt::UTC);
    return base.addDays(dayOffset).toString(Qt::ISODateWithMs);
}

namespace {

// Literal data for one section. Levels are a list of pairs rather than a map because seedStructure
// numbers them by position.
struct SectionPlan {
    QString name;
    QList<QPair<QString, QStringList>> levels; // code -> arms
    QList<QPair<QString, QString>> subjects;   // name, code
};

// Built on the first call and then shared by reference. Subject codes repeat between sections (MTH
// in three, LIT in two), so a subject has to be identified by its document id, not by its code.
const QList<SectionPlan> &sectionPlans()
{
    static const QList<SectionPlan> plans = {
        {"Nursery",
         {{"Nursery 1", {"A"}}, {"Nursery 2", {"A"}}},
         {{"Numeracy", "NUM"}, {"Literacy", "LIT"}, {"Rhymes & Songs", "RHY"}, {"Creative Arts", "CRA"}}},
        {"Primary",
         {{"Primary 1", {"A", "B"}},
          {"Primary 2", {"A", "B"}},
          {"Primary 3", {"A", "B"}},
          {"Primary 4", {"A"}},
          {"Primary 5", {"A"}},
          {"Primary 6", {"A"}}},
         {{"Mathematics", "MTH"},
          {"English Language", "ENG"},
          {"Basic Science", "BSC"},
          {"Social Studies", "SOS"},
          {"Yoruba Language", "YOR"},
          {"Civic Education", "CIV"}}},
        {"Junior Secondary",
         {{"JSS1", {"A", "B"}}, {"JSS2", {"A", "B"}}, {"JSS3", {"A", "B"}}},
         {{"Mathematics", "MTH"},
          {"English Language", "ENG"},
          {"Basic Science", "BSC"},
          {"Basic Technology", "BTE"},
          {"Business Studies", "BUS"},
          {"Civic Education", "CIV"},
          {"Computer Studies", "CMP"},
          {"Igbo Language", "IGB"}}},
        {"Senior Secondary",
         {{"SSS1", {"Science", "Arts"}}, {"SSS2", {"Science", "Commercial"}}, {"SSS3", {"Science", "Arts"}}},
         {{"Mathematics", "MTH"},
          {"English Language", "ENG"},
          {"Physics", "PHY"},
          {"Chemistry", "CHM"},
          {"Biology", "BIO"},
          {"Economics", "ECO"},
          {"Literature in English", "LIT"},
          {"Government", "GOV"}}},
    };
    return plans;
}

// Works on its own copy of the object and returns it ready to insert. These inserts replace keys
// of the same name, so a caller cannot pass in its own createdAt.
QJsonObject record(const SeedContext &ctx, QJsonObject o, int day)
{
    o.insert("school", ctx.schoolId);
    o.insert("createdBy", ctx.directorId);
    o.insert("createdAt", ctx.stamp(day));
    o.insert("updatedAt", ctx.stamp(day));
    return o;
}

void seedPeriods(SeedContext &ctx)
{
    struct TermPlan {
        QString term, open, close;
    };
    // Position carries meaning: the second session is the current one and its second term the
    // active one. Term dates stay bare days because seedSettings appends a time of day to them.
    const QList<QPair<QString, QList<TermPlan>>> sessions = {
        {"2024/2025",
         {{"1st", "2024-09-09", "2024-12-13"},
          {"2nd", "2025-01-06", "2025-04-04"},
          {"3rd", "2025-04-28", "2025-07-25"}}},
        {"2025/2026",
         {{"1st", "2025-09-08", "2025-12-12"},
          {"2nd", "2026-01-05", "2026-04-02"},
          {"3rd", "2026-04-27", "2026-07-24"}}},
    };
    for (int s = 0; s < sessions.size(); ++s) {
        const bool current = s == 1;
        const auto &[name, terms] = sessions.at(s);
        // A session spans its first term's opening to its last term's close, so 2025/2026 runs
        // from 2025-09-08 to 2026-07-24. Every session therefore needs at least one term.
        const QJsonObject session =
            ctx.store.insert("sessions", record(ctx,
                                                {{"session", name},
                                                 {"openDate", terms.first().open + "T00:00:00.000Z"},
                                                 {"closeDate", terms.last().close + "T00:00:00.000Z"},
                                                 {"status", current ? "active" : "inactive"}},
                                                current ? -10 : -370));
        // Both branches of the conditionals below are lvalues, so one assignment fills either the
        // current or the past field.
        const QString sessionId = session.value("_id").toString();
        (current ? ctx.currentSessionId : ctx.pastSessionId) = sessionId;
        (current ? ctx.currentSessionName : ctx.pastSessionName) = name;
        for (int t = 0; t < terms.size(); ++t) {
            // True for exactly one term across both sessions, the 2nd of 2025/2026.
            const bool active = current && t == 1;
            const QJsonObject term = ctx.store.insert("terms", record(ctx,
                                                                      {{"term", terms.at(t).term},
                                                                       {"session", name},
                                                                       {"sessionId", sessionId},
                                                                       {"openDate", terms.at(t).open},
                                                                       {"closeDate", terms.at(t).close},
                                                                       {"status", active ? "active" : "inactive"}},
                                                                      (current ? -10 : -370) + t));
            (current ? ctx.currentTermIds : ctx.pastTermIds).append(term.value("_id").toString());
        }
    }
}

void seedStructure(SeedContext &ctx)
{
    // The day advances right after a section is stamped, so classes and subjects are dated one day
    // later than their section: Nursery at -30, its classes at -29, the same day as the Primary
    // section.
    int day = -30;
    for (const SectionPlan &plan : sectionPlans()) {
        const QJsonObject section =
            ctx.store.insert("sections", record(ctx, {{"name", plan.name}, {"status", "active"}}, day++));
        const QString sectionId = section.value("_id").toString();
        ctx.sections.append({plan.name, sectionId});
        int level = 0;
        for (const auto &[code, arms] : plan.levels) {
            // Counted per class code, not per arm: Primary 3 A and Primary 3 B both get level 3.
            ++level;
            for (const QString &arm : arms) {
                const QJsonObject cls = ctx.store.insert(
                    "classes",
                    record(ctx, {{"code", code}, {"subclass", arm}, {"section", sectionId}, {"status", "active"}},
                           day));
                // The values are positional and must follow SeedArm's field order. Plan order also
                // becomes the order in which later steps visit the arms.
                ctx.arms.append({cls.value("_id").toString(), code, arm, sectionId, plan.name, level});
            }
        }
        for (const auto &[name, code] : plan.subjects) {
            const QJsonObject subject = ctx.store.insert(
                "subjects",
                record(ctx,
                       {{"subjectName", name}, {"subjectCode", code}, {"section", sectionId}, {"status", "active"}},
                       day));
            ctx.subjectsBySection[sectionId].append(subject.value("_id").toString());
        }
    }
}

// teacherIds must not be empty, because its size is the divisor in both rotations below.
void seedAllocations(SeedContext &ctx)
{
    // Every arm's subjects are taught in the current term; teachers take subjects round-robin, and
    // each arm gets a form master for the session.
    int t = 0;
    const QString term = ctx.currentTermIds.at(1);
    for (int a = 0; a < ctx.arms.size(); ++a) {
        const SeedArm &arm = ctx.arms.at(a);
        const QString formMaster = ctx.teacherIds.at(a % ctx.teacherIds.size());
        ctx.store.insert("teacherClasses", record(ctx,
                                                  {{"class", arm.id},
                                                   {"teacher", formMaster},
                                                   {"session", ctx.currentSessionId},
                                                   {"term", ctx.currentTermIds.at(0)},
                                                   {"isCurrent", true}},
                                                  -5));
        // The counter t runs on across arms instead of restarting, which spreads subjects over the
        // staff. With five teachers, the four subjects of Nursery 1 A take teachers 0 to 3, and
        // those of Nursery 2 A take 4, 0, 1 and 2.
        for (const QString &subject : ctx.subjectsBySection.value(arm.sectionId)) {
            ctx.store.insert("subjectClasses", record(ctx,
                                                      {{"subject", subject},
                                                       {"class", arm.id},
                                                       {"teacher", ctx.teacherIds.at(t++ % ctx.teacherIds.size())},
                                                       {"session", ctx.currentSessionId},
                                                       {"term", term},
                                                       {"status", "active"}},
                                                      -4));
        }
    }
}

void seedSettings(SeedContext &ctx)
{
    // Each minScore is a lower bound, listed from highest to lowest. F starts at 0, so no total
    // from 0 to 100 falls outside the bands.
    const QJsonArray bands = {
        QJsonObject{{"grade", "A"}, {"minScore", 70}, {"remark", "Excellent"}},
        QJsonObject{{"grade", "B"}, {"minScore", 60}, {"remark", "Very Good"}},
        QJsonObject{{"grade", "C"}, {"minScore", 50}, {"remark", "Good"}},
        QJsonObject{{"grade", "D"}, {"minScore", 45}, {"remark", "Pass"}},
        QJsonObject{{"grade", "E"}, {"minScore", 40}, {"remark", "Fair"}},
        QJsonObject{{"grade", "F"}, {"minScore", 0}, {"remark", "Fail"}},
    };
    // seedAssessment reads gradeBands and rankingMethod back from this record, and noOfCa agrees
    // with the three CA marks it generates.
    ctx.store.insert("schoolSettings", record(ctx,
                                              {{"noOfCa", 3},
                                               {"hasBranches", true},
                                               {"numberOfBranches", 2},
                                               {"rankingMethod", "position"},
                                               {"gradeBands", bands},
                                               {"gradeBandsUpdatedAt", ctx.stamp(-60)}},
                                              -60));
    // Covers the 1st and 2nd terms only; the 3rd gets no exam settings. CA entry is open just for
    // the 2nd, and exam entry is closed for both.
    for (int t = 0; t < 2; ++t) {
        const bool open = t == 1;
        const QString termId = ctx.currentTermIds.at(t);
        const QJsonObject term = ctx.store.get("terms", termId);
        // Joins the stored bare date with a time, so the 2nd term's window runs from
        // 2026-01-05T08:00:00.000Z to 2026-04-02T17:00:00.000Z. A term date that already held a
        // time would give a malformed string.
        const QString from = term.value("openDate").toString() + "T08:00:00.000Z";
        const QString to = term.value("closeDate").toString() + "T17:00:00.000Z";
        ctx.store.insert("examSettings",
                         record(ctx,
                                {{"term", termId},
                                 {"session", ctx.currentSessionId},
                                 {"ca", QJsonObject{{"isOpen", open}, {"openDate", from}, {"closeDate", to}}},
                                 {"exam", QJsonObject{{"isOpen", false}, {"openDate", from}, {"closeDate", to}}}},
                                t * 120));
    }
}

} // namespace

// seedAllocations needs the term ids from seedPeriods and the arms and subjects from
// seedStructure; seedSettings looks up the terms that seedPeriods stored.
void seedAcademic(SeedContext &ctx)
{
    seedPeriods(ctx);
    seedStructure(ctx);
    seedAllocations(ctx);
    seedSettings(ctx);
}

} // namespace korvex::sandbox
