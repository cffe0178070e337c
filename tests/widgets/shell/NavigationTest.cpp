// Who sees which sidebar item, and what the command palette finds.
#include "shell/Navigation.h"
#include "shell/PaletteCommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the order of the items, so a comparison with the result checks the order of the sidebar as
// well as who sees what.
QStringList labels(const QList<NavItem> &items)
{
    QStringList list;
    for (const NavItem &item : items)
        list.append(item.label);
    return list;
}

// The counterpart of labels() for the palette: the titles in the order the filter returned them,
// duplicates included.
QStringList titles(const QList<PaletteCommand> &commands)
{
    QStringList list;
    for (const PaletteCommand &command : commands)
        list.append(command.title);
    return list;
}

// All 23 labels in sidebar order. The two director rows expect exactly this list, so a new or
// moved item must be entered here at its place.
const QStringList kEveryItem{u"Dashboard"_s,       u"Branches"_s,        u"Sections"_s,     u"Students"_s,
                             u"Attendance"_s,      u"Staff Directory"_s, u"Classes"_s,      u"Subjects"_s,
                             u"Admissions"_s,      u"Sessions"_s,        u"Terms"_s,        u"School Calendar"_s,
                             u"School Fees"_s,     u"Payments"_s,        u"Timetable"_s,    u"Results & Exams"_s,
                             u"Expenses"_s,        u"Inventory"_s,       u"Subscription"_s, u"Notifications"_s,
                             u"Complaints Desk"_s, u"Activity Log"_s,    u"Settings"_s};

} // namespace

