// The host's self-update against real files: packages built and signed by scripts/package and the
// real minisign tool, served over loopback HTTP, installed into a temporary install directory.
#include "host/SelfUpdater.h"
#include "support/PackageServer.h"
#include "support/ReleaseTools.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;

namespace {

// A package and its signature as the tests serve them. Both stay empty when no package could be
// read, and buildPackage takes an empty package for failure.
struct Release {
    QByteArray package;
    QString signature; // Base64 text of the .minisig file
};

// Builds a manifest with a single platform entry. The notes and the date are fixed because
// checkAnswers compares them with what the updater reports.
QByteArray manifestOf(const QString &version, const QString &platform, const QString &url, const QString &signature)
{
    QJsonObject entry{{QStringLiteral("url"), url}, {QStringLiteral("signature"), signature}};
    QJsonObject manifest{{QStringLiteral("version"), version},
                         {QStringLiteral("notes"), QStringLiteral("Notes")},
                         {QStringLiteral("pub_date"), QStringLiteral("2025-01-01T00:00:00Z")},
                         {QStringLiteral("platforms"), QJsonObject{{platform, entry}}}};
    return QJsonDocument(manifest).toJson();
}

// Rewrites the trusted comment, the third line of a minisign signature file, and leaves the
// signature lines as they were. The result still parses, but the signature that covers the comment
// no longer matches it.
QString withTrustedComment(const QString &signature, const QByteArray &comment)
{
    QList<QByteArray> lines = QByteArray::fromBase64(signature.toLatin1()).split('\n');
    lines[2] = "trusted comment: " + comment;
    return QString::fromLatin1(lines.join('\n').toBase64());
}

// Swaps in 'A', or 'B' where an 'A' already stands, so the text always changes and stays within
// the Base64 alphabet. The position must lie inside the text.
QString withOneCharacterChanged(const QString &text, qsizetype at)
{
    QString changed = text;
    changed[at] = changed[at] == u'A' ? u'B' : u'A';
    return changed;
}

// The same key file with one character of its key line changed, still valid Base64 all through.
QString withKeyLineCharacterChanged(const QString &publicKey, qsizetype at)
{
    // Two layers of Base64 are involved: the outer one wraps the whole key file, and its second
    // line is Base64 again. Editing the inner line and wrapping the file anew reaches a chosen
    // part of the key without harming the comment line.
    QList<QByteArray> lines = QByteArray::fromBase64(publicKey.toLatin1()).split('\n');
    lines[1][at] = lines[1][at] == 'A' ? 'B' : 'A';
    return QString::fromLatin1(lines.join('\n').toBase64());
}

} // namespace

// Runs the updater through check and downloadAndInstall against releases that initTestCase builds
// once and keeps by name. A test puts a manifest and usually a package on the server, makes its
// own copy of the old version to install over, and then compares the folder with what it should
// hold. Tests share the server, so they clear it before setting their own answers.
class SelfUpdateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void checkAnswers_data();
    void checkAnswers();
    void manifestOverPlainHttpIsRefusedWhenHttpsIsRequired();
    void oversizedManifestIsRefused();
    void installsSignedRelease();
    void installsLegacySignature();
    void refusals_data();
    void refusals();
    void buildFolderIsNeverReplaced();

private:
    SelfUpdater::Config configFor(const QString &installDir) const;
    QString freshInstall();
    Release releaseIn(const QString &dir) const;
    bool buildPackage(const QString &name, const QString &tree, const QString &version, const KeyPair &key,
                      const QStringList &extra = {});

    // Holds the keys, source trees, packages and install folders, and removes them when the test
    // object goes.
    QTemporaryDir m_dir;
    PackageServer m_server;
    QNetworkAccessManager m_network;
    KeyPair m_key;
    // Signs one package but is never configured as the updater's key, which makes that package one
    // from a stranger.
    KeyPair m_otherKey;
    QString m_oldTree;
    QString m_newTree;
    // Filled by initTestCase and looked up by name in the tests; a misspelt name would give an
    // empty release, not an error.
    QHash<QString, Release> m_releases;
    int m_installs = 0;
};

