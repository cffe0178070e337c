/*
 * Downloads images over http or https and keeps those that decode, in memory and, when a device
 * folder is set, as files. A load tries the network first and falls back to the kept copy when the
 * transfer fails or its bytes do not decode. Downloaded bytes and files read back go through the
 * same decoder, so the limit on picture dimensions holds for both. Memory and files are looked up
 * by the same normalized address.
 */
#include "RemoteImageLoader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Dot segments are resolved, so /a/../logo.png and /logo.png on one host share an entry. File
// names are derived from this text as well, so changing its form would orphan the copies already
// on the device.
QString keyOf(const QUrl &url)
{
    return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
}

} // namespace

RemoteImageLoader::RemoteImageLoader(QString deviceDir, QObject *parent)
    : RemoteImageLoader(std::move(deviceDir), Limits{}, parent)
{
}

RemoteImageLoader::RemoteImageLoader(QString deviceDir, Limits limits, QObject *parent)
    : QObject(parent), m_deviceDir(std::move(deviceDir)), m_limits(limits), m_network(new QNetworkAccessManager(this))
{
    // Redirects are followed, except from https down to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

RemoteImageLoader::~RemoteImageLoader() = default;

bool RemoteImageLoader::isFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

QCoro::Task<QImage> RemoteImageLoader::load(QUrl url)
{
    if (!isFetchable(url))
        co_return QImage();
    QPointer<RemoteImageLoader> self(this);
    const QByteArray bytes = co_await fetch(url);
    // The loader can be deleted while the request runs; its members must not be used after that.
    if (!self)
        co_return QImage();
    if (!bytes.isEmpty()) {
        const QImage image = decode(bytes);
        if (!image.isNull()) {
            keep(url, bytes, image);
            co_return image;
        }
    }
    // Reached after a failed transfer and also after bytes that do not decode, so a bad answer
    // never replaces a good copy.
    co_return cached(url).value_or(QImage());
}

// Gives the body, or an empty array for every kind of failure: a network error, a status outside
// 200 to 299, or a size beyond the cap. The caller cannot tell these apart and treats them alike.
QCoro::Task<QByteArray> RemoteImageLoader::fetch(QUrl url)
{
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_limits.timeoutMs);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply *reply = m_network->get(request);
    const qint64 cap = m_limits.maxBytes;
    bool tooLarge = false;
    // An announced or delivered size beyond the cap stops the transfer at once rather than after the
    // whole body arrived.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, &tooLarge] {
        // A host may leave the length out; the count of received bytes below then catches an
        // oversized body.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap) {
            tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap, &tooLarge](qint64 received, qint64) {
        if (received > cap) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A host that trickles bytes never trips the idle timeout; the whole transfer has a ceiling too.
    QTimer::singleShot(m_limits.timeoutMs * 2, reply, [reply] { reply->abort(); });
    // The signal fires once, so waiting for it on a reply that has already finished would never
    // end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge || reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        co_return QByteArray();
    const QByteArray body = reply->readAll();
    if (body.size() > cap)
        co_return QByteArray();
    co_return body;
}

QImage RemoteImageLoader::decode(const QByteArray &bytes) const
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A few kilobytes can describe a picture of gigapixels; its size is known before it is decoded.
    const QSize size = reader.size();
    // A format whose reader cannot tell the size in advance is refused as well, because its size
    // is invalid here.
    if (!size.isValid() || size.width() > m_limits.maxSide || size.height() > m_limits.maxSide)
        return QImage();
    return reader.read();
}

// The hash turns an address of any length into 64 hex digits, which are valid in a file name. An
// empty result means that no device copies are kept.
QString RemoteImageLoader::devicePath(const QUrl &url) const
{
    if (m_deviceDir.isEmpty())
        return {};
    const QByteArray digest = QCryptographicHash::hash(keyOf(url).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(m_deviceDir).filePath(QString::fromLatin1(digest) + u".img"_s);
}

// Memory is filled first, so the picture stays available during this run even when the folder
// cannot be created or written. The file gets the bytes as received, not the decoded picture.
void RemoteImageLoader::keep(const QUrl &url, const QByteArray &bytes, const QImage &image)
{
    m_memory.insert(keyOf(url), image);
    const QString path = devicePath(url);
    if (path.isEmpty() || !QDir().mkpath(m_deviceDir))
        return;
    // QSaveFile replaces the target only on commit, so a failed write leaves the earlier copy
    // intact.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        if (!file.commit())
            qWarning("[images] could not keep a device copy of an image");
    }
}

// A copy found on disk is put into memory so that the next call skips the file and the decoding;
// this is why a const method changes m_memory.
std::optional<QImage> RemoteImageLoader::cached(const QUrl &url) const
{
    const QString key = keyOf(url);
    if (const auto it = m_memory.constFind(key); it != m_memory.constEnd())
        return *it;
    const QString path = devicePath(url);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > m_limits.maxBytes)
        return std::nullopt;
    const QImage image = decode(file.readAll());
    if (image.isNull())
        return std::nullopt;
    m_memory.insert(key, image);
    return image;
}

} // namespace korvex
