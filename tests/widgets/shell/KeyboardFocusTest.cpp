// The keyboard in the whole workspace against the seeded sandbox: rows of view and filter buttons
// are worked with the arrows as tab bars, a screen's Refresh keeps the keyboard while the screen is
// read again behind it, Tab never reaches the screen of a tab that is not shown, Tab reads the window
// as it is laid out, F6 moves between its parts, and a screen opened takes the keyboard.
#include "EveryScreen.h"

#include "screens/admissions/AdmissionsScreen.h"
#include "screens/results/ResultsScreen.h"
#include "screens/results/ScoreSheetView.h"
#include "shell/BusyButton.h"
#include "shell/CommandPalette.h"
#include "shell/ContentRouter.h"
#include "shell/ScreenFreshness.h"
#include "shell/ShellSync.h"
#include "shell/Sidebar.h"
#include "shell/StatusBar.h"
#include "shell/TabActionBar.h"
#include "shell/TabStore.h"
#include "shell/TabStrip.h"
#include "shell/TopBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

class KeyboardFocusTest : public QObject {
    Q_OBJECT
private:
    EveryScreen m_app;

    // The visible checkable button of the screen whose text starts with these words (or so named).
    QPushButton *choiceButton(const QString &words) const
    {
        for (QPushButton *b : m_app.screen()->findChildren<QPushButton *>()) {
            if (b->isVisible() && b->isCheckable() && (b->text().startsWith(words) || b->objectName() == words))
                return b;
        }
        return nullptr;
    }

