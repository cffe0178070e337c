/*
 * Unpacks an update archive into a new folder, flushes a folder tree to disk and exchanges it with
 * the installed copy. Unpacking first reads and checks the whole entry list, so a bad name, a
 * duplicate or a path below a link is refused before anything is created. It then writes folders
 * and files, next the links, and last the folder permissions, with one writer counting the
 * unpacked bytes across the package. Failures come back as an error text, empty on success, except
 * for the single-folder sync, which answers a bool. A failed unpack leaves what it had already
 * written in the target folder.
 */
#include "host/UpdateInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace korvex {

namespace {

// A link target is read into memory whole, so it has its own cap besides the package-wide one:
// 4096 bytes pass, 4097 fail.
constexpr qint64 kMaxLinkTargetBytes = 4096;

enum class EntryKind { Directory, File, Link };

// One checked archive entry. The index reopens its data later; the permissions are filled in for
// links too, but only files and folders have them applied.
struct Entry {
    zip_uint64_t index = 0;
    QStringList parts; // the path inside the tree, one name per component
    EntryKind kind = EntryKind::File;
    mode_t permissions = 0;
};

QString joined(const QStringList &parts)
{
    return parts.join(u'/');
}

// Reads errno, so it must run before any other call that could change it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A name is relative and made only of ordinary components, so it can only land inside the tree.
QString parseName(const QString &name, QStringList &parts, bool &isDirectory)
{
    const QString refused = u"The update package holds an unsafe path: %1"_s.arg(name);
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\'))
        return refused;
    // A trailing slash marks a folder and leaves an empty last component: "bin/" splits into "bin"
    // and "", and the "" is dropped. An empty component anywhere else, as in "a//b", is refused
    // below.
    isDirectory = name.endsWith(u'/');
    parts = name.split(u'/');
    if (isDirectory)
        parts.removeLast();
    if (parts.isEmpty())
        return refused;
    for (const QString &part : parts) {
        if (part.isEmpty() || part == u"."_s || part == u".."_s)
            return refused;
    }
    return {};
}

// A link may climb only through the real directories above it (entries never sit below a link) and
// then descend by ordinary names, so wherever it resolves stays inside the tree.
bool linkStaysInside(const QStringList &linkParts, const QString &target)
{
    if (target.isEmpty() || target.startsWith(u'/') || target.contains(u'\\'))
        return false;
    const QStringList parts = target.split(u'/');
    qsizetype ups = 0;
    // Only leading ".." components count as climbing. One that follows an ordinary name, as in
    // "x/../y", fails the loop below, because x could itself be a link.
    while (ups < parts.size() && parts[ups] == u".."_s)
        ++ups;
    for (qsizetype i = ups; i < parts.size(); ++i) {
        if (parts[i].isEmpty() || parts[i] == u"."_s || parts[i] == u".."_s)
            return false;
    }
    return ups <= linkParts.size() - 1;
}

// Owns the archive handle for its lifetime and cannot be copied, so the handle is released once.
// Check handle() before anything else: it is null when opening failed, and then only openError()
// has the reason.
class ZipReader {
public:
    explicit ZipReader(const QString &path)
    {
        int error = 0;
        // ZIP_CHECKCONS asks libzip for extra consistency checks on the archive, and a failed
        // check makes the open fail.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!m_zip) {
            // Without an open archive there is no handle to ask for an error text, so it is built
            // from the error code and kept.
            zip_error_t zipError;
            zip_error_init_with_code(&zipError, error);
            m_openError = QString::fromUtf8(zip_error_strerror(&zipError));
            zip_error_fini(&zipError);
        }
    }
    ~ZipReader()
    {
        // Discarding closes the archive without writing anything back.
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    zip_t *handle() const { return m_zip; }
    const QString &openError() const { return m_openError; }
    QString lastError() const { return QString::fromUtf8(zip_strerror(m_zip)); }

private:
    zip_t *m_zip = nullptr;
    QString m_openError;
};

// Turns the archive's directory into checked entries without reading any file data. The entries
// are usable only when the returned text is empty; on an error the list may be partly filled.
QString readEntries(const ZipReader &zip, const UpdateInstaller::Limits &limits, QList<Entry> &entries)
{
    const zip_int64_t count = zip_get_num_entries(zip.handle(), 0);
    if (count < 0 || count > limits.maxEntries)
        return u"The update package holds too many entries."_s;
    QSet<QString> seen;
    QSet<QString> links;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *rawName = zip_get_name(zip.handle(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!rawName)
            return u"The update package is damaged: %1"_s.arg(zip.lastError());
        const QString name = QString::fromUtf8(rawName);
        Entry entry;
        entry.index = zip_uint64_t(i);
        bool isDirectory = false;
        if (QString error = parseName(name, entry.parts, isDirectory); !error.isEmpty())
            return error;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(zip.handle(), entry.index, 0, &system, &attributes);
        // Archives made on Unix keep the file mode in the upper 16 bits: 0x81ED0000 shifted by 16
        // gives 0100755, a regular file with permissions 0755. For other systems the mode is 0, so
        // the trailing slash alone decides the kind and the default permissions apply.
        const mode_t mode = system == ZIP_OPSYS_UNIX ? mode_t(attributes >> 16) : 0;
        const mode_t type = mode & S_IFMT;
        // The link test comes first, so an entry with a link mode is a link even if its name ends
        // in a slash.
        if (type == S_IFLNK) {
            entry.kind = EntryKind::Link;
        } else if (isDirectory || type == S_IFDIR) {
            entry.kind = EntryKind::Directory;
        } else if (type == 0 || type == S_IFREG) {
            entry.kind = EntryKind::File;
        } else {
            return u"The update package holds a special file: %1"_s.arg(name);
        }
        // Set-id and sticky bits never come from a download; the owner can always remove the copy.
        const mode_t bits = mode & 0777;
        // A mode without permission bits falls back to 0755 or 0644. Otherwise the owner's bits
        // are added: a folder with 0555 becomes 0755, a file with 0444 becomes 0644.
        if (entry.kind == EntryKind::Directory)
            entry.permissions = (bits ? bits : 0755) | 0700;
        else
            entry.permissions = (bits ? bits : 0644) | 0600;
        // The joined path has no trailing slash, so a folder "a/" and a file "a" count as the same
        // path.
        const QString path = joined(entry.parts);
        if (seen.contains(path))
            return u"The update package holds %1 twice."_s.arg(path);
        seen.insert(path);
        if (entry.kind == EntryKind::Link)
            links.insert(path);
        entries.append(entry);
    }
    // Nothing may be written through a link: the links are made last, and no entry lies below one.
    for (const Entry &entry : entries) {
        // Checks the proper parents only: for a/b/c these are a and a/b. It needs the finished set
        // of links, since a link may be listed after an entry below it.
        for (qsizetype n = 1; n < entry.parts.size(); ++n) {
            if (links.contains(joined(entry.parts.first(n))))
                return u"The update package holds a path below a link: %1"_s.arg(joined(entry.parts));
        }
    }
    return {};
}

// Writes entries below the root. One instance must serve the whole package, because its byte count
// is what enforces the total size limit.
class EntryWriter {
public:
    EntryWriter(const ZipReader &zip, const QString &root, const UpdateInstaller::Limits &limits)
        : m_zip(zip), m_root(root), m_limits(limits)
    {
    }

