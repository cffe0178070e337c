#pragma once

#include <QString>

namespace korvex {

// Unpacks a verified update package beside the installed application and swaps it in. The package
// is a .zip of the installed tree; nothing in it may reach outside the directory it is unpacked into.
class UpdateInstaller {
public:
    struct Limits {
        qint64 maxUnpackedBytes = qint64(2) * 1024 * 1024 * 1024;
        qint64 maxEntries = 100000;
    };

    // Unpacks `zipPath` into `targetDir`, which must not exist yet. Refuses absolute names, "." and
    // ".." components, backslashes, special files, entries below a symbolic link, and links that are
    // absolute or lead outside the tree. Keeps the permission bits (never set-id bits). Answers an
    // error text, empty on success; on failure `targetDir` may hold a partial tree for the caller to
    // remove.
    static QString unpack(const QString &zipPath, const QString &targetDir, const Limits &limits);
    static QString unpack(const QString &zipPath, const QString &targetDir) { return unpack(zipPath, targetDir, {}); }

    // Exchanges the directories `installDir` and `newTree` (same file system) so the new copy takes
    // the installed one's place in one step; afterwards `newTree` holds the previous copy. Either
    // both names hold what they held before or the exchange is complete.
    static QString swap(const QString &installDir, const QString &newTree);
    // Every file and folder of the tree on the disk (fsync), so that a power failure after the swap
    // cannot leave an installed copy with empty or missing files.
    static QString syncTree(const QString &dir);
    // The folder's own entry list on the disk (after a rename in it).
    static bool syncDirectory(const QString &dir);
};

} // namespace korvex