// The common setup for an installed 1.1.0. The platform is fixed instead of taken from the
// machine, so the manifests match wherever the test runs, and HTTPS is not required because the
// test server speaks plain HTTP. Tests change single fields on the returned copy.
SelfUpdater::Config SelfUpdateTest::configFor(const QString &installDir) const
{
    SelfUpdater::Config config;
    config.endpoint = m_server.url(QStringLiteral("/latest.json"));
    config.publicKey = m_key.publicKey;
    config.currentVersion = QStringLiteral("1.1.0");
    config.platform = QStringLiteral("linux-x86_64");
    config.installDir = installDir;
    config.executable = QStringLiteral("bin/korvex");
    config.requireHttps = false;
    config.transferTimeoutMs = 10000;
    return config;
}

// Copies the old version into a numbered folder of its own, such as install-1/app, and returns an
// empty path if the copy fails. The parent holds nothing but app, so anything an update leaves
// beside the installation shows up in a listing of it.
QString SelfUpdateTest::freshInstall()
{
    const QString parent = m_dir.filePath(QStringLiteral("install-%1").arg(++m_installs));
    QDir().mkpath(parent);
    const QString app = parent + QStringLiteral("/app");
    if (!ReleaseTools::copyTree(m_oldTree, app))
        return {};
    return app;
}

// Expects exactly one zip in the folder, with its signature next to it under the same name plus
// .minisig. With none or several there is no telling which one is meant, and the release comes
// back empty.
Release SelfUpdateTest::releaseIn(const QString &dir) const
{
    const QStringList zips = QDir(dir).entryList({QStringLiteral("*.zip")});
    if (zips.size() != 1)
        return {};
    const QString package = dir + u'/' + zips.first();
    return {ReleaseTools::readFile(package), ReleaseTools::base64OfFile(package + QStringLiteral(".minisig"))};
}

// Runs the packaging script into a folder named after the release and stores the result under that
// name. Success needs both a script that ran through and a package that could be read back, so a
// run that leaves no zip counts as a failure too.
bool SelfUpdateTest::buildPackage(const QString &name, const QString &tree, const QString &version, const KeyPair &key,
                                  const QStringList &extra)
{
    const QString out = m_dir.filePath(QStringLiteral("out/") + name);
    QStringList arguments{QStringLiteral("--key"),     key.secretKeyFile,
                          QStringLiteral("--out"),     out,
                          QStringLiteral("--tree"),    tree,
                          QStringLiteral("--version"), version};
    if (!ReleaseTools::package(arguments + extra))
        return false;
    m_releases.insert(name, releaseIn(out));
    return !m_releases.value(name).package.isEmpty();
}

void SelfUpdateTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.listen());
    m_key = ReleaseTools::makeKeyPair(m_dir.path(), QStringLiteral("release"));
    m_otherKey = ReleaseTools::makeKeyPair(m_dir.path(), QStringLiteral("other"));
    // Comparing with an empty string makes a failure print the problem itself.
    QCOMPARE(ReleaseTools::publicKeyProblem(m_key), QString());
    QVERIFY(!m_otherKey.publicKey.isEmpty());

    m_oldTree = m_dir.filePath(QStringLiteral("tree-1.1.0"));
    QVERIFY(ReleaseTools::writeFile(m_oldTree + QStringLiteral("/bin/korvex"), "#!/bin/sh\necho 1.1.0\n", true));
    QVERIFY(ReleaseTools::writeFile(m_oldTree + QStringLiteral("/lib/korvex/data.txt"), "old data\n"));
    m_newTree = m_dir.filePath(QStringLiteral("tree-1.2.0"));
    QVERIFY(ReleaseTools::writeFile(m_newTree + QStringLiteral("/bin/korvex"), "#!/bin/sh\necho 1.2.0\n", true));
    QVERIFY(ReleaseTools::writeFile(m_newTree + QStringLiteral("/lib/korvex/data.txt"), "new data\n"));
    // The link's target comes first and is relative, so it points to the program beside it in
    // whatever folder the tree is unpacked. It makes the snapshot comparison after an install
    // cover links as well as plain files.
    QVERIFY(QFile::link(QStringLiteral("korvex"), m_newTree + QStringLiteral("/bin/korvex-latest")));
    const QString noProgramTree = m_dir.filePath(QStringLiteral("tree-without-program"));
    QVERIFY(ReleaseTools::writeFile(noProgramTree + QStringLiteral("/lib/korvex/data.txt"), "data\n"));

    // Only the "good" release gets a base address and notes, because installsSignedRelease serves
    // its manifest as written. The /download path here must match the one that test answers on.
    const QStringList published{QStringLiteral("--base-url"), m_server.url(QStringLiteral("/download")).toString(),
                                QStringLiteral("--notes"), QStringLiteral("Faster sync.\nClearer receipts.")};
    QVERIFY(buildPackage(QStringLiteral("good"), m_newTree, QStringLiteral("1.2.0"), m_key, published));
    // Labelled 1.0.5 and signed with the right key: a genuine older release, used to see whether
    // it can pass for 1.2.0.
    QVERIFY(buildPackage(QStringLiteral("old"), m_oldTree, QStringLiteral("1.0.5"), m_key));
    QVERIFY(buildPackage(QStringLiteral("other-key"), m_newTree, QStringLiteral("1.2.0"), m_otherKey));
    QVERIFY(buildPackage(QStringLiteral("darwin"), m_newTree, QStringLiteral("1.2.0"), m_key,
                         {QStringLiteral("--platform"), QStringLiteral("darwin-x86_64")}));
    QVERIFY(buildPackage(QStringLiteral("no-program"), noProgramTree, QStringLiteral("1.2.0"), m_key));

    // The comment the updater expects for this version and platform. The packages signed by hand
    // below carry it, so they get past the signature checks and are judged by their contents.
    const QString comment = SelfUpdater::trustedCommentFor(QStringLiteral("1.2.0"), QStringLiteral("linux-x86_64"));
    const QString goodZip = m_dir.filePath(QStringLiteral("out/good/korvex-1.2.0-linux-x86_64.zip"));
    const QString legacySig = m_dir.filePath(QStringLiteral("legacy.minisig"));
    // Signs the same zip as the "good" release in the older signature format, so the two differ in
    // nothing but the signature.
    QVERIFY(ReleaseTools::sign(goodZip, m_key, comment, legacySig, true));
    m_releases.insert(QStringLiteral("legacy"),
                      {m_releases.value(QStringLiteral("good")).package, ReleaseTools::base64OfFile(legacySig)});

    // Signed by the right key but built to write outside the folder it is unpacked into.
    const QString slip = m_dir.filePath(QStringLiteral("slip.zip"));
    // The archive includes bin/korvex so that a missing program cannot be the reason for refusing
    // it. The octal 0100755 marks a regular file that is executable.
    QVERIFY(ReleaseTools::writeZip(slip, {{QStringLiteral("bin/korvex"), "#!/bin/sh\n", 0100755},
                                          {QStringLiteral("../escaped.txt"), "outside\n"}}));
    QVERIFY(ReleaseTools::sign(slip, m_key, comment, slip + QStringLiteral(".minisig")));
    m_releases.insert(QStringLiteral("slip"),
                      {ReleaseTools::readFile(slip), ReleaseTools::base64OfFile(slip + QStringLiteral(".minisig"))});

    const QString notZip = m_dir.filePath(QStringLiteral("not-a-zip.bin"));
    // Correctly signed filler: only the step that opens the archive can turn it away.
    QVERIFY(ReleaseTools::writeFile(notZip, QByteArray(4096, 'x')));
    QVERIFY(ReleaseTools::sign(notZip, m_key, comment, notZip + QStringLiteral(".minisig")));
    m_releases.insert(QStringLiteral("not-zip"), {ReleaseTools::readFile(notZip),
                                                  ReleaseTools::base64OfFile(notZip + QStringLiteral(".minisig"))});
}

