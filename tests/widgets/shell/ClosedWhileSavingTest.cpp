/*
 * Drives a form through a save that the service refuses after the user has already dismissed the
 * form. Each data row supplies a way to build the screen, a way to open and fill its form, and the
 * path, alert and button to look for; one test function runs the same steps on every row. The
 * delay and the refusal are armed before the submit click, Escape closes the form while the answer
 * is pending, and the message must then appear in the screen's alert and in the reopened form.
 */
#include "SignedInSandbox.h"

#include "data/MutationQueue.h"
#include "kit/FormModal.h"
#include "screens/classes/AddClassArmDialog.h"
#include "screens/classes/ClassesScreen.h"
#include "screens/expenses/ExpenseFormDialog.h"
#include "screens/expenses/ExpensesScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {

// Builds the screen, opens its form with a click and types into it; returns the form and the
// fields typed into.
struct Row {
    std::function<QWidget *(const ScreenContext &, QWidget *)> make;
    // Returns null when the screen or its choices are not ready in time. The pointers put in
    // `typed` are read again after the form has been closed and reopened, so closing must hide the
    // form and not delete it.
    std::function<FormModal *(QWidget *screen, QList<QLineEdit *> &typed)> fill;
    QString path;  // where the form saves
    QString alert; // object name of the screen's notice
    QString open;  // text of the button that opens the form
};

// Looks once, without waiting; a hidden or disabled button counts as missing, so null means there
// is nothing the user could press now.
QPushButton *buttonIn(QWidget *screen, const QString &text)
{
    for (QPushButton *b : screen->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

// Searches every widget of the application, since the box need not sit inside the screen. Hidden
// boxes are skipped, so one already closed is not taken for a new alert.
QMessageBox *alertNamed(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box && box->objectName() == name && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

// QTest::addColumn needs the type declared to the meta-type system, and the macro must stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Row)

class ClosedWhileSavingTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_window and so destroyed after it: the screens in the window are built on
    // this object's context.
    SignedInSandbox m_env;
    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.start()); }
    void cleanup()
    {
        // A failed check leaves the test function early, before it closes its alert, so leftover
        // boxes are closed here.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box->close();
        m_window.reset();
        QVERIFY(m_env.sandbox.resetControls());
    }

    void aRefusalAfterTheFormClosedReachesTheScreenAndTheReopenedForm_data()
    {
        QTest::addColumn<Row>("row");
        QTest::newRow("expense") << Row{
            [](const ScreenContext &c, QWidget *p) -> QWidget * { return new ExpensesScreen(c, p); },
            [](QWidget *screen, QList<QLineEdit *> &typed) -> FormModal * {
                auto *s = static_cast<ExpensesScreen *>(screen);
                if (!QTest::qWaitFor([&] { return s->newButton()->isEnabled(); }, 10000))
                    return nullptr;
                QTest::mouseClick(s->newButton(), Qt::LeftButton);
                ExpenseFormDialog *d = s->recordDialog();
                // The section choice counts as filled only from its second entry, while one entry
                // is enough for the other two.
                if (!QTest::qWaitFor(
                        [&] {
                            return d->sessionChoice()->count() > 0 && d->termChoice()->count() > 0 &&
                                   d->sectionChoice()->count() > 1;
                        },
                        10000))
                    return nullptr;
                QTest::keyClicks(d->reasonField(), "Diesel for generator");
                QTest::keyClicks(d->amountField(), "85000.50");
                typed = {d->reasonField(), d->amountField()};
                return d;
            },
            "/expenses", "expensesAlert", "New Expense"};
        QTest::newRow("class arm") << Row{
            [](const ScreenContext &c, QWidget *p) -> QWidget * { return new ClassesScreen(c, p); },
            [](QWidget *screen, QList<QLineEdit *> &typed) -> FormModal * {
                auto *s = static_cast<ClassesScreen *>(screen);
                QPushButton *add = buttonIn(s, "Add Class Arm");
                if (!add || !QTest::qWaitFor([&] { return !s->sections().isEmpty(); }, 10000))
                    return nullptr;
                QTest::mouseClick(add, Qt::LeftButton);
                AddClassArmDialog *d = s->addDialog();
                QTest::keyClicks(d->codeField(), "JSS1");
                QTest::keyClicks(d->armField(), "C");
                typed = {d->codeField(), d->armField()};
                return d;
            },
            "/class", "classesAlert", "Add Class Arm"};
    }
    void aRefusalAfterTheFormClosedReachesTheScreenAndTheReopenedForm()
    {
        QFETCH(Row, row);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        QWidget *screen = row.make(m_env.context(), m_window.get());
        layout->addWidget(screen);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        QList<QLineEdit *> typed;
        FormModal *form = row.fill(screen, typed);
        QVERIFY(form && form->isOpen());
        // Read back from the fields instead of repeating the typed strings, so a field that
        // reformats its input, such as the amount, is still compared with itself.
        QStringList values;
        for (QLineEdit *f : typed)
            values.append(f->text());

        const QString reason = QStringLiteral("The term is closed for new entries");
        // Emptied here so that the count of POST requests at the end covers this save alone.
        QVERIFY(m_env.sandbox.clearLog());
        // Holds the answer back for 1500 ms, which leaves time to close the form while the save is
        // still running.
        QVERIFY(m_env.sandbox.setDelay(1500, row.path));
        QVERIFY(m_env.sandbox.failNext(row.path, 1, 422, QJsonObject{{"message", reason}}));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(form->isBusy());
        QVERIFY(!form->submitButton()->isEnabled());
        // Closed while saving, with the keyboard.
        form->setFocus();
        // Keys go to the widget that has the focus, as they would for a user; the form itself is
        // the fallback when nothing has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!form->isOpen(), 5000);
        // Still busy after closing proves the answer had not yet arrived; otherwise the steps
        // below would test an ordinary refusal.
        QVERIFY(form->isBusy());

        // The refusal reaches the screen's notice.
        QMessageBox *alert = nullptr;
        // The assignment inside the condition is deliberate: it is polled until a box is found,
        // and that box is kept for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT((alert = alertNamed(row.alert)) != nullptr, 15000);
        QVERIFY2(alert->text().contains(reason), qPrintable(alert->text()));
        QVERIFY(!form->isBusy());
        alert->close();

        // Opened again, the form shows the refusal over what was typed.
        QPushButton *open = buttonIn(screen, row.open);
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->isOpen(), 5000);
        QVERIFY2(form->error().contains(reason), qPrintable(form->error()));
        QStringList after;
        for (QLineEdit *f : typed)
            after.append(f->text());
        QCOMPARE(after, values);
        // The service was asked once, and the refused write was not kept to be sent again.
        QCOMPARE(m_env.requests("POST", row.path).size(), 1);
        QVERIFY(m_env.data->mutationQueue()->allMutations().isEmpty());

        // Closed and opened again after the user saw it, the form starts without the old refusal.
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->isOpen(), 5000);
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->isOpen(), 5000);
        QCOMPARE(form->error(), QString());
    }
};

QTEST_MAIN(ClosedWhileSavingTest)
#include "ClosedWhileSavingTest.moc"
