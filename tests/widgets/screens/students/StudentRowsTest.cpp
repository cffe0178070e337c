// The directory's drawn rows against the sandbox: the pointer's highlight and tooltips on the row
// actions, the keyboard reaching and running every action with its focus ring shown, the accessible
// names of the actions, and the status badge showing the record's own status as plain text.
#include "StudentsHarness.h"

#include "screens/academic-common/StudentFields.h"
#include "screens/students/EditStudentDialog.h"
#include "screens/students/StudentCellDelegate.h"
#include "screens/students/StudentProfileDialog.h"
#include "screens/students/StudentTableModel.h"
#include "screens/students/StudentTableView.h"

#include "assets.h"
#include "data/OfflineCache.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolTip>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

int rowOf(StudentsScreen *screen, const QString &studentId)
{
    for (int r = 0; r < screen->model()->rowCount(); ++r) {
        if (screen->model()->studentAt(r).value("_id").toString() == studentId)
            return r;
    }
    return -1;
}

// What the table shows now, as a picture of its viewport.
QImage drawn(StudentTableView *table)
{
    QCoreApplication::processEvents();
    return table->viewport()->grab().toImage();
}

bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The tooltip shown for a point of the table's viewport (a pause of the pointer there).
QString tooltipAt(StudentTableView *table, const QPoint &at)
{
    QToolTip::hideText();
    // A tip fades out after a moment; the next one is read once the last is gone.
    if (!waitUntil([] { return !QToolTip::isVisible(); }))
        return u"(the last tooltip stayed)"_s;
    QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

const QStringList kActionTexts{u"View Full Profile"_s, u"Edit Student"_s, u"Reset Portal Password"_s};

} // namespace

class StudentRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The rows' type, padding and colours come from the application's style sheet.
        qApp->setStyleSheet(assets::styleSheet());
        QVERIFY(m_env.start());
    }
    void init()
    {
        m_env.sandbox.resetControls();
        QVERIFY(m_env.sandbox.up());
        m_env.data->schoolStore()->setOfflineMode(false);
        m_h = StudentsHarness();
    }
    void cleanup()
    {
        QToolTip::hideText();
        m_h.close();
        m_env.settle();
    }

    void pointerHighlightsAndNamesEachAction_data();
    void pointerHighlightsAndNamesEachAction();
    void pressReleasedOffTheIconDoesNothing();
    void arrowKeysMoveBetweenRowsAndActions();
    void narrowWindowScrollsToTheActions();
    void keyboardRunsEachAction_data();
    void keyboardRunsEachAction();
    void badgeShowsTheRecordsStatusAsPlainText();

private:
    // Opens the directory with one student of this status on the first row.
    int openOn(const QString &status, QJsonObject *student);
    bool focusTable();

    SignedInSandbox m_env;
    StudentsHarness m_h;
};

int StudentRowsTest::openOn(const QString &status, QJsonObject *student)
{
    const QList<QJsonObject> candidates = serviceStudentsWhere(m_env, "status", status);
    if (candidates.isEmpty() || !m_h.open(m_env))
        return -1;
    *student = candidates.last();
    QTest::keyClicks(m_h.screen->searchField(), student->value("registrationNumber").toString());
    return rowOf(m_h.screen, student->value("_id").toString());
}

bool StudentRowsTest::focusTable()
{
    m_h.window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_h.window.get()))
        return false;
    m_h.screen->table()->setFocus(Qt::TabFocusReason);
    return waitUntil([&] { return m_h.screen->table()->hasFocus(); });
}

void StudentRowsTest::pointerHighlightsAndNamesEachAction_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("toggleText");
    QTest::addColumn<QColor>("toggleHover");
    // The status switch lights red where it deactivates and green where it activates.
    QTest::newRow("active") << u"active"_s << u"Deactivate Student"_s << QColor(0xFE, 0xE2, 0xE2);
    QTest::newRow("inactive") << u"inactive"_s << u"Activate Student"_s << QColor(0xDC, 0xFC, 0xE7);
    QTest::newRow("graduated") << u"graduated"_s << u"Activate Student"_s << QColor(0xDC, 0xFC, 0xE7);
}

