// Renders "Leave without saving?" over a score sheet with a typed mark, at 1024 x 640 and 1280 x 840,
// against the seeded sandbox. Not a test; run with the output directory (docs/screenshots).
#include "Screenshots.h"

#include "screens/results/ResultsScreen.h"
#include "screens/results/ScoreSheetModel.h"
#include "screens/results/ScoreSheetView.h"
#include "screens/results/ScoreTableView.h"

#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "shell/ContentRouter.h"
#include "shell/LeaveQuestion.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

// The exit code is 0 only when each step held at both sizes. Most failures are folded into ok and
// the run goes on, so the second picture is still attempted; a missing workspace or score sheet
// ends it at once.
int main(int argc, char **argv)
{
    Screenshots shots(argc, argv, u"docs/screenshots"_s);
    shots.settleMs = 600; // layouts settle
    SignedInSandbox env;
    if (!shots.signIn(env, SandboxProcess::teacherEmail()))
        return 1;
    // This token serves the direct requests below, which read the teacher's classes and the
    // current term straight from the sandbox.
    const QString token = env.sandbox.signIn(SandboxProcess::teacherEmail());
    const QString teacherId = env.data->sessionStore()->state().user->value("_id").toString();
    QString allocation, title;
    for (const QJsonValue &g :
         env.sandbox.get("/subject-class/get?limit=200&teacher=" + teacherId, token).object().value("data").toArray())
        for (const QJsonValue &c : g.toObject().value("classes").toArray())
            if (allocation.isEmpty()) {
                // The loops run to the end, but the isEmpty() test keeps the first class with an
                // id, so the id and the title come from the same entry.
                allocation = c.toObject().value("_id").toString();
                title = c.toObject().value("subject").toObject().value("subjectName").toString() + u" Sheet"_s;
            }
    const QJsonObject period = env.sandbox.get(u"/staff/last-term-session"_s, token).payload().toObject();
    env.data->schoolStore()->setAcademicPeriod(period.value("session").toString(), period.value("term").toString());
    env.data->schoolStore()->setNoOfCa(3);

    ScreenRegistry registry;
    ResultsScreen::registerIn(registry);
    const auto shown = shots.showWorkspace(env, registry, kSmallWindow);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;
    bool ok = true;
    for (const QSize size : {kSmallWindow, kLargeWindow}) {
        workspace.resize(size);
        env.tabs->openTab(u"results"_s, {title, QJsonObject{{"subjectClassId", allocation}}});
        auto *screen = qobject_cast<ResultsScreen *>(workspace.router()->currentWidget());
        ScoreSheetView *sheet = screen ? screen->scoreSheet() : nullptr;
        // "&& ok" stands last here and below, so that the wait, the check or the shot is carried
        // out even after an earlier failure.
        ok = sheet && waitUntil([&] { return !sheet->isLoading() && sheet->model()->rowCount() > 0; }) && ok;
        if (!sheet)
            return 1;
        QTest::mouseClick(sheet->tableButton(), Qt::LeftButton);
        const QModelIndex index = sheet->model()->index(0, sheet->model()->viewColumnOf(ScoreSheetModel::Ca1));
        sheet->table()->setCurrentIndex(index);
        sheet->table()->setFocus();
        sheet->table()->edit(index);
        // edit() opens an editor that takes the focus. If none did, nothing is typed and the
        // unsaved-changes check below turns the result to failure.
        if (auto *line = qobject_cast<QLineEdit *>(workspace.focusWidget())) {
            line->selectAll();
            QTest::keyClicks(line, u"17"_s);
            // Tab leaves the editor, so the 17 is handed over as a change to the sheet before
            // Ctrl+W is pressed.
            QTest::keyClick(line, Qt::Key_Tab);
        }
        ok = sheet->hasUnsavedChanges() && ok;
        QTest::keyClick(&workspace, Qt::Key_W, Qt::ControlModifier);
        ok = workspace.leaveQuestion()->isOpen() && ok;
        ok = shots.shoot(&workspace, u"shell/leave-question-"_s + Screenshots::sizeTag(size) + u".png"_s) && ok;
        // Leaving closes the tab and drops the mark, so the next size starts from a newly opened
        // sheet.
        QTest::mouseClick(workspace.leaveQuestion()->leaveButton(), Qt::LeftButton);
        ok = !env.tabs->tab(u"results"_s) && ok;
    }
    env.settle();
    return ok ? 0 : 1;
}
