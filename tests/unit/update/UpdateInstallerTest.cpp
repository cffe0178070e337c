// Unpacking update packages into real folders: what a sound package becomes, and the hostile or
// broken archives that are refused without anything landing outside the folder unpacked into.
#include "host/UpdateInstaller.h"
#include "support/ReleaseTools.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace korvex;
using namespace korvex::test;

// Builds small zip archives with ReleaseTools, hands them to UpdateInstaller and inspects the
// folders left on disk. The installer's calls answer with an error text, where an empty string
// means success, so the tests check both the text and the files. Unpacking is tried with one sound
// package and a table of refused ones; the later tests cover the exchange of the installed and the
// new folder and the flush to disk that comes before it. Each test works inside a temporary folder
// of its own. The declaration here lets a list of zip entries travel through a test table.
Q_DECLARE_METATYPE(QList<korvex::test::ZipEntry>)

namespace {

// Unix modes as a zip entry carries them: the high bits give the kind (0100000 file, 040000
// folder, 0120000 symbolic link), the low nine the permissions.
constexpr unsigned kFile = 0100644;
constexpr unsigned kProgram = 0100755;
constexpr unsigned kFolder = 040755;
constexpr unsigned kLink = 0120777;

// Uses lstat, so a symbolic link would report its own mode and not that of its target. The buffer
// starts zeroed, so a path that cannot be read yields 0 and matches none of the expected modes.
unsigned modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return unsigned(st.st_mode);
}

} // namespace

class UpdateInstallerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every row of a table, so no
    // row sees files left by another.
    void init();
    void unpacksTreeWithPermissionsAndLinks();
    void refusals_data();
    void refusals();
    void refusesExistingTarget();
    void swapExchangesTheTwoFolders();
    void syncReachesEveryFileOrSaysWhy();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void UpdateInstallerTest::init()
{
    // Assigning the new folder destroys the previous QTemporaryDir, which deletes its folder from
    // the disk.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void UpdateInstallerTest::unpacksTreeWithPermissionsAndLinks()
{
    const QString zip = m_dir->filePath(QStringLiteral("package.zip"));
    // The lib/korvex and share folders have no entries of their own, so unpacking must create them
    // from the file paths. The read-only folder locked/ comes before the file inside it, which
    // must still be writable at that point.
    QVERIFY(ReleaseTools::writeZip(zip, {{QStringLiteral("bin/"), {}, kFolder},
                                         {QStringLiteral("bin/korvex"), "#!/bin/sh\n", kProgram},
                                         {QStringLiteral("bin/set-id"), "#!/bin/sh\n", 0104755},
                                         {QStringLiteral("lib/korvex/data.txt"), "data\n", kFile},
                                         {QStringLiteral("plain.txt"), "no unix attributes\n", 0},
                                         {QStringLiteral("locked/"), {}, 040500},
                                         {QStringLiteral("locked/inside.txt"), "inside\n", 0100400},
                                         {QStringLiteral("bin/korvex-latest"), "korvex", kLink},
                                         {QStringLiteral("share/data"), "../lib/korvex", kLink}}));
    const QString target = m_dir->filePath(QStringLiteral("tree"));
    QCOMPARE(UpdateInstaller::unpack(zip, target), QString());

    QCOMPARE(ReleaseTools::readFile(target + QStringLiteral("/bin/korvex")), QByteArray("#!/bin/sh\n"));
    // The mask 07777 keeps the set-id bits as well as the permissions, so a surviving 04755 would
    // show up in the next check.
    QCOMPARE(modeOf(target + QStringLiteral("/bin/korvex")) & 07777, 0755u);
    QCOMPARE(modeOf(target + QStringLiteral("/bin/set-id")) & 07777, 0755u); // no set-id bit from a download
    QCOMPARE(modeOf(target + QStringLiteral("/lib/korvex/data.txt")) & 07777, 0644u);
    // Its entry carries mode 0, which says nothing about kind or permissions, and it must become
    // an ordinary 0644 file.
    QCOMPARE(modeOf(target + QStringLiteral("/plain.txt")) & 07777, 0644u);
    // The owner can always remove the copy again.
    QCOMPARE(modeOf(target + QStringLiteral("/locked")) & 07777, 0700u);
    // The owner's write bit is added to what the archive asks for: 0500 became 0700 above, and
    // 0400 becomes 0600 here.
    QCOMPARE(modeOf(target + QStringLiteral("/locked/inside.txt")) & 07777, 0600u);
    // symLinkTarget gives an absolute path even though the link stores just "korvex", hence the
    // absolute path on the other side.
    QCOMPARE(QFile::symLinkTarget(target + QStringLiteral("/bin/korvex-latest")),
             QFileInfo(target + QStringLiteral("/bin/korvex")).absoluteFilePath());
    // Reads through the folder link: from share, "../lib/korvex" climbs one level to the root of
    // the tree and goes down again, so it stays inside and is allowed.
    QCOMPARE(ReleaseTools::readFile(target + QStringLiteral("/share/data/data.txt")), QByteArray("data\n"));
    QVERIFY(QDir(target).removeRecursively());
}

void UpdateInstallerTest::refusals_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::addColumn<qint64>("maxBytes"); // 0: the default limit
    // As with the byte limit, 0 keeps the default.
    QTest::addColumn<qint64>("maxEntries");
    QTest::addColumn<QString>("error");

    const ZipEntry program{QStringLiteral("bin/korvex"), "#!/bin/sh\n", kProgram};
    // Puts a valid program entry in front of the entries under test, so a refusal must come from
    // the later ones. The list is taken by value because it is changed here.
    auto row = [&](const char *name, QList<ZipEntry> entries, const QString &error, qint64 maxBytes = 0,
                   qint64 maxEntries = 0) {
        entries.prepend(program);
        QTest::newRow(name) << entries << maxBytes << maxEntries << error;
    };
    row("absolute path", {{QStringLiteral("/tmp/korvex-absolute.txt"), "x"}},
        QStringLiteral("The update package holds an unsafe path: /tmp/korvex-absolute.txt"));
    row("parent folder", {{QStringLiteral("../escaped.txt"), "x"}},
        QStringLiteral("The update package holds an unsafe path: ../escaped.txt"));
    row("parent folder further in", {{QStringLiteral("bin/../../escaped.txt"), "x"}},
        QStringLiteral("The update package holds an unsafe path: bin/../../escaped.txt"));
    row("dot component", {{QStringLiteral("bin/./korvex2"), "x"}},
        QStringLiteral("The update package holds an unsafe path: bin/./korvex2"));
    row("empty component", {{QStringLiteral("bin//korvex2"), "x"}},
        QStringLiteral("The update package holds an unsafe path: bin//korvex2"));
    row("backslash", {{QStringLiteral("..\\escaped.txt"), "x"}},
        QStringLiteral("The update package holds an unsafe path: ..\\escaped.txt"));
    row("absolute link", {{QStringLiteral("bin/passwd"), "/etc/passwd", kLink}},
        QStringLiteral("The update package holds a link that leads outside it: bin/passwd"));
    // Seen from bin, the first ".." reaches the root of the tree and the second leaves it.
    row("link climbing out", {{QStringLiteral("bin/out"), "../../escaped", kLink}},
        QStringLiteral("The update package holds a link that leads outside it: bin/out"));
    row("link to the folder above", {{QStringLiteral("up"), "..", kLink}},
        QStringLiteral("The update package holds a link that leads outside it: up"));
    // By name this goes from bin to bin/korvex, back to bin and up to the root of the tree, never
    // above it. It must be refused all the same, so counting levels alone would not be enough.
    row("link climbing after a name", {{QStringLiteral("bin/back"), "korvex/../..", kLink}},
        QStringLiteral("The update package holds a link that leads outside it: bin/back"));
    // A link to "." and a file below it would let the file's path climb where the names do not.
    row("link through a dot", {{QStringLiteral("here"), ".", kLink}},
        QStringLiteral("The update package holds a link that leads outside it: here"));
    // The link is like the one in the row before, yet the message names the entry below it: that
    // check has to answer before the link's target is judged.
    row("entry below a link", {{QStringLiteral("same"), ".", kLink}, {QStringLiteral("same/x.txt"), "x"}},
        QStringLiteral("The update package holds a path below a link: same/x.txt"));
    // The kind bits are 010000 for a named pipe and 060000 for a block device; neither is a file,
    // a folder or a link.
    row("named pipe", {{QStringLiteral("pipe"), {}, 010644}},
        QStringLiteral("The update package holds a special file: pipe"));
    row("device", {{QStringLiteral("disk"), {}, 060644}},
        QStringLiteral("The update package holds a special file: disk"));
    // libzip will not write a name twice (nor open such an archive): the second name is patched in afterwards.
    row("the same path twice", {{QStringLiteral("bin/korveZ"), "other", kProgram}},
        QStringLiteral("The update package is not a readable archive"));
    // 65536 bytes against a limit of 32768. The limit counts bytes after unpacking, however small
    // the repeated letter makes the archive.
    row("unpacks beyond the size limit", {{QStringLiteral("big.bin"), QByteArray(64 * 1024, 'z')}},
        QStringLiteral("The update package unpacks to more than its size limit."), 32 * 1024);
    // With the program entry that row() adds there are three entries, one over the limit of two.
    row("too many entries", {{QStringLiteral("a"), "a"}, {QStringLiteral("b"), "b"}},
        QStringLiteral("The update package holds too many entries."), 0, 2);
}

