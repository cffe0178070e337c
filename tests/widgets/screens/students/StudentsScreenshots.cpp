// Renders the student directory inside the workspace at 1280 x 840, signed in to the sandbox's
// demonstration school, into the directory given as the first argument: the directory online, with
// cached records, the enrolment form, the credentials handed out, and a bulk-admission preview with
// one unmatched class.
#include "Screenshots.h"

#include "screens/academic-common/StudentFields.h"
#include "screens/students/BulkAdmissionDialog.h"
#include "screens/students/EnrolStudentDialog.h"
#include "screens/students/StudentsScreen.h"

#include "data/SchoolStore.h"
#include "kit/CredentialsDialog.h"
#include "kit/Workbook.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Asks for the students tab, then polls for up to 15 seconds until the screen exists, has stopped
// loading and has a non-empty list of arms. The pointer stays null if no such screen turns up
// under the workspace, so callers test it.
StudentsScreen *openDirectory(SignedInSandbox &env, QWidget *workspace)
{
    env.tabs->openTab(u"students"_s);
    StudentsScreen *screen = nullptr;
    waitUntil(
        [&] {
            // Looked up afresh on each poll, because findChild gives null until the screen has
            // been created.
            screen = workspace->findChild<StudentsScreen *>();
            return screen && !screen->isLoading() && !screen->arms().isEmpty();
        },
        15000);
    return screen;
}

EnrolForm sampleForm(const QJsonObject &arm)
{
    EnrolForm f;
    f.firstName = u"Chiamaka"_s;
    f.lastName = u"Okonkwo"_s;
    f.middleName = u"Adaora"_s;
    f.gender = u"female"_s;
    // The form is really submitted, so the number is taken from the clock to differ between runs.
    // It is the last four digits of the millisecond time, zero-padded: a remainder of 57 gives
    // SHA/2026/0057. The values come round again every ten seconds.
    f.registrationNumber = u"SHA/2026/%1"_s.arg(QDateTime::currentMSecsSinceEpoch() % 10000, 4, 10, QChar(u'0'));
    f.classId = arm.value(u"_id"_s).toString();
    f.address = u"14 Isaac John Street, GRA"_s;
    f.city = u"Ikeja"_s;
    f.state = u"Lagos"_s;
    f.guardianName = u"Mrs Ifeoma Okonkwo"_s;
    f.guardianPhone = u"0803 412 7788"_s;
    f.relationship = u"Mother"_s;
    f.guardianEmail = u"ifeoma.okonkwo@example.com"_s;
    return f;
}

// The keys are the column headings of the sheet. Only the names, registration number and class
// vary; the guardian takes the surname, so Garba gives "Mr Garba".
OrderedRecord sheetRow(const QString &first, const QString &last, const QString &reg, const QString &cls)
{
    return {{u"First Name"_s, first},
            {u"Last Name"_s, last},
            {u"Gender"_s, u"Male"_s},
            {u"Registration Number"_s, reg},
            {u"Class"_s, cls},
            {u"Guardian Name"_s, u"Mr "_s + last},
            {u"Guardian Phone"_s, u"0805 000 1122"_s},
            {u"Relationship"_s, u"Father"_s},
            {u"Address"_s, u"7 Adeniyi Jones Avenue"_s},
            {u"City"_s, u"Ikeja"_s},
            {u"State"_s, u"Lagos"_s}};
}

} // namespace

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    env.useCurrentPeriod();
    ScreenRegistry registry;
    StudentsScreen::registerIn(registry);
    const auto shown = shots.showWorkspace(env, registry, kLargeWindow);
    if (!shown)
        return 1;
    // Borrowed from shown, which has to stay in scope for as long as this reference is used.
    Workspace &workspace = *shown;

    bool ok = true;
    StudentsScreen *screen = openDirectory(env, &workspace);
    if (!screen)
        return 1;
    // The call to shoot stands left of &&, so later pictures are still taken after one fails,
    // while a single failure keeps ok false to the end.
    ok = shots.shoot(&workspace, u"students/students.png"_s) && ok;

    // The enrolment form, filled in.
    screen->openEnrol();
    // Index 9 needs at least ten arms. Past the end, QJsonArray gives an undefined value, which
    // becomes an empty object and leaves classId empty.
    screen->enrolDialog()->setForm(sampleForm(screen->arms().at(9).toObject()));
    ok = shots.shoot(&workspace, u"students/students-enrol.png"_s) && ok;

    // Sent: the temporary sign-in details are handed out once.
    screen->enrolDialog()->submit();
    waitUntil([&] { return screen->credentialsDialog()->isOpen(); }, 15000);
    ok = shots.shoot(&workspace, u"students/students-credentials.png"_s) && ok;
    screen->credentialsDialog()->close();

    // A sheet of four, one of whose classes the school does not have.
    QTemporaryDir dir;
    const QString sheet = dir.filePath(u"admissions.xlsx"_s);
    const QJsonArray arms = screen->arms();
    // Lower-cased, so the sheet's class text differs in case from the school's own label and the
    // preview has to match it regardless.
    auto label = [&](int i) { return studentfields::armLabel(arms.at(i).toObject()).toLower(); };
    writeWorkbook({sheetRow(u"Tobi"_s, u"Adebayo"_s, u"SHA/2026/1101"_s, label(8)),
                   sheetRow(u"Usman"_s, u"Garba"_s, u"SHA/2026/1102"_s, label(9)),
                   sheetRow(u"Kelechi"_s, u"Nnaji"_s, u"SHA/2026/1103"_s, u"JSS 4B"_s),
                   sheetRow(u"Damilola"_s, u"Afolabi"_s, u"SHA/2026/1104"_s, label(10))},
                  u"Sheet1"_s, sheet);
    screen->openBulkUpload();
    // Runs the event loop until the coroutine has finished reading, so the picture isn't taken of
    // a half-read sheet.
    QCoro::waitFor(screen->bulkDialog()->readFile(sheet));
    ok = shots.shoot(&workspace, u"students/bulk-admission-preview.png"_s) && ok;
    screen->bulkDialog()->close();

    // The service goes away; the directory opened again shows what this computer kept.
    env.sandbox.down();
    env.tabs->openTab(u"dashboard"_s);
    QTest::qWait(300);
    screen = openDirectory(env, &workspace);
    // The null test comes first because openDirectory may have found no screen.
    waitUntil([&] { return screen && screen->showsCachedData(); }, 15000);
    ok = shots.shoot(&workspace, u"students/students-cached.png"_s) && ok;
    env.sandbox.up();
    return ok ? 0 : 1;
}
