/*
 * Issues, checks and revokes sign-in tokens, kept as documents in the store. issue() clears the
 * member's expired tokens and then creates an access and a refresh token through issueOne(). Each
 * is filed under its digest, so resolve() and revoke() hash the token they are given and go
 * straight to the record.
 */
#include "TokenStore.h"

#include "DocumentStore.h"
#include "Secrets.h"

#include <QDateTime>

namespace korvex::sandbox {

namespace {
const QString kTokens = QStringLiteral("tokens");

QString kindName(TokenStore::Kind k)
{
    return k == TokenStore::Kind::Access ? QStringLiteral("access") : QStringLiteral("refresh");
}
} // namespace

TokenStore::TokenStore(DocumentStore &store, int accessTtlSeconds, int refreshTtlSeconds)
    : m_store(store), m_accessTtl(accessTtlSeconds), m_refreshTtl(refreshTtlSeconds)
{
}

QString TokenStore::issueOne(const QString &staffId, Kind kind, int ttl)
{
    // Only the digest is stored, so the token itself can be handed out here and not read back
    // later.
    const QString token = secrets::randomToken();
    // Widened before multiplying: 2,592,000 seconds is 2,592,000,000 ms, too large for a 32-bit
    // int.
    const qint64 expires = QDateTime::currentMSecsSinceEpoch() + qint64(ttl) * 1000;
    m_store.insert(kTokens, QJsonObject{{QStringLiteral("_id"), secrets::digest(token)},
                                        {QStringLiteral("staffId"), staffId},
                                        {QStringLiteral("kind"), kindName(kind)},
                                        {QStringLiteral("expiresAt"), double(expires)}});
    return token;
}

TokenStore::Pair TokenStore::issue(const QString &staffId)
{
    // Forget this member's expired tokens so the file does not grow with every sign-in.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto stale = m_store.find(kTokens, [&](const QJsonObject &t) {
        return t.value(QStringLiteral("staffId")).toString() == staffId &&
               qint64(t.value(QStringLiteral("expiresAt")).toDouble()) <= now;
    });
    // find() returned copies, so removing records does not disturb this loop.
    for (const QJsonObject &t : stale)
        m_store.remove(kTokens, t.value(QStringLiteral("_id")).toString());
    return {issueOne(staffId, Kind::Access, m_accessTtl), issueOne(staffId, Kind::Refresh, m_refreshTtl)};
}

QString TokenStore::resolve(const QString &token, Kind kind) const
{
    if (token.isEmpty())
        return {};
    const QJsonObject t = m_store.get(kTokens, secrets::digest(token));
    // A token counts only for its own kind, so a refresh token does not resolve as an access
    // token.
    if (t.isEmpty() || t.value(QStringLiteral("kind")).toString() != kindName(kind))
        return {};
    // A token is already expired in the very millisecond of expiresAt, the same test issue() uses.
    if (qint64(t.value(QStringLiteral("expiresAt")).toDouble()) <= QDateTime::currentMSecsSinceEpoch())
        return {};
    return t.value(QStringLiteral("staffId")).toString();
}

void TokenStore::revoke(const QString &token)
{
    // An unknown token matches no record, so revoking it changes nothing.
    m_store.remove(kTokens, secrets::digest(token));
}

void TokenStore::revokeAllFor(const QString &staffId)
{
    // Matches on the member alone, so access and refresh tokens both go.
    const auto mine = m_store.find(
        kTokens, [&](const QJsonObject &t) { return t.value(QStringLiteral("staffId")).toString() == staffId; });
    for (const QJsonObject &t : mine)
        m_store.remove(kTokens, t.value(QStringLiteral("_id")).toString());
}

} // namespace korvex::sandbox
