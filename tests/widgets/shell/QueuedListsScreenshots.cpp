// Renders, into the directory given as the first argument, the class arms, subjects, staff and
// branches screens at 1024 × 640 with a record added and one edited while the service is gone, each
// marked where it belongs (<screen>/queued-create-edit-1024x640.png; the edited campus further down
// in branches/queued-edit-1024x640.png), and a campus whose edit the service refused
// (branches/queued-refused-1024x640.png).
#include "SignedInSandbox.h"

#include "assets.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "kit/Card.h"
#include "kit/FormModal.h"
#include "kit/PageFrame.h"
#include "kit/QueuedInList.h"
#include "screens/branches/BranchCard.h"
#include "screens/branches/BranchDialog.h"
#include "screens/branches/BranchesScreen.h"
#include "screens/classes/AddClassArmDialog.h"
#include "screens/classes/ClassArmCard.h"
#include "screens/classes/ClassesScreen.h"
#include "screens/classes/EditClassArmDialog.h"
#include "screens/classes/SectionChoice.h"
#include "screens/staff/StaffCard.h"
#include "screens/staff/StaffMemberDialog.h"
#include "screens/staff/StaffScreen.h"
#include "screens/subjects/SubjectDialog.h"
#include "screens/subjects/SubjectTableModel.h"
#include "screens/subjects/SubjectsScreen.h"
#include "shell/ScreenRegistry.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace korvex;
using namespace korvex::test;

