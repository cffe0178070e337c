/*
 * Drives list screens with mouse and key events against a sandboxed service, to check how records
 * written while that service is down are shown and what becomes of them once the queue is
 * replayed. A ListCase describes one screen through callbacks and expected words, and one test
 * body takes it through prepare, open, service down, create, edit, more, refresh, service up and
 * replay, checking the list along the way. A LocalCase wraps a ListCase for a record that has only
 * a local id, and a further test has the service refuse one write at replay. The callbacks share
 * file-level variables filled by prepare, create and edit, so the steps must run in that order.
 * Expectations are compared both with the text rowsOf() gathers from visible rows and cards and
 * with what the service itself reports.
 */
#include "SignedInSandbox.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "kit/Card.h"
#include "kit/DateField.h"
#include "kit/FormModal.h"
#include "kit/Money.h"
#include "kit/PageHeader.h"
#include "kit/QueuedInList.h"
#include "kit/SmallBlocks.h"
#include "kit/StatCard.h"
#include "kit/WaitingMark.h"
#include "screens/academic-common/StudentFields.h"
#include "screens/branches/BranchCard.h"
#include "screens/branches/BranchDialog.h"
#include "screens/branches/BranchesScreen.h"
#include "screens/calendar/CalendarEventDialogs.h"
#include "screens/calendar/CalendarScreen.h"
#include "screens/classes/AddClassArmDialog.h"
#include "screens/classes/AssignFormMasterDialog.h"
#include "screens/classes/ClassArmCard.h"
#include "screens/classes/ClassesScreen.h"
#include "screens/classes/EditClassArmDialog.h"
#include "screens/classes/SectionChoice.h"
#include "screens/complaints/ComplaintDialogs.h"
#include "screens/complaints/ComplaintTableModel.h"
#include "screens/complaints/ComplaintsScreen.h"
#include "screens/expenses/ExpenseDetailsDialog.h"
#include "screens/expenses/ExpenseFormDialog.h"
#include "screens/expenses/ExpenseModel.h"
#include "screens/expenses/ExpensesScreen.h"
#include "screens/fees/FeeModels.h"
#include "screens/fees/FeesScreen.h"
#include "screens/fees/ScheduleDialog.h"
#include "screens/finance-common/FinanceTable.h"
#include "screens/inventory/InventoryDelegate.h"
#include "screens/inventory/InventoryDialogs.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/inventory/InventoryTableModel.h"
#include "screens/notifications/NoticeDialogs.h"
#include "screens/notifications/NotificationListModel.h"
#include "screens/notifications/NotificationsScreen.h"
#include "screens/staff/StaffCard.h"
#include "screens/staff/StaffMemberDialog.h"
#include "screens/staff/StaffScreen.h"
#include "screens/students/EditStudentDialog.h"
#include "screens/students/EnrolStudentDialog.h"
#include "screens/students/QueuedStudents.h"
#include "screens/students/StudentCellDelegate.h"
#include "screens/students/StudentForms.h"
#include "screens/students/StudentProfileDialog.h"
#include "screens/students/StudentTableModel.h"
#include "screens/students/StudentTableView.h"
#include "screens/students/StudentsScreen.h"
#include "screens/subjects/SubjectDialog.h"
#include "screens/subjects/SubjectTableModel.h"
#include "screens/subjects/SubjectsScreen.h"
#include "shell/ScreenFreshness.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {

// What a person does to one list screen, and where the screen shows its records.
struct ListCase {
    // Builds the screen under the parent it is given. open() passes the test window, so the window
    // owns the screen and destroying the window destroys both.
    std::function<QWidget *(const ScreenContext &, QWidget *)> make;
    // Kept as the string SIGNAL() yields because the screens name their signals differently:
    // itemsLoaded(), loaded(), pageLoaded() and so on. QSignalSpy looks the string up at run time,
    // so a misspelt name compiles and fails only when the test runs.
    const char *loadedSignal = nullptr;
    // Staged at the service before the screen opens.
    std::function<bool(SignedInSandbox &)> prepare;
    // Offline, through the screen's own buttons and fields: each leaves one more write in the queue.
    std::function<bool(QWidget *)> create;
    // Runs after create, so the list may already hold a record that is still waiting. The cases
    // that take the first suitable record pass over such a one, or pick theirs by a name staged in
    // prepare.
    std::function<bool(QWidget *)> edit;
    // Whether this is set also decides how long the queue must be after the writes: three entries
    // with it, two without.
    std::function<bool(QWidget *)> more;                    // a further write, made after the two; may be empty
    // Called once after the writes, with the "[q]" that the test names carry. A case may ignore
    // the text given, or do nothing where the screen lists everything.
    std::function<void(QWidget *, const QString &)> search; // shows only the records named so
    // Looked for as a part of a joined row, not as a whole cell, so it has to be distinctive
    // enough that no earlier row contains it.
    QString created;                                        // text of the created record's row
    // May be left empty when the record is chosen only while the test runs; the test body then
    // fills it in after edit, before anything is compared.
    QString edited;                                         // text of the edited record's row
    // More that rows say while the writes wait, and once the service holds them: {row, words}.
    QList<QPair<QString, QString>> offlineCells;
    // Words are matched inside the row as rowsOf() joins it. "| 3 pieces |", with a bar on both
    // sides, demands a whole cell in the middle of the row, while "Pending" without bars may stand
    // anywhere in it.
    QList<QPair<QString, QString>> servedCells;
    // Whether the service holds both writes, each once.
    std::function<bool(SignedInSandbox &)> stored;
    // The counts and sums the writes change, while they wait and once the service holds them: what
    // is wrong with them, or nothing. May be empty.
    std::function<QString(QWidget *)> offlineFigures;
    // Called again and again while the test waits for the screen to follow the service, so it must
    // only read the screen and change nothing.
    std::function<QString(QWidget *)> servedFigures;
};

// "figure: shown, expected" when they differ.
QString differs(const QString &figure, const QString &shown, const QString &expected)
{
    // An empty result means agreement, so callers join several results with + and ask once whether
    // the sum is empty. With 7 shown and 8 expected for "Items tracked" this gives: Items tracked:
    // "7", expected "8". Both values go into one arg() call, so a "%2" inside the shown text is
    // not taken for a placeholder.
    return shown == expected ? QString() : figure + QStringLiteral(": \"%1\", expected \"%2\"").arg(shown, expected);
}

// Every row of every list view under the screen, its cells joined by " | ", then every card's
// visible words the same way.
QStringList rowsOf(QWidget *screen)
{
    // Cards laid out anew are shown once the events posted for them are handled.
    QCoreApplication::processEvents();
    QStringList rows;
    // The search is recursive, so views inside tabs and nested panels are found as well, and their
    // rows come out in the order of the object tree.
    for (QAbstractItemView *view : screen->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *model = view->model();
        // isVisibleTo(screen) looks at the view and its parents below the screen. A view on a page
        // that is not chosen is left out, so the result is what a person could read there.
        if (!model || !view->isVisibleTo(screen))
            continue;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells.append(model->index(r, c).data(Qt::DisplayRole).toString());
            // The first cell has no bar before it and the last has none after it. Expected words
            // such as "| Pending | Thread (0)" depend on this: the missing closing bar fits a cell
            // at the end of the row.
            rows.append(cells.join(QStringLiteral(" | ")));
        }
    }
    // Cards are widgets without a model, so their text is gathered from their labels. Screens that
    // show cards and screens that show tables can then be checked by the same code.
    for (Card *card : screen->findChildren<Card *>()) {
        if (!card->isVisibleTo(screen))
            continue;
        QStringList words;
        // Labels come in the order of the object tree, not by their place on the card. Expected
        // words that span two labels would depend on that order.
        for (QLabel *label : card->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(card))
                continue;
            // A mark may be drawn cut short on a narrow card; its words are whole.
            auto *mark = qobject_cast<WaitingMark *>(label);
            const QString text = mark ? mark->mark() : label->text();
            if (!text.isEmpty())
                words.append(text);
        }
        // A visible card without any text still adds a row, an empty one, which no search for a
        // non-empty text will match.
        rows.append(words.join(QStringLiteral(" | ")));
    }
    return rows;
}

// Gives the first row that contains the text, with case respected, or an empty string when there
// is none. A missing row therefore fails a later contains() check just as wrong words do. An empty
// text is contained in every string and would match the first row, so callers must not pass one.
QString rowWith(const QStringList &rows, const QString &text)
{
    for (const QString &row : rows)
        if (row.contains(text))
            return row;
    return {};
}

// Visible words about the offline copy or about writes still waiting, which must go once the
// service holds everything (what the replay handed out, such as sign-in details, may stay).
QStringList staleWords(QWidget *screen)
{
    // Filled in two passes, first from the visible labels and then from the joined rows. The same
    // words may be listed twice, which does no harm: callers only ask whether the list is empty,
    // or print it.
    QStringList found;
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(screen))
            continue;
        const QString text = label->text();
        // Case is ignored so that a phrase is found at the start of a sentence as well as in the
        // middle of one.
        if (text.contains(QStringLiteral("You're offline"), Qt::CaseInsensitive) ||
            text.contains(QStringLiteral("data saved"), Qt::CaseInsensitive) ||
            text.contains(QStringLiteral("on this computer"), Qt::CaseInsensitive) ||
            text.contains(QStringLiteral("waiting to sync"), Qt::CaseInsensitive))
            found.append(text);
    }
    // Table cells are painted, not labels, and a WaitingMark's label may hold a shortened text.
    // The marks are therefore sought in rowsOf() too, which reads models and the whole text of a
    // mark.
    for (const QString &row : rowsOf(screen))
        if (row.contains(QStringLiteral("Waiting to sync")) || row.contains(QStringLiteral("Refused")))
            found.append(row);
    return found;
}

// Replaces what the field holds through key events, so the field reacts as it does to a person;
// setText() would not emit textEdited, for one. Selecting all and pressing Backspace first is what
// makes it a replacement: keyClicks alone would add to the old text. An empty text leaves the
// field cleared.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Runs the presses and reports whether the screen then announced a successful write. The result is
// false if writeFinished carries false, or does not come within 15 seconds.
bool written(QWidget *screen, const std::function<void()> &press)
{
    // The spy is connected before the presses, so no emission is missed. Its wait() counts only
    // signals that arrive after it has begun, so this relies on the write finishing from the event
    // loop, after press() has returned.
    QSignalSpy spy(screen, SIGNAL(writeFinished(bool)));
    press();
    // Only the first emission is judged. The && keeps first() from being called on an empty spy
    // when the wait runs out.
    return spy.wait(15000) && spy.first().first().toBool();
}

// --- inventory

