/*
 * Finds, downloads, verifies and installs a newer release of the application. check() fetches a
 * JSON manifest, compares versions and returns a handle once the signature's trusted comment fits
 * the release. downloadAndInstall() takes that handle, repeats the checks, downloads into a
 * staging folder beside the installed copy, verifies the package and swaps the unpacked tree in.
 * Both are coroutines that wait on network replies or worker threads without blocking the event
 * loop. They share the configuration, which is set at construction and just read afterwards.
 */
#include "host/SelfUpdater.h"

#include "host/Minisign.h"
#include "host/UpdateInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QThread>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorothread.h>

#include <memory>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace korvex {

namespace {

// The handlers on these replies point at locals of a coroutine, so they are disconnected before
// abort() can emit anything. deleteLater() is used because the reply may still be in the middle of
// emitting a signal.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        if (reply) {
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// The three numbers of the version in order, and the dot-separated parts of the pre-release tag;
// an empty list means a full release.
struct SemVer {
    QList<quint64> core;
    QStringList preRelease;
};

bool isNumeric(const QString &s)
{
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    return digits.match(s).hasMatch();
}

std::optional<SemVer> parseSemVer(const QString &text)
{
    // Group 4 is the pre-release tag without its hyphen. Build metadata after a plus sign is
    // matched but not captured, so 1.2.3+a and 1.2.3+b compare as equal.
    static const QRegularExpression pattern(
        u"^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)(?:-([0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*))?"
        u"(?:\\+[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?$"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    SemVer version;
    for (int i = 1; i <= 3; ++i) {
        bool ok = false;
        version.core.append(match.captured(i).toULongLong(&ok));
        // A number too large for 64 bits is refused instead of being compared as 0.
        if (!ok)
            return std::nullopt;
    }
    if (match.hasCaptured(4)) {
        version.preRelease = match.captured(4).split(u'.');
        for (const QString &id : version.preRelease) {
            // Numeric parts may not start with a zero, so 1.0.0-01 is refused while 1.0.0-0 and
            // 1.0.0-0a pass. compareIdentifiers depends on this.
            if (isNumeric(id) && id.size() > 1 && id.startsWith(u'0'))
                return std::nullopt;
        }
    }
    return version;
}

int compareIdentifiers(const QString &a, const QString &b)
{
    const bool aNumeric = isNumeric(a);
    const bool bNumeric = isNumeric(b);
    if (aNumeric && bNumeric) {
        // Without leading zeros the longer number is the larger one, so 9 sorts before 10.
        // Comparing digits as text also copes with numbers of any length.
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return a.compare(b);
    }
    // A numeric part sorts before one with letters: 1.0.0-1 comes before 1.0.0-alpha.
    if (aNumeric != bNumeric)
        return aNumeric ? -1 : 1;
    // Plain character order, in which capitals come before small letters. Callers may use just the
    // sign of the result.
    return a.compare(b);
}

QString errorOf(const QNetworkReply &reply, const QString &what)
{
    // Without an HTTP status the attribute converts to 0, and then the reply's error alone
    // decides. The first test catches answers outside 200 to 299 that Qt does not treat as errors,
    // such as 304.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() == QNetworkReply::NoError && status != 0 && (status < 200 || status > 299))
        return u"Could not download the %1: the server answered %2."_s.arg(what).arg(status);
    if (reply.error() != QNetworkReply::NoError)
        return u"Could not download the %1: %2"_s.arg(what, reply.errorString());
    return {};
}

QNetworkRequest requestFor(const QUrl &url, int timeoutMs)
{
    QNetworkRequest request(url);
    // The limit runs out when no bytes move for that long, so a slow download that keeps moving is
    // not cut off.
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Following a redirect from HTTPS to HTTP would undo the point of asking for HTTPS.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

bool isHttp(const QUrl &url)
{
    // QUrl stores the scheme in lower case, so comparing with lower-case names is enough.
    return url.isValid() && (url.scheme() == u"https"_s || url.scheme() == u"http"_s) && !url.host().isEmpty();
}

} // namespace

SelfUpdater::SelfUpdater(Config config, QNetworkAccessManager *network)
    : m_config(std::move(config)), m_network(network)
{
}

SelfUpdater::Config SelfUpdater::defaultConfig()
{
    Config config;
    config.endpoint = QUrl(QStringLiteral(KORVEX_UPDATE_ENDPOINT_DEFAULT));
    config.publicKey = QStringLiteral(KORVEX_UPDATE_PUBKEY_DEFAULT);
#if KORVEX_DEV_OVERRIDES
    // The environment is consulted only in builds with KORVEX_DEV_OVERRIDES switched on; other
    // builds keep the compiled-in address and key.
    if (qEnvironmentVariableIsSet("KORVEX_UPDATE_ENDPOINT"))
        config.endpoint = QUrl(qEnvironmentVariable("KORVEX_UPDATE_ENDPOINT"));
    if (qEnvironmentVariableIsSet("KORVEX_UPDATE_PUBKEY"))
        config.publicKey = qEnvironmentVariable("KORVEX_UPDATE_PUBKEY");
    // Development builds are pointed at local test servers, which speak plain HTTP.
    config.requireHttps = false;
#endif
    config.currentVersion = QStringLiteral(KORVEX_VERSION);
#if defined(Q_OS_MACOS)
    config.platform = u"darwin-x86_64"_s;
#else
    config.platform = u"linux-x86_64"_s;
#endif
    // The installed application is the install directory above bin/ on Linux and the .app bundle
    // above Contents/MacOS on macOS.
#if defined(Q_OS_MACOS)
    const QDir installDir(QCoreApplication::applicationDirPath() + u"/../.."_s);
#else
    const QDir installDir(QCoreApplication::applicationDirPath() + u"/.."_s);
#endif
    // absolutePath() resolves the ".." parts, which matters because the staging folder is later
    // named after the last part of this path. For a program at /opt/app/bin/run this gives
    // /opt/app, and the executable becomes bin/run.
    config.installDir = installDir.absolutePath();
    config.executable = installDir.relativeFilePath(QCoreApplication::applicationFilePath());
    return config;
}

// Answers -1, 0 or 1 for a older than, equal to or newer than b, and no value when either text is
// not a valid version.
std::optional<int> SelfUpdater::compareVersions(const QString &a, const QString &b)
{
    const std::optional<SemVer> left = parseSemVer(a);
    const std::optional<SemVer> right = parseSemVer(b);
    if (!left || !right)
        return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        if (left->core[i] != right->core[i])
            return left->core[i] < right->core[i] ? -1 : 1;
    }
    // A pre-release comes before the release it leads to.
    if (left->preRelease.isEmpty() || right->preRelease.isEmpty())
        return int(left->preRelease.isEmpty()) - int(right->preRelease.isEmpty());
    // Compares part by part up to the shorter list. For beta.2 against beta.11 the first parts
    // match, then 2 is shorter than 11, and the answer is -1.
    for (qsizetype i = 0; i < std::min(left->preRelease.size(), right->preRelease.size()); ++i) {
        if (const int c = compareIdentifiers(left->preRelease[i], right->preRelease[i]); c != 0)
            return c < 0 ? -1 : 1;
    }
    if (left->preRelease.size() == right->preRelease.size())
        return 0;
    // With all shared parts equal, the shorter tag is the older one: alpha comes before alpha.1.
    return left->preRelease.size() < right->preRelease.size() ? -1 : 1;
}

// The exact text a release has to be signed with, for example "korvex 1.4.0 linux-x86_64".
// Changing the format here makes signatures with the old text fail.
QString SelfUpdater::trustedCommentFor(const QString &version, const QString &platform)
{
    return u"korvex %1 %2"_s.arg(version, platform);
}

// Needs no package, so check() can call it before any download. It covers the key id, the global
// signature and the comment's text, but not the package contents; verifyFile does that later.
QString SelfUpdater::checkSignatureOf(const QString &version, const QString &signatureText) const
{
    Minisign::PublicKey key;
    if (QString error = Minisign::parsePublicKey(m_config.publicKey, key); !error.isEmpty())
        return error;
    Minisign::Signature signature;
    if (QString error = Minisign::parseSignature(signatureText, signature); !error.isEmpty())
        return error;
    if (QString error = Minisign::verifyTrustedComment(key, signature); !error.isEmpty())
        return error;
    // Ties the signature to one version and platform. A manifest that announces 2.0.0 but carries
    // the signature of 1.9.0 is refused here, although that signature is genuine.
    const QString expected = trustedCommentFor(version, m_config.platform);
    if (QString::fromUtf8(signature.trustedComment) != expected) {
        return u"The update signature is for \"%1\", not for \"%2\"."_s.arg(QString::fromUtf8(signature.trustedComment),
                                                                            expected);
    }
    return {};
}

QCoro::Task<UpdateCheckResult> SelfUpdater::check()
{
    const QUrl endpoint = m_config.endpoint;
    if (!isHttp(endpoint))
        co_return UpdateCheckResult{u"The update address is not a valid web address."_s, std::nullopt};
    if (m_config.requireHttps && endpoint.scheme() != u"https"_s)
        co_return UpdateCheckResult{u"The update address must use HTTPS."_s, std::nullopt};

    ReplyPtr reply(m_network->get(requestFor(endpoint, m_config.transferTimeoutMs)));
    QByteArray body;
    bool tooLarge = false;
    QNetworkReply *raw = reply.get();
    const qint64 cap = m_config.maxManifestBytes;
    // The size is checked as data arrives, so an oversized answer stops early. The abort finishes
    // the reply, which lets the waiting coroutine go on.
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &body, &tooLarge, cap] {
        body += raw->readAll();
        if (body.size() > cap) {
            tooLarge = true;
            raw->abort();
        }
    });
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // not end.
    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    // Looked at before errorOf, which would report the abort as a cancelled transfer and hide the
    // real cause.
    if (tooLarge)
        co_return UpdateCheckResult{u"The update manifest is larger than allowed."_s, std::nullopt};
    if (QString error = errorOf(*raw, u"update manifest"_s); !error.isEmpty())
        co_return UpdateCheckResult{error, std::nullopt};
    // url() is the address after any redirects, so the final hop is held to HTTPS as well.
    if (m_config.requireHttps && raw->url().scheme() != u"https"_s)
        co_return UpdateCheckResult{u"The update address must use HTTPS."_s, std::nullopt};
    // Takes whatever arrived after the last readyRead.
    body += raw->readAll();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (!document.isObject())
        co_return UpdateCheckResult{u"The update manifest is not valid JSON."_s, std::nullopt};
    const QJsonObject manifest = document.object();
    // A missing or non-text version becomes an empty string, which compareVersions refuses.
    const QString version = manifest.value(u"version"_s).toString();
    const std::optional<int> order = compareVersions(version, m_config.currentVersion);
    if (!order)
        co_return UpdateCheckResult{u"The update manifest names no valid version."_s, std::nullopt};
    // The same or an older version is no failure: the result has neither an error nor a handle,
    // and callers must read that as being up to date.
    if (*order <= 0)
        co_return UpdateCheckResult{};

    const QJsonValue entry = manifest.value(u"platforms"_s).toObject().value(m_config.platform);
    if (!entry.isObject())
        co_return UpdateCheckResult{u"The release %1 has no package for %2."_s.arg(version, m_config.platform),
                                    std::nullopt};
    UpdateHandle handle;
    handle.version = version;
    // Date and notes may be missing and are then empty; the address and the signature are checked
    // below.
    handle.date = manifest.value(u"pub_date"_s).toString();
    handle.body = manifest.value(u"notes"_s).toString();
    handle.currentVersion = m_config.currentVersion;
    handle.url = entry.toObject().value(u"url"_s).toString();
    handle.signature = entry.toObject().value(u"signature"_s).toString();
    if (!isHttp(QUrl(handle.url)))
        co_return UpdateCheckResult{u"The release %1 has no valid package address."_s.arg(version), std::nullopt};
    // A release whose signature cannot be right is refused before anything is downloaded.
    if (QString error = checkSignatureOf(version, handle.signature); !error.isEmpty())
        co_return UpdateCheckResult{error, std::nullopt};
    co_return UpdateCheckResult{{}, handle};
}

