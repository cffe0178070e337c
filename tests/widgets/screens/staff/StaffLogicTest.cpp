/*
 * Checks the staff rules without opening a window: what a signed-in manager may grant and whom
 * they may change, how staff JSON turns into names, subjects and classes, and how sheet rows,
 * request bodies and export rows are formed. Three small helpers build the users, members and
 * sheet rows, so a case spells out little beyond what it is about. A slot ending in _data fills a
 * table, and Qt Test runs the slot of the same name once for each of its rows. The class has no
 * fields, so no test leaves anything behind for the next.
 */
#include "screens/staff/StaffRecords.h"

#include <QJsonArray>
#include <QTest>

using namespace korvex;
using namespace korvex::staff;

namespace {
// The defaults describe a user with no delegated permissions and no universal flag, so whatever
// such a user may do follows from the role alone.
QJsonObject user(const QString &role, const QJsonArray &permissions = {}, bool universal = false)
{
    return QJsonObject{{"staffType", role}, {"permissions", permissions}, {"isUniversalDirector", universal}};
}

// Goes through fromJson, so the tests meet members as they are parsed. With an empty list the
// permissions key is left out altogether, which means these cases also cover records that lack it.
StaffMember member(const QString &role, const QStringList &permissions = {})
{
    QJsonObject o{{"_id", "m"}, {"firstName", "Ada"}, {"surname", "Obi"}, {"staffType", role}};
    if (!permissions.isEmpty())
        o.insert("permissions", QJsonArray::fromStringList(permissions));
    return StaffMember::fromJson(o);
}

// Cells are pairs in written order, which a QJsonObject would not keep. QJsonValue lets a cell
// hold text, a number or null.
OrderedRecord row(std::initializer_list<QPair<QString, QJsonValue>> cells)
{
    return OrderedRecord(cells);
}
} // namespace

