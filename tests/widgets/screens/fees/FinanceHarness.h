#pragma once

#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "kit/LinkOpener.h"
#include "kit/PrintHost.h"
#include "kit/RemoteImageLoader.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace korvex::test {

// Records the addresses a screen asks to open instead of opening them.
class RecordingLinkOpener : public LinkOpener {
public:
    RecordingLinkOpener() : LinkOpener(nullptr) {}
    bool open(const QUrl &url) override
    {
        opened.append(url.toString());
        return isAllowed(url);
    }
    QStringList opened;
};

// A window holding one finance screen, with the workspace's link opener, image loader and print host.
// The print dialog is answered by printing to a PDF file.
template <typename Screen> struct FinanceHarness : ScreenWindow<Screen> {
    RecordingLinkOpener links;
    std::unique_ptr<RemoteImageLoader> images;
    std::unique_ptr<PrintHost> printer;
    QString pdfPath;

    void open(SignedInSandbox &env, const QString &deviceDir)
    {
        QWidget *window = this->makeWindow();
        images = std::make_unique<RemoteImageLoader>(deviceDir);
        printer = std::make_unique<PrintHost>(window, 0);
        pdfPath = deviceDir + QStringLiteral("/printed.pdf");
        const QString path = pdfPath;
        PrintHost::setDialogHook([path](QPrinter &p, QWidget *) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(path);
            return true;
        });
        ScreenContext context = env.context();
        context.links = &links;
        context.images = images.get();
        context.printer = printer.get();
        QVERIFY(this->place(context));
    }

    void close()
    {
        printer.reset();
        ScreenWindow<Screen>::close();
        links.opened.clear();
        PrintHost::setDialogHook({});
    }
};

// The number of pages of a PDF file, through pdfinfo; 0 when it cannot be read.
inline int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000))
        return 0;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// The text of a PDF as pdftotext reads it, pages separated by form feeds; empty when it cannot be read.
inline QString pdfText(const QString &path, bool layout = false)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    p.start(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of a PDF that reach into the 10 mm margin of their page or beyond it (cut off on paper),
// each as "page: word", through pdftotext's word boxes.
inline QStringList pdfWordsOutsideMargins(const QString &path, double marginPt = 28.3)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {QStringLiteral("pdftotext did not run")};
    QStringList outside;
    double width = 0;
    double height = 0;
    int page = 0;
    const QRegularExpression pageTag(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    const QRegularExpression wordTag(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (const auto m = pageTag.match(line); m.hasMatch()) {
            width = m.captured(1).toDouble();
            height = m.captured(2).toDouble();
            ++page;
        } else if (const auto w = wordTag.match(line); w.hasMatch()) {
            const double tolerance = 1.0;
            if (w.captured(1).toDouble() < marginPt - tolerance || w.captured(2).toDouble() < marginPt - tolerance ||
                w.captured(3).toDouble() > width - marginPt + tolerance ||
                w.captured(4).toDouble() > height - marginPt + tolerance)
                outside << QStringLiteral("%1: %2").arg(page).arg(w.captured(5));
        }
    }
    return outside;
}

// The share of a PDF page (rendered by pdftoppm at a low resolution) that is not white, in percent:
// a blank page is 0.
inline double pdfInk(const QString &path, int page = 1)
{
    const QString prefix = path + QStringLiteral("-page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), path, prefix});
    if (!p.waitForFinished(30000))
        return 0;
    const QImage image(prefix + QStringLiteral(".png"));
    if (image.isNull())
        return 0;
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 200;
    return 100.0 * double(ink) / double(qint64(image.width()) * image.height());
}

} // namespace korvex::test