void SelfUpdateTest::checkAnswers_data()
{
    // An empty errorPart means the check must report no error. Together with update = false it
    // stands for "already up to date", which the rows keep apart from a manifest that could not be
    // used.
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("errorPart");

    const Release good = m_releases.value(QStringLiteral("good"));
    const QString url = m_server.url(QStringLiteral("/pkg.zip")).toString();
    const QString linux = QStringLiteral("linux-x86_64");
    QTest::newRow("same version") << manifestOf(QStringLiteral("1.1.0"), linux, url, good.signature) << 200 << false
                                  << QString();
    QTest::newRow("older version") << manifestOf(QStringLiteral("1.0.9"), linux, url, good.signature) << 200 << false
                                   << QString();
    // In semantic versioning 1.1.0-rc.1 comes before 1.1.0, so it is not an update for the running
    // version.
    QTest::newRow("pre-release of the running version")
        << manifestOf(QStringLiteral("1.1.0-rc.1"), linux, url, good.signature) << 200 << false << QString();
    QTest::newRow("newer version") << manifestOf(QStringLiteral("1.2.0"), linux, url, good.signature) << 200 << true
                                   << QString();
    // This row and the next fix the order of the checks: the version is compared before the
    // platform is looked up. A missing package is an error for 1.2.0, but for 1.1.0 there is
    // nothing to install and so nothing to complain about.
    QTest::newRow("newer version without this platform")
        << manifestOf(QStringLiteral("1.2.0"), QStringLiteral("darwin-x86_64"), url, good.signature) << 200 << false
        << QStringLiteral("has no package for linux-x86_64");
    QTest::newRow("same version without this platform")
        << manifestOf(QStringLiteral("1.1.0"), QStringLiteral("darwin-x86_64"), url, good.signature) << 200 << false
        << QString();
    // The address is refused at the check, before a handle exists that could lead to a local file
    // being read.
    QTest::newRow("package address that is not a web address")
        << manifestOf(QStringLiteral("1.2.0"), linux, QStringLiteral("file:///etc/passwd"), good.signature) << 200
        << false << QStringLiteral("no valid package address");
    QTest::newRow("not JSON") << QByteArray("<html>") << 200 << false << QStringLiteral("not valid JSON");
    QTest::newRow("version that is not a semantic version")
        << manifestOf(QStringLiteral("latest"), linux, url, good.signature) << 200 << false
        << QStringLiteral("no valid version");
    QTest::newRow("manifest missing on the server")
        << QByteArray("gone") << 404 << false << QStringLiteral("Could not download the update manifest");
}

void SelfUpdateTest::checkAnswers()
{
    QFETCH(QByteArray, manifest);
    QFETCH(int, status);
    QFETCH(bool, update);
    QFETCH(QString, errorPart);
    m_server.clear();
    m_server.setResponse(QStringLiteral("/latest.json"), {status, manifest});
    SelfUpdater updater(configFor(freshInstall()), &m_network);

    const UpdateCheckResult result = QCoro::waitFor(updater.check());
    // The two branches both print the updater's own message on failure, which tells more than a
    // bare true or false.
    if (errorPart.isEmpty())
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    else
        QVERIFY2(result.error.contains(errorPart), qPrintable(result.error));
    QCOMPARE(result.update.has_value(), update);
    if (update) {
        QCOMPARE(result.update->version, QStringLiteral("1.2.0"));
        QCOMPARE(result.update->currentVersion, QStringLiteral("1.1.0"));
        QCOMPARE(result.update->date, QStringLiteral("2025-01-01T00:00:00Z"));
        QCOMPARE(result.update->body, QStringLiteral("Notes"));
    }
}

void SelfUpdateTest::manifestOverPlainHttpIsRefusedWhenHttpsIsRequired()
{
    m_server.clear();
    const Release good = m_releases.value(QStringLiteral("good"));
    m_server.setBody(QStringLiteral("/latest.json"),
                     manifestOf(QStringLiteral("1.2.0"), QStringLiteral("linux-x86_64"),
                                m_server.url(QStringLiteral("/pkg.zip")).toString(), good.signature));
    SelfUpdater::Config config = configFor(freshInstall());
    config.requireHttps = true;
    SelfUpdater updater(config, &m_network);
    const UpdateCheckResult result = QCoro::waitFor(updater.check());
    QCOMPARE(result.error, QStringLiteral("The update address must use HTTPS."));
    QVERIFY(!result.update);
    // No request may have gone out: the address is refused before the network is used, not after
    // an answer has come in.
    QVERIFY(m_server.requests().isEmpty());
}

