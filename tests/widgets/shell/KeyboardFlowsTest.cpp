// Screens worked from the keyboard alone, in the whole workspace against the seeded sandbox: a closed
// choice box opens its list on an arrow key or a letter and changes nothing until Enter makes the
// choice, Tab leaves an open list for the next field with the keys typed after it, and a button
// reached with Tab shows that it has the keyboard.
#include "EveryScreen.h"

#include "kit/Modal.h"
#include "screens/attendance/AttendanceRegisterView.h"
#include "screens/attendance/AttendanceScreen.h"
#include "screens/timetable/TimetableScreen.h"
#include "shell/Navigation.h"
#include "shell/TabActionBar.h"
#include "shell/TopBar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

class KeyboardFlowsTest : public QObject {
    Q_OBJECT
private:
    EveryScreen m_app;

    // Presses Tab from where the keyboard is until the widget has it.
    bool tabTo(QWidget *target)
    {
        for (int i = 0; i < 80 && !target->hasFocus(); ++i) {
            QWidget *at = QApplication::focusWidget() ? QApplication::focusWidget() : m_app.window();
            QTest::keyClick(at, Qt::Key_Tab);
        }
        return target->hasFocus();
    }

    qsizetype count(const QString &path) const { return m_app.env.requests(u"GET"_s, path).size(); }

    // The choice box takes the keys as a person presses them: the first one only opens the list;
    // Down then Enter chooses the next entry.
    void chooseNextWithKeys(QComboBox *box, const QString &path, const char *firstKey)
    {
        const int before = box->currentIndex();
        QVERIFY2(box->count() > before + 1, "the demo school offers another choice");
        m_app.env.settle();
        const qsizetype requests = count(path);
        if (QByteArray(firstKey) == "Down")
            QTest::keyClick(box, Qt::Key_Down);
        else
            QTest::keyClicks(box, QString::fromLatin1(firstKey));
        QTRY_VERIFY(box->view()->isVisible());
        m_app.env.settle();
        QCOMPARE(box->currentIndex(), before);
        QCOMPARE(count(path), requests);
        // Escape leaves the choice as it was.
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentIndex(), before);
        QVERIFY(box->hasFocus());

