// Every form dialog, walked from the keyboard on a school laptop's window: each Tab stop is a
// control a person can see, that has the focus and takes typing; Enter in a single-line field (and
// Ctrl+Enter in a multi-line one) sends the form; Enter on a button presses that button; Escape
// closes the dialog and gives the focus back to what opened it.
#include "client/assets/assets.h"
#include "kit/FormModal.h"
#include "screens/academic-common/AcademicRecords.h"
#include "screens/academic-setup/AddSectionDialog.h"
#include "screens/academic-setup/AddSessionDialog.h"
#include "screens/academic-setup/AddTermDialog.h"
#include "screens/admissions/AdmissionDialogs.h"
#include "screens/branches/BranchDialog.h"
#include "screens/calendar/CalendarEventDialogs.h"
#include "screens/classes/AddClassArmDialog.h"
#include "screens/classes/AssignFormMasterDialog.h"
#include "screens/classes/BulkClassArmsDialog.h"
#include "screens/classes/EditClassArmDialog.h"
#include "screens/complaints/ComplaintDialogs.h"
#include "screens/expenses/ExpenseFormDialog.h"
#include "screens/fees/ScheduleDialog.h"
#include "screens/inventory/InventoryDialogs.h"
#include "screens/notifications/NoticeDialogs.h"
#include "screens/settings/AddBankDialog.h"
#include "screens/staff/StaffMemberDialog.h"
#include "screens/subjects/AllocationDialog.h"
#include "screens/subjects/SubjectDialog.h"
#include "screens/timetable/AddPeriodDialog.h"
#include "shell/ShellStyle.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

using Opener = std::function<FormModal *(QWidget *owner)>;

// Serves a dialog that can open with nothing but its owner, with no data set beforehand. The
// lambda returns a Dialog pointer that std::function converts, so Dialog must derive from
// FormModal.
template <typename Dialog> Opener plain()
{
    return [](QWidget *owner) {
        auto *d = new Dialog(owner);
        d->open();
        return d;
    };
}

// The table behind the three walks over all dialogs. A row's position is the number handed to
// openFresh(), and its text is the name the test row is reported under. The list is static, so it
// is built once and the reference stays good. A dialog added here joins all three walks without
// further code.
const QList<std::pair<const char *, Opener>> &dialogs()
{
    static const QList<std::pair<const char *, Opener>> all = {
        {"record expense",
         [](QWidget *owner) {
             // The choices are set before open(), so the form is walked with entries in its lists.
             auto *d = new ExpenseFormDialog(owner, ExpenseFormDialog::Mode::Record);
             d->setSections({{u"s1"_s, u"Junior Secondary"_s}, {u"s2"_s, u"Senior Secondary"_s}});
             d->setSessions({{u"2025/2026"_s, u"2025/2026"_s}});
             d->setTerms({{u"First Term"_s, u"First Term"_s}, {u"Second Term"_s, u"Second Term"_s}});
             d->open();
             return d;
         }},
        {"add calendar event", plain<CalendarEventDialog>()},
        {"file ticket", plain<FileTicketDialog>()},
        {"reply to ticket", plain<ReplyDialog>()},
        {"compose notice", plain<ComposeNoticeDialog>()},
        {"edit notice",
         [](QWidget *owner) {
             auto *d = new EditNoticeDialog(owner);
             // An edit form gets its record before it opens. With nothing changed yet its submit
             // button may be disabled, which the checks on that button allow for.
             d->setNotice(
                 QJsonObject{{u"_id"_s, u"n1"_s}, {u"title"_s, u"Sports day"_s}, {u"message"_s, u"Bring kits"_s}});
             d->open();
             return d;
         }},
        {"add inventory item",
         [](QWidget *owner) {
             auto *d = new InventoryItemDialog(owner);
             d->openForAdd();
             return d;
         }},
        {"restock inventory item",
         [](QWidget *owner) {
             auto *d = new InventoryStockDialog(owner);
             inventory::InventoryItem item;
             item.id = u"i1"_s;
             item.itemName = u"Chalk"_s;
             item.quantity = 4;
             item.unit = u"boxes"_s;
             d->openFor(InventoryStockDialog::Kind::Restock, item);
             return d;
         }},
        {"add staff member",
         [](QWidget *owner) {
             auto *d = new StaffMemberDialog(owner);
             d->openForAdd(staff::Manager::fromUser(QJsonObject{{u"staffType"_s, u"director"_s}}));
             return d;
         }},
        {"add class arm", plain<AddClassArmDialog>()},
        {"edit class arm",
         [](QWidget *owner) {
             auto *d = new EditClassArmDialog(owner);
             d->setArm(QJsonObject{{u"_id"_s, u"c1"_s}, {u"code"_s, u"JSS1"_s}, {u"subclass"_s, u"A"_s}}, {});
             d->open();
             return d;
         }},
        {"assign form master", plain<AssignFormMasterDialog>()},
        {"add class arms in bulk", plain<BulkClassArmsDialog>()},
        {"add subject",
         [](QWidget *owner) {
             auto *d = new SubjectDialog(owner);
             d->setSections({u"Junior Secondary"_s});
             d->openForAdd();
             return d;
         }},
        {"allocate subject", plain<AllocationDialog>()},
        {"fee schedule", plain<ScheduleDialog>()},
        {"add section", plain<AddSectionDialog>()},
        {"add session", plain<AddSessionDialog>()},
        {"add term", plain<AddTermDialog>()},
        {"add bank account", plain<AddBankDialog>()},
        {"add branch",
         [](QWidget *owner) {
             auto *d = new BranchDialog(owner);
             d->openForAdd();
             return d;
         }},
        {"add period slot", plain<AddPeriodDialog>()},
        {"new admission cycle", plain<NewCycleDialog>()},
        {"decline applicant", plain<DeclineDialog>()},
    };
    return all;
}

