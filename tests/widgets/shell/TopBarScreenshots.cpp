// Renders, at the smallest window (1024 x 640) against the seeded sandbox, what the top bar and the
// action bar offer a teacher and a finance officer, and two forms walked from the keyboard: "Record
// School Expense" with the focus moved on from its last field, and "Add event" with a date typed after
// Tab. Not a test; run with the output directory (docs/screenshots).
#include "Screenshots.h"

#include "screens/calendar/CalendarEventDialogs.h"
#include "screens/calendar/CalendarScreen.h"
#include "screens/expenses/ExpenseFormDialog.h"
#include "screens/expenses/ExpensesScreen.h"
#include "shell/ContentRouter.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

void tab()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv, u"docs/screenshots"_s);
    shots.settleMs = 600;
    bool ok = true;
    ScreenRegistry registry;
    ExpensesScreen::registerIn(registry);
    CalendarScreen::registerIn(registry);

    for (const auto &[who, email] : {std::pair{u"teacher"_s, SandboxProcess::teacherEmail()},
                                     std::pair{u"finance-officer"_s, SandboxProcess::financeEmail()},
                                     std::pair{u"director"_s, SandboxProcess::directorEmail()}}) {
        SignedInSandbox env;
        if (!shots.signIn(env, email))
            return 1;
        const ScreenContext context = env.context();
        Screenshots::syncDown(env);
        const auto shown = shots.showWorkspace(env, context, registry, kSmallWindow);
        if (!shown)
            return 1;
        Workspace &workspace = *shown;
        if (who == u"teacher"_s) {
            ok = shots.shoot(&workspace, u"shell/top-bar-"_s + who + u"-1024x640.png"_s) && ok;
            continue;
        }
        if (who == u"finance-officer"_s) {
            ok = shots.shoot(&workspace, u"shell/top-bar-"_s + who + u"-1024x640.png"_s) && ok;

            // The expense form, filled in from the keyboard: Tab from the term reaches Cancel, which shows it.
            env.tabs->openTab(u"expenses"_s);
            auto *expenses = qobject_cast<ExpensesScreen *>(workspace.router()->currentWidget());
            ok = expenses && waitUntil([&] { return expenses->newButton()->isVisible(); }) && ok;
            if (!expenses)
                continue;
            QTest::mouseClick(expenses->newButton(), Qt::LeftButton);
            ExpenseFormDialog *form = nullptr;
            ok = waitUntil([&] {
                     for (ExpenseFormDialog *d : workspace.findChildren<ExpenseFormDialog *>())
                         form = d->isOpen() ? d : form;
                     return form != nullptr;
                 }) &&
                 ok;
            if (!form)
                continue;
            QTest::keyClicks(QApplication::focusWidget(), u"Diesel for the generator"_s);
            tab();
            QTest::keyClicks(QApplication::focusWidget(), u"45000.50"_s);
            for (int i = 0; i < 4; ++i)
                tab();
            ok = shots.shoot(&workspace, u"expenses/record-expense-tab-past-term-1024x640.png"_s) && ok;
            form->close();
            continue;
        }

        env.tabs->openTab(u"calendar"_s);
        auto *calendar = qobject_cast<CalendarScreen *>(workspace.router()->currentWidget());
        ok = calendar && waitUntil([&] { return !calendar->isLoading(); }) && ok;
        if (!calendar || calendar->addButton()->isHidden())
            continue;
        QTest::mouseClick(calendar->addButton(), Qt::LeftButton);
        CalendarEventDialog *event = calendar->eventDialog();
        ok = waitUntil([&] { return event->isOpen(); }) && ok;
        QTest::keyClicks(QApplication::focusWidget(), u"Inter-house sports"_s);
        tab();
        tab();
        QTest::keyClicks(QApplication::focusWidget(), u"20270212"_s);
        tab();
        QTest::keyClicks(QApplication::focusWidget(), u"20270213"_s);
        ok = shots.shoot(&workspace, u"calendar/add-event-typed-after-tab-1024x640.png"_s) && ok;
        event->close();
        env.settle();
    }
    return ok ? 0 : 1;
}
