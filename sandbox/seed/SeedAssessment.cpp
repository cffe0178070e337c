/*
 * Generates marks for the current session's first two terms and builds the first term's results
 * from them. For each arm, seedArm stores the scores of all its students, gathers one result line
 * per student, ranks the lines together and only then stores the results. Classes, subjects,
 * terms, school settings and students must already exist. Marks are drawn from the generator in
 * the shared context, so a change in the number of draws here alters what any later step draws
 * from it.
 */
#include "SeedContext.h"
#include "core/DocumentStore.h"
#include "core/Grading.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace korvex::sandbox {

namespace {

// A pupil's ability sets the level of all their marks, so results look like a real class.
QJsonObject scoreFor(SeedRandom &r, int ability, bool complete)
{
    // Integer arithmetic around the ability, with a spread of a fifth of the maximum either way.
    // Ability 80 gives 8 plus or minus 2 out of 10, and 56 plus or minus 14 out of 70. The clamp
    // matters at the top: ability 92 could otherwise reach 78 out of 70.
    auto mark = [&](int max) { return std::clamp(max * ability / 100 + r.range(-max / 5, max / 5), 0, max); };
    QJsonObject s{{"firstCA", mark(10)}};
    // An incomplete score has no total key at all. A complete one can reach 10 + 10 + 10 + 70 =
    // 100, the scale the grade bands use.
    if (complete) {
        s.insert("secondCA", mark(10));
        s.insert("thirdCA", mark(10));
        s.insert("exam", mark(70));
        s.insert("total", s.value("firstCA").toInt() + s.value("secondCA").toInt() + s.value("thirdCA").toInt() +
                              s.value("exam").toInt());
    }
    return s;
}

// The reference counter is passed by reference so that numbering continues from one arm to the
// next.
void seedArm(SeedContext &ctx, const SeedArm &arm, const QJsonArray &bands, int &reference)
{
    const QStringList subjects = ctx.subjectsBySection.value(arm.sectionId);
    const auto students = ctx.store.find("students", [&](const QJsonObject &s) {
        return s.value("class").toString() == arm.id && s.value("status").toString() != QLatin1String("graduated");
    });
    // Results wait here until the whole arm is scored, because a position depends on everyone's
    // average.
    QList<grading::ResultLine> scored;
    for (const QJsonObject &student : students) {
        const QString studentId = student.value("_id").toString();
        // Drawn once per student and used for every subject in both terms, which keeps a student's
        // marks consistent.
        const int ability = ctx.random.range(38, 92);
        grading::ResultLine row{studentId, {}, 0, 0, 0};
        for (const QString &subjectId : subjects) {
            // First term: complete and graded. Second term (current): first CA recorded so far.
            for (int term = 0; term < 2; ++term) {
                QJsonObject score = scoreFor(ctx.random, ability, term == 0);
                score.insert("student", studentId);
                score.insert("subject", subjectId);
                score.insert("class", arm.id);
                score.insert("session", ctx.currentSessionId);
                score.insert("term", ctx.currentTermIds.at(term));
                score.insert("school", ctx.schoolId);
                score.insert("createdAt", ctx.stamp(term == 0 ? 95 : 130));
                score.insert("updatedAt", ctx.stamp(term == 0 ? 95 : 130));
                ctx.store.insert("scores", score);
                // Only first-term scores enter the result. Its lines store the subject's name
                // instead of its id, along with the grade for the total.
                if (term == 0) {
                    const int total = score.value("total").toInt();
                    const QJsonObject subject = ctx.store.get("subjects", subjectId);
                    QJsonObject line{{"subject", subject.value("subjectName")},
                                     {"firstCA", score.value("firstCA")},
                                     {"secondCA", score.value("secondCA")},
                                     {"thirdCA", score.value("thirdCA")},
                                     {"exam", score.value("exam")},
                                     {"total", total},
                                     {"grade", grading::gradeFor(total, bands)}};
                    row.subjects.append(line);
                    row.totalMarks += total;
                }
            }
        }
        // Rounds to two decimals: 401 marks over six subjects give 66.83. An arm without subjects
        // gets 0 instead of a division by zero.
        row.average = subjects.isEmpty() ? 0 : std::round(row.totalMarks / double(subjects.size()) * 100) / 100;
        scored.append(row);
    }
    // Placed as the service places generated results, ties included.
    const QString method =
        grading::rankingMethod(ctx.store.findOne("schoolSettings", {}).value("rankingMethod").toString());
    // Has to come before the loop below, which stores each row's position.
    grading::rank(scored, method);
    for (const grading::ResultLine &row : std::as_const(scored)) {
        const double average = row.average;
        ctx.store.insert(
            "results",
            QJsonObject{{"resultReference", QStringLiteral("RES/2526/1/%1").arg(++reference, 5, 10, QLatin1Char('0'))},
                        {"student", row.studentId},
                        {"class", arm.id},
                        {"session", ctx.currentSessionId},
                        {"term", ctx.currentTermIds.at(0)},
                        {"subjects", row.subjects},
                        {"totalMarks", row.totalMarks},
                        {"average", average},
                        {"position", row.position},
                        {"rankingMethod", method},
                        {"teacherFeedback", grading::feedbackFor(average)},
                        {"headTeacherComment",
                         average >= 50 ? "Promising performance. Keep it up." : "Needs closer attention next term."},
                        {"school", ctx.schoolId},
                        {"generatedAt", ctx.stamp(102)},
                        {"createdAt", ctx.stamp(102)},
                        {"updatedAt", ctx.stamp(102)}});
    }
}

} // namespace

// The bands are read once and shared by all arms. If no settings record had been seeded, they
// would be an empty array.
void seedAssessment(SeedContext &ctx)
{
    const QJsonArray bands = ctx.store.findOne("schoolSettings", {}).value("gradeBands").toArray();
    int reference = 0;
    for (const SeedArm &arm : std::as_const(ctx.arms))
        seedArm(ctx, arm, bands, reference);
}

} // namespace korvex::sandbox
