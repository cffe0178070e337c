#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

namespace korvex {

// One person's temporary sign-in details, as the service hands them out after creating or resetting
// student and staff accounts.
struct SignInCredential {
    QString name;              // display name, may be empty
    QString login;             // registration number, staff ID or e-mail; may be empty
    QString temporaryPassword; // never empty
    bool emailSent = false;

    bool operator==(const SignInCredential &) const = default;
};

// Who the answer is about when the service's answer does not say (a password reset of a known person).
struct CredentialFallback {
    QString name;
    QString login;
};

// The credentials in a response body or payload: the entries of a `credentials` list that carry a
// temporary password, or the one person of a body with `temporaryPassword`; otherwise none.
QList<SignInCredential> extractCredentials(const QJsonValue &body, const CredentialFallback &fallback = {});

} // namespace korvex
