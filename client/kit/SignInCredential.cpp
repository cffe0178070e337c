/*
 * Turns a service response into sign-in credentials. When the body has a credentials array, its
 * entries are read one by one and those without a temporary password are dropped. Otherwise a
 * temporary password on the body itself yields one credential, with the name and login taken from
 * the nested person record and the caller's fallback filling the gaps.
 */
#include "SignInCredential.h"

#include "data/Json.h"

#include <QJsonArray>
#include <QStringList>

namespace korvex {

namespace {

// The text of the first truthy member among `names`, else empty (a JavaScript `a || b || ''` chain).
QString firstText(const QJsonValue &record, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QJsonValue v = json::member(record, QString::fromLatin1(name));
        if (json::truthy(v))
            return json::toText(v);
    }
    return {};
}

SignInCredential fromEntry(const QJsonValue &entry)
{
    SignInCredential c;
    c.name = firstText(entry, {"name"});
    // The order is the preference: an empty registrationNumber with a staffId of T12 gives T12,
    // even when an email is present.
    c.login = firstText(entry, {"registrationNumber", "staffId", "email"});
    c.temporaryPassword = firstText(entry, {"temporaryPassword"});
    c.emailSent = json::truthy(json::member(entry, QStringLiteral("emailSent")));
    return c;
}

SignInCredential fromPerson(const QJsonValue &body, const CredentialFallback &fallback)
{
    // The staff record wins over the student one. With neither, the empty object makes the lookups
    // below come back empty, so the fallback supplies name and login.
    QJsonValue person = json::member(body, QStringLiteral("staff"));
    if (!json::truthy(person))
        person = json::member(body, QStringLiteral("student"));
    if (!json::truthy(person))
        person = QJsonObject();

    // Empty parts are left out, so Ada, no middle name and Obi become "Ada Obi" with a single
    // space.
    QStringList parts;
    for (const QString &part : {firstText(person, {"firstName"}), firstText(person, {"middleName", "otherName"}),
                                firstText(person, {"surname", "lastName"})}) {
        if (!part.isEmpty())
            parts << part;
    }
    SignInCredential c;
    c.name = parts.isEmpty() ? fallback.name : parts.join(QLatin1Char(' '));
    // Unlike in fromEntry, the e-mail is preferred to the staff ID.
    c.login = firstText(person, {"registrationNumber", "email", "staffId"});
    if (c.login.isEmpty())
        c.login = fallback.login;
    // The password and the emailSent flag are read from the body, not from the person record.
    c.temporaryPassword = firstText(body, {"temporaryPassword"});
    c.emailSent = json::truthy(json::member(body, QStringLiteral("emailSent")));
    return c;
}

} // namespace

QList<SignInCredential> extractCredentials(const QJsonValue &body, const CredentialFallback &fallback)
{
    QList<SignInCredential> result;
    if (!json::truthy(body))
        return result;
    const QJsonValue list = json::member(body, QStringLiteral("credentials"));
    if (list.isArray()) {
        for (const QJsonValue &entry : list.toArray()) {
            SignInCredential c = fromEntry(entry);
            if (!c.temporaryPassword.isEmpty())
                result << c;
        }
        // Returns even when no entry qualified: an array, empty or not, rules out the
        // single-person form below.
        return result;
    }
    if (json::truthy(json::member(body, QStringLiteral("temporaryPassword"))))
        result << fromPerson(body, fallback);
    return result;
}

} // namespace korvex