QString makeItem(SignedInSandbox &env, const QString &name, double quantity)
{
    // Sent straight to the service and not through a screen, so the record is one the service
    // already holds when the screen loads its list.
    const auto r = env.sandbox.call(
        "POST", "/inventory",
        QJsonObject{
            {"itemName", name}, {"quantity", quantity}, {"unit", "pieces"}, {"unitCost", 1000}, {"minThreshold", 1}},
        env.token());
    // Missing keys yield empty values all along this chain, so an answer without an "_id" ends as
    // an empty string. The caller takes that as failure.
    return r.payload().toObject().value("_id").toString();
}

// Finds a row by the item's exact name, or gives -1. Rows may move whenever the list is read
// again, so callers look the row up anew for an action and do not keep its number.
int inventoryRow(InventoryScreen *screen, const QString &name)
{
    for (int r = 0; r < screen->model()->rowCount(); ++r)
        if (screen->model()->itemAt(r).itemName == name)
            return r;
    return -1;
}

// Presses one of the actions that InventoryDelegate lays out inside a single cell. They are not
// widgets that could be clicked by themselves, so the point comes from the delegate's own
// rectangle for the action. False means that the item has no row and nothing was pressed.
bool clickInventoryAction(InventoryScreen *screen, const QString &name, InventoryTableView::Action action)
{
    const int row = inventoryRow(screen, name);
    if (row < 0)
        return false;
    InventoryTableView *table = screen->table();
    // Scrolling comes before visualRect(), which gives the cell's place in the viewport as it is
    // now. A rectangle taken earlier would point at another row, or outside the viewport, once the
    // table has moved.
    table->scrollTo(screen->model()->index(row, 0));
    const QRect cell = table->visualRect(screen->model()->index(row, InventoryTableModel::ActionsColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, InventoryDelegate::actionRect(cell, action).center());
    return true;
}

// Asks the service itself, so it tells what is stored and not what a screen shows, and it is
// useful only while the service is up. The high limit asks for the whole list in one answer.
QJsonArray storedItems(SignedInSandbox &env)
{
    return env.sandbox.get("/inventory?limit=500", env.token())
        .object()
        .value("data")
        .toObject()
        .value("items")
        .toArray();
}

// At file level because separate callbacks of one case need it: prepare writes it and the figures
// read it. A case whose prepare has not run would compare with the value of an earlier run, or
// with 0.
int g_itemsBefore = 0; // the items the service held before the screen opened

// `lamps` names the item added offline.
ListCase inventoryCase(const QString &lamps = QStringLiteral("Spirit lamps [q]"))
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * {
        return new InventoryScreen(context, parent);
    };
    c.loadedSignal = SIGNAL(itemsLoaded());
    c.prepare = [](SignedInSandbox &env) {
        // The && skips the second item when the first could not be made. Each has its own part:
        // the stands are renamed by edit and the beakers are issued by more.
        const bool made =
            !makeItem(env, "Tripod stands [q]", 6).isEmpty() && !makeItem(env, "Beakers [q]", 5).isEmpty();
        // Counted after the two items above were added, so they are part of the number. If the
        // service then holds 10, the card is expected to say 11 while the new item waits, and
        // still 11 after it is sent.
        g_itemsBefore = int(storedItems(env).size());
        return made;
    };
    // The name is captured by value because the callback is stored and runs long after
    // inventoryCase() has returned. The inner function may capture by reference, since written()
    // runs it at once.
    c.create = [lamps](QWidget *w) {
        auto *screen = static_cast<InventoryScreen *>(w);
        return written(screen, [&] {
            QTest::mouseClick(screen->addButton(), Qt::LeftButton);
            InventoryItemDialog *d = screen->itemDialog();
            QTest::keyClicks(d->nameField(), lamps);
            typeInto(d->quantityField(), "3");
            // Return in the field submits the form without its button; the edit below goes through
            // the button, so both ways are used.
            QTest::keyClick(d->quantityField(), Qt::Key_Return);
        });
    };
    c.edit = [](QWidget *w) {
        auto *screen = static_cast<InventoryScreen *>(w);
        return written(screen, [&] {
            clickInventoryAction(screen, "Tripod stands [q]", InventoryTableView::Action::Edit);
            typeInto(screen->itemDialog()->nameField(), "Tripod stands, lab 2 [q]");
            QTest::mouseClick(screen->itemDialog()->submitButton(), Qt::LeftButton);
        });
    };
    // Issues 2 of the 5 beakers. While that waits, the row keeps the 5 the service last reported
    // and names the 2 beside it; once sent, the service holds 5 - 2 = 3.
    c.more = [](QWidget *w) {
        auto *screen = static_cast<InventoryScreen *>(w);
        return written(screen, [&] {
            clickInventoryAction(screen, "Beakers [q]", InventoryTableView::Action::Issue);
            InventoryStockDialog *d = screen->stockDialog();
            typeInto(d->quantityField(), "2");
            QTest::keyClicks(d->issuedToField(), "JSS2 A");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        });
    };
    c.search = [](QWidget *w, const QString &text) {
        typeInto(static_cast<InventoryScreen *>(w)->searchField(), text);
    };
    c.created = lamps;
    c.edited = "Tripod stands, lab 2 [q]";
    // The line break belongs to the cell's own text. The bars at both ends make sure the cell says
    // nothing else.
    c.offlineCells = {{"Beakers [q]", "| 5 in stock,\n2 waiting to be issued |"}};
    // The beakers were made with the unit "pieces". No unit was typed for the item added offline,
    // and its row reads "3 units".
    c.servedCells = {{"Beakers [q]", "| 3 pieces |"}, {lamps, "| 3 units |"}};
    // The new item is counted at once, and said to be waiting until it is sent.
    const auto itemFigures = [](QWidget *w, const QString &note) {
        // The two results are joined, so a wrong number and a wrong note are both reported. An
        // edit and an issue add no item, so the count rises by one for the three writes.
        adminui::StatCard *card = static_cast<InventoryScreen *>(w)->itemsCard();
        return differs("Items tracked", card->value(), QString::number(g_itemsBefore + 1)) +
               differs(" note", card->note(), note);
    };
    c.offlineFigures = [itemFigures](QWidget *w) { return itemFigures(w, "including 1 waiting to be added"); };
    c.servedFigures = [itemFigures](QWidget *w) { return itemFigures(w, {}); };
    // Asks for exactly one of each, which catches a write that was lost (0) as well as one that
    // was sent twice (2).
    c.stored = [lamps](SignedInSandbox &env) {
        int added = 0, tripods = 0, beakers = 0;
        const QJsonArray items = env.sandbox.get("/inventory?limit=500", env.token())
                                     .object()
                                     .value("data")
                                     .toObject()
                                     .value("items")
                                     .toArray();
        for (const QJsonValue &v : items) {
            const QJsonObject o = v.toObject();
            added += o.value("itemName") == lamps ? 1 : 0;
            tripods += o.value("itemName") == QStringLiteral("Tripod stands, lab 2 [q]") ? 1 : 0;
            // The quantity is checked along with the name: had the issue of 2 been applied twice,
            // 1 would be left and not 3. Comparing doubles for equality works here because small
            // whole numbers are held exactly.
            beakers += o.value("itemName") == QStringLiteral("Beakers [q]") && o.value("quantity").toDouble() == 3.0;
        }
        return added == 1 && tripods == 1 && beakers == 1;
    };
    return c;
}

// --- expenses

QJsonArray storedExpenses(SignedInSandbox &env)
{
    return env.sandbox.get("/expenses?limit=1000", env.token()).object().value("expenses").toArray();
}

// The pending expenses the service held before the screen opened.
Kobo g_pendingBefore = 0;
// Number and sum are kept apart because the card shows them apart, the sum as its figure and the
// number in its foot.
int g_pendingCountBefore = 0;

// `reason` names the expense recorded offline.
ListCase expensesCase(const QString &reason = QStringLiteral("Diesel for generator [q]"))
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * {
        return new ExpensesScreen(context, parent);
    };
    c.loadedSignal = SIGNAL(loaded());
    c.prepare = [](SignedInSandbox &env) {
        // Both are set to zero first because they outlive a test: the two table-driven tests each
        // run an expenses case in the same process, and the sums would otherwise add up.
        g_pendingBefore = 0;
        g_pendingCountBefore = 0;
        for (const QJsonValue &v : storedExpenses(env)) {
            if (v.toObject().value("status") != QStringLiteral("pending"))
                continue;
            // Summed in whole kobo, which keeps the total free of rounding. An amount that cannot
            // be read counts as 0 but is still counted as an expense.
            g_pendingBefore += koboFromJson(v.toObject().value("amountSpent")).value_or(0);
            ++g_pendingCountBefore;
        }
        // Nothing is staged here; the case lives on the expenses the sandbox already has and needs
        // at least two that are pending. With fewer the test stops at prepare and not at some
        // later, less clear step.
        return g_pendingCountBefore > 1;
    };
    c.create = [reason](QWidget *w) {
        auto *screen = static_cast<ExpensesScreen *>(w);
        // The dialog is opened outside written(), because its choices have to be filled before
        // anything is typed and submitted.
        QTest::mouseClick(screen->newButton(), Qt::LeftButton);
        ExpenseFormDialog *d = screen->recordDialog();
        // The session and section choices fill some time after the dialog opens. Session must have
        // an entry, and section more than one.
        if (!waitUntil([&] { return d->sessionChoice()->count() > 0 && d->sectionChoice()->count() > 1; }))
            return false;
        return written(screen, [&] {
            QTest::keyClicks(d->reasonField(), reason);
            // Typed with a thousands separator and a decimal part. 85,000.50 naira is 8,500,050
            // kobo, the amount the pending figure must grow by.
            QTest::keyClicks(d->amountField(), "85,000.50");
            QTest::keyClick(d->amountField(), Qt::Key_Return);
        });
    };
    c.edit = [](QWidget *w) {
        auto *screen = static_cast<ExpensesScreen *>(w);
        // Narrows the table to pending expenses, so that the row picked below is one of those
        // counted in prepare.
        QTest::mouseClick(screen->statusButton("pending"), Qt::LeftButton);
        // The first pending expense the service holds (the one just recorded waits first, with no edit).
        int row = 0;
        while (row < screen->model()->rowCount() && screen->model()->expenseAt(row)->queuedCreate)
            ++row;
        // Reached when each row shown is still waiting to be created, or when there is no row at
        // all; expenseAt() is then not called past the end.
        if (row >= screen->model()->rowCount())
            return false;
        const QRect cell = screen->table()->visualRect(screen->model()->index(row, ExpenseModel::ActionsColumn));
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, cell.center());
        ExpenseFormDialog *d = screen->editDialog();
        // Checked before typing, because a click on a cell that offers no edit would leave the
        // form closed and the text would go into a form nobody sees.
        if (!d->isOpen())
            return false;
        const bool ok = written(screen, [&] {
            typeInto(d->reasonField(), "Borehole pump repair [q]");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        });
        // Done whether or not the write succeeded, so later steps look for their rows in the whole
        // list and not only among the pending ones.
        QTest::mouseClick(screen->statusButton("all"), Qt::LeftButton);
        return ok;
    };
    c.search = [](QWidget *w, const QString &text) { typeInto(static_cast<ExpensesScreen *>(w)->searchField(), text); };
    c.created = reason;
    c.edited = "Borehole pump repair [q]";
    c.offlineCells = {{reason, "| Waiting to sync |"}};
    c.servedCells = {{reason, "Pending"}};
    // The new expense counts as pending at once; the foot says how many pending ones wait (it and
    // the edited one). Once sent, the same sum with nothing waiting.
    const auto pendingFigures = [](QWidget *w, int waiting) {
        // Edit changes only the reason, so the sum moves by the new expense alone. With 3 pending
        // and 1,000,000 kobo before, the figure must stand for 9,500,050 kobo and the foot must
        // read "4 requisition pending, 2 waiting to sync", then the same without its last part.
        StatCard *card = static_cast<ExpensesScreen *>(w)->pendingCard();
        const QString foot = QStringLiteral("%1 requisition pending").arg(g_pendingCountBefore + 1) +
                             (waiting > 0 ? QStringLiteral(", %1 waiting to sync").arg(waiting) : QString());
        return differs("Pending Approvals", card->figure(), formatNairaKobo(g_pendingBefore + 8500050)) +
               differs(" foot", card->foot(), foot);
    };
    c.offlineFigures = [pendingFigures](QWidget *w) { return pendingFigures(w, 2); };
    c.servedFigures = [pendingFigures](QWidget *w) { return pendingFigures(w, 0); };
    // The old reason of the edited expense is not known to the case, so the edit is proved by
    // exactly one expense with the new reason.
    c.stored = [reason](SignedInSandbox &env) {
        int diesel = 0, pump = 0;
        for (const QJsonValue &v : storedExpenses(env)) {
            diesel += v.toObject().value("reason") == reason ? 1 : 0;
            pump += v.toObject().value("reason") == QStringLiteral("Borehole pump repair [q]") ? 1 : 0;
        }
        return diesel == 1 && pump == 1;
    };
    return c;
}

