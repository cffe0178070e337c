// The school's own profile, logo, features and settlement accounts, and a staff member's picture.
#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "core/DocumentStore.h"
#include "core/Reply.h"
#include "core/Router.h"
#include "core/Services.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace korvex::sandbox {

namespace {

// The feature codes a school may switch on, in the order the settings screen lists them.
const QStringList kFeatureCodes = {"COMPLAIN_MANAGEMENT",        "EMAIL_NOTIFICATION",  "EXPENSE_TRACKING",
                                   "FORM_MASTER_MANAGEMENT",     "RESULT_MANAGEMENT",   "SCHOOL_FEES_PAYMENT",
                                   "SUBJECT_TEACHER_MANAGEMENT", "TIMETABLE_GENERATION"};

// The CBN codes of the banks this service settles to.
const QSet<QString> kBankCodes = {"044", "023", "050", "070", "011", "214", "00103", "058", "030", "301", "082",
                                  "076", "101", "221", "068", "232", "100", "102",   "032", "033", "215", "035",
                                  "057", "303", "302", "105", "106", "107", "559",   "502", "501"};

// The school profile fields a head of school may change, and their limits.
struct ProfileField {
    const char *key;
    int maxLength;
};
// This table is what makes a field writable: updateSchool copies only the keys listed here, so any
// other key in the body except features is ignored. Lengths are counted after trimming, in QString
// units.
constexpr ProfileField kProfileFields[] = {
    {"schoolName", 150}, {"address", 300}, {"phoneNumber", 30}, {"email", 150},
    {"motto", 200},      {"state", 60},    {"lga", 80},         {"subscriptionPlanPeriod", 30}};

// An address a picture may be shown from: absolute http(s) only, so no script or file address is stored.
bool isPictureAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty() && text.size() <= 2000;
}

HttpResponse directorSchool(ApiContext &ctx)
{
    // The defaults below are filled into this local copy and go out in the answer only; the stored
    // record is left as it was.
    QJsonObject school = ctx.store.get("schools", ctx.schoolId());
    if (school.isEmpty())
        return reply::notFound("School");
    // A school that never chose its features has them all.
    if (!school.value("features").isArray())
        school.insert("features", QJsonArray::fromStringList(kFeatureCodes));
    // The test is for a missing key, not a blank one. updateSchool can store an empty period, and
    // that is shown as empty instead of becoming Term.
    if (!school.contains("subscriptionPlanPeriod"))
        school.insert("subscriptionPlanPeriod", "Term");
    return HttpResponse::json(200, QJsonObject{{"message", "School profile"}, {"data", school}, {"school", school}});
}

HttpResponse updateSchool(ApiContext &ctx)
{
    // Nothing is written until the single update at the end. Every edit goes into the local copy
    // of the school, so a refusal at any step leaves the stored record untouched.
    if (!ctx.body.isObject())
        return reply::invalid("Send the school profile as a JSON object");
    const QJsonObject body = ctx.bodyObject();
    QJsonObject school = ctx.store.get("schools", ctx.schoolId());
    if (school.isEmpty())
        return reply::notFound("School");
    // The name must come with every update, even one that changes only the motto, because the body
    // is checked here and not the stored record.
    if (trimmed(body, "schoolName").isEmpty())
        return reply::invalid("School name is required", QJsonObject{{"schoolName", "School name is required"}});
    for (const ProfileField &f : kProfileFields) {
        const QString key = QString::fromLatin1(f.key);
        // A key that was not sent keeps its stored value, so a partial profile does not blank the
        // rest.
        if (!body.contains(key))
            continue;
        const QJsonValue v = body.value(key);
        // Null is let through as a way to clear a field: toString() turns it into empty text,
        // which is what gets stored.
        if (!v.isString() && !v.isNull())
            return reply::invalid(key + QStringLiteral(" must be text"));
        const QString text = v.toString().trimmed();
        if (text.size() > f.maxLength)
            return reply::invalid(key + QStringLiteral(" is too long (at most %1 characters)").arg(f.maxLength));
        school.insert(key, text);
    }
    const QString email = school.value("email").toString();
    static const QRegularExpression emailShape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (body.contains("email") && !email.isEmpty() && !emailShape.match(email).hasMatch())
        return reply::invalid("Enter a valid e-mail address", QJsonObject{{"email", "Enter a valid e-mail address"}});
    if (body.contains("features")) {
        if (!body.value("features").isArray())
            return reply::invalid("features must be a list of feature codes");
        // Repeated codes collapse to one and the order sent is kept. An empty list is stored as an
        // empty array, which directorSchool takes as a choice of no features and does not replace
        // with the full list.
        QStringList chosen;
        for (const QJsonValue &code : body.value("features").toArray()) {
            // A code that is not text becomes an empty string here, which is not in the list, so
            // it is refused too.
            if (!kFeatureCodes.contains(code.toString()))
                return reply::invalid(QStringLiteral("Unknown feature %1")
                                          .arg(code.isString() ? code.toString() : QStringLiteral("(not a code)")));
            if (!chosen.contains(code.toString()))
                chosen.append(code.toString());
        }
        school.insert("features", QJsonArray::fromStringList(chosen));
    }
    school.insert("updatedAt", DocumentStore::nowIso());
    ctx.store.update("schools", school);
    return reply::data(school, "School information updated successfully");
}