// Tells where a plain Enter must start a new line instead of sending the form. A null widget gives
// false, as qobject_cast passes null through.
bool isMultiLine(QWidget *w)
{
    return qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
}

// Leaves out other QAbstractButton kinds on purpose: a check box is not matched, so Enter on one
// is expected to send the form as it does in a single-line field.
bool isPushButton(QWidget *w)
{
    return qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w);
}

// Names a widget for a failure message, for example QLineEdit 'title' Title for class, object name
// and accessible name. Null is accepted, so a message can be built even when nothing has the
// focus.
QString describe(QWidget *w)
{
    if (!w)
        return u"nothing"_s;
    return QString::fromLatin1(w->metaObject()->className()) + u" '"_s + w->objectName() + u"' "_s +
           w->accessibleName();
}

} // namespace

// Each test is run once per row, and the row number picks the dialog. openFresh() builds the
// window, the opening button and the dialog; the tests then send real key events to whatever
// QApplication::focusWidget() reports, so the window must be active for them to mean anything.
class DialogKeysTest : public QObject {
    Q_OBJECT
private:
    // Owns the button and is the owner handed to the dialog. Replacing or resetting it ends their
    // use, so take no pointer from one openFresh() across the next.
    std::unique_ptr<QWidget> m_window;
    // Belongs to m_window as its child and is valid only as long as that window.
    // aFilledFormIsSentOnce() makes a window without it, so it must not be read there.
    QPushButton *m_opener = nullptr;