// --- students

const QString kNewRegistration = QStringLiteral("KVX/2026/Q%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
// Set by edit and read in two places: stored() uses it to find the student at the service, and the
// test body takes it as the text of the edited row.
QString g_editedRegistration; // the student edited, chosen once the directory is shown
QString g_enrolledArm;        // the class arm the new student is enrolled in, as the row names it
int g_studentsBefore = 0;     // the students the service held before the screen opened

// The badge is found by its object name, and must exist since its text is read without a check. It
// tells the number of students apart from the rows, which the search narrows.
QString studentsBadge(QWidget *screen)
{
    return static_cast<StudentsScreen *>(screen)->header()->findChild<QLabel *>("pageHeaderBadge")->text();
}

// Stands in for written() on the students screen by watching the queue. `before` has to be read
// ahead of the press, or the new entry would be counted in it. The comparison is for exactly one
// more, so a press that leaves two entries does not settle on success.
bool queuedOne(SignedInSandbox *env, int before)
{
    return waitUntil([&] { return env->data->mutationQueue()->mutations().size() == before + 1; }, 15000);
}

// The student enrolled offline is registered as `registration`; the last name marks both written students.
ListCase studentsCase(SignedInSandbox *env, const QString &registration = kNewRegistration,
                      const QString &lastName = QStringLiteral("Zzqueued"))
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * {
        return new StudentsScreen(context, parent);
    };
    c.loadedSignal = SIGNAL(studentsLoaded());
    c.prepare = [](SignedInSandbox &e) {
        // The total the badge is compared with. The number is the size of the returned list, so it
        // is right only while the school has no more students than the limit asks for.
        g_studentsBefore =
            int(e.sandbox.get("/student?limit=1000", e.token()).object().value("students").toArray().size());
        return g_studentsBefore > 0;
    };
    c.create = [env, registration, lastName](QWidget *w) {
        auto *screen = static_cast<StudentsScreen *>(w);
        if (screen->arms().isEmpty())
            return false;
        // The arm is put under "class" so that classArmText() can be handed it the way a student
        // record carries it. The resulting text is kept for the figures, which look for it as a
        // cell in the new student's row.
        g_enrolledArm = studentfields::classArmText(QJsonObject{{"class", screen->arms().at(2)}});
        EnrolForm f;
        f.firstName = QStringLiteral("Ifeoma");
        f.lastName = lastName;
        f.gender = QStringLiteral("female");
        f.registrationNumber = registration;
        f.classId = screen->arms().at(2).toObject().value("_id").toString();
        f.address = QStringLiteral("12 Allen Avenue");
        f.city = QStringLiteral("Ikeja");
        f.state = QStringLiteral("Lagos");
        f.guardianName = QStringLiteral("Ngozi Chukwu");
        f.guardianPhone = QStringLiteral("08031234567");
        f.relationship = QStringLiteral("Mother");
        // Read before the dialog is opened and submitted, for queuedOne() to compare with.
        const int before = int(env->data->mutationQueue()->mutations().size());
        screen->openEnrol();
        // The form is filled in one step and not typed. Only the submit is a real click, so what
        // is tried here is the write and the row it leaves, not the fields.
        screen->enrolDialog()->setForm(f);
        QTest::mouseClick(screen->enrolDialog()->submitButton(), Qt::LeftButton);
        return queuedOne(env, before);
    };
    c.edit = [env, lastName](QWidget *w) {
        auto *screen = static_cast<StudentsScreen *>(w);
        // The eighth student in the screen's list. The registration number identifies the student
        // from here on, because the name is what the edit changes.
        const QJsonObject student = screen->students().at(7).toObject();
        g_editedRegistration = student.value("registrationNumber").toString();
        const int before = int(env->data->mutationQueue()->mutations().size());
        screen->openEdit(student);
        // Starts from the form as the dialog filled it, so that the last name is the only field
        // that differs from the student's record.
        EditForm f = screen->editDialog()->form();
        f.lastName = lastName;
        screen->editDialog()->setForm(f);
        QTest::mouseClick(screen->editDialog()->submitButton(), Qt::LeftButton);
        return queuedOne(env, before);
    };
    // The text passed in is ignored, since no student carries "[q]". Both written students were
    // given the same last name, so searching for it shows the two together.
    c.search = [lastName](QWidget *w, const QString &) {
        typeInto(static_cast<StudentsScreen *>(w)->searchField(), lastName);
    };
    c.created = registration;
    c.edited = QString(); // set once the student is chosen: see editedRow
    // The waiting enrolment shows the class arm and guardian typed, as the service will; the total
    // is the service's, with the enrolment counted beside it until it is sent.
    c.offlineCells = {{registration, "| Female | Ngozi Chukwu |"}};
    c.servedCells = {{registration, "| Female | Ngozi Chukwu |"}};
    // The arm is asked for with bars on both sides, as a whole cell. The row is found by
    // registration number, which belongs to one student, while the last name is shared.
    const auto armShown = [registration](QWidget *w) {
        const QString row = rowWith(rowsOf(w), registration);
        return row.contains(QStringLiteral("| ") + g_enrolledArm + QStringLiteral(" |"))
                   ? QString()
                   : QStringLiteral("class arm %1 not in: %2").arg(g_enrolledArm, row);
    };
    // With 40 students before, the badge must read "40 Total · 1 waiting to be added" while the
    // enrolment waits and "41 Total" once it is sent. The edited student changes neither number.
    c.offlineFigures = [armShown](QWidget *w) {
        return armShown(w) + differs("badge", studentsBadge(w),
                                     QStringLiteral("%1 Total · 1 waiting to be added").arg(g_studentsBefore));
    };
    c.servedFigures = [armShown](QWidget *w) {
        return armShown(w) + differs("badge", studentsBadge(w), QStringLiteral("%1 Total").arg(g_studentsBefore + 1));
    };
    c.stored = [registration, lastName](SignedInSandbox &e) {
        int created = 0, edited = 0;
        for (const QJsonValue &v :
             e.sandbox.get("/student?limit=1000", e.token()).object().value("students").toArray()) {
            const QJsonObject o = v.toObject();
            created += o.value("registrationNumber").toString() == registration ? 1 : 0;
            // Number and name must belong to the same record. The new student has the same last
            // name, so the name alone would also count that one.
            edited += o.value("registrationNumber").toString() == g_editedRegistration &&
                      o.value("lastName").toString() == lastName;
        }
        return created == 1 && edited == 1;
    };
    return c;
}

// --- classes

const QString kFormMaster = QStringLiteral("Obiageli Nwosu"); // a teacher added before the screen opens
// Kept by id because the arm's name is what the edit changes. more finds the card by it, and
// stored() uses it to check both the name and the form master.
QString g_editedArm;                                          // the arm edited, chosen from the cards

// Looks the card up again by the arm's id, or gives null. Screens may lay out new cards when their
// list is read again, so a card pointer from an earlier step should not be used after a write.
ClassArmCard *armCard(ClassesScreen *screen, const QString &id)
{
    for (ClassArmCard *card : screen->cards())
        if (card->arm().value("_id").toString() == id)
            return card;
    return nullptr;
}

