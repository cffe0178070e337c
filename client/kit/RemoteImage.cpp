/*
 * Shows a network picture in a fixed-size label. Setting an address first paints the copy the
 * loader already holds, if there is one, then starts a coroutine that paints the fetched picture
 * when it arrives. A ticket taken at the start of each load is checked after the wait, so an
 * answer for a replaced address neither repaints nor signals.
 */
#include "RemoteImage.h"

#include "Icons.h"
#include "RemoteImageLoader.h"

#include <QPixmap>

namespace korvex {

namespace {
const QColor kPlaceholder(0xA0, 0xA4, 0xC4);
}

RemoteImage::RemoteImage(RemoteImageLoader *loader, QSize box, QString placeholderIcon, QWidget *parent)
    : QLabel(parent), m_loader(loader), m_box(box), m_placeholderIcon(std::move(placeholderIcon))
{
    setObjectName(QStringLiteral("remoteImage"));
    setFixedSize(box);
    setAlignment(Qt::AlignCenter);
    display(QImage());
}

void RemoteImage::setUrl(const QUrl &url)
{
    m_url = url;
    // Comes before the early return too, so a load still running for the previous address cannot
    // paint over the placeholder.
    m_guard.invalidate();
    if (!m_loader || !RemoteImageLoader::isFetchable(url)) {
        display(QImage());
        Q_EMIT settled();
        return;
    }
    display(m_loader->cached(url).value_or(QImage()));
    load(url);
}

QCoro::Task<void> RemoteImage::load(QUrl url)
{
    // The widget can be deleted during the wait, so this pointer is tested before any member is
    // touched.
    QPointer<RemoteImage> self(this);
    const auto ticket = m_guard.next();
    const QImage image = co_await m_loader->load(url);
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    // A failed refresh keeps the device copy already shown.
    if (!image.isNull() || m_placeholder)
        display(image);
    Q_EMIT settled();
}

void RemoteImage::display(const QImage &image)
{
    m_image = image;
    m_placeholder = image.isNull();
    const qreal ratio = devicePixelRatioF();
    if (m_placeholder) {
        const qreal side = qMin(m_box.width(), m_box.height()) * 0.5;
        setPixmap(iconPixmap(m_placeholderIcon, kPlaceholder, side, ratio));
        return;
    }
    // Scaled in device pixels: a 40 by 40 box at ratio 2 gets a pixmap of up to 80 by 80, shown at
    // 40 by 40.
    QPixmap pixmap = QPixmap::fromImage(
        image.scaled(m_box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    setPixmap(pixmap);
}

} // namespace korvex
