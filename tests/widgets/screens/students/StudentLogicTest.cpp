// The directory's rules that need no service: search and filters, paging, class matching of a
// spreadsheet, the import refusals, and the bodies the forms and the import send.
#include "screens/academic-common/StudentFields.h"
#include "screens/students/ClassArmMatcher.h"
#include "screens/students/QueuedStudents.h"
#include "screens/students/StudentForms.h"
#include "screens/students/StudentImport.h"
#include "screens/students/StudentRoster.h"
#include "screens/students/StudentTableModel.h"

#include "screens/students/SheetNumberFormats.h"
#include "screens/students/StudentMessages.h"

#include "data/MutationDescriptor.h"
#include "kit/PendingCredentials.h"
#include "kit/Workbook.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Parses a literal into an object. QJsonDocument::fromJson reports nothing here when the text is
// malformed: object() of a null document, or of one holding an array, is an empty object, so a
// typo in a literal shows up later as a failed comparison.
QJsonObject obj(const char *jsonText)
{
    return QJsonDocument::fromJson(jsonText).object();
}

// The array twin of obj(): malformed text, or text holding an object, gives an empty array, and
// at() on that gives an undefined value.
QJsonArray arr(const char *jsonText)
{
    return QJsonDocument::fromJson(jsonText).array();
}

// Three arms: JSS1 A and JSS1 B of the junior section, and SS2 whose section is a bare id.
QJsonArray arms()
{
    // Order and gaps both matter. c1 stands before c2, which makes the bare text "JSS1" resolve to
    // c1; c3 has a section that is a plain string; c4 has no subclass and a space inside its code.
    // Tests also pick arms by position, at(0) and at(2), so add new arms at the end.
    return arr(R"([
        {"_id": "c1", "code": "JSS1", "subclass": "A", "section": {"_id": "s1", "name": "Junior"}},
        {"_id": "c2", "code": "JSS1", "subclass": "B", "section": {"_id": "s1", "name": "Junior"}},
        {"_id": "c3", "code": "SS2", "subclass": "", "section": "s2"},
        {"_id": "c4", "code": "Primary 4", "section": {"_id": "s3", "name": "Primary"}}
    ])");
}

// Four students whose gaps drive the expectations. 2 has no middleName member and a capitalised
// gender, 3 has an empty middle name and a lower-case registration number, and 4 has no class,
// registration number or guardian. Filling a gap here changes results in the filter, table, edit
// form and profile tests.
QJsonArray students()
{
    return arr(R"([
        {"_id": "1", "firstName": "Chinedu", "middleName": "Emeka", "lastName": "Okafor",
         "registrationNumber": "KVX/2024/001", "gender": "male", "class": {"_id": "c1", "code": "JSS1", "subclass": "A"},
         "status": "active", "email": "chinedu@example.com", "nextOfKin": {"fullName": "Ada Okafor", "phoneNumber": "0803"}},
        {"_id": "2", "firstName": "Aisha", "lastName": "Bello", "registrationNumber": "KVX/2024/002",
         "gender": "Female", "class": {"_id": "c2", "code": "JSS1", "subclass": "B"}, "status": "graduated"},
        {"_id": "3", "firstName": "Tunde", "middleName": "", "lastName": "Adeyemi", "registrationNumber": "kvx/2023/117",
         "gender": "male", "class": {"_id": "c3", "code": "SS2"}, "status": "inactive"},
        {"_id": "4", "firstName": "Ngozi", "lastName": "Eze", "gender": "female", "status": "active"}
    ])");
}

// Turns positions in the index into record ids, keeping their order, so a comparison with the
// expected list checks the order of the matches as well as their membership.
QStringList ids(const StudentIndex &index, const QList<qsizetype> &positions)
{
    QStringList out;
    for (qsizetype p : positions)
        out << index.student(p).value(u"_id"_s).toString();
    return out;
}

// Builds n students whose fields follow from their index: number 7 has id "7", last name "N7",
// registration "REG/0007" and, being odd, gender female. The paging tests work out their counts
// from this, for example 21 females among 42.
QJsonArray manyStudents(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i) {
        QJsonObject s;
        s.insert(u"_id"_s, QString::number(i));
        s.insert(u"firstName"_s, u"Student"_s);
        s.insert(u"lastName"_s, u"N%1"_s.arg(i));
        s.insert(u"registrationNumber"_s, u"REG/%1"_s.arg(i, 4, 10, QChar(u'0')));
        s.insert(u"gender"_s, i % 2 ? u"female"_s : u"male"_s);
        out.append(s);
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row that its
// _data twin adds. The class has no members and no init or cleanup: each test builds its own
// index, model or form from the functions above, so no state passes from one to the next.
class StudentLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filterMatches_data();
    void filterMatches();
    void pagingReturnsToFirstPage();
    void pageSlicesAndQuietReload();
    void heldRecordsReadBackWhole_data();
    void heldRecordsReadBackWhole();
    void rowsFollowAReloadAndThePage();
    void tableTexts();
    void classMatching_data();
    void classMatching();
    void importRowFromSheet();
    void importRowDefaultsAndAlternateHeadings();
    void importRefusals_data();
    void importRefusals();
    void importPayloadLeavesOutLabel();
    void replayedCredentials_data();
    void replayedCredentials();
    void promotionResult_data();
    void promotionResult();
    void exactNumberText_data();
    void exactNumberText();
    void digitPatterns_data();
    void digitPatterns();
    void phoneKeepsTheZeroItsFormatShows();
    void enrolFormRules_data();
    void enrolFormRules();
    void enrolPayload();
    void editFormFromStudentAndPayload();
    void emailAddresses_data();
    void emailAddresses();
    void statusToggle_data();
    void statusToggle();
    void rosterColumns();
    void profileAndClassTexts();
    void flattenClassGroups();
    void waitingEnrolmentsCounted_data();
    void waitingEnrolmentsCounted();
    void waitingStudentsShownAsTheServiceListsThem();
};

// "ALL" is the value that switches the class or gender filter off. The values streamed into a row
// must follow the order and types of the addColumn calls, because QFETCH reads them back by those
// names.
void StudentLogicTest::filterMatches_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QStringList>("expected");

    // Student 4, with neither class nor registration number, must be in this result: missing
    // members do not hide a record while no filter asks for them.
    QTest::newRow("empty search matches everyone") << ""
                                                   << "ALL"
                                                   << "ALL" << QStringList{"1", "2", "3", "4"};
    QTest::newRow("first name, any case") << "CHINEDU"
                                          << "ALL"
                                          << "ALL" << QStringList{"1"};
    QTest::newRow("middle name") << "emeka"
                                 << "ALL"
                                 << "ALL" << QStringList{"1"};
    // The text spans the end of one name and the start of the next in "chinedu emeka okafor", so
    // it is found only when the parts are searched as one joined string, not one by one.
    QTest::newRow("across the name parts") << "emeka oka"
                                           << "ALL"
                                           << "ALL" << QStringList{"1"};
    QTest::newRow("registration number, any case") << "KVX/2023"
                                                   << "ALL"
                                                   << "ALL" << QStringList{"3"};
    // Students 1 and 2 store the prefix as KVX and are found by kvx. They come back in the order
    // they were loaded.
    QTest::newRow("shared registration prefix keeps order") << "kvx/2024"
                                                            << "ALL"
                                                            << "ALL" << QStringList{"1", "2"};
    QTest::newRow("no match") << "zzz"
                              << "ALL"
                              << "ALL" << QStringList{};
    // Student 2 has no middleName, yet both separators around it stay in the joined name, which is
    // why the search text has two spaces.
    QTest::newRow("missing middle name leaves two spaces") << "aisha  bello"
                                                           << "ALL"
                                                           << "ALL" << QStringList{"2"};
    QTest::newRow("class filter") << ""
                                  << "c2"
                                  << "ALL" << QStringList{"2"};
    // Student 4 has no class member at all and must fall out of the result without being taken for
    // a match.
    QTest::newRow("class filter skips students without a class") << ""
                                                                 << "c1"
                                                                 << "ALL" << QStringList{"1"};
    // Student 2 is stored as "Female" and student 4 as "female"; one filter value has to find
    // both.
    QTest::newRow("gender compared lower-cased") << ""
                                                 << "ALL"
                                                 << "female" << QStringList{"2", "4"};
    QTest::newRow("gender male") << ""
                                 << "ALL"
                                 << "male" << QStringList{"1", "3"};
    QTest::newRow("all three at once") << "kvx"
                                       << "c1"
                                       << "male" << QStringList{"1"};
    // The search alone would find student 1, who is male, so the gender filter empties the result:
    // a student must pass all three conditions.
    QTest::newRow("filters exclude a search hit") << "chinedu"
                                                  << "ALL"
                                                  << "female" << QStringList{};
}