ListCase classesCase()
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * {
        return new ClassesScreen(context, parent);
    };
    c.loadedSignal = SIGNAL(armsLoaded());
    // Adds the teacher at the service before the screen opens, so that the offline dialog has this
    // name to offer as form master.
    c.prepare = [](SignedInSandbox &env) {
        const auto r = env.sandbox.call("POST", "/staff/create",
                                        QJsonObject{{"firstName", "Obiageli"},
                                                    {"surname", "Nwosu"},
                                                    {"staffId", "STF/Q90"},
                                                    {"phoneNumber", "08031230090"},
                                                    {"gender", "Female"},
                                                    {"staffType", "teacher"}},
                                        env.token());
        return r.status == 200 || r.status == 201;
    };
    c.create = [](QWidget *w) {
        auto *screen = static_cast<ClassesScreen *>(w);
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        AddClassArmDialog *d = screen->addDialog();
        // The section is chosen by the dialog some time after it opens, and the arm is submitted
        // with it, so typing waits for that.
        if (!waitUntil([&] { return d->sectionField()->chosen() != nullptr; }))
            return false;
        return written(screen, [&] {
            QTest::keyClicks(d->codeField(), "JSS 3");
            QTest::keyClicks(d->armField(), "Emerald [q]");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        });
    };
    c.edit = [](QWidget *w) {
        auto *screen = static_cast<ClassesScreen *>(w);
        // Keeps the first card that is not itself a waiting creation. The arm made just before by
        // create is passed over, since this case wants an arm that has the service's id.
        ClassArmCard *card = nullptr;
        for (ClassArmCard *candidate : screen->cards())
            if (!queuedinlist::isQueuedCreate(candidate->arm()))
                card = card ? card : candidate;
        if (!card)
            return false;
        g_editedArm = card->arm().value("_id").toString();
        QTest::mouseClick(card->editButton(), Qt::LeftButton);
        EditClassArmDialog *d = screen->editDialog();
        return written(screen, [&] {
            typeInto(d->armField(), "Gold [q]");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        });
    };
    // A form master for the edited arm: an assignment is written to another path than the arm's.
    c.more = [](QWidget *w) {
        auto *screen = static_cast<ClassesScreen *>(w);
        ClassArmCard *card = armCard(screen, g_editedArm);
        if (!card)
            return false;
        QTest::mouseClick(card->masterButton(), Qt::LeftButton);
        AssignFormMasterDialog *d = screen->assignDialog();
        // Focus comes first so that the keys reach the choice as they would for a person who has
        // moved to it.
        d->teacherField()->setFocus();
        // Typing picks the teacher by name (a space would open the list instead).
        QTest::keyClicks(d->teacherField(), QStringLiteral("Obiageli"));
        // Typing only selects an entry if one matches. Without this check a failed match would go
        // on to assign whichever teacher was chosen before.
        if (!d->teacherField()->currentText().startsWith(kFormMaster))
            return false;
        return written(screen, [&] { QTest::mouseClick(d->submitButton(), Qt::LeftButton); });
    };
    c.search = [](QWidget *w, const QString &text) { typeInto(static_cast<ClassesScreen *>(w)->searchField(), text); };
    c.created = "JSS 3 (Emerald [q])";
    // Only the arm's part of the title is given, because the edited arm is whichever card came
    // first and its class code is not known in advance.
    c.edited = "(Gold [q])";
    // There is no closing bar after the name, so the label may say more after it, or be the last
    // on the card. The expected words are the same before and after the replay: the assignment is
    // shown at once.
    c.offlineCells = {{"(Gold [q])", "| " + kFormMaster}};
    c.servedCells = {{"(Gold [q])", "| " + kFormMaster}};
    c.stored = [](SignedInSandbox &env) {
        int emerald = 0, gold = 0;
        // Arms come grouped: each entry of "data" holds its own "classes", hence the two loops.
        const QJsonObject body = env.sandbox.get("/class?limit=200", env.token()).object();
        for (const QJsonValue &g : body.value("data").toArray())
            for (const QJsonValue &a : g.toObject().value("classes").toArray()) {
                const QJsonObject arm = a.toObject();
                emerald += arm.value("subclass") == QStringLiteral("Emerald [q]") ? 1 : 0;
                gold += arm.value("subclass") == QStringLiteral("Gold [q]") && arm.value("_id") == g_editedArm;
            }
        // The assignment is read from the teachers' history and not from the class. Only current
        // entries for the edited arm count, and exactly one must name the teacher, so an
        // assignment sent twice fails if it leaves two current entries.
        int current = 0;
        for (const QJsonValue &v :
             env.sandbox.get("/teacherClass/history", env.token()).object().value("data").toArray()) {
            const QJsonObject h = v.toObject();
            current += h.value("isCurrent").toBool() && h.value("class").toObject().value("_id") == g_editedArm &&
                       h.value("teacher").toObject().value("firstName") == QStringLiteral("Obiageli");
        }
        return emerald == 1 && gold == 1 && current == 1;
    };
    return c;
}

// --- subjects

QPushButton *firstSubjectButton(SubjectsScreen *screen, const QString &name)
{
    // Not every row need have the button asked for. Rows where rowButton() gives null are passed
    // over, and null comes back when no row has it.
    for (int row = 0; row < screen->subjectModel()->rowCount(); ++row)
        if (QPushButton *b = screen->rowButton(row, name))
            return b;
    return nullptr;
}

ListCase subjectsCase()
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * {
        return new SubjectsScreen(context, parent);
    };
    c.loadedSignal = SIGNAL(loaded());
    // Nothing has to be staged: create makes its own subject and edit takes the first one that can
    // be edited.
    c.prepare = [](SignedInSandbox &) { return true; };
    c.create = [](QWidget *w) {
        auto *screen = static_cast<SubjectsScreen *>(w);
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        SubjectDialog *d = screen->subjectDialog();
        // The section choice is filled some time after the dialog opens, so the form is not
        // submitted before it has an entry.
        if (!waitUntil([&] { return d->sectionChoice()->count() > 0; }))
            return false;
        return written(screen, [&] {
            QTest::keyClicks(d->titleField(), "Further Mathematics [q]");
            QTest::keyClicks(d->codeField(), "FMQ");
            QTest::keyClick(d->codeField(), Qt::Key_Return);
        });
    };
    c.edit = [](QWidget *w) {
        auto *screen = static_cast<SubjectsScreen *>(w);
        QPushButton *edit = firstSubjectButton(screen, "editSubject");
        if (!edit)
            return false;
        QTest::mouseClick(edit, Qt::LeftButton);
        SubjectDialog *d = screen->subjectDialog();
        return written(screen, [&] {
            typeInto(d->titleField(), "Civic Education [q]");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        });
    };
    // The edited subject switched off: the switch is written to a path of its own.
    c.more = [](QWidget *w) {
        auto *screen = static_cast<SubjectsScreen *>(w);
        // Narrows the table to the subject just renamed. firstSubjectButton() takes the first row
        // that has the button, and without the search that could be another subject.
        typeInto(screen->searchField(), "Civic Education [q]");
        QPushButton *toggle = firstSubjectButton(screen, "toggleSubject");
        // The same button switches a subject on or off. The text proves the subject is active now;
        // otherwise the press would activate it and the expected INACTIVE would never come.
        if (!toggle || toggle->text() != QStringLiteral("Deactivate"))
            return false;
        return written(screen, [&] { QTest::mouseClick(toggle, Qt::LeftButton); });
    };
    c.search = [](QWidget *w, const QString &text) { typeInto(static_cast<SubjectsScreen *>(w)->searchField(), text); };
    c.created = "Further Mathematics [q]";
    c.edited = "Civic Education [q]";
    // One cell carries both facts: the state the waiting switch will bring and the mark that it is
    // still waiting. Once served, the same cell must hold the state alone.
    c.offlineCells = {{"Civic Education [q]", "| INACTIVE · Waiting to sync |"}};
    c.servedCells = {{"Civic Education [q]", "| INACTIVE |"}, {"Further Mathematics [q]", "| FMQ |"}};
    c.stored = [](SignedInSandbox &env) {
        int added = 0, edited = 0;
        for (const QJsonValue &v :
             env.sandbox.get("/subject?limit=200", env.token()).object().value("data").toArray()) {
            const QJsonObject o = v.toObject();
            added += o.value("subjectName") == QStringLiteral("Further Mathematics [q]") ? 1 : 0;
            // Name and status are asked of the same record, because the rename and the switch are
            // two writes to one subject and both have to arrive.
            edited += o.value("subjectName") == QStringLiteral("Civic Education [q]") &&
                      o.value("status") == QStringLiteral("inactive");
        }
        return added == 1 && edited == 1;
    };
    return c;
}

// --- staff

QString g_editedMember; // the member edited, chosen from the cards

// Finds the member's card among those the screen has now, or gives null. Called again for a later
// step because the cards may have been replaced since.
StaffCard *staffCard(StaffScreen *screen, const QString &id)
{
    for (StaffCard *card : screen->cards())
        if (card->member().id == id)
            return card;
    return nullptr;
}

// Answers Yes in a message box found by its object name. The click that opens the box has to
// return before this runs, so it works only with a box that does not block its caller.
bool confirm(QWidget *screen, const QString &name)
{
    QMessageBox *box = nullptr;
    // The box is searched for on each try, because it may not exist yet at the first. Being
    // visible is asked too, so a box left hidden is not pressed.
    if (!waitUntil([&] { return (box = screen->findChild<QMessageBox *>(name)) && box->isVisible(); }))
        return false;
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    return true;
}

ListCase staffCase()
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * {
        return new StaffScreen(context, parent);
    };
    c.loadedSignal = SIGNAL(membersLoaded());
    c.prepare = [](SignedInSandbox &) { return true; };
    c.create = [](QWidget *w) {
        auto *screen = static_cast<StaffScreen *>(w);
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        StaffMemberDialog *d = screen->memberDialog();
        return written(screen, [&] {
            QTest::keyClicks(d->firstNameField(), "Chiamaka");
            QTest::keyClicks(d->surnameField(), "Obi [q]");
            QTest::keyClicks(d->staffIdField(), "STF/Q01");
            QTest::keyClicks(d->phoneField(), "08031112222");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        });
    };
    c.edit = [](QWidget *w) {
        auto *screen = static_cast<StaffScreen *>(w);
        StaffCard *card = nullptr;
        // Takes the first active teacher whose card offers an edit. Being active matters for the
        // next step, which presses the status button to switch the account off.
        for (StaffCard *candidate : screen->cards())
            if (!card && candidate->editButton() && candidate->member().staffType == QStringLiteral("teacher") &&
                candidate->member().isActive())
                card = candidate;
        if (!card)
            return false;
        g_editedMember = card->member().id;
        QTest::mouseClick(card->editButton(), Qt::LeftButton);
        StaffMemberDialog *d = screen->memberDialog();
        return written(screen, [&] {
            typeInto(d->surnameField(), "Adeyemi [q]");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        });
    };
    // The edited member's account switched off, written to a path of its own.
    c.more = [](QWidget *w) {
        auto *screen = static_cast<StaffScreen *>(w);
        StaffCard *card = staffCard(screen, g_editedMember);
        if (!card || !card->statusButton())
            return false;
        // The result of confirm() is not needed here: if the box never appears no write finishes,
        // and written() returns false.
        return written(screen, [&] {
            QTest::mouseClick(card->statusButton(), Qt::LeftButton);
            confirm(screen, "staffStatusConfirm");
        });
    };
    c.search = [](QWidget *w, const QString &text) { typeInto(static_cast<StaffScreen *>(w)->searchField(), text); };
    c.created = "Chiamaka Obi [q]";
    c.edited = "Adeyemi [q]";
    c.offlineCells = {{"Adeyemi [q]", "| inactive |"}};
    // The new member's status was not typed in; the served card must say active, beside the edited
    // member who must say inactive.
    c.servedCells = {{"Adeyemi [q]", "| inactive |"}, {"Chiamaka Obi [q]", "| active |"}};
    c.stored = [](SignedInSandbox &env) {
        int added = 0, edited = 0;
        for (const QJsonValue &v :
             env.sandbox.get("/staff?limit=300", env.token()).object().value("staffMembers").toArray()) {
            const QJsonObject o = v.toObject();
            added += o.value("surname") == QStringLiteral("Obi [q]") ? 1 : 0;
            // Three facts about one record: the id proves it is the member who was edited, the
            // surname that the first write arrived and the status that the second did.
            edited += o.value("_id") == g_editedMember && o.value("surname") == QStringLiteral("Adeyemi [q]") &&
                      o.value("status") == QStringLiteral("inactive");
        }
        return added == 1 && edited == 1;
    };
    return c;
}

