// Renders the subjects and score-sheet views inside the workspace, signed in to the sandbox's
// demonstration school as its administrative officer, at 1024 x 640 and 1280 x 840, into the
// directory given as the first argument.
#include "Screenshots.h"

#include "screens/results/ResultsScreen.h"
#include "screens/results/ScoreEditDialog.h"
#include "screens/results/ScoreImportDialog.h"
#include "screens/results/ScoreSheetCard.h"
#include "screens/results/ScoreSheetModel.h"
#include "screens/results/ScoreSheetView.h"
#include "screens/results/ScoreTableView.h"
#include "screens/subjects/AllocationDialog.h"
#include "screens/subjects/SubjectsScreen.h"

#include "data/SchoolStore.h"
#include "kit/FileDialogs.h"
#include "kit/Workbook.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    SignedInSandbox env;
    if (!shots.signIn(env, SandboxProcess::adminOfficerEmail()))
        return 1;
    env.useCurrentPeriod();
    env.data->schoolStore()->setNoOfCa(3);
    // What the sign-in pass keeps for offline use: a sheet never opened is built from it.
    awaitDone(env.sync->prefetchLists(u"admin-officer"_s));
    ScreenRegistry registry;
    SubjectsScreen::registerIn(registry);
    ResultsScreen::registerIn(registry);
    const auto shown = shots.showWorkspace(env, registry);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;

    bool ok = true;
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        const QString suffix = Screenshots::pngSuffix(size);
        env.tabs->openTab(u"subjects"_s);
        // The tab was closed at the end of the last size: its screen is built anew, and may take a moment.
        SubjectsScreen *subjects = shownScreen<SubjectsScreen>(&workspace);
        if (!subjects)
            return 1;
        waitUntil([&] { return subjects && !subjects->isLoading() && !subjects->arms().isEmpty(); }, 15000);
        ok = shots.shoot(&workspace, u"subjects/subjects-curriculum"_s + suffix) && ok;
        subjects->setView(SubjectsScreen::View::Allocations);
        ok = shots.shoot(&workspace, u"subjects/subjects-allocations"_s + suffix) && ok;
        subjects->openAssign();
        ok = shots.shoot(&workspace, u"subjects/subjects-assign-dialog"_s + suffix) && ok;
        subjects->allocationDialog()->close();

        const SubjectClass first = subjects->allocations().first();
        const QString never = subjects->allocations().last().id; // opened only offline, further down
        subjects->openScoreSheet(first);
        ResultsScreen *results = shownScreen<ResultsScreen>(&workspace);
        ScoreSheetView *sheet = results ? results->scoreSheet() : nullptr;
        if (!sheet)
            return 1;
        waitUntil([&] { return !sheet->isLoading(); }, 15000);
        ok = shots.shoot(&workspace, u"results/score-sheet-cards"_s + suffix) && ok;
        sheet->setView(ScoreSheetView::View::Table);
        ok = shots.shoot(&workspace, u"results/score-sheet-table"_s + suffix) && ok;
        {
            // A refused mark typed over the first student's CA 1 (shown refused, counted in nothing),
            // beside students with no marks yet (blank, no total or grade); then the mark put back.
            ScoreTableView *table = sheet->table();
            const QModelIndex ca1 = sheet->model()->index(0, sheet->model()->viewColumnOf(ScoreSheetModel::Ca1));
            const QVariant before = ca1.data(Qt::EditRole);
            table->setFocus();
            table->setCurrentIndex(ca1);
            // The first digit opens the cell's editor, which takes the rest.
            const auto target = [&] {
                QWidget *editor = table->indexWidget(ca1);
                return editor ? editor : static_cast<QWidget *>(table);
            };
            for (const QChar c : u"618"_s)
                QTest::keyClicks(target(), QString(c));
            QTest::keyClick(target(), Qt::Key_Tab);
            if (auto *page = sheet->findChild<QScrollArea *>(); page && page->widget())
                page->verticalScrollBar()->setValue(table->mapTo(page->widget(), QPoint(0, 0)).y() - 8);
            ok = shots.shoot(&workspace, u"results/score-sheet-refused-and-blank"_s + suffix) && ok;
            sheet->model()->setData(ca1, before, Qt::EditRole);
            if (auto *page = sheet->findChild<QScrollArea *>())
                page->verticalScrollBar()->setValue(0);
        }
        sheet->setView(ScoreSheetView::View::Cards);
        QTest::mouseClick(sheet->cards().first()->editButton(), Qt::LeftButton);
        ok = shots.shoot(&workspace, u"results/score-sheet-edit-dialog"_s + suffix) && ok;
        sheet->editDialog()->close();

        // An import with rows that match no student and cells that hold no mark.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"marks.xlsx"_s);
        const auto rows = sheet->model()->rows();
        writeWorkbook({{{"Reg No", rows.at(0).regNumber}, {"1st CA Test", 15}, {"Exam", 48}},
                       {{"Reg No", rows.at(1).regNumber}, {"1st CA Test", 12}, {"Exam", "ABS"}},
                       {{"Reg No", rows.at(2).regNumber}, {"1st CA Test", "-"}, {"Exam", 41}},
                       {{"Reg No", rows.at(3).regNumber}, {"2nd CA Test", "n/a"}, {"Exam", 39}},
                       {{"Reg No", 20250101}, {"Exam", 40}},
                       {{"Reg No", "SHA/2025/9999"}, {"Exam", 40}},
                       {{"Reg No", "SHA-OLD-0042"}, {"Exam", 35}}},
                      u"Score Sheet"_s, path);
        fileDialogs::setOpenHook([path](const fileDialogs::Request &) { return path; });
        sheet->openImport();
        ok = shots.shoot(&workspace, u"results/score-sheet-import-dialog"_s + suffix) && ok;
        QSignalSpy applied(sheet, &ScoreSheetView::importApplied);
        QTest::mouseClick(sheet->importDialog()->browseArea(), Qt::LeftButton);
        applied.wait(10000);
        ok = shots.shoot(&workspace, u"results/score-sheet-import-result"_s + suffix) && ok;
        // Saved from the foot of the table: the outcome shows under the page, where the user is.
        sheet->setView(ScoreSheetView::View::Table);
        if (auto *page = sheet->findChild<QScrollArea *>())
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        QSignalSpy saved(sheet, &ScoreSheetView::saveFinished);
        sheet->save();
        saved.wait(15000);
        ok = shots.shoot(&workspace, u"results/score-sheet-saved-in-view"_s + suffix) && ok;

        // Offline, a sheet never opened on this computer: built from the saved allocation and students.
        env.sandbox.down();
        env.tabs->closeTab(u"results"_s);
        env.tabs->openTab(u"results"_s, {u"Sheet"_s, QJsonObject{{u"subjectClassId"_s, never}}});
        results = shownScreen<ResultsScreen>(&workspace);
        sheet = results ? results->scoreSheet() : nullptr;
        if (!sheet)
            return 1;
        waitUntil([&] { return !sheet->isLoading() && sheet->subjectClassId() == never; }, 15000);
        if (auto *page = sheet->findChild<QScrollArea *>())
            page->verticalScrollBar()->setValue(0);
        ok = shots.shoot(&workspace, u"results/score-sheet-built-offline"_s + suffix) && ok;
        env.sandbox.up();
        env.tabs->closeTab(u"results"_s);
        env.tabs->closeTab(u"subjects"_s);
    }
    return ok ? 0 : 1;
}
