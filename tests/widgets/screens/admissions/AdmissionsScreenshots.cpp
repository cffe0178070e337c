// Renders an applicant's dossier with its decision history inside the workspace, signed in to the
// sandbox's demonstration school as its admin officer, at 1280 x 840 and 1024 x 640: a declined
// applicant approved while the service is out of reach (the approval waits on this computer, no
// letter yet), and the same dossier once the service holds both decisions.
#include "Screenshots.h"

#include "data/MutationQueue.h"
#include "screens/admissions/AdmissionDialogs.h"
#include "screens/admissions/AdmissionsScreen.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    SignedInSandbox env;
    if (!shots.signIn(env, SandboxProcess::adminOfficerEmail()))
        return 1;
    ScreenRegistry registry;
    AdmissionsScreen::registerIn(registry);
    const auto shown = shots.showWorkspace(env, registry);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;

    bool ok = true;
    int declined = 0; // each size approves another declined applicant
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        const QString suffix = Screenshots::pngSuffix(size);
        env.tabs->openTab(u"admission"_s);
        auto *screen = shownScreen<AdmissionsScreen>(&workspace, 0);
        if (!screen)
            return 1;
        waitUntil([&] { return !screen->isLoadingCycles(); }, 20000);
        QString cycleId;
        for (const QJsonValue &c : screen->cycles())
            if (c["status"].toString() == u"open"_s)
                cycleId = c["_id"].toString();
        screen->viewApplicants(cycleId);
        waitUntil([&] { return !screen->isLoadingApplications() && !screen->applications().isEmpty(); }, 20000);
        QJsonObject applicant;
        int seen = 0;
        for (const QJsonValue &v : screen->applications())
            if (v["applicationStatus"].toString() == u"rejected"_s && seen++ == declined)
                applicant = v.toObject();
        ++declined;
        if (applicant.isEmpty())
            return 1;
        screen->openDossier(applicant);

        env.sandbox.down();
        QSignalSpy written(screen, &AdmissionsScreen::writeFinished);
        screen->dossier()->approveButton()->click();
        written.wait(15000);
        ok = shots.shoot(&workspace, u"admissions/admissions-dossier-approval-waiting"_s + suffix) && ok;

        env.sandbox.up();
        QCoro::waitFor(env.data->mutationQueue()->processQueue());
        waitUntil([&] { return screen->dossier()->letterButton()->isVisible(); }, 20000);
        ok = shots.shoot(&workspace, u"admissions/admissions-dossier-history"_s + suffix) && ok;
        screen->dossier()->close();
        env.tabs->closeTab(u"admission"_s);
    }
    return ok ? 0 : 1;
}
