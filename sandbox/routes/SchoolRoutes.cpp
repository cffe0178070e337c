/*
 * Serves read-only school data: the settings, the examination settings, the active session and
 * term, and the dashboard figures. None of the handlers writes to the store; each works its answer
 * out from the current records on every request. The dashboard is the large one: activeOf finds
 * the current session, sumOf adds amounts and byTerm builds the per-term series. Its summary and
 * its series share the same paid and approved tests, so a change to either test moves both.
 */
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "StaffProfile.h"
#include "StudentRules.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QMap>

#include <algorithm>

namespace korvex::sandbox {

namespace {

// Returns an empty object when nothing is active, which callers test with isEmpty(). If several
// records are active, the first one ownRecords returns wins.
QJsonObject activeOf(ApiContext &ctx, const QString &collection)
{
    const auto active =
        ownRecords(ctx, collection, [](const QJsonObject &d) { return d.value("status").toString() == "active"; });
    return active.isEmpty() ? QJsonObject() : active.first();
}

HttpResponse schoolSettings(ApiContext &ctx)
{
    const auto all = ownRecords(ctx, "schoolSettings");
    // A school without a settings record gets these defaults in the reply only; they are not
    // stored.
    QJsonObject settings =
        all.isEmpty() ? QJsonObject{{"hasBranches", false}, {"rankingMethod", "position"}, {"gradeBands", QJsonArray()}}
                      : all.first();
    settings.remove("school");
    return reply::data(settings, "School settings");
}

HttpResponse examSettings(ApiContext &ctx)
{
    QJsonArray out;
    // Iterates by value because each record is edited for the reply: the ids of term, session and
    // creator are swapped for their views, and the stored record stays as it is.
    for (QJsonObject e : ownRecords(ctx, "examSettings")) {
        e.remove("school");
        e.insert("term", views::term(ctx.store, e.value("term").toString()));
        e.insert("session", views::session(ctx.store, e.value("session").toString()));
        e.insert("createdBy", views::person(ctx.store, e.value("createdBy").toString()));
        out.append(e);
    }
    return reply::data(out, "Exam settings");
}

HttpResponse lastTermSession(ApiContext &ctx)
{
    const QJsonObject session = activeOf(ctx, "sessions");
    const QJsonObject term = activeOf(ctx, "terms");
    // Both are required, so a school with an active session but no active term gets not found
    // instead of a half-filled answer.
    if (session.isEmpty() || term.isEmpty())
        return reply::notFound("Active session and term");
    // The reply carries the term twice: "term" is the display name, such as "Second Term", and
    // "termName" the stored short form, such as "2nd".
    return reply::data(QJsonObject{{"session", session.value("session")},
                                   {"term", views::termDisplayName(term.value("term").toString())},
                                   {"sessionId", session.value("_id")},
                                   {"termId", term.value("_id")},
                                   {"termName", term.value("term")}},
                       "Current session and term");
}

double sumOf(const QList<QJsonObject> &docs, const char *field)
{
    double total = 0;
    for (const QJsonObject &d : docs) {
        const QJsonValue v = d.value(QString::fromLatin1(field));
        // Amounts may be stored as numbers or as text, so 1000 and "2500.50" add up to 3500.5. A
        // missing or unreadable amount adds 0 and does not stop the sum.
        total += v.isString() ? v.toString().toDouble() : v.toDouble();
    }
    return total;
}

// Gives one row per term of each session, including terms with nothing to count, which show a
// total and count of 0. The two callbacks hide how collections differ: counts says whether a
// record qualifies, and termOf finds its term id, directly for an expense and through the fee
// record for a payment.
QJsonArray byTerm(ApiContext &ctx, const QString &collection, const char *amountField,
                  const std::function<bool(const QJsonObject &)> &counts,
                  const std::function<QString(const QJsonObject &)> &termOf)
{
    QJsonArray out;
    for (const QJsonObject &session : ownRecords(ctx, "sessions")) {
        // Terms point to their session by its name, not its id, so the names are compared here.
        for (const QJsonObject &term : ownRecords(
                 ctx, "terms", [&](const QJsonObject &t) { return t.value("session") == session.value("session"); })) {
            const QString termId = term.value("_id").toString();
            // The collection is scanned once per term, so the cost grows with terms times records.
            // Testing counts first spares the termOf lookup for records that do not qualify.
            const auto docs =
                ownRecords(ctx, collection, [&](const QJsonObject &d) { return counts(d) && termOf(d) == termId; });
            out.append(QJsonObject{{"session", session.value("session")},
                                   {"term", views::termDisplayName(term.value("term").toString())},
                                   {"termId", termId},
                                   {"total", sumOf(docs, amountField)},
                                   {"count", docs.size()}});
        }
    }
    return out;
}

HttpResponse overview(ApiContext &ctx)
{
    // Graduated students are left out of the totals and distributions below. Any other status
    // counts towards the total, but only "active" towards activeStudents.
    const auto studentsAll =
        ownRecords(ctx, "students", [](const QJsonObject &s) { return s.value("status").toString() != "graduated"; });
    // The school is compared in this predicate, since the search goes straight to the store
    // instead of through ownRecords.
    const auto staffAll =
        ctx.store.find("staff", [&](const QJsonObject &s) { return s.value("school").toString() == ctx.schoolId(); });
    const QString sessionId = activeOf(ctx, "sessions").value("_id").toString();
    // A payment is placed in a session and term through the school fee it pays, so both are read
    // from the fee record.
    const auto feeOf = [&](const QJsonObject &p) {
        return ctx.store.get("schoolFees", p.value("schoolFeesId").toString());
    };
    const auto paid = [](const QJsonObject &p) { return p.value("status").toString() == "successful"; };
    const auto approved = [](const QJsonObject &e) { return e.value("status").toString() == "approved"; };
    // The status is tested first, so the fee is looked up only for successful payments.
    const auto sessionPayments = ownRecords(ctx, "payments", [&](const QJsonObject &p) {
        return paid(p) && feeOf(p).value("session").toString() == sessionId;
    });
    const auto sessionExpenses = ownRecords(ctx, "expenses", [&](const QJsonObject &e) {
        return approved(e) && e.value("session").toString() == sessionId;
    });

    QJsonObject summary{
        {"totalStudents", studentsAll.size()},
        {"activeStudents",
         std::count_if(studentsAll.begin(), studentsAll.end(),
                       [](const QJsonObject &s) { return s.value("status").toString() == "active"; })},
        {"totalStaffs", staffAll.size()},
        {"activeStaffs", std::count_if(staffAll.begin(), staffAll.end(),
                                       [](const QJsonObject &s) { return s.value("status").toString() == "active"; })},
        {"totalFeesGenerated", sumOf(sessionPayments, "amount")},
        {"totalExpenses", sumOf(sessionExpenses, "amountSpent")}};

    QJsonArray classDistribution;
    for (const QJsonObject &arm : ownRecords(ctx, "classes")) {
        // A class without students still gets a row with 0. Students whose class matches none of
        // these records appear in no row, so the rows can add up to less than totalStudents.
        const int n = int(std::count_if(studentsAll.begin(), studentsAll.end(),
                                        [&](const QJsonObject &s) { return s.value("class") == arm.value("_id"); }));
        classDistribution.append(
            QJsonObject{{"classId", arm.value("_id")}, {"classCode", views::classLabel(arm)}, {"totalStudents", n}});
    }
    // Lower-casing merges "Male" and "male" into one group, and students without a gender share
    // the empty key. The map also puts the groups in alphabetical order.
    QMap<QString, int> genders;
    for (const QJsonObject &s : studentsAll)
        ++genders[s.value("gender").toString().toLower()];
    QJsonArray genderDistribution;
    for (auto it = genders.cbegin(); it != genders.cend(); ++it)
        genderDistribution.append(QJsonObject{{"gender", it.key()}, {"count", it.value()}});

    // These series cover all sessions of the school, while the summary totals cover the active
    // session only, so the two need not add up to the same figure.
    const QJsonArray feesByTerm = byTerm(ctx, "payments", "amount", paid,
                                         [&](const QJsonObject &p) { return feeOf(p).value("term").toString(); });
    const QJsonArray expensesByTerm = byTerm(ctx, "expenses", "amountSpent", approved,
                                             [](const QJsonObject &e) { return e.value("term").toString(); });

    // The best five of each term that has generated results.
    QJsonArray topStudentsByTerm;
    QMap<QString, QList<QJsonObject>> resultsByTerm;
    // Groups by term alone, so students of all classes compete in one list per term.
    for (const QJsonObject &r : ownRecords(ctx, "results"))
        resultsByTerm[r.value("term").toString()].append(r);
    for (auto it = resultsByTerm.begin(); it != resultsByTerm.end(); ++it) {
        auto &list = it.value();
        // Highest average first. Equal averages keep the order in which the store returned them,
        // so the list does not shuffle between requests on unchanged data.
        std::stable_sort(list.begin(), list.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value("average").toDouble() > b.value("average").toDouble();
        });
        QJsonArray top;
        // mid() returns fewer entries when the term has fewer than five results. The cut ignores
        // ties: with averages 90, 88, 85, 85, 80 and 80, the second 80 is left out.
        for (const QJsonObject &r : list.mid(0, 5)) {
            const QJsonObject s = ctx.store.get("students", r.value("student").toString());
            top.append(
                QJsonObject{{"studentId", s.value("_id")},
                            {"name", students::fullName(s)},
                            {"registrationNumber", s.value("registrationNumber")},
                            {"classCode", views::classLabel(ctx.store.get("classes", r.value("class").toString()))},
                            {"average", r.value("average")}});
        }
        // The map key is the term id, so the terms come out in id order, not necessarily in
        // calendar order.
        const QJsonObject term = ctx.store.get("terms", it.key());
        topStudentsByTerm.append(QJsonObject{{"session", term.value("session")},
                                             {"term", views::termDisplayName(term.value("term").toString())},
                                             {"students", top}});
    }
    return reply::data(QJsonObject{{"summary", summary},
                                   {"analytics", QJsonObject{{"classDistribution", classDistribution},
                                                             {"genderDistribution", genderDistribution},
                                                             {"feesByTerm", feesByTerm},
                                                             {"expensesByTerm", expensesByTerm},
                                                             {"topStudentsByTerm", topStudentsByTerm}}}},
                       "Dashboard overview");
}

} // namespace

void addSchoolRoutes(Router &router, Services &)
{
    router.add("GET", "/school-settings", schoolSettings);
    router.add("GET", "/exam-settings", examSettings);
    router.add("GET", "/schools/dashboard/overview", roles::of(roles::Action::ReadOverview), overview);
    router.add("GET", "/staff/last-term-session", lastTermSession);
}

} // namespace korvex::sandbox
