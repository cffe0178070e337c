// Renders the results overview, a class's report cards, one report card and the generate dialog inside
// the workspace, signed in to the sandbox's demonstration school as its director, at 1024 x 640 and
// 1280 x 840, and prints a class to <dir>/class-report-cards.pdf, into the directory given as the first
// argument.
#include "SignedInSandbox.h"

#include "kit/Modal.h"
#include "screens/results-overview/ResultsOverviewGenerateDialog.h"
#include "screens/results-overview/ResultsOverviewModel.h"
#include "screens/results-overview/ResultsOverviewView.h"
#include "screens/results/ResultsScreen.h"

#include "assets.h"
#include "kit/PrintHost.h"
#include "shell/ContentRouter.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

namespace {
bool shoot(QWidget *window, const QString &path)
{
    QTest::qWait(500);
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    SignedInSandbox env;
    if (!env.start(SandboxProcess::directorEmail())) {
        std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
        return 1;
    }
    ScreenRegistry registry;
    ResultsScreen::registerIn(registry);
    Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
    workspace.show();
    if (!QTest::qWaitForWindowExposed(&workspace))
        return 1;

    bool ok = true;
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        const QString suffix = u"-%1x%2.png"_s.arg(size.width()).arg(size.height());
        env.tabs->openTab(u"results"_s);
        auto *results = qobject_cast<ResultsScreen *>(workspace.findChild<ContentRouter *>()->currentWidget());
        if (!results)
            return 1;
        ResultsOverviewView *view = results->overview();
        waitUntil([&] { return !view->isLoading() && view->model()->rowCount() > 0; }, 20000);
        ok = shoot(&workspace, out + u"/results-overview"_s + suffix) && ok;
        view->generateButton()->click();
        QTest::qWait(1000);
        ok = shoot(&workspace, out + u"/results-generate-dialog"_s + suffix) && ok;
        view->generateDialog()->close();
        view->classCardsButton()->click();
        ok = shoot(&workspace, out + u"/results-class-chooser"_s + suffix) && ok;
        view->classChooser()->close();
        const ClassResultGroup group = view->model()->groups().first();
        view->openGroup(group.key);
        ok = shoot(&workspace, out + u"/results-class-view"_s + suffix) && ok;
        const StudentResult first = group.results.first();
        view->openResult(first.resultId, first.reference);
        ok = shoot(&workspace, out + u"/results-report-card"_s + suffix) && ok;
        if (size.width() == 1280) {
            const QList<QWidget *> cards = view->cardsFor(group.results.mid(0, 3));
            ok = PrintHost::printToPdf(cards, out + u"/class-report-cards.pdf"_s) && ok;
            qDeleteAll(cards);
        }
        view->closeCards();
        env.tabs->closeTab(u"results"_s);
    }
    return ok ? 0 : 1;
}
