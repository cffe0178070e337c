// The screens of the members of staff who see fewer of them than the director, against the seeded
// sandbox: each screen their sidebar shows fits the smallest laptop with the sidebar open and closed,
// as laid out for them (their buttons, their columns), with no sideways scrolling of the page, no
// button out of reach and no badge, choice or cell cut.
#include "EveryScreen.h"
#include "FitChecks.h"

#include <QtTest>

#include <memory>

using namespace korvex;
using namespace korvex::test;
using namespace korvex::test::fit;
using namespace Qt::Literals::StringLiterals;

class RoleScreenFitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screensOfTheRoleFit_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("finance officer") << SandboxProcess::financeEmail();
        QTest::newRow("teacher") << SandboxProcess::teacherEmail();
    }

    void screensOfTheRoleFit()
    {
        QFETCH(QString, email);
        auto app = std::make_unique<EveryScreen>();
        QVERIFY(app->start(email));
        const QStringList tabs = app->shownTabIds();
        QVERIFY2(tabs.size() > 1, qPrintable(tabs.join(u", "_s)));
        QStringList problems;
        for (const QString &tabId : tabs) {
            QVERIFY(app->arrange(kLaptopSizes.first(), true));
            QVERIFY2(app->open(tabId), qPrintable(tabId));
            for (const bool sidebarOpen : {true, false}) {
                QVERIFY(app->arrange(kLaptopSizes.first(), sidebarOpen));
                QStringList here;
                checkPages(app->screen(), here);
                checkButtons(app->window(), here);
                checkBadges(app->window(), here);
                checkChoices(app->screen(), here);
                checkTables(app->screen(), here);
                for (const QString &p : here)
                    problems.append(u"%1, sidebar %2: %3"_s.arg(tabId, sidebarOpen ? u"open"_s : u"closed"_s, p));
            }
            app->close(tabId);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
    }
};

QTEST_MAIN(RoleScreenFitTest)
#include "RoleScreenFitTest.moc"