void UpdateInstallerTest::refusals()
{
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(qint64, maxBytes);
    QFETCH(qint64, maxEntries);
    QFETCH(QString, error);
    const QString work = m_dir->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    const QString zip = m_dir->filePath(QStringLiteral("package.zip"));
    QVERIFY(ReleaseTools::writeZip(zip, entries));
    // Turns the second name into a copy of the first. Both spellings have the same length, so the
    // sizes and offsets recorded in the archive still fit, and the replacement reaches every place
    // where the name is stored.
    if (QByteArray archive = ReleaseTools::readFile(zip); archive.contains("bin/korveZ"))
        QVERIFY(ReleaseTools::writeFile(zip, archive.replace("bin/korveZ", "bin/korvex")));
    UpdateInstaller::Limits limits;
    if (maxBytes)
        limits.maxUnpackedBytes = maxBytes;
    if (maxEntries)
        limits.maxEntries = maxEntries;

    // The target lies one level down in work, so an entry such as "../escaped.txt" would land in
    // work, where the checks below would find it.
    const QString result = UpdateInstaller::unpack(zip, work + QStringLiteral("/tree"), limits);
    // Compares the beginning only, which leaves room for a detail after the fixed text.
    QVERIFY2(result.startsWith(error), qPrintable(result));
    // Whatever was refused, nothing reached beside or above the folder it was unpacked into.
    const QStringList beside = ReleaseTools::entries(work);
    QVERIFY(beside.isEmpty() || beside == QStringList{QStringLiteral("tree")});
    QCOMPARE(ReleaseTools::entries(m_dir->path()),
             (QStringList{QStringLiteral("package.zip"), QStringLiteral("work")}));
    // An absolute path would bypass the temporary folder altogether, so listing that folder could
    // not reveal it.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/korvex-absolute.txt")));
}

void UpdateInstallerTest::refusesExistingTarget()
{
    const QString zip = m_dir->filePath(QStringLiteral("package.zip"));
    QVERIFY(ReleaseTools::writeZip(zip, {{QStringLiteral("bin/korvex"), "new", kProgram}}));
    const QString target = m_dir->filePath(QStringLiteral("tree"));
    QVERIFY(ReleaseTools::writeFile(target + QStringLiteral("/bin/korvex"), "old", true));
    // Any error text will do here; what counts is that the file already in the folder keeps its
    // content.
    QVERIFY(!UpdateInstaller::unpack(zip, target).isEmpty());
    QCOMPARE(ReleaseTools::readFile(target + QStringLiteral("/bin/korvex")), QByteArray("old"));

    QVERIFY(ReleaseTools::writeFile(m_dir->filePath(QStringLiteral("junk.zip")), "not an archive"));
    QVERIFY(UpdateInstaller::unpack(m_dir->filePath(QStringLiteral("junk.zip")), m_dir->filePath(QStringLiteral("t2")))
                .startsWith(QStringLiteral("The update package is not a readable archive")));
    // An unreadable archive must be turned down before the target folder is created.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("t2"))));
}

void UpdateInstallerTest::swapExchangesTheTwoFolders()
{
    const QString installed = m_dir->filePath(QStringLiteral("app"));
    const QString fresh = m_dir->filePath(QStringLiteral(".app.update/tree"));
    QVERIFY(ReleaseTools::writeFile(installed + QStringLiteral("/bin/korvex"), "old", true));
    QVERIFY(ReleaseTools::writeFile(fresh + QStringLiteral("/bin/korvex"), "new", true));
    // After the exchange the old version sits where the new one was, so it is still there and not
    // overwritten.
    QCOMPARE(UpdateInstaller::swap(installed, fresh), QString());
    QCOMPARE(ReleaseTools::readFile(installed + QStringLiteral("/bin/korvex")), QByteArray("new"));
    QCOMPARE(ReleaseTools::readFile(fresh + QStringLiteral("/bin/korvex")), QByteArray("old"));

    // With one side missing the exchange must fail as a whole and leave the other folder as it
    // was.
    QVERIFY(!UpdateInstaller::swap(m_dir->filePath(QStringLiteral("missing")), fresh).isEmpty());
    QCOMPARE(ReleaseTools::readFile(fresh + QStringLiteral("/bin/korvex")), QByteArray("old"));
}

void UpdateInstallerTest::syncReachesEveryFileOrSaysWhy()
{
    const QString tree = m_dir->filePath(QStringLiteral("tree"));
    QVERIFY(ReleaseTools::writeFile(tree + QStringLiteral("/bin/korvex"), "program", true));
    QVERIFY(ReleaseTools::writeFile(tree + QStringLiteral("/share/a/b/data.txt"), "data", false));
    QCOMPARE(UpdateInstaller::syncTree(tree), QString());
    // A file it cannot open stops the install before the swap, with the reason.
    const QString locked = tree + QStringLiteral("/share/locked.bin");
    QVERIFY(ReleaseTools::writeFile(locked, "x", false));
    // An empty permission set removes every read and write bit, so even the owner cannot open the
    // file.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Root can open the file regardless of its mode, and then the failure cannot be provoked, so
    // the rest is skipped.
    if (QFile(locked).open(QIODevice::ReadOnly))
        QSKIP("running with rights that open any file");
    const QString error = UpdateInstaller::syncTree(tree);
    QVERIFY2(error.startsWith(QStringLiteral("Could not write the new version to the disk")), qPrintable(error));
}

QTEST_GUILESS_MAIN(UpdateInstallerTest)
#include "UpdateInstallerTest.moc"