// Confirms that the configured folder really is a replaceable installation before anything is
// downloaded into its parent.
QString SelfUpdater::checkInstallDir() const
{
    const QDir dir(m_config.installDir);
    if (m_config.installDir.isEmpty() || !dir.exists())
        return u"The installed application could not be found."_s;
    // Replacing a build folder with a package would throw away the build.
    if (dir.exists(u"CMakeCache.txt"_s))
        return u"This copy of Korvex runs from a build folder and cannot update itself."_s;
    // A relative path starting with ".." means the running program lies outside the folder that
    // would be replaced.
    if (m_config.executable.isEmpty() || m_config.executable.startsWith(u".."_s) ||
        !QFileInfo(dir.filePath(m_config.executable)).isExecutable())
        return u"The installed application could not be found."_s;
    return {};
}

// The state of one package download, shared between the readyRead handler and the coroutine that
// waits for the end. It lives in the coroutine's frame and does not own the reply or the file.
struct SelfUpdater::Download {
    QNetworkReply *reply = nullptr;
    QFile *file = nullptr;
    std::function<void(const UpdateProgress &)> onProgress;
    qint64 cap = 0;
    // 0 stands for a length the server did not give; the checks against the announced length are
    // then skipped, and the cap still applies.
    qint64 announced = 0;
    qint64 received = 0;
    bool started = false;
    QString error;

