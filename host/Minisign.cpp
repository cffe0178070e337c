/*
 * Reads minisign public keys and signatures from Base64 text and checks them with libsodium
 * against a file or a byte array. A caller parses the key and the signature first and hands both
 * to one of the verify functions. Those compare the key ids and check the global signature over
 * the trusted comment; the two package checks then go on to the signature over the contents.
 * Results travel as error strings, where empty means success, and apart from the one-time
 * libsodium start nothing is kept between calls.
 */
#include "host/Minisign.h"

#include <QFile>
#include <QList>

#include <sodium.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace korvex {

namespace {

constexpr int kSignatureBytes = 64;
constexpr int kPublicKeyBytes = 32;
constexpr int kHashBytes = 64;
constexpr qsizetype kMaxFileTextBytes = 16 * 1024; // a signature file is four short lines
const QByteArray kUntrustedPrefix = "untrusted comment: ";
const QByteArray kTrustedPrefix = "trusted comment: ";

bool ensureSodium()
{
    // sodium_init() answers 0 the first time, 1 when it was already done and -1 on failure, so 0
    // and up count as ready. The static local runs it once, even when several threads arrive
    // together, and the outcome holds for the rest of the run.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Strict Base64: a single stray character is a refusal, not something to skip over.
bool decodeBase64(const QByteArray &text, QByteArray &out)
{
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    // Assigned only after the whole text has decoded, so a refusal leaves the caller's bytes as
    // they were.
    out = *result;
    return true;
}

// The lines of a key or signature file; a CR before the LF (a file saved on another system) is
// not part of the line, and a final newline does not make an extra line.
QList<QByteArray> fileLines(const QByteArray &text)
{
    // For example "a\r\nb\n" splits into "a\r", "b" and an empty piece, and comes back as "a" and
    // "b".
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Trailing empty lines go, but a blank line between others stays and counts towards the line
    // totals the parsers check.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Unwraps the outer Base64 layer, which holds a whole key or signature file. The key and signature
// lines inside are Base64 once more and are decoded by the parsers.
QString decodeFileText(const QString &base64Text, QByteArray &text, const QString &what)
{
    // toLatin1() turns characters outside Latin-1 into question marks, which are not Base64, so
    // the strict decode refuses them.
    const QByteArray outer = base64Text.trimmed().toLatin1();
    if (outer.isEmpty())
        return u"The %1 is empty."_s.arg(what);
    // Measured on the encoded text, before decoding: 2 * 16384 allows 32768 characters, which
    // decode to at most 24576 bytes.
    if (outer.size() > kMaxFileTextBytes * 2)
        return u"The %1 is too long."_s.arg(what);
    if (!decodeBase64(outer, text) || text.isEmpty())
        return u"The %1 is not valid Base64 text."_s.arg(what);
    return {};
}

// No length is passed for the signature or the key, so they must be 64 and 32 bytes; the two
// parsers check exactly those sizes.
bool verifyDetached(const QByteArray &signature, const QByteArray &message, const QByteArray &key)
{
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(key.constData())) == 0;
}

// A different id gets its own message, so a package signed with another key is not reported as a
// damaged one.
QString checkKeyId(const Minisign::PublicKey &key, const Minisign::Signature &signature)
{
    if (key.keyId != signature.keyId) {
        return u"The update was signed with a different key (key id %1, expected %2)."_s.arg(
            Minisign::keyIdText(signature.keyId), Minisign::keyIdText(key.keyId));
    }
    return {};
}

QString hashFile(const QString &path, QByteArray &digest)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"Could not read the update package: %1"_s.arg(file.errorString());
    crypto_generichash_state state;
    // No key and a 64-byte result make this plain BLAKE2b-512. hashData must use the same
    // settings, or the same contents would verify as a file and fail as a byte array.
    crypto_generichash_init(&state, nullptr, 0, kHashBytes);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return u"Could not read the update package: %1"_s.arg(file.errorString());
        if (n == 0)
            break;
        // Only the n bytes just read are hashed, since the rest of the buffer may still hold an
        // earlier chunk.
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(chunk.constData()),
                                  static_cast<unsigned long long>(n));
    }
    digest.resize(kHashBytes);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(digest.data()), kHashBytes);
    return {};
}

QByteArray hashData(const QByteArray &data)
{
    QByteArray digest(kHashBytes, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(digest.data()), kHashBytes,
                       reinterpret_cast<const unsigned char *>(data.constData()),
                       static_cast<unsigned long long>(data.size()), nullptr, 0);
    return digest;
}

} // namespace