void StudentRowsTest::pointerHighlightsAndNamesEachAction()
{
    QFETCH(QString, status);
    QFETCH(QString, toggleText);
    QFETCH(QColor, toggleHover);
    QJsonObject student;
    const int row = openOn(status, &student);
    QVERIFY(row >= 0);
    StudentTableView *table = m_h.screen->table();
    const QStringList texts = kActionTexts + QStringList{toggleText};
    const QColor plainHover(0xE8, 0xEA, 0xFF);

    for (int action = 0; action < StudentTableView::RowActionCount; ++action) {
        const QPoint at = rowActionPoint(m_h.screen, row, action);
        QTest::mouseMove(table->viewport(), at);
        QTRY_COMPARE(table->hoveredAction(), action);
        QCOMPARE(table->hoveredRow(), row);
        QCOMPARE(table->viewport()->cursor().shape(), Qt::PointingHandCursor);
        // The highlight stands under the icon only: a corner of this action's square, not its neighbour's.
        const QImage image = drawn(table);
        const QRect square = table->actionRect(row, action);
        const QColor expected = action == StudentTableView::ToggleStatus ? toggleHover : plainHover;
        QVERIFY2(near(image.pixelColor(square.left() + 4, square.top() + 4), expected),
                 qPrintable(texts.at(action)));
        for (int other = 0; other < StudentTableView::RowActionCount; ++other) {
            const QRect otherSquare = table->actionRect(row, other);
            if (other != action)
                QVERIFY(!near(image.pixelColor(otherSquare.left() + 4, otherSquare.top() + 4), expected, 2));
        }
        QCOMPARE(tooltipAt(table, at), texts.at(action));
    }
    // Between two icons there is no action and no tooltip.
    const QRect first = table->actionRect(row, 0);
    const QPoint gap(first.right() + 2, first.center().y());
    QTest::mouseMove(table->viewport(), gap);
    QTRY_COMPARE(table->hoveredAction(), int(StudentTableView::kNoAction));
    QCOMPARE(table->hoveredRow(), row);
    QVERIFY(tooltipAt(table, gap).isEmpty());

    // Assistive technology reads the actions by their texts, in order, and the badge by the status.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(table);
    QVERIFY(iface && iface->tableInterface());
    QAccessibleInterface *cell = iface->tableInterface()->cellAt(row, StudentTableModel::ActionsColumn);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), texts.join(u", "_s));
    QAccessibleInterface *badge = iface->tableInterface()->cellAt(row, StudentTableModel::StatusColumn);
    QVERIFY(badge);
    QCOMPARE(badge->text(QAccessible::Name), status);
}

void StudentRowsTest::pressReleasedOffTheIconDoesNothing()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    StudentTableView *table = s->table();
    QSignalSpy edits(table, &StudentTableView::editRequested);
    QSignalSpy profiles(table, &StudentTableView::profileRequested);
    const QPoint on = rowActionPoint(s, 0, StudentTableView::EditStudent);
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, on);
    QTest::mouseMove(table->viewport(), on + QPoint(0, StudentTableView::kRowHeight));
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, on + QPoint(0, StudentTableView::kRowHeight));
    QCOMPARE(edits.size(), 0);
    QCOMPARE(profiles.size(), 0);
    QVERIFY(!s->editDialog()->isOpen());
    QVERIFY(!s->profileDialog()->isOpen());

    // A click on the icon runs it for that row's student, and does not open the profile as well.
    QVERIFY(clickRowAction(s, 1, StudentTableView::EditStudent));
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits.first().first().toJsonObject(), s->model()->studentAt(1));
    QVERIFY(s->editDialog()->isOpen());
    QCOMPARE(profiles.size(), 0);
    QVERIFY(!s->profileDialog()->isOpen());
}

void StudentRowsTest::arrowKeysMoveBetweenRowsAndActions()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    StudentTableView *table = s->table();
    QVERIFY(focusTable());
    // The keyboard comes in on the first row, the row itself.
    QCOMPARE(table->currentIndex().row(), 0);
    QCOMPARE(table->focusedAction(), int(StudentTableView::kNoAction));
    const QColor ring(0x00, 0x12, 0xBF);
    {
        // A ring around the row: its left edge, half-way down.
        const QImage image = drawn(table);
        const QRect rowRect = table->visualRect(s->model()->index(0, 0));
        bool ringed = false;
        for (int x = 0; x < 4; ++x)
            ringed = ringed || near(image.pixelColor(x, rowRect.center().y()), ring, 40);
        QVERIFY(ringed);
    }

    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
    QTest::keyClick(table, Qt::Key_Right);
    QTest::keyClick(table, Qt::Key_Right);
    QCOMPARE(table->focusedAction(), int(StudentTableView::EditStudent));
    {
        // The ring now stands around the action, and the row has none.
        const QImage image = drawn(table);
        const QRect square = table->actionRect(1, StudentTableView::EditStudent);
        QVERIFY(near(image.pixelColor(square.left() + 1, square.center().y()), ring, 40));
        const QRect before = table->actionRect(1, StudentTableView::ViewProfile);
        QVERIFY(!near(image.pixelColor(before.left() + 1, before.center().y()), ring, 40));
        const QRect rowRect = table->visualRect(s->model()->index(1, 0));
        QVERIFY(!near(image.pixelColor(1, rowRect.center().y()), ring, 40));
    }
    // Down keeps the keyboard on the same action of the next row.
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 2);
    QCOMPARE(table->focusedAction(), int(StudentTableView::EditStudent));
    // Right stops at the last action, Left at the row.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(table, Qt::Key_Right);
    QCOMPARE(table->focusedAction(), int(StudentTableView::ToggleStatus));
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(table, Qt::Key_Left);
    QCOMPARE(table->focusedAction(), int(StudentTableView::kNoAction));
    QCOMPARE(table->currentIndex().row(), 2);
    QTest::keyClick(table, Qt::Key_Up);
    QTest::keyClick(table, Qt::Key_Up);
    QTest::keyClick(table, Qt::Key_Up);
    QCOMPARE(table->currentIndex().row(), 0);
    // Tab leaves the table for the next control.
    QTest::keyClick(table, Qt::Key_Tab);
    QTRY_VERIFY(!table->hasFocus());
    QVERIFY(!s->profileDialog()->isOpen());
}