    // Runs its body once, on the first read, when the headers are known. An announced length above
    // the cap ends the download before any byte is written.
    void start()
    {
        if (started)
            return;
        started = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        announced = length.isValid() ? std::max<qint64>(0, length.toLongLong()) : 0;
        if (announced > cap) {
            fail(u"The update package is larger than allowed."_s);
            return;
        }
        if (onProgress)
            onProgress({UpdateProgress::Started, announced, 0});
    }

    void fail(const QString &message)
    {
        // The first cause is kept; later failures do not overwrite it.
        if (error.isEmpty())
            error = message;
        reply->abort();
    }

    void read()
    {
        start();
        // start() may just have failed, and nothing may be written after a failure.
        if (!error.isEmpty())
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        // Counted and checked before the write, so the file does not grow past the cap or the
        // announced length.
        received += chunk.size();
        if (received > cap)
            return fail(u"The update package is larger than allowed."_s);
        if (announced > 0 && received > announced)
            return fail(u"The update package is longer than the server announced."_s);
        if (file->write(chunk) != chunk.size())
            return fail(u"Could not save the update package: %1"_s.arg(file->errorString()));
        // Reports the size of this chunk, not the running total: chunks of 4096 and 1024 bytes
        // arrive as 4096 and 1024, and the receiver adds them up.
        if (onProgress)
            onProgress({UpdateProgress::Progress, 0, chunk.size()});
    }
};

