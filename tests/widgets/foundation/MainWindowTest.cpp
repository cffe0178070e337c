// The real main window with the real interface root inside.
#include "client/assets/assets.h"
#include "host/Host.h"
#include "host/MainWindow.h"
#include "shell/AppRoot.h"
#include "shell/BouncingDots.h"
#include "shell/SplashScreen.h"

#include <QLabel>
#include <QMenuBar>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(assets::loadFonts() >= 8); }

    void titleAndSizes()
    {
        Host host;
        MainWindow window(new AppRoot(&host));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), u"Korvex - School Management System"_s);
        QCOMPARE(window.size(), QSize(1280, 840));
        QCOMPARE(window.minimumSize(), QSize(1024, 640));

        // The window cannot be made smaller than its minimum, in either direction, but grows freely.
        window.resize(800, 500);
        QCOMPARE(window.size(), QSize(1024, 640));
        window.resize(1000, 900);
        QCOMPARE(window.size(), QSize(1024, 900));
        window.resize(1920, 1080);
        QCOMPARE(window.size(), QSize(1920, 1080));
        QVERIFY(window.maximumSize().width() >= 16777215 / 2);
    }

    void standardMenuIsPresent()
    {
        Host host;
        MainWindow window(new AppRoot(&host));
        QStringList titles;
        for (QAction *a : window.menuBar()->actions())
            titles << a->text().remove(QLatin1Char('&'));
        QCOMPARE(titles, (QStringList{u"File"_s, u"Edit"_s, u"View"_s, u"Window"_s, u"Help"_s}));
    }

    void splashShowsTheUnlockingText()
    {
        Host host;
        AppRoot root(&host);
        QCOMPARE(root.currentWidget(), root.splash());
        auto *text = root.splash()->findChild<QLabel *>(u"splashText"_s);
        QVERIFY(text);
        QCOMPARE(text->text(), u"Unlocking Secure Session..."_s);
        QCOMPARE(text->font().family(), u"Poppins"_s);
    }

    void dotsBounceOneAfterTheOther()
    {
        // At 75 ms the first dot is in the air and the others still rest; at 225 ms the second has
        // joined; at 375 ms the third.
        QCOMPARE(BouncingDots::kDelaysMs[0], 0);
        QCOMPARE(BouncingDots::kDelaysMs[1], 150);
        QCOMPARE(BouncingDots::kDelaysMs[2], 300);
        QVERIFY(BouncingDots::lift(75, 0) > 0.2);
        QCOMPARE(BouncingDots::lift(75, 150), 0.0);
        QVERIFY(BouncingDots::lift(225, 150) > 0.2);
        QCOMPARE(BouncingDots::lift(225, 300), 0.0);
        QVERIFY(BouncingDots::lift(375, 300) > 0.2);
        // Each dot comes back down and rests before its next bounce.
        QCOMPARE(BouncingDots::lift(800, 0), 0.0);
        QVERIFY(BouncingDots::lift(1075, 0) > 0.2);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
