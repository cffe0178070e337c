// Renders the register (online and offline), the summary with its chart and the timetable grid
// inside the workspace at 1024 x 640 and 1280 x 840, signed in to the sandbox's demonstration school,
// into the directory given as the first argument.
#include "ScreenSandbox.h"

#include "data/ApiClient.h"

#include "kit/ListStateStack.h"
#include "screens/admissions/AdmissionDialogs.h"
#include "screens/admissions/AdmissionsScreen.h"
#include "screens/attendance/AttendanceRegisterModel.h"
#include "screens/attendance/AttendanceRegisterView.h"
#include "screens/attendance/AttendanceScreen.h"
#include "screens/timetable/TimetableScreen.h"

#include "assets.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "shell/ScreenRegistry.h"
#include "shell/StatusBar.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;

namespace {
bool loaded(QWidget *root)
{
    for (ListStateStack *s : root->findChildren<ListStateStack *>()) {
        if (s->isVisible() && s->state() == ListStateStack::State::Loading)
            return false;
    }
    return true;
}

bool shoot(QWidget *window, const QString &path)
{
    waitUntil([&] { return loaded(window); }, 15000);
    QTest::qWait(500);
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

template <typename T> T *screenIn(QWidget *workspace)
{
    T *found = nullptr;
    waitUntil([&] { return (found = workspace->findChild<T *>()) != nullptr; }, 10000);
    return found;
}

bool shootSize(ScreenSandbox &env, ScreenRegistry &registry, const QSize &size, const QString &out)
{
    const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
    Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
    workspace.resize(size);
    workspace.show();
    if (!QTest::qWaitForWindowExposed(&workspace))
        return false;
    bool ok = true;

    env.tabs->openTab(QStringLiteral("attendance"));
    AttendanceScreen *attendance = screenIn<AttendanceScreen>(&workspace);
    if (!attendance || !waitUntil([&] { return attendance->armsLoaded(); }, 15000))
        return false;
    attendance->chooseArm(attendance->arms().first().toObject().value("_id").toString());
    waitUntil([&] { return !attendance->isRegisterLoading(); }, 15000);
    // Part of the register marked, as a teacher halfway down the list.
    auto *model = attendance->registerModel();
    for (int i = 0; i < model->rowCount() && i < 6; ++i)
        model->setMark(i, i == 2 ? QStringLiteral("absent") : i == 4 ? QStringLiteral("late") : QStringLiteral("present"));
    attendance->registerTable()->setCurrentIndex(model->index(6, 0));
    ok = shoot(&workspace, out + QStringLiteral("/attendance-register") + suffix) && ok;

    attendance->setView(AttendanceScreen::View::Summary);
    waitUntil([&] { return !attendance->isSummaryLoading(); }, 15000);
    ok = shoot(&workspace, out + QStringLiteral("/attendance-summary") + suffix) && ok;

    // Offline: yesterday's register built from the saved student list.
    attendance->setView(AttendanceScreen::View::Register);
    waitUntil([&] { return !attendance->isRegisterLoading(); }, 15000);
    env.sandbox.down();
    attendance->setRegisterDate(QDate::currentDate().addDays(-1));
    waitUntil([&] { return !attendance->isRegisterLoading(); }, 15000);
    ok = shoot(&workspace, out + QStringLiteral("/attendance-register-offline") + suffix) && ok;

    // Marked all present offline and saved, while the office took that register online with two
    // children absent and two excused: the replay holds it as a conflict in the pending panel.
    QTest::mouseClick(attendance->markAllButton(), Qt::LeftButton);
    {
        QSignalSpy saved(attendance, &AttendanceScreen::saveFinished);
        QTest::mouseClick(attendance->saveButton(), Qt::LeftButton);
        saved.wait(15000);
    }
    env.sandbox.up();
    QJsonArray office;
    for (int i = 0; i < model->rowCount(); ++i)
        office.append(QJsonObject{{"studentId", model->rows().at(i).studentId},
                                  {"status", i == 1 || i == 5   ? "absent"
                                             : i == 2 || i == 7 ? "excused"
                                                                : "present"}});
    const QString director = env.sandbox.signIn(SandboxProcess::directorEmail());
    env.sandbox.call("PUT", QStringLiteral("/attendance/register"),
                     QJsonObject{{"classId", attendance->chosenArm()},
                                 {"date", attendance->registerDate().toString(Qt::ISODate)},
                                 {"records", office}},
                     director);
    env.data->schoolStore()->setOfflineMode(false);
    QCoro::waitFor(env.data->mutationQueue()->processQueue());
    QTest::mouseClick(workspace.statusBar()->pendingButton(), Qt::LeftButton);
    ok = shoot(&workspace, out + QStringLiteral("/register-conflict-in-pending-panel") + suffix) && ok;
    QTest::mouseClick(workspace.statusBar()->pendingButton(), Qt::LeftButton);
    env.data->mutationQueue()->clearQueue();

    env.tabs->openTab(QStringLiteral("timetable"));
    TimetableScreen *timetable = screenIn<TimetableScreen>(&workspace);
    if (!timetable || !waitUntil([&] { return timetable->isReady() && !timetable->isLoading(); }, 15000))
        return false;
    ok = shoot(&workspace, out + QStringLiteral("/timetable") + suffix) && ok;

    env.tabs->openTab(QStringLiteral("admission"));
    AdmissionsScreen *admissions = screenIn<AdmissionsScreen>(&workspace);
    if (!admissions || !waitUntil([&] { return !admissions->isLoadingCycles(); }, 15000))
        return false;
    ok = shoot(&workspace, out + QStringLiteral("/admission-cycles") + suffix) && ok;
    for (const QJsonValue &v : admissions->cycles()) {
        if (v.toObject().value("status").toString() == QStringLiteral("open"))
            admissions->viewApplicants(v.toObject().value("_id").toString());
    }
    waitUntil([&] { return !admissions->isLoadingApplications(); }, 15000);
    ok = shoot(&workspace, out + QStringLiteral("/admission-applicants") + suffix) && ok;
    QJsonObject accepted;
    for (const QJsonValue &v : admissions->applications()) {
        if (v.toObject().value("applicationStatus").toString() == QStringLiteral("approved"))
            accepted = v.toObject();
    }
    admissions->openDossier(accepted);
    ok = shoot(&workspace, out + QStringLiteral("/admission-dossier") + suffix) && ok;
    admissions->dossier()->close();
    admissions->openLetter(accepted);
    ok = shoot(&workspace, out + QStringLiteral("/admission-letter") + suffix) && ok;
    ok = admissions->letter()->printToPdf(out + QStringLiteral("/admission-letter.pdf")) && ok;
    admissions->letter()->close();

    env.tabs->closeTab(QStringLiteral("admission"));
    env.tabs->closeTab(QStringLiteral("timetable"));
    env.tabs->closeTab(QStringLiteral("attendance"));
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();

    ScreenSandbox env;
    if (!env.start(SandboxProcess::adminOfficerEmail())) {
        std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
        return 1;
    }
    env.data->schoolStore()->setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("Second Term"));
    // The student list the sign-in prefetch keeps for offline use.
    RequestOptions options;
    options.params.append({QStringLiteral("limit"), 500});
    awaitTask(env.data->apiClient()->get(QStringLiteral("/student"), options));
    ScreenRegistry registry;
    AttendanceScreen::registerIn(registry);
    TimetableScreen::registerIn(registry);
    AdmissionsScreen::registerIn(registry);
    bool ok = shootSize(env, registry, QSize(1024, 640), out);
    ok = shootSize(env, registry, QSize(1280, 840), out) && ok;
    return ok ? 0 : 1;
}
