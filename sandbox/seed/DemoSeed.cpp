#include "DemoSeed.h"

#include "DemoAccounts.h"
#include "SeedData.h"
#include "core/DocumentStore.h"
#include "core/Secrets.h"

#include <QJsonArray>

namespace korvex::sandbox {

DemoSeed::DemoSeed(DocumentStore &store, QString demoPassword) : m_store(store), m_password(std::move(demoPassword))
{
}

bool DemoSeed::isSeeded(const DocumentStore &store)
{
    return store.meta(QStringLiteral("seed")) == QLatin1String("demo");
}

bool DemoSeed::run(QString *error)
{
    if (isSeeded(m_store))
        return true;
    if (!m_store.begin()) {
        if (error)
            *error = QStringLiteral("cannot start a transaction");
        return false;
    }
    seedSchools();
    seedStaff();
    SeedData(m_store, m_schoolId).run();
    m_store.setMeta(QStringLiteral("seed"), QStringLiteral("demo"));
    if (!m_store.commit()) {
        if (error)
            *error = QStringLiteral("cannot write the seed");
        return false;
    }
    return true;
}

void DemoSeed::seedSchools()
{
    const QJsonObject main =
        m_store.insert(QStringLiteral("schools"), QJsonObject{{"schoolName", "Sunrise Heights Academy"},
                                                              {"address", "14 Adeniyi Jones Avenue, Ikeja, Lagos"},
                                                              {"state", "Lagos"},
                                                              {"lga", "Ikeja"},
                                                              {"phone", "+234 803 555 0142"},
                                                              {"email", "info@sunriseheights.example"},
                                                              {"motto", "Knowledge, Character and Service"},
                                                              {"website", "https://sunriseheights.example"},
                                                              {"logo", ""},
                                                              {"noOfCa", 3},
                                                              {"isBranch", false},
                                                              {"createdAt", "2019-01-07T09:00:00.000Z"},
                                                              {"updatedAt", "2024-09-01T08:00:00.000Z"}});
    m_schoolId = main.value("_id").toString();
    const QJsonObject branch =
        m_store.insert(QStringLiteral("schools"), QJsonObject{{"schoolName", "Sunrise Heights Academy, Lekki Campus"},
                                                              {"address", "3 Admiralty Way, Lekki Phase 1, Lagos"},
                                                              {"state", "Lagos"},
                                                              {"lga", "Eti-Osa"},
                                                              {"phone", "+234 809 555 0177"},
                                                              {"email", "lekki@sunriseheights.example"},
                                                              {"motto", "Knowledge, Character and Service"},
                                                              {"logo", ""},
                                                              {"isBranch", true},
                                                              {"parentSchool", m_schoolId},
                                                              {"createdAt", "2022-01-10T09:00:00.000Z"},
                                                              {"updatedAt", "2024-09-01T08:00:00.000Z"}});
    m_branchId = branch.value("_id").toString();
}

void DemoSeed::seedStaff()
{
    // The seeded accounts share one password, so one salted hash serves them all and start-up stays
    // quick; a password a member sets later gets its own salt.
    const QString sharedHash = secrets::hashPassword(m_password);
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
                        {"phone", QStringLiteral("+234 80%1 555 %2").arg(n % 10).arg(1000 + n * 37)},
                        {"school", a.branchSchool ? m_branchId : m_schoolId},
                        {"status", "active"},
                        {"isUniversalDirector", false},
                        {"passwordHash", sharedHash},
                        {"passwordUpdateRequired", a.mustChangePassword},
                        {"createdAt", QStringLiteral("2020-09-%1T08:00:00.000Z").arg(n, 2, 10, QLatin1Char('0'))},
                        {"updatedAt", "2024-09-01T08:00:00.000Z"}};
        m_store.insert(QStringLiteral("staff"), doc);
    }
}

} // namespace korvex::sandbox