QCoro::Task<QString> SelfUpdater::downloadPackage(QUrl url, QString path,
                                                  std::function<void(const UpdateProgress &)> onProgress)
{
    QFile file(path);
    // NewOnly makes the open fail if the file already exists, so nothing is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        co_return u"Could not save the update package: %1"_s.arg(file.errorString());
    ReplyPtr reply(m_network->get(requestFor(url, m_config.transferTimeoutMs)));
    Download download;
    download.reply = reply.get();
    download.file = &file;
    download.onProgress = std::move(onProgress);
    download.cap = m_config.maxPackageBytes;
    // The address stays valid across the wait because locals of a coroutine live in its frame.
    // ReplyDeleter cuts the connection when the frame goes.
    Download *state = &download;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [state] { state->read(); });
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    // Checked before errorOf, because fail() aborts the reply and its own error would just say the
    // transfer was cancelled.
    if (!download.error.isEmpty())
        co_return download.error;
    if (QString error = errorOf(*reply, u"update package"_s); !error.isEmpty())
        co_return error;
    // Picks up the tail after the last readyRead. With an empty body it is also the call that runs
    // start().
    download.read();
    if (!download.error.isEmpty())
        co_return download.error;
    // Too many bytes are caught in read(); this catches too few.
    if (download.announced > 0 && download.received != download.announced)
        co_return u"The update package download was incomplete."_s;
    // The package is opened again by path for verification, so buffered bytes must be written out
    // first. A full disk may show up only here.
    if (!file.flush())
        co_return u"Could not save the update package: %1"_s.arg(file.errorString());
    co_return QString();
}