QString Minisign::keyIdText(const QByteArray &keyId)
{
    // The tool prints the id as a 64-bit number in hexadecimal, without leading zeros.
    QByteArray reversed = keyId;
    // The id is stored least significant byte first. Bytes 01 02 00 00 00 00 00 00 become
    // 0000000000000201 and print as 201.
    std::reverse(reversed.begin(), reversed.end());
    QString text = QString::fromLatin1(reversed.toHex().toUpper());
    while (text.size() > 1 && text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    return text;
}

QString Minisign::parsePublicKey(const QString &base64Text, PublicKey &out)
{
    QByteArray text;
    if (QString error = decodeFileText(base64Text, text, u"update public key"_s); !error.isEmpty())
        return error;
    QList<QByteArray> lines = fileLines(text);
    // The comment line is optional: a text with just the key line is accepted too.
    if (!lines.isEmpty() && lines.first().startsWith(kUntrustedPrefix))
        lines.removeFirst();
    QByteArray raw;
    // The key line holds 2 + 8 + 32 = 42 bytes: algorithm, key id, key. With the length settled
    // here, the cuts below yield full fields.
    if (lines.size() != 1 || !decodeBase64(lines.first().trimmed(), raw) ||
        raw.size() != 2 + kKeyIdBytes + kPublicKeyBytes)
        return u"The update public key is not a minisign public key."_s;
    if (!raw.startsWith("Ed"))
        return u"The update public key uses an unsupported algorithm."_s;
    out.keyId = raw.mid(2, kKeyIdBytes);
    out.key = raw.mid(2 + kKeyIdBytes);
    return {};
}

QString Minisign::parseSignature(const QString &base64Text, Signature &out)
{
    QByteArray text;
    if (QString error = decodeFileText(base64Text, text, u"update signature"_s); !error.isEmpty())
        return error;
    const QList<QByteArray> lines = fileLines(text);
    const QString malformed = u"The update signature is not a minisign signature."_s;
    if (lines.size() != 4 || !lines[0].startsWith(kUntrustedPrefix) || !lines[2].startsWith(kTrustedPrefix))
        return malformed;
    QByteArray raw;
    // 2 + 8 + 64 = 74 bytes: algorithm, key id and the signature over the package.
    if (!decodeBase64(lines[1].trimmed(), raw) || raw.size() != 2 + kKeyIdBytes + kSignatureBytes)
        return malformed;
    QByteArray global;
    if (!decodeBase64(lines[3].trimmed(), global) || global.size() != kSignatureBytes)
        return malformed;
    const QByteArray algorithm = raw.left(2);
    if (algorithm != "ED" && algorithm != "Ed")
        return u"The update signature uses an unsupported algorithm."_s;
    out.prehashed = algorithm == "ED";
    out.keyId = raw.mid(2, kKeyIdBytes);
    out.signature = raw.mid(2 + kKeyIdBytes);
    // Not trimmed, because the global signature covers these exact bytes: one lost trailing space
    // would make it fail.
    out.trustedComment = lines[2].mid(kTrustedPrefix.size());
    out.globalSignature = global;
    return {};
}

QString Minisign::verifyTrustedComment(const PublicKey &key, const Signature &signature)
{
    if (!ensureSodium())
        return u"The signature library could not be initialised."_s;
    if (QString error = checkKeyId(key, signature); !error.isEmpty())
        return error;
    // The signed message is the 64 signature bytes followed directly by the comment. That ties the
    // comment to this one package signature, so a comment copied from another release fails here.
    if (!verifyDetached(signature.globalSignature, signature.signature + signature.trustedComment, key.key))
        return u"The trusted comment of the update signature does not verify."_s;
    return {};
}

QString Minisign::verifyFile(const PublicKey &key, const Signature &signature, const QString &path)
{
    // Comes first also because it initialises libsodium, which the hashing and the check below
    // rely on.
    if (QString error = verifyTrustedComment(key, signature); !error.isEmpty())
        return error;
    QByteArray message;
    if (signature.prehashed) {
        if (QString error = hashFile(path, message); !error.isEmpty())
            return error;
    } else {
        // An "Ed" signature covers the contents themselves and the check takes them as one buffer,
        // so the whole file is loaded into memory.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return u"Could not read the update package: %1"_s.arg(file.errorString());
        message = file.readAll();
    }
    if (!verifyDetached(signature.signature, message, key.key))
        return u"The signature of the update package does not verify."_s;
    return {};
}

QString Minisign::verifyData(const PublicKey &key, const Signature &signature, const QByteArray &data)
{
    if (QString error = verifyTrustedComment(key, signature); !error.isEmpty())
        return error;
    const QByteArray message = signature.prehashed ? hashData(data) : data;
    if (!verifyDetached(signature.signature, message, key.key))
        return u"The signature of the update package does not verify."_s;
    return {};
}

} // namespace korvex
