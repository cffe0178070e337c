/*
 * Stores one branch document for each row of a fixed campus table. A running index decides which
 * campus is the main one, who manages it and when it was created, so the order of the rows is part
 * of the data. The school, director and admin ids must be set in the context beforehand.
 */
#include "SeedBranches.h"

#include "SeedContext.h"
#include "core/DocumentStore.h"

#include <QJsonObject>

namespace korvex::sandbox {

void seedBranches(SeedContext &ctx)
{
    // Rows are filled by position, and the nine text fields share one type, so a swapped pair
    // would compile and put values under the wrong keys.
    struct Campus {
        const char *name, *code, *address, *city, *state, *lga, *phone, *email, *status;
        int students, staff;
    };
    // The rows cover different cases: active, inactive and pending branches, some with no
    // students, and a last one with empty address, phone and email.
    static const Campus campuses[] = {
        {"Sunrise Heights Academy — Ikeja (Main)", "SHA-IKJ", "14 Adeniyi Jones Avenue", "Ikeja", "Lagos", "Ikeja",
         "08035550142", "info@sunriseheights.example", "active", 412, 38},
        {"Sunrise Heights Academy — Lekki Phase 1", "SHA-LKK", "3 Admiralty Way", "Lekki", "Lagos", "Eti-Osa",
         "08095550177", "lekki@sunriseheights.example", "active", 268, 24},
        {"Sunrise Heights Academy — Yaba", "SHA-YAB", "22 Herbert Macaulay Way", "Yaba", "Lagos", "Lagos Mainland",
         "08025550190", "yaba@sunriseheights.example", "active", 189, 17},
        {"Sunrise Heights Academy — Abeokuta", "SHA-ABK", "5 Oke-Ilewo Road", "Abeokuta", "Ogun", "Abeokuta South",
         "08065550121", "abeokuta@sunriseheights.example", "active", 143, 14},
        {"Sunrise Heights Academy — Ibadan", "SHA-IBD", "11 Ring Road", "Ibadan", "Oyo", "Ibadan South-West",
         "08075550133", "ibadan@sunriseheights.example", "pending_verification", 0, 3},
        {"Sunrise Heights Academy — Wuse II", "SHA-ABJ", "7 Aminu Kano Crescent", "Abuja", "FCT", "Abuja Municipal",
         "09035550111", "abuja@sunriseheights.example", "active", 221, 20},
        {"Sunrise Heights Academy — Port Harcourt", "SHA-PHC", "19 Aba Road", "Port Harcourt", "Rivers", "Obio-Akpor",
         "08085550155", "ph@sunriseheights.example", "active", 176, 16},
        {"Sunrise Heights Academy — Enugu", "SHA-ENU", "2 Ogui Road", "Enugu", "Enugu", "Enugu North", "08045550166",
         "enugu@sunriseheights.example", "inactive", 0, 0},
        {"Sunrise Heights Academy — Benin", "SHA-BEN", "40 Sapele Road", "Benin City", "Edo", "Oredo", "08055550188",
         "benin@sunriseheights.example", "active", 98, 11},
        {"Sunrise Heights Academy — Kano", "SHA-KAN", "8 Zoo Road", "Kano", "Kano", "Tarauni", "08015550144",
         "kano@sunriseheights.example", "pending_verification", 0, 2},
        {"Sunrise Heights Academy — Ikorodu", "SHA-IKD", "", "Ikorodu", "Lagos", "Ikorodu", "", "", "active", 64, 7},
    };
    // Index 0 marks the main branch, and each later row is dated 20 days after the one before:
    // offsets run from -300 for the first to -100 for the eleventh.
    int i = 0;
    for (const Campus &c : campuses) {
        // The counts are plain figures from the table, not worked out from the students or staff
        // in the store. The name holds a dash outside ASCII, so it is decoded as UTF-8.
        QJsonObject doc{{"branchName", QString::fromUtf8(c.name)},
                        {"branchCode", c.code},
                        {"address", c.address},
                        {"city", c.city},
                        {"state", c.state},
                        {"lga", c.lga},
                        {"phoneNumber", c.phone},
                        {"email", c.email},
                        {"description", ""},
                        {"status", c.status},
                        {"isMainBranch", i == 0},
                        {"studentCount", c.students},
                        {"staffCount", c.staff},
                        {"school", ctx.schoolId},
                        {"createdAt", ctx.stamp(-300 + i * 20)},
                        {"updatedAt", ctx.stamp(-300 + i * 20)}};
        // The main campus is led by the director; one satellite keeps only a reference to a manager.
        if (i == 0)
            doc.insert("branchManager", ctx.directorId);
        else if (i == 1)
            doc.insert("branchManager", ctx.adminId);
        // Branches from the third on are stored without a branchManager key.
        ctx.store.insert("branches", doc);
        ++i;
    }
}

} // namespace korvex::sandbox
