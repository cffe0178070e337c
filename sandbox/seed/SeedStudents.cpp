/*
 * Fills the store's "students" collection with made-up records for one school. seedStudents walks
 * ctx.arms, sizes each arm by its section and leaves the new ids in ctx.studentIds, while
 * growStudents tops the school up to a requested number. Both build records with makeStudent,
 * which draws from the generator of the context it is handed. The arms, school, admin and current
 * session must be in the context first, because the records refer to them.
 */
#include "SeedContext.h"
#include "SeedNames.h"
#include "core/DocumentStore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korvex::sandbox {

namespace {

int studentsPerArm(const SeedArm &arm)
{
    if (arm.sectionName == QLatin1String("Nursery"))
        return 8;
    if (arm.sectionName == QLatin1String("Primary"))
        return 13;
    if (arm.sectionName == QLatin1String("Junior Secondary"))
        return 15;
    return 14;
}

// Higher levels give earlier years: Primary level 3 gives 2016. A section not named here takes the
// last line.
int birthYear(const SeedArm &arm)
{
    // Roughly the age of the class level in 2025.
    if (arm.sectionName == QLatin1String("Nursery"))
        return 2021 - arm.level;
    if (arm.sectionName == QLatin1String("Primary"))
        return 2019 - arm.level;
    if (arm.sectionName == QLatin1String("Junior Secondary"))
        return 2013 - arm.level;
    return 2010 - arm.level;
}

QString phone(SeedRandom &r)
{
    static const QList<QString> prefixes = {"0803", "0806", "0813", "0816", "0703", "0706", "0805", "0807",
                                            "0802", "0808", "0812", "0701", "0902", "0903", "0705", "0815"};
    // Starting at 1000000 keeps the number at seven digits without padding.
    return r.pick(prefixes) + QString::number(r.range(1000000, 9999999));
}

// Each draw advances ctx.random, so adding, removing or reordering one changes the records that
// follow.
QJsonObject makeStudent(SeedContext &ctx, const SeedArm &arm, int serial, int admissionYear, const QString &status)
{
    SeedRandom &r = ctx.random;
    const bool male = r.chance(50);
    const QString first = male ? r.pick(names::kMale) : r.pick(names::kFemale);
    QString middle = r.chance(70) ? (male ? r.pick(names::kMale) : r.pick(names::kFemale)) : QString();
    // The draw is already spent, so clearing a repeated name leaves later draws as they were.
    if (middle == first)
        middle.clear();
    const QString last = r.pick(names::kSurnames);
    const QString guardianFirst = r.chance(55) ? r.pick(names::kMale) : r.pick(names::kFemale);
    const QString relationship = r.pick(names::kRelationships);
    // Four is a minimum width: serial 7 of 2024 gives SHA/2024/0007.
    const QString regNo = QStringLiteral("SHA/%1/%2").arg(admissionYear).arg(serial, 4, 10, QLatin1Char('0'));
    // Days stop at 28 so that the date exists in every month.
    const QString dob = QStringLiteral("%1-%2-%3")
                            .arg(birthYear(arm))
                            .arg(r.range(1, 12), 2, 10, QLatin1Char('0'))
                            .arg(r.range(1, 28), 2, 10, QLatin1Char('0'));
    // Braced initializers run left to right, so the order of these entries is also the order of
    // the address, city and phone draws.
    QJsonObject s{{"firstName", first},
                  {"middleName", middle},
                  {"lastName", last},
                  {"gender", male ? "male" : "female"},
                  {"registrationNumber", regNo},
                  {"dateOfBirth", dob},
                  {"class", arm.id},
                  {"section", arm.sectionId},
                  {"status", status},
                  {"address", QStringLiteral("%1 %2").arg(r.range(1, 120)).arg(r.pick(names::kStreets))},
                  {"city", r.pick(names::kCities)},
                  {"state", "Lagos"},
                  {"nextOfKin", QJsonObject{{"fullName", guardianFirst + ' ' + last},
                                            {"phoneNumber", phone(r)},
                                            {"relationship", relationship}}},
                  {"enrollments",
                   QJsonArray{QJsonObject{{"class", arm.id},
                                          {"session", ctx.currentSessionId},
                                          {"status", status == QLatin1String("graduated") ? "completed" : "active"}}}},
                  {"school", ctx.schoolId},
                  {"createdBy", ctx.adminId},
                  {"createdAt", ctx.stamp(-(2025 - admissionYear) * 365 + serial % 30)},
                  {"updatedAt", ctx.stamp(0)}};
    // Without an address the "email" key is absent, not empty.
    if (r.chance(35))
        s.insert("email",
                 QStringLiteral("%1.%2%3@mail.example").arg(first.toLower(), last.toLower()).arg(serial % 100));
    return s;
}

} // namespace

