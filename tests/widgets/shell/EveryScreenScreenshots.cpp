// Renders every screen of the application, opened through the sidebar with the seeded demo school,
// into one folder: docs/screenshots/1024/<tab id>.png at 1024 x 640 with the sidebar open. Not a test;
// run with the output directory, and optionally a size ("1280x840") and "closed" for the sidebar.
#include "EveryScreen.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"docs/screenshots/1024"_s;
    QSize size = kLaptopSizes.first();
    if (argc > 2) {
        const QStringList parts = QString::fromLocal8Bit(argv[2]).split(u'x');
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    const bool sidebarOpen = !(argc > 3 && QString::fromLocal8Bit(argv[3]) == u"closed"_s);
    QDir().mkpath(outDir);

    EveryScreen shots;
    if (!shots.start()) {
        std::fprintf(stderr, "screenshots: the sandbox or the sign-in failed\n");
        return 1;
    }
    bool ok = true;
    for (const QString &id : shots.tabIds()) {
        if (!shots.arrange(size, sidebarOpen) || !shots.open(id) || !shots.arrange(size, sidebarOpen)) {
            std::fprintf(stderr, "screenshots: %s did not open\n", qPrintable(id));
            ok = false;
            continue;
        }
        QTest::qWait(300); // pulses and late layouts settle
        const QString path = QDir(outDir).filePath(id + u".png"_s);
        const bool saved = shots.window()->grab().save(path);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        ok = ok && saved;
        shots.close(id);
    }
    shots.env.settle();
    return ok ? 0 : 1;
}