void SelfUpdateTest::oversizedManifestIsRefused()
{
    m_server.clear();
    // The body is 65,536 spaces and "{}", far above the limit of 4096 set below. Its length is not
    // announced, so the limit has to act on the bytes as they arrive. The spaces keep the text
    // valid JSON, so size is the only ground for refusing it at this stage.
    m_server.setResponse(QStringLiteral("/latest.json"), {200, QByteArray(64 * 1024, ' ') + "{}", -1, false});
    SelfUpdater::Config config = configFor(freshInstall());
    config.maxManifestBytes = 4096;
    SelfUpdater updater(config, &m_network);
    const UpdateCheckResult result = QCoro::waitFor(updater.check());
    QCOMPARE(result.error, QStringLiteral("The update manifest is larger than allowed."));
}

void SelfUpdateTest::installsSignedRelease()
{
    // The manifest and package exactly as scripts/package wrote them.
    const QString out = m_dir.filePath(QStringLiteral("out/good"));
    m_server.clear();
    m_server.setBody(QStringLiteral("/latest.json"), ReleaseTools::readFile(out + QStringLiteral("/latest.json")));
    const Release good = m_releases.value(QStringLiteral("good"));
    m_server.setBody(QStringLiteral("/download/korvex-1.2.0-linux-x86_64.zip"), good.package);
    // The updater gets a 1.1.0 copy, so the files compared at the end can only have come from the
    // package.
    const QString installed = freshInstall();
    SelfUpdater updater(configFor(installed), &m_network);

    const UpdateCheckResult check = QCoro::waitFor(updater.check());
    QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
    QVERIFY(check.update);
    QCOMPARE(check.update->version, QStringLiteral("1.2.0"));
    QCOMPARE(check.update->body, QStringLiteral("Faster sync.\nClearer receipts."));

    // The callback records the events in order. The list outlives the wait, so holding it by
    // reference is fine here.
    QList<UpdateProgress> events;
    const QString error = QCoro::waitFor(
        updater.downloadAndInstall(*check.update, [&events](const UpdateProgress &p) { events.append(p); }));
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // One start, at least one chunk and one finish make three events.
    QVERIFY(events.size() >= 3);
    QCOMPARE(events.first().kind, UpdateProgress::Started);
    QCOMPARE(events.first().contentLength, good.package.size());
    QCOMPARE(events.last().kind, UpdateProgress::Finished);
    qint64 received = 0;
    // Leaves out the first and last event, which were checked above. The chunk lengths in between
    // are amounts per step, not running totals, so their sum must equal the package size.
    for (qsizetype i = 1; i + 1 < events.size(); ++i) {
        QCOMPARE(events[i].kind, UpdateProgress::Progress);
        received += events[i].chunkLength;
    }
    QCOMPARE(received, good.package.size());

    // Walks the expected files instead of comparing the snapshots as a whole, because the
    // installed copy also holds share/korvex/release, which the source tree lacks.
    TreeSnapshot expected = ReleaseTools::snapshot(m_newTree);
    const TreeSnapshot actual = ReleaseTools::snapshot(installed);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(actual.value(it.key()), it.value());
    QCOMPARE(ReleaseTools::readFile(installed + QStringLiteral("/share/korvex/release")),
             QByteArray("korvex 1.2.0 linux-x86_64\n"));
    // A zip stores the permission separately from the content, so equal bytes alone would not
    // prove that the program can be started.
    QVERIFY(QFileInfo(installed + QStringLiteral("/bin/korvex")).isExecutable());
    // Nothing is left beside the installed copy: neither the download nor the previous version.
    QCOMPARE(ReleaseTools::entries(QFileInfo(installed).absolutePath()), QStringList{QStringLiteral("app")});
}

