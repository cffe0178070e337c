// Renders the register (online and offline), the summary with its chart and the timetable grid
// inside the workspace at 1024 x 640 and 1280 x 840, signed in to the sandbox's demonstration school,
// into the directory given as the first argument.
#include "Screenshots.h"

#include "data/ApiClient.h"

#include "screens/admissions/AdmissionDialogs.h"
#include "screens/admissions/AdmissionsScreen.h"
#include "screens/attendance/AttendanceRegisterModel.h"
#include "screens/attendance/AttendanceRegisterView.h"
#include "screens/attendance/AttendanceScreen.h"
#include "screens/timetable/TimetableScreen.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "shell/ScreenRegistry.h"
#include "shell/StatusBar.h"
#include "shell/Workspace.h"

#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace korvex;
using namespace korvex::test;

namespace {
// Takes one workspace of the given size through all the shots, in an order the steps depend on,
// since the sandbox, the tabs and the write queue in env are shared by both sizes. A screen that
// doesn't appear or load within 15 seconds ends the run with false. A failed shot only turns ok to
// false, and the remaining shots are still taken.
bool shootSize(Screenshots &shots, SignedInSandbox &env, ScreenRegistry &registry, const QSize &size)
{
    const QString suffix = Screenshots::pngSuffix(size);
    const auto shown = shots.showWorkspace(env, registry, size);
    if (!shown)
        return false;
    Workspace &workspace = *shown;
    bool ok = true;

    env.tabs->openTab(QStringLiteral("attendance"));
    AttendanceScreen *attendance = shownScreen<AttendanceScreen>(&workspace);
    // The null test stands first, so the lambda runs only when there is a screen to ask.
    if (!attendance || !waitUntil([&] { return attendance->armsLoaded(); }, 15000))
        return false;
    attendance->chooseArm(attendance->arms().first().toObject().value("_id").toString());
    waitUntil([&] { return !attendance->isRegisterLoading(); }, 15000);
    // Part of the register marked, as a teacher halfway down the list.
    auto *model = attendance->registerModel();
    // Rows 0 to 5 become present, present, absent, present, late, present. A shorter list stops
    // the loop at its last row. Row 6, made current next, is then the first one this loop left
    // alone.
    for (int i = 0; i < model->rowCount() && i < 6; ++i)
        model->setMark(i, i == 2 ? QStringLiteral("absent") : i == 4 ? QStringLiteral("late") : QStringLiteral("present"));
    attendance->registerTable()->setCurrentIndex(model->index(6, 0));
    // The call stands to the left of &&, so the shot is taken even when ok is already false, and
    // the earlier failure is still kept.
    ok = shots.shoot(&workspace, QStringLiteral("attendance/attendance-register") + suffix) && ok;

    // From the keyboard: the first student, five Tabs down and "p": the page follows the student.
    attendance->registerTable()->setFocus();
    // The current row was 6 for the first shot. It has to go back to 0 for five Tabs to be counted
    // from the first student.
    attendance->registerTable()->setCurrentIndex(model->index(0, 0));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(attendance->registerTable(), Qt::Key_Tab);
    QTest::keyClick(attendance->registerTable(), Qt::Key_P);
    ok = shots.shoot(&workspace, QStringLiteral("attendance/attendance-register-keyboard") + suffix) && ok;

    // Saved: the notice in its kind, brought into view above the register.
    QTest::mouseClick(attendance->markAllButton(), Qt::LeftButton);
    // The spy is set up before the click, so a save that finishes during the click is counted too.
    // The wait looks at the count, not at a new signal.
    QSignalSpy saved(attendance, &AttendanceScreen::saveFinished);
    QTest::mouseClick(attendance->saveButton(), Qt::LeftButton);
    waitUntil([&] { return saved.count() > 0; }, 15000);
    QCoreApplication::processEvents(); // the notice is brought into view once the save has told its outcome
    ok = shots.shoot(&workspace, QStringLiteral("attendance/attendance-saved-notice") + suffix) && ok;

    attendance->setView(AttendanceScreen::View::Summary);
    waitUntil([&] { return !attendance->isSummaryLoading(); }, 15000);
    ok = shots.shoot(&workspace, QStringLiteral("attendance/attendance-summary") + suffix) && ok;

    // Offline: yesterday's register built from the saved student list.
    attendance->setView(AttendanceScreen::View::Register);
    // The register is left to settle while the sandbox still answers, so that the next load waited
    // for is the one made without it.
    waitUntil([&] { return !attendance->isRegisterLoading(); }, 15000);
    env.sandbox.down();
    attendance->setRegisterDate(QDate::currentDate().addDays(-1));
    waitUntil([&] { return !attendance->isRegisterLoading(); }, 15000);
    ok = shots.shoot(&workspace, QStringLiteral("attendance/attendance-register-offline") + suffix) && ok;

    // Marked all present offline and saved, while the office took that register online with two
    // children absent and two excused: the replay holds it as a conflict in the pending panel.
    QTest::mouseClick(attendance->markAllButton(), Qt::LeftButton);
    {
        // The braces let this spy reuse the name saved and keep it to the offline save.
        QSignalSpy saved(attendance, &AttendanceScreen::saveFinished);
        QTest::mouseClick(attendance->saveButton(), Qt::LeftButton);
        saved.wait(15000);
    }
    // Both the director's sign-in and the PUT below need the sandbox to answer again.
    env.sandbox.up();
    QJsonArray office;
    // The student ids come from the same model that was just saved, so both versions cover the
    // same children. Against the all-present copy in the queue, rows 1 and 5 differ as absent and
    // rows 2 and 7 as excused. A list of fewer than eight rows gives fewer differences.
    for (int i = 0; i < model->rowCount(); ++i)
        office.append(QJsonObject{{"studentId", model->rows().at(i).studentId},
                                  {"status", i == 1 || i == 5   ? "absent"
                                             : i == 2 || i == 7 ? "excused"
                                                                : "present"}});
    const QString director = env.sandbox.signIn(SandboxProcess::directorEmail());
    // The office's version has to be stored before the queue is replayed, or the replay would have
    // nothing to conflict with. It goes through the sandbox with the director's sign-in, not
    // through the app's own queue.
    env.sandbox.call("PUT", QStringLiteral("/attendance/register"),
                     QJsonObject{{"classId", attendance->chosenArm()},
                                 {"date", attendance->registerDate().toString(Qt::ISODate)},
                                 {"records", office}},
                     director);
    env.data->schoolStore()->setOfflineMode(false);
    // Blocks until the replay has ended while events still run, so the panel is opened on its
    // outcome.
    QCoro::waitFor(env.data->mutationQueue()->processQueue());
    QTest::mouseClick(workspace.statusBar()->pendingButton(), Qt::LeftButton);
    ok = shots.shoot(&workspace, QStringLiteral("attendance/register-conflict-in-pending-panel") + suffix) && ok;
    QTest::mouseClick(workspace.statusBar()->pendingButton(), Qt::LeftButton);
    // The held register would otherwise stay in the queue for the later shots and for the second
    // window size.
    env.data->mutationQueue()->clearQueue();

    env.tabs->openTab(QStringLiteral("timetable"));
    TimetableScreen *timetable = shownScreen<TimetableScreen>(&workspace);
    if (!timetable || !waitUntil([&] { return timetable->isReady() && !timetable->isLoading(); }, 15000))
        return false;
    ok = shots.shoot(&workspace, QStringLiteral("timetable/timetable") + suffix) && ok;

    env.tabs->openTab(QStringLiteral("admission"));
    AdmissionsScreen *admissions = shownScreen<AdmissionsScreen>(&workspace);
    if (!admissions || !waitUntil([&] { return !admissions->isLoadingCycles(); }, 15000))
        return false;
    ok = shots.shoot(&workspace, QStringLiteral("admissions/admission-cycles") + suffix) && ok;
    // The loop has no break: with two open cycles viewApplicants is called for both, in list
    // order.
    for (const QJsonValue &v : admissions->cycles()) {
        if (v.toObject().value("status").toString() == QStringLiteral("open"))
            admissions->viewApplicants(v.toObject().value("_id").toString());
    }
    waitUntil([&] { return !admissions->isLoadingApplications(); }, 15000);
    ok = shots.shoot(&workspace, QStringLiteral("admissions/admission-applicants") + suffix) && ok;
    QJsonObject accepted;
    // The last approved application wins, as each match overwrites the one before. The dossier and
    // the letter then both show this same applicant.
    for (const QJsonValue &v : admissions->applications()) {
        if (v.toObject().value("applicationStatus").toString() == QStringLiteral("approved"))
            accepted = v.toObject();
    }
    admissions->openDossier(accepted);
    ok = shots.shoot(&workspace, QStringLiteral("admissions/admission-dossier") + suffix) && ok;
    admissions->dossier()->close();
    admissions->openLetter(accepted);
    ok = shots.shoot(&workspace, QStringLiteral("admissions/admission-letter") + suffix) && ok;
    // Printed while the letter is still open, and a failed print counts against the result just
    // like a failed shot.
    ok = admissions->letter()->printToPdf(shots.outputDir() + QStringLiteral("/admissions/admission-letter.pdf")) && ok;
    admissions->letter()->close();

    // The next size works with the same env.tabs, so the tabs opened here are closed for it to
    // open them afresh.
    env.tabs->closeTab(QStringLiteral("admission"));
    env.tabs->closeTab(QStringLiteral("timetable"));
    env.tabs->closeTab(QStringLiteral("attendance"));
    return ok;
}
} // namespace

// The exit code is 0 only when the sign-in worked and both sizes returned true.
int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    shots.waitForLists = true;
    SignedInSandbox env;
    if (!shots.signIn(env, SandboxProcess::adminOfficerEmail()))
        return 1;
    env.useCurrentPeriod();
    // The student list the sign-in prefetch keeps for offline use.
    RequestOptions options;
    options.params.append({QStringLiteral("limit"), 500});
    // Must be done before shootSize takes the sandbox down, as the offline register is built from
    // this list.
    awaitTask(env.data->apiClient()->get(QStringLiteral("/student"), options));
    ScreenRegistry registry;
    AttendanceScreen::registerIn(registry);
    TimetableScreen::registerIn(registry);
    AdmissionsScreen::registerIn(registry);
    bool ok = shootSize(shots, env, registry, kSmallWindow);
    // The large size runs even if the small one failed, because shootSize is called before ok is
    // looked at.
    ok = shootSize(shots, env, registry, kLargeWindow) && ok;
    return ok ? 0 : 1;
}