// Who may give which role and permission, and how sheets and searches are read.
class StaffLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A manager is either unlimited, with the full role list and every delegable permission, or
    // limited to four roles and to the permissions they hold themselves. The universal flag lifts
    // the limit whatever the role: the same admin-officer is limited without it and unlimited with
    // it.
    void limitedManagerRules_data()
    {
        QTest::addColumn<QJsonObject>("signedIn");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("grantable");
        const QStringList limitedRoles{"teacher", "non-academic", "librarian", "counselor"};
        const QStringList all = kDelegablePermissions;
        QTest::newRow("principal") << user("principal") << false << kRoleChoices << all;
        // The manager's own role is matched without regard to case, so these capitals must not
        // cost the head master any rights.
        QTest::newRow("head master, any case") << user("Head-Master") << false << kRoleChoices << all;
        QTest::newRow("head mistress") << user("head-mistress") << false << kRoleChoices << all;
        QTest::newRow("director") << user("director") << false << kRoleChoices << all;
        QTest::newRow("universal director with another role")
            << user("admin-officer", {}, true) << false << kRoleChoices << all;
        QTest::newRow("admin officer") << user("admin-officer") << true << limitedRoles << QStringList{"admin-officer"};
        // What a limited manager may pass on is the delegated list followed by the right that
        // comes with the role. Lists are compared in order, so finance-officer has to come before
        // admin-officer.
        QTest::newRow("admin officer with finance delegated")
            << user("admin-officer", {"finance-officer"}) << true << limitedRoles
            << QStringList{"finance-officer", "admin-officer"};
        QTest::newRow("exam officer") << user("exam-officer") << true << limitedRoles << QStringList{"exam-officer"};
    }
    void limitedManagerRules()
    {
        QFETCH(QJsonObject, signedIn);
        const Manager m = Manager::fromUser(signedIn);
        QTEST(m.isLimited(), "limited");
        QTEST(m.roleChoices(), "roles");
        QTEST(m.grantablePermissions(), "grantable");
        // Kept outside the table because it holds for each row: director is not among the choices,
        // even when a director is signed in.
        QVERIFY(!m.roleChoices().contains("director"));
    }

    // Each row is judged twice, by an admin officer and by a principal. The principal's answer is
    // yes throughout. The admin officer needs both a role among the four limited ones and a member
    // whose permissions do not go beyond their own.
    void whoALimitedManagerMayChange_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("principal");
        QTest::newRow("teacher") << "teacher" << QStringList{} << true << true;
        QTest::newRow("librarian") << "librarian" << QStringList{} << true << true;
        QTest::newRow("counselor") << "counselor" << QStringList{} << true << true;
        QTest::newRow("non-academic") << "non-academic" << QStringList{} << true << true;
        // A member's role is compared exactly, unlike the manager's own: "Teacher" is not the
        // listed "teacher", so the limited manager is refused.
        QTest::newRow("Teacher with a capital") << "Teacher" << QStringList{} << false << true;
        QTest::newRow("exam officer") << "exam-officer" << QStringList{} << false << true;
        QTest::newRow("principal") << "principal" << QStringList{} << false << true;
        QTest::newRow("director") << "director" << QStringList{} << false << true;
        // A member holding a right the admin officer lacks is out of their reach: a reset would hand it over.
        QTest::newRow("teacher with exam officer's right") << "teacher" << QStringList{"exam-officer"} << false << true;
        // Permission names are compared without regard to case, so "Admin-Officer" counts as the
        // right the admin officer has through the role, although the permissions list of that user
        // is empty.
        QTest::newRow("teacher with the admin officer's own right")
            << "teacher" << QStringList{"Admin-Officer"} << true << true;
    }
    void whoALimitedManagerMayChange()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QTEST(Manager::fromUser(user("admin-officer")).mayActOn(member(role, permissions)), "admin");
        QTEST(Manager::fromUser(user("principal")).mayActOn(member(role, permissions)), "principal");
    }

    // A current role missing from the choices is put in front of them: for a director that makes 1
    // + 12 = 13 entries, with the usual list following unchanged. A role already listed adds
    // nothing, so teacher gives the plain list and librarian leaves the admin officer's four at
    // four.
    void editListsTheCurrentRoleFirst()
    {
        const QStringList head = Manager::fromUser(user("principal")).roleChoicesFor("director");
        QCOMPARE(head.size(), 13);
        QCOMPARE(head.first(), QStringLiteral("director"));
        QCOMPARE(head.mid(1), kRoleChoices);
        QCOMPARE(Manager::fromUser(user("principal")).roleChoicesFor("teacher"), kRoleChoices);
        QCOMPARE(Manager::fromUser(user("admin-officer")).roleChoicesFor("librarian").size(), 4);
    }

    // Letter case is left alone, and a role without a hyphen comes back unchanged.
    void rolesShowWithTheirFirstHyphenAsASpace()
    {
        QCOMPARE(roleLabel("head-master"), QStringLiteral("head master"));
        QCOMPARE(roleLabel("non-academic"), QStringLiteral("non academic"));
        QCOMPARE(roleLabel("teacher"), QStringLiteral("teacher"));
    }

    void derivedValues()
    {
        // Parts that cannot be shown are dropped. The empty other name leaves neither a double
        // space in the full name nor a gap in the initials. Of the three subjects, the bare ID and
        // the one with an empty name fall away, leaving Chemistry.
        const StaffMember m = StaffMember::fromJson(QJsonObject{
            {"firstName", "Ngozi"},
            {"otherName", ""},
            {"surname", "Okafor"},
            {"subjectAssign", QJsonArray{QJsonObject{{"subject", QJsonObject{{"subjectName", "Chemistry"}}}},
                                         QJsonObject{{"subject", "64f0c0ffee"}},
                                         QJsonObject{{"subject", QJsonObject{{"subjectName", ""}}}}}},
            {"classAssign", QJsonArray{QJsonObject{{"class", QJsonObject{{"code", "SSS2"}, {"subclass", "A"}}}},
                                       QJsonObject{{"class", QJsonObject{{"code", "JSS1"}, {"subclass", ""}}}},
                                       QJsonObject{{"class", "id-only"}}}}});
        QCOMPARE(m.fullName(), QStringLiteral("Ngozi Okafor"));
        QCOMPARE(m.initials(), QStringLiteral("NO"));
        QCOMPARE(m.subjects, QStringList{"Chemistry"});
        // Code and subclass are joined by a space, but an empty subclass must not leave one
        // trailing, hence "JSS1". The class given as a bare ID is dropped.
        QCOMPARE(m.classes, (QStringList{"SSS2 A", "JSS1"}));
    }

    // The search looks for a fragment in several fields and ignores case: "chem" finds Chemistry
    // and "stf/0" finds STF/007. The text is used as typed, so the leading blank in " ngozi" makes
    // it miss. An empty search matches, which leaves the role to decide, and kAllRoles switches
    // that test off too.
    void searchAndRoleFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("match");
        QTest::newRow("everyone") << "" << kAllRoles << true;
        QTest::newRow("subject taught") << "chem" << kAllRoles << true;
        QTest::newRow("staff ID") << "stf/0" << kAllRoles << true;
        QTest::newRow("email") << "@sunrise" << kAllRoles << true;
        QTest::newRow("not trimmed") << " ngozi" << kAllRoles << false;
        QTest::newRow("role exact") << ""
                                    << "teacher" << true;
        QTest::newRow("other role") << ""
                                    << "librarian" << false;
    }
    void searchAndRoleFilter()
    {
        const StaffMember m = StaffMember::fromJson(QJsonObject{
            {"firstName", "Ngozi"},
            {"surname", "Okafor"},
            {"staffId", "STF/007"},
            {"email", "n@sunrise.example"},
            {"staffType", "teacher"},
            {"subjectAssign", QJsonArray{QJsonObject{{"subject", QJsonObject{{"subjectName", "Chemistry"}}}}}}});
        QFETCH(QString, search);
        QFETCH(QString, role);
        QTEST(matches(m, search, role), "match");
    }

    // A missing gender becomes "Male" and a missing role "teacher", while other missing cells come
    // out as empty strings. The rows rely on these defaults wherever the sheet has no such column.
    void sheetRows_data()
    {
        QTest::addColumn<OrderedRecord>("sheet");
        QTest::addColumn<QStringList>("expected"); // first, surname, staff ID, gender, phone, email, role
        // The full name is split at its first space, so further words stay with the surname: "Ada"
        // and "Chioma Obi".
        QTest::newRow("full name of three words")
            << row({{"Full Name", "Ada Chioma Obi"}, {"Staff ID", "STF/9"}, {"Phone", "08031234567"}})
            << QStringList{"Ada", "Chioma Obi", "STF/9", "Male", "08031234567", "", "teacher"};
        QTest::newRow("separate names, role lower-cased")
            << row({{"First Name", "Musa"},
                    {"Last Name", "Bello"},
                    {"Role", "Non-Academic"},
                    {"Gender", "Male"},
                    {"Staff ID", "S1"},
                    {"Phone", "0803"}})
            << QStringList{"Musa", "Bello", "S1", "Male", "0803", "", "non-academic"};
        QTest::newRow("surname wins over last name")
            << row({{"First Name", "Ife"}, {"Surname", "Ade"}, {"Last Name", "Other"}, {"Gender", "Female"}})
            << QStringList{"Ife", "Ade", "", "Female", "", "", "teacher"};
        // Numeric cells arrive as doubles. The phone must come out as 8031234567, not in a short
        // form such as 8.03123e+09. A number cannot hold a leading zero, which is why the next
        // case gives the phone as text.
        QTest::newRow("numbers keep their digits")
            << row({{"Full Name", "Bola Tinubu"},
                    {"Staff ID", 20250001.0},
                    {"Phone", 8031234567.0},
                    {"Email", "b@x.ng"}})
            << QStringList{"Bola", "Tinubu", "20250001", "Male", "8031234567", "b@x.ng", "teacher"};
        QTest::newRow("phone as text keeps its leading zero")
            << row({{"Full Name", "Chi Obi"}, {"Phone", "07012345678"}})
            << QStringList{"Chi", "Obi", "", "Male", "07012345678", "", "teacher"};
        // Reading a row does not reject it: the names are simply empty here, and planImport is
        // what later reports them as missing.
        QTest::newRow("no names at all") << row({{"Staff ID", "X"}})
                                         << QStringList{"", "", "X", "Male", "", "", "teacher"};
    }
    void sheetRows()
    {
        QFETCH(OrderedRecord, sheet);
        QFETCH(QStringList, expected);
        const ImportRow r = importRowFrom(sheet);
        // The order of this list has to match the order of the "expected" column.
        QCOMPARE((QStringList{r.firstName, r.surname, r.staffId, r.gender, r.phoneNumber, r.email, r.staffType}),
                 expected);
    }

    // Records 2 and 4 have a null phone cell and are left out, so S1, S3 and S5 remain and index 1
    // is S3. The kept rows have no email either, which shows that an email is not required.
    void importLeavesOutIncompleteRowsAndSaysWhich()
    {
        QList<ImportRow> rows;
        for (int i = 1; i <= 5; ++i)
            rows.append(importRowFrom(row({{"Full Name", QStringLiteral("Staff Member%1").arg(i)},
                                           {"Staff ID", QStringLiteral("S%1").arg(i)},
                                           {"Phone", i == 2 || i == 4 ? QJsonValue() : QJsonValue("0803")}})));
        const ImportPlan plan = planImport(rows);
        QCOMPARE(plan.kept.size(), 3);
        QCOMPARE(plan.kept.at(1).staffId, QStringLiteral("S3"));
        // Sheet rows count from the heading line, so the second record is row 3.
        QCOMPARE(plan.leftOut,
                 (QStringList{"Row 3 (Staff Member2): phone number", "Row 5 (Staff Member4): phone number"}));
        // With no name to quote, the message drops the bracketed part and lists what is missing in
        // a fixed order. The heading line counts as row 1, so a single record is row 2.
        const ImportPlan none = planImport({importRowFrom(row({{"Email", "a@b.ng"}}))});
        QCOMPARE(none.leftOut, QStringList{"Row 2: first name, surname, staff ID, phone number"});
    }

    void bodies()
    {
        // The padding is deliberate: values are trimmed on the way into the body, and an email of
        // one blank ends up empty.
        MemberForm f{" Ada ", " Obi ", "", " STF/1 ", " ", "0803 ", "Female", "teacher", {}};
        QJsonObject body = newMemberBody(f);
        QVERIFY(!body.contains("permissions"));
        QCOMPARE(body.value("firstName").toString(), QStringLiteral("Ada"));
        // toString gives an empty string for an absent key as well, so this accepts an email that
        // is either empty or left out.
        QCOMPARE(body.value("email").toString(), QString());
        QCOMPARE(body.value("staffId").toString(), QStringLiteral("STF/1"));
        f.permissions = {"admin-officer"};
        QCOMPARE(newMemberBody(f).value("permissions").toArray(), QJsonArray{"admin-officer"});
        // The form still carries a permission here, yet the update body must not. The form has
        // nine fields and the body eight entries, so one key too many or too few fails the count.
        const QJsonObject update = updateBody(f);
        QVERIFY(!update.contains("permissions"));
        QCOMPARE(update.size(), 8);
    }

    void aSubjectTaughtInSeveralClassesShowsOnceWithThem_data()
    {
        QTest::addColumn<QJsonArray>("assign");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<QString>("text");
        // An empty code leaves the class key out entirely, so such an entry stands for a subject
        // assigned without a class.
        const auto entry = [](const QString &subject, const QString &code, const QString &arm) {
            QJsonObject o{{"subject", QJsonObject{{"subjectName", subject}}}};
            if (!code.isEmpty())
                o.insert("class", QJsonObject{{"code", code}, {"subclass", arm}});
            return o;
        };
        QTest::newRow("five arms of one subject")
            << QJsonArray{entry("Yoruba Language", "JSS1", "A"), entry("Yoruba Language", "JSS1", "B"),
                          entry("Yoruba Language", "JSS2", "A"), entry("Yoruba Language", "JSS3", "A"),
                          entry("Yoruba Language", "SSS1", "C")}
            << QStringList{"Yoruba Language"} << "Yoruba Language (JSS1 A, JSS1 B, JSS2 A, JSS3 A, SSS1 C)";
        // Subjects keep the order of their first appearance, and later classes join the subject
        // already listed. The second JSS1 A for Mathematics is not repeated, so four entries
        // become two subjects with two classes and one.
        QTest::newRow("two subjects interleaved, a class repeated")
            << QJsonArray{entry("Mathematics", "JSS1", "A"), entry("Physics", "SSS1", "A"),
                          entry("Mathematics", "JSS2", "B"), entry("Mathematics", "JSS1", "A")}
            << QStringList{"Mathematics", "Physics"} << "Mathematics (JSS1 A, JSS2 B), Physics (SSS1 A)";
        // Without a class the brackets disappear too, and the two equal entries still show as one.
        QTest::newRow("no class named") << QJsonArray{entry("Chemistry", "", ""), entry("Chemistry", "", "")}
                                        << QStringList{"Chemistry"} << "Chemistry";
    }
    void aSubjectTaughtInSeveralClassesShowsOnceWithThem()
    {
        QFETCH(QJsonArray, assign);
        const StaffMember m = StaffMember::fromJson(QJsonObject{{"firstName", "Bola"}, {"subjectAssign", assign}});
        QTEST(m.subjects, "subjects");
        QTEST(m.subjectsText(), "text");
        // Starts empty, so a missing "Assigned Subjects" column fails the comparison below just as
        // a wrong text would.
        QString exported;
        const auto rows = exportRows({m});
        for (const auto &[k, v] : rows.first())
            if (k == QLatin1String("Assigned Subjects"))
                exported = v.toString();
        // Held against the same expected text as subjectsText, so the export and the member's own
        // text cannot drift apart.
        QTEST(exported, "text");
    }

    // Export rows are ordered pairs, so the order of their keys is the order of the columns.
    // Comparing the whole list catches a heading that is renamed, moved, added or dropped.
    void exportColumnsInOrder()
    {
        const auto rows = exportRows({member("teacher")});
        QStringList headings;
        for (const auto &[k, v] : rows.first())
            headings.append(k);
        QCOMPARE(headings, (QStringList{"Staff ID", "Full Name", "Email", "Phone", "Role", "Assigned Subjects",
                                        "Assigned Classes", "Status"}));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// below is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(StaffLogicTest)
#include "StaffLogicTest.moc"
