/*
 * Signs staff in, renews their tokens, changes passwords and returns the caller's profile. login
 * checks the password against the stored hash and hands out an access and a refresh token; refresh
 * trades a refresh token for a new pair, and the old one is revoked. The two routes registered as
 * public establish who the caller is by themselves, whereas updatePassword and the profile route
 * rely on the staff id already in the context.
 */
#include "Routes.h"

#include "StaffProfile.h"
#include "core/DocumentStore.h"
#include "core/Reply.h"
#include "core/Router.h"
#include "core/Secrets.h"
#include "core/Services.h"
#include "core/TokenStore.h"

#include <QJsonArray>

namespace korvex::sandbox {

namespace {
const QString kStaff = QStringLiteral("staff");
// Compared with QString::size, which counts UTF-16 units, so a character outside the basic plane
// counts as two.
constexpr int kMinPasswordLength = 8;

QJsonObject tokenPayload(const TokenStore::Pair &pair)
{
    return QJsonObject{{QStringLiteral("token"), pair.accessToken},
                       {QStringLiteral("refresh_token"), pair.refreshToken}};
}

HttpResponse login(Services &s, ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    // The address is trimmed and lower-cased, and the stored one is lower-cased for the
    // comparison, so letter case does not matter. The password is taken exactly as sent, spaces
    // included.
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty() || password.isEmpty())
        return reply::error(400, QStringLiteral("Email and password are required"));
    const QJsonObject staff = s.store.findOne(
        kStaff, [&](const QJsonObject &d) { return d.value(QStringLiteral("email")).toString().toLower() == email; });
    // One answer for an unknown address and a wrong password, so sign-in does not reveal who has an account.
    if (staff.isEmpty() || !secrets::verifyPassword(staff.value(QStringLiteral("passwordHash")).toString(), password))
        return reply::unauthorized(QStringLiteral("Invalid email or password"));
    // Tested only after the password has matched. Earlier, it would tell anyone who tries an
    // address that the account exists.
    if (staff.value(QStringLiteral("status")).toString() == QLatin1String("inactive"))
        return reply::unauthorized(QStringLiteral("This account has been deactivated"));

    const QJsonObject profile = staffProfile(s.store, staff);
    QJsonObject payload = tokenPayload(s.tokens.issue(staff.value(QStringLiteral("_id")).toString()));
    payload.insert(QStringLiteral("staffMember"), profile);
    // A record without the flag reads as false, so only accounts that carry it are asked to change
    // their password.
    payload.insert(QStringLiteral("passwordUpdateRequired"),
                   staff.value(QStringLiteral("passwordUpdateRequired")).toBool());
    payload.insert(QStringLiteral("expiresIn"), s.tokens.accessTtl());
    // Only schools that have set their own column count announce it at sign-in.
    const QJsonObject school = s.store.get(QStringLiteral("schools"), staff.value(QStringLiteral("school")).toString());
    if (school.contains(QStringLiteral("noOfCa")))
        payload.insert(QStringLiteral("noOfCa"), school.value(QStringLiteral("noOfCa")));
    return reply::data(payload, QStringLiteral("Login successful"));
}

HttpResponse refresh(Services &s, ApiContext &ctx)
{
    // The scheme must be written exactly "Bearer " and its seven characters are cut off. With
    // another scheme or no header the token stays empty.
    const QByteArray auth = ctx.request.header("Authorization").trimmed();
    const QString token = auth.startsWith("Bearer ") ? QString::fromLatin1(auth.mid(7).trimmed()) : QString();
    const QString staffId = s.tokens.resolve(token, TokenStore::Kind::Refresh);
    // The account must still exist, so a refresh token that outlives its staff record gets no new
    // pair.
    if (staffId.isEmpty() || !s.store.contains(kStaff, staffId))
        return reply::unauthorized(QStringLiteral("Invalid or expired refresh token"));
    // Each refresh token works once. The client has to keep the new one from this answer, as
    // sending the old one again is refused.
    s.tokens.revoke(token);
    QJsonObject payload = tokenPayload(s.tokens.issue(staffId));
    payload.insert(QStringLiteral("expiresIn"), s.tokens.accessTtl());
    return reply::data(payload, QStringLiteral("Token refreshed"));
}

HttpResponse updatePassword(Services &s, ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QString current = body.value(QStringLiteral("currentPassword")).toString();
    const QString next = body.value(QStringLiteral("newPassword")).toString();
    // Both fields are checked before answering. If both fail, the headline is the one for
    // currentPassword, which sorts first among the keys.
    QJsonObject errors;
    if (current.isEmpty())
        errors.insert(QStringLiteral("currentPassword"), QStringLiteral("Current password is required"));
    if (next.size() < kMinPasswordLength)
        errors.insert(QStringLiteral("newPassword"),
                      QStringLiteral("New password must be at least %1 characters").arg(kMinPasswordLength));
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    // The current password is verified even though the caller is already signed in, so holding an
    // access token is not enough to change it.
    QJsonObject staff = s.store.get(kStaff, ctx.staffId());
    if (!secrets::verifyPassword(staff.value(QStringLiteral("passwordHash")).toString(), current))
        return reply::error(400, QStringLiteral("Current password is incorrect"));
    if (next == current)
        return reply::invalid(QStringLiteral("New password must be different from the current password"));
    const QString hash = secrets::hashPassword(next);
    // An empty hash means hashing failed. Stopping here keeps the old password working, since
    // nothing has been written yet.
    if (hash.isEmpty())
        return reply::error(500, QStringLiteral("Could not update the password"));
    // The new hash, the cleared flag and the removal of seedPassword go to the store in one
    // update, so the record does not keep the seed value beside a changed password.
    staff.insert(QStringLiteral("passwordHash"), hash);
    staff.insert(QStringLiteral("passwordUpdateRequired"), false);
    staff.remove(QStringLiteral("seedPassword"));
    s.store.update(kStaff, staff);
    return reply::data(QJsonObject{{QStringLiteral("passwordUpdateRequired"), false}},
                       QStringLiteral("Password updated successfully"));
}

} // namespace

// The handlers hold the Services object by reference, so it must outlive the router.
void addAuthRoutes(Router &router, Services &s)
{
    router.add(
        "POST", "/staff/login", [&s](ApiContext &ctx) { return login(s, ctx); }, Access::Public);
    router.add(
        "GET", "/staff/refresh-access-token", [&s](ApiContext &ctx) { return refresh(s, ctx); }, Access::Public);
    router.add("PUT", "/staff/update-password", [&s](ApiContext &ctx) { return updatePassword(s, ctx); });
    // The same profile is sent under both data and staffMember, and a change to one key must keep
    // the other in step.
    router.add("GET", "/staff/me", [&s](ApiContext &ctx) {
        const QJsonObject profile = staffProfile(s.store, s.store.get(kStaff, ctx.staffId()));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Profile")},
                                                   {QStringLiteral("data"), profile},
                                                   {QStringLiteral("staffMember"), profile}});
    });
}

} // namespace korvex::sandbox
