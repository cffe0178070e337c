// Build tool: renders the master application icon drawing into the PNG sizes the bundle carries.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {
// Draws the vector image afresh at the given size instead of scaling a bitmap, so each icon is
// sharp. Returns false if the file cannot be written.
bool render(QSvgRenderer &svg, int size, const QString &path)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show through wherever the drawing is
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    return image.save(path);
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Wrong usage exits with 2, a failed read or write with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvex-iconrender <icon.svg> <out-dir>\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "korvex-iconrender: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    // The chain stops at the first file that fails. The "128x128@2x" icon is 256 pixels wide.
    const bool ok = render(svg, 32, out + "/32x32.png") && render(svg, 128, out + "/128x128.png")
        && render(svg, 256, out + "/128x128@2x.png") && render(svg, 256, out + "/icon-256.png")
        && render(svg, 512, out + "/icon-512.png") && render(svg, 1024, out + "/icon.png");
    return ok ? 0 : 1;
}
