#pragma once

#include "LatestRequest.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace korvex {

class RemoteImageLoader;

// A picture from the network in a fixed box: the device copy at once when there is one, the fresh
// picture when it arrives, and a placeholder icon while there is neither or when the address fails.
// A newer address always wins over an older one still loading.
class RemoteImage : public QLabel {
    Q_OBJECT
public:
    RemoteImage(RemoteImageLoader *loader, QSize box, QString placeholderIcon = QStringLiteral("school"),
                QWidget *parent = nullptr);

    // An empty or refused address shows the placeholder.
    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    bool showsPlaceholder() const { return m_placeholder; }
    QImage image() const { return m_image; }

Q_SIGNALS:
    // The load for the current address ended (shown or placeholder).
    void settled();

private:
    QCoro::Task<void> load(QUrl url);
    void display(const QImage &image);

    QPointer<RemoteImageLoader> m_loader;
    QSize m_box;
    QString m_placeholderIcon;
    QUrl m_url;
    QImage m_image;
    bool m_placeholder = true;
    LatestRequest m_guard;
};

} // namespace korvex