    // Streams one entry into memory, a file or both, whichever pointer is not null. The cap
    // applies to this entry, while the package limit applies to everything this writer has read so
    // far.
    QString readAll(const Entry &entry, qint64 cap, QByteArray *into, QFile *file)
    {
        zip_file_t *source = zip_fopen_index(m_zip.handle(), entry.index, 0);
        if (!source)
            return u"The update package is damaged: %1"_s.arg(m_zip.lastError());
        QByteArray chunk(128 * 1024, Qt::Uninitialized);
        QString error;
        qint64 entryBytes = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(source, chunk.data(), zip_uint64_t(chunk.size()));
            if (n < 0) {
                error = u"The update package is damaged: %1"_s.arg(QString::fromUtf8(zip_file_strerror(source)));
                break;
            }
            if (n == 0)
                break;
            entryBytes += n;
            m_written += n;
            // Counts the bytes really unpacked, not a size the archive states, and stops before
            // the chunk that crosses a limit is stored.
            if (m_written > m_limits.maxUnpackedBytes || entryBytes > cap) {
                error = u"The update package unpacks to more than its size limit."_s;
                break;
            }
            if (into)
                into->append(chunk.constData(), n);
            if (file && file->write(chunk.constData(), n) != n) {
                error = u"Could not write %1: %2"_s.arg(file->fileName(), file->errorString());
                break;
            }
        }
        zip_fclose(source);
        return error;
    }

    QString writeFile(const Entry &entry)
    {
        const QString path = m_root + u'/' + joined(entry.parts);
        // An archive need not list the folders of its files, so the parents are created here.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return u"Could not create the folder of %1."_s.arg(path);
        QFile file(path);
        // NewOnly refuses to open anything that is already there, a link included.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return u"Could not create %1: %2"_s.arg(path, file.errorString());
        if (QString error = readAll(entry, m_limits.maxUnpackedBytes, nullptr, &file); !error.isEmpty())
            return error;
        // QFile buffers writes, so a full disk may show up only at the flush. Setting the mode on
        // the open descriptor gives the exact permissions, whatever the umask.
        if (!file.flush() || ::fchmod(file.handle(), entry.permissions) != 0)
            return u"Could not finish %1: %2"_s.arg(path, file.errorString());
        return {};
    }

    QString writeLink(const Entry &entry)
    {
        QByteArray target;
        // The data of a link entry is its target path. It also counts toward the package limit.
        if (QString error = readAll(entry, kMaxLinkTargetBytes, &target, nullptr); !error.isEmpty())
            return error;
        const QString targetText = QString::fromUtf8(target);
        if (!linkStaysInside(entry.parts, targetText))
            return u"The update package holds a link that leads outside it: %1"_s.arg(joined(entry.parts));
        const QString path = m_root + u'/' + joined(entry.parts);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return u"Could not create the folder of %1."_s.arg(path);
        if (::symlink(target.constData(), QFile::encodeName(path).constData()) != 0)
            return u"Could not create the link %1: %2"_s.arg(path, systemError());
        return {};
    }

private:
    const ZipReader &m_zip;
    QString m_root;
    UpdateInstaller::Limits m_limits;
    qint64 m_written = 0;
};

} // namespace

