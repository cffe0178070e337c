// Renders, offline, the student directory, the expense ledger and the inventory register with
// records made on this computer still waiting to sync, at 1024 x 640 and 1280 x 840, into the
// directory given as the first argument: students/queued-*.png, expenses/queued-*.png and
// inventory/queued-*.png. Each list shows the waiting record where it belongs, and the figures that
// count it say so; the record's details show why it offers no change yet.
#include "Screenshots.h"

#include "data/MutationQueue.h"
#include "kit/PageHeader.h"
#include "kit/SmallBlocks.h"
#include "kit/StatCard.h"
#include "screens/expenses/ExpenseDetailsDialog.h"
#include "screens/expenses/ExpenseFormDialog.h"
#include "screens/expenses/ExpenseModel.h"
#include "screens/expenses/ExpensesScreen.h"
#include "screens/inventory/InventoryDialogs.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/students/EnrolStudentDialog.h"
#include "screens/students/StudentForms.h"
#include "screens/students/StudentProfileDialog.h"
#include "screens/students/StudentTableModel.h"
#include "screens/students/StudentsScreen.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

bool queued(SignedInSandbox &env, qsizetype count)
{
    return waitUntil([&] { return env.data->mutationQueue()->mutations().size() == count; }, 15000);
}

EnrolForm enrolment(const QJsonObject &arm)
{
    EnrolForm f;
    f.firstName = u"Chiamaka"_s;
    f.middleName = u"Ada"_s;
    f.lastName = u"Obi"_s;
    f.gender = u"female"_s;
    f.registrationNumber = u"SHA/2027/0001"_s;
    f.classId = arm.value(u"_id"_s).toString();
    f.address = u"14 Isaac John Street, GRA"_s;
    f.city = u"Ikeja"_s;
    f.state = u"Lagos"_s;
    f.guardianName = u"Mrs Ngozi Obi"_s;
    f.guardianPhone = u"0803 412 7788"_s;
    f.relationship = u"Mother"_s;
    return f;
}

// Scrolls the page that holds `w` so that `w` stands at its top.
void scrollPageTo(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(p);
        if (!area || !area->widget())
            continue;
        area->verticalScrollBar()->setValue(w->mapTo(area->widget(), QPoint(0, 0)).y() - 16);
        return;
    }
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    env.useCurrentPeriod();
    // The computer as a sign-in leaves it: the lists the screens read are kept for offline use.
    Screenshots::syncDown(env);
    ScreenRegistry registry;
    StudentsScreen::registerIn(registry);
    ExpensesScreen::registerIn(registry);
    InventoryScreen::registerIn(registry);
    const auto shown = shots.showWorkspace(env, registry, kSmallWindow);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;
    env.sandbox.down();
    bool ok = true;
    // Each shot with the part that shows the waiting record scrolled to the top of the page.
    const auto bothSizes = [&](QWidget *on, const QString &name, QWidget *part = nullptr) {
        for (const QSize size : {kSmallWindow, kLargeWindow}) {
            workspace.resize(size);
            if (part) {
                QCoreApplication::processEvents();
                scrollPageTo(part);
            }
            ok = shots.shoot(on, name + Screenshots::pngSuffix(size)) && ok;
        }
        workspace.resize(kSmallWindow);
    };

    // A student enrolled offline: first in the directory, with the class arm and guardian typed.
    env.tabs->openTab(u"students"_s);
    auto *students = shownScreen<StudentsScreen>(&workspace);
    if (!students || !waitUntil([&] { return !students->isLoading() && students->arms().size() > 3; }, 15000))
        return 1;
    students->openEnrol();
    students->enrolDialog()->setForm(enrolment(students->arms().at(3).toObject()));
    QTest::mouseClick(students->enrolDialog()->submitButton(), Qt::LeftButton);
    if (!queued(env, 1))
        return 1;
    students->dismissNotice();
    bothSizes(&workspace, u"students/queued-enrolment"_s, students->header());
    bothSizes(&workspace, u"students/queued-enrolment-row"_s, students->searchField());
    students->openProfile(students->model()->studentAt(0));
    bothSizes(&workspace, u"students/queued-profile"_s);
    students->profileDialog()->close();

    // An expense recorded offline: in the ledger and in Pending Approvals, which says what waits.
    env.tabs->openTab(u"expenses"_s);
    auto *ledger = shownScreen<ExpensesScreen>(&workspace);
    if (!ledger || !waitUntil([&] { return !ledger->isLoading(); }, 15000))
        return 1;
    QTest::mouseClick(ledger->newButton(), Qt::LeftButton);
    ExpenseFormDialog *form = ledger->recordDialog();
    if (!waitUntil([&] { return form->sessionChoice()->count() > 0 && form->sectionChoice()->count() > 1; }, 15000))
        return 1;
    form->sectionChoice()->setCurrentIndex(1);
    QTest::keyClicks(form->reasonField(), u"Diesel for generator"_s);
    QTest::keyClicks(form->amountField(), u"85,000.50"_s);
    QTest::keyClick(form->amountField(), Qt::Key_Return);
    if (!queued(env, 2))
        return 1;
    bothSizes(&workspace, u"expenses/queued-expense"_s, ledger->pendingCard());
    bothSizes(&workspace, u"expenses/queued-expense-row"_s, ledger->searchField());
    ledger->openDetails(0);
    bothSizes(&workspace, u"expenses/queued-details"_s);
    ledger->detailsDialog()->close();

    // An item added offline: no restock, issue, edit or delete until the service has it.
    env.tabs->openTab(u"inventory"_s);
    auto *register_ = shownScreen<InventoryScreen>(&workspace);
    if (!register_ || !waitUntil([&] { return !register_->isLoading(); }, 15000))
        return 1;
    QTest::mouseClick(register_->addButton(), Qt::LeftButton);
    InventoryItemDialog *item = register_->itemDialog();
    QTest::keyClicks(item->nameField(), u"Spirit lamps"_s);
    item->quantityField()->selectAll();
    QTest::keyClicks(item->quantityField(), u"12"_s);
    QTest::keyClick(item->quantityField(), Qt::Key_Return);
    if (!queued(env, 3))
        return 1;
    QTest::keyClicks(register_->searchField(), u"Spirit"_s);
    register_->table()->setFocus();
    QTest::keyClick(register_->table(), Qt::Key_Down);
    QTest::keyClick(register_->table(), Qt::Key_E);
    bothSizes(&workspace, u"inventory/queued-item"_s, register_->itemsCard());

    env.sandbox.up();
    return ok ? 0 : 1;
}