// In the smallest window the columns are wider than the table: it scrolls sideways to the action the
// keyboard is on and back, and its scroll bar takes no row's room.
void StudentRowsTest::narrowWindowScrollsToTheActions()
{
    QVERIFY(m_h.open(m_env));
    // The room the screen has in a 1024 x 640 window beside the expanded sidebar.
    m_h.window->resize(1024 - 240, 640);
    StudentsScreen *s = m_h.screen;
    StudentTableView *table = s->table();
    QTRY_VERIFY(table->horizontalHeader()->length() > table->viewport()->width());
    const int last = s->model()->rowCount() - 1;
    QTRY_VERIFY(table->visualRect(s->model()->index(last, 0)).bottom() < table->viewport()->height());
    QVERIFY(!table->viewport()->rect().contains(table->actionRect(0, StudentTableView::ToggleStatus)));

    QVERIFY(focusTable());
    for (int i = 0; i < StudentTableView::RowActionCount; ++i)
        QTest::keyClick(table, Qt::Key_Right);
    QCOMPARE(table->focusedAction(), int(StudentTableView::ToggleStatus));
    QVERIFY(table->viewport()->rect().contains(table->actionRect(0, StudentTableView::ToggleStatus)));
    // The pointer reaches it there too.
    QVERIFY(clickRowAction(s, 0, StudentTableView::EditStudent));
    QVERIFY(s->editDialog()->isOpen());
    s->editDialog()->close();

    QVERIFY(focusTable());
    for (int i = 0; i < StudentTableView::RowActionCount; ++i)
        QTest::keyClick(table, Qt::Key_Left);
    QCOMPARE(table->focusedAction(), int(StudentTableView::kNoAction));
    QCOMPARE(table->visualRect(s->model()->index(0, StudentTableModel::StudentColumn)).left(), 0);
}

void StudentRowsTest::keyboardRunsEachAction_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("key");
    QTest::newRow("the row itself, Enter: profile") << int(StudentTableView::kNoAction) << int(Qt::Key_Return);
    QTest::newRow("View Full Profile, Space") << int(StudentTableView::ViewProfile) << int(Qt::Key_Space);
    QTest::newRow("Edit Student, Enter") << int(StudentTableView::EditStudent) << int(Qt::Key_Enter);
    QTest::newRow("Reset Portal Password, Space") << int(StudentTableView::ResetPassword) << int(Qt::Key_Space);
    QTest::newRow("Deactivate Student, Return") << int(StudentTableView::ToggleStatus) << int(Qt::Key_Return);
}

void StudentRowsTest::keyboardRunsEachAction()
{
    QFETCH(int, action);
    QFETCH(int, key);
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    StudentTableView *table = s->table();
    // The third active student of the page, reached from the first row by the keyboard alone.
    int row = -1;
    for (int r = 0, seen = 0; r < s->model()->rowCount() && row < 0; ++r) {
        if (s->model()->studentAt(r).value("status").toString() == u"active"_s && ++seen == 3)
            row = r;
    }
    QVERIFY(row >= 0);
    const QJsonObject student = s->model()->studentAt(row);
    const QString id = student.value("_id").toString();
    QVERIFY(focusTable());
    for (int i = 0; i < row; ++i)
        QTest::keyClick(table, Qt::Key_Down);
    for (int i = 0; i <= action; ++i)
        QTest::keyClick(table, Qt::Key_Right);
    QCOMPARE(table->currentIndex().row(), row);
    QCOMPARE(table->focusedAction(), action);

    m_h.answer = false;
    m_env.sandbox.clearLog();
    QSignalSpy done(s, &StudentsScreen::actionFinished);
    QTest::keyClick(table, Qt::Key(key));
    switch (action) {
    case StudentTableView::kNoAction:
    case StudentTableView::ViewProfile:
        QVERIFY(s->profileDialog()->isOpen());
        QVERIFY(s->profileDialog()->findChild<QLabel *>(u"profileName"_s)->text().contains(
            student.value("lastName").toString()));
        break;
    case StudentTableView::EditStudent:
        QVERIFY(s->editDialog()->isOpen());
        QCOMPARE(s->editDialog()->subtitle(), student.value("registrationNumber").toString());
        QVERIFY(!s->profileDialog()->isOpen());
        break;
    case StudentTableView::ResetPassword:
        // The question names the student; declined, nothing is sent.
        QCOMPARE(m_h.questions, QStringList{u"Reset the portal password for %1?"_s.arg(studentfields::shortName(student))});
        m_env.settle();
        QVERIFY(m_env.requests("POST", "/student/" + id + "/reset-password").isEmpty());
        break;
    case StudentTableView::ToggleStatus:
        QVERIFY(done.wait());
        QCOMPARE(serviceStudentsWhere(m_env, "_id", id).first().value("status").toString(), u"inactive"_s);
        QCOMPARE(
            m_env.sandbox.call("PATCH", "/student/deactivate/" + id + "?status=active", QJsonObject(), m_env.token())
                .status,
            200);
        break;
    default:
        QFAIL("no such action");
    }
}