QString UpdateInstaller::unpack(const QString &zipPath, const QString &targetDir, const Limits &limits)
{
    ZipReader zip(zipPath);
    if (!zip.handle())
        return u"The update package is not a readable archive: %1"_s.arg(zip.openError());
    QList<Entry> entries;
    if (QString error = readEntries(zip, limits, entries); !error.isEmpty())
        return error;
    // The target must not exist yet, so nothing from an earlier attempt can mix with the new tree.
    if (QFileInfo::exists(targetDir) || !QDir().mkpath(targetDir))
        return u"Could not create the folder %1 for the update."_s.arg(targetDir);

    EntryWriter writer(zip, targetDir, limits);
    for (const Entry &entry : entries) {
        QString error;
        if (entry.kind == EntryKind::Directory) {
            if (!QDir().mkpath(targetDir + u'/' + joined(entry.parts)))
                error = u"Could not create the folder %1."_s.arg(joined(entry.parts));
        } else if (entry.kind == EntryKind::File) {
            error = writer.writeFile(entry);
        }
        if (!error.isEmpty())
            return error;
    }
    // Links wait until every file is written, so no file is created through one.
    for (const Entry &entry : entries) {
        if (entry.kind != EntryKind::Link)
            continue;
        if (QString error = writer.writeLink(entry); !error.isEmpty())
            return error;
    }
    // Folder permissions last, so a read-only folder in the package does not stop its own contents.
    for (const Entry &entry : entries) {
        if (entry.kind != EntryKind::Directory)
            continue;
        const QByteArray path = QFile::encodeName(targetDir + u'/' + joined(entry.parts));
        if (::chmod(path.constData(), entry.permissions) != 0)
            return u"Could not set the permissions of %1: %2"_s.arg(joined(entry.parts), systemError());
    }
    return {};
}

// Syncing a file does not guarantee that its name in the folder is on disk; that takes a sync of
// the folder itself.
bool UpdateInstaller::syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString UpdateInstaller::syncTree(const QString &dir)
{
    // A stack of folders still to visit replaces recursion. Each folder's files are synced first,
    // then the folder, and its subfolders follow later.
    QStringList folders{dir};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeLast();
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo &e : entries) {
            // Tested before isDir(), which follows links. Opening a link would sync its target;
            // the link itself is stored with its folder.
            if (e.isSymLink())
                continue;
            if (e.isDir()) {
                folders.append(e.filePath());
                continue;
            }
            const int fd = ::open(QFile::encodeName(e.filePath()).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) {
                // The text is taken before close(), which could change errno.
                const QString error = systemError();
                if (fd >= 0)
                    ::close(fd);
                return u"Could not write the new version to the disk: %1"_s.arg(error);
            }
            ::close(fd);
        }
        if (!syncDirectory(folder))
            return u"Could not write the new version to the disk: %1"_s.arg(systemError());
    }
    return {};
}

// On success installDir holds the new version and newTree the old one. Both must be on the same
// file system, since a rename cannot cross between two.
QString UpdateInstaller::swap(const QString &installDir, const QString &newTree)
{
    const QByteArray installed = QFile::encodeName(installDir);
    const QByteArray fresh = QFile::encodeName(newTree);
#if defined(Q_OS_LINUX)
    // The exchange is one atomic step, so installDir exists at every moment.
    if (::renameat2(AT_FDCWD, installed.constData(), AT_FDCWD, fresh.constData(), RENAME_EXCHANGE) == 0)
        return {};
    // These two codes mean that the file system or the kernel lacks the exchange, so control falls
    // through to the plain renames. Any other error is final.
    if (errno != EINVAL && errno != ENOSYS)
        return u"Could not put the new version in place: %1"_s.arg(systemError());
#elif defined(Q_OS_MACOS)
    if (::renamex_np(installed.constData(), fresh.constData(), RENAME_SWAP) == 0)
        return {};
    if (errno != ENOTSUP && errno != EINVAL)
        return u"Could not put the new version in place: %1"_s.arg(systemError());
#endif
    // File systems without an exchange: two renames, undone if the second fails.
    const QByteArray previous = fresh + ".previous";
    if (::rename(installed.constData(), previous.constData()) != 0)
        return u"Could not move the installed version aside: %1"_s.arg(systemError());
    if (::rename(fresh.constData(), installed.constData()) != 0) {
        // Saved before the rename that restores the installed version, which could overwrite
        // errno.
        const QString error = systemError();
        ::rename(previous.constData(), installed.constData());
        return u"Could not put the new version in place: %1"_s.arg(error);
    }
    ::rename(previous.constData(), fresh.constData());
    // The rename just above moves the old version to newTree, where the exchange would have left
    // it. Its result does not matter to the answer, as the new version is already in place.
    return {};
}

} // namespace korvex
