#pragma once

#include <QString>

namespace korvex::sandbox {

class DocumentStore;

// Bearer tokens, kept in the store only as digests so that a copy of the data file signs nobody in.
class TokenStore {
public:
    enum class Kind { Access, Refresh };
    struct Pair {
        QString accessToken;
        QString refreshToken;
    };

    TokenStore(DocumentStore &store, int accessTtlSeconds, int refreshTtlSeconds = 30 * 24 * 3600);

    Pair issue(const QString &staffId);
    // The staff id a live token of that kind belongs to; empty when unknown or expired.
    QString resolve(const QString &token, Kind kind) const;
    void revoke(const QString &token);
    void revokeAllFor(const QString &staffId);
    int accessTtl() const { return m_accessTtl; }

private:
    QString issueOne(const QString &staffId, Kind kind, int ttl);

    DocumentStore &m_store;
    int m_accessTtl;
    int m_refreshTtl;
};

} // namespace korvex::sandbox
