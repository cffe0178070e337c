// Renders every section of the settings screen inside the workspace, signed in to the sandbox's
// demonstration school as its director, at 1280 x 840 and 1024 x 640, into the directory given as the
// first argument.
#include "Screenshots.h"

#include "screens/exam-settings/GradeScaleEditor.h"
#include "screens/exam-settings/GradingSection.h"
#include "screens/settings/AddBankDialog.h"
#include "screens/settings/BankDetailsSection.h"
#include "screens/settings/ProfileSection.h"
#include "screens/settings/SchoolInfoSection.h"
#include "screens/settings/SettingsNoticeArea.h"
#include "screens/settings/SettingsScreen.h"

#include "ScriptedHost.h"
#include "data/SessionStore.h"
#include "data/UpdateManager.h"
#include "kit/FileDialogs.h"
#include "kit/PageFrame.h"
#include "kit/RemoteImage.h"
#include "kit/RemoteImageLoader.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace korvex;
using namespace korvex::test;

namespace {

// A simple crest for the demonstration school: a blue shield with the school's initials.
QString writeCrest(const QString &dir)
{
    // Every shape below is placed in pixels of this 160 by 160 canvas, which is kept with an alpha
    // channel so the ground around the shield can be see-through.
    QImage image(160, 160, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so this fill has to come before painting or noise
    // could show around the shield.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shield;
    shield.moveTo(20, 16);
    shield.lineTo(140, 16);
    shield.lineTo(140, 84);
    // The two curves meet at (80, 150), the tip of the shield. The second ends at (20, 84), so
    // closing the subpath draws the left edge straight up to (20, 16).
    shield.quadTo(140, 130, 80, 150);
    shield.quadTo(20, 130, 20, 84);
    shield.closeSubpath();
    p.fillPath(shield, QColor(0x00, 0x12, 0xBF));
    p.setPen(QPen(QColor(0xF5, 0x9E, 0x0B), 6));
    p.drawPath(shield);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(20, 30, 120, 90), Qt::AlignCenter, QStringLiteral("SHA"));
    // Painting ends before the save, so the file is written from an image that no painter is still
    // working on.
    p.end();
    const QString path = dir + QStringLiteral("/sunrise-crest.png");
    // The path comes back when the PNG was written; a failed save gives a null string instead.
    return image.save(path, "PNG") ? path : QString();
}

} // namespace

