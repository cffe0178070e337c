// Renders, into the directory given as the first argument, the student directory of a school of about
// 2,300 students inside the workspace (at 1280 x 840 and 1024 x 640), the status badges after a search,
// and a session form with its dates typed in.
#include "Screenshots.h"

#include "screens/academic-common/StudentFields.h"
#include "screens/academic-setup/AcademicSetupScreen.h"
#include "screens/academic-setup/AddSessionDialog.h"
#include "screens/students/StudentsScreen.h"

#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/DateField.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"
#include "shell/Workspace.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    SignedInSandbox env;
    if (!shots.signIn(env))
        return 1;
    // 2,000 admissions on top of the demonstration school.
    const QJsonArray arms = studentfields::flattenClassGroups(env.sandbox.get(u"/class?limit=200"_s, env.token()).json);
    const QStringList first{u"Chinedu"_s, u"Aisha"_s, u"Tunde"_s, u"Ngozi"_s, u"Emeka"_s, u"Funmilayo"_s,
                            u"Ibrahim"_s, u"Adaeze"_s, u"Segun"_s, u"Zainab"_s, u"Obinna"_s};
    const QStringList last{u"Okafor"_s, u"Bello"_s, u"Adeyemi"_s, u"Eze"_s,    u"Ogunleye"_s,
                           u"Musa"_s,   u"Nwosu"_s, u"Lawal"_s,   u"Ibekwe"_s, u"Danjuma"_s};
    QJsonArray rows;
    for (int i = 0; i < 2000; ++i) {
        const QJsonObject arm = arms.at(i % arms.size()).toObject();
        rows.append(QJsonObject{{"firstName", first.at(i % first.size())},
                                {"lastName", last.at((i / first.size()) % last.size())},
                                {"gender", i % 2 ? "female" : "male"},
                                {"registrationNumber", u"SHA/2026/%1"_s.arg(5000 + i)},
                                {"classId", arm.value("_id")},
                                {"classCode", arm.value("code")},
                                {"sectionName", arm.value("section").toObject().value("name")},
                                {"address", "3 Obafemi Awolowo Way"},
                                {"city", "Ikeja"},
                                {"state", "Lagos"},
                                {"nextOfKinFullname", u"Mrs "_s + last.at(i % last.size())},
                                {"nextOfKinPhoneNumber", u"0803%1"_s.arg(1100000 + i)},
                                {"nextOfKinRelationship", "Mother"}});
    }
    if (env.sandbox.call("POST", u"/student/bulk-create"_s, rows, env.token(), {}, 120000).status != 201) {
        std::fprintf(stderr, "the admissions were refused\n");
        return 1;
    }
    // Among the first Danjumas the directory lists: one who left and one who graduated, so a search for
    // the name shows every badge on the rows it reuses.
    const QJsonArray danjumas =
        env.sandbox.get(u"/student?limit=20&search=danjuma"_s, env.token()).json.toObject().value("students").toArray();
    if (danjumas.size() >= 5) {
        env.sandbox.call(
            "PATCH", u"/student/deactivate/%1?status=inactive"_s.arg(danjumas.at(1).toObject().value("_id").toString()),
            QJsonObject(), env.token());
        env.sandbox.call("POST", u"/student/graduate"_s,
                         QJsonObject{{"studentIds", QJsonArray{danjumas.at(3).toObject().value("_id")}}}, env.token());
    }

    env.useCurrentPeriod();
    ScreenRegistry registry;
    StudentsScreen::registerIn(registry);
    AcademicSetupScreen::registerIn(registry);
    const auto shown = shots.showWorkspace(env, registry, kLargeWindow);
    if (!shown)
        return 1;
    Workspace &workspace = *shown;

    bool ok = true;
    env.tabs->openTab(u"students"_s);
    StudentsScreen *screen = nullptr;
    waitUntil(
        [&] {
            screen = workspace.findChild<StudentsScreen *>();
            return screen && !screen->isLoading() && !screen->arms().isEmpty();
        },
        60000);
    if (!screen)
        return 1;
    std::printf("directory holds %lld students\n", qlonglong(screen->students().size()));
    ok = shots.shoot(&workspace, u"students/directory-2300.png"_s) && ok;
    workspace.resize(1024, 640);
    ok = shots.shoot(&workspace, u"students/directory-2300-1024x640.png"_s) && ok;
    workspace.resize(1280, 840);

    // Typed the way the office searches: the badges of the rows the search brought up.
    screen->searchField()->setFocus();
    QTest::keyClicks(screen->searchField(), u"danjuma"_s);
    ok = shots.shoot(&workspace, u"students/badges-after-search.png"_s) && ok;

    // A session with its dates typed into the empty fields.
    env.tabs->openTab(u"session"_s);
    AcademicSetupScreen *setup = nullptr;
    waitUntil([&] { return (setup = workspace.findChild<AcademicSetupScreen *>()) && !setup->sessions().isEmpty(); },
              15000);
    if (!setup)
        return 1;
    setup->openCreateDialog();
    AddSessionDialog *dialog = setup->sessionDialog();
    QTest::keyClicks(dialog->titleField(), u"2026/2027"_s);
    dialog->startField()->setFocus();
    QTest::keyClicks(dialog->startField(), u"2026-09-14"_s);
    dialog->endField()->setFocus();
    QTest::keyClicks(dialog->endField(), u"2027-07-23"_s);
    dialog->titleField()->setFocus();
    ok = shots.shoot(&workspace, u"students/typed-date.png"_s) && ok;
    // The calendar of the end date, opened on its day.
    dialog->endField()->openCalendar();
    QTest::qWait(300);
    const QPixmap withCalendar = workspace.grab();
    QPixmap calendar = dialog->endField()->calendar()->window()->grab();
    QPixmap combined = withCalendar;
    {
        QPainter p(&combined);
        p.drawPixmap(dialog->endField()->mapTo(&workspace, QPoint(0, dialog->endField()->height())), calendar);
    }
    const bool saved = shots.save(combined, u"students/typed-date-calendar.png"_s);
    return ok && saved ? 0 : 1;
}
