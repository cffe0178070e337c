/*
 * Makes and checks the material of an update run: minisign keys and signatures, packages,
 * hand-built archives and records of directory trees. Key making, signing, packaging and tree
 * copying go through one helper that runs an external program and turns its outcome into a bool,
 * while archives are written in-process with libzip. A key pair comes first, since signing needs
 * its secret key file and the key check reads its public one. Nothing is kept between calls, so
 * results live in the files and in the returned values.
 */
#include "ReleaseTools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

namespace korvex::test {

namespace {
// Standard error is merged into standard output, and the text is handed over before the outcome is
// judged, so a caller can read what a failing program printed.
bool run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // With its input closed, a program that asks a question reads end of file instead of waiting
    // out the two-minute limit.
    process.closeWriteChannel();
    const bool done = process.waitForFinished(120000);
    const QString text = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = text;
    // The wait also reports false when the program could not be started; an exit code means
    // something only after a normal exit.
    if (!done || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << text;
        return false;
    }
    return true;
}
} // namespace

KeyPair ReleaseTools::makeKeyPair(const QString &dir, const QString &name)
{
    KeyPair pair;
    pair.secretKeyFile = dir + u'/' + name + QStringLiteral(".key");
    pair.publicKeyFile = dir + u'/' + name + QStringLiteral(".pub");
    // -W makes a key without a password, so signing never prompts, and -f replaces an existing
    // pair. If the tool fails, both paths are still filled in but publicKey stays empty.
    if (run(QStringLiteral("minisign"),
            {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-f"), QStringLiteral("-p"), pair.publicKeyFile,
             QStringLiteral("-s"), pair.secretKeyFile}))
        pair.publicKey = base64OfFile(pair.publicKeyFile);
    return pair;
}

QString ReleaseTools::publicKeyProblem(const KeyPair &key)
{
    const QByteArray file = readFile(key.publicKeyFile);
    if (file.isEmpty())
        return QStringLiteral("no public key file");
    if (key.publicKey != QString::fromLatin1(file.toBase64()))
        return QStringLiteral("the configured text is not the Base64 of the file");
    const QList<QByteArray> lines = file.split('\n');
    const QByteArray prefix = "untrusted comment: minisign public key ";
    const QByteArray id = lines.value(0).mid(prefix.size());
    bool isHex = false;
    id.toULongLong(&isHex, 16);
    // Sixteen hexadecimal digits are the most a 64-bit id can need.
    if (!lines.value(0).startsWith(prefix) || id.isEmpty() || id.size() > 16 || !isHex)
        return QStringLiteral("first line: ") + QString::fromLatin1(lines.value(0));
    const QByteArray raw = QByteArray::fromBase64(lines.value(1));
    if (raw.size() != 42 || !raw.startsWith("Ed"))
        return QStringLiteral("key line: ") + QString::fromLatin1(lines.value(1));
    // The id is stored little-endian: bytes 01 02 00 00 00 00 00 00 read as 0x201 and print as
    // "201", without leading zeros, just as the first line has it.
    if (QByteArray::number(qFromLittleEndian<quint64>(raw.constData() + 2), 16).toUpper() != id.toUpper())
        return QStringLiteral("the key id of the first line is not the one in the key");
    return {};
}

bool ReleaseTools::package(const QStringList &arguments, QString *output)
{
    const QString script = qEnvironmentVariable("KORVEX_SOURCE_DIR") + QStringLiteral("/scripts/package");
    return run(QStringLiteral("bash"), QStringList{script} + arguments, output);
}

bool ReleaseTools::sign(const QString &file, const KeyPair &key, const QString &trustedComment,
                        const QString &signatureFile, bool legacy)
{
    QStringList arguments{QStringLiteral("-S"), QStringLiteral("-s"), key.secretKeyFile,    QStringLiteral("-m"), file,
                          QStringLiteral("-x"), signatureFile,        QStringLiteral("-t"), trustedComment};
    if (legacy)
        arguments.prepend(QStringLiteral("-l"));
    return run(QStringLiteral("minisign"), arguments);
}

bool ReleaseTools::writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ZipEntry &entry : entries) {
        // libzip copies nothing until zip_close, so the data must outlive the loop: give it a copy it frees.
        void *copy = ::malloc(size_t(std::max<qsizetype>(1, entry.data.size())));
        ::memcpy(copy, entry.data.constData(), size_t(entry.data.size()));
        zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(entry.data.size()), 1);
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns a source only once it has been added, so a refused one is freed
            // here. libzip refuses a name already present, so duplicate entries end in false.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        // Unix modes sit in the upper 16 bits of the attributes: 0100644 is 0x81A4 and becomes
        // 0x81A40000.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(entry.mode) << 16);
    }
    return zip_close(archive) == 0;
}

QByteArray ReleaseTools::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ReleaseTools::writeFile(const QString &path, const QByteArray &contents, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        return false;
    // Closing flushes the contents; the explicit chmod then makes the mode independent of the
    // umask.
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), executable ? 0755 : 0644) == 0;
}

QString ReleaseTools::base64OfFile(const QString &path)
{
    return QString::fromLatin1(readFile(path).toBase64());
}

bool ReleaseTools::copyTree(const QString &from, const QString &to)
{
    // -a keeps modes and links as they are; if the target directory already exists, the copy lands
    // inside it.
    return run(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
}

TreeSnapshot ReleaseTools::snapshot(const QString &dir)
{
    TreeSnapshot result;
    const QDir root(dir);
    // The System filter is what lists dangling links.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QString value = QString::number(st.st_mode & 07777, 8) + u' ';
        // Links are tested first, because isDir follows them and would report a link to a
        // directory as a directory.
        if (info.isSymLink()) {
            char target[4096];
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            value += QStringLiteral("link ") + QString::fromUtf8(target, n > 0 ? n : 0);
        } else if (info.isDir())
            value += QStringLiteral("dir");
        else
            value += QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex());
        // Relative keys let trees in different places compare equal; a directory with mode 0755 is
        // recorded as "755 dir".
        result.insert(root.relativeFilePath(path), value);
    }
    return result;
}

QStringList ReleaseTools::entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace korvex::test
