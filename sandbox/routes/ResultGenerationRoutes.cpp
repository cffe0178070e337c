/*
 * Turns the saved scores of one class, session and term into a ranked result document per student,
 * and lets staff attach comments to those documents afterwards. Generation filters the scores,
 * groups them by student, totals and averages them, passes the lines to grading::rank and then
 * writes them between one begin and commit. Comments live in the same document as the figures, so
 * regenerating replaces only the computed fields, and saving a comment touches only the comment
 * fields and updatedAt. A result must therefore exist before anyone can comment on it.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "core/DocumentStore.h"
#include "core/Grading.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QCollator>
#include <QJsonArray>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace korvex::sandbox {

namespace {

// Who may generate results and write the head teacher's comment.
const QStringList &kGenerators = roles::of(roles::Action::GenerateResults);

// Compared with QString::size() after trimming, so it counts UTF-16 units: an emoji outside the
// basic plane uses up two of the 500.
constexpr int kMaxComment = 500;

using grading::ResultLine;

// A school without a settings record is no error: value(0) on an empty list gives an empty object,
// so grading::rankingMethod receives an empty string and decides the method from that.
QString rankingMethodOf(ApiContext &ctx)
{
    return grading::rankingMethod(ownRecords(ctx, "schoolSettings").value(0).value("rankingMethod").toString());
}

// Every refusal returns before the store transaction begins, so a rejected request leaves earlier
// results as they were.
HttpResponse generate(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QString sessionId = trimmed(body, "session");
    const QString termId = trimmed(body, "term");
    const QString classId = trimmed(body, "classId");
    if (sessionId.isEmpty() || termId.isEmpty() || classId.isEmpty())
        return reply::invalid("Session, term and class are required", {{"session", "Session is required"},
                                                                        {"term", "Term is required"},
                                                                        {"classId", "Class is required"}});
    if (ownRecord(ctx, "sessions", sessionId).isEmpty())
        return reply::notFound("Session");
    if (ownRecord(ctx, "terms", termId).isEmpty())
        return reply::notFound("Term");
    if (ownRecord(ctx, "classes", classId).isEmpty())
        return reply::notFound("Class");

    const auto scores = ownRecords(ctx, "scores", [&](const QJsonObject &s) {
        return s.value("class").toString() == classId && s.value("session").toString() == sessionId &&
               s.value("term").toString() == termId;
    });
    if (scores.isEmpty())
        return reply::invalid("No scores have been saved for this class and term yet");

    const QJsonObject settings = ownRecords(ctx, "schoolSettings").value(0);
    const QJsonArray bands = settings.value("gradeBands").toArray();
    // A missing or non-numeric noOfCa reads as 2, which leaves the third CA out. It counts only
    // from 3 upwards.
    const bool thirdCa = settings.value("noOfCa").toInt(2) >= 3;

    // One line per student who has a score, subjects in alphabetical order.
    QMap<QString, QList<QJsonObject>> byStudent;
    // QMap iterates by key, so this list keeps the students in the order their scores first
    // appear. The lines are built in that order before they are ranked.
    QStringList order;
    for (const QJsonObject &s : scores) {
        const QString student = s.value("student").toString();
        // A score can outlive its student. Skipping it here keeps a result from being made for a
        // student the store no longer has.
        if (!ctx.store.contains("students", student))
            continue;
        if (!byStudent.contains(student))
            order.append(student);
        byStudent[student].append(s);
    }
    QCollator collator;
    QList<ResultLine> lines;
    for (const QString &studentId : std::as_const(order)) {
        QList<QJsonObject> list = byStudent.value(studentId);
        // Names are fetched before the sort, so the comparator reads this hash instead of querying
        // the store on each comparison.
        QHash<QString, QString> names;
        for (const QJsonObject &s : list)
            names.insert(s.value("subject").toString(),
                         ctx.store.get("subjects", s.value("subject").toString()).value("subjectName").toString());
        std::stable_sort(list.begin(), list.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            return collator.compare(names.value(a.value("subject").toString()),
                                    names.value(b.value("subject").toString())) < 0;
        });
        ResultLine line{studentId, {}, 0, 0, 0};
        for (const QJsonObject &s : std::as_const(list)) {
            double total = 0;
            QJsonObject out{{"subject", names.value(s.value("subject").toString())}};
            for (const char *k : {"firstCA", "secondCA", "thirdCA", "exam"}) {
                const QString key = QLatin1String(k);
                if (key == QLatin1String("thirdCA") && !thirdCa)
                    continue;
                // A mark that was never entered counts as 0 and is written as 0. The total is
                // added up afresh instead of taken from the score record, whose own total includes
                // any third CA. With marks 15, 12, 10 and exam 40, a school using two CAs gets 67
                // here while the score record says 77.
                const double v = s.value(key).toDouble();
                out.insert(key, v);
                total += v;
            }
            out.insert("total", total);
            out.insert("grade", grading::gradeFor(total, bands));
            line.subjects.append(out);
            line.totalMarks += total;
        }
        // Rounds to two decimals: 200 marks over 3 subjects give 66.666..., times 100 rounds to
        // 6667, then 66.67. The divisor is the number of score records, so a subject without a
        // score does not pull the average down.
        line.average = list.isEmpty() ? 0 : std::round(line.totalMarks / double(list.size()) * 100) / 100;
        lines.append(line);
    }
    // Ranking needs the finished averages and totals of the whole class, so it runs after the
    // loop. The position written below is not set anywhere in that loop.
    const QString method = rankingMethodOf(ctx);
    grading::rank(lines, method);

    // Regenerating updates each student's result in place: its id, reference and comments stay.
    QHash<QString, QJsonObject> existing;
    // The filter already fixes class, session and term, so the student id alone is enough as the
    // key.
    for (const QJsonObject &r : ownRecords(ctx, "results", [&](const QJsonObject &r) {
             return r.value("class").toString() == classId && r.value("session").toString() == sessionId &&
                    r.value("term").toString() == termId;
         }))
        existing.insert(r.value("student").toString(), r);
    // Counts the school's results of all classes and terms, so numbering runs on across them. With
    // 12 stored, the first new one becomes RES/G/00013. Only new documents use up a number.
    int sequence = int(ownRecords(ctx, "results").size());
    // Read once, so all results of one run carry the same time.
    const QString now = DocumentStore::nowIso();
    ctx.store.begin();
    for (const ResultLine &line : std::as_const(lines)) {
        QJsonObject doc = existing.value(line.studentId);
        const bool fresh = doc.isEmpty();
        if (fresh) {
            doc = stamped(ctx, {{"student", line.studentId},
                                {"class", classId},
                                {"session", sessionId},
                                {"term", termId},
                                {"resultReference", QStringLiteral("RES/G/%1").arg(++sequence, 5, 10, QLatin1Char('0'))},
                                {"teacherFeedback", QString()},
                                {"headTeacherComment", QString()}});
        }
        doc.insert("subjects", line.subjects);
        doc.insert("totalMarks", line.totalMarks);
        doc.insert("average", line.average);
        doc.insert("position", line.position);
        // Kept on the result itself, so a later change of the school's setting does not relabel
        // positions worked out under the old method.
        doc.insert("rankingMethod", method);
        // When the grades were worked out (comments saved later leave it alone).
        doc.insert("generatedAt", now);
        doc.insert("updatedAt", now);
        if (fresh)
            ctx.store.insert("results", doc);
        else
            ctx.store.update("results", doc);
    }
    ctx.store.commit();
    return reply::data(QJsonObject{{"generated", int(lines.size())}, {"rankingMethod", method}},
                       "Results generated successfully");
}

// Accepts either comment or both; a field absent from the body keeps its stored text. The edits go
// into a local copy that is stored only after the loop, so if the second field is refused, the
// first is not saved either.
HttpResponse saveComments(ApiContext &ctx)
{
    QJsonObject result = ownRecord(ctx, "results", ctx.param("id"));
    if (result.isEmpty())
        return reply::notFound("Result");
    const QJsonObject body = ctx.bodyObject();
    if (!body.contains("teacherFeedback") && !body.contains("headTeacherComment"))
        return reply::invalid("Nothing to save", {{"teacherFeedback", "A comment is required"}});
    // The route also admits roles that may write only the teacher's feedback, so this field needs
    // its own check. The key's presence is enough to trigger it, even with a null value.
    if (body.contains("headTeacherComment") && !kGenerators.contains(ctx.role()))
        return reply::forbidden("Only the head teacher or the examination office can write the head teacher's comment");
    for (const char *k : {"teacherFeedback", "headTeacherComment"}) {
        const QString key = QLatin1String(k);
        if (!body.contains(key))
            continue;
        const QJsonValue v = body.value(key);
        // Null is let through on purpose: toString() turns it into an empty string, which clears
        // the comment.
        if (!v.isString() && !v.isNull())
            return reply::invalid(key + " must be text", {{key, "Comment must be text"}});
        const QString text = v.toString().trimmed();
        if (text.size() > kMaxComment)
            return reply::invalid(QStringLiteral("A comment can have at most %1 characters").arg(kMaxComment),
                                  {{key, "Comment is too long"}});
        result.insert(key, text);
    }
    result.insert("updatedAt", DocumentStore::nowIso());
    ctx.store.update("results", result);
    return reply::data(QJsonObject{{"_id", result.value("_id")},
                                   {"teacherFeedback", result.value("teacherFeedback")},
                                   {"headTeacherComment", result.value("headTeacherComment")}},
                       "Comments saved");
}

} // namespace

void addResultGenerationRoutes(Router &router, Services &)
{
    router.add("POST", "/result/generate-result", roles::of(roles::Action::GenerateResults), generate);
    router.add("PATCH", "/result/:id/primary-details", roles::of(roles::Action::CommentResults), saveComments);
}

} // namespace korvex::sandbox