void seedStudents(SeedContext &ctx)
{
    // One serial runs through all arms and on into the leavers, so no registration number repeats.
    int serial = 0;
    for (const SeedArm &arm : std::as_const(ctx.arms)) {
        const int n = studentsPerArm(arm);
        for (int i = 0; i < n; ++i) {
            ++serial;
            // Level counts back at most five years, and Nursery gets one back: level 2 gives 2024
            // in Nursery and 2023 elsewhere; level 6 outside Nursery gives 2020.
            const int admissionYear = 2025 - std::min(arm.level, 5) + (arm.sectionName == QLatin1String("Nursery"));
            const QString status = ctx.random.chance(4) ? QStringLiteral("inactive") : QStringLiteral("active");
            const QJsonObject s = ctx.store.insert("students", makeStudent(ctx, arm, serial, admissionYear, status));
            ctx.studentIds.append(s.value("_id").toString());
        }
    }
    // Last session's leavers, still on the roll as graduated.
    for (const SeedArm &arm : std::as_const(ctx.arms)) {
        if (arm.code != QLatin1String("SSS3"))
            continue;
        // Leavers' ids stay out of ctx.studentIds.
        for (int i = 0; i < 6; ++i)
            ctx.store.insert("students", makeStudent(ctx, arm, ++serial, 2019, QStringLiteral("graduated")));
    }
}

void growStudents(SeedContext &ctx, int total)
{
    // Students of a group of campuses: each campus admits under its own prefix, and every arm holds
    // some of each. A generator of its own keeps the demo school's records what they are without it.
    static const QList<QString> campuses = {QStringLiteral("IKJ"), QStringLiteral("LEK"), QStringLiteral("AJH"),
                                            QStringLiteral("ABJ")};
    // Carries just what makeStudent reads; the arms still come from ctx.
    SeedContext grown{ctx.store, ctx.schoolId};
    grown.adminId = ctx.adminId;
    grown.currentSessionId = ctx.currentSessionId;
    grown.random = SeedRandom(20260105u);
    // Graduated and inactive students count towards the total too.
    const int have =
        ctx.store.count("students", [&](const QJsonObject &s) { return s.value("school").toString() == ctx.schoolId; });
    for (int serial = 1; have + serial <= total; ++serial) {
        // Goes round the arms one student at a time; ctx.arms must not be empty when students are
        // to be added.
        const SeedArm &arm = ctx.arms.at((serial - 1) % ctx.arms.size());
        const QString status = grown.random.chance(4) ? QStringLiteral("inactive") : QStringLiteral("active");
        QJsonObject s = makeStudent(grown, arm, serial, 2025 - serial % 5, status);
        // Replaces the SHA number from makeStudent. The campus changes after each full round of
        // arms: with 10 arms, serial 11 gives LEK/2024/00011.
        s.insert("registrationNumber", QStringLiteral("%1/%2/%3")
                                           .arg(campuses.at((serial - 1) / int(ctx.arms.size()) % campuses.size()))
                                           .arg(2025 - serial % 5)
                                           .arg(serial, 5, 10, QLatin1Char('0')));
        ctx.store.insert("students", s);
    }
}

} // namespace korvex::sandbox