// Runs on a worker thread after the package has been verified. Each failure before the swap
// returns with the installed copy still in place.
QString SelfUpdater::installPackage(const QString &packagePath, const QString &stagingDir) const
{
    const QString tree = stagingDir + u"/tree"_s;
    if (QString error = UpdateInstaller::unpack(packagePath, tree); !error.isEmpty())
        return error;
    // The package must hold the program the next start runs, or the swap would leave nothing to start.
    if (!QFileInfo(QDir(tree).filePath(m_config.executable)).isExecutable())
        return u"The update package does not contain %1."_s.arg(m_config.executable);
    // The unpacked top folder takes over the permissions of the installed one. The mask drops the
    // file type bits: 040755 becomes 0755. If the installed folder cannot be read, the mode stays
    // as unpacked.
    struct stat installed {};
    if (::stat(QFile::encodeName(m_config.installDir).constData(), &installed) == 0)
        ::chmod(QFile::encodeName(tree).constData(), installed.st_mode & 07777);
    // On the disk before it takes the installed copy's place, and the swap itself after.
    if (QString error = UpdateInstaller::syncTree(tree); !error.isEmpty())
        return error;
    if (QString error = UpdateInstaller::swap(m_config.installDir, tree); !error.isEmpty())
        return error;
    // The name of the installed folder is an entry in its parent, so the parent is what has to be
    // synced after the swap.
    UpdateInstaller::syncDirectory(QFileInfo(m_config.installDir).absolutePath());
    return {};
}

// The updater has to outlive the returned task, because the coroutine and its two threads read its
// configuration. An empty result means the new copy is in place.
QCoro::Task<QString> SelfUpdater::downloadAndInstall(UpdateHandle handle,
                                                     std::function<void(const UpdateProgress &)> onProgress)
{
    // The handle is checked again: whatever hands it over, only a package signed for this release installs.
    const QUrl url(handle.url);
    if (!isHttp(url))
        co_return u"The release %1 has no valid package address."_s.arg(handle.version);
    if (QString error = checkSignatureOf(handle.version, handle.signature); !error.isEmpty())
        co_return error;
    if (QString error = checkInstallDir(); !error.isEmpty())
        co_return error;

    // Everything is staged beside the installed copy, on its file system, and removed at the end
    // whatever happens: after a swap the staging folder holds the previous copy.
    const QFileInfo installInfo(m_config.installDir);
    // For /opt/app the folder is /opt/.app.update- followed by six characters that Qt picks to
    // make the name unique.
    QTemporaryDir staging(installInfo.absolutePath() + u"/."_s + installInfo.fileName() + u".update-XXXXXX"_s);
    if (!staging.isValid())
        co_return u"Could not prepare the update beside the installed application: %1"_s.arg(staging.errorString());
    const QString packagePath = staging.filePath(u"package.zip"_s);

    // onProgress is passed as a copy because it is needed again after verification.
    if (QString error = co_await downloadPackage(url, packagePath, onProgress); !error.isEmpty())
        co_return error;
    // Verifying, unpacking and syncing a package of many megabytes runs on a thread of its own, so
    // the window keeps answering; it only reads this updater's settings.
    QString verified;
    const QString signatureText = handle.signature;
    // The captured references point into the coroutine's frame, which stays in place while the
    // task waits for the thread.
    std::unique_ptr<QThread> verifier(QThread::create([this, &verified, &packagePath, &signatureText] {
        Minisign::PublicKey key;
        Minisign::Signature signature;
        // The results can be left unread: checkSignatureOf has already parsed the same key and
        // signature texts without error.
        Minisign::parsePublicKey(m_config.publicKey, key);
        Minisign::parseSignature(signatureText, signature);
        verified = Minisign::verifyFile(key, signature, packagePath);
    }));
    verifier->start();
    // The worker writes its result before it finishes and the coroutine reads it afterwards, so no
    // lock is needed.
    co_await qCoro(verifier.get()).waitForFinished();
    if (!verified.isEmpty())
        co_return verified;
    // Sent when the package is downloaded and verified, before it is installed. Whether the
    // installation worked is told by the task's result alone.
    if (onProgress)
        onProgress({UpdateProgress::Finished, 0, 0});
    QString installed;
    const QString stagingPath = staging.path();
    // A second thread, started only after verification has passed, so nothing is unpacked from a
    // refused package.
    std::unique_ptr<QThread> installer(QThread::create([this, &installed, &packagePath, &stagingPath] {
        installed = installPackage(packagePath, stagingPath);
    }));
    installer->start();
    co_await qCoro(installer.get()).waitForFinished();
    co_return installed;
}

} // namespace korvex