// --- branches

QString g_editedBranch; // the campus edited, chosen from the cards

BranchCard *branchCard(BranchesScreen *screen, const QString &id)
{
    for (BranchCard *card : screen->cards())
        if (card->branch().id == id)
            return card;
    return nullptr;
}

// Renames the first campus whose card has a delete button and which is not itself waiting to be
// created. It is shared with the refusal test, which needs the same edit under another name, and
// it leaves the campus's id in g_editedBranch for whatever follows.
bool editFirstSatellite(BranchesScreen *screen, const QString &name)
{
    BranchCard *card = nullptr;
    for (BranchCard *candidate : screen->cards())
        if (!card && candidate->deleteButton() && !candidate->branch().queuedCreate)
            card = candidate;
    if (!card)
        return false;
    // Noted before the write, so that the campus can still be found after its name has changed or
    // its card has been replaced.
    g_editedBranch = card->branch().id;
    QTest::mouseClick(card->editButton(), Qt::LeftButton);
    BranchDialog *d = screen->dialog();
    return written(screen, [&] {
        typeInto(d->nameField(), name);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
    });
}

ListCase branchesCase()
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * {
        return new BranchesScreen(context, parent);
    };
    c.loadedSignal = SIGNAL(pageLoaded());
    // The school the new campuses belong to, as the sync pass records it after sign-in.
    c.prepare = [](SignedInSandbox &env) {
        env.data->schoolStore()->setSchool(env.sandbox.get("/schools/director/school", env.token()).payload());
        return true;
    };
    c.create = [](QWidget *w) {
        auto *screen = static_cast<BranchesScreen *>(w);
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        BranchDialog *d = screen->dialog();
        return written(screen, [&] {
            QTest::keyClicks(d->nameField(), "Lekki Phase 2 [q]");
            QTest::keyClicks(d->stateField(), "Lagos");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        });
    };
    c.edit = [](QWidget *w) { return editFirstSatellite(static_cast<BranchesScreen *>(w), "Yaba Annex [q]"); };
    // The edited campus made the main one, written to a path of its own.
    c.more = [](QWidget *w) {
        auto *screen = static_cast<BranchesScreen *>(w);
        BranchCard *card = branchCard(screen, g_editedBranch);
        // Without a button to make it the main campus there is nothing to press, as when the card
        // is already the main one.
        if (!card || !card->makeMainButton())
            return false;
        return written(screen, [&] { QTest::mouseClick(card->makeMainButton(), Qt::LeftButton); });
    };
    c.search = [](QWidget *w, const QString &text) { typeInto(static_cast<BranchesScreen *>(w)->searchField(), text); };
    c.created = "Lekki Phase 2 [q]";
    c.edited = "Yaba Annex [q]";
    c.offlineCells = {{"Yaba Annex [q]", "| Headquarters |"}};
    c.servedCells = {{"Yaba Annex [q]", "| Headquarters |"}};
    c.stored = [](SignedInSandbox &env) {
        // `main` counts the main campuses of the whole school. One is the only right answer: the
        // edited campus has to gain the mark and the former main campus has to lose it.
        int added = 0, edited = 0, main = 0;
        for (const QJsonValue &v :
             env.sandbox.get("/branches?page=1&limit=100", env.token()).object().value("data").toArray()) {
            const QJsonObject o = v.toObject();
            added += o.value("branchName") == QStringLiteral("Lekki Phase 2 [q]") ? 1 : 0;
            edited += o.value("_id") == g_editedBranch && o.value("branchName") == QStringLiteral("Yaba Annex [q]") &&
                      o.value("isMainBranch").toBool();
            main += o.value("isMainBranch").toBool() ? 1 : 0;
        }
        return added == 1 && edited == 1 && main == 1;
    };
    return c;
}

// --- notifications

QJsonArray storedNotices(SignedInSandbox &env)
{
    return env.sandbox.get("/notification?limit=500", env.token())
        .object()
        .value("data")
        .toObject()
        .value("notifications")
        .toArray();
}

// Compares the whole header, so "Sports day [q]" finds just the staged notice and not the one
// renamed from it.
int noticeRow(NotificationsScreen *screen, const QString &header)
{
    for (int r = 0; r < screen->model()->rowCount(); ++r)
        if (screen->model()->noticeAt(r).value("header").toString() == header)
            return r;
    return -1;
}

// Fills in and submits one notice. create and more both use it with different headers, so two
// waiting creations have to keep their place in the list together.
bool publishNotice(NotificationsScreen *screen, const QString &header)
{
    return written(screen, [&] {
        QTest::mouseClick(screen->newButton(), Qt::LeftButton);
        ComposeNoticeDialog *d = screen->composeDialog();
        QTest::keyClicks(d->headlineField(), header);
        QTest::keyClicks(d->messageField(), "Parents are welcome.");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
    });
}

ListCase notificationsCase()
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * {
        return new NotificationsScreen(context, parent);
    };
    c.loadedSignal = SIGNAL(noticesLoaded());
    c.prepare = [](SignedInSandbox &env) {
        return env.sandbox
                   .call("POST", "/notification",
                         QJsonObject{{"header", "Sports day [q]"},
                                     {"message", "On the field."},
                                     {"notificationType", "school-to-both"}},
                         env.token())
                   .status == 201;
    };
    // Publishing reads the list again from the offline copy, which holds none of these writes.
    c.create = [](QWidget *w) {
        return publishNotice(static_cast<NotificationsScreen *>(w), "Inter-house sports [q]");
    };
    c.edit = [](QWidget *w) {
        auto *screen = static_cast<NotificationsScreen *>(w);
        const int row = noticeRow(screen, "Sports day [q]");
        if (row < 0)
            return false;
        QListView *list = screen->listView();
        // The notice is clicked at a point in the viewport, so it is scrolled into sight before
        // its rectangle is asked for.
        list->scrollTo(screen->model()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(screen->model()->index(row)).center());
        NoticeDetailsDialog *details = screen->detailsDialog();
        // The edit starts from the details dialog, whose button can be pressed only once the
        // dialog is open.
        if (!waitUntil([&] { return details->isOpen(); }))
            return false;
        QTest::mouseClick(details->editButton(), Qt::LeftButton);
        EditNoticeDialog *d = screen->editDialog();
        const bool ok = written(screen, [&] {
            typeInto(d->headlineField(), "Sports day moved to Friday [q]");
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        });
        // Closed on either outcome, so that the next step starts from the list and not from a
        // dialog left open.
        details->close();
        return ok;
    };
    c.more = [](QWidget *w) { return publishNotice(static_cast<NotificationsScreen *>(w), "Open day [q]"); };
    c.search = [](QWidget *w, const QString &text) {
        typeInto(static_cast<NotificationsScreen *>(w)->searchField(), text);
    };
    c.created = "Inter-house sports [q]";
    c.edited = "Sports day moved to Friday [q]";
    c.offlineCells = {{"Open day [q]", "Waiting to sync"}};
    c.stored = [](SignedInSandbox &env) {
        // `old` must be 0: the renamed notice has to replace the staged one, not be stored beside
        // it as a second notice.
        int sports = 0, moved = 0, open = 0, old = 0;
        for (const QJsonValue &v : storedNotices(env)) {
            const QString header = v.toObject().value("header").toString();
            sports += header == QStringLiteral("Inter-house sports [q]") ? 1 : 0;
            moved += header == QStringLiteral("Sports day moved to Friday [q]") ? 1 : 0;
            open += header == QStringLiteral("Open day [q]") ? 1 : 0;
            old += header == QStringLiteral("Sports day [q]") ? 1 : 0;
        }
        return sports == 1 && moved == 1 && open == 1 && old == 0;
    };
    return c;
}

// --- complaints

QJsonObject storedTicket(SignedInSandbox &env, const QString &subject, int *count = nullptr)
{
    // Gives the matching ticket and, through `count`, how many there are, so a caller can check
    // the content and also that it was stored once. With several matches the last is returned,
    // with none an empty object.
    QJsonObject found;
    int n = 0;
    for (const QJsonValue &v : env.sandbox.get("/complain/school", env.token()).object().value("data").toArray())
        if (v.toObject().value("subject").toString() == subject) {
            found = v.toObject();
            ++n;
        }
    if (count)
        *count = n;
    return found;
}

// Opens the ticket's thread by clicking its action cell and waits until the dialog is open. False
// means that no row has the subject, or that the dialog did not open in time.
bool openTicket(ComplaintsScreen *screen, const QString &subject)
{
    for (int r = 0; r < screen->model()->rowCount(); ++r) {
        if (screen->model()->ticketAt(r).value("subject").toString() != subject)
            continue;
        const QModelIndex action = screen->model()->index(r, ComplaintTableModel::Action);
        screen->table()->scrollTo(action);
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                          screen->table()->visualRect(action).center());
        return waitUntil([&] { return screen->threadDialog()->isOpen(); });
    }
    return false;
}

ListCase complaintsCase()
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * {
        return new ComplaintsScreen(context, parent);
    };
    c.loadedSignal = SIGNAL(ticketsLoaded());
    c.prepare = [](SignedInSandbox &env) {
        return env.sandbox
                   .call("POST", "/complain/staff-to-school",
                         QJsonObject{{"subject", "Broken projector [q]"}, {"message", "Room 4 projector is dead."}},
                         env.token())
                   .status == 201;
    };
    // Filing reads the list again from the offline copy.
    c.create = [](QWidget *w) {
        auto *screen = static_cast<ComplaintsScreen *>(w);
        return written(screen, [&] {
            QTest::mouseClick(screen->fileButton(), Qt::LeftButton);
            QTest::keyClicks(screen->fileDialog()->subjectField(), "Leaking roof in JSS2 [q]");
            QTest::keyClicks(screen->fileDialog()->descriptionField(), "Water on the desks after rain.");
            QTest::mouseClick(screen->fileDialog()->submitButton(), Qt::LeftButton);
        });
    };
    // Resolving switches the ticket's status, and reads the list again as well.
    c.edit = [](QWidget *w) {
        auto *screen = static_cast<ComplaintsScreen *>(w);
        if (!openTicket(screen, "Broken projector [q]"))
            return false;
        // The thread dialog is left open on purpose of the next step: more presses its reply
        // button without opening the ticket again, so it can run only after this one.
        return written(screen, [&] { QTest::mouseClick(screen->threadDialog()->resolveButton(), Qt::LeftButton); });
    };
    // A reply to the open thread.
    c.more = [](QWidget *w) {
        auto *screen = static_cast<ComplaintsScreen *>(w);
        const bool ok = written(screen, [&] {
            QTest::mouseClick(screen->threadDialog()->replyButton(), Qt::LeftButton);
            QTest::keyClicks(screen->replyDialog()->replyField(), "Technician booked for Monday.");
            QTest::mouseClick(screen->replyDialog()->submitButton(), Qt::LeftButton);
        });
        screen->threadDialog()->close();
        return ok;
    };
    c.search = [](QWidget *w, const QString &text) {
        typeInto(static_cast<ComplaintsScreen *>(w)->searchField(), text);
    };
    c.created = "Leaking roof in JSS2 [q]";
    c.edited = "Broken projector [q]";
    // The resolved ticket has two waiting writes that meet in one row, the new status with its
    // mark and the reply already counted in "Thread (1)". The filed ticket shows its mark below
    // Pending.
    c.offlineCells = {{"Broken projector [q]", "| Resolved\nWaiting to sync | Thread (1)"},
                      {"Leaking roof in JSS2 [q]", "| Pending\nWaiting to sync |"}};
    // Once served, the status cells hold the status alone. The bar right after "Resolved" makes
    // the check fail if a second line with a mark is still there.
    c.servedCells = {{"Broken projector [q]", "| Resolved | Thread (1)"},
                     {"Leaking roof in JSS2 [q]", "| Pending | Thread (0)"}};
    c.stored = [](SignedInSandbox &env) {
        int filed = 0, projector = 0;
        storedTicket(env, "Leaking roof in JSS2 [q]", &filed);
        // Status and reply are both read from the one stored ticket, and exactly one reply is
        // accepted, so a reply that was sent twice fails here.
        const QJsonObject t = storedTicket(env, "Broken projector [q]", &projector);
        const QJsonArray replies = t.value("replies").toArray();
        return filed == 1 && projector == 1 && t.value("status") == QStringLiteral("resolved") && replies.size() == 1 &&
               replies.first().toObject().value("message") == QStringLiteral("Technician booked for Monday.");
    };
    return c;
}