// Checks two routes to the same answer: filter(), which returns the matching positions, and
// matches(), which judges one position. They have to agree for each row of the table.
void StudentLogicTest::filterMatches()
{
    QFETCH(QString, search);
    QFETCH(QString, classId);
    QFETCH(QString, gender);
    QFETCH(QStringList, expected);

    StudentIndex index;
    index.reset(students());
    const StudentFilter f{search, classId, gender};
    QCOMPARE(ids(index, index.filter(f)), expected);
    // Positions that must not match are asked about too. With the class filter c2, matches() has
    // to be true at position 1 and false at 0, 2 and 3.
    for (qsizetype i = 0; i < index.size(); ++i)
        QCOMPARE(index.matches(i, f), expected.contains(index.student(i).value(u"_id"_s).toString()));
}

void StudentLogicTest::pagingReturnsToFirstPage()
{
    StudentTableModel model;
    model.setStudents(manyStudents(42));
    // No page size has been set, so this also fixes the default of ten rows. 42 students then make
    // five pages, the last with two.
    QCOMPARE(model.rowCount(), 10);
    model.setPage(3);
    QCOMPARE(model.page(), 3);

    // A search typed on page 3 shows page 1 of the matches.
    model.setSearch(u"N1"_s);
    QCOMPARE(model.page(), 1);
    QCOMPARE(model.filteredCount(), 11); // N1 and N10..N19
    QCOMPARE(model.studentAt(0).value(u"lastName"_s).toString(), u"N1"_s);

    // The search is cleared before moving on because its 11 matches fill two pages; page 4 exists
    // again once all 42 students are back.
    model.setSearch({});
    model.setPage(4);
    model.setGenderFilter(u"female"_s);
    QCOMPARE(model.page(), 1);
    // The odd indexes from 1 to 41 are female, which makes 21.
    QCOMPARE(model.filteredCount(), 21);

    // The class filter is already "ALL" at this point. Setting it to the value it holds must still
    // bring the model back to page 1. Page 2 exists beforehand, since 21 matches at ten a page
    // make three pages.
    model.setPage(2);
    model.setClassFilter(u"ALL"_s);
    QCOMPARE(model.page(), 1);

    // At 25 rows a page the 21 matches fit on one page, so all of them are rows of page 1.
    model.setPage(2);
    model.setPageSize(25);
    QCOMPARE(model.page(), 1);
    QCOMPARE(model.rowCount(), 21);
}

void StudentLogicTest::pageSlicesAndQuietReload()
{
    StudentTableModel model;
    // The spy is attached before the first load so that the signal from the load is counted
    // together with the one from the page change.
    QSignalSpy paging(&model, &StudentTableModel::pagingChanged);
    model.setStudents(manyStudents(42));
    model.setPage(5);
    // Four full pages hold indexes 0 to 39, which leaves N40 and N41 for page 5.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.studentAt(0).value(u"lastName"_s).toString(), u"N40"_s);
    QCOMPARE(model.studentAt(1).value(u"lastName"_s).toString(), u"N41"_s);
    // Row 2 lies past the end of this page. studentAt() answers with an empty object there, so a
    // caller can test for emptiness instead of checking the range first.
    QVERIFY(model.studentAt(2).isEmpty());
    // filteredStudents() covers the matches on every page, while rowCount() and studentAt() look
    // at the current page.
    QCOMPARE(model.filteredStudents().size(), 42);
    // A lower bound, one signal for the load and one for the page change, so that extra signals do
    // not fail the test.
    QVERIFY(paging.count() >= 2);

    // A quiet reload keeps the page while it still exists, and falls back to 1 when it does not.
    model.setStudents(manyStudents(45));
    // 45 students still need five pages, so page 5 stays. The next load of 12 makes two pages, and
    // the model goes to page 1, not to the last page left.
    QCOMPARE(model.page(), 5);
    model.setStudents(manyStudents(12));
    QCOMPARE(model.page(), 1);
    QCOMPARE(model.loadedCount(), 12);
}

// The directory holds each record as text and reads it back for the rows shown and for the dialogs:
// what comes back is the record as loaded, every member and value kind included.
void StudentLogicTest::heldRecordsReadBackWhole_data()
{
    // The record is kept as JSON bytes, so one text gives both the object that is loaded and the
    // object expected back.
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("the service's whole record") << QByteArray(
        R"({"_id":"65f0a000000000000000010d","address":"91 Toyin Street","class":{"_id":"c1","code":"Nursery 1",)"
        R"("subclass":"A"},"createdBy":{"_id":"s7","firstName":"Chinedu","staffType":"admin-officer"},)"
        R"("enrollments":[{"class":"c1","session":"x1","status":"active"}],"firstName":"Abdullahi",)"
        R"("gender":"male","lastName":"Nnadi","middleName":"","nextOfKin":{"fullName":"Olumide Nnadi",)"
        R"("phoneNumber":"08065973103","relationship":"Aunt"},"registrationNumber":"SHA/2025/0001",)"
        R"("section":{"_id":"n1","name":"Nursery","status":"active"},"status":"active"})");
    // Precomposed and accented letters, escaped quotes, a line break and a tab: each must survive
    // being written as text and parsed again, where a slip in encoding or escaping would alter it.
    QTest::newRow("letters beyond ASCII, quotes and escapes")
        << QByteArray(R"({"_id":"u1","firstName":"Ọlámídé","lastName":"Ṣàngó \"Jnr\"","note":"line\nbreak\ttab",)"
                      R"("registrationNumber":"ÀBJ/2024/0001","gender":"Female"})");
    // 9007199254740991 is 2^53 - 1, the top of the range in which a double holds each integer
    // exactly, so rounding on the way through would show. The null members must come back as null,
    // not disappear.
    QTest::newRow("numbers, booleans and nulls")
        << QByteArray(R"({"_id":"n2","firstName":"Ada","age":11,"fees":1234567.25,"big":9007199254740991,)"
                      R"("portal":true,"suspended":false,"class":null,"middleName":null})");
    // Members that are absent must stay absent; filling them with empty strings would make the
    // objects unequal.
    QTest::newRow("members missing") << QByteArray(R"({"_id":"m3"})");
}

void StudentLogicTest::heldRecordsReadBackWhole()
{
    QFETCH(QByteArray, record);
    const QJsonObject loaded = QJsonDocument::fromJson(record).object();
    // Guards the test itself. A malformed literal would parse to an empty object, and the
    // comparisons below could then pass without checking anything.
    QVERIFY(!loaded.isEmpty());
    StudentIndex index;
    // The record sits between two others so that an error in where one record ends and the next
    // begins would show, either in the record itself or in the neighbour read at position 2.
    index.reset(QJsonArray{QJsonObject{{u"_id"_s, u"before"_s}}, loaded, QJsonObject{{u"_id"_s, u"after"_s}}});
    QCOMPARE(index.size(), 3);
    QCOMPARE(index.student(1), loaded);
    QCOMPARE(index.students().at(1).toObject(), loaded);
    QCOMPARE(index.student(2).value(u"_id"_s).toString(), u"after"_s);

    // The model is filled from what the index gives back, so the record is stored and read a
    // second time. With three students, no filter and page 1, row 1 of the model is the same
    // student as position 1 of the index.
    StudentTableModel model;
    model.setStudents(index.students());
    QCOMPARE(model.studentAt(1), loaded);
    // The three ways out of the model, studentAt(), data() with StudentRole and
    // filteredStudents(), must all give the same whole object.
    QCOMPARE(model.data(model.index(1, 0), StudentTableModel::StudentRole).toJsonObject(), loaded);
    QCOMPARE(model.filteredStudents().at(1), loaded);
}

// The rows shown are read back once and kept while they are on the page; a reload, a new page, a
// search and a new page size must each show the records they now hold, never the ones shown before.
void StudentLogicTest::rowsFollowAReloadAndThePage()
{
    StudentTableModel model;
    QJsonArray list = manyStudents(30);
    model.setStudents(list);
    // Asks the model anew on each call, through data() as a view does, so a row text left over
    // from an earlier state would be seen.
    const auto name = [&](int row) {
        return model.data(model.index(row, StudentTableModel::StudentColumn)).toString();
    };
    // The text is last name, comma, first name, space, middle name. These students have no middle
    // name, so the expected text ends in a space.
    QCOMPARE(name(0), u"N0, Student "_s);

    // The same student edited and loaded again, quietly: its row shows the edit.
    QJsonObject edited = list.at(0).toObject();
    // toObject() gives a copy, so the edit changes nothing in the list until replace() puts it
    // back, and nothing in the model until setStudents() loads the list again.
    edited.insert(u"lastName"_s, u"Edited"_s);
    list.replace(0, edited);
    model.setStudents(list);
    QCOMPARE(name(0), u"Edited, Student "_s);
    QCOMPARE(model.studentAt(0).value(u"lastName"_s).toString(), u"Edited"_s);

    // At ten rows a page, page 3 begins with index 20. Row 0 was read just before as another
    // student, so a row text kept by row number alone would be wrong here.
    model.setPage(3);
    QCOMPARE(name(0), u"N20, Student "_s);
    // "n2" matches N2 and N20 to N29. Matches keep their load order, so N2 comes first and N20
    // second, and the change of search returns from page 3 to page 1.
    model.setSearch(u"n2"_s);
    QCOMPARE(name(0), u"N2, Student "_s);
    QCOMPARE(name(1), u"N20, Student "_s);
    model.setSearch({});
    model.setPageSize(25);
    // Row 24 did not exist at ten rows a page, so this reads a row that appeared with the new page
    // size.
    QCOMPARE(name(24), u"N24, Student "_s);
    QCOMPARE(model.studentAt(24).value(u"_id"_s).toString(), u"24"_s);
    // Page 2 at 25 rows a page holds N25 to N29: five rows, the last of them row 4.
    model.setPage(2);
    QCOMPARE(name(4), u"N29, Student "_s);
    QCOMPARE(model.rowCount(), 5);
}

