// Renders the results overview, a class's report cards, one report card and the generate dialog inside
// the workspace, signed in to the sandbox's demonstration school as its director, at 1024 x 640 and
// 1280 x 840, and prints a class to <dir>/class-report-cards.pdf, into the directory given as the first
// argument.
#include "Screenshots.h"

#include "kit/Modal.h"
#include "screens/results-overview/ResultsOverviewGenerateDialog.h"
#include "screens/results-overview/ResultsOverviewModel.h"
#include "screens/results-overview/ResultsOverviewView.h"
#include "screens/results/ResultsScreen.h"

#include "kit/PrintHost.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include "data/SchoolStore.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

// Any shot that fails only clears ok, so one run still gives the other pictures, and the exit code
// is 1 at the end. Sign-in, the workspace and the results screen are different: nothing can be
// drawn without them, so main returns at once. The second loop must stay after the first, since
// the grading scale changed between them would alter the first pictures too.
int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    SignedInSandbox env;
    if (!shots.signIn(env, SandboxProcess::directorEmail()))
        return 1;
    ScreenRegistry registry;
    ResultsScreen::registerIn(registry);
    const auto shown = shots.showWorkspace(env, registry);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;

    bool ok = true;
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        // Both sizes are shot under the same base names, so this suffix is what keeps their files
        // apart.
        const QString suffix = Screenshots::pngSuffix(size);
        env.tabs->openTab(u"results"_s);
        auto *results = shownScreen<ResultsScreen>(&workspace, 0);
        if (!results)
            return 1;
        ResultsOverviewView *view = results->overview();
        // The rows must be loaded before groups().first() is taken further down, because first()
        // needs a list that is not empty.
        waitUntil([&] { return !view->isLoading() && view->model()->rowCount() > 0; }, 20000);
        // The call stands to the left of && so that it runs even when an earlier shot has failed.
        // With ok on the left, the first failure would skip the later pictures.
        ok = shots.shoot(&workspace, u"results-overview/results-overview"_s + suffix) && ok;
        view->generateButton()->click();
        QTest::qWait(1000);
        ok = shots.shoot(&workspace, u"results-overview/results-generate-dialog"_s + suffix) && ok;
        view->generateDialog()->close();
        view->classCardsButton()->click();
        ok = shots.shoot(&workspace, u"results-overview/results-class-chooser"_s + suffix) && ok;
        view->classChooser()->close();
        const ClassResultGroup group = view->model()->groups().first();
        view->openGroup(group.key);
        ok = shots.shoot(&workspace, u"results-overview/results-class-view"_s + suffix) && ok;
        const StudentResult first = group.results.first();
        view->openResult(first.resultId, first.reference);
        ok = shots.shoot(&workspace, u"results-overview/results-report-card"_s + suffix) && ok;
        // The PDF does not depend on the window size, so one pass writes it. mid(0, 3) gives at
        // most three results, or fewer in a smaller class.
        if (size.width() == 1280) {
            const QList<QWidget *> cards = view->cardsFor(group.results.mid(0, 3));
            ok = PrintHost::printToPdf(cards, shots.outputDir() + u"/results-overview/class-report-cards.pdf"_s) && ok;
            // The cards built for printing belong to the caller, so they are deleted here once the
            // PDF is written.
            qDeleteAll(cards);
        }
        view->closeCards();
        env.tabs->closeTab(u"results"_s);
    }

    // After the school changes its grading scale: the list and the cards say which results are graded
    // with the earlier one.
    const QString director = env.sandbox.signIn(SandboxProcess::directorEmail());
    QJsonArray bands = env.sandbox.get("/school-settings", director).payload()["gradeBands"].toArray();
    for (QJsonValueRef b : bands) {
        QJsonObject band = b.toObject();
        // The band that starts at 0 keeps its start, so low scores still fall into a band. One
        // starting at 40 would move to 45.
        if (band["minScore"].toDouble() > 0)
            band["minScore"] = band["minScore"].toDouble() + 5;
        // toObject() gave a copy; assigning through the reference puts the changed band back into
        // the array.
        b = band;
    }
    ok = env.sandbox.call("POST", "/school-settings", QJsonObject{{"gradeBands", bands}}, director).status == 200 && ok;
    // The store must hold the new scale before the screens open again, so this blocks until the
    // fetch is done.
    QCoro::waitFor(env.data->schoolStore()->fetchSettings());
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        const QString suffix = Screenshots::pngSuffix(size);
        env.tabs->openTab(u"results"_s);
        auto *results = shownScreen<ResultsScreen>(&workspace, 0);
        if (!results)
            return 1;
        ResultsOverviewView *view = results->overview();
        waitUntil([&] { return !view->isLoading() && !view->olderScaleNotice().isEmpty(); }, 20000);
        ok = shots.shoot(&workspace, u"results-overview/results-older-scale"_s + suffix) && ok;
        const StudentResult first = view->model()->groups().first().results.first();
        view->openResult(first.resultId, first.reference);
        ok = shots.shoot(&workspace, u"results-overview/results-report-card-older-scale"_s + suffix) && ok;
        view->closeCards();
        env.tabs->closeTab(u"results"_s);
    }
    return ok ? 0 : 1;
}