// --- calendar

int eventRow(CalendarScreen *screen, const QString &title)
{
    for (int r = 0; r < screen->model()->rowCount(); ++r)
        if (screen->model()->eventAt(r).value("title").toString() == title)
            return r;
    return -1;
}

// Chooses the event's row and presses a key on the table, as a person does.
bool pressOnEvent(CalendarScreen *screen, const QString &title, Qt::Key key)
{
    const int row = eventRow(screen, title);
    if (row < 0)
        return false;
    QTableView *table = screen->table();
    // The key goes to the table, so it takes focus first. The click then makes the event's row the
    // current one, which is the row the key acts on: Return opens the event's form, Delete its
    // deletion.
    table->setFocus();
    table->scrollTo(screen->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(screen->model()->index(row, CalendarTableModel::Date)).center());
    QTest::keyClick(table, key);
    return true;
}

// Counts events with exactly this title. Callers use it both ways, 1 for an event that must be
// there and 0 for one that must be gone.
int storedEvents(SignedInSandbox &env, const QString &title)
{
    const QJsonValue body = env.sandbox.get("/calendar", env.token()).object().value("data");
    int n = 0;
    for (const QJsonValue &v : body.toArray())
        n += v.toObject().value("title").toString() == title ? 1 : 0;
    return n;
}

ListCase calendarCase()
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * {
        return new CalendarScreen(context, parent);
    };
    c.loadedSignal = SIGNAL(eventsLoaded());
    c.prepare = [](SignedInSandbox &env) {
        // One event is staged to be renamed and one to be deleted, so the two writes do not touch
        // the same record. The first refusal ends the preparation.
        for (const char *title : {"Staff retreat [q]", "Science fair [q]"})
            if (env.sandbox
                    .call("POST", "/calendar",
                          QJsonObject{{"title", title}, {"startDate", "2027-03-10"}, {"category", "event"}},
                          env.token())
                    .status != 201)
                return false;
        return true;
    };
    c.create = [](QWidget *w) {
        auto *screen = static_cast<CalendarScreen *>(w);
        return written(screen, [&] {
            QTest::mouseClick(screen->addButton(), Qt::LeftButton);
            CalendarEventDialog *d = screen->eventDialog();
            QTest::keyClicks(d->titleField(), "Mid-term break [q]");
            // The date is set directly on the field, while the title is typed. Only these two are
            // filled in; the rest stays as the dialog offers it.
            d->startField()->setValue(QDate(2027, 2, 15));
            QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        });
    };
    c.edit = [](QWidget *w) {
        auto *screen = static_cast<CalendarScreen *>(w);
        return written(screen, [&] {
            pressOnEvent(screen, "Staff retreat [q]", Qt::Key_Return);
            typeInto(screen->eventDialog()->titleField(), "Staff retreat, Badagry [q]");
            QTest::mouseClick(screen->eventDialog()->submitButton(), Qt::LeftButton);
        });
    };
    c.more = [](QWidget *w) {
        auto *screen = static_cast<CalendarScreen *>(w);
        return written(screen, [&] {
            pressOnEvent(screen, "Science fair [q]", Qt::Key_Delete);
            QTest::mouseClick(screen->deleteDialog()->deleteButton(), Qt::LeftButton);
        });
    };
    c.search = [](QWidget *, const QString &) {}; // the calendar lists every event
    c.created = "Mid-term break [q]";
    c.edited = "Staff retreat, Badagry [q]";
    // A waiting deletion does not take the row away: the event stays in the list and says what
    // will happen to it.
    c.offlineCells = {{"Science fair [q]", "Waiting to sync · to be deleted"}};
    // The checks for 0 matter as much as those for 1. The old title must be gone, which shows that
    // the edit changed the event in place, and the deleted event must be gone too.
    c.stored = [](SignedInSandbox &env) {
        return storedEvents(env, "Mid-term break [q]") == 1 && storedEvents(env, "Staff retreat, Badagry [q]") == 1 &&
               storedEvents(env, "Staff retreat [q]") == 0 && storedEvents(env, "Science fair [q]") == 0;
    };
    return c;
}

// --- fee schedules

bool createSchedule(FeesScreen *screen, int section, const QString &amount)
{
    // Starts from the schedules tab each time, so it works from whichever tab the screen is on.
    QTest::mouseClick(screen->schedulesTab(), Qt::LeftButton);
    QTest::mouseClick(screen->createButton(), Qt::LeftButton);
    ScheduleDialog *d = screen->scheduleDialog();
    // `section` is an index into the choice, so the choice must have more entries than that: at
    // least three for index 2.
    if (!waitUntil([&] { return d->sessionChoice()->count() > 0 && d->sectionChoice()->count() > section; }))
        return false;
    return written(screen, [&] {
        d->sectionChoice()->setCurrentIndex(section);
        QTest::keyClicks(d->amountField(), amount);
        d->openField()->setValue(QDate(2027, 1, 4));
        d->dueField()->setValue(QDate(2027, 2, 26));
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
    });
}

// A schedule has no name to look for, so the amount serves as its key. Exact comparison holds as
// long as the service returns the same decimal digits, since 12345.67 reads as the same double
// each time.
int storedSchedules(SignedInSandbox &env, double amount)
{
    int n = 0;
    for (const QJsonValue &v :
         env.sandbox.get("/schoolfees?limit=1000", env.token()).object().value("schoolFeess").toArray())
        n += v.toObject().value("amount").toDouble() == amount ? 1 : 0;
    return n;
}

// A schedule is never edited once made (the service offers no change to it), so the second write
// is another schedule; each create reads the list again from the offline copy.
ListCase feeSchedulesCase()
{
    ListCase c;
    c.make = [](const ScreenContext &context, QWidget *parent) -> QWidget * { return new FeesScreen(context, parent); };
    c.loadedSignal = SIGNAL(loaded());
    c.prepare = [](SignedInSandbox &) { return true; };
    // The two schedules differ in section and in amount, so each can be told from the other in the
    // list and at the service. There is no more in this case, so two writes are expected in the
    // queue.
    c.create = [](QWidget *w) { return createSchedule(static_cast<FeesScreen *>(w), 1, "12,345.67"); };
    c.edit = [](QWidget *w) { return createSchedule(static_cast<FeesScreen *>(w), 2, "23,456.78"); };
    c.search = [](QWidget *, const QString &) {}; // the schedules are listed whole
    // The amount as the row shows it. The typed "12,345.67", the shown "₦12,345.67" and the stored
    // 12345.67 are one value in three forms, and the case has to keep them in step.
    c.created = "₦12,345.67";
    c.edited = "₦23,456.78";
    c.servedCells = {{"₦12,345.67", "| active |"}, {"₦23,456.78", "| active |"}};
    c.stored = [](SignedInSandbox &env) {
        return storedSchedules(env, 12345.67) == 1 && storedSchedules(env, 23456.78) == 1;
    };
    return c;
}

// --- records that exist only on this computer

// A record made offline, whose id is only this computer's: what a person tries on it, and what the
// screen offers once the service holds it.
struct LocalCase {
    // Supplies the preparation, the creation, the search and the text of the created row. Its edit
    // and more are not run in this test, so the queue holds the creation alone.
    ListCase list;
    // Presses every action of the created record: what was wrongly offered or left unexplained, or
    // nothing.
    std::function<QString(QWidget *)> tryWrites;
    // Once the service holds it, the record's actions work: what does not, or nothing.
    std::function<QString(QWidget *)> offeredOnceSent;
};

// A dialog that was never made counts as not open. The empty result lets callers add up several
// checks and treat any text as a failure.
QString notOpen(Modal *dialog, const QString &what)
{
    return dialog && dialog->isOpen() ? what + QStringLiteral(" opened; ") : QString();
}