    // A fresh window at the smallest laptop size with the button that opens the dialog focused.
    FormModal *openFresh(int row)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1024, 640);
        auto *layout = new QVBoxLayout(m_window.get());
        m_opener = new QPushButton(u"Open"_s, m_window.get());
        layout->addWidget(m_opener);
        m_window->show();
        // Null here and null at the end look the same to the callers, which check the result
        // before going on.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        // The window is activated before the focus is set, since focusWidget() reports nothing for
        // an inactive window. The button must have the focus before the dialog opens, or there
        // would be nothing for Escape to give it back to.
        m_window->activateWindow();
        m_opener->setFocus();
        FormModal *d = dialogs().at(row).second(m_window.get());
        return d->isOpen() ? d : nullptr;
    }

    // The controls the Tab key reaches, in order, from the one the dialog focused on opening; each,
    // while it has the focus, is a control a person sees.
    static QList<QWidget *> tabStops(FormModal *d, QStringList *faults = nullptr)
    {
        // Follows the focus with real Tab presses instead of asking for the chain. With stops A, B
        // and C, the Tab from C lands on A, which is already listed, so the walk ends with the
        // focus on A. A control that swallows Tab keeps the focus and ends the walk early with a
        // short list.
        QList<QWidget *> stops;
        // The limit keeps the walk finite: at most 60 stops are gathered.
        for (int i = 0; i < 60; ++i) {
            QWidget *w = QApplication::focusWidget();
            if (!w || stops.contains(w))
                break;
            stops.append(w);
            // Without a list for faults the walk just collects the stops, which is enough for
            // counting them.
            if (faults) {
                const QString what = describe(w);
                if (!d->panel()->isAncestorOf(w))
                    faults->append(what + u" is outside the dialog"_s);
                if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
                    faults->append(what + u" is hidden, disabled or no Tab stop"_s);
                // The visible region is empty when ancestors clip the widget away, as in a scroll
                // area not scrolled to it. A side of 4 px or less counts as unseen too.
                if (w->visibleRegion().isEmpty() || w->width() <= 4 || w->height() <= 4)
                    faults->append(what + u" is scrolled or clipped out of sight"_s);
            }
            // The picture with the focus has to be taken before Tab moves it away. It is compared
            // with a second one only if the focus did move, because otherwise both would show the
            // same state.
            const QImage focused = w->grab().toImage();
            QTest::keyClick(w, Qt::Key_Tab);
            // The stop looks different with the focus than without it.
            if (faults && QApplication::focusWidget() != w && w->grab().toImage() == focused)
                faults->append(describe(w) + u" shows no focus"_s);
        }
        return stops;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set once for the application before any dialog exists, because the style sheet affects
        // both the sizes and the focus look that the walk checks.
        qApp->setStyleSheet(assets::styleSheet());
        shellstyle::trackKeyboardFocus(); // as the workspace does: buttons reached by Tab show a frame
    }
    // QtTest calls this after each row, passed or failed, so no window or open dialog is left to
    // hold the focus in the next one.
    void cleanup() { m_window.reset(); }

    // QtTest looks for rows in a slot named after the test with _data added, and does not run such
    // slots as tests. The three walks therefore each have a small function that forwards here.
    void everyDialog_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < dialogs().size(); ++i)
            QTest::newRow(dialogs().at(i).first) << i;
    }

    void everyTabStopIsSeenAndTakesTyping_data() { everyDialog_data(); }
    void everyTabStopIsSeenAndTakesTyping()
    {
        QFETCH(int, row);
        FormModal *d = openFresh(row);
        QVERIFY(d);
        QStringList faults;
        const QList<QWidget *> stops = tabStops(d, &faults);
        QStringList names;
        for (QWidget *w : stops)
            names.append(describe(w));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
        QVERIFY2(stops.size() >= 3, qPrintable(names.join(u", "_s))); // a field, Cancel and the submit button
        // The Tab key comes round to the first stop again through every field and both buttons.
        QVERIFY2(stops.contains(d->cancelButton()), qPrintable(names.join(u", "_s)));
        // A disabled button is no Tab stop, so the submit button may be missing from the walk only
        // while it is disabled.
        QVERIFY2(stops.contains(d->submitButton()) || !d->submitButton()->isEnabled(), qPrintable(names.join(u", "_s)));
        QCOMPARE(QApplication::focusWidget(), stops.first());
        // In reading order: every field before the footer's buttons.
        const qsizetype cancelAt = stops.indexOf(d->cancelButton());
        // Only controls in the body are compared with Cancel; other stops are passed over. The
        // position is valid, as Cancel was found among the stops above.
        for (qsizetype i = 0; i < stops.size(); ++i)
            if (d->body()->isAncestorOf(stops.at(i)))
                QVERIFY2(i < cancelAt, qPrintable(names.join(u", "_s)));
        // The walk again, one stop at a time: the stop holds the focus and the key typed there lands in it.
        for (int i = 0; i < stops.size(); ++i) {
            QWidget *w = stops.at(i);
            // The Tab reason makes a control react as if the key had reached it, such as a line
            // edit selecting its text.
            w->setFocus(Qt::TabFocusReason);
            QVERIFY2(w->hasFocus(), qPrintable(describe(w)));
            if (auto *line = qobject_cast<QLineEdit *>(w); line && !line->isReadOnly()) {
                const QString before = line->text();
                // End drops that selection and goes behind the text, so the 7 is added to it and
                // does not replace it.
                QTest::keyClick(w, Qt::Key_End);
                QTest::keyClicks(w, u"7"_s);
                // A field already at its maximum length cannot take another character: ten
                // characters with a limit of ten stay as they are, and that passes.
                QVERIFY2(line->text() == before + u"7"_s || line->maxLength() <= before.size(),
                         qPrintable(describe(w) + u" took no typing"_s));
                QTest::keyClick(w, Qt::Key_Backspace);
            } else if (auto *text = qobject_cast<QPlainTextEdit *>(w)) {
                const QString before = text->toPlainText();
                // End alone would stop at the end of the current line; with Ctrl it reaches the
                // end of the whole text, where the comparison expects the 7.
                QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(w, u"7"_s);
                QCOMPARE(text->toPlainText(), before + u"7"_s);
                QTest::keyClick(w, Qt::Key_Backspace);
            } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
                // A year into a date, an hour into a time, a number into a number field.
                const QString digits = qobject_cast<QTimeEdit *>(w) ? u"11"_s : u"2026"_s;
                const QString before = spin->text();
                if (!qobject_cast<QTimeEdit *>(w))
                    spin->selectAll(); // a time field reached by Tab has its hour chosen already
                QTest::keyClicks(w, digits);
                // A value that already starts with the typed digits may stay the same: a date
                // beginning with 2026 reads alike after 2026 is typed, so that passes too.
                QVERIFY2(spin->text() != before || before.startsWith(digits),
                         qPrintable(describe(w) + u" took no typing"_s));
            }
            QVERIFY2(w->hasFocus(), qPrintable(describe(w) + u" lost the focus to typing"_s));
        }
    }

    void enterSendsTheFormAndPressesButtons_data() { everyDialog_data(); }
    // Enter can send or close a form, so each stop gets a dialog of its own. The first opening
    // only counts the stops: with five stops the dialog is opened six times.
    void enterSendsTheFormAndPressesButtons()
    {
        QFETCH(int, row);
        FormModal *first = openFresh(row);
        QVERIFY(first);
        const int stopCount = int(tabStops(first).size());
        for (int i = 0; i < stopCount; ++i) {
            FormModal *d = openFresh(row);
            QVERIFY(d);
            // Stop i is reached by i presses from the control focused on opening, so stop 0 needs
            // none. This relies on the dialog having the same Tab order each time it opens.
            for (int k = 0; k < i; ++k)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *stop = QApplication::focusWidget();
            QVERIFY(stop);
            const QString what = describe(stop);
            // The spies start after the Tab presses and before Enter, so they count what Enter
            // does. The dialog is still read after the key, so it must outlive its own closing for
            // that long.
            QSignalSpy sent(d->submitButton(), &QPushButton::clicked);
            QSignalSpy closed(d, &Modal::closed);
            if (isPushButton(stop)) {
                // The cast needs no check, since isPushButton() has already established one of two
                // classes that both derive from QAbstractButton.
                auto *button = static_cast<QAbstractButton *>(stop);
                QSignalSpy pressed(button, &QAbstractButton::clicked);
                QTest::keyClick(stop, Qt::Key_Return);
                QVERIFY2(pressed.count() == 1, qPrintable(what + u" was not pressed by Enter"_s));
                // Enter on Cancel or another button must press that one alone and not send the
                // form as well.
                QCOMPARE(sent.count(), stop == d->submitButton() ? 1 : 0);
            } else if (isMultiLine(stop)) {
                QTest::keyClick(stop, Qt::Key_Return);
                QVERIFY2(sent.isEmpty(), qPrintable(what + u": Enter makes a new line"_s));
                // The plain Enter was just shown to send nothing, so the count read next belongs
                // to Ctrl+Enter alone.
                QTest::keyClick(stop, Qt::Key_Return, Qt::ControlModifier);
                QVERIFY2(sent.count() == (d->submitButton()->isEnabled() ? 1 : 0),
                         qPrintable(what + u": Ctrl+Enter did not send"_s));
            } else {
                QTest::keyClick(stop, Qt::Key_Return);
                // A form with nothing to send yet (an edit not changed) sends nothing.
                QVERIFY2(sent.count() == (d->submitButton()->isEnabled() ? 1 : 0),
                         qPrintable(what + u": Enter did not send"_s));
                // The form may stay open or close after Enter, but a closed signal from a dialog
                // that is still open fails.
                QVERIFY(closed.isEmpty() || !d->isOpen());
            }
        }
    }

    // A form filled in from the keyboard is sent once by one Enter, whichever field it is pressed in.
    void aFilledFormIsSentOnce_data()
    {
        // Picks the branch that fills the form; a name other than the two compared there ends in
        // the expense branch.
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("enterAfterTabs"); // the field Enter is pressed in, counted from the first
        QTest::newRow("event, in the title") << u"event"_s << 0;
        QTest::newRow("event, in the start date") << u"event"_s << 2;
        QTest::newRow("class arm, in the code") << u"class arm"_s << 1;
        QTest::newRow("class arm, in the arm name") << u"class arm"_s << 2;
        QTest::newRow("expense, in the reason") << u"expense"_s << 0;
        QTest::newRow("expense, in the amount") << u"expense"_s << 1;
    }
    // Builds its window without openFresh() because the submitted signal belongs to each concrete
    // dialog class, and openFresh() returns just a FormModal.
    void aFilledFormIsSentOnce()
    {
        QFETCH(QString, form);
        QFETCH(int, enterAfterTabs);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1024, 640);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Held by pointer because each branch makes the spy for its own dialog type, while the
        // count is read after the branches.
        std::unique_ptr<QSignalSpy> sent;
        FormModal *d = nullptr;
        QWidget *first = nullptr; // the field the form focused on opening
        // Types into whatever has the focus and tabs on, so the calls must follow the form's Tab
        // order. An empty text passes over a field and leaves it as it opened.
        const auto type = [](const QString &text) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        };
        if (form == u"event"_s) {
            auto *event = new CalendarEventDialog(m_window.get());
            // Made before open(), so a submission at any moment from opening onwards would be
            // counted.
            sent = std::make_unique<QSignalSpy>(event, &CalendarEventDialog::submitted);
            event->open();
            first = QApplication::focusWidget();
            type(u"Inter-house sports"_s);
            type({});
            // The date goes in as digits alone, 2027 then 02 then 12. It is the third stop, which
            // is why the start date row asks for two Tabs.
            type(u"20270212"_s);
            d = event;
        } else if (form == u"class arm"_s) {
            auto *arm = new AddClassArmDialog(m_window.get());
            SchoolSection junior;
            junior.id = u"s1"_s;
            junior.name = u"Junior Secondary"_s;
            arm->setSections({junior});
            sent = std::make_unique<QSignalSpy>(arm, &AddClassArmDialog::submitted);
            arm->open();
            first = QApplication::focusWidget();
            // The first stop is left as it opened, which puts the code one Tab from the start and
            // the arm name two.
            type({});
            type(u"JSS1"_s);
            type(u"C"_s);
            d = arm;
        } else {
            auto *expense = new ExpenseFormDialog(m_window.get(), ExpenseFormDialog::Mode::Record);
            expense->setSections({{u"s1"_s, u"Junior Secondary"_s}});
            expense->setSessions({{u"2025/2026"_s, u"2025/2026"_s}});
            expense->setTerms({{u"First Term"_s, u"First Term"_s}});
            sent = std::make_unique<QSignalSpy>(expense, &ExpenseFormDialog::submitted);
            expense->open();
            first = QApplication::focusWidget();
            type(u"Diesel for the generator"_s);
            // Only the reason and the amount are typed. Whatever else the form needs must come
            // from the choices set above and the values it opens with.
            type(u"45000.50"_s);
            d = expense;
        }
        QVERIFY(d->isOpen());
        // Filling in the fields and tabbing between them must not have sent anything, or the final
        // count would not be that of Enter.
        QVERIFY(sent->isEmpty());
        // Back to the first field (as Shift+Tab would), then on to the one Enter is pressed in.
        QVERIFY(first && d->body()->isAncestorOf(first));
        first->setFocus(Qt::BacktabFocusReason);
        for (int i = 0; i < enterAfterTabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // None would mean Enter was ignored, and two that a single key press was answered twice.
        QCOMPARE(sent->count(), 1);
    }

    void escapeClosesAndGivesTheFocusBack_data() { everyDialog_data(); }
    void escapeClosesAndGivesTheFocusBack()
    {
        QFETCH(int, row);
        FormModal *d = openFresh(row);
        QVERIFY(d);
        QVERIFY(!m_opener->hasFocus());
        // One Tab moves on from the control focused on opening, so Escape is tried from a place
        // the person has tabbed to.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *inside = QApplication::focusWidget();
        QVERIFY(inside && d->panel()->isAncestorOf(inside));
        QTest::keyClick(inside, Qt::Key_Escape);
        // Read straight after the key, so the dialog must count as closed at once. The focus is
        // allowed to come back a little later, which is why the next check keeps trying while
        // events are handled.
        QVERIFY(!d->isOpen());
        QTRY_VERIFY(m_opener->hasFocus());
    }
};

// Supplies main() with the application object and runs the class. As the class is declared in a
// .cpp file, its moc output has to be included below.
QTEST_MAIN(DialogKeysTest)
#include "DialogKeysTest.moc"