void StudentLogicTest::tableTexts()
{
    StudentTableModel model;
    model.setStudents(students());
    // Reads one cell as text. The role defaults to the main text; the second line and the initials
    // of a cell are asked for through the model's own roles.
    auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return model.data(model.index(row, column), role).toString();
    };
    QCOMPARE(cell(0, StudentTableModel::StudentColumn), u"Okafor, Chinedu Emeka"_s);
    QCOMPARE(cell(0, StudentTableModel::StudentColumn, StudentTableModel::SubtextRole), u"chinedu@example.com"_s);
    // The initials come from the first and last name, C and O; the middle name Emeka is left out.
    QCOMPARE(cell(0, StudentTableModel::StudentColumn, StudentTableModel::InitialsRole), u"CO"_s);
    // With no middle name the separating space remains at the end, as in the two-space search text
    // of the filter test.
    QCOMPARE(cell(1, StudentTableModel::StudentColumn), u"Bello, Aisha "_s);
    // The placeholder depends on the cell: a missing e-mail reads "No email", while a missing
    // class or guardian reads "N/A".
    QCOMPARE(cell(1, StudentTableModel::StudentColumn, StudentTableModel::SubtextRole), u"No email"_s);
    QCOMPARE(cell(0, StudentTableModel::RegNumberColumn), u"KVX/2024/001"_s);
    // The dot and the arm letter appear when the class has a subclass. SS2 has none and shows its
    // code alone, and the student without a class shows "N/A".
    QCOMPARE(cell(0, StudentTableModel::ClassColumn), u"JSS1 • A"_s);
    QCOMPARE(cell(2, StudentTableModel::ClassColumn), u"SS2"_s);
    QCOMPARE(cell(3, StudentTableModel::ClassColumn), u"N/A"_s);
    QCOMPARE(cell(1, StudentTableModel::GenderColumn), u"Female"_s);
    QCOMPARE(cell(0, StudentTableModel::GuardianColumn), u"Ada Okafor"_s);
    QCOMPARE(cell(0, StudentTableModel::GuardianColumn, StudentTableModel::SubtextRole), u"0803"_s);
    QCOMPARE(cell(1, StudentTableModel::GuardianColumn), u"N/A"_s);
    QCOMPARE(cell(1, StudentTableModel::StatusColumn), u"graduated"_s);
    // Listed in column order, since the loop compares by index: moving a column in the model means
    // moving its heading here too.
    const QStringList headings{u"Student"_s,          u"Reg Number"_s, u"Class & Arm"_s, u"Gender"_s,
                               u"Guardian Contact"_s, u"Status"_s,     u"Actions"_s};
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), headings.at(c));
}

void StudentLogicTest::classMatching_data()
{
    // An empty matchedId means that no arm was found. The last three columns are what an import
    // row keeps for the same text, matched or not.
    QTest::addColumn<QString>("classText");
    QTest::addColumn<QString>("matchedId");
    QTest::addColumn<QString>("classCode");
    QTest::addColumn<QString>("sectionName"); // "-" for absent
    QTest::addColumn<QString>("classLabel");

    QTest::newRow("exact label") << "JSS1 A"
                                 << "c1"
                                 << "JSS1"
                                 << "Junior"
                                 << "JSS1 A";
    QTest::newRow("case and spaces ignored") << "jss 1a"
                                             << "c1"
                                             << "JSS1"
                                             << "Junior"
                                             << "JSS1 A";
    // Dropping all white space and ignoring case turns this into "jss1b", the same as the code and
    // subclass of c2 joined together.
    QTest::newRow("tabs and odd spacing") << " J S S 1\tb "
                                          << "c2"
                                          << "JSS1"
                                          << "Junior"
                                          << "JSS1 B";
    // c1 and c2 both have the code JSS1; the text names no arm, so the one listed first is taken.
    QTest::newRow("code alone takes the first arm of that code") << "JSS1"
                                                                 << "c1"
                                                                 << "JSS1"
                                                                 << "Junior"
                                                                 << "JSS1 A";
    // The arm is found, but its section is the bare string "s2" with no name to read, so
    // sectionName stays absent. The import refusal then counts such a row as unmatched.
    QTest::newRow("section not a record counts as unmatched") << "ss2"
                                                              << "c3"
                                                              << "SS2"
                                                              << "-"
                                                              << "SS2";
    // The stored code "Primary 4" loses its space too before comparing, so both sides become
    // "primary4".
    QTest::newRow("label with a space inside the code") << "primary4"
                                                        << "c4"
                                                        << "Primary 4"
                                                        << "Primary"
                                                        << "Primary 4";
    // Text that matches nothing is kept as typed in both the code and the label, which lets the
    // preview show it and the refusal message quote it.
    QTest::newRow("unknown class keeps the text") << "JSS 9"
                                                  << ""
                                                  << "JSS 9"
                                                  << "-"
                                                  << "JSS 9";
    QTest::newRow("empty class") << ""
                                 << ""
                                 << ""
                                 << "-"
                                 << "";
}

void StudentLogicTest::classMatching()
{
    QFETCH(QString, classText);
    QFETCH(QString, matchedId);
    QFETCH(QString, classCode);
    QFETCH(QString, sectionName);
    QFETCH(QString, classLabel);

    const ClassArmMatcher matcher(arms());
    const auto arm = matcher.match(classText);
    // No match is compared as an empty id, so one column covers both outcomes and the result is
    // not dereferenced when nothing was found.
    QCOMPARE(arm ? arm->value(u"_id"_s).toString() : QString(), matchedId);

    // The same text goes through the import as a row with a single cell, which shows that the
    // import uses the matcher's answer and how it fills the fields when there is none.
    const StudentImportRow row = studentimport::fromSheetRow({{u"Class"_s, classText}}, matcher);
    QCOMPARE(row.classCode, classCode);
    // "-" stands in for an absent section name so that it can be told from one that is present but
    // empty.
    QCOMPARE(row.sectionName.value_or(u"-"_s), sectionName);
    QCOMPARE(row.classLabel, classLabel);
}

void StudentLogicTest::importRowFromSheet()
{
    const ClassArmMatcher matcher(arms());
    // A row of heading and value pairs, as the sheet reader hands them over. The registration
    // number and the phone are numbers, one written as an integer and one as a double. "Reg No" is
    // filled as well, to show that "Registration Number" takes precedence over it.
    const OrderedRecord sheetRow{
        {u"First Name"_s, u"Amaka"_s},
        {u"Last Name"_s, u"Nwosu"_s},
        {u"Middle Name"_s, u"Joy"_s},
        {u"Gender"_s, u"FEMALE"_s},
        {u"Registration Number"_s, 2024117},
        {u"Reg No"_s, u"ignored"_s},
        {u"Class"_s, u" jss1 b "_s},
        {u"Guardian Name"_s, u"Obi Nwosu"_s},
        {u"Guardian Phone"_s, 8031234567.0},
        {u"Relationship"_s, u"Father"_s},
        {u"Address"_s, u"4 Bode Thomas St"_s},
        {u"City"_s, u"Surulere"_s},
        {u"State"_s, u"Lagos"_s},
        {u"Student Email"_s, u"amaka@example.com"_s},
        {u"Guardian Email"_s, u"obi@example.com"_s},
    };
    const StudentImportRow r = studentimport::fromSheetRow(sheetRow, matcher);
    QCOMPARE(r.name(), u"Amaka Nwosu"_s);
    // Gender is lower-cased on the way in, so "FEMALE" in the sheet becomes the spelling the rest
    // of the import uses.
    QCOMPARE(r.gender, u"female"_s);
    // Numeric cells travel as their exact digits: the registration number is the portal login.
    QCOMPARE(r.registrationNumber, QJsonValue(u"2024117"_s));
    // The double must become plain digits, with no decimal point or exponent. The leading zero is
    // not restored here, because no number format is passed along with the row.
    QCOMPARE(r.nextOfKinPhoneNumber, QJsonValue(u"8031234567"_s));
    QCOMPARE(r.classCode, u"JSS1"_s);
    // The arm itself, not only its level: JSS1 B is not the first JSS1 arm.
    QCOMPARE(r.classId, u"c2"_s);
    QCOMPARE(r.sectionName, std::optional<QString>(u"Junior"_s));
    QCOMPARE(r.previewClass(), u"JSS1 B"_s);
    // The e-mails are optionals: a value when the cell is filled, nothing at all when it is
    // missing.
    QCOMPARE(r.email, std::optional<QJsonValue>(u"amaka@example.com"_s));
    QCOMPARE(r.nextOfKinEmail, std::optional<QJsonValue>(u"obi@example.com"_s));
    QCOMPARE(r.nextOfKinRelationship, QJsonValue(u"Father"_s));
}

