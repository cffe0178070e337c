#include "DemoSeed.h"

#include "DemoAccounts.h"
#include "SeedBranches.h"
#include "SeedContext.h"
#include "SeedNames.h"
#include "SeedSchoolDays.h"
#include "core/DocumentStore.h"
#include "core/Secrets.h"

#include <QJsonArray>

namespace korvex::sandbox {

DemoSeed::DemoSeed(DocumentStore &store, QString demoPassword, int students)
    : m_store(store), m_password(std::move(demoPassword)), m_students(students)
{
}

bool DemoSeed::isSeeded(const DocumentStore &store)
{
    return store.meta(QStringLiteral("seed")) == QLatin1String("demo");
}

bool DemoSeed::run(QString *error)
{
    if (isSeeded(m_store))
        return refreshSeedPasswords(error);
    if (!m_store.begin()) {
        if (error)
            *error = QStringLiteral("cannot start a transaction");
        return false;
    }
    seedSchools();
    SeedContext ctx{m_store, m_schoolId};
    seedStaff(ctx);
    seedAcademic(ctx);
    seedStudents(ctx);
    seedAssessment(ctx);
    seedFinance(ctx);
    seedCommunication(ctx);
    seedAttendance(ctx, QDate::currentDate());
    seedAdmissions(ctx);
    seedTimetables(ctx);
    seedBranches(ctx);
    if (m_students > 0)
        growStudents(ctx, m_students);
    m_store.setMeta(QStringLiteral("seed"), QStringLiteral("demo"));
    if (!m_store.commit()) {
        if (error)
            *error = QStringLiteral("cannot write the seed");
        return false;
    }
    return true;
}

bool DemoSeed::refreshSeedPasswords(QString *error)
{
    // A reused file may have been seeded with another demo password. The accounts still on their seed
    // password take the one printed now, so the printed sign-in details are true; a password a member
    // chose is kept.
    const QList<QJsonObject> seeded =
        m_store.find(QStringLiteral("staff"), [](const QJsonObject &s) { return s.value("seedPassword").toBool(); });
    // One check stands for all, since seedStaff and the loop below give these accounts the same
    // hash. If no such account is left there is nothing to update, which counts as success.
    if (seeded.isEmpty() || secrets::verifyPassword(seeded.first().value("passwordHash").toString(), m_password))
        return true;
    // Hashed before the transaction opens, so a failed hash returns with nothing begun.
    const QString hash = secrets::hashPassword(m_password);
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot hash the demo password");
        return false;
    }
    m_store.begin();
    // Each record is taken by value so that it can be edited. seedPassword stays true, which lets
    // a later run with yet another password find the account again.
    for (QJsonObject s : seeded) {
        s.insert("passwordHash", hash);
        m_store.update(QStringLiteral("staff"), s);
    }
    return m_store.commit();
}

void DemoSeed::seedSchools()
{
    const QJsonObject main =
        m_store.insert(QStringLiteral("schools"), QJsonObject{{"schoolName", "Sunrise Heights Academy"},
                                                              {"address", "14 Adeniyi Jones Avenue, Ikeja, Lagos"},
                                                              {"state", "Lagos"},
                                                              {"lga", "Ikeja"},
                                                              {"phoneNumber", "08035550142"},
                                                              {"email", "info@sunriseheights.example"},
                                                              {"motto", "Knowledge, Character and Service"},
                                                              {"website", "https://sunriseheights.example"},
                                                              {"logo", ""},
                                                              {"noOfCa", 3},
                                                              {"isBranch", false},
                                                              {"createdAt", "2019-01-07T09:00:00.000Z"},
                                                              {"updatedAt", "2024-09-01T08:00:00.000Z"}});
    // The record returned by insert carries the _id. The branch below needs it as parentSchool, so
    // the main school goes in first.
    m_schoolId = main.value("_id").toString();
    // Keep noOfCa out of this record: the branch sign-in account is there to give a login answer
    // without it.
    const QJsonObject branch =
        m_store.insert(QStringLiteral("schools"), QJsonObject{{"schoolName", "Sunrise Heights Academy, Lekki Campus"},
                                                              {"address", "3 Admiralty Way, Lekki Phase 1, Lagos"},
                                                              {"state", "Lagos"},
                                                              {"lga", "Eti-Osa"},
                                                              {"phoneNumber", "08095550177"},
                                                              {"email", "lekki@sunriseheights.example"},
                                                              {"motto", "Knowledge, Character and Service"},
                                                              {"logo", ""},
                                                              {"isBranch", true},
                                                              {"parentSchool", m_schoolId},
                                                              {"createdAt", "2022-01-10T09:00:00.000Z"},
                                                              {"updatedAt", "2024-09-01T08:00:00.000Z"}});
    m_branchId = branch.value("_id").toString();
}

