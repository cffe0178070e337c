#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvex::test {

// One entry of a hand-made archive; mode holds the file type and permission bits (S_IFLNK for a
// link, whose data is its target).
struct ZipEntry {
    QString name;
    QByteArray data;
    unsigned mode = 0100644;
};

// A throwaway minisign key pair made by the real minisign tool.
struct KeyPair {
    QString secretKeyFile;
    QString publicKeyFile;
    QString publicKey; // Base64 text of the whole public-key file, as the application is configured
};

// What a tree holds, path by path (kind, permission bits, contents or link target), so a test can
// say that an installed copy is exactly as it was.
using TreeSnapshot = QHash<QString, QString>;

class ReleaseTools {
public:
    static KeyPair makeKeyPair(const QString &dir, const QString &name);
    // What is wrong with the pair's public key as the tool writes it: the Base64 text of the whole file,
    // whose first line names the key id in hexadecimal (printed without leading zeros, so the text is
    // not always the same length) and whose second line is "Ed", the 8-byte id and the 32-byte key.
    // Empty when nothing is.
    static QString publicKeyProblem(const KeyPair &key);
    // Runs scripts/package with these arguments; answers its combined output, empty string on failure.
    static bool package(const QStringList &arguments, QString *output = nullptr);
    // Signs `file` with minisign into `file + suffix`; legacy signs without prehashing.
    static bool sign(const QString &file, const KeyPair &key, const QString &trustedComment,
                     const QString &signatureFile, bool legacy = false);

    // Writes an archive exactly as given, names and modes unchecked, as a hostile packager could.
    static bool writeZip(const QString &path, const QList<ZipEntry> &entries);

    static QByteArray readFile(const QString &path);
    static bool writeFile(const QString &path, const QByteArray &contents, bool executable = false);
    static QString base64OfFile(const QString &path);
    static bool copyTree(const QString &from, const QString &to);
    static TreeSnapshot snapshot(const QString &dir);
    // The names directly inside `dir`, dotted ones included.
    static QStringList entries(const QString &dir);
};

} // namespace korvex::test
