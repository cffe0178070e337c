// Renders, into the directory given as the first argument, the student directory's rows inside the
// workspace at 1280 x 840 and 1024 x 640: with the pointer over a row's action (its tooltip's row
// highlighted), with the keyboard on a row and on one of its actions, and with a name typed into the search.
#include "SignedInSandbox.h"

#include "screens/students/StudentTableModel.h"
#include "screens/students/StudentTableView.h"
#include "screens/students/StudentsScreen.h"

#include "assets.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QLineEdit>
#include <QDir>
#include <QScrollArea>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

bool shoot(QWidget *window, const QString &path)
{
    QTest::qWait(400);
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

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
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    SignedInSandbox env;
    if (!env.start()) {
        std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
        return 1;
    }
    ScreenRegistry registry;
    StudentsScreen::registerIn(registry);
    Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
    workspace.resize(1280, 840);
    workspace.show();
    if (!QTest::qWaitForWindowExposed(&workspace))
        return 1;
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
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        QTest::qWait(200);
        showRows(screen);
        StudentTableView *table = screen->table();
        const QString suffix = u"%1x%2"_s.arg(size.width()).arg(size.height());

        // The pointer on the second row's "Edit Student" (in the narrow window, with the table scrolled
        // sideways to its actions).
        table->scrollTo(screen->model()->index(1, StudentTableModel::ActionsColumn));
        QWidget *viewport = table->viewport();
        QTest::mouseMove(viewport, actionPoint(table, 1, 1));
        QTest::qWait(100);
        QTest::mouseMove(viewport, actionPoint(table, 1, 1) + QPoint(1, 0));
        ok = shoot(&workspace, out + u"/rows-hover-"_s + suffix + u".png"_s) && ok;
        QTest::mouseMove(workspace.window(), QPoint(2, 2));

        // The keyboard on the third row, then on its status switch.
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(screen->model()->index(2, StudentTableModel::StudentColumn));
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(table, Qt::Key_Left);
        ok = shoot(&workspace, out + u"/rows-focus-row-"_s + suffix + u".png"_s) && ok;
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(table, Qt::Key_Right);
        ok = shoot(&workspace, out + u"/rows-focus-action-"_s + suffix + u".png"_s) && ok;

        // A name typed into the search, its clear button showing.
        screen->searchField()->setFocus();
        QTest::keyClicks(screen->searchField(), u"Okonkwo"_s);
        QTest::qWait(100);
        ok = shoot(&workspace, out + u"/rows-search-"_s + suffix + u".png"_s) && ok;
        screen->searchField()->clear();
    }
    return ok ? 0 : 1;
}