void StudentLogicTest::importRowDefaultsAndAlternateHeadings()
{
    const ClassArmMatcher matcher(arms());
    // Uses the second-choice headings "Reg No" and "Class Code", and fills both e-mail headings,
    // of which "Email" must win over "Student Email".
    const StudentImportRow r = studentimport::fromSheetRow({{u"First Name"_s, u"Ife"_s},
                                                            {u"Reg No"_s, u"R-9"_s},
                                                            {u"Class Code"_s, u"JSS1"_s},
                                                            {u"Email"_s, u"i@x.ng"_s},
                                                            {u"Student Email"_s, u"other@x.ng"_s}},
                                                           matcher);
    QCOMPARE(r.registrationNumber, QJsonValue(u"R-9"_s));
    // Defaults for cells the sheet does not have: gender becomes "male", relationship "Parent",
    // and the missing names empty strings, not undefined values.
    QCOMPARE(r.gender, u"male"_s);
    QCOMPARE(r.lastName, QJsonValue(u""_s));
    QCOMPARE(r.middleName, QJsonValue(u""_s));
    QCOMPARE(r.nextOfKinRelationship, QJsonValue(u"Parent"_s));
    QCOMPARE(r.email, std::optional<QJsonValue>(u"i@x.ng"_s));
    // A missing e-mail stays absent instead of turning into an empty string, and the payload test
    // below expects no e-mail member for such a row.
    QVERIFY(!r.nextOfKinEmail);
    QCOMPARE(r.classLabel, u"JSS1 A"_s);

    // "Class" wins over "Class Code" when both are filled.
    const StudentImportRow both =
        studentimport::fromSheetRow({{u"Class Code"_s, u"JSS1"_s}, {u"Class"_s, u"JSS1 B"_s}}, matcher);
    QCOMPARE(both.classLabel, u"JSS1 B"_s);
    // A numeric class cell is turned into text before matching.
    const StudentImportRow numeric = studentimport::fromSheetRow({{u"Class"_s, 4}}, matcher);
    // The number 4 becomes the text "4". That is not the same as "primary4", so no arm matches and
    // the text itself is kept as the class code.
    QCOMPARE(numeric.classCode, u"4"_s);
    QCOMPARE(numeric.previewClass(), u"4"_s);
    // With no class text at all the preview shows a dash, so the cell is not blank.
    QCOMPARE(studentimport::fromSheetRow({}, matcher).previewClass(), u"—"_s);
}

// Each row gives a sheet, how many of its rows survive keptRows(), and the refusal text for those
// that do. An empty text means that the import is not refused.
void StudentLogicTest::importRefusals_data()
{
    QTest::addColumn<QList<OrderedRecord>>("sheet");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("refusal");

    // A record with everything the checks ask for. Gender, phone and relationship are left out,
    // since their absence neither drops a row nor causes a refusal.
    const OrderedRecord good{
        {u"First Name"_s, u"Amaka"_s}, {u"Last Name"_s, u"Nwosu"_s},  {u"Registration Number"_s, u"R1"_s},
        {u"Class"_s, u"JSS1 A"_s},     {u"Address"_s, u"1 Road"_s},   {u"City"_s, u"Ikeja"_s},
        {u"State"_s, u"Lagos"_s},      {u"Guardian Name"_s, u"Obi"_s}};
    // Works on a copy of the good record, so the cases do not affect one another.
    auto without = [&](const QString &heading) {
        OrderedRecord r = good;
        r.removeIf([&](const auto &pair) { return pair.first == heading; });
        return r;
    };
    // Removes the heading before adding it again, so it occurs once with the new value. The pair
    // moves to the end, which does no harm because cells are looked up by heading.
    auto with = [&](const QString &heading, const QJsonValue &value) {
        OrderedRecord r = without(heading);
        r.append({heading, value});
        return r;
    };
    QTest::newRow("clean sheet") << QList<OrderedRecord>{good, good} << 2 << "";
    // An empty list has nothing to refuse, so the refusal is empty as well. A caller has to look
    // at the number of kept rows to notice that nothing would be imported.
    QTest::newRow("no registration numbers at all: nothing kept")
        << QList<OrderedRecord>{without(u"Registration Number"_s), without(u"Registration Number"_s)} << 0 << "";
    // A missing last name drops the row quietly and is not mentioned in the refusal, unlike a
    // missing address.
    QTest::newRow("rows without a last name are dropped")
        << QList<OrderedRecord>{good, without(u"Last Name"_s)} << 1 << "";
    // The second row lacks an address and the third a city: one count covers all the required
    // fields, which gives 2, and the example is the first such row, Bayo. Neither row is dropped,
    // so all three are kept.
    QTest::newRow("missing address names the first such row")
        << QList<OrderedRecord>{good,
                                [&] {
                                    // Built by hand because with() starts from the good record
                                    // each time and can change one heading, while this row differs
                                    // in two.
                                    OrderedRecord r = without(u"Address"_s);
                                    r.removeIf([](const auto &p) { return p.first == u"First Name"_s; });
                                    r.append({u"First Name"_s, u"Bayo"_s});
                                    return r;
                                }(),
                                without(u"City"_s)}
        << 3 << "2 row(s) are missing Address, City, State or Guardian Name (e.g. Bayo Nwosu).";
    QTest::newRow("missing guardian name") << QList<OrderedRecord>{without(u"Guardian Name"_s)} << 1
                                           << "1 row(s) are missing Address, City, State or Guardian Name (e.g. "
                                              "Amaka Nwosu).";
    // The row with the unknown class comes first in the sheet, yet the message is about the
    // missing state and counts 1. The class check has its say once no field is missing.
    QTest::newRow("missing fields are reported before classes")
        << QList<OrderedRecord>{with(u"Class"_s, u"JSS 9"_s), without(u"State"_s)} << 2
        << "1 row(s) are missing Address, City, State or Guardian Name (e.g. Amaka Nwosu).";
    // Counts 2, although "ss2" does match the arm c3: that arm has no section name, and such a row
    // counts as unmatched. The quoted example is the class text of the first of the two.
    QTest::newRow("unmatched class quotes the class code")
        << QList<OrderedRecord>{good, with(u"Class"_s, u"JSS 9"_s), with(u"Class"_s, u"ss2"_s)} << 3
        << "2 row(s) have a class that doesn't match any class in the school (e.g. \"JSS 9\").";
    // A missing class cell gives an empty class code, and the message quotes just that.
    QTest::newRow("empty class quotes nothing") << QList<OrderedRecord>{without(u"Class"_s)} << 1
                                                << "1 row(s) have a class that doesn't match any class in the "
                                                   "school (e.g. \"\").";
}

void StudentLogicTest::importRefusals()
{
    QFETCH(QList<OrderedRecord>, sheet);
    QFETCH(int, kept);
    QFETCH(QString, refusal);

    const auto rows = studentimport::fromSheet(sheet, ClassArmMatcher(arms()));
    // fromSheet() returns one row for each row of the sheet. Dropping rows is the work of
    // keptRows(), and refusal() must be given its result, so that rows that will not be sent
    // cannot stop the import.
    QCOMPARE(rows.size(), sheet.size());
    const auto keptRows = studentimport::keptRows(rows);
    QCOMPARE(keptRows.size(), kept);
    QCOMPARE(studentimport::refusal(keptRows).value_or(QString()), refusal);
}

void StudentLogicTest::importPayloadLeavesOutLabel()
{
    // The class is typed as "jss1a", so the body can be seen to carry the matched arm's own code,
    // section and id instead of the typed text.
    const auto rows = studentimport::fromSheet({{{u"First Name"_s, u"Amaka"_s},
                                                 {u"Last Name"_s, u"Nwosu"_s},
                                                 {u"Registration Number"_s, u"R1"_s},
                                                 {u"Class"_s, u"jss1a"_s},
                                                 {u"Address"_s, u"1 Road"_s},
                                                 {u"City"_s, u"Ikeja"_s},
                                                 {u"State"_s, u"Lagos"_s},
                                                 {u"Guardian Name"_s, u"Obi"_s}}},
                                               ClassArmMatcher(arms()));
    const QJsonArray body = studentimport::payload(rows);
    QCOMPARE(body.size(), 1);
    // Compared as a whole object, so an extra member such as the display label would fail the
    // test. The missing phone is sent as an empty string, while both missing e-mails are left out.
    const QJsonObject expected = obj(R"({"firstName": "Amaka", "lastName": "Nwosu", "middleName": "",
        "gender": "male", "registrationNumber": "R1", "address": "1 Road", "city": "Ikeja", "state": "Lagos",
        "classCode": "JSS1", "sectionName": "Junior", "classId": "c1", "nextOfKinFullname": "Obi",
        "nextOfKinPhoneNumber": "",
        "nextOfKinRelationship": "Parent"})");
    QCOMPARE(body.at(0).toObject(), expected);
}