void SelfUpdateTest::installsLegacySignature()
{
    const Release legacy = m_releases.value(QStringLiteral("legacy"));
    // Makes sure the release really has the old format before relying on it. "RW" is how Base64
    // begins for the algorithm mark "Ed"; the newer mark "ED" would begin with "RU".
    QVERIFY(QByteArray::fromBase64(legacy.signature.toLatin1()).split('\n').value(1).startsWith("RW"));
    m_server.clear();
    const QString url = m_server.url(QStringLiteral("/pkg.zip")).toString();
    m_server.setBody(QStringLiteral("/latest.json"),
                     manifestOf(QStringLiteral("1.2.0"), QStringLiteral("linux-x86_64"), url, legacy.signature));
    m_server.setBody(QStringLiteral("/pkg.zip"), legacy.package);
    const QString installed = freshInstall();
    SelfUpdater updater(configFor(installed), &m_network);
    const UpdateCheckResult check = QCoro::waitFor(updater.check());
    QVERIFY2(check.update, qPrintable(check.error));
    // An empty progress callback must be accepted.
    const QString error = QCoro::waitFor(updater.downloadAndInstall(*check.update, {}));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(ReleaseTools::readFile(installed + QStringLiteral("/bin/korvex")), QByteArray("#!/bin/sh\necho 1.2.0\n"));
}