// Fills the sandbox first and takes the pictures afterwards. Logo, portrait and bank account go in
// through the screen's own controls, each awaited before the next begins. The exit code is 1 when
// sign-in fails, when the workspace or the settings screen does not appear, or when a shot fails.
int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(KORVEX_VERSION));
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    // A release waiting, as a silent start-up check would have found it.
    ScriptedHost host;
    host.checkAnswer.update = UpdateHandle{
        QStringLiteral("1.2.0"),
        QStringLiteral("2026-12-18"),
        QStringLiteral("Report cards print a whole class in one go.\nSettlement accounts list the bank's code.\n"
                       "Faster start-up on older computers."),
        QStringLiteral(KORVEX_VERSION),
        QStringLiteral("https://example.invalid/korvex-1.2.0.tar.gz"),
        QStringLiteral("sig")};
    UpdateManager updates(&host, nullptr);
    // Awaited before the workspace is built, so the answer set above has already been taken in
    // when the updates section is first drawn.
    awaitTask(updates.checkForUpdates(true));

    ScreenRegistry registry;
    // Registration comes before showWorkspace, which takes the registry, so that the "settings"
    // tab opened later can lead to this screen.
    SettingsScreen::registerIn(registry);
    RemoteImageLoader images(env.dir.filePath(QStringLiteral("images")));
    ScreenContext context = env.context();
    // The context holds plain pointers to two locals. Both are declared ahead of `shown`, so they
    // are destroyed after it.
    context.images = &images;
    context.updates = &updates;
    const auto shown = shots.showWorkspace(env, context, registry);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;

    env.tabs->openTab(QStringLiteral("settings"));
    SettingsScreen *screen = nullptr;
    // The pointer is assigned inside the condition, so after the wait it is either the screen or
    // null, and null ends the run.
    waitUntil([&] { return (screen = workspace.findChild<SettingsScreen *>()) != nullptr; });
    if (!screen)
        return 1;
    // Give the school a logo and a settlement account through the screen itself.
    const QString crest = writeCrest(env.dir.path());
    // The hook answers in place of the open-file dialog, which would otherwise wait for a person.
    // The path is captured by value.
    fileDialogs::setOpenHook([crest](const fileDialogs::Request &) { return crest; });
    // A filled name field shows that the school's details have loaded; the logo is chosen after
    // that, not while they are still arriving.
    waitUntil([&] { return !screen->schoolInfo()->nameField()->text().isEmpty(); });
    screen->schoolInfo()->browseLogo();
    bool logoDone = false;
    // Connected before saveLogo is called, so the signal is caught even if it is emitted during
    // that call.
    QObject::connect(screen->schoolInfo(), &SchoolInfoSection::logoFinished, [&] { logoDone = true; });
    screen->schoolInfo()->saveLogo();
    waitUntil([&] { return logoDone; });
    // A finished save is not yet a drawn picture, so a second wait holds until the logo has
    // replaced its placeholder.
    waitUntil([&] { return !screen->schoolInfo()->logo()->showsPlaceholder(); });
    // And the director a picture: initials on a round tile.
    QImage portrait(160, 160, QImage::Format_ARGB32);
    portrait.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the portrait is saved below.
        QPainter p(&portrait);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x4D, 0x44, 0xB5));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(0, 0, 160, 160));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(60);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 160, 160), Qt::AlignCenter, QStringLiteral("AO"));
    }
    const QString portraitPath = env.dir.filePath(QStringLiteral("portrait.png"));
    portrait.save(portraitPath, "PNG");
    // Replaces the crest's hook, so changeAvatar is given the portrait and not the logo.
    fileDialogs::setOpenHook([portraitPath](const fileDialogs::Request &) { return portraitPath; });
    bool avatarDone = false;
    QObject::connect(screen->profile(), &ProfileSection::avatarFinished, [&] { avatarDone = true; });
    screen->profile()->changeAvatar();
    waitUntil([&] { return avatarDone; });
    waitUntil([&] { return !screen->profile()->avatar()->showsPlaceholder(); });
    BankDetailsSection *bank = screen->bankDetails();
    bank->openAddDialog();
    // The bank is picked by its visible text. findText gives -1 when no entry matches, which would
    // leave the box with nothing selected.
    bank->dialog()->bankChoice()->setCurrentIndex(
        bank->dialog()->bankChoice()->findText(QStringLiteral("Zenith Bank")));
    bank->dialog()->accountNumberField()->setText(QStringLiteral("1012345678"));
    bank->dialog()->accountNameField()->setText(QStringLiteral("SUNRISE HEIGHTS ACADEMY"));
    bool added = false;
    QObject::connect(bank, &BankDetailsSection::addFinished, [&] { added = true; });
    QTest::mouseClick(bank->dialog()->submitButton(), Qt::LeftButton);
    waitUntil([&] { return added; });
    screen->notices()->clear();

    bool ok = true;
    // The same screen serves both sizes, so each pass puts back what it changed: scroll position,
    // dialog, grade bands and notices.
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        const QString tag = Screenshots::pngSuffix(size);
        for (const QString &id : screen->sectionIds()) {
            screen->showSection(id);
            if (id == QStringLiteral("profile"))
                screen->notices()->showSuccess(QStringLiteral("Password updated successfully"));
            else if (id == QStringLiteral("school-info"))
                screen->notices()->showError(QStringLiteral("School name is required"));
            else
                screen->notices()->clear();
            // The call stands to the left of `&& ok`, so the shot is taken even after an earlier
            // one failed; the other order would skip it.
            ok = shots.shoot(&workspace, QStringLiteral("settings/settings-") + id + tag) && ok;
            // The lower half of the long sections.
            PageFrame *frame = screen->findChild<PageFrame *>();
            // A maximum of 0 means the section fits whole. One that fits at 840 high may still
            // scroll at 640, so the two sizes can yield different sets of "-lower" pictures.
            if (frame && frame->verticalScrollBar()->maximum() > 0) {
                frame->verticalScrollBar()->setValue(frame->verticalScrollBar()->maximum());
                ok = shots.shoot(&workspace, QStringLiteral("settings/settings-") + id + QStringLiteral("-lower") + tag) && ok;
                frame->verticalScrollBar()->setValue(0);
            }
        }
        screen->notices()->clear();
        screen->showSection(QStringLiteral("bank-details"));
        bank->openAddDialog();
        ok = shots.shoot(&workspace, QStringLiteral("settings/settings-bank-dialog") + tag) && ok;
        bank->dialog()->close();

        // A grade band typed from 150: kept as typed, refused with the field's sentence.
        screen->showSection(QStringLiteral("school-settings"));
        GradingSection *grading = screen->grading();
        QLineEdit *score = grading->scaleEditor()->rows().first().score;
        score->setFocus();
        // With the old score selected, the typed digits replace it instead of joining it.
        score->selectAll();
        QTest::keyClicks(score, QStringLiteral("150"));
        QTest::mouseClick(grading->saveScaleButton(), Qt::LeftButton);
        // The margins, 50 pixels across and 200 down, bring the field's surroundings into view
        // along with it.
        if (PageFrame *frame = screen->findChild<PageFrame *>())
            frame->ensureWidgetVisible(score, 50, 200);
        ok = shots.shoot(&workspace, QStringLiteral("exam-settings/settings-grading-refused") + tag) && ok;
        grading->scaleEditor()->setBands(standardGradeBands());
        screen->notices()->clear();
    }
    // A check that failed: it says so, in red, and offers to try again.
    host.checkAnswer.update.reset();
    host.checkAnswer.error = QStringLiteral("Could not download the update manifest");
    awaitTask(updates.checkForUpdates(false));
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        screen->showSection(QStringLiteral("updates"));
        ok = shots.shoot(&workspace, QStringLiteral("settings/settings-updates-check-failed") + Screenshots::pngSuffix(size)) && ok;
    }
    fileDialogs::setOpenHook({});
    return ok ? 0 : 1;
}
