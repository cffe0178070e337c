/*
 * Builds the school's money records: fee schedules, student payments, expenses, stock, open
 * provider charges and the platform subscription. Order matters in the first half: the schedules
 * yield a map of fee ids, payments are made against those fees, and charges are then registered
 * for the payments left pending. Expenses, inventory and the subscription stand apart from that
 * chain. Sections, sessions, terms, students and staff ids must exist beforehand. Only the
 * payments draw from the shared ctx.random; the other figures come from tables and loop counters.
 */
#include "SeedContext.h"
#include "core/DocumentStore.h"
#include "core/PaymentProvider.h"

#include <QDateTime>

#include <QJsonArray>
#include <QJsonObject>

namespace korvex::sandbox {

namespace {

// Base fee per term, in whole currency units, chosen by the section's name and not its id. Any
// name other than the three tested gets the highest fee, so a renamed section would silently land
// there.
double feeFor(const QString &section)
{
    if (section == QLatin1String("Nursery"))
        return 120000;
    if (section == QLatin1String("Primary"))
        return 150000;
    if (section == QLatin1String("Junior Secondary"))
        return 185000;
    return 210000;
}

// Creates one fee document per section for every term of the past and current sessions, and hands
// back the ids that payments need. The map has two kinds of key: the plain section id leads to the
// current session's second-term fee, and the id followed by #first leads to its first-term fee.
void seedSchedules(SeedContext &ctx, QHash<QString, QString> &currentFeeBySection)
{
    const QList<QPair<QString, QStringList>> periods = {{ctx.pastSessionId, ctx.pastTermIds},
                                                        {ctx.currentSessionId, ctx.currentTermIds}};
    for (const auto &[sessionId, terms] : periods) {
        const bool current = sessionId == ctx.currentSessionId;
        for (int t = 0; t < terms.size(); ++t) {
            // Loaded for its opening date, from which all the dates of the fee are derived.
            const QJsonObject term = ctx.store.get("terms", terms.at(t));
            for (const auto &[sectionName, sectionId] : ctx.sections) {
                // Last session's fees were a tenth lower: a Primary fee of 150000 now was 135000
                // then.
                const double amount = feeFor(sectionName) * (current ? 1.0 : 0.9);
                // The closing date keeps the year and month of the opening date and sets the day
                // to 28, which every month has: 2026-01-05 gives 2026-01-28. This relies on the
                // term's date being text in the form yyyy-mm-dd. Only the second term of the
                // current session, index 1, is active.
                const QJsonObject fee = ctx.store.insert(
                    "schoolFees",
                    QJsonObject{{"session", sessionId},
                                {"term", terms.at(t)},
                                {"section", sectionId},
                                {"amount", amount},
                                {"lateFees", 5000},
                                {"openDate", term.value("openDate").toString() + "T00:00:00.000Z"},
                                {"closeDate", term.value("openDate").toString().left(8) + "28T23:59:59.000Z"},
                                {"status", current && t == 1 ? "active" : "inactive"},
                                {"school", ctx.schoolId},
                                {"createdBy", ctx.financeId},
                                {"createdAt", term.value("openDate").toString() + "T07:00:00.000Z"},
                                {"updatedAt", term.value("openDate").toString() + "T07:00:00.000Z"}});
                // Fees of the past session and of the third term are stored but not put in the
                // map, so no payments are made against them.
                if (current && t == 1)
                    currentFeeBySection.insert(sectionId, fee.value("_id").toString());
                if (current && t == 0)
                    currentFeeBySection.insert(sectionId + "#first", fee.value("_id").toString());
            }
        }
    }
}

// Gives each active student up to two payments, one for each of the first two terms. The section
// id kept on the student is the lookup key, so it has to match the ids used when the schedules
// were built.
void seedPayments(SeedContext &ctx, const QHash<QString, QString> &feeBySection)
{
    static const QList<QString> methods = {"bank-transfer", "cash", "pos", "online"};
    // Shared by both terms and all students, so the number alone is unique: a student who paid
    // twice may have KVX-T1-000001 and KVX-T2-000002.
    int ref = 0;
    const auto students = ctx.store.find(
        "students", [](const QJsonObject &s) { return s.value("status").toString() == QLatin1String("active"); });
    for (const QJsonObject &s : students) {
        const QString section = s.value("section").toString();
        // Most families paid the first term in full; fewer have paid the current one yet.
        for (const QString &key : {section + "#first", section}) {
            const bool firstTerm = key.endsWith("#first");
            // A skipped payment uses one draw and a made one uses four, so changing these
            // percentages also changes the method, status and day of the payments that follow.
            if (!ctx.random.chance(firstTerm ? 88 : 45))
                continue;
            const QString feeId = feeBySection.value(key);
            // The amount is copied from the fee document, so a payment always covers the full fee
            // and never part of it.
            const QJsonObject fee = ctx.store.get("schoolFees", feeId);
            const QString method = ctx.random.pick(methods);
            // Of 100 rolls, 1 to 90 are successful, 91 to 97 pending and 98 to 100 cancelled. The
            // pending ones are picked up later by seedProviderCharges.
            const int roll = ctx.random.range(1, 100);
            const QString status = roll <= 90 ? "successful" : (roll <= 97 ? "pending" : "cancelled");
            // First-term payments fall on days 7 to 27 and second-term ones on days 126 to 146.
            const int day = (firstTerm ? 7 : 126) + ctx.random.range(0, 20);
            // The counter goes up inside the reference field. Fields of a braced list are
            // evaluated in order, so the timestamps below already use the new number; it spreads
            // them over the hours 10 to 15.
            QJsonObject p{
                {"reference",
                 QStringLiteral("KVX-%1-%2").arg(firstTerm ? "T1" : "T2").arg(++ref, 6, 10, QLatin1Char('0'))},
                {"amount", fee.value("amount")},
                {"status", status},
                {"studentId", s.value("_id")},
                {"schoolFeesId", feeId},
                {"method", method},
                {"source", method == QLatin1String("online") ? "online" : "office"},
                {"school", ctx.schoolId},
                {"createdAt", ctx.stamp(day, 10 + ref % 6)},
                {"updatedAt", ctx.stamp(day, 10 + ref % 6)}};
            // Payments taken at the office name the person who recorded them, and bank transfers
            // also get a teller number, such as TLR700026 for payment 2. Online payments have
            // neither key.
            if (method != QLatin1String("online")) {
                p.insert("recordedBy", ctx.financeId);
                if (method == QLatin1String("bank-transfer"))
                    p.insert("tellerReference", QStringLiteral("TLR%1").arg(700000 + ref * 13));
            }
            ctx.store.insert("payments", p);
        }
    }
}

// Writes 30 expenses by cycling through the reasons, the sections and the statuses with the loop
// index, so no random draws are needed.
void seedExpenses(SeedContext &ctx)
{
    static const QList<QPair<QString, int>> reasons = {
        {"Diesel for generator", 185000},
        {"Repair of school bus", 240000},
        {"Chalk, markers and registers", 48500},
        {"Laboratory reagents", 132000},
        {"Inter-house sports kits", 210000},
        {"Borehole maintenance", 95000},
        {"Internet subscription", 60000},
        {"Printing of examination papers", 78000},
        {"Cleaning supplies", 35500},
        {"PTA meeting refreshments", 42000},
        {"Roof leak repairs, Block B", 315000},
        {"Library books", 156000},
    };
    for (int i = 0; i < 30; ++i) {
        const auto &[reason, base] = reasons.at(i % reasons.size());
        // The first 14 expenses belong to the first term, the other 16 to the second. The same
        // index moves their dates on by 126 days.
        const int termIndex = i < 14 ? 0 : 1;
        // Indexes 3, 10, 17 and 24 are rejected, 26 to 29 are pending and the remaining 22
        // approved. Rejection is tested first.
        const QString status = i % 7 == 3 ? "rejected" : (i >= 26 ? "pending" : "approved");
        // Takes the sections in turn; the list must not be empty, since its size is the divisor.
        const QString sectionId = ctx.sections.at(i % ctx.sections.size()).second;
        // The varying part keeps a repeated reason from costing the same: diesel is 185000 at
        // index 0 and, as 12 * 1750 = 21000 leaves 1000 after the remainder, 186000 at index 12.
        // The update is dated one day after creation, as if the decision came then.
        QJsonObject e{{"reason", reason},
                      {"amountSpent", base + (i * 1750) % 20000},
                      {"section", sectionId},
                      {"term", ctx.currentTermIds.at(termIndex)},
                      {"session", ctx.currentSessionId},
                      {"status", status},
                      {"createdBy", ctx.financeId},
                      {"school", ctx.schoolId},
                      {"createdAt", ctx.stamp(termIndex * 126 + 3 + i * 3)},
                      {"updatedAt", ctx.stamp(termIndex * 126 + 4 + i * 3)}};
        // Only decided expenses name a person and carry a note; a pending one has neither
        // approvedBy nor rejectedBy.
        if (status == QLatin1String("approved")) {
            e.insert("approvedBy", ctx.directorId);
            e.insert("note", "Approved");
        } else if (status == QLatin1String("rejected")) {
            e.insert("rejectedBy", ctx.directorId);
            e.insert("note", "Get a second quotation first");
        }
        ctx.store.insert("expenses", e);
    }
}

// Writes the stock items, each with a short movement history that adds up to its present quantity.
void seedInventory(SeedContext &ctx)
{
    struct Item {
        QString name, category, unit;
        // The quantity is what is left after the movements built below. The threshold is the level
        // at or under which stock counts as low.
        int quantity, threshold, cost;
        QString location, supplier;
    };
    static const QList<Item> items = {
        {"New General Mathematics JSS1", "Textbooks", "copies", 64, 20, 4500, "Library store", "Longman Nigeria"},
        {"Basic Science for Junior Secondary", "Textbooks", "copies", 12, 20, 3800, "Library store", "Learn Africa"},
        {"Oxford English Dictionary", "Textbooks", "copies", 0, 5, 9500, "Library", "University Press"},
        {"Student desks (double)", "Classroom Furniture", "pieces", 210, 30, 28000, "Block A", "Ikeja Woodworks"},
        {"Teacher's chairs", "Classroom Furniture", "pieces", 34, 10, 15000, "Block A", "Ikeja Woodworks"},
        {"Whiteboards 4x3 ft", "Classroom Furniture", "pieces", 6, 4, 22000, "Store room 2", "Mega Office"},
        {"Microscopes", "Laboratory & Science", "pieces", 9, 6, 65000, "Biology lab", "Scientific Supplies Ltd"},
        {"Bunsen burners", "Laboratory & Science", "pieces", 14, 8, 8500, "Chemistry lab", "Scientific Supplies Ltd"},
        {"Test tubes (pack of 50)", "Laboratory & Science", "packs", 3, 4, 6000, "Chemistry lab", "LabMart"},
        {"Desktop computers", "IT & Electronics", "units", 24, 5, 285000, "ICT room", "Computer Village"},
        {"Projector", "IT & Electronics", "units", 2, 1, 320000, "Admin store", "Computer Village"},
        {"Footballs", "Sports Equipment", "pieces", 11, 6, 12000, "Sports store", "Sportsman Lagos"},
        {"Relay batons", "Sports Equipment", "sets", 4, 2, 7000, "Sports store", "Sportsman Lagos"},
        {"School uniforms (JSS, size M)", "Uniforms & Apparel", "sets", 18, 15, 14500, "Uniform store",
         "Ade Tailoring"},
        {"Sportswear (house colours)", "Uniforms & Apparel", "sets", 40, 20, 9000, "Uniform store", "Ade Tailoring"},
        {"A4 paper (ream)", "Office & Stationery", "reams", 45, 25, 5200, "Admin store", "Mega Office"},
        {"Exercise books (dozen)", "Office & Stationery", "packs", 8, 10, 4800, "Admin store", "Mega Office"},
        {"Generator oil (4L)", "Facility & Maintenance", "cans", 5, 3, 18000, "Generator house", "Total Ikeja"},
        {"Fluorescent tubes", "Facility & Maintenance", "pieces", 0, 10, 2500, "Maintenance room", "Alaba Electric"},
        {"Fire extinguishers", "Facility & Maintenance", "pieces", 12, 8, 35000, "Corridors", "SafeGuard Ltd"},
    };
    int i = 0;
    for (const Item &it : items) {
        // Raised before use, so the first item has number 1 and each item is dated a day after the
        // one before.
        ++i;
        // Zero has to be tested first, because it is also under the threshold. A stock of 12 with
        // threshold 20 is low, 11 with threshold 6 is in stock, and a quantity equal to the
        // threshold counts as low.
        const QString status = it.quantity == 0              ? "out_of_stock"
                               : it.quantity <= it.threshold ? "low_stock"
                                                             : "in_stock";
        // Opening stock is set five above the present quantity, because five are issued below: 64
        // copies now means 69 came in. A change to one of these figures needs the same change in
        // the other.
        QJsonArray movements{QJsonObject{{"date", ctx.stamp(-20 + i)},
                                         {"type", "restock"},
                                         {"quantity", it.quantity + 5},
                                         {"issuedTo", ""},
                                         {"note", "Opening stock"}}};
        // Both branches issue five, so the sum holds for empty items as well: 0 + 5 - 5 = 0. They
        // differ only in the receiver and the note.
        if (it.quantity > 0)
            movements.append(QJsonObject{{"date", ctx.stamp(10 + i)},
                                         {"type", "issue"},
                                         {"quantity", 5},
                                         {"issuedTo", "Mr. Emeka Nwosu"},
                                         {"note", "For class use"}});
        else
            movements.append(QJsonObject{{"date", ctx.stamp(10 + i)},
                                         {"type", "issue"},
                                         {"quantity", 5},
                                         {"issuedTo", "Block B"},
                                         {"note", ""}});
        // Creation shares its date with the restock and the last update with the issue, so the
        // item agrees with its own history.
        ctx.store.insert("inventory", QJsonObject{{"itemName", it.name},
                                                  {"category", it.category},
                                                  {"quantity", it.quantity},
                                                  {"minThreshold", it.threshold},
                                                  {"unit", it.unit},
                                                  {"unitCost", it.cost},
                                                  {"location", it.location},
                                                  {"supplier", it.supplier},
                                                  {"status", status},
                                                  {"movements", movements},
                                                  {"school", ctx.schoolId},
                                                  {"createdAt", ctx.stamp(-20 + i)},
                                                  {"updatedAt", ctx.stamp(10 + i)}});
    }
}

// Every unfinished payment has a checkout open at the payment provider, so that a test (or the demo's
// operator) can complete it and then verify the reference.
void seedProviderCharges(SeedContext &ctx)
{
    // Works on the same store as the rest of the seed.
    PaymentProvider provider(ctx.store);
    // Finds pending payments by reading them back from the store, which is why this has to run
    // after seedPayments. The provider takes whole hundredths of the currency unit, so 185000 is
    // passed as 18500000. The last argument is false because these charges are not yet paid.
    for (const QJsonObject &p : ctx.store.find("payments", [](const QJsonObject &d) {
             return d.value("status").toString() == QLatin1String("pending");
         }))
        provider.registerCharge(p.value("reference").toString(), ctx.schoolId, "school-fees",
                                qint64(p.value("amount").toDouble() * 100), false);
}

void seedSubscription(SeedContext &ctx)
{
    // The only record that follows the clock: the plan runs for a few months from the day the file is
    // seeded, so the demo school is always covered.
    const QString expires =
        QDateTime::currentDateTimeUtc().addDays(97).addSecs(5 * 3600).toString(Qt::ISODateWithMs);
    // The current state of the subscription is its own document, written directly and not derived
    // from the transactions below.
    ctx.store.insert("subscriptions", QJsonObject{{"school", ctx.schoolId},
                                                  {"subscriptionPlanPeriod", "Term"},
                                                  {"currentSubscriptionStatus", "successful"},
                                                  {"expiresAt", expires}});
    // Past and coming subscription payments as reference, period, status and day offset. The first
    // term has two rows, a failed attempt and a successful one a day later, so a period can't
    // serve as a unique key; the reference can.
    const QList<std::tuple<QString, QString, QString, int>> ledger = {
        {"SUB-T3-2425-0A41F7", "2024/2025 Third Term", "successful", -130},
        {"SUB-T1-2526-19C2D0", "2025/2026 First Term", "failed", -6},
        {"SUB-T1-2526-1B77E3", "2025/2026 First Term", "successful", -5},
        {"SUB-T2-2526-4E0A9C", "2025/2026 Second Term", "successful", 118},
        {"SUB-T3-2526-7D13B5", "2025/2026 Third Term", "pending", 230},
    };
    PaymentProvider provider(ctx.store);
    // Each row is written twice, as the school's transaction and as the provider's charge, tied
    // together by the reference. The two amounts are the same sum in different units, 45000 and
    // 45000 * 100 = 4500000, so they must be changed together. Failed and pending rows are both
    // registered as not paid.
    for (const auto &[reference, period, status, day] : ledger) {
        ctx.store.insert("subscriptionTransactions", QJsonObject{{"reference", reference},
                                                                 {"amount", 45000},
                                                                 {"subscriptionPeriod", period},
                                                                 {"planPeriod", "Term"},
                                                                 {"status", status},
                                                                 {"school", ctx.schoolId},
                                                                 {"createdAt", ctx.stamp(day, 11)},
                                                                 {"updatedAt", ctx.stamp(day, 11)}});
        provider.registerCharge(reference, ctx.schoolId, "subscription", 4500000,
                                status == QLatin1String("successful"));
    }
}

} // namespace

void seedFinance(SeedContext &ctx)
{
    // Lives only for this call: seedSchedules fills it and seedPayments reads it. Swapping those
    // two would leave the payments without fees to refer to.
    QHash<QString, QString> feeBySection;
    seedSchedules(ctx, feeBySection);
    seedPayments(ctx, feeBySection);
    seedExpenses(ctx);
    seedInventory(ctx);
    seedProviderCharges(ctx);
    seedSubscription(ctx);
}

} // namespace korvex::sandbox
