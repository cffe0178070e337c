// Renders every section of the settings screen inside the workspace, signed in to the sandbox's
// demonstration school as its director, at 1280 x 840 and 1024 x 640, into the directory given as the
// first argument.
#include "ScreenSandbox.h"

#include "screens/settings/AddBankDialog.h"
#include "screens/settings/BankDetailsSection.h"
#include "screens/settings/ProfileSection.h"
#include "screens/settings/SchoolInfoSection.h"
#include "screens/settings/SettingsNoticeArea.h"
#include "screens/settings/SettingsScreen.h"

#include "ScriptedHost.h"
#include "assets.h"
#include "data/SessionStore.h"
#include "data/UpdateManager.h"
#include "kit/FileDialogs.h"
#include "kit/PageFrame.h"
#include "kit/RemoteImage.h"
#include "kit/RemoteImageLoader.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;

namespace {

bool shoot(QWidget *window, const QString &path)
{
    QTest::qWait(500);
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// A simple crest for the demonstration school: a blue shield with the school's initials.
QString writeCrest(const QString &dir)
{
    QImage image(160, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shield;
    shield.moveTo(20, 16);
    shield.lineTo(140, 16);
    shield.lineTo(140, 84);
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
    p.end();
    const QString path = dir + QStringLiteral("/sunrise-crest.png");
    return image.save(path, "PNG") ? path : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(KORVEX_VERSION));
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    ScreenSandbox env;
    if (!env.start()) {
        std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
        return 1;
    }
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
    awaitTask(updates.checkForUpdates(true));

    ScreenRegistry registry;
    SettingsScreen::registerIn(registry);
    RemoteImageLoader images(env.dir.filePath(QStringLiteral("images")));
    ScreenContext context = env.context();
    context.images = &images;
    context.updates = &updates;
    Workspace workspace(context, &registry, env.sandbox.apiBaseUrl());
    workspace.show();
    if (!QTest::qWaitForWindowExposed(&workspace))
        return 1;

    env.tabs->openTab(QStringLiteral("settings"));
    SettingsScreen *screen = nullptr;
    waitUntil([&] { return (screen = workspace.findChild<SettingsScreen *>()) != nullptr; });
    if (!screen)
        return 1;
    // Give the school a logo and a settlement account through the screen itself.
    const QString crest = writeCrest(env.dir.path());
    fileDialogs::setOpenHook([crest](const fileDialogs::Request &) { return crest; });
    waitUntil([&] { return !screen->schoolInfo()->nameField()->text().isEmpty(); });
    screen->schoolInfo()->browseLogo();
    bool logoDone = false;
    QObject::connect(screen->schoolInfo(), &SchoolInfoSection::logoFinished, [&] { logoDone = true; });
    screen->schoolInfo()->saveLogo();
    waitUntil([&] { return logoDone; });
    waitUntil([&] { return !screen->schoolInfo()->logo()->showsPlaceholder(); });
    // And the director a picture: initials on a round tile.
    QImage portrait(160, 160, QImage::Format_ARGB32);
    portrait.fill(Qt::transparent);
    {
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
    fileDialogs::setOpenHook([portraitPath](const fileDialogs::Request &) { return portraitPath; });
    bool avatarDone = false;
    QObject::connect(screen->profile(), &ProfileSection::avatarFinished, [&] { avatarDone = true; });
    screen->profile()->changeAvatar();
    waitUntil([&] { return avatarDone; });
    waitUntil([&] { return !screen->profile()->avatar()->showsPlaceholder(); });
    BankDetailsSection *bank = screen->bankDetails();
    bank->openAddDialog();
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
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        const QString tag = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        for (const QString &id : screen->sectionIds()) {
            screen->showSection(id);
            if (id == QStringLiteral("profile"))
                screen->notices()->showSuccess(QStringLiteral("Password updated successfully"));
            else if (id == QStringLiteral("school-info"))
                screen->notices()->showError(QStringLiteral("School name is required"));
            else
                screen->notices()->clear();
            ok = shoot(&workspace, out + QStringLiteral("/settings-") + id + tag) && ok;
            // The lower half of the long sections.
            PageFrame *frame = screen->findChild<PageFrame *>();
            if (frame && frame->verticalScrollBar()->maximum() > 0) {
                frame->verticalScrollBar()->setValue(frame->verticalScrollBar()->maximum());
                ok = shoot(&workspace, out + QStringLiteral("/settings-") + id + QStringLiteral("-lower") + tag) && ok;
                frame->verticalScrollBar()->setValue(0);
            }
        }
        screen->notices()->clear();
        screen->showSection(QStringLiteral("bank-details"));
        bank->openAddDialog();
        ok = shoot(&workspace, out + QStringLiteral("/settings-bank-dialog") + tag) && ok;
        bank->dialog()->close();
    }
    // A check that failed: it says so, in red, and offers to try again.
    host.checkAnswer.update.reset();
    host.checkAnswer.error = QStringLiteral("Could not download the update manifest");
    awaitTask(updates.checkForUpdates(false));
    for (const QSize size : {QSize(1280, 840), QSize(1024, 640)}) {
        workspace.resize(size);
        screen->showSection(QStringLiteral("updates"));
        ok = shoot(
                 &workspace,
                 out +
                     QStringLiteral("/settings-updates-check-failed-%1x%2.png").arg(size.width()).arg(size.height())) &&
             ok;
    }
    fileDialogs::setOpenHook({});
    return ok ? 0 : 1;
}