void StudentLogicTest::replayedCredentials_data()
{
    // payload is what was queued on this computer and body is the service's answer when it is sent
    // later. Both are needed, since some answers hold just the password.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("label"); // empty: nothing is kept
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("login");
    // The answer has nothing but the password, so the name and the login are taken from the queued
    // form: first and last name joined, and the registration number.
    QTest::newRow("enrolment, fallback from the form")
        << u"POST"_s << u"/student/create"_s << R"({"firstName": "Ada", "lastName": "Obi", "registrationNumber": "R1"})"
        << R"({"temporaryPassword": "Kx7pQ2mN9a"})" << u"Reg. number"_s << u"Ada Obi"_s << u"R1"_s;
    // Here names and logins come from the list in the answer, and the queued payload is empty. The
    // second entry has no password and is skipped, which leaves one credential of two.
    QTest::newRow("bulk admission")
        << u"POST"_s << u"/student/bulk-create"_s << R"([])"
        << R"({"credentials": [{"name": "Bo", "registrationNumber": "R2", "temporaryPassword": "x"},
                                          {"name": "No password", "registrationNumber": "R3"}]})"
        << u"Reg. number"_s << u"Bo"_s << u"R2"_s;
    // A staff account reads surname in place of lastName and uses the e-mail as the login, under a
    // label of its own.
    QTest::newRow("staff account") << u"POST"_s << u"/staff/create"_s
                                   << R"({"firstName": "Tolu", "surname": "Ade", "email": "tolu@school.ng"})"
                                   << R"({"temporaryPassword": "Pw"})" << u"Email / staff ID"_s << u"Tolu Ade"_s
                                   << u"tolu@school.ng"_s;
    // The answer does hold a password, but the request is an update, so nothing is kept: the kind
    // of request decides first, then the answer.
    QTest::newRow("an edit carries none") << u"PUT"_s << u"/student/update/1"_s << R"({})"
                                          << R"({"temporaryPassword": "Pw"})" << QString() << QString() << QString();
    QTest::newRow("an answer without a password") << u"POST"_s << u"/student/create"_s << R"({})"
                                                  << R"({"message": "ok"})" << QString() << QString() << QString();
}

void StudentLogicTest::replayedCredentials()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, payload);
    QFETCH(QString, body);
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(QString, login);
    QueuedMutation entry;
    entry.descriptor.method = method;
    entry.descriptor.path = path;
    // The payload may be an array, as for a bulk admission, or an object. object() of a document
    // holding an array gives an empty object, so the kind has to be checked before converting.
    entry.descriptor.payload = QJsonDocument::fromJson(payload.toUtf8()).isArray()
                                   ? QJsonValue(QJsonDocument::fromJson(payload.toUtf8()).array())
                                   : QJsonValue(QJsonDocument::fromJson(payload.toUtf8()).object());
    // The batch must carry over the owner of the queued entry, which is checked below, so that the
    // passwords stay tied to the account that queued the request.
    entry.ownerId = u"u1"_s;
    ApiResponse response;
    response.data = QJsonDocument::fromJson(body.toUtf8()).object();
    const auto batch = PendingCredentials::fromReplay(entry, response);
    // An empty label in the row means that no batch is expected. The early return then keeps the
    // lines below from reading an empty result.
    QCOMPARE(batch.has_value(), !label.isEmpty());
    if (!batch)
        return;
    QCOMPARE(batch->loginLabel, label);
    QCOMPARE(batch->ownerId, u"u1"_s);
    QCOMPARE(batch->credentials.size(), 1);
    QCOMPARE(batch->credentials.first().name, name);
    QCOMPARE(batch->credentials.first().login, login);
}

void StudentLogicTest::promotionResult_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("text");
    // sent is the number of students in the request. The text names it when the answer gives no
    // count, or a lower count with no reasons.
    QTest::newRow("all moved") << R"({"data": {"promotedCount": 14, "refused": []}})" << 14
                               << u"14 student(s) moved to JSS2 A."_s;
    // 12 moved and 2 refused account for all 14, so the message lists the names and reasons and
    // adds no sentence about a shortfall.
    QTest::newRow("refusals named")
        << R"({"data": {"promotedCount": 12, "refused": [{"name": "Ada Obi", "reason": "is inactive"},
              {"name": "Musa Bello", "reason": "no longer in JSS1 A"}]}})"
        << 14
        << u"12 student(s) moved to JSS2 A. Not moved: Ada Obi (is inactive), Musa Bello (no longer in JSS1 A)."_s;
    // The count stands at the top level here, not inside "data", and is read all the same. 14 sent
    // less 13 moved leaves the 1 in the message.
    QTest::newRow("short count without reasons")
        << R"({"promotedCount": 13})" << 14 << u"13 student(s) moved to JSS2 A. 1 of the 14 sent were not moved."_s;
    // Without a count in the answer, the number sent is taken as the number moved.
    QTest::newRow("no count: the students sent") << R"({"message": "ok"})" << 5 << u"5 student(s) moved to JSS2 A."_s;
}

void StudentLogicTest::promotionResult()
{
    QFETCH(QString, body);
    QFETCH(int, sent);
    QFETCH(QString, text);
    QCOMPARE(studentmessages::promotionResult(QJsonDocument::fromJson(body.toUtf8()).object(), sent, u"JSS2 A"_s),
             text);
}

void StudentLogicTest::exactNumberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("registration number") << 20260950.0 << u"20260950"_s;
    QTest::newRow("phone without its zero") << 8031110001.0 << u"8031110001"_s;
    // Fifteen digits must come out in full; a general number format with fewer significant digits
    // would switch to an exponent.
    QTest::newRow("long digits") << 123456789012345.0 << u"123456789012345"_s;
    QTest::newRow("fraction") << 12.5 << u"12.5"_s;
    // The nearest double is not exactly 0.1. The text must be the short form that was typed, not
    // the long expansion of the stored value.
    QTest::newRow("decimal that binary cannot hold") << 0.1 << u"0.1"_s;
    // Plain decimals are wanted for small values too, where a general format would write 1e-06.
    QTest::newRow("tiny") << 0.000001 << u"0.000001"_s;
    QTest::newRow("negative") << -42.0 << u"-42"_s;
}

void StudentLogicTest::exactNumberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(studentimport::exactText(value), text);
}

// An empty result means that the format code is not a plain digit pattern, or that the value does
// not suit one. The import then falls back to the exact digits of the number.
void StudentLogicTest::digitPatterns_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    // Eleven zeros and ten digits: the missing place is filled on the left, which gives back the
    // zero of the phone number.
    QTest::newRow("zero padded") << u"00000000000"_s << 8031110001.0 << u"08031110001"_s;
    QTest::newRow("already long enough") << u"00000000000"_s << 23480311100.0 << u"23480311100"_s;
    // The pattern sets a least width, not a greatest: four places do not cut a number of ten
    // digits.
    QTest::newRow("longer than the pattern") << u"0000"_s << 8031110001.0 << u"8031110001"_s;
    // The quoted zero is literal text placed before the digits, and the ten # places take the ten
    // digits. A backslash before the zero, in the next row, has the same effect.
    QTest::newRow("literal zero in quotes") << u"\"0\"##########"_s << 8031110001.0 << u"08031110001"_s;
    QTest::newRow("escaped zero") << u"\\0##########"_s << 8031110001.0 << u"08031110001"_s;
    // Digits fill the places from the right and the spaces stay where the pattern has them: ten
    // digits in eleven places of 4, 3 and 4 give 0803 111 0001.
    QTest::newRow("grouped") << u"0000 000 0000"_s << 8031110001.0 << u"0803 111 0001"_s;
    QTest::newRow("hash only") << u"#"_s << 42.0 << u"42"_s;
    // This row and the next three have codes with something besides digit places and literals: a
    // decimal point, a thousands comma, date letters, a second section. None of them may be
    // applied as padding.
    QTest::newRow("decimals are not a digit pattern") << u"0.00"_s << 5.0 << QString();
    QTest::newRow("thousands are not") << u"#,##0"_s << 5000.0 << QString();
    QTest::newRow("dates are not") << u"yyyy-mm-dd"_s << 45000.0 << QString();
    QTest::newRow("sections are not") << u"0;-0"_s << 5.0 << QString();
    // The pattern is a good one here and the value is not: a fraction, or the negative number in
    // the next row, gives an empty result too.
    QTest::newRow("fractions are not padded") << u"00000"_s << 12.5 << QString();
    QTest::newRow("negatives are not padded") << u"00000"_s << -12.0 << QString();
}

