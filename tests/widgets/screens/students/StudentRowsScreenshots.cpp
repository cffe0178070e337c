// Renders, into the directory given as the first argument, the student directory's rows inside the
// workspace at 1280 x 840 and 1024 x 640: with the pointer over a row's action (its tooltip's row
// highlighted), with the keyboard on a row and on one of its actions, and with a name typed into the search.
#include "Screenshots.h"

#include "screens/students/StudentTableModel.h"
#include "screens/students/StudentTableView.h"
#include "screens/students/StudentsScreen.h"

#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The middle of a row's action, in the table's viewport.
QPoint actionPoint(StudentTableView *table, int row, int action)
{
    return table->actionRect(row, action).center();
}

// Scrolls the page so the table's first rows are in view.
void showRows(StudentsScreen *screen)
{
    if (auto *frame = screen->findChild<QScrollArea *>(u"pageFrame"_s))
        frame->ensureWidgetVisible(screen->table(), 0, 0);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    shots.settleMs = 400;
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    ScreenRegistry registry;
    StudentsScreen::registerIn(registry);
    const auto shown = shots.showWorkspace(env, registry, kLargeWindow);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;
    env.tabs->openTab(u"students"_s);
    StudentsScreen *screen = nullptr;
    waitUntil(
        [&] {
            screen = workspace.findChild<StudentsScreen *>();
            return screen && !screen->isLoading() && !screen->arms().isEmpty();
        },
        15000);
    if (!screen)
        return 1;

    bool ok = true;
    for (const QSize size : {kLargeWindow, kSmallWindow}) {
        workspace.resize(size);
        QTest::qWait(200);
        showRows(screen);
        StudentTableView *table = screen->table();
        const QString suffix = Screenshots::sizeTag(size);

        // The pointer on the second row's "Edit Student" (in the narrow window, with the table scrolled
        // sideways to its actions).
        table->scrollTo(screen->model()->index(1, StudentTableModel::ActionsColumn));
        QWidget *viewport = table->viewport();
        QTest::mouseMove(viewport, actionPoint(table, 1, 1));
        QTest::qWait(100);
        QTest::mouseMove(viewport, actionPoint(table, 1, 1) + QPoint(1, 0));
        ok = shots.shoot(&workspace, u"students/rows-hover-"_s + suffix + u".png"_s) && ok;
        QTest::mouseMove(workspace.window(), QPoint(2, 2));

        // The keyboard on the third row, then on its status switch.
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(screen->model()->index(2, StudentTableModel::StudentColumn));
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(table, Qt::Key_Left);
        ok = shots.shoot(&workspace, u"students/rows-focus-row-"_s + suffix + u".png"_s) && ok;
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(table, Qt::Key_Right);
        ok = shots.shoot(&workspace, u"students/rows-focus-action-"_s + suffix + u".png"_s) && ok;

        // A name typed into the search, its clear button showing.
        screen->searchField()->setFocus();
        QTest::keyClicks(screen->searchField(), u"Okonkwo"_s);
        QTest::qWait(100);
        ok = shots.shoot(&workspace, u"students/rows-search-"_s + suffix + u".png"_s) && ok;
        screen->searchField()->clear();
    }
    return ok ? 0 : 1;
}