namespace {

// The picture names spell out 1024x640 as plain text, so a change here must be matched in each
// save call.
const QSize kSize(1024, 640);

// Grabs the widget as it stands after a short wait. The result tells whether the image reached the
// disk, and the callers carry it up to the exit code.
bool save(QWidget *widget, const QString &path)
{
    // qWait keeps the event loop running, so pending layouts, scrolling and repaints are done
    // before the grab.
    QTest::qWait(300);
    // Saving a pixmap does not create missing folders, so the screen's folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Replaces a field's text through key events, as a user would, so the field reports an edit.
// Setting the text from code would not emit textEdited.
void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    // With the whole text selected, one Backspace empties the field. The new text then starts from
    // nothing instead of being appended to the old name or number.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Waits until one more write is kept on this computer and its screen has closed the form.
bool queued(SignedInSandbox &env, qsizetype before)
{
    // The caller must read the queue size before it submits, otherwise the new write may already
    // be counted and the wait would run out. With one write kept, before is 1 and this waits for a
    // size of 2.
    const bool kept = waitUntil([&] { return env.data->mutationQueue()->mutations().size() > before; }, 15000);
    // This wait only lets the form leave the picture. The function's result rests on the queue
    // count alone.
    waitUntil([] {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *form = qobject_cast<FormModal *>(w); form && form->isOpen())
                return false;
        return true;
    });
    return kept;
}

// The page scrolled to where its cards or rows begin, under the header and filters.
void scrollToList(QWidget *screen, int below = 0)
{
    QTest::qWait(200); // cards laid out anew settle first
    auto *frame = screen->findChild<PageFrame *>();
    if (!frame || !frame->widget())
        return;
    // Takes the first visible card or table in the order of the widget tree. The ancestor test
    // leaves out those that are not part of the scrolled content.
    QWidget *list = nullptr;
    for (QWidget *w : screen->findChildren<QWidget *>())
        if (!list && (qobject_cast<Card *>(w) || qobject_cast<QTableView *>(w)) && w->isVisible() &&
            frame->widget()->isAncestorOf(w))
            list = w;
    if (!list)
        return;
    // Leaves 150 pixels of the page showing above the list. A list at y 400 scrolls to 250, or to
    // 510 when below is 260. One at y 100 gives -50, which the scroll bar holds at its minimum.
    frame->verticalScrollBar()->setValue(list->mapTo(frame->widget(), QPoint(0, 0)).y() - 150 + below);
}

// What differs between the screens that render draws. The callbacks take a plain QWidget and cast
// it statically to their own screen class, so a Shot must be passed to render with that same class
// as its template argument.
struct Shot {
    QString tab;
    int below; // for an edited card further down: how far past the top of the list it is
    // Polled until it returns true or 15 seconds pass, and called only once the screen exists.
    std::function<bool(QWidget *)> loaded;
    std::function<bool(SignedInSandbox &, QWidget *)> writes; // offline, a create and an edit
};

// Takes one screen through the whole round: open it while the service is up, wait for its records,
// stop the service, make the two writes, take the pictures, then put queue, service and tab back
// for the next screen.
template <typename Screen>
bool render(SignedInSandbox &env, ScreenRegistry &registry, const QString &folder, const Shot &shot, const QString &out)
{
    // Each call has its own window, so the findChild below can only meet the screen opened here.
    Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
    workspace.resize(kSize);
    workspace.show();
    if (!QTest::qWaitForWindowExposed(&workspace))
        return false;
    env.tabs->openTab(shot.tab);
    Screen *screen = nullptr;
    // The screen pointer is set inside the condition, and the null test comes first so that loaded
    // never receives a null screen.
    if (!waitUntil([&] { return (screen = workspace.findChild<Screen *>()) != nullptr && shot.loaded(screen); }, 15000))
        return false;
    env.settle();
    // The service goes down only after the records have loaded, because the edit needs an existing
    // record to work on.
    env.sandbox.down();
    const bool wrote = shot.writes(env, screen);
    if (!wrote)
        std::fprintf(stderr, "the writes on %s were not kept\n", qPrintable(shot.tab));
    scrollToList(screen);
    // When the writes were not kept no picture is saved, but the clean-up below still runs so the
    // next screen can be tried.
    bool ok = wrote && save(&workspace, out + u'/' + folder + "/queued-create-edit-1024x640.png");
    // Where the edited card sits below the new one, a second picture shows it.
    if (ok && shot.below > 0) {
        scrollToList(screen, shot.below);
        ok = save(&workspace, out + u'/' + folder + "/queued-edit-1024x640.png");
    }
    // The queue is emptied before the service comes back, so these writes are no longer there to
    // be sent and cannot change the records behind later pictures.
    env.data->mutationQueue()->clearQueue();
    env.sandbox.up();
    env.tabs->closeTab(shot.tab);
    return ok;
}

Shot classesShot()
{
    return {"classes", 0, [](QWidget *w) { return !static_cast<ClassesScreen *>(w)->isLoading(); },
            [](SignedInSandbox &env, QWidget *w) {
                auto *screen = static_cast<ClassesScreen *>(w);
                qsizetype before = env.data->mutationQueue()->mutations().size();
                QTest::mouseClick(screen->addButton(), Qt::LeftButton);
                AddClassArmDialog *add = screen->addDialog();
                // Nothing here picks a section. The form is filled in only once the dialog has one
                // chosen.
                waitUntil([&] { return add->sectionField()->chosen() != nullptr; });
                QTest::keyClicks(add->codeField(), "JSS 3");
                QTest::keyClicks(add->armField(), "Emerald");
                QTest::mouseClick(add->submitButton(), Qt::LeftButton);
                if (!queued(env, before))
                    return false;
                // Counted again, since the create has already raised the size and would satisfy
                // the next wait by itself.
                before = env.data->mutationQueue()->mutations().size();
                ClassArmCard *card = nullptr;
                // Keeps the first card that is not the arm just added, so that the picture shows a
                // queued create and a queued edit on two different cards.
                for (ClassArmCard *c : screen->cards())
                    if (!card && !queuedinlist::isQueuedCreate(c->arm()))
                        card = c;
                if (!card)
                    return false;
                QTest::mouseClick(card->editButton(), Qt::LeftButton);
                retype(screen->editDialog()->armField(), "Gold Stream");
                QTest::mouseClick(screen->editDialog()->submitButton(), Qt::LeftButton);
                return queued(env, before);
            }};
}

Shot subjectsShot()
{
    return {"subjects", 0, [](QWidget *w) { return !static_cast<SubjectsScreen *>(w)->isLoading(); },
            [](SignedInSandbox &env, QWidget *w) {
                auto *screen = static_cast<SubjectsScreen *>(w);
                qsizetype before = env.data->mutationQueue()->mutations().size();
                QTest::mouseClick(screen->addButton(), Qt::LeftButton);
                SubjectDialog *d = screen->subjectDialog();
                waitUntil([&] { return d->sectionChoice()->count() > 0; });
                QTest::keyClicks(d->titleField(), "Further Mathematics");
                QTest::keyClicks(d->codeField(), "FMTH");
                // Return in the code field submits the form here, while the edit below goes
                // through the button.
                QTest::keyClick(d->codeField(), Qt::Key_Return);
                if (!queued(env, before)) {
                    std::fprintf(stderr, "subject not added: %s\n", qPrintable(d->error()));
                    return false;
                }
                before = env.data->mutationQueue()->mutations().size();
                // Holds a copy of the first subject that is not a queued create, so nothing below
                // depends on the model's row staying in place.
                std::optional<Subject> subject;
                for (int row = 0; !subject && row < screen->subjectModel()->rowCount(); ++row)
                    if (!screen->subjectModel()->subjectAt(row)->queuedCreate)
                        subject = *screen->subjectModel()->subjectAt(row);
                if (!subject) {
                    std::fprintf(stderr, "no subject to edit\n");
                    return false;
                }
                // Opens the form from code, not by a click in the table. It is the same dialog as
                // for the create, so d stays in use.
                screen->openEdit(*subject);
                retype(d->codeField(), "MTH-J");
                QTest::mouseClick(d->submitButton(), Qt::LeftButton);
                if (!queued(env, before)) {
                    std::fprintf(stderr, "subject edit not kept (open %d): %s\n", int(d->isOpen()),
                                 qPrintable(d->error()));
                    return false;
                }
                return true;
            }};
}

Shot staffShot()
{
    // The tab is called "staffs" while the picture folder that main passes is "staff".
    return {"staffs", 0, [](QWidget *w) { return !static_cast<StaffScreen *>(w)->isLoading(); },
            [](SignedInSandbox &env, QWidget *w) {
                auto *screen = static_cast<StaffScreen *>(w);
                qsizetype before = env.data->mutationQueue()->mutations().size();
                QTest::mouseClick(screen->addButton(), Qt::LeftButton);
                StaffMemberDialog *d = screen->memberDialog();
                QTest::keyClicks(d->firstNameField(), "Chiamaka");
                QTest::keyClicks(d->surnameField(), "Obi");
                QTest::keyClicks(d->staffIdField(), "STF/214");
                QTest::keyClicks(d->emailField(), "chiamaka.obi@sunriseheights.example");
                QTest::keyClicks(d->phoneField(), "08031112222");
                QTest::mouseClick(d->submitButton(), Qt::LeftButton);
                if (!queued(env, before))
                    return false;
                before = env.data->mutationQueue()->mutations().size();
                StaffCard *card = nullptr;
                // Here the card is chosen by its edit button: cards that return none are passed
                // over, and the first that has one is edited.
                for (StaffCard *c : screen->cards())
                    if (!card && c->editButton())
                        card = c;
                if (!card)
                    return false;
                QTest::mouseClick(card->editButton(), Qt::LeftButton);
                retype(d->phoneField(), "08039990000");
                QTest::mouseClick(d->submitButton(), Qt::LeftButton);
                return queued(env, before);
            }};
}

// The first card that has a delete button and is not a queued create, or null when there is none.
BranchCard *firstSatellite(BranchesScreen *screen)
{
    for (BranchCard *c : screen->cards())
        if (c->deleteButton() && !c->branch().queuedCreate)
            return c;
    return nullptr;
}

// Shared by the offline shot and the refused one. It takes its own count of the queue, so a create
// kept earlier is not mistaken for this edit.
bool editBranch(SignedInSandbox &env, BranchesScreen *screen, const QString &name)
{
    const qsizetype before = env.data->mutationQueue()->mutations().size();
    BranchCard *card = firstSatellite(screen);
    if (!card)
        return false;
    QTest::mouseClick(card->editButton(), Qt::LeftButton);
    retype(screen->dialog()->nameField(), name);
    QTest::mouseClick(screen->dialog()->submitButton(), Qt::LeftButton);
    return queued(env, before);
}

Shot branchesShot()
{
    // The 260 is above zero, so render also saves queued-edit-1024x640.png, scrolled 260 pixels
    // further than the first picture. The screen counts as loaded once it shows at least one card.
    return {"branches", 260, [](QWidget *w) { return !static_cast<BranchesScreen *>(w)->cards().isEmpty(); },
            [](SignedInSandbox &env, QWidget *w) {
                auto *screen = static_cast<BranchesScreen *>(w);
                const qsizetype before = env.data->mutationQueue()->mutations().size();
                QTest::mouseClick(screen->addButton(), Qt::LeftButton);
                BranchDialog *d = screen->dialog();
                QTest::keyClicks(d->nameField(), "Sunrise Heights Lekki Phase 2");
                QTest::keyClicks(d->stateField(), "Lagos");
                QTest::keyClicks(d->addressField(), "Plot 15 Block B, Freedom Way");
                QTest::keyClicks(d->cityField(), "Lekki");
                QTest::mouseClick(d->submitButton(), Qt::LeftButton);
                // The edit starts only after the create has been kept and its form closed.
                return queued(env, before) && editBranch(env, screen, "Sunrise Heights Lekki Phase 1 Annex");
            }};
}

// An edit sent at replay and refused: the card keeps the service's campus and says why.
bool branchRefused(SignedInSandbox &env, ScreenRegistry &registry, const QString &out)
{
    Workspace workspace(env.context(), &registry, env.sandbox.apiBaseUrl());
    workspace.resize(kSize);
    workspace.show();
    if (!QTest::qWaitForWindowExposed(&workspace))
        return false;
    env.tabs->openTab("branches");
    BranchesScreen *screen = nullptr;
    if (!waitUntil([&] { return (screen = workspace.findChild<BranchesScreen *>()) && !screen->cards().isEmpty(); },
                   15000))
        return false;
    env.settle();
    // The id is kept instead of the card, so the campus can be found again if the list is rebuilt
    // after the edit.
    const QString id = firstSatellite(screen)->branch().id;
    env.sandbox.down();
    if (!editBranch(env, screen, "Sunrise Heights Lekki"))
        return false;
    // Unlike in render, the service returns while the edit is still queued, because the replay has
    // to reach it to be refused.
    env.sandbox.up();
    // The refusal is set up before the replay starts, so it is in place when the kept edit is
    // sent.
    env.sandbox.failNext("/branches/" + id, 1, 422,
                         QJsonObject{{"message", "Another campus of this school is already named "
                                                 "\"Sunrise Heights Lekki\""}});
    env.replayQueue();
    // Looks the campus up by id at each poll and waits until its mark begins with "Refused". While
    // no card has that id the wait goes on.
    waitUntil([&] {
        for (BranchCard *c : screen->cards())
            if (c->branch().id == id)
                return c->branch().waitingMark.startsWith("Refused");
        return false;
    });
    scrollToList(screen);
    const bool ok = save(&workspace, out + "/branches/queued-refused-1024x640.png");
    // Drops what is left in the queue before the tab closes.
    env.data->mutationQueue()->clearQueue();
    env.tabs->closeTab("branches");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Fonts and style sheet need the application object, and they are set before any window is
    // built so that each picture has them.
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    SignedInSandbox env;
    if (!env.start(SandboxProcess::directorEmail())) {
        std::fprintf(stderr, "the sandbox did not start or sign-in failed\n");
        return 1;
    }
    // The period and the school are put in the store before the first screen opens.
    env.data->schoolStore()->setAcademicPeriod(QStringLiteral("2025/2026"), QStringLiteral("Second Term"));
    env.data->schoolStore()->setSchool(env.sandbox.get("/schools/director/school", env.token()).payload());
    // Each Workspace gets a pointer to this registry, so it has to outlive them all.
    ScreenRegistry registry;
    ClassesScreen::registerIn(registry);
    SubjectsScreen::registerIn(registry);
    StaffScreen::registerIn(registry);
    BranchesScreen::registerIn(registry);
    bool ok = render<ClassesScreen>(env, registry, "classes", classesShot(), out);
    // render stands to the left of && so that it runs even after an earlier failure. One failed
    // screen still leaves ok false to the end, and the program then returns 1.
    ok = render<SubjectsScreen>(env, registry, "subjects", subjectsShot(), out) && ok;
    ok = render<StaffScreen>(env, registry, "staff", staffShot(), out) && ok;
    ok = render<BranchesScreen>(env, registry, "branches", branchesShot(), out) && ok;
    ok = branchRefused(env, registry, out) && ok;
    return ok ? 0 : 1;
}