    // The control Tab stops at just before the widget.
    static QWidget *tabStopBefore(QWidget *widget)
    {
        QWidget *before = widget->previousInFocusChain();
        while (before != widget &&
               !(before->isVisible() && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
            before = before->previousInFocusChain();
        return before;
    }

    // The keyboard and the choice are on this button of the bar, and on no other.
    static QString chosenAlone(const QList<QPushButton *> &bar, int index)
    {
        for (int i = 0; i < bar.size(); ++i) {
            if (bar[i]->isChecked() != (i == index))
                return u"\"%1\" %2 chosen"_s.arg(bar[i]->text(), i == index ? u"is not"_s : u"is"_s);
        }
        if (!bar[index]->hasFocus()) {
            QWidget *at = QApplication::focusWidget();
            return u"the keyboard is on %1, not \"%2\""_s.arg(
                at ? at->objectName() + u' ' + at->metaObject()->className() : u"nothing"_s, bar[index]->text());
        }
        return {};
    }

    // The part of the window the widget is in, as F6 names them.
    QString regionOf(const QWidget *widget) const
    {
        const Workspace *w = m_app.workspace.get();
        const QList<std::pair<const QWidget *, QString>> parts{
            {w->topBar(), u"top bar"_s},       {w->sidebar(), u"sidebar"_s}, {w->tabStrip(), u"tab strip"_s},
            {w->actionBar(), u"action bar"_s}, {w->router(), u"content"_s},  {w->statusBar(), u"status bar"_s}};
        for (const auto &[part, name] : parts) {
            if (widget && part->isAncestorOf(widget))
                return name;
        }
        return widget ? u"elsewhere: "_s + describe(widget) : u"nothing"_s;
    }

    static QString describe(const QWidget *widget)
    {
        return u"%1 \"%2\" (%3)"_s.arg(QString::fromLatin1(widget->metaObject()->className()),
                                       widget->property("text").toString(), widget->objectName());
    }

    static QRect placeOf(const QWidget *widget)
    {
        return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
    }

    // The widget looks different with the keyboard than once the keyboard is on the other one.
    static bool showsFocus(QWidget *widget, QWidget *elsewhere)
    {
        QApplication::processEvents();
        const QImage with = widget->grab().toImage();
        elsewhere->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const QImage without = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        return with != without;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_app.start());
        m_app.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app.window()));
        QVERIFY(m_app.arrange(kLaptopSizes.first(), true));
    }

    // Every row of buttons that chooses a view or a filter is one Tab stop, the chosen button, and is
    // worked with the arrows as a tab bar: Right and Left step to the neighbour and choose it, never
    // past either end, Home and End go to the first and the last; the button reached shows the focus.
    void choiceBarsMoveWithArrows_data()
    {
        QTest::addColumn<QString>("tabId");
        QTest::addColumn<bool>("cycleChosen"); // admissions: the applicants of the first cycle shown
        QTest::addColumn<bool>("sheetOpened"); // results: a score sheet opened in place of the overview
        QTest::addColumn<QStringList>("bar");  // the buttons' first words, or their names
        const QStringList settings{u"Profile"_s,      u"School Info"_s, u"Exam Settings"_s, u"Grading && Ranking"_s,
                                   u"Bank Details"_s, u"App Updates"_s};
        const QStringList admissionStatuses{u"All"_s,      u"Submitted"_s, u"Under Review"_s,
                                            u"Accepted"_s, u"Rejected"_s,  u"Waitlisted"_s};
        QTest::newRow("academic setup views")
            << u"session"_s << false << false
            << QStringList{u"Academic Sessions"_s, u"Academic Terms"_s, u"School Sections"_s};
        QTest::newRow("fees views") << u"schoolfees"_s << false << false
                                    << QStringList{u"Payment Transactions"_s, u"Fee Billing Schedules"_s};
        QTest::newRow("subjects views") << u"subjects"_s << false << false
                                        << QStringList{u"Curriculum Directory"_s, u"Teacher Allocations"_s,
                                                       u"My Teaching Subjects"_s};
        QTest::newRow("score sheet views")
            << u"results"_s << false << true << QStringList{u"cardsView"_s, u"tableView"_s};
        QTest::newRow("admissions views")
            << u"admission"_s << true << false << QStringList{u"Admission Cycles"_s, u"Candidates"_s};
        QTest::newRow("admissions filters") << u"admission"_s << true << false << admissionStatuses;
        QTest::newRow("attendance views")
            << u"attendance"_s << false << false << QStringList{u"Daily register"_s, u"Summary"_s};
        QTest::newRow("expenses filters")
            << u"expenses"_s << false << false << QStringList{u"All"_s, u"Approved"_s, u"Pending"_s, u"Rejected"_s};
        QTest::newRow("complaints filters")
            << u"complain"_s << false << false << QStringList{u"All"_s, u"Pending"_s, u"Resolved"_s};
        QTest::newRow("settings sections") << u"settings"_s << false << false << settings;
    }

    void choiceBarsMoveWithArrows()
    {
        QFETCH(QString, tabId);
        QFETCH(bool, cycleChosen);
        QFETCH(bool, sheetOpened);
        QFETCH(QStringList, bar);
        if (sheetOpened) {
            const QJsonArray groups = m_app.env.sandbox.get(u"/subject-class/get?limit=5"_s, m_app.env.token())
                                          .object()
                                          .value(u"data"_s)
                                          .toArray();
            QVERIFY(!groups.isEmpty());
            const QString sheet =
                groups.first().toObject().value(u"classes"_s).toArray().first().toObject().value(u"_id"_s).toString();
            QVERIFY(!sheet.isEmpty());
            m_app.env.tabs->openTab(tabId, {{}, QJsonObject{{u"subjectClassId"_s, sheet}}});
            auto *results = qobject_cast<ResultsScreen *>(m_app.screen());
            QVERIFY(results);
            QTRY_VERIFY_WITH_TIMEOUT(results->scoreSheet()->isVisible() && !results->scoreSheet()->isLoading(), 15000);
            m_app.env.settle();
        } else {
            QVERIFY(m_app.open(tabId));
        }
        if (cycleChosen) {
            auto *admissions = qobject_cast<AdmissionsScreen *>(m_app.screen());
            QVERIFY(admissions && !admissions->cycles().isEmpty());
            admissions->viewApplicants(admissions->cycles().first().toObject().value(u"_id"_s).toString());
            QTRY_VERIFY_WITH_TIMEOUT(!admissions->isLoadingApplications(), 10000);
        }
        QList<QPushButton *> buttons;
        for (const QString &words : bar) {
            QPushButton *b = nullptr;
            QTRY_VERIFY2((b = choiceButton(words)), qPrintable(words));
            buttons.append(b);
        }
        const int last = int(buttons.size()) - 1;
        // The first chosen with the mouse, then the keyboard comes to the bar with Tab.
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QWidget *stop = tabStopBefore(buttons.first());
        QVERIFY(stop != buttons.first());
        stop->setFocus(Qt::TabFocusReason);
        QTest::keyClick(stop, Qt::Key_Tab);
        QCOMPARE(chosenAlone(buttons, 0), QString());

        const auto press = [&](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            m_app.env.settle();
        };
        for (int i = 1; i <= last; ++i) {
            press(Qt::Key_Right);
            QTRY_COMPARE(chosenAlone(buttons, i), QString());
        }
        press(Qt::Key_Right); // stays on the last
        QTRY_COMPARE(chosenAlone(buttons, last), QString());
        press(Qt::Key_Home);
        QTRY_COMPARE(chosenAlone(buttons, 0), QString());
        press(Qt::Key_Left); // stays on the first
        QTRY_COMPARE(chosenAlone(buttons, 0), QString());
        press(Qt::Key_End);
        QTRY_COMPARE(chosenAlone(buttons, last), QString());
        press(Qt::Key_Left);
        QTRY_COMPARE(chosenAlone(buttons, last - 1), QString());

        // The button the arrows reached shows the keyboard as one reached with Tab does.
        QVERIFY(m_app.layoutsSettle());
        QPushButton *reached = buttons.at(last - 1);
        QVERIFY(reached->hasFocus());
        const QImage with = reached->grab().toImage();
        stop->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QVERIFY2(reached->grab().toImage() != with, "the button reached with the arrows shows no focus");

        // Tab comes back to the chosen button, the bar's one stop: Tab from it leaves the bar.
        QCOMPARE(tabStopBefore(reached), stop);
        QTest::keyClick(stop, Qt::Key_Tab);
        QVERIFY(reached->hasFocus());
        QTest::keyClick(reached, Qt::Key_Tab);
        QVERIFY(!buttons.contains(qobject_cast<QPushButton *>(QApplication::focusWidget())));
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        m_app.env.settle();
        m_app.close(tabId);
    }

    // A keyboard user on a screen's Refresh stays there while a sync pass reads the screen again behind
    // them (a disabled button would hand the keyboard to the next control), and the key still reads
    // the screen from the service; the read they asked for keeps the keyboard on the button too.
    void refreshKeepsTheKeyboardThroughAReload_data()
    {
        QTest::addColumn<QString>("tabId");
        QTest::addColumn<QString>("refresh"); // object name, or text
        QTest::addColumn<QString>("path");    // what the screen reads
        QTest::newRow("subjects") << u"subjects"_s << u"refreshSubjects"_s << u"/subject"_s;
        QTest::newRow("fees") << u"schoolfees"_s << u"refreshFees"_s << u"/schoolfees"_s;
        QTest::newRow("activity log") << u"activity_log"_s << u"Refresh Audit"_s << u"/activity-logs/school"_s;
        QTest::newRow("academic setup") << u"session"_s << u"refreshAcademic"_s << u"/session"_s;
        QTest::newRow("results overview") << u"results"_s << u"refreshResults"_s << u"/result/results"_s;
        QTest::newRow("staff") << u"staffs"_s << u"refreshStaff"_s << u"/staff"_s;
        QTest::newRow("classes") << u"classes"_s << u"refreshClasses"_s << u"/class"_s;
    }

    void refreshKeepsTheKeyboardThroughAReload()
    {
        QFETCH(QString, tabId);
        QFETCH(QString, refresh);
        QFETCH(QString, path);
        QVERIFY(m_app.open(tabId));
        QPushButton *button = nullptr;
        for (QPushButton *b : m_app.screen()->findChildren<QPushButton *>()) {
            if (b->isVisible() && (b->objectName() == refresh || b->text() == refresh))
                button = b;
        }
        QVERIFY2(button, qPrintable(refresh));
        QWidget *stop = tabStopBefore(button);
        QVERIFY(stop != button);
        stop->setFocus(Qt::TabFocusReason);
        QTest::keyClick(stop, Qt::Key_Tab);
        QVERIFY(button->hasFocus());

        // A sync pass: the screen is read again behind the user, the button left as it was.
        ScreenFreshness *freshness = ScreenFreshness::of(m_app.screen());
        QVERIFY(freshness);
        QSignalSpy reloads(freshness, &ScreenFreshness::reloading);
        bool passed = false;
        QObject context;
        QCoro::connect(m_app.env.shellSync->syncDown(), &context, [&](bool) { passed = true; });
        QVERIFY(waitUntil([&] { return passed; }, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(!reloads.isEmpty(), 10000);
        QCOMPARE(reloads.first().first().value<DataChanges::Reason>(), DataChanges::Reason::SyncedDown);
        m_app.env.settle();
        QApplication::processEvents();
        QVERIFY(button->isEnabled());
        QVERIFY(!busybutton::isBusy(button));
        QVERIFY2(button->hasFocus(),
                 qPrintable(u"the keyboard went to "_s +
                            (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"nothing"_s)));

        // Enter on it reads the screen from the service, and the keyboard stays on it all the while.
        m_app.env.sandbox.clearLog();
        QTest::keyClick(button, Qt::Key_Return);
        QVERIFY(busybutton::isBusy(button));
        QVERIFY(button->isEnabled());
        QVERIFY(button->hasFocus());
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.env.requests(u"GET"_s, path).isEmpty(), 10000);
        m_app.env.settle();
        QTRY_VERIFY(!busybutton::isBusy(button));
        QVERIFY(button->isEnabled());
        QVERIFY(button->hasFocus());
        m_app.close(tabId);
    }

    // With another tab shown, Tab goes round the whole window (the screen, the tab strip, the bars and
    // the sidebar) and never reaches a control of a screen that is not shown: not the dashboard's
    // "Sync Now" or "View Classes →", not a screen whose tab was left.
    void tabNeverReachesAHiddenScreen_data()
    {
        QTest::addColumn<QString>("pressed");  // a dashboard button pressed with Space to open the first tab
        QTest::addColumn<QStringList>("tabs"); // opened in turn (through the sidebar); the last one stays shown
        QTest::newRow("students over the dashboard") << QString() << QStringList{u"students"_s};
        QTest::newRow("classes after subjects") << QString() << QStringList{u"subjects"_s, u"classes"_s};
        QTest::newRow("back to the dashboard") << QString() << QStringList{u"subjects"_s, u"dashboard"_s};
        QTest::newRow("classes from the dashboard's link") << u"View Classes →"_s << QStringList{u"classes"_s};
        QTest::newRow("students from a quick operation") << u"Student Directory"_s << QStringList{u"students"_s};
    }

    void tabNeverReachesAHiddenScreen()
    {
        QFETCH(QString, pressed);
        QFETCH(QStringList, tabs);
        // The keyboard was on one of the dashboard's buttons when the user moved on.
        const QString from = pressed.isEmpty() ? u"Sync Now"_s : pressed;
        QPushButton *button = nullptr;
        for (QPushButton *b : m_app.screen()->findChildren<QPushButton *>())
            if (b->text() == from || b->accessibleName().startsWith(from))
                button = b;
        QVERIFY2(button, qPrintable(from));
        button->setFocus(Qt::TabFocusReason);
        QWidget *dashboard = m_app.screen();
        qsizetype opened = 0;
        if (!pressed.isEmpty()) {
            QTest::keyClick(button, Qt::Key_Space);
            QTRY_VERIFY(m_app.screen() != dashboard);
            QVERIFY(m_app.layoutsSettle());
            opened = 1;
        }
        for (const QString &tab : tabs.mid(opened))
            QVERIFY(m_app.open(tab));
        QWidget *screen = m_app.screen();
        QVERIFY(screen);
        QWidget *content = screen->parentWidget();
        while (content && !content->inherits("korvex::ContentRouter"))
            content = content->parentWidget();
        QVERIFY(content);
        QWidget *first = nullptr;
        if (pressed.isEmpty()) {
            first = m_app.navButton(tabs.last());
            QVERIFY(first);
            first->setFocus(Qt::TabFocusReason);
        } else {
            // Tab from wherever the press left the keyboard (from the window when nothing has it).
            if (!QApplication::focusWidget())
                QTest::keyClick(m_app.window(), Qt::Key_Tab);
            first = QApplication::focusWidget();
            QVERIFY2(first, "Tab gives the keyboard to a control");
        }
        QStringList strays;
        QSet<QWidget *> seen;
        for (int i = 0; i < 400; ++i) {
            QWidget *at = QApplication::focusWidget();
            if (!at || seen.contains(at))
                break;
            seen.insert(at);
            const bool inContent = at != content && content->isAncestorOf(at);
            if (at->window() != m_app.window() || !at->isVisible() || (inContent && !screen->isAncestorOf(at)))
                strays.append(u"%1 \"%2\" (%3)"_s.arg(QString::fromLatin1(at->metaObject()->className()),
                                                      at->property("text").toString(), at->objectName()));
            QTest::keyClick(at, Qt::Key_Tab);
            // A table or a text box keeps Tab for itself: Control+Tab moves on from it.
            if (QApplication::focusWidget() == at)
                QTest::keyClick(at, Qt::Key_Tab, Qt::ControlModifier);
        }
        const bool round = QApplication::focusWidget() == first;
        for (const QString &tab : tabs) {
            if (tab != u"dashboard"_s)
                m_app.close(tab);
        }
        QVERIFY2(strays.isEmpty(), qPrintable(u"Tab reached "_s + strays.join(u", "_s)));
        QVERIFY2(seen.size() > 10, "Tab went round the window");
        QVERIFY2(round, "Tab came back to where it started");
    }

    // Choosing a screen in the palette gives that screen the keyboard, at its first control and
    // showing it, instead of handing it back to the top bar's search or to a tab's close button.
    void paletteChoiceGivesTheScreenTheKeyboard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tabId");
        QTest::newRow("subjects by its sidebar name") << u"Subjects"_s << u"subjects"_s;
        QTest::newRow("attendance") << u"Attendance"_s << u"attendance"_s;
        QTest::newRow("staff directory") << u"Staff Directory"_s << u"staffs"_s;
        QTest::newRow("inventory") << u"Inventory"_s << u"inventory"_s;
    }

    void paletteChoiceGivesTheScreenTheKeyboard()
    {
        QFETCH(QString, typed);
        QFETCH(QString, tabId);
        QPushButton *search = m_app.workspace->topBar()->searchBox();
        search->setFocus(Qt::TabFocusReason);
        QTest::keyClick(search, Qt::Key_Space);
        QTRY_VERIFY(m_app.env.tabs->isCommandPaletteOpen());
        CommandPalette *palette = m_app.workspace->palette();
        QTRY_VERIFY(palette->searchField()->hasFocus());
        QTest::keyClicks(palette->searchField(), typed);
        QTRY_VERIFY(!palette->shownTitles().isEmpty());
        QTest::keyClick(palette->searchField(), Qt::Key_Return);
        QTRY_COMPARE(m_app.env.tabs->activeTabId(), tabId);
        QVERIFY(m_app.layoutsSettle());
        QWidget *at = QApplication::focusWidget();
        QVERIFY2(at && m_app.screen()->isAncestorOf(at), qPrintable(u"the keyboard is on "_s + regionOf(at)));
        QVERIFY(at->isVisible());
        // Its first control: no control Tab reaches stands above it on the screen.
        const QRect place = placeOf(at);
        for (QWidget *w : m_app.screen()->findChildren<QWidget *>()) {
            if (w != at && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
                !qobject_cast<QScrollArea *>(w))
                QVERIFY2(placeOf(w).bottom() > place.top(),
                         qPrintable(describe(w) + u" comes before "_s + describe(at)));
        }
        QVERIFY2(showsFocus(at, search), qPrintable(describe(at) + u" shows no focus"_s));
        m_app.close(tabId);
    }

    // From the top bar's search, Tab reaches a screen's first control in a few stops: the top bar's
    // buttons, the sidebar's one stop and its toggle, the tab strip's one stop, the action bar. Every
    // stop is shown and shows the focus, and inside the screen Tab never goes back up or leftwards in
    // a row.
    void tabReadsTheWindowAsItIsLaidOut_data()
    {
        QTest::addColumn<QString>("tabId");
        QTest::addColumn<int>("toContent"); // Tab presses from the search to the screen's first control
        // search, + Student, + Fee Payment, sync, bell, avatar, sidebar item, sidebar toggle, tab, Refresh Page
        QTest::newRow("subjects") << u"subjects"_s << 10;
        QTest::newRow("attendance") << u"attendance"_s << 10;
        QTest::newRow("students") << u"students"_s
                                  << 12; // its action bar: Add Single Student, Import Excel, Export CSV
        QTest::newRow("expenses") << u"expenses"_s << 10;
        QTest::newRow("settings") << u"settings"_s << 10;
    }

    void tabReadsTheWindowAsItIsLaidOut()
    {
        QFETCH(QString, tabId);
        QFETCH(int, toContent);
        QVERIFY(m_app.open(tabId));
        QWidget *screen = m_app.screen();
        QPushButton *search = m_app.workspace->topBar()->searchBox();
        search->setFocus(Qt::TabFocusReason);
        QStringList unmarked;
        QStringList invisible;
        int presses = 0;
        while (presses < 40 && !screen->isAncestorOf(QApplication::focusWidget())) {
            QWidget *at = QApplication::focusWidget();
            QVERIFY(at);
            if (!at->isVisible() || qobject_cast<QScrollArea *>(at))
                invisible.append(describe(at));
            QApplication::processEvents();
            const QImage with = at->grab().toImage();
            QTest::keyClick(at, Qt::Key_Tab);
            ++presses;
            QApplication::processEvents();
            if (at->grab().toImage() == with)
                unmarked.append(describe(at));
        }
        QVERIFY2(invisible.isEmpty(), qPrintable(u"stops nobody sees: "_s + invisible.join(u", "_s)));
        QVERIFY2(unmarked.isEmpty(), qPrintable(u"no focus shown on "_s + unmarked.join(u", "_s)));
        QCOMPARE(presses, toContent);

        // Inside the screen, row by row: each stop is in a later row or further right in the same row.
        QWidget *at = QApplication::focusWidget();
        QStringList upwards;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(at, Qt::Key_Tab);
            QWidget *next = QApplication::focusWidget();
            // A table or a text box keeps Tab for itself: the walk ends there, as it leaves the screen.
            if (!next || next == at || !screen->isAncestorOf(next))
                break;
            const QRect a = placeOf(at);
            const QRect b = placeOf(next);
            const bool sameRow = b.center().y() > a.top() && b.center().y() < a.bottom();
            if (!(sameRow ? b.left() > a.left() : b.center().y() >= a.bottom()))
                upwards.append(describe(at) + u" → "_s + describe(next));
            if (!next->isVisible() || qobject_cast<QScrollArea *>(next))
                invisible.append(describe(next));
            at = next;
        }
        m_app.close(tabId);
        QVERIFY2(upwards.isEmpty(), qPrintable(u"Tab goes back: "_s + upwards.join(u", "_s)));
        QVERIFY2(invisible.isEmpty(), qPrintable(u"stops nobody sees: "_s + invisible.join(u", "_s)));
    }

    // F6 and Shift+F6 go round the window's parts: the sidebar (at its active item), the top bar, the
    // tab strip (at the active tab), the screen (at its first control) and the status bar.
    void f6MovesBetweenTheWindowsParts_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("back");
        QTest::addColumn<QStringList>("parts");
        const QStringList round{u"status bar"_s, u"sidebar"_s, u"top bar"_s, u"tab strip"_s, u"content"_s};
        QStringList backwards{u"tab strip"_s, u"top bar"_s, u"sidebar"_s, u"status bar"_s, u"content"_s};
        QTest::newRow("forwards from the screen") << u"content"_s << false << round;
        QTest::newRow("backwards from the screen") << u"content"_s << true << backwards;
        QTest::newRow("forwards from the sidebar")
            << u"sidebar"_s << false
            << QStringList{u"top bar"_s, u"tab strip"_s, u"content"_s, u"status bar"_s, u"sidebar"_s};
        QTest::newRow("backwards from the action bar")
            << u"action bar"_s << true << QStringList{u"tab strip"_s, u"top bar"_s};
    }

    void f6MovesBetweenTheWindowsParts()
    {
        QFETCH(QString, from);
        QFETCH(bool, back);
        QFETCH(QStringList, parts);
        QVERIFY(m_app.open(u"subjects"_s));
        Workspace *w = m_app.workspace.get();
        QWidget *start = from == u"sidebar"_s      ? static_cast<QWidget *>(m_app.navButton(u"subjects"_s))
                         : from == u"action bar"_s ? w->actionBar()->findChild<QPushButton *>()
                                                   : w->router()->nextInFocusChain();
        if (from == u"content"_s) {
            // The screen's first control, as Tab from the action bar reaches it.
            QPushButton *refresh = w->actionBar()->findChild<QPushButton *>();
            QVERIFY(refresh);
            refresh->setFocus(Qt::TabFocusReason);
            QTest::keyClick(refresh, Qt::Key_Tab);
            start = QApplication::focusWidget();
        }
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        QCOMPARE(regionOf(start), from);
        QWidget *first = start;
        for (const QString &part : parts) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, back ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *at = QApplication::focusWidget();
            QCOMPARE(regionOf(at), part);
            QVERIFY2(at->isVisible(), qPrintable(describe(at)));
            if (part == u"sidebar"_s)
                QCOMPARE(at, static_cast<QWidget *>(m_app.navButton(u"subjects"_s)));
            if (part == u"tab strip"_s)
                QCOMPARE(at, w->tabStrip()->tabWidget(u"subjects"_s));
            if (part == u"content"_s && from == u"content"_s)
                QCOMPARE(at, first);
        }
        m_app.close(u"subjects"_s);
    }

    // The sidebar is one Tab stop: Up, Down, Home and End move the keyboard along its items without
    // opening them, Tab leaves the list, and Enter opens the item reached and hands the keyboard to it.
    void sidebarItemsMoveWithArrows()
    {
        QVERIFY(m_app.open(u"subjects"_s));
        QPushButton *avatar = nullptr;
        for (QPushButton *b : m_app.workspace->topBar()->findChildren<QPushButton *>())
            if (b->objectName() == u"avatar"_s)
                avatar = b;
        QVERIFY(avatar);
        avatar->setFocus(Qt::TabFocusReason);
        QTest::keyClick(avatar, Qt::Key_Tab);
        const QList<QPushButton *> items = m_app.workspace->sidebar()->itemButtons();
        const qsizetype subjects = items.indexOf(m_app.navButton(u"subjects"_s));
        QVERIFY(subjects > 1 && subjects + 1 < items.size());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(items[subjects]));
        QTest::keyClick(items[subjects], Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(items[subjects + 1]));
        QTest::keyClick(items[subjects + 1], Qt::Key_Up);
        QTest::keyClick(items[subjects], Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(items[subjects - 1]));
        QCOMPARE(m_app.env.tabs->activeTabId(), u"subjects"_s); // nothing opened on the way
        QVERIFY2(showsFocus(items[subjects - 1], avatar), "the item the arrows reached shows no focus");
        QTest::keyClick(items[subjects - 1], Qt::Key_End);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(items.last()));
        QTest::keyClick(items.last(), Qt::Key_Home);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(items.first()));
        // One stop: Tab goes on to the sidebar's toggle, Shift+Tab comes back to the item it left.
        QTest::keyClick(items.first(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_app.workspace->sidebar()->toggleButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(items.first()));
        // Enter opens what the keyboard is on, and the screen takes the keyboard.
        QTest::keyClick(items.first(), Qt::Key_Down);
        QTest::keyClick(items[1], Qt::Key_Return);
        QTRY_COMPARE(m_app.env.tabs->activeTabId(), items[1]->property("tabId").toString());
        QVERIFY(m_app.layoutsSettle());
        QTRY_VERIFY2(m_app.screen()->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(regionOf(QApplication::focusWidget())));
        m_app.close(items[1]->property("tabId").toString());
        m_app.close(u"subjects"_s);
    }

    // The tab strip is one Tab stop, the active tab: Left, Right, Home and End activate a neighbour
    // and keep the keyboard on the strip; the close buttons are not stops, Control+W closes the tab.
    void tabStripMovesWithArrows()
    {
        QVERIFY(m_app.open(u"subjects"_s));
        QVERIFY(m_app.open(u"attendance"_s));
        TabStrip *strip = m_app.workspace->tabStrip();
        QPushButton *toggle = m_app.workspace->sidebar()->toggleButton();
        toggle->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toggle, Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == strip->tabWidget(u"attendance"_s),
                 qPrintable(regionOf(QApplication::focusWidget()) + u' ' + describe(QApplication::focusWidget())));
        QVERIFY2(showsFocus(strip->tabWidget(u"attendance"_s), toggle), "the tab shows no focus");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTRY_COMPARE(m_app.env.tabs->activeTabId(), u"subjects"_s);
        QCOMPARE(QApplication::focusWidget(), strip->tabWidget(u"subjects"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QTRY_COMPARE(m_app.env.tabs->activeTabId(), TabStore::kDashboard);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTRY_COMPARE(m_app.env.tabs->activeTabId(), u"attendance"_s);
        QCOMPARE(QApplication::focusWidget(), strip->tabWidget(u"attendance"_s));
        // Tab leaves the strip for the action bar: no close button on the way.
        QVERIFY(m_app.layoutsSettle());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(regionOf(QApplication::focusWidget()), u"action bar"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), strip->tabWidget(u"attendance"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!strip->tabWidget(u"attendance"_s));
        m_app.close(u"subjects"_s);
    }
};

QTEST_MAIN(KeyboardFocusTest)
#include "KeyboardFocusTest.moc"