void DemoSeed::seedStaff(SeedContext &ctx)
{
    // The seeded accounts share one password, so one salted hash serves them all and start-up stays
    // quick; a password a member sets later gets its own salt.
    const QString sharedHash = secrets::hashPassword(m_password);
    // Runs on through both loops, so staff numbers don't repeat: the eleven accounts get
    // SHA/STF/001 to 011 and the teachers go on with 012 to 021.
    int n = 0;
    for (const DemoAccount &a : demoAccounts()) {
        ++n;
        QJsonObject doc{{"title", a.title},
                        {"firstName", a.firstName},
                        {"otherName", a.otherName},
                        {"surname", a.surname},
                        {"email", a.email},
                        {"gender", a.gender},
                        {"staffType", a.staffType},
                        {"staffId", QStringLiteral("SHA/STF/%1").arg(n, 3, 10, QLatin1Char('0'))},
                        {"phoneNumber", QStringLiteral("080%1555%2").arg(n % 10).arg(1000 + n * 37)},
                        {"school", a.branchSchool ? m_branchId : m_schoolId},
                        {"status", "active"},
                        {"isUniversalDirector", false},
                        {"passwordHash", sharedHash},
                        {"seedPassword", true},
                        {"passwordUpdateRequired", a.mustChangePassword},
                        {"createdAt", QStringLiteral("2020-09-%1T08:00:00.000Z").arg(n, 2, 10, QLatin1Char('0'))},
                        {"updatedAt", "2024-09-01T08:00:00.000Z"}};
        const QString id = m_store.insert(QStringLiteral("staff"), doc).value("_id").toString();
        // The branch account is also a director and comes last in the table. Without this skip it
        // would replace the main school's directorId, and the academic records would be marked as
        // created by a branch member.
        if (a.branchSchool)
            continue;
        if (a.staffType == QLatin1String("director"))
            ctx.directorId = id;
        else if (a.staffType == QLatin1String("admin-officer"))
            ctx.adminId = id;
        else if (a.staffType == QLatin1String("finance-officer"))
            ctx.financeId = id;
        else if (a.staffType == QLatin1String("teacher"))
            ctx.teacherIds.append(id);
    }
    // The rest of the teaching staff: they can sign in with the same password but are left out of the
    // printed table.
    static const QList<std::tuple<QString, QString, QString, QString>> teachers = {
        {"Mrs.", "Folake", "Adeleke", "female"}, {"Mr.", "Usman", "Danjuma", "male"},
        {"Miss", "Chiamaka", "Obi", "female"},   {"Mr.", "Olumide", "Afolabi", "male"},
        {"Mrs.", "Hadiza", "Garba", "female"},   {"Mr.", "Ikenna", "Ogbonna", "male"},
        {"Mrs.", "Yetunde", "Lawal", "female"},  {"Mr.", "Efosa", "Osagie", "male"},
        {"Mrs.", "Ebere", "Anyanwu", "female"},  {"Mr.", "Segun", "Oyebanji", "male"},
    };
    // createdAt uses n as the day of the month, two digits wide, so 12 becomes 2021-01-12. Past 31
    // it would stop being a date.
    for (const auto &[title, first, last, gender] : teachers) {
        ++n;
        // In the range 12 to 21 only 18 is a multiple of 9, so just the seventh teacher is
        // inactive.
        const QJsonObject doc{
            {"title", title},
            {"firstName", first},
            {"otherName", ""},
            {"surname", last},
            {"email", QStringLiteral("%1.%2@sunriseheights.example").arg(first.left(1).toLower(), last.toLower())},
            {"gender", gender},
            {"staffType", "teacher"},
            {"staffId", QStringLiteral("SHA/STF/%1").arg(n, 3, 10, QLatin1Char('0'))},
            {"phoneNumber", QStringLiteral("081%1555%2").arg(n % 10).arg(2000 + n * 41)},
            {"school", m_schoolId},
            {"status", n % 9 == 0 ? "inactive" : "active"},
            {"isUniversalDirector", false},
            {"passwordHash", sharedHash},
            {"seedPassword", true},
            {"passwordUpdateRequired", false},
            {"createdAt", QStringLiteral("2021-01-%1T08:00:00.000Z").arg(n, 2, 10, QLatin1Char('0'))},
            {"updatedAt", "2024-09-01T08:00:00.000Z"}};
        // These follow the two teachers from the account table, which makes twelve identifiers for
        // seedAcademic to share classes and subjects among.
        ctx.teacherIds.append(m_store.insert(QStringLiteral("staff"), doc).value("_id").toString());
    }
}

} // namespace korvex::sandbox