void StudentLogicTest::digitPatterns()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(SheetNumberFormats::applyDigitPattern(code, value), shown);
}

// A real workbook, written by the spreadsheet library with number formats on its cells, read the way
// the bulk admission reads it.
void StudentLogicTest::phoneKeepsTheZeroItsFormatShows()
{
    QTemporaryDir dir;
    // Kept as UTF-8 bytes because the spreadsheet library takes a C string; it is turned back into
    // a QString when the file is opened for reading.
    const QByteArray path = dir.filePath(u"phones.xlsx"_s).toUtf8();
    lxw_workbook *book = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *padded = workbook_add_format(book);
    format_set_num_format(padded, "00000000000");
    lxw_format *literal = workbook_add_format(book);
    format_set_num_format(literal, "\"0\"##########");
    lxw_format *twoDecimals = workbook_add_format(book);
    format_set_num_format(twoDecimals, "0.00");
    const char *headings[] = {"First Name", "Registration Number", "Guardian Phone"};
    for (int c = 0; c < 3; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headings[c], nullptr);
    const char *names[] = {"Ada", "Bola", "Chidi", "Dayo", "Efe"};
    // Starts at 1 because row 0 holds the headings. The registration numbers run from 20260951 to
    // 20260955 and are written with no format.
    for (int r = 1; r <= 5; ++r) {
        worksheet_write_string(sheet, lxw_row_t(r), 0, names[r - 1], nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 1, 20260950 + r, nullptr);
    }
    // One phone for each way a sheet can hold it: a padding format, a literal zero in the format,
    // text, a bare number, and a number with an unrelated format. The first three show their zero
    // and must keep it; the last two do not.
    worksheet_write_number(sheet, 1, 2, 8031110001, padded);
    worksheet_write_number(sheet, 2, 2, 8031110002, literal);
    worksheet_write_string(sheet, 3, 2, "08031110003", nullptr); // typed as text
    worksheet_write_number(sheet, 4, 2, 8031110004, nullptr);    // no format: the zero is gone in the sheet too
    worksheet_write_number(sheet, 5, 2, 8031110005, twoDecimals);
    // Closing is what writes the file to disk, so it must come before the read below. It also
    // frees the workbook with its sheets and formats, which may not be used afterwards.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    QFile file(QString::fromUtf8(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The same bytes are read twice: once for the cell values, once for the number formats.
    // fromSheet() brings the two together, since a value alone does not tell that its cell showed
    // a leading zero.
    const QByteArray bytes = file.readAll();
    const WorkbookReadResult read = readWorkbookBytes(bytes);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const auto rows = studentimport::fromSheet(read.rows, ClassArmMatcher(arms()), SheetNumberFormats::fromXlsx(bytes));
    QCOMPARE(rows.size(), 5);
    QStringList phones, registrations;
    for (const StudentImportRow &r : rows) {
        phones << r.nextOfKinPhoneNumber.toString();
        registrations << r.registrationNumber.toString();
    }
    // The fourth phone has no format and the fifth has "0.00", which is not a digit pattern, so
    // both come through as the bare digits.
    QCOMPARE(phones,
             (QStringList{u"08031110001"_s, u"08031110002"_s, u"08031110003"_s, u"8031110004"_s, u"8031110005"_s}));
    QCOMPARE(registrations, (QStringList{u"20260951"_s, u"20260952"_s, u"20260953"_s, u"20260954"_s, u"20260955"_s}));
    // The registration numbers have no padded format, so nothing is recorded for them.
    QVERIFY(SheetNumberFormats::fromXlsx(bytes).shown(u"Registration Number"_s, 20260951).isEmpty());
    // Bytes that are not a workbook give an empty set of formats, so the import can go on with
    // plain digits.
    QVERIFY(SheetNumberFormats::fromXlsx("not a zip").isEmpty());
}

void StudentLogicTest::enrolFormRules_data()
{
    // Two separate checks: complete is what the form itself demands, submittable is the narrower
    // test made before sending. Either can pass where the other fails.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("submittable");

    QTest::newRow("all filled") << ""
                                << "" << true << true;
    QTest::newRow("no first name") << "firstName"
                                   << "" << false << false;
    // Completeness counts three spaces as filled in, whereas the second check trims first and
    // finds nothing.
    QTest::newRow("first name only spaces: accepted by the form, then ignored") << "firstName"
                                                                                << "   " << true << false;
    QTest::newRow("registration only spaces") << "registrationNumber"
                                              << " " << true << false;
    QTest::newRow("no class") << "classId"
                              << "" << false << false;
    // Address, city, state, guardian name and relationship are demanded by the form but not by the
    // submit check, hence false and then true in these rows.
    QTest::newRow("no address") << "address"
                                << "" << false << true;
    QTest::newRow("no city") << "city"
                             << "" << false << true;
    QTest::newRow("no state") << "state"
                              << "" << false << true;
    QTest::newRow("no guardian name") << "guardianName"
                                      << "" << false << true;
    QTest::newRow("no relationship") << "relationship"
                                     << "" << false << true;
    QTest::newRow("guardian phone optional") << "guardianPhone"
                                             << "" << true << true;
    QTest::newRow("middle name optional") << "middleName"
                                          << "" << true << true;
    // An e-mail may be left empty, but one that is typed has to be well formed for the form to be
    // complete. The submit check does not look at it.
    QTest::newRow("bad student e-mail") << "email"
                                        << "ade@" << false << true;
    QTest::newRow("bad guardian e-mail") << "guardianEmail"
                                         << "not an address" << false << true;
    QTest::newRow("empty e-mails are fine") << "email"
                                            << "" << true << true;
}

void StudentLogicTest::enrolFormRules()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, complete);
    QFETCH(bool, submittable);

    // Filled by position and all strings, so a member added or moved in EnrolForm would shift the
    // values without a compile error. Guardian phone comes before relationship, and the two
    // e-mails are last.
    EnrolForm f{u"Ada"_s,   u"Obi"_s,   u""_s,        u"male"_s, u"KVX/2025/001"_s, u"c1"_s,       u"1 Road"_s,
                u"Ikeja"_s, u"Lagos"_s, u"Mrs Obi"_s, u"0803"_s, u"Mother"_s,       u"ada@x.ng"_s, u""_s};
    // Maps the names used in the data rows to the members of this form. The pointers lead into f,
    // so it must stay in place while they are used.
    const QHash<QString, QString *> fields{{u"firstName"_s, &f.firstName},
                                           {u"registrationNumber"_s, &f.registrationNumber},
                                           {u"classId"_s, &f.classId},
                                           {u"address"_s, &f.address},
                                           {u"city"_s, &f.city},
                                           {u"state"_s, &f.state},
                                           {u"guardianName"_s, &f.guardianName},
                                           {u"relationship"_s, &f.relationship},
                                           {u"guardianPhone"_s, &f.guardianPhone},
                                           {u"middleName"_s, &f.middleName},
                                           {u"email"_s, &f.email},
                                           {u"guardianEmail"_s, &f.guardianEmail}};
    // An empty name leaves the form as it is. Any other name must be in the map: value() gives a
    // null pointer for an unknown one, and the next line writes through it.
    if (!field.isEmpty())
        *fields.value(field) = value;
    QCOMPARE(studentforms::enrolFormComplete(f), complete);
    QCOMPARE(studentforms::enrolSubmittable(f), submittable);
}

void StudentLogicTest::enrolPayload()
{
    // Nearly every text has spaces around it, and the middle name, phone and student e-mail are
    // nothing but spaces, so both trimming and the treatment of blanks can be seen in the body.
    EnrolForm f{u" Ada "_s,  u" Obi"_s,   u"  "_s,        u"female"_s, u" KVX/2025/001 "_s, u"c1"_s, u" 1 Road "_s,
                u"Ikeja "_s, u" Lagos"_s, u" Mrs Obi "_s, u"  "_s,     u" Mother "_s,       u"  "_s, u" obi@x.ng "_s};
    const QJsonObject arm = arms().at(0).toObject();
    // Blank fields are treated in two ways: middle name and phone are sent as empty strings, while
    // the blank student e-mail is left out. The class goes by id, and the section id is taken from
    // the arm, not from the form.
    QCOMPARE(studentforms::enrolPayload(f, arm), obj(R"({"firstName": "Ada", "lastName": "Obi", "middleName": "",
        "gender": "female", "registrationNumber": "KVX/2025/001", "class": "c1", "section": "s1",
        "address": "1 Road", "city": "Ikeja", "state": "Lagos", "nextOfKinFullname": "Mrs Obi",
        "nextOfKinPhoneNumber": "", "nextOfKinRelationship": "Mother", "nextOfKinEmail": "obi@x.ng"})"));

    // An arm whose section is a bare value sends no section.
    f.classId = u"c3"_s;
    // The e-mail left out above is now filled in, to show that it is sent when there is one.
    f.email = u"ada@x.ng"_s;
    const QJsonObject p = studentforms::enrolPayload(f, arms().at(2).toObject());
    QVERIFY(!p.contains(u"section"_s));
    QCOMPARE(p.value(u"email"_s).toString(), u"ada@x.ng"_s);

    // clearTexts() empties what was typed but leaves the two choices, gender and class, as they
    // were.
    f.clearTexts();
    QVERIFY(f.firstName.isEmpty() && f.registrationNumber.isEmpty() && f.guardianEmail.isEmpty());
    QCOMPARE(f.gender, u"female"_s);
    QCOMPARE(f.classId, u"c3"_s);
}

