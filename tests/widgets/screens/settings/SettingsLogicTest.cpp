// The fixed tables of the settings screen, who is offered which section, the notice area's schedule
// and the password checks, on real widgets without a service.
#include "screens/settings/AddBankDialog.h"
#include "screens/settings/NigerianBanks.h"
#include "screens/settings/NigerianStates.h"
#include "screens/settings/PasswordField.h"
#include "screens/settings/ProfileSection.h"
#include "screens/settings/SettingsNoticeArea.h"
#include "screens/settings/SettingsScreen.h"
#include "screens/settings/SettingsSupport.h"
#include "screens/settings/UpdatesSection.h"

#include "ScriptedHost.h"
#include "data/UpdateManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

// Checks the settings screen's fixed tables and role rules by calling them directly, and its
// widgets by simulated keys and clicks. Qt Test runs each private slot as a test; a slot whose
// name ends in _data fills a table first, and the slot of the same name then runs once per row,
// fetching its columns by name. The update tests share one chain: a ScriptedHost is given its
// answers, an UpdateManager turns them into state, and the section's labels and buttons are
// compared with that state. There the host is declared before the manager and the manager before
// the screen, so that destruction runs in the opposite order and nothing outlives what it points
// to.
class SettingsLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statesInOrderWithTheirAreaCounts()
    {
        // The order here is the table's own and not alphabetical (Ogun follows Anambra, Abia comes
        // last). States are compared position by position below, so moving an entry in the table
        // fails the test even when its areas are unchanged.
        const QList<QPair<QString, int>> expected = {{u"Adamawa"_s, 21},
                                                     {u"Akwa Ibom"_s, 31},
                                                     {u"Anambra"_s, 21},
                                                     {u"Ogun"_s, 20},
                                                     {u"Ondo"_s, 18},
                                                     {u"Rivers"_s, 23},
                                                     {u"Bauchi"_s, 20},
                                                     {u"Benue"_s, 23},
                                                     {u"Borno"_s, 27},
                                                     {u"Bayelsa"_s, 8},
                                                     {u"Cross River"_s, 18},
                                                     {u"Delta"_s, 25},
                                                     {u"Ebonyi"_s, 13},
                                                     {u"Edo"_s, 18},
                                                     {u"Ekiti"_s, 16},
                                                     {u"Enugu"_s, 17},
                                                     {u"Federal Capital Territory"_s, 6},
                                                     {u"Gombe"_s, 11},
                                                     {u"Jigawa"_s, 27},
                                                     {u"Oyo"_s, 33},
                                                     {u"Imo"_s, 27},
                                                     {u"Kaduna"_s, 23},
                                                     {u"Kebbi"_s, 21},
                                                     {u"Kano"_s, 44},
                                                     {u"Kogi"_s, 21},
                                                     {u"Osun"_s, 30},
                                                     {u"Sokoto"_s, 23},
                                                     {u"Plateau"_s, 17},
                                                     {u"Taraba"_s, 16},
                                                     {u"Yobe"_s, 17},
                                                     {u"Zamfara"_s, 14},
                                                     {u"Lagos"_s, 20},
                                                     {u"Katsina"_s, 34},
                                                     {u"Kwara"_s, 16},
                                                     {u"Nasarawa"_s, 13},
                                                     {u"Niger"_s, 25},
                                                     {u"Abia"_s, 17}};
        // Must come before the loop: a failed QCOMPARE returns from the test, so past this line
        // at(i) is in range for both lists.
        QCOMPARE(nigerianStates().size(), expected.size());
        int total = 0;
        for (int i = 0; i < expected.size(); ++i) {
            const NigerianState &state = nigerianStates().at(i);
            QCOMPARE(state.name, expected.at(i).first);
            // Written as QVERIFY2 so that a failure names the state; a plain comparison would
            // print only two numbers.
            QVERIFY2(state.areas.size() == expected.at(i).second, qPrintable(state.name));
            // No area is listed twice within its state, and none is blank.
            QCOMPARE(QSet<QString>(state.areas.begin(), state.areas.end()).size(), state.areas.size());
            // Two conditions, since each catches a different slip: an entry of spaces only fails
            // the first, while an entry such as " Epe" is not blank but differs from its trimmed
            // form and fails the second.
            for (const QString &area : state.areas)
                QVERIFY2(!area.trimmed().isEmpty() && area == area.trimmed(), qPrintable(state.name));
            total += int(state.areas.size());
        }
        // The 37 counts listed above add up to 774. The loop has already matched each state to its
        // count, so this guards the expected list itself: changing a state's areas and its count
        // together still fails here.
        QCOMPARE(total, 774);
    }

    // Each row pairs a state with an area name that must appear in exactly this spelling, either
    // with a slash or with the state's name added to a name that recurs elsewhere.
    void areaNamingRules_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("area");
        QTest::newRow("joint area with a slash") << u"Ogun"_s << u"Ado-Odo/Ota"_s;
        QTest::newRow("Rivers joint area") << u"Rivers"_s << u"Obio/Akpor"_s;
        QTest::newRow("Surulere of Lagos") << u"Lagos"_s << u"Surulere Lagos State"_s;
        QTest::newRow("Surulere of Oyo") << u"Oyo"_s << u"Surulere Oyo State"_s;
        QTest::newRow("Ekiti of Kwara") << u"Kwara"_s << u"Ekiti Kwara State"_s;
    }
    void areaNamingRules()
    {
        QFETCH(QString, state);
        QFETCH(QString, area);
        // The lookup goes through areasOf, while the loop after it reads the table directly, so
        // both ways of reaching the areas are covered.
        QVERIFY(areasOf(state).contains(area));
        // The bare recurring names are not used anywhere, so each area name says its state.
        for (const NigerianState &s : nigerianStates()) {
            // QStringList::contains compares whole entries, so "Surulere Lagos State" does not
            // count as "Surulere". The bare "Ekiti" is refused for Kwara alone, as the condition
            // below shows.
            QVERIFY(!s.areas.contains(u"Surulere"_s));
            if (s.name == u"Kwara"_s)
                QVERIFY(!s.areas.contains(u"Ekiti"_s));
        }
    }

    void lagosListsItsTwentyAreasInOrder()
    {
        // Order matters in the comparisons below. The list is nearly but not quite alphabetical:
        // Badagry stands before Apapa, and Mushin before Lagos Mainland.
        const QStringList lagos = {u"Agege"_s,       u"Ajeromi-Ifelodun"_s,
                                   u"Alimosho"_s,    u"Amuwo-Odofin"_s,
                                   u"Badagry"_s,     u"Apapa"_s,
                                   u"Epe"_s,         u"Eti Osa"_s,
                                   u"Ibeju-Lekki"_s, u"Ifako-Ijaiye"_s,
                                   u"Ikeja"_s,       u"Ikorodu"_s,
                                   u"Kosofe"_s,      u"Lagos Island"_s,
                                   u"Mushin"_s,      u"Lagos Mainland"_s,
                                   u"Ojo"_s,         u"Oshodi-Isolo"_s,
                                   u"Shomolu"_s,     u"Surulere Lagos State"_s};
        QCOMPARE(areasOf(u"Lagos"_s), lagos);
        // Upper and lower case must give the same list as "Lagos", so the state's name is matched
        // without regard to case.
        QCOMPARE(areasOf(u"LAGOS"_s), lagos);
        QCOMPARE(areasOf(u"lagos"_s), lagos);
        // An unknown or empty state gives an empty list, so a caller can ask before any state has
        // been chosen.
        QVERIFY(areasOf(u"Atlantis"_s).isEmpty());
        QVERIFY(areasOf(QString()).isEmpty());
    }

    void banksCarryDistinctCodes()
    {
        // A lower bound and not an exact count, so banks can be added without touching this test.
        QVERIFY(nigerianBanks().size() >= 20);
        // The first entry matters beyond this test: bankDialogChecks submits without choosing a
        // bank and expects this name and code in the body.
        QCOMPARE(nigerianBanks().first().name, u"First Bank of Nigeria"_s);
        QCOMPARE(nigerianBanks().first().code, u"011"_s);
        QSet<QString> codes, names;
        for (const NigerianBank &bank : nigerianBanks()) {
            // Codes are text, not numbers: "011" would lose its leading zero as an integer. Each
            // needs at least three characters, all of them digits.
            QVERIFY2(!bank.code.isEmpty() && bank.code.size() >= 3, qPrintable(bank.name));
            for (const QChar c : bank.code)
                QVERIFY(c.isDigit());
            codes.insert(bank.code);
            names.insert(bank.name);
        }
        // A set drops repeats, so its size equals the table's only when no two banks share a code;
        // the next line does the same for names.
        QCOMPARE(codes.size(), nigerianBanks().size());
        QCOMPARE(names.size(), nigerianBanks().size());
        QCOMPARE(bankByCode(u"058"_s)->name, u"Guaranty Trust Bank"_s);
        QCOMPARE(bankByCode(u"057"_s)->name, u"Zenith Bank"_s);
        // A code that is not in the table gives a result that tests as false, so callers have to
        // check it before using the bank.
        QVERIFY(!bankByCode(u"999"_s));
    }

    // The user is given as JSON text, which lets a row state the type of a value as well as the
    // value: the flag as true or as "true", or no user at all. The expected sections are in
    // display order.
    void sectionsByRole_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("sections");
        const QStringList all = {u"profile"_s,         u"school-info"_s,  u"exam-settings"_s,
                                 u"school-settings"_s, u"bank-details"_s, u"updates"_s};
        // The heads of school get everything in the full list except bank-details, which in these
        // rows goes only to a director or a universal director.
        const QStringList heads = {u"profile"_s, u"school-info"_s, u"exam-settings"_s, u"school-settings"_s,
                                   u"updates"_s};
        QTest::newRow("director") << uR"({"staffType":"director"})"_s << all;
        QTest::newRow("universal director who is a teacher")
            << uR"({"staffType":"teacher","isUniversalDirector":true})"_s << all;
        QTest::newRow("principal") << uR"({"staffType":"principal"})"_s << heads;
        QTest::newRow("head-master in capitals") << uR"({"staffType":"HEAD-MASTER"})"_s << heads;
        QTest::newRow("head-mistress") << uR"({"staffType":"head-mistress"})"_s << heads;
        QTest::newRow("exam-officer") << uR"({"staffType":"exam-officer"})"_s
                                      << QStringList{u"profile"_s, u"exam-settings"_s, u"updates"_s};
        QTest::newRow("teacher") << uR"({"staffType":"teacher"})"_s << QStringList{u"profile"_s, u"updates"_s};
        QTest::newRow("admin-officer") << uR"({"staffType":"admin-officer"})"_s
                                       << QStringList{u"profile"_s, u"updates"_s};
        // The role alone decides: a teacher whose permissions name "director" and "exam-officer"
        // still gets just the two sections a plain teacher gets.
        QTest::newRow("permissions do not open sections")
            << uR"({"staffType":"teacher","permissions":["director","exam-officer"]})"_s
            << QStringList{u"profile"_s, u"updates"_s};
        // The flag counts only as a JSON boolean. Reading it loosely, so that the text "true"
        // passed, would open all six sections to this teacher.
        QTest::newRow("universal flag as text does not count")
            << uR"({"staffType":"teacher","isUniversalDirector":"true"})"_s << QStringList{u"profile"_s, u"updates"_s};
        QTest::newRow("no user") << u"null"_s << QStringList{u"profile"_s, u"updates"_s};
    }
    void sectionsByRole()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, sections);
        // The text "null" does not parse to an object, so the "no user" row hands sectionsFor a
        // null value below instead of an empty object.
        const QJsonDocument doc = QJsonDocument::fromJson(user.toUtf8());
        QStringList ids;
        for (const settings::Section &s :
             settings::sectionsFor(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue()))
            ids.append(s.id);
        // Lists are compared, not sets, so a section in the wrong place fails just as a missing
        // one does.
        QCOMPARE(ids, sections);
    }

    // A newer notice replaces the text but not the older schedule: shown two seconds after the first,
    // the second goes when the first's time is up.
    void noticeScheduleKeepsTheOlderOne()
    {
        SettingsNoticeArea area;
        area.show();
        area.showSuccess(u"Password updated successfully"_s);
        QCOMPARE(area.kind(), SettingsNoticeArea::Kind::Success);
        QVERIFY(area.isVisible());
        area.showError(u"Failed to update logo"_s);
        QCOMPARE(area.kind(), SettingsNoticeArea::Kind::Error);
        QCOMPARE(area.text(), u"Failed to update logo"_s);
        // Each notice starts its own timer and the second does not cancel the first, hence two
        // pending clears, oldest first.
        const QList<QTimer *> clears = area.pendingClears();
        QCOMPARE(clears.size(), 2);
        for (QTimer *t : clears) {
            QCOMPARE(t->interval(), SettingsNoticeArea::kShownMs);
            QVERIFY(t->isSingleShot());
        }
        // The first notice's schedule ends first and takes the second notice with it.
        QVERIFY(clears.first()->remainingTime() <= clears.last()->remainingTime());
        // The signal is invoked by name so that the test need not wait out kShownMs. It stands for
        // the first notice's time running out while the error, shown later, is on display.
        QMetaObject::invokeMethod(clears.first(), "timeout");
        QCOMPARE(area.kind(), SettingsNoticeArea::Kind::None);
        QVERIFY(area.text().isEmpty());
        QVERIFY(!area.isVisible());
        // A third notice is then shown in full until its own time.
        area.showSuccess(u"Exam settings deleted"_s);
        QCOMPARE(area.text(), u"Exam settings deleted"_s);
        // Two again: the first clear has been used up, the second notice's is still waiting, and
        // the third notice has added its own.
        QCOMPARE(area.pendingClears().size(), 2);
    }

    // A QLabel left on its automatic format would render text that looks like markup. With the
    // plain format, a message holding tags is shown letter for letter and text() gives it back
    // unchanged.
    void noticeTextIsPlain()
    {
        SettingsNoticeArea area;
        area.showError(u"<b>bold</b> <img src=x>"_s);
        auto *label = area.findChild<QLabel *>(u"settingsNoticeText"_s);
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(area.text(), u"<b>bold</b> <img src=x>"_s);
    }

    // Each row breaks one rule or several, and names the one message expected and the object name
    // of the field that must receive the focus.
    void passwordChecksTyped_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no current password") << QString() << u"abcdef"_s << u"abcdef"_s
                                             << u"Please enter your current password"_s << u"currentPassword"_s;
        // Both the current and the new password are missing and the confirmation differs, yet only
        // the first problem is reported. This fixes the order of the checks: current password,
        // then length, then match.
        QTest::newRow("everything empty stops at the first")
            << QString() << QString() << u"x"_s << u"Please enter your current password"_s << u"currentPassword"_s;
        QTest::newRow("five characters") << u"old-pass"_s << u"abcde"_s << u"abcde"_s
                                         << u"New password must be at least 6 characters"_s << u"newPassword"_s;
        // The two entries differ only in the case of the last letter, so the match has to be
        // case-sensitive.
        QTest::newRow("confirmation differs")
            << u"old-pass"_s << u"abcdef"_s << u"abcdeF"_s << u"New passwords do not match"_s << u"confirmPassword"_s;
    }
    void passwordChecksTyped()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        SettingsNoticeArea notices;
        // The context is empty, so these rows can pass only if the refusal comes before the
        // section needs any of its services. The window owns the section as its parent.
        auto *profile = new ProfileSection(ScreenContext(), notices, &window);
        layout->addWidget(profile);
        window.show();
        // Focus is checked at the end, and it can only be given once the window is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClicks(profile->currentPassword()->edit(), current);
        QTest::keyClicks(profile->newPassword()->edit(), next);
        QTest::keyClicks(profile->confirmPassword()->edit(), confirm);
        // Return in the last field submits the form, so no button has to be found and clicked.
        QTest::keyClick(profile->confirmPassword()->edit(), Qt::Key_Return);
        QCOMPARE(notices.kind(), SettingsNoticeArea::Kind::Error);
        QCOMPARE(notices.text(), message);
        // The focus may arrive a moment later, through the event loop. Waiting until some widget
        // has it also keeps the next line from reading a null pointer.
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        // Nothing typed is lost by a refusal.
        QCOMPARE(profile->newPassword()->text(), next);
    }

    // An empty install text means that the install button must be hidden. The dot is expected only
    // while a release is found and not yet being fetched: it is off again in the downloading and
    // downloaded rows.
    void updatesSectionFollowsTheManager_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("install");
        QTest::addColumn<bool>("dot");
        QTest::newRow("before any check") << u"idle"_s << u"Not Checked Yet"_s << QString() << QString() << false;
        QTest::newRow("update found") << u"available"_s << u"Update Available"_s
                                      << u"Version 1.2.0 is ready to download"_s << u"Download & Install Now"_s << true;
        QTest::newRow("nothing newer") << u"none"_s << u"Up to Date"_s
                                       << u"You are running the newest release of Korvex Desktop. No updates needed."_s
                                       << QString() << false;
        QTest::newRow("check failed") << u"error"_s << u"Check Failed"_s << u"Manifest unreachable"_s << QString()
                                      << false;
        QTest::newRow("downloading") << u"downloading"_s << u"Downloading..."_s
                                     << u"Downloading update package... 40%"_s << QString() << false;
        QTest::newRow("downloaded") << u"downloaded"_s << u"Ready to Relaunch"_s
                                    << u"Update downloaded successfully! Click relaunch to apply."_s
                                    << u"Relaunch & Apply"_s << false;
    }
    // What failed is named: a check (even after an earlier one found a release), or the install.
    void aFailureSaysWhatFailed_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("status");
        QTest::newRow("check fails after a release was found")
            << u"recheck"_s << u"Check Failed"_s << u"Could not download the update manifest"_s;
        QTest::newRow("check fails with an empty reason")
            << u"silent-reason"_s << u"Check Failed"_s << u"Could not connect to update servers."_s;
        QTest::newRow("install fails") << u"install"_s << u"Update Failed"_s << u"Disk full"_s;
    }
    // Takes one failure through the real buttons. A release is found first where the scenario
    // needs one, then a check or an install is made to fail, and the pill and status must name the
    // step that failed.
    void aFailureSaysWhatFailed()
    {
        QFETCH(QString, scenario);
        test::ScriptedHost host;
        UpdateManager updates(&host, nullptr);
        ScreenContext context;
        context.updates = &updates;
        SettingsScreen screen(context);
        screen.resize(1024, 640);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        UpdatesSection *section = screen.updates();
        // The "recheck" and "install" rows must start from a found release, to show that a later
        // failure replaces the "Update Available" display. The "silent-reason" row fails on its
        // very first check.
        if (scenario != u"silent-reason"_s) {
            host.checkAnswer.update = test::release();
            QTest::mouseClick(section->checkButton(), Qt::LeftButton);
            QTRY_COMPARE(updates.state().status, UpdateManager::Status::Available);
        }
        if (scenario == u"install"_s) {
            host.installError = u"Disk full"_s;
            QTest::mouseClick(section->installButton(), Qt::LeftButton);
        } else {
            // The earlier release is removed from the host's answer so that the second check
            // brings an error alone. For "silent-reason" the error is a single space, which has to
            // count as no reason and give way to the general message.
            host.checkAnswer.update.reset();
            host.checkAnswer.error = scenario == u"recheck"_s ? u"Could not download the update manifest"_s : u" "_s;
            QTest::mouseClick(section->checkButton(), Qt::LeftButton);
        }
        QTRY_COMPARE(updates.state().status, UpdateManager::Status::Error);
        QTEST(section->pillText(), "pill");
        QVERIFY(section->pillText() != u"Up to Date"_s);
        QCOMPARE(section->findChild<QLabel *>(u"updatePill"_s)->property("badge").toString(), u"bad"_s);
        QTEST(section->statusText(), "status");
        // isVisibleTo asks whether the button would show if the section did, so the result does
        // not depend on which section the screen has open.
        QVERIFY(section->retryButton()->isVisibleTo(section));
    }

    // Brings the manager to the row's state through the section's own buttons, then compares
    // everything the section shows with that row. "idle" skips the check altogether; the two
    // download rows go on from a found release to an install.
    void updatesSectionFollowsTheManager()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, pill);
        QFETCH(QString, status);
        QFETCH(QString, install);
        QFETCH(bool, dot);
        test::ScriptedHost host;
        UpdateManager updates(&host, nullptr);
        ScreenContext context;
        context.updates = &updates;
        SettingsScreen screen(context);
        screen.resize(1024, 640);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        UpdatesSection *section = screen.updates();
        if (scenario == u"available" || scenario == u"downloading" || scenario == u"downloaded")
            host.checkAnswer.update = test::release();
        if (scenario == u"error")
            host.checkAnswer.error = u"Manifest unreachable"_s;
        if (scenario != u"idle") {
            // The interactive check from the section's own button.
            QTest::mouseClick(section->checkButton(), Qt::LeftButton);
            // Both states have to be left behind. Just after the click the status may still be
            // Idle, and then Checking, so waiting on one of them alone could end too early.
            QTRY_VERIFY(updates.state().status != UpdateManager::Status::Checking &&
                        updates.state().status != UpdateManager::Status::Idle);
            QCOMPARE(host.checks, 1);
        }
        if (scenario == u"downloading" || scenario == u"downloaded") {
            // The host announces 1000 bytes and delivers 400, which the manager must turn into 400
            // / 1000 = 40 percent. Holding the install keeps it at that point, so the progress can
            // be read before releaseInstall lets it finish.
            host.events = {test::started(1000), test::chunk(400)};
            host.holdInstall = true;
            QTest::mouseClick(section->installButton(), Qt::LeftButton);
            QTRY_COMPARE(updates.state().downloadProgress, 40);
            if (scenario == u"downloaded") {
                host.releaseInstall();
                QTRY_COMPARE(updates.state().status, UpdateManager::Status::Downloaded);
            } else {
                // While a download runs, no second check can be started from the section.
                QVERIFY(!section->checkButton()->isEnabled());
                QCOMPARE(section->progressValue(), 40);
            }
        }
        QCOMPARE(section->pillText(), pill);
        // A failed check is shown in red, never in the green of a check that found nothing newer.
        const QString tone = section->findChild<QLabel *>(u"updatePill"_s)->property("badge").toString();
        QCOMPARE(tone == u"bad"_s, scenario == u"error");
        // Green is shared by "nothing newer" and "ready to relaunch"; a found release or a running
        // download is neither green nor red.
        QCOMPARE(tone == u"good"_s, scenario == u"none" || scenario == u"downloaded");
        QCOMPARE(section->statusText(), status);
        QCOMPARE(section->installButton()->isVisibleTo(section), !install.isEmpty());
        // Qt reads a single ampersand in a button's text as a shortcut marker, so a visible one is
        // written twice. Folding "&&" into "&" gives the words the user sees, as the row has them.
        if (!install.isEmpty())
            QCOMPARE(section->installButton()->text().replace(u"&&"_s, u"&"_s), install);
        QCOMPARE(section->retryButton()->isVisibleTo(section), scenario == u"error");
        QCOMPARE(screen.isUpdateDotShown(), dot);
        // Only a found release makes the pill pulse, the same case in which the dot is shown.
        QCOMPARE(section->isPillPulsing(), scenario == u"available");
        if (scenario == u"available")
            QCOMPARE(section->notesText(), u"Notes\nMore"_s);
        if (scenario == u"idle")
            QCOMPARE(section->lastCheckedText(), u"Update service active — checks automatically at app startup"_s);
        else
            QVERIFY(
                QRegularExpression(u"^Last checked: \\d\\d:\\d\\d$"_s).match(section->lastCheckedText()).hasMatch());
        if (scenario == u"downloaded")
            host.releaseInstall();
        // The install is still held at this point. It is let go and waited for, so that it ends
        // before the manager and the host are destroyed.
        if (scenario == u"downloading") {
            host.releaseInstall();
            QTRY_COMPARE(updates.state().status, UpdateManager::Status::Downloaded);
        }
    }

    // Runs two silent checks on the manager itself, with no button pressed. The first finds a
    // release and must turn the dot on without opening the dialog; the second finds none and must
    // turn it off.
    void silentCheckShowsTheDotWithoutOpeningTheDialog()
    {
        test::ScriptedHost host;
        UpdateManager updates(&host, nullptr);
        ScreenContext context;
        context.updates = &updates;
        SettingsScreen screen(context);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QVERIFY(!screen.isUpdateDotShown());
        host.checkAnswer.update = test::release();
        // The task is kept in a variable so that its end can be polled; QTRY_VERIFY runs the event
        // loop meanwhile, which lets the check proceed.
        QCoro::Task<bool> check = updates.checkForUpdates(true);
        QTRY_VERIFY(check.isReady());
        QVERIFY(screen.isUpdateDotShown());
        QVERIFY(!updates.state().isModalOpen);
        host.checkAnswer.update.reset();
        QCoro::Task<bool> again = updates.checkForUpdates(true);
        QTRY_VERIFY(again.isReady());
        QVERIFY(!screen.isUpdateDotShown());
    }

    void runningVersionIsShown()
    {
        // The application version belongs to the whole process, so it is remembered here and put
        // back on the last line for the tests that follow.
        const QString before = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(u"7.3.1"_s);
        UpdatesSection section(nullptr);
        QCOMPARE(section.versionText(), u"v7.3.1"_s);
        QCoreApplication::setApplicationVersion(QString());
        // With no application version set, the text falls back to the KORVEX_VERSION built into
        // the program, still with "v" in front.
        QCOMPARE(UpdatesSection::runningVersionText(), u"v"_s + QStringLiteral(KORVEX_VERSION));
        QCoreApplication::setApplicationVersion(before);
    }

    void sixCharactersPassTheChecks()
    {
        // The lower edge of the length rule: six characters pass where passwordChecksTyped has
        // five refused. An empty result means no problem, and the one-letter current password
        // shows that the minimum applies only to the new one.
        QVERIFY(ProfileSection::passwordProblem(u"x"_s, u"abcdef"_s, u"abcdef"_s).isEmpty());
    }

    void eyeButtonShowsAndHides()
    {
        PasswordField field(u"Enter new password (min. 6 chars)"_s, u"newPassword"_s);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(field.edit(), u"secret1"_s);
        QCOMPARE(field.edit()->echoMode(), QLineEdit::Password);
        QCOMPARE(field.eyeButton()->toolTip(), u"Show password"_s);
        // The button is worked first from the keyboard and then with the mouse, so it has to
        // accept focus and toggle on Space. Echo mode and tooltip change together, and the typed
        // text survives both switches.
        field.eyeButton()->setFocus();
        QTest::keyClick(field.eyeButton(), Qt::Key_Space);
        QCOMPARE(field.edit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(field.eyeButton()->toolTip(), u"Hide password"_s);
        QTest::mouseClick(field.eyeButton(), Qt::LeftButton);
        QCOMPARE(field.edit()->echoMode(), QLineEdit::Password);
        QCOMPARE(field.text(), u"secret1"_s);
    }

    // An empty refusal means that the form is accepted. The "letters" and "spaces inside" rows are
    // both ten characters long, so a check of length alone would let them through; the "no name"
    // row has a valid number and must still be refused.
    void bankDialogChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("nothing typed") << QString() << QString() << u"Account number and name are required"_s;
        QTest::newRow("no name") << u"0123456789"_s << QString() << u"Account number and name are required"_s;
        QTest::newRow("nine digits") << u"012345678"_s << u"SUNRISE"_s
                                     << u"The account number must be exactly 10 digits"_s;
        QTest::newRow("letters") << u"01234abcde"_s << u"SUNRISE"_s
                                 << u"The account number must be exactly 10 digits"_s;
        QTest::newRow("spaces inside") << u"01234 6789"_s << u"SUNRISE"_s
                                       << u"The account number must be exactly 10 digits"_s;
        QTest::newRow("ten digits") << u"0123456789"_s << u"SUNRISE HEIGHTS"_s << QString();
    }
    void bankDialogChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        QWidget owner;
        owner.resize(1024, 640);
        owner.show();
        AddBankDialog dialog(&owner);
        dialog.open();
        // The spy has to be in place before the click, since it records only what is emitted after
        // it was made.
        QSignalSpy submitted(&dialog, &AddBankDialog::submitted);
        QTest::keyClicks(dialog.accountNumberField(), number);
        QTest::keyClicks(dialog.accountNameField(), name);
        // An eleventh digit cannot be typed.
        QTest::keyClicks(dialog.accountNumberField(), number.size() == 10 ? u"9"_s : QString());
        QTest::mouseClick(dialog.submitButton(), Qt::LeftButton);
        QCOMPARE(dialog.error(), refusal);
        // A refused form must emit nothing at all, not merely show its message.
        QCOMPARE(submitted.size(), refusal.isEmpty() ? 1 : 0);
        if (refusal.isEmpty()) {
            const QJsonObject body = submitted.first().first().toJsonObject();
            QCOMPARE(body.value(u"accountNumber"_s).toString(), number);
            // No bank was chosen in this test, so the body carries the dialog's preselected one,
            // the first in the table, and automatic settlement is on by default.
            QCOMPARE(body.value(u"bankName"_s).toString(), u"First Bank of Nigeria"_s);
            QCOMPARE(body.value(u"bankCode"_s).toString(), u"011"_s);
            QCOMPARE(body.value(u"autoSettlement"_s).toBool(), true);
        }
    }

    void bankCodeFollowsTheChosenBank()
    {
        QWidget owner;
        owner.show();
        AddBankDialog dialog(&owner);
        dialog.open();
        QVERIFY(!dialog.bankChoice()->isEditable());
        const int zenith = dialog.bankChoice()->findText(u"Zenith Bank"_s);
        // Above zero and not merely found: findText gives -1 for a missing entry, and 0 is the
        // bank already selected, which would let the comparison below pass without any change.
        QVERIFY(zenith > 0);
        dialog.bankChoice()->setFocus();
        // Chosen from the keyboard: the combo box jumps to the bank typed.
        QTest::keyClicks(dialog.bankChoice(), u"Zenith"_s);
        QCOMPARE(dialog.bankChoice()->currentIndex(), zenith);
        // The code is not typed by the user but follows the selection, so the name and code sent
        // must belong to the same bank.
        QCOMPARE(dialog.body().value(u"bankCode"_s).toString(), u"057"_s);
        QCOMPARE(dialog.body().value(u"bankName"_s).toString(), u"Zenith Bank"_s);
    }
};

// Supplies main() with a QApplication, which the widget tests need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(SettingsLogicTest)
#include "SettingsLogicTest.moc"
