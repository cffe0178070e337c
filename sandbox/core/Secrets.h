#pragma once

#include <QString>

namespace korvex::sandbox::secrets {

bool init();                                   // libsodium; false when it cannot start
QString hashPassword(const QString &password); // crypto_pwhash_str text; empty on failure
bool verifyPassword(const QString &hash, const QString &password);
QString randomToken(int bytes = 32); // hex
QString digest(const QString &text); // hex of a keyless BLAKE2b, for storing tokens by their hash

} // namespace korvex::sandbox::secrets
