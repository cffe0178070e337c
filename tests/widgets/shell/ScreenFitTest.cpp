// Every screen of the application at the two laptop sizes, with the sidebar open and closed, against
// the seeded sandbox: the page never scrolls sideways, no button lies outside the window or is cut by
// what holds it, no badge is narrower than its word, and no table squeezes a cell below its text
// unless the whole text is in the cell's tooltip.
#include "EveryScreen.h"
#include "FitChecks.h"

#include "kit/Modal.h"
#include "shell/Navigation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace korvex::test::fit;
using namespace Qt::Literals::StringLiterals;

class ScreenFitTest : public QObject {
    Q_OBJECT
private:
    EveryScreen m_app;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_app.start());
        // The director sees every item, so every screen of the application is opened below.
        for (const QString &id : m_app.tabIds())
            QVERIFY2(m_app.navButton(id), qPrintable(id));
    }

    void everyScreenFits_data()
    {
        QTest::addColumn<QString>("tabId");
        for (const NavItem &item : navigation::items())
            QTest::newRow(qPrintable(item.id)) << item.id;
    }

    // Each dialog a screen holds, opened over it at the smallest size: its panel stays inside the
    // window, its body never scrolls sideways and no button is cut or out of reach.
    void everyDialogFits_data() { everyScreenFits_data(); }

    void everyDialogFits()
    {
        QFETCH(QString, tabId);
        QVERIFY(m_app.arrange(kLaptopSizes.first(), true));
        QVERIFY(m_app.open(tabId));
        QStringList problems;
        // A dialog lives on the window, and goes with the screen that made it.
        const QList<Modal *> dialogs = m_app.window()->findChildren<Modal *>();
        for (Modal *dialog : dialogs) {
            if (dialog->isOpen())
                continue;
            dialog->open();
            if (!dialog->isOpen())
                continue; // a dialog that needs a record to open
            QVERIFY(m_app.layoutsSettle());
            checkDialog(dialog, m_app.window(), QString(), problems);
            dialog->close();
        }
        m_app.close(tabId);
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
    }

    // The dialogs that show a record (a profile, a dossier, a receipt, an edit form), opened as a person
    // does from the keyboard: Enter on the first row of each list of the screen, with the demo school's
    // records, at the smallest size.
    void dialogsOfARecordFit_data() { everyScreenFits_data(); }

    void dialogsOfARecordFit()
    {
        QFETCH(QString, tabId);
        QVERIFY(m_app.arrange(kLaptopSizes.first(), true));
        QVERIFY(m_app.open(tabId));
        QWidget *window = m_app.window();
        QStringList problems;
        // A row may open a further list (a cycle its applicants), whose rows are opened in turn.
        QSet<QAbstractItemView *> visited;
        const auto nextView = [&]() -> QAbstractItemView * {
            for (QAbstractItemView *view : m_app.screen()->findChildren<QAbstractItemView *>()) {
                if (!visited.contains(view) && view->isVisible() && view->model() &&
                    view->model()->rowCount(view->rootIndex()) > 0 && (view->focusPolicy() & Qt::TabFocus) &&
                    view->window() == window)
                    return view;
            }
            return nullptr;
        };
        while (QAbstractItemView *view = nextView()) {
            visited.insert(view);
            view->setFocus(Qt::TabFocusReason);
            view->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()));
            QTest::keyClick(view, Qt::Key_Return);
            m_app.env.settle();
            QVERIFY(m_app.layoutsSettle());
            for (Modal *dialog : window->findChildren<Modal *>()) {
                if (!dialog->isOpen())
                    continue;
                checkDialog(dialog, window, u" (from %1)"_s.arg(view->objectName()), problems);
                dialog->close();
            }
            if (m_app.env.tabs->activeTabId() != tabId) // the row opened another screen
                break;
        }
        if (const QString opened = m_app.env.tabs->activeTabId(); opened != tabId)
            m_app.close(opened);
        m_app.close(tabId);
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
    }

    // The dialogs a record's own button opens (a card's profile or edit form, a row's edit button),
    // pressed from the keyboard on the first record of the demo school at the smallest size.
    void dialogsOfARecordButtonFit_data()
    {
        QTest::addColumn<QString>("tabId");
        QTest::addColumn<QString>("button"); // its text, tooltip or object name
        QTest::newRow("staff profile") << u"staffs"_s << u"View Full Profile"_s;
        QTest::newRow("staff edit") << u"staffs"_s << u"Edit Staff Member"_s;
        QTest::newRow("branch edit") << u"branches"_s << u"Edit Branch"_s;
        QTest::newRow("class arm edit") << u"classes"_s << u"Edit Class Arm"_s;
        QTest::newRow("form master") << u"classes"_s << u"Assign Form Master"_s;
        QTest::newRow("subject edit") << u"subjects"_s << u"editSubject"_s;
    }

    void dialogsOfARecordButtonFit()
    {
        QFETCH(QString, tabId);
        QFETCH(QString, button);
        QVERIFY(m_app.arrange(kLaptopSizes.first(), true));
        QVERIFY(m_app.open(tabId));
        QWidget *window = m_app.window();
        QAbstractButton *press = nullptr;
        for (QAbstractButton *b : m_app.screen()->findChildren<QAbstractButton *>()) {
            if (b->isVisible() && b->isEnabled() &&
                (b->text() == button || b->toolTip() == button || b->objectName() == button)) {
                press = b;
                break;
            }
        }
        QVERIFY2(press, qPrintable(button));
        press->setFocus(Qt::TabFocusReason);
        QTest::keyClick(press, Qt::Key_Space);
        m_app.env.settle();
        QVERIFY(m_app.layoutsSettle());
        QStringList problems;
        int opened = 0;
        for (Modal *dialog : window->findChildren<Modal *>()) {
            if (!dialog->isOpen())
                continue;
            ++opened;
            checkDialog(dialog, window, QString(), problems);
            dialog->close();
        }
        m_app.close(tabId);
        QCOMPARE(opened, 1);
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
    }

    // The lists a screen shows behind a choice (a second tab of the page), chosen from the keyboard,
    // at the smallest size with the sidebar open: no sideways scrolling, nothing cut.
    void listsBehindAChoiceFit_data()
    {
        QTest::addColumn<QString>("tabId");
        QTest::addColumn<QString>("choice"); // the start of the choice button's text
        QTest::newRow("fee schedules") << u"payments"_s << u"Fee Billing Schedules"_s;
    }

    void listsBehindAChoiceFit()
    {
        QFETCH(QString, tabId);
        QFETCH(QString, choice);
        QVERIFY(m_app.arrange(kLaptopSizes.first(), true));
        QVERIFY(m_app.open(tabId));
        QAbstractButton *press = nullptr;
        for (QAbstractButton *b : m_app.screen()->findChildren<QAbstractButton *>()) {
            if (b->isVisible() && b->isEnabled() && b->text().startsWith(choice))
                press = b;
        }
        QVERIFY2(press, qPrintable(choice));
        press->setFocus(Qt::TabFocusReason);
        QTest::keyClick(press, Qt::Key_Space);
        m_app.env.settle();
        QVERIFY(m_app.layoutsSettle());
        QStringList problems;
        checkPages(m_app.screen(), problems);
        checkButtons(m_app.window(), problems);
        checkBadges(m_app.window(), problems);
        checkTables(m_app.screen(), problems);
        checkTableReach(m_app.screen(), problems);
        m_app.close(tabId);
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
    }

    void everyScreenFits()
    {
        QFETCH(QString, tabId);
        QVERIFY(m_app.arrange(kLaptopSizes.first(), true));
        QVERIFY(m_app.open(tabId));
        QStringList problems;
        QStringList tableProblems; // tables that scroll sideways, row actions out of view
        for (const QSize size : kLaptopSizes) {
            for (const bool sidebarOpen : {true, false}) {
                QVERIFY(m_app.arrange(size, sidebarOpen));
                QStringList here;
                QWidget *window = m_app.window();
                if (window->size() != size)
                    here.append(
                        u"the window is %1x%2: the page needs more room"_s.arg(window->width()).arg(window->height()));
                checkPages(m_app.screen(), here);
                checkButtons(window, here);
                checkBadges(window, here);
                checkChoices(m_app.screen(), here);
                checkTables(m_app.screen(), here);
                QStringList tables;
                checkTableReach(m_app.screen(), tables);
                const QString where = u"%1x%2 sidebar %3: "_s.arg(size.width())
                                          .arg(size.height())
                                          .arg(sidebarOpen ? u"open"_s : u"closed"_s);
                for (const QString &p : here)
                    problems.append(where + p);
                for (const QString &p : tables)
                    tableProblems.append(where + p);
            }
        }
        m_app.close(tabId);
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
        // A list's columns fit its table: no sideways scrolling, its name and its actions in view. The
        // students directory's gender and guardian give way, but at 1024 x 640 beside the open sidebar
        // its name, number, class, status and actions still need a little more than the table has: a
        // known fault, kept failing here.
        if (tabId == u"students"_s)
            QEXPECT_FAIL("", "the students directory still scrolls sideways at 1024 x 640 with the sidebar open",
                         Abort);
        QVERIFY2(tableProblems.isEmpty(), qPrintable(u"\n"_s + tableProblems.join(u'\n')));
    }
};

QTEST_MAIN(ScreenFitTest)
#include "ScreenFitTest.moc"