// Calls the navigation and palette functions directly, with users made from JSON text; no window,
// store or service takes part.
class NavigationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The user is given as JSON text rather than as an object, so that a row can leave a field
    // out, give it the wrong type or have no user at all.
    void roleFilter_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("shown");
        // The plain teacher's eight items are the base for the rows below that add a permission or
        // a flag to a teacher.
        QTest::newRow("teacher") << uR"({"staffType":"teacher"})"_s
                                 << QStringList{u"Dashboard"_s,       u"Students"_s,        u"Attendance"_s,
                                                u"Timetable"_s,       u"Results & Exams"_s, u"Notifications"_s,
                                                u"Complaints Desk"_s, u"Settings"_s};
        QTest::newRow("finance officer") << uR"({"staffType":"finance-officer"})"_s
                                         << QStringList{u"Dashboard"_s, u"School Fees"_s, u"Payments"_s,
                                                        u"Expenses"_s,  u"Inventory"_s,   u"Notifications"_s,
                                                        u"Settings"_s};
        // Permissions add to the staff type and are matched without regard to case. The teacher's
        // 8 items and the finance officer's 7 share Dashboard, Notifications and Settings, which
        // gives 8 + 7 - 3 = 12. They are merged in sidebar order, so School Fees comes before
        // Timetable and is not appended at the end.
        QTest::newRow("teacher with finance permission in capitals")
            << uR"({"staffType":"teacher","permissions":["Finance-Officer"]})"_s
            << QStringList{u"Dashboard"_s, u"Students"_s,      u"Attendance"_s,      u"School Fees"_s,
                           u"Payments"_s,  u"Timetable"_s,     u"Results & Exams"_s, u"Expenses"_s,
                           u"Inventory"_s, u"Notifications"_s, u"Complaints Desk"_s, u"Settings"_s};
        // The flag outweighs the staff type: the same teacher without it would see eight items.
        QTest::newRow("universal director who is a teacher")
            << uR"({"staffType":"teacher","isUniversalDirector":true})"_s << kEveryItem;
        QTest::newRow("director") << uR"({"staffType":"director"})"_s << kEveryItem;
        // The staff type is matched without regard to case too. A head-master gets 22 of the 23
        // items; the one left out is Branches.
        QTest::newRow("head-master in capitals")
            << uR"({"staffType":"HEAD-MASTER"})"_s
            << QStringList{u"Dashboard"_s,       u"Sections"_s,     u"Students"_s,        u"Attendance"_s,
                           u"Staff Directory"_s, u"Classes"_s,      u"Subjects"_s,        u"Admissions"_s,
                           u"Sessions"_s,        u"Terms"_s,        u"School Calendar"_s, u"School Fees"_s,
                           u"Payments"_s,        u"Timetable"_s,    u"Results & Exams"_s, u"Expenses"_s,
                           u"Inventory"_s,       u"Subscription"_s, u"Notifications"_s,   u"Complaints Desk"_s,
                           u"Activity Log"_s,    u"Settings"_s};
        // The three items open to everyone, and Complaints Desk, which the finance officer above
        // does not get.
        QTest::newRow("non-academic") << uR"({"staffType":"non-academic"})"_s
                                      << QStringList{u"Dashboard"_s, u"Notifications"_s, u"Complaints Desk"_s,
                                                     u"Settings"_s};
        // A role that no item names is not an error: it leaves the three items that need no role.
        QTest::newRow("librarian is listed by no item")
            << uR"({"staffType":"librarian"})"_s << QStringList{u"Dashboard"_s, u"Notifications"_s, u"Settings"_s};
        // A missing staff type ends in the same three items as an unknown one.
        QTest::newRow("no staffType") << uR"({"name":"X"})"_s
                                      << QStringList{u"Dashboard"_s, u"Notifications"_s, u"Settings"_s};
        // Only a JSON true counts. The text "true" is ignored, so the list is the plain teacher's
        // eight items again.
        QTest::newRow("universal flag as text does not count")
            << uR"({"staffType":"teacher","isUniversalDirector":"true"})"_s
            << QStringList{u"Dashboard"_s,       u"Students"_s,      u"Attendance"_s,      u"Timetable"_s,
                           u"Results & Exams"_s, u"Notifications"_s, u"Complaints Desk"_s, u"Settings"_s};
        QTest::newRow("no user") << u"null"_s << QStringList{u"Dashboard"_s, u"Notifications"_s, u"Settings"_s};
    }
    void roleFilter()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, shown);
        const QJsonDocument doc = QJsonDocument::fromJson(user.toUtf8());
        // The text "null" does not parse to an object, so that row passes a null value, standing
        // for nobody signed in. An object is passed on as it is.
        const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(QJsonValue::Null);
        QCOMPARE(labels(navigation::visibleItems(value)), shown);
    }

    // Looks each icon up in the compiled-in resources, where a misspelt name would otherwise show
    // only as a blank icon at run time. The failure message gives the icon's name.
    void everyItemHasAnIconAndTabTitle()
    {
        // The fixed count makes an added or removed item fail here, as a reminder to bring
        // kEveryItem and the role rows into line.
        QCOMPARE(navigation::items().size(), 23);
        for (const NavItem &item : navigation::items()) {
            QVERIFY2(QFile::exists(u":/icons/"_s + item.icon + u".svg"_s), qPrintable(item.icon));
            QVERIFY(!item.id.isEmpty());
        }
    }

    void effectiveRoles()
    {
        // The staff type comes first, then the permissions in their own order, all in lower case.
        // The 5 is not text and is skipped, so four inputs give three roles.
        const QJsonObject user{{u"staffType"_s, u"Teacher"_s},
                               {u"permissions"_s, QJsonArray{u"Exam-Officer"_s, 5, u"ADMIN-OFFICER"_s}}};
        QCOMPARE(navigation::effectiveRoles(user), (QStringList{u"teacher"_s, u"exam-officer"_s, u"admin-officer"_s}));
        // Without a staff type the result is a list holding one empty string, not an empty list.
        QCOMPARE(navigation::effectiveRoles(QJsonObject{}), QStringList{QString()});
    }

    // The expected titles stand in the order of the command list; filtering removes commands but
    // never sorts them by how well they match.
    void paletteFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // All 31 commands: 12 screens with a palette title of their own, then sync and enroll,
        // then 11 screens under their sidebar names, then 6 more actions. The 12 and the 11
        // together cover the 23 sidebar items.
        QTest::newRow("empty shows every command") << QString()
                                                   << QStringList{u"School Dashboard"_s,
                                                                  u"Students Directory"_s,
                                                                  u"Staff Management"_s,
                                                                  u"Classes & Streams"_s,
                                                                  u"Curriculum Subjects"_s,
                                                                  u"School Fees Management"_s,
                                                                  u"Payment Transactions"_s,
                                                                  u"Class Timetables"_s,
                                                                  u"Examination Results & Assessments"_s,
                                                                  u"School Expenses Tracking"_s,
                                                                  u"Campus Notifications & Circulars"_s,
                                                                  u"School Profile & Settings"_s,
                                                                  u"Sync All School Data Now"_s,
                                                                  u"Quick Enroll New Student"_s,
                                                                  u"Branches"_s,
                                                                  u"Sections"_s,
                                                                  u"Attendance"_s,
                                                                  u"Admissions"_s,
                                                                  u"Sessions"_s,
                                                                  u"Terms"_s,
                                                                  u"School Calendar"_s,
                                                                  u"Inventory"_s,
                                                                  u"Subscription"_s,
                                                                  u"Complaints Desk"_s,
                                                                  u"Activity Log"_s,
                                                                  u"Record Fee Payment"_s,
                                                                  u"Take Attendance Register"_s,
                                                                  u"Enter Scores on a Score Sheet"_s,
                                                                  u"Manage Classes"_s,
                                                                  u"Record an Expense"_s,
                                                                  u"Publish an Announcement"_s};
        // School Calendar comes last because it stands later in the command list, not because it
        // matches less well.
        QTest::newRow("case-insensitive")
            << u"SCHOOL"_s
            << QStringList{u"School Dashboard"_s,          u"School Fees Management"_s,   u"School Expenses Tracking"_s,
                           u"School Profile & Settings"_s, u"Sync All School Data Now"_s, u"School Calendar"_s};
        // Every screen is found by its sidebar name as well as its palette title.
        QTest::newRow("sidebar name of a titled screen")
            << u"Results & Exams"_s << QStringList{u"Examination Results & Assessments"_s};
        // The title "Staff Management" does not contain the typed words; the match is on the
        // sidebar name, again without regard to case.
        QTest::newRow("sidebar name, lower case") << u"staff directory"_s << QStringList{u"Staff Management"_s};
        QTest::newRow("a screen only the sidebar named") << u"Inventory"_s << QStringList{u"Inventory"_s};
        QTest::newRow("an action") << u"register"_s << QStringList{u"Take Attendance Register"_s};
        // The text may start inside a word: "tude" is found in both "Students" and "Student".
        QTest::newRow("middle of a word")
            << u"tude"_s << QStringList{u"Students Directory"_s, u"Quick Enroll New Student"_s};
        // A command carries a category, such as "Action" for sync, but typing a category's name
        // must not bring up its commands.
        QTest::newRow("category is not searched") << u"navigation"_s << QStringList{};
        QTest::newRow("nothing") << u"zzz"_s << QStringList{};
    }
    void paletteFilter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QCOMPARE(titles(palette::filter(text)), found);
    }

    // Collects, by command id, the tab each command opens and the title that tab gets. An id that
    // is not in the list yields a pair of empty strings, so its comparison fails with a readable
    // message.
    void paletteTargets()
    {
        QHash<QString, QPair<QString, QString>> targets;
        for (const PaletteCommand &command : palette::commands())
            targets.insert(command.id, {command.tabId, command.tabTitle});
        QCOMPARE(targets.value(u"nav-staff"_s), qMakePair(u"staffs"_s, u"Staff Directory"_s));
        QCOMPARE(targets.value(u"nav-results"_s), qMakePair(u"results"_s, u"Results & Exams"_s));
        // An action can lead to the same kind of target as a screen: enrolling a student goes to
        // the students tab.
        QCOMPARE(targets.value(u"act-add-student"_s), qMakePair(u"students"_s, u"Students Directory"_s));
        const auto sync = std::find_if(palette::commands().cbegin(), palette::commands().cend(),
                                       [](const PaletteCommand &c) { return c.id == u"act-sync"_s; });
        // Sync is told apart by its kind, since it starts work instead of being described by a tab
        // to open.
        QCOMPARE(sync->kind, PaletteCommand::Kind::Sync);
        QCOMPARE(sync->category, u"Action"_s);
    }
};

// Only data is tested, so a core application without a display is enough.
QTEST_GUILESS_MAIN(NavigationTest)
#include "NavigationTest.moc"
