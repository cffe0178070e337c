#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace korvex {

// Fetches logos, profile pictures and attachment previews. The API client is never used for them: it
// would send the bearer token to whatever host serves the image. Requests go out plain (no
// Authorization, no cookies), http and https only, with a size cap and a timeout. Every image fetched is
// kept on the device, so an offline receipt or report card still shows the school's logo.
class RemoteImageLoader : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxBytes = 5 * 1024 * 1024;   // larger answers are abandoned
        int timeoutMs = 15000;                // no byte for this long: abandoned
        int maxSide = 6000;                   // pixels; a larger picture is refused before it is decoded
    };

    // deviceDir: where the device copies live (created when needed); empty keeps them in memory only.
    explicit RemoteImageLoader(QString deviceDir, QObject *parent = nullptr);
    RemoteImageLoader(QString deviceDir, Limits limits, QObject *parent = nullptr);
    ~RemoteImageLoader() override;

    // The picture at url, fetched now; when that fails, the copy on the device; else a null QImage
    // (the caller shows its placeholder). Non-http(s) addresses are refused without a request.
    QCoro::Task<QImage> load(QUrl url);

    // What is on the device for url right now; never waits and never touches the network (printing
    // uses this so a print never hangs on a slow image host).
    std::optional<QImage> cached(const QUrl &url) const;

    static bool isFetchable(const QUrl &url);

private:
    QCoro::Task<QByteArray> fetch(QUrl url);
    QImage decode(const QByteArray &bytes) const;
    QString devicePath(const QUrl &url) const;
    void keep(const QUrl &url, const QByteArray &bytes, const QImage &image);

    QString m_deviceDir;
    Limits m_limits;
    QNetworkAccessManager *m_network;
    mutable QHash<QString, QImage> m_memory;
};

} // namespace korvex