void StudentRowsTest::badgeShowsTheRecordsStatusAsPlainText()
{
    // The service refuses the list, so the directory shows this computer's copy of it, whose statuses
    // include one the service never sends, written as markup.
    const QJsonArray service = serviceStudents(m_env);
    QVERIFY(service.size() >= 4);
    const QStringList statuses{u"active"_s, u"graduated"_s, u"inactive"_s, u"<b>suspended</b>"_s};
    QJsonArray copy;
    for (int i = 0; i < statuses.size(); ++i) {
        QJsonObject student = service.at(i).toObject();
        student.insert("status", statuses.at(i));
        copy.append(student);
    }
    m_env.data->offlineCache()->put(StudentsScreen::kSnapshotKey, copy, u"/student"_s);
    auto restore = qScopeGuard([&] { m_env.data->offlineCache()->put(StudentsScreen::kSnapshotKey, service, u"/student"_s); });
    QVERIFY(m_env.sandbox.failNext("/student", 1, 500, {{"message", "Database is busy"}}));
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    QVERIFY(s->showsCachedData());
    QCOMPARE(s->model()->rowCount(), int(statuses.size()));
    StudentTableView *table = s->table();
    // Green for active, indigo for graduated, red for anything else.
    const QList<QPair<QColor, QColor>> looks{{QColor(0xDC, 0xFC, 0xE7), QColor(0x15, 0x80, 0x3D)},
                                             {QColor(0xE0, 0xE7, 0xFF), QColor(0x43, 0x38, 0xCA)},
                                             {QColor(0xFE, 0xE2, 0xE2), QColor(0xB9, 0x1C, 0x1C)},
                                             {QColor(0xFE, 0xE2, 0xE2), QColor(0xB9, 0x1C, 0x1C)}};
    const QImage image = drawn(table);
    const QFontMetrics metrics(StudentCellDelegate::badgeFont(table->font()));
    for (int row = 0; row < statuses.size(); ++row) {
        const QString &status = statuses.at(row);
        QCOMPARE(s->model()->index(row, StudentTableModel::StatusColumn).data(StudentTableModel::StatusRole).toString(),
                 status);
        const QRect pill = table->badgeRect(row);
        const QRect cell = table->visualRect(s->model()->index(row, StudentTableModel::StatusColumn));
        QVERIFY2(cell.contains(pill), qPrintable(status));
        QVERIFY(near(image.pixelColor(pill.left() + 5, pill.center().y()), looks.at(row).first));
        // The text is drawn whole, every character as typed: its ink spans the width of the plain
        // word (markup read as markup would draw only "suspended").
        int left = INT_MAX;
        int right = -1;
        for (int x = pill.left(); x <= pill.right(); ++x) {
            for (int y = pill.top(); y <= pill.bottom(); ++y) {
                if (near(image.pixelColor(x, y), looks.at(row).second, 60)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY2(right > left, qPrintable(status));
        const int advance = metrics.horizontalAdvance(status);
        QVERIFY2(right - left + 1 >= advance * 85 / 100,
                 qPrintable(u"\"%1\": ink %2 px for %3 px of text"_s.arg(status).arg(right - left + 1).arg(advance)));
        // Not shortened: the text's last character stands above the line, where an ellipsis's dots do not.
        int top = INT_MAX;
        int bottom = -1;
        for (int x = right - 5; x <= right; ++x) {
            for (int y = pill.top(); y <= pill.bottom(); ++y) {
                if (near(image.pixelColor(x, y), looks.at(row).second, 60)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        QVERIFY2(bottom - top + 1 >= 4, qPrintable(u"\"%1\" ends in an ellipsis"_s.arg(status)));
    }
}

QTEST_MAIN(StudentRowsTest)
#include "StudentRowsTest.moc"
