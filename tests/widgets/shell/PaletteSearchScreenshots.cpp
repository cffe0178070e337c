// Renders the command palette finding a student by the guardian's phone number while the service
// cannot be reached, at the two window sizes, against the seeded sandbox. Not a test; run with the
// output directory (docs/screenshots/shell).
#include "Screenshots.h"

#include "data/SchoolStore.h"
#include "shell/CommandPalette.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QLineEdit>
#include <QTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv, u"docs/screenshots"_s);
    shots.settleMs = 600;
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    ScreenRegistry registry;
    const ScreenContext context = env.context();
    Screenshots::syncDown(env); // the device's copy as after a sign-in
    const QJsonObject student =
        env.sandbox.get(u"/student?limit=20"_s, env.token()).object().value("students").toArray().at(7).toObject();
    const QString phone = student.value("nextOfKin").toObject().value("phoneNumber").toString();
    env.sandbox.down();
    env.data->schoolStore()->setOfflineMode(true);

    bool ok = !phone.isEmpty();
    for (const QSize size : {QSize(1024, 640), QSize(1280, 840)}) {
        const auto shown = shots.showWorkspace(env, context, registry, size);
        if (!shown)
            return 1;
        env.tabs->setCommandPaletteOpen(true);
        CommandPalette *palette = shown->palette();
        palette->searchField()->clear();
        QTest::keyClicks(palette->searchField(), phone);
        ok = shots.shoot(shown.get(), u"shell/palette-student-by-phone-offline"_s + Screenshots::pngSuffix(size)) && ok;
        env.tabs->setCommandPaletteOpen(false);
    }
    return ok ? 0 : 1;
}