void StudentLogicTest::editFormFromStudentAndPayload()
{
    EditForm f = EditForm::fromStudent(students().at(0).toObject());
    QCOMPARE(f.firstName, u"Chinedu"_s);
    QCOMPARE(f.middleName, u"Emeka"_s);
    QCOMPARE(f.classId, u"c1"_s);
    QCOMPARE(f.guardianName, u"Ada Okafor"_s);
    // The guardian in this record has no relationship, and the form gets an empty string for it.
    QCOMPARE(f.relationship, QString());

    const EditForm second = EditForm::fromStudent(students().at(1).toObject());
    QCOMPARE(second.gender, u"female"_s); // "Female" lower-cased
    // A record with no gender and no class: gender falls back to "male", but the class has no
    // default, so the form stays incomplete until one is chosen.
    const EditForm fourth = EditForm::fromStudent(obj(R"({"firstName": "X", "lastName": "Y"})"));
    QCOMPARE(fourth.gender, u"male"_s);
    QVERIFY(fourth.classId.isEmpty());
    QVERIFY(!studentforms::editFormComplete(fourth)); // class is required

    f.firstName = u" Chinedu "_s;
    f.relationship = u" Mother "_s;
    // The whole body is compared: values are trimmed, guardian fields are sent flat as for an
    // enrolment, and there is no registration number, address or e-mail in it.
    QCOMPARE(studentforms::editPayload(f, arms().at(0).toObject()),
             obj(R"({"firstName": "Chinedu", "lastName": "Okafor", "middleName": "Emeka", "gender": "male",
                 "class": "c1", "section": "s1", "nextOfKinFullname": "Ada Okafor", "nextOfKinPhoneNumber": "0803",
                 "nextOfKinRelationship": "Mother"})"));
    // With no class chosen the body leaves out both class and section instead of sending them
    // empty.
    f.classId.clear();
    const QJsonObject noClass = studentforms::editPayload(f, {});
    QVERIFY(!noClass.contains(u"class"_s));
    QVERIFY(!noClass.contains(u"section"_s));

    // Spaces alone do not count as a last name when the edit is about to be sent.
    f.lastName = u"  "_s;
    QVERIFY(!studentforms::editSubmittable(f));
}

void StudentLogicTest::emailAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "ada@example.com" << true;
    QTest::newRow("subdomain and plus") << "ada+school@mail.example.com.ng" << true;
    // The spaces around the address are ignored, while the space inside one in a row below makes
    // it invalid.
    QTest::newRow("surrounding spaces") << "  ada@example.com " << true;
    QTest::newRow("no domain dot is allowed") << "ada@localhost" << true;
    QTest::newRow("no at") << "ada.example.com" << false;
    QTest::newRow("nothing after at") << "ada@" << false;
    QTest::newRow("space inside") << "ada obi@example.com" << false;
    // A part of the domain may not begin with a hyphen, though the domain need not have a dot, as
    // the localhost row shows.
    QTest::newRow("label starting with hyphen") << "ada@-example.com" << false;
    QTest::newRow("empty") << "" << false;
}

void StudentLogicTest::emailAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(studentforms::isEmailAddress(text), ok);
}

// "active" is the one status here that turns into "inactive"; the others, a missing one included,
// become "active".
void StudentLogicTest::statusToggle_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("next");
    QTest::newRow("active") << "active"
                            << "inactive";
    QTest::newRow("inactive") << "inactive"
                              << "active";
    QTest::newRow("graduated is made active") << "graduated"
                                              << "active";
    QTest::newRow("missing") << ""
                             << "active";
}

void StudentLogicTest::statusToggle()
{
    QFETCH(QString, status);
    QFETCH(QString, next);
    QCOMPARE(studentforms::toggledStatus(status), next);
}

void StudentLogicTest::rosterColumns()
{
    const QJsonObject s = obj(R"({"registrationNumber": "KVX/1", "firstName": "Ada", "lastName": "Obi",
        "gender": "female", "class": {"code": "JSS1", "subclass": "A"}, "section": {"name": "Junior"},
        "status": "active", "nextOfKin": {"fullName": "Mrs Obi", "phoneNumber": "0803"}})");
    const OrderedRecord row = studentroster::row(s);
    QStringList headings;
    QStringList values;
    // Headings and values are gathered separately because the order of the columns is part of what
    // is checked: a row is an ordered list of pairs, written to the sheet from left to right.
    for (const auto &[k, v] : row) {
        headings << k;
        values << v.toString();
    }
    QCOMPARE(headings, (QStringList{u"Registration Number"_s, u"Full Name"_s, u"Gender"_s, u"Class"_s, u"Arm"_s,
                                    u"Section"_s, u"Status"_s, u"Guardian Name"_s, u"Guardian Phone"_s}));
    // "Ada  Obi" has two spaces because the empty middle name keeps its place between the others.
    // The ends are trimmed, as the bare record below shows with "Ada".
    QCOMPARE(values, (QStringList{u"KVX/1"_s, u"Ada  Obi"_s, u"female"_s, u"JSS1"_s, u"A"_s, u"Junior"_s, u"active"_s,
                                  u"Mrs Obi"_s, u"0803"_s}));

    // A bare record: the full name trimmed, "General" for the section, empty cells elsewhere.
    const OrderedRecord bare = studentroster::row(obj(R"({"firstName": "Ada"})"));
    QCOMPARE(bare.at(1).second.toString(), u"Ada"_s);
    // Tested for undefined, since toString() would give an empty string for a missing value as
    // well as for an empty one.
    QVERIFY(bare.at(0).second.isUndefined());
    QCOMPARE(bare.at(3).second.toString(), QString());
    QCOMPARE(bare.at(5).second.toString(), u"General"_s);
    // The sheet and file names are fixed by the test, so changing either constant has to be done
    // in both places.
    QCOMPARE(studentroster::kSheetName, u"Students"_s);
    QCOMPARE(studentroster::kFileName, u"Korvex_Students_Roster.xlsx"_s);
}

void StudentLogicTest::profileAndClassTexts()
{
    using namespace studentfields;
    // The profile writes the arm in brackets and puts "General" where there is none. The table
    // uses a dot and leaves the arm out, so the two texts cannot stand in for each other.
    QCOMPARE(profileClassText(students().at(0).toObject()), u"JSS1 (A)"_s);
    QCOMPARE(profileClassText(students().at(2).toObject()), u"SS2 (General)"_s);
    QCOMPARE(shortName(students().at(0).toObject()), u"Chinedu Okafor"_s);
    // The label is the code and the subclass with a space between. SS2 has an empty subclass and
    // gets no trailing space.
    QCOMPARE(armLabel(arms().at(0).toObject()), u"JSS1 A"_s);
    QCOMPARE(armLabel(arms().at(2).toObject()), u"SS2"_s);
    QCOMPARE(armSectionId(arms().at(0).toObject()), std::optional<QString>(u"s1"_s));
    // The section of this arm is a plain string, not a record with an id, so there is no id to
    // return. That is why an enrolment into it sends no section.
    QVERIFY(!armSectionId(arms().at(2).toObject()));
    // The service may send a student's class as a bare id: treated as no class.
    QCOMPARE(classArmText(obj(R"({"class": "c1"})")), u"N/A"_s);
}

void StudentLogicTest::flattenClassGroups()
{
    // Groups with an empty list or no list add nothing: 2 + 0 + 1 + 0 gives three arms, and "c"
    // keeps its place after "a" and "b".
    const QJsonValue body = obj(R"({"data": [{"section": "Junior", "classes": [{"_id": "a"}, {"_id": "b"}]},
                                             {"classes": []}, {"classes": [{"_id": "c"}]}, {"name": "no list"}]})");
    const QJsonArray flat = studentfields::flattenClassGroups(body);
    QCOMPARE(flat.size(), 3);
    QCOMPARE(flat.at(2).toObject().value(u"_id"_s).toString(), u"c"_s);
    // A body of the wrong kind gives an empty list, so callers need not check its shape first.
    QVERIFY(studentfields::flattenClassGroups(QJsonValue(u"oops"_s)).isEmpty());
}