void SelfUpdateTest::refusals_data()
{
    // Each row changes one thing about an otherwise valid release. refusedAtCheck tells which
    // stage must object: true for faults visible in the manifest, signature text or key, false for
    // those that need the package itself. An empty errorPart accepts any message, since a string
    // contains the empty string.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<bool>("refusedAtCheck");
    QTest::addColumn<QString>("errorPart");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("announced"); // -1: the true length; -2: none
    QTest::addColumn<qint64>("maxBytes");  // 0: the default limit

    const Release good = m_releases.value(QStringLiteral("good"));
    const QString key = m_key.publicKey;
    const QString v = QStringLiteral("1.2.0");
    QByteArray flipped = good.package;
    // Flips one bit in the middle, which keeps the length the same, so only the signature can
    // reveal the change.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);

    QTest::newRow("flipped byte in the package")
        << v << flipped << good.signature << key << false
        << QStringLiteral("signature of the update package does not verify") << 200 << qint64(-1) << qint64(0);
    // Signature and package belong together here. What gives them away is the key id in the
    // signature, which can be compared with the configured key without downloading anything.
    const Release other = m_releases.value(QStringLiteral("other-key"));
    QTest::newRow("wrong key id") << v << other.package << other.signature << key << true
                                  << QStringLiteral("signed with a different key") << 200 << qint64(-1) << qint64(0);
    // The manifest and the edited comment agree on 1.3.0, so comparing the two would find nothing
    // wrong. The row fails only because the comment is itself covered by a signature.
    QTest::newRow("edited trusted comment")
        << QStringLiteral("1.3.0") << good.package << withTrustedComment(good.signature, "korvex 1.3.0 linux-x86_64")
        << key << true << QStringLiteral("trusted comment of the update signature does not verify") << 200 << qint64(-1)
        << qint64(0);
    // The signature is genuine, but the manifest offers 1.2.0 while the signed comment says 1.0.5.
    // Comparing them keeps an old release from being passed off as a new one.
    const Release old = m_releases.value(QStringLiteral("old"));
    QTest::newRow("version mismatch") << v << old.package << old.signature << key << true
                                      << QStringLiteral("is for \"korvex 1.0.5 linux-x86_64\"") << 200 << qint64(-1)
                                      << qint64(0);
    const Release darwin = m_releases.value(QStringLiteral("darwin"));
    QTest::newRow("platform mismatch") << v << darwin.package << darwin.signature << key << true
                                       << QStringLiteral("is for \"korvex 1.2.0 darwin-x86_64\"") << 200 << qint64(-1)
                                       << qint64(0);
    QTest::newRow("garbage Base64") << v << good.package << QStringLiteral("%%% not base64 %%%") << key << true
                                    << QStringLiteral("not valid Base64") << 200 << qint64(-1) << qint64(0);
    QTest::newRow("empty signature") << v << good.package << QString() << key << true
                                     << QStringLiteral("The update signature is empty.") << 200 << qint64(-1)
                                     << qint64(0);
    QTest::newRow("Base64 of something else")
        << v << good.package << QString::fromLatin1(QByteArray("hello\n").toBase64()) << key << true
        << QStringLiteral("not a minisign signature") << 200 << qint64(-1) << qint64(0);
    // One character anywhere in the key line: its algorithm, its key id or the key itself.
    for (const qsizetype at : {76, 100, 140}) {
        QTest::addRow("public key with one character changed at %d", int(at))
            << v << good.package << good.signature << withOneCharacterChanged(key, at) << true << QString() << 200
            << qint64(-1) << qint64(0);
    }
    // Six bits per character put position 5 in bytes 3 and 4 of the decoded line, behind the two
    // algorithm bytes and inside the eight-byte key id. The signature then seems to come from
    // another key.
    QTest::newRow("public key file with its key id changed")
        << v << good.package << good.signature << withKeyLineCharacterChanged(key, 5) << true
        << QStringLiteral("signed with a different key") << 200 << qint64(-1) << qint64(0);
    // Position 30 falls in bytes 22 and 23, past the key id and inside the key. The id still
    // matches, so the updater goes on to verify, and the trusted comment is the first thing to
    // fail.
    QTest::newRow("public key file with its key changed")
        << v << good.package << good.signature << withKeyLineCharacterChanged(key, 30) << true
        << QStringLiteral("trusted comment of the update signature does not verify") << 200 << qint64(-1) << qint64(0);
    QTest::newRow("no public key configured")
        << v << good.package << good.signature << QString() << true << QStringLiteral("The update public key is empty.")
        << 200 << qint64(-1) << qint64(0);
    const Release slip = m_releases.value(QStringLiteral("slip"));
    QTest::newRow("signed package with a path outside the tree")
        << v << slip.package << slip.signature << key << false << QStringLiteral("unsafe path: ../escaped.txt") << 200
        << qint64(-1) << qint64(0);
    const Release noProgram = m_releases.value(QStringLiteral("no-program"));
    QTest::newRow("signed package without the program")
        << v << noProgram.package << noProgram.signature << key << false
        << QStringLiteral("does not contain bin/korvex") << 200 << qint64(-1) << qint64(0);
    const Release notZip = m_releases.value(QStringLiteral("not-zip"));
    QTest::newRow("signed file that is not an archive")
        << v << notZip.package << notZip.signature << key << false << QStringLiteral("not a readable archive") << 200
        << qint64(-1) << qint64(0);
    // Announces 100 bytes more than are sent, so the transfer ends early. The message is matched
    // loosely, by the words "update package" alone.
    QTest::newRow("download shorter than announced")
        << v << good.package << good.signature << key << false << QStringLiteral("update package") << 200
        << qint64(good.package.size() + 100) << qint64(0);
    // The limit is one byte below the real size, the closest case that must still be refused. Here
    // the announced length already shows it; in the next row no length is announced, so the
    // received bytes have to be counted.
    QTest::newRow("announced size over the limit")
        << v << good.package << good.signature << key << false << QStringLiteral("larger than allowed") << 200
        << qint64(-1) << qint64(good.package.size() - 1);
    QTest::newRow("unannounced size over the limit")
        << v << good.package << good.signature << key << false << QStringLiteral("larger than allowed") << 200
        << qint64(-2) << qint64(good.package.size() - 1);
    QTest::newRow("package missing on the server")
        << v << QByteArray("gone") << good.signature << key << false
        << QStringLiteral("Could not download the update package") << 404 << qint64(-1) << qint64(0);
}

