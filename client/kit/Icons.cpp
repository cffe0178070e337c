#include "Icons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace korvex {
namespace {

// The kit's body text colour, used when a caller does not pick one.
const QColor kDefaultIconColor(0x30, 0x39, 0x72);

QByteArray iconSource(const QString &name)
{
    static QHash<QString, QByteArray> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    cache.insert(name, text);
    return text;
}

QByteArray coloured(const QString &name, const QColor &color)
{
    QByteArray svg = iconSource(name);
    const QColor c = color.isValid() ? color : kDefaultIconColor;
    svg.replace("currentColor", c.name(QColor::HexRgb).toLatin1());
    if (c.alpha() < 255) {
        // Stroke opacity keeps translucent colours (disabled buttons) faithful in the drawing.
        svg.replace("<svg ", QByteArray("<svg opacity=\"") + QByteArray::number(c.alphaF(), 'f', 3) + "\" ");
    }
    return svg;
}

void renderInto(QPainter *painter, const QRectF &rect, const QByteArray &svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    renderer.render(painter, rect);
}

// Renders the drawing for every size asked, instead of scaling one bitmap, so icons stay sharp.
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        renderInto(painter, rect, coloured(m_name, colorFor(mode)));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks with the size already in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const qreal dpr = scale > 0 ? scale : 1.0;
        return iconPixmap(m_name, colorFor(mode), qMin(size.width(), size.height()) / dpr, dpr);
    }

    QIconEngine *clone() const override { return new SvgIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("korvex-svg"); }
    bool isNull() override { return iconSource(m_name).isEmpty(); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        QColor c = m_color.isValid() ? m_color : kDefaultIconColor;
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.4);
        return c;
    }

    QString m_name;
    QColor m_color;
};

} // namespace

QPixmap iconPixmap(const QString &name, const QColor &color, qreal size, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int device = qMax(1, qRound(size * dpr));
    // A button's icon is asked for at every paint (a hover, a focus change): the drawing is parsed and
    // rendered once per name, colour and size, and kept in the application's bounded pixmap cache.
    const QString key = QStringLiteral("korvex-icon|%1|%2|%3|%4")
                            .arg(name)
                            .arg(color.isValid() ? color.rgba() : kDefaultIconColor.rgba())
                            .arg(device)
                            .arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // The drawings use one colour: each is drawn once per size as a shape, and every colour is that
    // shape filled (a translucent colour fades the whole drawing, as the drawing's own opacity would).
    const QString shapeKey = QStringLiteral("korvex-icon-shape|%1|%2").arg(name).arg(device);
    QPixmap shape;
    if (!QPixmapCache::find(shapeKey, &shape)) {
        shape = QPixmap(device, device);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            renderInto(&painter, QRectF(0, 0, device, device), coloured(name, Qt::black));
        }
        QPixmapCache::insert(shapeKey, shape);
    }
    pixmap = QPixmap(device, device);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.drawPixmap(0, 0, shape);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color.isValid() ? color : kDefaultIconColor);
    }
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    Q_UNUSED(size); // the engine renders whatever size the widget asks for
    return QIcon(new SvgIconEngine(name, color));
}

} // namespace korvex