namespace {

// Makes a queue entry as if the request had been stored while offline. The status defaults to one
// still waiting to be sent; "FAILED" stands for one that the service refused.
QueuedMutation queuedWrite(const QString &method, const QString &path, const char *payload,
                           const QString &status = u"PENDING"_s)
{
    QueuedMutation m;
    m.descriptor.method = method;
    m.descriptor.path = path;
    // A bulk admission is queued as an array and the other writes as an object, so the kind is
    // checked before converting; an array read as an object would come out empty and its rows
    // would not be counted.
    m.descriptor.payload = QJsonDocument::fromJson(payload).isArray()
                               ? QJsonValue(QJsonDocument::fromJson(payload).array())
                               : QJsonValue(QJsonDocument::fromJson(payload).object());
    // The id is worked out from path and payload, so it is the same for the same write. Two
    // entries alike in both would share an id, and the status makes no difference to it.
    m.localId = u"offline-mut-1-"_s + QString::number(qHash(path + QLatin1String(payload)), 36);
    m.status = status;
    // A refused entry also carries the reason, as the real queue would after an answer from the
    // service.
    if (status == u"FAILED"_s)
        m.errorMessage = u"Registration number already in use"_s;
    return m;
}

} // namespace

void StudentLogicTest::waitingEnrolmentsCounted_data()
{
    // The badge starts from a total of 319, and the second part of the text appears only when
    // something is waiting.
    QTest::addColumn<QList<QueuedMutation>>("queue");
    QTest::addColumn<QString>("badge");
    const char *bulk = R"([{"firstName": "A"}, {"firstName": "B"}, {"firstName": "C"}])";
    QTest::newRow("nothing waits") << QList<QueuedMutation>{} << u"319 Total"_s;
    QTest::newRow("one enrolment") << QList<QueuedMutation>{queuedWrite(u"POST"_s, u"/student/create"_s, "{}")}
                                   << u"319 Total · 1 waiting to be added"_s;
    // One single enrolment and an import of three rows make 4: an import counts by the length of
    // its array, not as one request.
    QTest::newRow("an import counts its rows")
        << QList<QueuedMutation>{queuedWrite(u"POST"_s, u"/student/create"_s, "{}"),
                                 queuedWrite(u"POST"_s, u"/student/bulk-create"_s, bulk)}
        << u"319 Total · 4 waiting to be added"_s;
    // The 319 stays alone here, because a failed entry is not going to be sent by itself and must
    // not be promised as an addition.
    QTest::newRow("a refused enrolment will not be added")
        << QList<QueuedMutation>{queuedWrite(u"POST"_s, u"/student/create"_s, "{}", u"FAILED"_s)} << u"319 Total"_s;
    // Neither an update nor a change of status adds a student, so both are passed over although
    // they are waiting.
    QTest::newRow("edits and switches add nobody")
        << QList<QueuedMutation>{queuedWrite(u"PUT"_s, u"/student/update/s1"_s, "{}"),
                                 queuedWrite(u"PATCH"_s, u"/student/deactivate/s1?status=inactive"_s, "{}")}
        << u"319 Total"_s;
}

void StudentLogicTest::waitingEnrolmentsCounted()
{
    QFETCH(QList<QueuedMutation>, queue);
    QFETCH(QString, badge);
    QCOMPARE(queuedstudents::totalText(319, queuedstudents::waitingToBeAdded(queue)), badge);
}

// An enrolment or an edit sends the class arm by id and the guardian as separate fields; the row
// reads both as the service lists them. A refused edit leaves the service's values.
void StudentLogicTest::waitingStudentsShownAsTheServiceListsThem()
{
    // This local list hides the arms() function above, so the ids and codes here are the test's
    // own.
    const QJsonArray arms{QJsonObject{{"_id", "arm1"}, {"code", "JSS 1"}, {"subclass", "A"}},
                          QJsonObject{{"_id", "arm2"}, {"code", "Primary 2"}, {"subclass", "B"}}};
    // Both students start in arm1. The first guardian has a phone, which the edit below does not
    // mention; the second has a name alone.
    const QJsonArray served{
        QJsonObject{{"_id", "s1"},
                    {"firstName", "Musa"},
                    {"lastName", "Bello"},
                    {"status", "active"},
                    {"class", arms.at(0)},
                    {"nextOfKin", QJsonObject{{"fullName", "Hauwa Bello"}, {"phoneNumber", "080"}}}},
        QJsonObject{{"_id", "s2"},
                    {"firstName", "Ada"},
                    {"lastName", "Eze"},
                    {"status", "active"},
                    {"class", arms.at(0)},
                    {"nextOfKin", QJsonObject{{"fullName", "Obi Eze"}}}}};
    // The order is the order of queueing, oldest first, and the positions checked below depend on
    // it: two enrolments waiting, one edit waiting, one edit refused, one enrolment refused.
    const QList<QueuedMutation> queue{
        queuedWrite(u"POST"_s, u"/student/create"_s,
                    R"({"firstName": "Chiamaka", "lastName": "Obi", "class": "arm2", "nextOfKinFullname": "Ngozi Obi",
                        "nextOfKinPhoneNumber": "0803", "nextOfKinRelationship": "Mother"})"),
        queuedWrite(u"POST"_s, u"/student/create"_s, R"({"firstName": "Tobi", "lastName": "Ade", "class": "gone"})"),
        queuedWrite(
            u"PUT"_s, u"/student/update/s1"_s,
            R"({"firstName": "Musa", "lastName": "Bello", "class": "arm2", "nextOfKinFullname": "Sani Bello"})"),
        queuedWrite(u"PUT"_s, u"/student/update/s2"_s, R"({"class": "arm2", "nextOfKinFullname": "Refused Name"})",
                    u"FAILED"_s),
        queuedWrite(u"POST"_s, u"/student/create"_s,
                    R"({"firstName": "Kemi", "class": "arm1", "nextOfKinFullname": "Yemi"})", u"FAILED"_s)};
    const QJsonArray shown = queuedstudents::overlay(served, queue, arms);
    // Two students from the service and three enrolments, the refused one included, make 5. The
    // two edits change rows or leave them and add none.
    QCOMPARE(shown.size(), 5);
    // A refused enrolment shows what was typed, and is not said to be active.
    QCOMPARE(shown.at(0).toObject().value("firstName").toString(), u"Kemi"_s);
    // The payload holds the class as the id "arm1"; the row must hold the whole arm, or the class
    // text would read "N/A".
    QCOMPARE(studentfields::classArmText(shown.at(0).toObject()), u"JSS 1 • A"_s);
    QCOMPARE(shown.at(0).toObject().value("nextOfKin").toObject().value("fullName").toString(), u"Yemi"_s);
    QVERIFY(!shown.at(0).toObject().contains("status"));
    // Skips the refused enrolment at the top, so row(0) and row(1) are the waiting enrolments and
    // row(2) and row(3) the students s1 and s2 from the service.
    const auto row = [&](int i) { return shown.at(i + 1).toObject(); };
    // Newest enrolment first: an arm this computer does not know is not named.
    QCOMPARE(row(0).value("firstName").toString(), u"Tobi"_s);
    // The id "gone" is in neither arm of the list, so the row has no class record to show and
    // reads as a student without one.
    QCOMPARE(studentfields::classArmText(row(0)), u"N/A"_s);
    QCOMPARE(row(1).value("firstName").toString(), u"Chiamaka"_s);
    QCOMPARE(studentfields::classArmText(row(1)), u"Primary 2 • B"_s);
    // The flat guardian fields of the payload are gathered into one object under the names the
    // service uses, nextOfKinFullname becoming fullName, for instance.
    QCOMPARE(row(1).value("nextOfKin").toObject(),
             (QJsonObject{{"fullName", "Ngozi Obi"}, {"phoneNumber", "0803"}, {"relationship", "Mother"}}));
    // A waiting enrolment is shown as active although its payload has no status, unlike the
    // refused one above.
    QCOMPARE(row(1).value("status").toString(), u"active"_s);
    // The edit moves Musa and names his new guardian, keeping the phone the service holds.
    QCOMPARE(studentfields::classArmText(row(2)), u"Primary 2 • B"_s);
    // The guardian is merged member by member: the name comes from the edit and the phone "080"
    // from the service. Replacing the object whole would lose the phone.
    QCOMPARE(row(2).value("nextOfKin").toObject(), (QJsonObject{{"fullName", "Sani Bello"}, {"phoneNumber", "080"}}));
    // The refused edit shows what the service kept.
    QCOMPARE(studentfields::classArmText(row(3)), u"JSS 1 • A"_s);
    // The edit of s2 failed, so neither its class nor its guardian name may reach the row.
    QCOMPARE(row(3).value("nextOfKin").toObject().value("fullName").toString(), u"Obi Eze"_s);
}

// Runs under a QCoreApplication, so no display is needed. That suffices because the tests use
// models, forms and files but create no widgets.
QTEST_GUILESS_MAIN(StudentLogicTest)
#include "StudentLogicTest.moc"
