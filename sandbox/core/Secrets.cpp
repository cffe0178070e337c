/*
 * Wraps libsodium for password hashes, random tokens and digests; init() has to succeed before the
 * other functions are used.
 */
#include "Secrets.h"

#include <QByteArray>

#include <sodium.h>

namespace korvex::sandbox::secrets {

bool init()
{
    // sodium_init() returns 1 when it has already run, so repeated calls also report success.
    return sodium_init() >= 0;
}

QString hashPassword(const QString &password)
{
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The resulting text carries its own salt and cost settings, which is why verifyPassword()
    // needs only the hash and the password.
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    if (hash.isEmpty())
        return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

QString randomToken(int bytes)
{
    QByteArray buf(bytes, Qt::Uninitialized);
    randombytes_buf(buf.data(), size_t(buf.size()));
    // Two hex digits per byte: 32 bytes give 64 characters.
    return QString::fromLatin1(buf.toHex());
}

QString digest(const QString &text)
{
    const QByteArray in = text.toUtf8();
    unsigned char out[crypto_generichash_BYTES];
    // No key or salt goes in, so equal text gives an equal digest and can be looked up by it.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(in.constData()), quint64(in.size()),
                       nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

} // namespace korvex::sandbox::secrets