LocalCase inventoryLocalCase()
{
    const QString name = QStringLiteral("Bunsen burners [q]");
    LocalCase c{inventoryCase(name), {}, {}};
    c.tryWrites = [name](QWidget *w) {
        auto *screen = static_cast<InventoryScreen *>(w);
        auto *notice = screen->findChild<adminui::NoticeBar *>("inventoryNotice");
        QString wrong;
        // Checked after each attempt: none of the three dialogs may be open, and the notice must
        // give the reason.
        const auto nothingOpened = [&](const QString &what) {
            wrong += notOpen(screen->itemDialog(), what + QStringLiteral(": the item form")) +
                     notOpen(screen->stockDialog(), what + QStringLiteral(": the stock form")) +
                     notOpen(screen->deleteDialog(), what + QStringLiteral(": the deletion"));
            if (screen->notice() != inventory::kWaitingToBeAdded)
                wrong += what + QStringLiteral(" said \"") + screen->notice() + QStringLiteral("\"; ");
            // The notice is dismissed so that the next attempt has to raise it again. Left
            // standing, it would make a later attempt that says nothing look right.
            QTest::mouseClick(notice->dismissButton(), Qt::LeftButton);
        };
        // Clears whatever notice creating the item may have left, before the first attempt is
        // judged.
        QTest::mouseClick(notice->dismissButton(), Qt::LeftButton);
        using A = InventoryTableView::Action;
        // Tries the four actions by mouse first and then by key below, because the two take
        // different paths to the same dialogs.
        for (const auto &[action, what] : {std::pair{A::Restock, "Restock"}, std::pair{A::Issue, "Issue"},
                                           std::pair{A::Edit, "Edit"}, std::pair{A::Delete, "Delete"}}) {
            if (!clickInventoryAction(screen, name, action))
                return QStringLiteral("no row for ") + name;
            nothingOpened(QStringLiteral("a click on ") + what);
        }
        const int row = inventoryRow(screen, name);
        InventoryTableView *table = screen->table();
        // A click on the item's name makes its row the current one without hitting an action, so
        // the keys that follow act on this item.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(screen->model()->index(row, InventoryTableModel::ItemColumn)).center());
        for (const auto &[key, what] : {std::pair{Qt::Key_R, "R"}, std::pair{Qt::Key_I, "I"}, std::pair{Qt::Key_E, "E"},
                                        std::pair{Qt::Key_Delete, "Delete"}}) {
            QTest::keyClick(table, key);
            nothingOpened(QStringLiteral("the key ") + what);
        }
        const QModelIndex actions = screen->model()->index(row, InventoryTableModel::ActionsColumn);
        if (actions.data(Qt::ToolTipRole).toString() != inventory::kWaitingToBeAdded)
            wrong += QStringLiteral("the actions cell does not say why; ");
        return wrong;
    };
    // The same click on Edit that was turned away before must now open the form, which shows that
    // the row has taken over the record the service holds.
    c.offeredOnceSent = [name](QWidget *w) {
        auto *screen = static_cast<InventoryScreen *>(w);
        if (!clickInventoryAction(screen, name, InventoryTableView::Action::Edit))
            return QStringLiteral("no row for ") + name;
        const bool opened = screen->itemDialog()->isOpen();
        screen->itemDialog()->close();
        return opened ? QString() : QStringLiteral("Edit opens no form");
    };
    return c;
}

// Finds the expense by its exact reason, or gives -1.
int expenseRow(ExpensesScreen *screen, const QString &reason)
{
    for (int r = 0; r < screen->model()->rowCount(); ++r)
        if (screen->model()->expenseAt(r)->reason == reason)
            return r;
    return -1;
}

LocalCase expensesLocalCase()
{
    const QString reason = QStringLiteral("Printer toner [q]");
    LocalCase c{expensesCase(reason), {}, {}};
    // Clicks the middle of one cell in the expense's row. The row is looked up each time, since
    // its place may change between the waiting list and the served one.
    const auto clickRow = [reason](ExpensesScreen *screen, int column) {
        const int row = expenseRow(screen, reason);
        if (row < 0)
            return false;
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                          screen->table()->visualRect(screen->model()->index(row, column)).center());
        return true;
    };
    c.tryWrites = [reason, clickRow](QWidget *w) {
        auto *screen = static_cast<ExpensesScreen *>(w);
        // For a waiting expense this click has to lead to the details and not to the edit form; in
        // offeredOnceSent the same click has to open the form.
        if (!clickRow(screen, ExpenseModel::ActionsColumn))
            return QStringLiteral("no row for ") + reason;
        QString wrong = notOpen(screen->editDialog(), QStringLiteral("the edit form"));
        // Its details explain, and offer neither an edit nor a decision.
        ExpenseDetailsDialog *details = screen->detailsDialog();
        if (!details->isOpen())
            return wrong + QStringLiteral("a click on its actions cell shows nothing");
        if (!details->waitingNote()->isVisibleTo(details) ||
            details->waitingNote()->text() != expenses::kWaitingToBeAdded)
            wrong += QStringLiteral("the details do not say why; ");
        // The buttons exist in the dialog either way, so being visible is what counts as being
        // offered.
        for (QPushButton *b : {details->editButton(), details->approveButton(), details->rejectButton()})
            if (b->isVisibleTo(details))
                wrong += b->text() + QStringLiteral(" offered; ");
        details->close();
        // The cell must also be empty of words, so the row itself does not promise an action that
        // the click would not carry out.
        const QModelIndex actions = screen->model()->index(expenseRow(screen, reason), ExpenseModel::ActionsColumn);
        if (!actions.data(Qt::DisplayRole).toString().isEmpty())
            wrong += QStringLiteral("the row offers ") + actions.data().toString() + QStringLiteral("; ");
        return wrong;
    };
    c.offeredOnceSent = [clickRow](QWidget *w) {
        auto *screen = static_cast<ExpensesScreen *>(w);
        if (!clickRow(screen, ExpenseModel::ActionsColumn))
            return QStringLiteral("no row");
        QString wrong = screen->editDialog()->isOpen() ? QString() : QStringLiteral("Edit Expense opens no form; ");
        screen->editDialog()->close();
        // A click on the date, away from the actions cell, opens the details, where an approval
        // must now be offered.
        clickRow(screen, ExpenseModel::DateColumn);
        if (!screen->detailsDialog()->approveButton()->isVisibleTo(screen->detailsDialog()))
            wrong += QStringLiteral("no approval offered; ");
        screen->detailsDialog()->close();
        return wrong;
    };
    return c;
}

LocalCase studentsLocalCase(SignedInSandbox *env, QStringList *alerts)
{
    // The letter L keeps this number apart from the one used by the other students case. The
    // clock's last five digits vary it between runs: 1700000012345 gives "KVX/2026/L12345".
    const QString registration = QStringLiteral("KVX/2026/L%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
    LocalCase c{studentsCase(env, registration, QStringLiteral("Zzlocal")), {}, {}};
    // Gives the middle of one action's icon in the first row. It is right only after the search
    // has left the wanted student alone on the page, which both callbacks check before using it.
    const auto iconAt = [](StudentsScreen *screen, int action) {
        return StudentCellDelegate::actionRect(
                   screen->table()->visualRect(screen->model()->index(0, StudentTableModel::ActionsColumn)), action)
            .center();
    };
    c.tryWrites = [alerts, iconAt, registration](QWidget *w) {
        auto *screen = static_cast<StudentsScreen *>(w);
        // Replaces the screen's alerts and questions with functions that only take note. The
        // question is answered with yes, so an action that wrongly got this far would go ahead and
        // show up in the queue as well as in the notes.
        screen->setPrompts({[alerts](QWidget *, const QString &text) { alerts->append(text); },
                            [alerts](QWidget *, const QString &question) {
                                alerts->append(question);
                                return true;
                            }});
        // The search leaves the new student alone on the page.
        if (screen->model()->rowCount() != 1 ||
            screen->model()->studentAt(0).value("registrationNumber").toString() != registration)
            return QStringLiteral("the new student is not alone on the page");
        // Three icons are clicked in a row and judged together afterwards; none of them may open a
        // form, open the profile or ask anything.
        StudentTableView *table = screen->table();
        QString wrong;
        using A = StudentTableModel::RowAction;
        for (const auto &[action, what] : {std::pair{A::EditStudent, "edit"}, std::pair{A::ResetPassword, "reset"},
                                           std::pair{A::ToggleStatus, "status"}})
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, iconAt(screen, action));
        wrong += notOpen(screen->editDialog(), QStringLiteral("the edit form"));
        wrong += notOpen(screen->profileDialog(), QStringLiteral("a click beside the profile: the profile"));
        // The keyboard reaches the profile alone, which says why it offers no reset.
        table->setFocus();
        // Pressed more than once so that the focus would move on to further actions if there were
        // any to reach. For a waiting student it must still be on the profile afterwards.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(table, Qt::Key_Right);
        if (table->focusedAction() != StudentTableModel::ViewProfile)
            wrong += QStringLiteral("the keyboard reached action %1; ").arg(table->focusedAction());
        QTest::keyClick(table, Qt::Key_Return);
        StudentProfileDialog *profile = screen->profileDialog();
        if (!profile->isOpen())
            return wrong + QStringLiteral("Enter opens no profile");
        if (profile->resetButton()->isVisibleTo(profile))
            wrong += QStringLiteral("the profile offers the reset; ");
        if (!profile->waitingNote()->isVisibleTo(profile) ||
            profile->waitingNote()->text() != queuedstudents::kWaitingToBeAdded)
            wrong += QStringLiteral("the profile does not say why; ");
        profile->close();
        if (screen->model()->index(0, StudentTableModel::ActionsColumn).data(Qt::ToolTipRole).toString() !=
            queuedstudents::kWaitingToBeAdded)
            wrong += QStringLiteral("the actions cell does not say why; ");
        // Read last, so it covers the clicks on the icons and also what the keyboard and the
        // profile did.
        if (!alerts->isEmpty())
            wrong += QStringLiteral("asked or alerted: ") + alerts->join(QStringLiteral(" / "));
        return wrong;
    };
    c.offeredOnceSent = [iconAt](QWidget *w) {
        auto *screen = static_cast<StudentsScreen *>(w);
        // Asks the model whether the student is still a waiting creation, before the click on the
        // icon is judged.
        if (screen->model()->rowCount() != 1 || queuedinlist::isQueuedCreate(screen->model()->studentAt(0)))
            return QStringLiteral("the new student still waits");
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {},
                          iconAt(screen, StudentTableModel::EditStudent));
        const bool opened = screen->editDialog()->isOpen();
        screen->editDialog()->close();
        return opened ? QString() : QStringLiteral("the edit icon opens no form");
    };
    return c;
}

} // namespace

// QTest keeps the cases in its data tables as variants, and for that their types are declared to
// Qt's type system. The macro has to stand at global scope, so it comes after the unnamed
// namespace has closed.
Q_DECLARE_METATYPE(ListCase)
Q_DECLARE_METATYPE(LocalCase)

class QueuedInListsTest : public QObject {
    Q_OBJECT
private:
    // Declared before the window, so it is destroyed after it: the screen holds a context taken
    // from this environment and must not outlive it.
    SignedInSandbox m_env;
    std::unique_ptr<QWidget> m_window;
    QStringList m_alerts; // what the students screen asked or alerted

    // Shows the case's screen in a window of fixed size and gives it back once its first list has
    // arrived, or null if the window or the list does not come in time. The window stays in
    // m_window until cleanup().
    QWidget *open(const ListCase &c)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *screen = c.make(m_env.context(), m_window.get());
        // Connected before the window is shown, so that a list loaded on showing is seen.
        QSignalSpy loaded(screen, c.loadedSignal);
        layout->addWidget(screen);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()) || !loaded.wait(15000))
            return nullptr;
        return screen;
    }

