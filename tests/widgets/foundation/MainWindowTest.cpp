// The real main window with the real interface root inside.
#include "client/assets/assets.h"
#include "host/Host.h"
#include "host/MainWindow.h"
#include "shell/AppRoot.h"
#include "shell/BouncingDots.h"
#include "shell/SplashScreen.h"

#include <QLabel>
#include <QMenuBar>
#include <QScreen>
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

    // On a screen with less free room than the usual size the window opens as large as the screen
    // allows, frame included, and wholly on it; a size larger than the screen is shrunk to it.
    void firstSizeFitsTheScreen_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QSize>("before");   // the size asked for before the window is first shown
        QTest::addColumn<bool>("usualSize"); // 1280 x 840 inside a frame fits the screen
        QTest::newRow("desk monitor") << u"desk"_s << QSize() << true;
        QTest::newRow("1024 x 640 laptop") << u"laptop"_s << QSize() << false;
        QTest::newRow("1366 x 768 laptop") << u"wide-laptop"_s << QSize() << false;
        QTest::newRow("below the usual minimum") << u"small"_s << QSize() << false;
        QTest::newRow("larger size asked, laptop") << u"laptop"_s << QSize(1900, 1000) << false;
        QTest::newRow("larger size asked, desk") << u"desk"_s << QSize(2400, 900) << false;
    }
    void firstSizeFitsTheScreen()
    {
        QFETCH(QString, screenName);
        QFETCH(QSize, before);
        QFETCH(bool, usualSize);
        QScreen *target = nullptr;
        for (QScreen *s : QGuiApplication::screens())
            if (s->name() == screenName)
                target = s;
        QVERIFY2(target, "the offscreen platform was not given the test's screens");
        const QRect free = target->availableGeometry();
        Host host;
        MainWindow window(new AppRoot(&host));
        // Where the window system would place a window opened on that screen.
        window.setScreen(target);
        window.move(free.topLeft());
        if (before.isValid())
            window.resize(before);
        const QSize wanted = window.size();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.screen(), target);
        const QSize frame = window.frameGeometry().size() - window.size();
        const QSize room = free.size() - frame;
        QTRY_COMPARE(window.size(), wanted.boundedTo(room));
        QCOMPARE(window.size() == QSize(1280, 840), usualSize);
        QCOMPARE(window.minimumSize(), QSize(1024, 640).boundedTo(room));
        QVERIFY2(free.contains(window.frameGeometry()),
                 qPrintable(u"%1 outside %2"_s.arg(QDebug::toString(window.frameGeometry()), QDebug::toString(free))));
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

int main(int argc, char **argv)
{
    // Screens of known sizes: a desk monitor first (the primary screen) and then laptops.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KORVEX_TEST_SCREENS);
    QApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "MainWindowTest.moc"
