// Renders the exam settings and grading sections, each alone in a plain 1024 x 640 window (and at
// 1280 x 840), signed in to the sandbox's demonstration school, into the directory given as the
// first argument: exam-*.png and grading-*.png.
#include "RecordingNotices.h"
#include "Screenshots.h"

#include "screens/exam-settings/ExamSettingsDialog.h"
#include "screens/exam-settings/ExamSettingsSection.h"
#include "screens/exam-settings/GradingSection.h"

#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {

// A plain window of the given size holding the section in a scroll area, as the settings screen would.
std::unique_ptr<QWidget> windowFor(QWidget *section, const QSize &size)
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("screenshotWindow"));
    window->resize(size);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(16, 16, 16, 16);
    auto *scroll = new QScrollArea(window.get());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(section);
    layout->addWidget(scroll);
    window->show();
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    shots.settleMs = 300;
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    RecordingNotices notices;
    bool ok = true;
    // 720 wide: what is left of a 1024 window beside the settings screen's section list.
    for (const QSize size : {kSmallWindow, kLargeWindow, QSize(720, 640)}) {
        const QString suffix = Screenshots::pngSuffix(size);
        {
            auto *section = new ExamSettingsSection(env.context(), notices);
            auto window = windowFor(section, size);
            QSignalSpy loaded(section, SIGNAL(loaded()));
            section->reload();
            loaded.wait(10000);
            ok &= shots.shoot(window.get(), QStringLiteral("exam-settings/exam-table") + suffix);
            QTest::mouseClick(section->createButton(), Qt::LeftButton);
            if (ExamSettingsDialog *d = section->dialog()) {
                QSignalSpy choices(d, SIGNAL(choicesLoaded()));
                choices.wait(10000);
            }
            ok &= shots.shoot(window.get(), QStringLiteral("exam-settings/exam-create") + suffix);
        }
        {
            auto *section = new GradingSection(env.context(), notices);
            auto window = windowFor(section, size);
            QSignalSpy loaded(section, SIGNAL(loaded(bool)));
            section->reload();
            loaded.wait(10000);
            ok &= shots.shoot(window.get(), QStringLiteral("exam-settings/grading") + suffix);
            QTest::mouseClick(section->editButton(), Qt::LeftButton);
            ok &= shots.shoot(window.get(), QStringLiteral("exam-settings/grading-editing") + suffix);
        }
    }
    return ok ? 0 : 1;
}