private Q_SLOTS:
    // Done once for the whole class; the tests share this one sandbox and sign-in and are kept
    // apart by init() and cleanup().
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::directorEmail())); }
    // The reset comes first and the log is cleared after it, so that the request log a test reads
    // later starts from its own requests.
    void init()
    {
        QVERIFY(m_env.reset());
        m_env.sandbox.clearLog();
    }
    // The window goes first, so no screen is there to react when the service comes back. The
    // service is brought up even if the test did so itself, because a test that failed halfway may
    // have left it down.
    void cleanup()
    {
        m_window.reset();
        QVERIFY(m_env.sandbox.up());
        m_env.settle();
    }

    // Writes made offline are in the list where they belong, marked, through every later reading of
    // the list from the offline copy; once they reach the service the list is the service's, with
    // nobody pressing anything and no mark left.
    void queuedWritesStayInTheirListUntilTheServiceHoldsThem_data()
    {
        // The table is built before init() runs for any of its rows, so the cases are only put
        // together here. Whatever depends on the sandbox's records waits for prepare.
        QTest::addColumn<ListCase>("c");
        QTest::newRow("inventory") << inventoryCase();
        QTest::newRow("expenses") << expensesCase();
        QTest::newRow("students") << studentsCase(&m_env);
        QTest::newRow("classes") << classesCase();
        QTest::newRow("subjects") << subjectsCase();
        QTest::newRow("staff") << staffCase();
        QTest::newRow("branches") << branchesCase();
        QTest::newRow("notifications") << notificationsCase();
        QTest::newRow("complaints") << complaintsCase();
        QTest::newRow("calendar") << calendarCase();
        QTest::newRow("fee schedules") << feeSchedulesCase();
    }
    void queuedWritesStayInTheirListUntilTheServiceHoldsThem()
    {
        QFETCH(ListCase, c);
        QVERIFY(c.prepare(m_env));
        QWidget *screen = open(c);
        QVERIFY(screen);
        m_env.settle();

        // The screen was opened while the service was still up, so its list has been loaded once.
        // From here the writes can only go into the queue.
        QVERIFY(m_env.sandbox.down());
        QVERIFY(c.create(screen));
        QVERIFY(c.edit(screen));
        if (c.more)
            QVERIFY(c.more(screen));
        // One entry for each write. A write that was lost, or folded into another, would change
        // the number.
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), c.more ? 3 : 2);
        // Only the students case leaves this empty, since its student is chosen during edit. It
        // has to be filled before the checks, as rowWith() would find an empty text in any row.
        if (c.edited.isEmpty())
            c.edited = g_editedRegistration;
        c.search(screen, QStringLiteral("[q]"));

        // Used twice, once on the list as the writes left it and once on the list read again.
        // QVERIFY2 inside this function returns only from the function, so the test body asks
        // after each call whether the test has failed and stops by itself.
        auto check = [&](const QString &when) {
            const QStringList rows = rowsOf(screen);
            const QString shown = when + QStringLiteral(":\n") + rows.join(QLatin1Char('\n'));
            QVERIFY2(rowWith(rows, c.created).contains(QStringLiteral("Waiting to sync")), qPrintable(shown));
            QVERIFY2(rowWith(rows, c.edited).contains(QStringLiteral("Waiting to sync")), qPrintable(shown));
            for (const auto &[row, words] : std::as_const(c.offlineCells))
                QVERIFY2(rowWith(rows, row).contains(words), qPrintable(shown));
            if (c.offlineFigures)
                QVERIFY2(c.offlineFigures(screen).isEmpty(),
                         qPrintable(when + QStringLiteral(": ") + c.offlineFigures(screen)));
        };
        check(QStringLiteral("after the writes"));
        if (QTest::currentTestFailed())
            return;
        // "Refresh Page" offline reads the list from the offline copy, which holds none of them.
        QSignalSpy loaded(screen, c.loadedSignal);
        // Makes the screen read its list again. The service is down, so what comes back can only
        // be the copy, and the waiting writes must be laid over it once more.
        ScreenFreshness::of(screen)->refreshNow();
        QVERIFY(loaded.wait(15000));
        // Makes sure that the second check is really about the offline copy.
        QVERIFY(m_env.data->schoolStore()->isOfflineMode());
        check(QStringLiteral("after reading the offline copy"));
        if (QTest::currentTestFailed())
            return;

        QVERIFY(m_env.sandbox.up());
        // Sends the queue. The lines below take three separate proofs: the queue is empty, the
        // service holds the writes and, later, the screen shows them.
        m_env.replayQueue();
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QVERIFY(c.stored(m_env));
        // The screen follows by itself: the service's records, with no mark and no banner.
        const auto followed = [&] {
            const QStringList rows = rowsOf(screen);
            return staleWords(screen).isEmpty() && !rowWith(rows, c.created).isEmpty() &&
                   !rowWith(rows, c.edited).isEmpty() && (!c.servedFigures || c.servedFigures(screen).isEmpty());
        };
        // Nothing is pressed while this waits. On failure the message lists the stale words first
        // and then the rows.
        QTRY_VERIFY2_WITH_TIMEOUT(followed(), qPrintable((staleWords(screen) + rowsOf(screen)).join(QLatin1Char('\n'))),
                                  15000);
        const QStringList rows = rowsOf(screen);
        const QString shown = rows.join(QLatin1Char('\n'));
        QVERIFY2(!rowWith(rows, c.created).isEmpty(), qPrintable(shown));
        QVERIFY2(!rowWith(rows, c.edited).isEmpty(), qPrintable(shown));
        // The cells are not part of the wait above; they are compared once, on the rows read after
        // it has succeeded.
        for (const auto &[row, words] : std::as_const(c.servedCells))
            QVERIFY2(rowWith(rows, row).contains(words), qPrintable(shown));
        if (c.servedFigures)
            QVERIFY2(c.servedFigures(screen).isEmpty(), qPrintable(c.servedFigures(screen)));
        QVERIFY(!m_env.data->schoolStore()->isOfflineMode());
    }

    // A record made offline has only this computer's id, which the service does not know: no action
    // that would write to it is offered, the screen says why, nothing is queued or sent for it, and
    // once the replay has given it the service's id its actions work.
    void aRecordMadeOfflineOffersNoWriteToItsLocalId_data()
    {
        QTest::addColumn<LocalCase>("c");
        QTest::newRow("inventory") << inventoryLocalCase();
        QTest::newRow("expenses") << expensesLocalCase();
        // The addresses handed over are those of members of this test object, so they stay valid
        // for as long as the stored callbacks can run.
        QTest::newRow("students") << studentsLocalCase(&m_env, &m_alerts);
    }
    void aRecordMadeOfflineOffersNoWriteToItsLocalId()
    {
        QFETCH(LocalCase, c);
        // The list belongs to the test object and would keep notes from an earlier row, which
        // tryWrites would report as questions asked in this one.
        m_alerts.clear();
        QVERIFY(c.list.prepare(m_env));
        QWidget *screen = open(c.list);
        QVERIFY(screen);
        m_env.settle();
        QVERIFY(m_env.sandbox.down());
        QVERIFY(c.list.create(screen));
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
        c.list.search(screen, QStringLiteral("[q]"));

        const QString wrong = c.tryWrites(screen);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // Still the creation alone: none of the attempts may have put a second write into the
        // queue.
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);

        QVERIFY(m_env.sandbox.up());
        m_env.replayQueue();
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        // Nothing was sent to the local id.
        for (const QJsonValue &v : m_env.sandbox.requestLog())
            QVERIFY2(!v.toObject().value("path").toString().contains(QStringLiteral("offline-mut")),
                     qPrintable(v.toObject().value("path").toString()));
        // Waits for the created record to be there without its mark. Both halves are needed, since
        // a row that is missing has no mark either.
        QTRY_VERIFY2_WITH_TIMEOUT(!rowWith(rowsOf(screen), c.list.created).isEmpty() &&
                                      !rowWith(rowsOf(screen), c.list.created).contains(QStringLiteral("Waiting")),
                                  qPrintable(rowsOf(screen).join(QLatin1Char('\n'))), 15000);
        const QString once = c.offeredOnceSent(screen);
        QVERIFY2(once.isEmpty(), qPrintable(once));
    }

    // A write the service refuses at replay stays on its card, saying why in the service's words;
    // the card shows what the service holds, not what was refused.
    void aWriteRefusedAtReplayIsMarkedWithTheServiceReason()
    {
        const ListCase c = branchesCase();
        QVERIFY(c.prepare(m_env));
        auto *screen = static_cast<BranchesScreen *>(open(c));
        QVERIFY(screen);
        m_env.settle();
        QVERIFY(m_env.sandbox.down());
        QVERIFY(editFirstSatellite(screen, "Refused campus [q]"));
        // The service is up again but nothing has been replayed yet, so the name read next is the
        // one it held before the edit.
        QVERIFY(m_env.sandbox.up());
        const QString before = [&] {
            for (const QJsonValue &v :
                 m_env.sandbox.get("/branches?page=1&limit=100", m_env.token()).object().value("data").toArray())
                if (v.toObject().value("_id") == g_editedBranch)
                    return v.toObject().value("branchName").toString();
            return QString();
        }();
        QVERIFY(!before.isEmpty());
        const QString reason = QStringLiteral("A campus with this name already exists in another school district, "
                                              "choose a name of its own");
        // Prepared before the replay, for one request to this campus's path. The reason is long on
        // purpose of the last checks, which look at how a text wider than the card is shown.
        QVERIFY(m_env.sandbox.failNext("/branches/" + g_editedBranch, 1, 422, QJsonObject{{"message", reason}}));
        m_env.replayQueue();
        // A refused write stays in the queue with a failed status, unlike one that was sent, which
        // leaves it. The mark on the card depends on that entry.
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
        QCOMPARE(m_env.data->mutationQueue()->mutations().first().status, MutationQueue::kFailed);

        // Finds the card and its mark anew on each try, because the card may be replaced while the
        // test waits. The name must be the one the service holds, even though the refused edit is
        // still in the queue.
        const auto markShown = [&] {
            BranchCard *card = branchCard(screen, g_editedBranch);
            auto *mark = card ? card->findChild<WaitingMark *>() : nullptr;
            return mark && mark->isVisibleTo(card) && mark->mark() == QStringLiteral("Refused: ") + reason &&
                   card->text("branchName") == before;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(markShown(), qPrintable(rowsOf(screen).join(QLatin1Char('\n'))), 15000);
        // The long reason is cut to the card's width, and said whole in the tooltip.
        BranchCard *card = branchCard(screen, g_editedBranch);
        // Taken again after the wait and used at once, with no event handled in between that could
        // replace the card.
        auto *mark = card->findChild<WaitingMark *>();
        QVERIFY(mark->width() <= card->width());
        QCOMPARE(mark->toolTip(), QStringLiteral("Refused: ") + reason);
        // The label's own text ends in an ellipsis, while mark() gave the full reason above. This
        // is why rowsOf() reads mark() and not text().
        QVERIFY(mark->text().endsWith(QChar(0x2026)));
        QCOMPARE(mark->property("badge").toString(), QStringLiteral("bad"));
    }
};

// Provides the main function that runs the slots above. The class is declared in a source file and
// not in a header, so the code moc generates for its Q_OBJECT has to be included after it.
QTEST_MAIN(QueuedInListsTest)
#include "QueuedInListsTest.moc"
