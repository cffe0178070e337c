/*
 * Reads and saves the score sheet of one subject allocation, which ties a subject to a class and a
 * teacher. Both handlers load the allocation and pass it through refuseAllocation before touching
 * students or scores. Reading shows the active session and term, while a save names them in each
 * row and resolves them with namedTerm. A save runs in two passes: all rows are checked and
 * planned, then the plan is written between begin and commit. The score records kept here are what
 * result generation later adds up.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <cmath>

namespace korvex::sandbox {

namespace {

// Who may open and save score sheets: the head, the administration and examination offices, and
// teachers (who only reach the sheets of their own allocations).

constexpr double kMaxCa = 20;
// Both limits are inclusive. Two CAs and the examination together reach 20 + 20 + 60 = 100.
constexpr double kMaxExam = 60;

// Gives an empty object when nothing is active; getSheet then falls back to the session or term of
// the allocation.
QJsonObject activeOf(ApiContext &ctx, const QString &collection)
{
    const auto active =
        ownRecords(ctx, collection, [](const QJsonObject &d) { return d.value("status").toString() == "active"; });
    return active.isEmpty() ? QJsonObject() : active.first();
}

// The allocation the caller may work on, or the refusal.
std::optional<HttpResponse> refuseAllocation(ApiContext &ctx, const QJsonObject &allocation)
{
    // This test comes first so that an unknown allocation is reported as not found, even to a
    // teacher, and not as someone else's. An empty optional at the end means the caller may go on.
    if (allocation.isEmpty())
        return reply::notFound("Subject allocation");
    // Only the teacher role is tied to its own allocations. Other roles admitted by the route may
    // open any allocation of the school.
    if (ctx.role() == QLatin1String("teacher") && allocation.value("teacher").toString() != ctx.staffId())
        return reply::forbidden("You can only open the score sheets of subjects allocated to you");
    return std::nullopt;
}

// Both the sheet shown and the lookup used by a save come from here, so a graduated student is
// neither listed nor accepted in a saved row.
QList<QJsonObject> sheetStudents(ApiContext &ctx, const QString &armId)
{
    return ownRecords(ctx, "students", [&](const QJsonObject &s) {
        return s.value("class").toString() == armId && s.value("status").toString() != QLatin1String("graduated");
    });
}

// Scores are kept per student, subject, arm, session and term.
QList<QJsonObject> sheetScores(ApiContext &ctx, const QJsonObject &allocation, const QString &sessionId,
                               const QString &termId)
{
    // The student is the one part of the key left open, so the list holds the scores of all
    // students on the sheet.
    return ownRecords(ctx, "scores", [&](const QJsonObject &s) {
        return s.value("subject") == allocation.value("subject") && s.value("class") == allocation.value("class") &&
               s.value("session").toString() == sessionId && s.value("term").toString() == termId;
    });
}

HttpResponse getSheet(ApiContext &ctx)
{
    const QJsonObject allocation = ownRecord(ctx, "subjectClasses", ctx.query("subjectClass"));
    if (auto refusal = refuseAllocation(ctx, allocation))
        return *refusal;
    // The sheet shows the marks of the school's current term, which is where saves land.
    const QJsonObject session = activeOf(ctx, "sessions");
    const QJsonObject term = activeOf(ctx, "terms");
    // Session and term fall back separately: if only the term is missing, the active session is
    // still used with the allocation's term.
    const QString sessionId =
        session.isEmpty() ? allocation.value("session").toString() : session.value("_id").toString();
    const QString termId = term.isEmpty() ? allocation.value("term").toString() : term.value("_id").toString();
    QJsonArray students;
    for (const QJsonObject &s : sheetStudents(ctx, allocation.value("class").toString()))
        students.append(QJsonObject{{"_id", s.value("_id")},
                                    {"firstName", s.value("firstName")},
                                    {"middleName", s.value("middleName")},
                                    {"lastName", s.value("lastName")},
                                    {"registrationNumber", s.value("registrationNumber")}});
    QJsonArray assignments;
    QString sheetUpdatedAt; // the latest change of any of its scores: how a client tells a sheet changed
    for (const QJsonObject &sc : sheetScores(ctx, allocation, sessionId, termId)) {
        QJsonObject a{{"_id", sc.value("_id")}, {"studentId", QJsonObject{{"_id", sc.value("student")}}}};
        const QString updatedAt = sc.value("updatedAt").toString();
        // Compares the times as text, which gives time order as long as all of them share one ISO
        // format and zone. The empty start value sorts before any time, so the first one found is
        // taken.
        if (updatedAt > sheetUpdatedAt)
            sheetUpdatedAt = updatedAt;
        // A mark that was never entered is left out instead of sent as 0, so the client can tell a
        // blank cell from a real zero.
        for (const char *k : {"firstCA", "secondCA", "thirdCA", "exam", "total", "updatedAt"}) {
            if (sc.contains(QLatin1String(k)))
                a.insert(QLatin1String(k), sc.value(QLatin1String(k)));
        }
        assignments.append(a);
    }
    return reply::data(QJsonObject{{"students", students},
                                   {"assignments", assignments},
                                   {"subjectClass", views::subjectClass(ctx.store, allocation)},
                                   {"updatedAt", sheetUpdatedAt.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                          : QJsonValue(sheetUpdatedAt)}},
                       "Score sheet");
}

// The term named in a save: its display name ("Second Term") or its short form ("2nd") in the named session.
QJsonObject namedTerm(ApiContext &ctx, const QString &sessionName, const QString &termName)
{
    // The same term names recur in each session, so the session name is needed to pick one record.
    // The term is matched without regard to case, so "2nd", "2ND" and "second term" all find it,
    // but the session name must match exactly.
    const auto terms = ownRecords(ctx, "terms", [&](const QJsonObject &t) {
        const QString short_ = t.value("term").toString();
        return t.value("session").toString() == sessionName &&
               (short_.compare(termName, Qt::CaseInsensitive) == 0 ||
                views::termDisplayName(short_).compare(termName, Qt::CaseInsensitive) == 0);
    });
    return terms.isEmpty() ? QJsonObject() : terms.first();
}

// A portal counts as open while CA or examination entry is open for the term; a term without
// settings is open.
bool portalOpen(ApiContext &ctx, const QString &termId)
{
    const auto settings =
        ownRecords(ctx, "examSettings", [&](const QJsonObject &e) { return e.value("term").toString() == termId; });
    if (settings.isEmpty())
        return true;
    // A ca or exam part that is missing reads as closed. A settings record with neither part
    // therefore closes the portal, whereas having no record leaves it open.
    const QJsonObject e = settings.first();
    return e.value("ca").toObject().value("isOpen").toBool() || e.value("exam").toObject().value("isOpen").toBool();
}

// Accepts a JSON number or text holding one, so 15 and " 15 " both give 15. Empty text, words,
// booleans and objects give no value. Text such as "nan" or "inf" does parse, which is why
// saveSheet also tests for a finite number.
std::optional<double> mark(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

HttpResponse saveSheet(ApiContext &ctx)
{
    const QJsonObject allocation = ownRecord(ctx, "subjectClasses", ctx.param("id"));
    if (auto refusal = refuseAllocation(ctx, allocation))
        return *refusal;
    const QJsonValue list = ctx.bodyObject().value("assignments");
    // An empty list passes this check; the save then writes no score and reports 0 saved.
    if (!list.isArray())
        return reply::invalid("assignments must be a list", {{"assignments", "A list of scores is required"}});
    const QJsonArray rows = list.toArray();

    // Rows name students by registration number. Only this class's students are in the lookup, so
    // a row for a student of another class is refused.
    QHash<QString, QJsonObject> byRegNo;
    for (const QJsonObject &s : sheetStudents(ctx, allocation.value("class").toString()))
        byRegNo.insert(s.value("registrationNumber").toString(), s);

    // Checked in full first, so a refused sheet stores nothing.
    struct Planned {
        // Rows name the session and term in words; the plan holds their ids, since score records
        // are keyed by id. The marks include only those the row supplied.
        QString studentId, sessionId, termId;
        QJsonObject marks;
    };
    QList<Planned> planned;
    // Remembers the portal's state per term id, so a sheet of 40 rows for one term reads the
    // examination settings once.
    QHash<QString, bool> openTerms;
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        const QString regNo = row.value("registrationNumber").toString();
        const QJsonObject student = byRegNo.value(regNo);
        if (student.isEmpty())
            return reply::invalid(QStringLiteral("Row %1: no student of this class has the registration number \"%2\"")
                                      .arg(i + 1)
                                      .arg(regNo),
                                  {{"registrationNumber", "Unknown registration number"}});
        if (!row.value("term").isString() || row.value("term").toString().trimmed().isEmpty() ||
            !row.value("session").isString() || row.value("session").toString().trimmed().isEmpty())
            return reply::invalid("The term and session of the scores are required",
                                  {{"term", "Term is required"}, {"session", "Session is required"}});
        const QString sessionName = row.value("session").toString().trimmed();
        const QJsonObject term = namedTerm(ctx, sessionName, row.value("term").toString().trimmed());
        // Passing both texts in a single arg() call fills them in together, so a "%2" inside the
        // client's term name is not taken for a placeholder.
        if (term.isEmpty())
            return reply::invalid(QStringLiteral("Unknown term \"%1\" of session \"%2\"")
                                      .arg(row.value("term").toString(), sessionName),
                                  {{"term", "Unknown term"}});
        const QString termId = term.value("_id").toString();
        if (!openTerms.contains(termId))
            openTerms.insert(termId, portalOpen(ctx, termId));
        if (!openTerms.value(termId))
            return reply::forbidden(QStringLiteral("The result portal for %1 %2 is closed")
                                        .arg(views::termDisplayName(term.value("term").toString()), sessionName));
        QJsonObject marks;
        for (const char *k : {"firstCA", "secondCA", "thirdCA", "exam"}) {
            const QString key = QLatin1String(k);
            // An absent or null mark means "leave what is stored", so a client can send only the
            // cells it changed. Sending 0 does overwrite the stored mark.
            if (!row.contains(key) || row.value(key).isNull())
                continue;
            const auto value = mark(row.value(key));
            const double max = key == QLatin1String("exam") ? kMaxExam : kMaxCa;
            // The empty check must come first, because the later tests dereference the value. The
            // finite test is needed as well: each comparison with NaN is false, so the range tests
            // alone would let it through.
            if (!value || !std::isfinite(*value) || *value < 0 || *value > max)
                return reply::invalid(QStringLiteral("Row %1: %2 must be a number from 0 to %3")
                                          .arg(i + 1)
                                          .arg(key)
                                          .arg(max),
                                      {{key, "Score out of range"}});
            marks.insert(key, *value);
        }
        const QJsonObject sessionDoc = ownRecords(ctx, "sessions", [&](const QJsonObject &s) {
                                           return s.value("session").toString() == sessionName;
                                       }).value(0);
        planned.append({student.value("_id").toString(), sessionDoc.value("_id").toString(), termId, marks});
    }

    // The sheet's stored scores, read once: a save touches every row of the sheet.
    QHash<QString, QJsonObject> stored; // "student|session|term"
    // Session and term are part of the key and not of the filter, because the rows of one save may
    // name different ones.
    for (const QJsonObject &sc : ownRecords(ctx, "scores", [&](const QJsonObject &s) {
             return s.value("subject") == allocation.value("subject") && s.value("class") == allocation.value("class");
         }))
        stored.insert(sc.value("student").toString() + '|' + sc.value("session").toString() + '|' +
                          sc.value("term").toString(),
                      sc);
    ctx.store.begin();
    for (const Planned &p : std::as_const(planned)) {
        const QString key = p.studentId + '|' + p.sessionId + '|' + p.termId;
        const QList<QJsonObject> existing =
            stored.contains(key) ? QList<QJsonObject>{stored.value(key)} : QList<QJsonObject>{};
        QJsonObject doc = existing.isEmpty() ? stamped(ctx, {{"student", p.studentId},
                                                             {"subject", allocation.value("subject")},
                                                             {"class", allocation.value("class")},
                                                             {"session", p.sessionId},
                                                             {"term", p.termId}})
                                             : existing.first();
        // Merges the row into the record: marks it did not supply keep their stored values.
        for (auto it = p.marks.begin(); it != p.marks.end(); ++it)
            doc.insert(it.key(), it.value());
        double total = 0;
        // Adds up the merged record, not just the marks sent. If 15 and 12 are stored as CAs and
        // the row brings only an exam of 50, the total becomes 77. Marks not entered count as 0.
        for (const char *k : {"firstCA", "secondCA", "thirdCA", "exam"})
            total += doc.value(QLatin1String(k)).toDouble();
        doc.insert("total", total);
        doc.insert("updatedAt", DocumentStore::nowIso());
        // The document returned by insert replaces the local one, because it goes into the lookup
        // below and a later row for the same student will update it.
        if (existing.isEmpty())
            doc = ctx.store.insert("scores", doc);
        else
            ctx.store.update("scores", doc);
        stored.insert(key, doc); // a sheet listing a student twice updates one record
    }
    ctx.store.commit();
    // The sheet's time after the save, as its read gives it, when the save is of the current term.
    QString sheetUpdatedAt;
    for (const QJsonObject &sc : ownRecords(ctx, "scores", [&](const QJsonObject &s) {
             return s.value("subject") == allocation.value("subject") && s.value("class") == allocation.value("class");
         })) {
        if (sc.value("updatedAt").toString() > sheetUpdatedAt)
            sheetUpdatedAt = sc.value("updatedAt").toString();
    }
    // The saved figure counts rows, not records: two rows for the same student and term report 2
    // although they share one score record.
    return reply::data(QJsonObject{{"saved", int(planned.size())}, {"updatedAt", sheetUpdatedAt}},
                       "Scores saved successfully");
}

} // namespace

void addScoreSheetRoutes(Router &router, Services &)
{
    router.add("GET", "/result/get-assignment", roles::of(roles::Action::EditScoreSheets), getSheet);
    router.add("POST", "/result/add-assignment/:id", roles::of(roles::Action::EditScoreSheets), saveSheet);
}

} // namespace korvex::sandbox
