// The whole update road with real files: the build installed as 1.1.0 into a temporary prefix, a
// newer package made from the same build by scripts/package and signed by minisign, served on
// loopback. The installed program finds it, downloads, verifies, installs and restarts into it.
#include "support/PackageServer.h"
#include "support/ReleaseTools.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex::test;

class SelfUpdateEndToEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installedCopyUpdatesAndRestartsIntoTheNewVersion();
};

void SelfUpdateEndToEndTest::installedCopyUpdatesAndRestartsIntoTheNewVersion()
{
    const QString build = qEnvironmentVariable("KORVEX_BUILD_DIR");
    const QString driver = qEnvironmentVariable("KORVEX_UPDATE_DRIVER");
    // Stops early when the variable does not name a configured CMake build, before the slow
    // install and packaging steps.
    QVERIFY(QFileInfo::exists(build + QStringLiteral("/CMakeCache.txt")));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PackageServer server;
    QVERIFY(server.listen());
    // A key pair made for this run. Its secret half signs the package and its public half goes to
    // the driver through the environment, so no real release key is involved.
    const KeyPair key = ReleaseTools::makeKeyPair(dir.path(), QStringLiteral("release"));
    QVERIFY(!key.publicKey.isEmpty());

    // The installed 1.1.0: what cmake --install puts in a prefix, and the program that updates it.
    const QString prefix = dir.filePath(QStringLiteral("opt/korvex"));
    QProcess install;
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix});
    QVERIFY(install.waitForFinished(120000));
    QCOMPARE(install.exitCode(), 0);
    QVERIFY(QFileInfo(prefix + QStringLiteral("/bin/korvex")).isExecutable());
    const QString installedDriver = prefix + QStringLiteral("/bin/korvex-update-driver");
    // The driver is not part of the normal install, so it is copied next to the program. The new
    // package adds it under the same path, bin/korvex-update-driver; without that, the updated
    // prefix would have no driver to restart into.
    QVERIFY(QFile::copy(driver, installedDriver));
    QVERIFY(QFile::setPermissions(installedDriver, QFile::permissions(driver)));

    const QString out = dir.filePath(QStringLiteral("release"));
    QString output;
    // Packages the same build under the number 1.2.0. The base URL points at the local server, so
    // the download the release file names stays on loopback.
    QVERIFY2(ReleaseTools::package({QStringLiteral("--key"), key.secretKeyFile, QStringLiteral("--out"), out,
                                    QStringLiteral("--build-dir"), build, QStringLiteral("--any-version"),
                                    QStringLiteral("--version"), QStringLiteral("1.2.0"), QStringLiteral("--base-url"),
                                    server.url(QStringLiteral("/download")).toString(), QStringLiteral("--add"),
                                    driver + QStringLiteral(":bin/korvex-update-driver")},
                                   &output),
             qPrintable(output));
    // Both bodies must be in place before the driver starts, as it asks for latest.json and then
    // for the package.
    server.setBody(QStringLiteral("/releases/latest/download/latest.json"),
                   ReleaseTools::readFile(out + QStringLiteral("/latest.json")));
    const QString packageName = QStringLiteral("korvex-1.2.0-linux-x86_64.zip");
    const QByteArray package = ReleaseTools::readFile(out + u'/' + packageName);
    QVERIFY(!package.isEmpty());
    server.setBody(QStringLiteral("/download/") + packageName, package);

    const QString log = dir.filePath(QStringLiteral("driver.log"));
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEX_UPDATE_ENDPOINT"),
               server.url(QStringLiteral("/releases/latest/download/latest.json")).toString());
    env.insert(QStringLiteral("KORVEX_UPDATE_PUBKEY"), key.publicKey);
    env.insert(QStringLiteral("KORVEX_UPDATE_DRIVER_LOG"), log);
    app.setProcessEnvironment(env);
    // Passes the driver's output through to the test's own, where it helps to explain a failure.
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(installedDriver);
    QVERIFY(app.waitForStarted());
    // The server lives in this process, so the event loop must run while the copy updates itself.
    QTRY_VERIFY_WITH_TIMEOUT(app.state() == QProcess::NotRunning, 60000);
    QCOMPARE(app.exitCode(), 0);
    // The restarted copy is a separate process that app does not track, so its progress is
    // followed through the log file.
    QTRY_VERIFY_WITH_TIMEOUT(ReleaseTools::readFile(log).contains("running korvex"), 30000);

    const QStringList steps = QString::fromUtf8(ReleaseTools::readFile(log)).split(u'\n', Qt::SkipEmptyParts);
    // The exact order of the road: start, find, install, then start and run as the new version.
    // The byte count must equal the size of the package that was served.
    const QStringList expected{QStringLiteral("started none"), QStringLiteral("found 1.2.0"),
                               QStringLiteral("installed %1 bytes").arg(package.size()),
                               QStringLiteral("started korvex 1.2.0 linux-x86_64"),
                               QStringLiteral("running korvex 1.2.0 linux-x86_64")};
    QCOMPARE(steps, expected);
    // One look for a release and one download; the restarted copy must not fetch anything again.
    QCOMPARE(server.requests(), (QStringList{QStringLiteral("/releases/latest/download/latest.json"),
                                             QStringLiteral("/download/") + packageName}));
    QVERIFY(QFileInfo(prefix + QStringLiteral("/bin/korvex")).isExecutable());
    QCOMPARE(ReleaseTools::readFile(prefix + QStringLiteral("/share/korvex/release")),
             QByteArray("korvex 1.2.0 linux-x86_64\n"));
    // The folder around the prefix must hold the installed program alone, with no backup or
    // unpacked copy left beside it.
    QCOMPARE(ReleaseTools::entries(dir.filePath(QStringLiteral("opt"))), QStringList{QStringLiteral("korvex")});
}

QTEST_GUILESS_MAIN(SelfUpdateEndToEndTest)
#include "SelfUpdateEndToEndTest.moc"