HttpResponse updateLogo(ApiContext &ctx)
{
    const QString logo = trimmed(ctx.bodyObject(), "logo");
    if (!isPictureAddress(logo))
        return reply::invalid("Logo must be the http(s) address of an uploaded picture",
                              QJsonObject{{"logo", "Logo must be the http(s) address of an uploaded picture"}});
    QJsonObject school = ctx.store.get("schools", ctx.schoolId());
    if (school.isEmpty())
        return reply::notFound("School");
    // The address has passed isPictureAddress by now, and the text stored is the same trimmed text
    // that was checked.
    school.insert("logo", logo);
    school.insert("updatedAt", DocumentStore::nowIso());
    ctx.store.update("schools", school);
    return reply::data(QJsonObject{{"logo", logo}}, "School logo updated successfully");
}

HttpResponse uploadProfilePicture(ApiContext &ctx)
{
    const QString image = trimmed(ctx.bodyObject(), "image");
    if (!isPictureAddress(image))
        return reply::invalid("Image must be the http(s) address of an uploaded picture",
                              QJsonObject{{"image", "Image must be the http(s) address of an uploaded picture"}});
    // The record is picked by the caller's own id, not by anything in the body, so a member can
    // change only their own picture.
    QJsonObject staff = ctx.store.get("staff", ctx.staffId());
    staff.insert("image", image);
    staff.insert("updatedAt", DocumentStore::nowIso());
    ctx.store.update("staff", staff);
    return reply::data(QJsonObject{{"image", image}}, "Profile picture updated successfully");
}

// The account is taken by value, so removing the two internal keys alters only the copy that is
// sent out.
QJsonObject bankView(QJsonObject account)
{
    account.remove("school");
    account.remove("createdBy");
    return account;
}

HttpResponse listBankDetails(ApiContext &ctx)
{
    QJsonArray out;
    for (const QJsonObject &a : ownRecords(ctx, "bankDetails"))
        out.append(bankView(a));
    return reply::data(out, "Bank details");
}

HttpResponse addBankDetails(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QString bankName = trimmed(body, "bankName");
    const QString accountNumber = trimmed(body, "accountNumber");
    const QString accountName = trimmed(body, "accountName");
    const QString bankCode = trimmed(body, "bankCode");
    // Problems are gathered by field instead of stopping at the first, so a form can mark all of
    // its wrong inputs at once.
    QJsonObject errors;
    if (bankName.isEmpty())
        errors.insert("bankName", "Bank name is required");
    // The number stays text throughout, so leading zeros survive: 0123456789 is accepted and
    // stored with its zero.
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    if (!tenDigits.match(accountNumber).hasMatch())
        errors.insert("accountNumber", "Account number must be exactly 10 digits");
    if (accountName.isEmpty())
        errors.insert("accountName", "Account name is required");
    else if (accountName.size() > 120)
        errors.insert("accountName", "Account name is too long");
    // Codes are compared as text, so 044 is known and 44 is not.
    if (!kBankCodes.contains(bankCode))
        errors.insert("bankCode", "Unknown bank code");
    // Leaving autoSettlement out is allowed and is saved as true further down. An explicit null is
    // refused, since it is not a boolean.
    if (body.contains("autoSettlement") && !body.value("autoSettlement").isBool())
        errors.insert("autoSettlement", "autoSettlement must be true or false");
    // QJsonObject keeps its keys sorted, so the headline message is that of the alphabetically
    // first field, not the first one checked. With a blank bankName and a short accountNumber, the
    // message is about the account number.
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    // An account is a duplicate only when number and bank code both match, so the same ten digits
    // at another bank can still be registered.
    const bool taken =
        !ownRecords(ctx, "bankDetails", [&](const QJsonObject &a) {
             return a.value("accountNumber").toString() == accountNumber && a.value("bankCode").toString() == bankCode;
         }).isEmpty();
    if (taken)
        return reply::conflict("This account is already registered");
    const QJsonObject saved =
        ctx.store.insert("bankDetails", stamped(ctx, {{"bankName", bankName},
                                                      {"bankCode", bankCode},
                                                      {"accountNumber", accountNumber},
                                                      {"accountName", accountName},
                                                      {"autoSettlement", body.value("autoSettlement").toBool(true)}}));
    return reply::created(bankView(saved), "Bank details saved successfully");
}

} // namespace

void addSettingsRoutes(Router &router, Services &)
{
    router.add("GET", "/schools/director/school", roles::of(roles::Action::ReadSchoolProfile), directorSchool);
    router.add("PUT", "/schools/update-by-director", roles::of(roles::Action::EditSchoolSettings), updateSchool);
    router.add("PUT", "/schools/update-logo", roles::of(roles::Action::EditSchoolSettings), updateLogo);
    // This route names no role group; its handler writes only to the record of the calling staff
    // member.
    router.add("PUT", "/staff/upload-profile", uploadProfilePicture);
    router.add("GET", "/school-bank-details", roles::of(roles::Action::ManageBankDetails), listBankDetails);
    router.add("POST", "/school-bank-details", roles::of(roles::Action::ManageBankDetails), addBankDetails);
}

} // namespace korvex::sandbox