void SelfUpdateTest::refusals()
{
    QFETCH(QString, version);
    QFETCH(QByteArray, package);
    QFETCH(QString, signature);
    QFETCH(QString, publicKey);
    QFETCH(bool, refusedAtCheck);
    QFETCH(QString, errorPart);
    QFETCH(int, status);
    QFETCH(qint64, announced);
    QFETCH(qint64, maxBytes);

    m_server.clear();
    const QString url = m_server.url(QStringLiteral("/pkg.zip")).toString();
    m_server.setBody(QStringLiteral("/latest.json"),
                     manifestOf(version, QStringLiteral("linux-x86_64"), url, signature));
    // Turns the row's code into the server's: -1 and -2 both pass -1 as the length, and -2 also
    // switches the announcement off. A value of 0 or more is announced as it stands.
    m_server.setResponse(QStringLiteral("/pkg.zip"),
                         {status, package, announced >= 0 ? announced : -1, announced != -2});
    const QString installed = freshInstall();
    const TreeSnapshot before = ReleaseTools::snapshot(installed);
    SelfUpdater::Config config = configFor(installed);
    config.publicKey = publicKey;
    if (maxBytes > 0)
        config.maxPackageBytes = maxBytes;
    SelfUpdater updater(config, &m_network);

    const UpdateCheckResult check = QCoro::waitFor(updater.check());
    // Rows refused at the check have no handle to go on with, so one is put together by hand from
    // the same data; the others use the one the check returned.
    UpdateHandle handle;
    if (refusedAtCheck) {
        QVERIFY(!check.update);
        QVERIFY(!check.error.isEmpty());
        QVERIFY2(check.error.contains(errorPart), qPrintable(check.error));
        // Whatever hands a handle over, the install side refuses it on its own.
        handle = UpdateHandle{version, {}, {}, QStringLiteral("1.1.0"), url, signature};
    } else {
        QVERIFY2(check.update, qPrintable(check.error));
        handle = *check.update;
    }
    const QString error = QCoro::waitFor(updater.downloadAndInstall(handle, {}));
    QVERIFY(!error.isEmpty());
    // A refusal due at the check must also come before the download on the install side, so there
    // the request log is tested instead of the wording.
    if (!refusedAtCheck)
        QVERIFY2(error.contains(errorPart), qPrintable(error));
    else
        QVERIFY2(!m_server.requests().contains(QStringLiteral("/pkg.zip")), "refused before anything is downloaded");

    // A refusal must leave the installation as it was, and nothing may remain beside it, such as a
    // partial download or an unpacked folder.
    QCOMPARE(ReleaseTools::snapshot(installed), before);
    const QString parent = QFileInfo(installed).absolutePath();
    QCOMPARE(ReleaseTools::entries(parent), QStringList{QStringLiteral("app")});
    // The listing above covers the folder next to app. This looks one level higher, where the
    // "../" entry would land if the package were unpacked directly beside the installation.
    QVERIFY(!QFileInfo::exists(QFileInfo(parent).absolutePath() + QStringLiteral("/escaped.txt")));
}

void SelfUpdateTest::buildFolderIsNeverReplaced()
{
    m_server.clear();
    const Release good = m_releases.value(QStringLiteral("good"));
    const QString url = m_server.url(QStringLiteral("/pkg.zip")).toString();
    m_server.setBody(QStringLiteral("/latest.json"),
                     manifestOf(QStringLiteral("1.2.0"), QStringLiteral("linux-x86_64"), url, good.signature));
    m_server.setBody(QStringLiteral("/pkg.zip"), good.package);
    const QString installed = freshInstall();
    // This file marks the folder as a build folder. It is written before the snapshot, so it
    // belongs to the state that must be preserved.
    QVERIFY(ReleaseTools::writeFile(installed + QStringLiteral("/CMakeCache.txt"), "# build\n"));
    const TreeSnapshot before = ReleaseTools::snapshot(installed);
    SelfUpdater updater(configFor(installed), &m_network);
    const UpdateCheckResult check = QCoro::waitFor(updater.check());
    // The check still offers the update, and the package and signature are good, so the refusal
    // below can only come from the kind of folder.
    QVERIFY(check.update);
    const QString error = QCoro::waitFor(updater.downloadAndInstall(*check.update, {}));
    QCOMPARE(error, QStringLiteral("This copy of Korvex runs from a build folder and cannot update itself."));
    QCOMPARE(ReleaseTools::snapshot(installed), before);
}

// Needs no display, but still provides the application object and event loop that the awaited
// network requests depend on.
QTEST_GUILESS_MAIN(SelfUpdateTest)
#include "SelfUpdateTest.moc"