        QTest::keyClick(box, Qt::Key_Down);
        QTRY_VERIFY(box->view()->isVisible());
        const QModelIndex next = box->model()->index(before + 1, box->modelColumn(), box->rootModelIndex());
        box->view()->setCurrentIndex(box->view()->currentIndex().isValid() ? box->view()->currentIndex() : next);
        if (box->view()->currentIndex().row() == before)
            QTest::keyClick(box->view(), Qt::Key_Down);
        QCOMPARE(box->view()->currentIndex().row(), before + 1);
        QTest::keyClick(box->view(), Qt::Key_Return);
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentIndex(), before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(count(path) > requests, 10000);
    }

    // A button with the keyboard looks different from the same button without it.
    void focusShows(QPushButton *button)
    {
        // From the control before it, one Tab reaches it.
        QWidget *before = button->previousInFocusChain();
        while (before != button && (!before->isVisible() || !(before->focusPolicy() & Qt::TabFocus)))
            before = before->previousInFocusChain();
        QVERIFY(before != button);
        before->setFocus(Qt::OtherFocusReason);
        QVERIFY(!button->hasFocus());
        const QImage without = button->grab().toImage();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        QApplication::processEvents();
        const QImage with = button->grab().toImage();
        QVERIFY2(with != without, qPrintable(u"\"%1\" shows no focus"_s.arg(button->text())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_app.start());
        m_app.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app.window()));
        QVERIFY(m_app.arrange(kLaptopSizes.first(), true));
    }

    void attendanceClassChoiceWaitsForEnter()
    {
        QVERIFY(m_app.open(u"attendance"_s));
        auto *screen = qobject_cast<AttendanceScreen *>(m_app.screen());
        QVERIFY(screen);
        QVERIFY(tabTo(screen->classChoice()));
        chooseNextWithKeys(screen->classChoice(), u"/attendance/register"_s, "Down");
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isRegisterLoading(), 10000);
        // The class chosen, the keyboard goes on to its register.
        QTRY_VERIFY(qobject_cast<AttendanceRegisterView *>(QApplication::focusWidget()));
        // Everyone present but the second student, and Enter saves the register on the service.
        auto *grid = qobject_cast<AttendanceRegisterView *>(QApplication::focusWidget());
        const int students = grid->model()->rowCount();
        QVERIFY(students > 2);
        QTest::keyClicks(grid, u"pa"_s + QString(students - 2, u'p'));
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.env.requests(u"PUT"_s, u"/attendance/register"_s).size(), 1, 10000);
        const QJsonObject sent =
            m_app.env.requests(u"PUT"_s, u"/attendance/register"_s).first().toObject().value(u"body"_s).toObject();
        QCOMPARE(sent.value(u"records"_s).toArray().size(), students);
    }

    void attendanceViewButtonsShowFocus()
    {
        auto *screen = qobject_cast<AttendanceScreen *>(m_app.screen());
        QVERIFY(screen);
        for (QPushButton *b : screen->findChildren<QPushButton *>()) {
            // Tab reaches the checked button of a choice bar (arrows move within the bar).
            if (b->isVisible() && b->property("segment").toBool() && b->isChecked()) {
                focusShows(b);
                if (QTest::currentTestFailed())
                    return;
            }
        }
        m_app.close(u"attendance"_s);
    }

    // On every screen, the chosen button of each choice bar (the one Tab reaches) shows the focus.
    void choiceBarsShowFocus_data()
    {
        QTest::addColumn<QString>("tabId");
        for (const NavItem &item : navigation::items())
            QTest::newRow(qPrintable(item.id)) << item.id;
    }

    void choiceBarsShowFocus()
    {
        QFETCH(QString, tabId);
        QVERIFY(m_app.open(tabId));
        for (QPushButton *b : m_app.screen()->findChildren<QPushButton *>()) {
            if (b->isVisible() && b->isEnabled() && b->isCheckable() && b->isChecked() &&
                (b->focusPolicy() & Qt::TabFocus)) {
                focusShows(b);
                if (QTest::currentTestFailed())
                    break;
            }
        }
        m_app.close(tabId);
    }

    // Tab walks through the controls of every screen and of the window around it: each button it
    // reaches looks different while it has the keyboard than once the keyboard has moved on.
    void everyButtonTabReachesShowsFocus_data() { choiceBarsShowFocus_data(); }

    void everyButtonTabReachesShowsFocus()
    {
        QFETCH(QString, tabId);
        QVERIFY(m_app.open(tabId));
        QWidget *screen = m_app.screen();
        QWidget *first = screen->nextInFocusChain();
        while (first != screen && !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus) &&
                                    screen->isAncestorOf(first)))
            first = first->nextInFocusChain();
        QVERIFY2(first != screen, "the screen has a control Tab reaches");
        first->setFocus(Qt::TabFocusReason);
        QStringList unmarked;
        QSet<QWidget *> seen;
        QAbstractButton *focused = nullptr;
        QImage withFocus;
        for (int i = 0; i < 300; ++i) {
            QWidget *at = QApplication::focusWidget();
            // Round the whole window (the screen, then the shell's bars and sidebar) back to the start.
            if (!at || at->window() != m_app.window() || seen.contains(at))
                break;
            seen.insert(at);
            if (focused) {
                const QImage without = focused->grab().toImage();
                if (without == withFocus)
                    unmarked.append(u"\"%1\" (%2)"_s.arg(focused->text(), focused->objectName()));
                focused = nullptr;
            }
            if (auto *button = qobject_cast<QAbstractButton *>(at)) {
                QApplication::processEvents();
                focused = button;
                withFocus = button->grab().toImage();
            }
            QTest::keyClick(at, Qt::Key_Tab);
            // A table or a text box keeps Tab for itself: Control+Tab moves on from it.
            if (QApplication::focusWidget() == at)
                QTest::keyClick(at, Qt::Key_Tab, Qt::ControlModifier);
        }
        m_app.close(tabId);
        QVERIFY2(unmarked.isEmpty(), qPrintable(u"no focus shown on "_s + unmarked.join(u", "_s)));
    }

    // Inside a choice bar the arrow keys move the keyboard (and the choice) between its buttons: the
    // button they reach shows the focus as one reached with Tab does.
    void choiceBarArrowsShowFocus_data() { choiceBarsShowFocus_data(); }

    void choiceBarArrowsShowFocus()
    {
        QFETCH(QString, tabId);
        QVERIFY(m_app.open(tabId));
        QStringList unmarked;
        QSet<QButtonGroup *> groups;
        for (QAbstractButton *b : m_app.screen()->findChildren<QAbstractButton *>()) {
            if (b->group() && b->isVisible() && b->isChecked())
                groups.insert(b->group());
        }
        for (QButtonGroup *group : std::as_const(groups)) {
            QAbstractButton *from = group->checkedButton();
            from->setFocus(Qt::TabFocusReason);
            QTest::keyClick(from, Qt::Key_Right);
            auto *reached = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            if (!reached || reached == from || reached->group() != group)
                continue; // the last of its bar, or a bar whose arrows do not move
            m_app.env.settle();
            QVERIFY(m_app.layoutsSettle());
            QVERIFY(reached->hasFocus());
            const QImage with = reached->grab().toImage();
            reached->clearFocus();
            QApplication::processEvents();
            if (reached->grab().toImage() == with)
                unmarked.append(reached->text());
        }
        m_app.close(tabId);
        QVERIFY2(unmarked.isEmpty(), qPrintable(u"no focus shown on "_s + unmarked.join(u", "_s)));
    }

    void timetableArmChoiceWaitsForEnter()
    {
        QVERIFY(m_app.open(u"timetable"_s));
        auto *screen = qobject_cast<TimetableScreen *>(m_app.screen());
        QVERIFY(screen);
        QVERIFY(tabTo(screen->armChoice()));
        // A letter opens the list too, and only finds the choice.
        chooseNextWithKeys(screen->armChoice(), u"/timetable/get"_s, "N");
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        QVERIFY(screen->armChoice()->hasFocus());
        m_app.close(u"timetable"_s);
    }

    // Typing on a closed choice box, then Tab, then more text: the letter (or arrow) only opens the
    // list and finds the entry, Tab closes it with the choice as it was and goes where Tab always
    // goes from the box, and the text typed next lands in that field instead of in the list.
    void typingOnAChoiceThenTabReachesTheNextField_data()
    {
        QTest::addColumn<QString>("opening"); // the key typed on the closed box
        QTest::addColumn<bool>("back");       // Shift+Tab instead of Tab
        QTest::newRow("gender: a letter, Tab, the registration number") << u"F"_s << false;
        QTest::newRow("gender: a letter, Shift+Tab, the middle name") << u"M"_s << true;
        QTest::newRow("gender: Down, Tab, the registration number") << u"Down"_s << false;
    }

    void typingOnAChoiceThenTabReachesTheNextField()
    {
        QFETCH(QString, opening);
        QFETCH(bool, back);
        QPushButton *addStudent = nullptr;
        for (QPushButton *b : m_app.workspace->topBar()->findChildren<QPushButton *>())
            if (b->text() == u"+ Student"_s)
                addStudent = b;
        QVERIFY(addStudent);
        addStudent->setFocus(Qt::TabFocusReason);
        QTest::keyClick(addStudent, Qt::Key_Space);
        QTRY_COMPARE(m_app.env.tabs->activeTabId(), u"students"_s);
        QVERIFY(m_app.layoutsSettle());
        QPushButton *enrol = m_app.workspace->actionBar()->button(u"Add Single Student"_s);
        QVERIFY(enrol);
        enrol->setFocus(Qt::TabFocusReason);
        QTest::keyClick(enrol, Qt::Key_Space);
        Modal *dialog = nullptr;
        QComboBox *gender = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (Modal *m : m_app.window()->findChildren<Modal *>()) {
                    for (QComboBox *box : m->findChildren<QComboBox *>())
                        if (m->isOpen() && box->isVisible() && box->findText(u"Female"_s) >= 0) {
                            dialog = m;
                            gender = box;
                        }
                }
                return gender != nullptr;
            }(),
            10000);
        QVERIFY(m_app.layoutsSettle());
        // Where Tab goes from the closed box.
        gender->setFocus(Qt::TabFocusReason);
        QTest::keyClick(gender, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        auto *next = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY2(next && dialog->isAncestorOf(next),
                 qPrintable(u"Tab from the gender goes to "_s +
                            (QApplication::focusWidget()
                                 ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()) + u' ' +
                                       QApplication::focusWidget()->objectName()
                                 : u"nothing"_s)));
        next->clear();
        gender->setFocus(Qt::TabFocusReason);
        const int before = gender->currentIndex();

        if (opening == u"Down"_s)
            QTest::keyClick(gender, Qt::Key_Down);
        else
            QTest::keyClicks(gender, opening);
        QTRY_VERIFY(gender->view()->isVisible());
        QCOMPARE(gender->currentIndex(), before);
        QTest::keyClick(gender->view(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(!gender->view()->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(next));
        QTest::keyClicks(QApplication::focusWidget(), u"KVX/2025/0142"_s);
        QCOMPARE(next->text(), u"KVX/2025/0142"_s);
        QCOMPARE(gender->currentIndex(), before);
        next->clear();
        dialog->close();
        QTRY_VERIFY(!dialog->isOpen());
        m_app.close(u"students"_s);
        // The offscreen platform hands the window's activation to the closed list's window late;
        // the next row starts from the window again.
        m_app.window()->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_app.window());
    }
};

QTEST_MAIN(KeyboardFlowsTest)
#include "KeyboardFlowsTest.moc"
