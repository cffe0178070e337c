#pragma once

#include <QByteArray>
#include <QString>

namespace korvex {

// Signatures in the minisign format (Ed25519, through libsodium), as the minisign tool writes them.
// Every operation answers an error text, empty on success, so a refusal always says why.
class Minisign {
public:
    static constexpr int kKeyIdBytes = 8;

    struct PublicKey {
        QByteArray keyId; // 8 bytes, as stored in the key file
        QByteArray key;   // 32 bytes of Ed25519 public key
    };

    struct Signature {
        bool prehashed = false; // "ED": signed over BLAKE2b-512 of the file; "Ed": over the file itself
        QByteArray keyId;
        QByteArray signature;       // 64 bytes
        QByteArray trustedComment;  // the text after "trusted comment: ", as signed
        QByteArray globalSignature; // 64 bytes, over signature || trustedComment
    };

    // `base64Text` is the Base64 text of a whole public-key file (its untrusted comment line, then
    // the key line).
    static QString parsePublicKey(const QString &base64Text, PublicKey &out);
    // `base64Text` is the Base64 text of a whole signature file (four lines).
    static QString parseSignature(const QString &base64Text, Signature &out);

    // The key id and the global signature: the trusted comment may be believed only after this.
    static QString verifyTrustedComment(const PublicKey &key, const Signature &signature);
    // The key id, the global signature and the signature over the file's contents.
    static QString verifyFile(const PublicKey &key, const Signature &signature, const QString &path);
    static QString verifyData(const PublicKey &key, const Signature &signature, const QByteArray &data);

    // The key id as minisign prints it (16 upper-case hex digits, most significant byte first).
    static QString keyIdText(const QByteArray &keyId);
};

} // namespace korvex
