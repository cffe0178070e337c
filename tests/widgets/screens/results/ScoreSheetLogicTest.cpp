/*
 * Exercises the score sheet logic without a window: plain rows and JSON go into the scoresheet
 * functions, and the returned values, texts and payloads are compared with literal expectations.
 * Most cases are table driven: Qt Test runs a slot once per row of its matching _data slot, and
 * QFETCH reads the columns by name, so names and types must agree between the two. The cases share
 * no state and can run in any order. Several rules recur throughout: a blank mark differs from a
 * 0, the number of CAs decides whether the third one counts, and marks are checked against limits
 * separately from being read.
 */
#include "screens/results/ScoreSheet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace korvex;

namespace {
// Builds a row in which every mark is present. A 0 passed here is an entered 0, not a blank, so
// such rows count in the statistics; cases that need blanks build ScoreSheetRow directly with {}.
ScoreSheetRow row(const QString &reg, double ca1, double ca2, double ca3, double exam)
{
    // Values follow the field order of the struct: id, name, registration number, three CAs, exam.
    // Id and name are derived from the registration number, so row("A/1", ...) has the id "id-A/1"
    // and the name "Student A/1", which the expected rows of the import case spell out in full.
    return ScoreSheetRow{"id-" + reg, "Student " + reg, reg, ca1, ca2, ca3, exam};
}
} // namespace

// Totals, statistics, the save body, the export and the import of a score sheet.
class ScoreSheetLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The marks arrive in a separate list from the students, so parsing has to join the two by
    // student id. Student s1 has no assignment and must still get a row.
    void parseJoinsNamesAndScores()
    {
        // The payload mixes ordinary and awkward input: s1 has an empty middle name, s2's
        // assignment carries the student as a nested object rather than a bare id and has no
        // thirdCA key, and the subject name is empty.
        const QJsonObject payload{
            {"students", QJsonArray{QJsonObject{{"_id", "s1"},
                                                {"firstName", "Ada"},
                                                {"middleName", ""},
                                                {"lastName", "Obi"},
                                                {"registrationNumber", "SHA/1"}},
                                    QJsonObject{{"_id", "s2"},
                                                {"firstName", "Tunde"},
                                                {"middleName", "K"},
                                                {"lastName", "Bello"},
                                                {"registrationNumber", "SHA/2"}}}},
            {"assignments", QJsonArray{QJsonObject{{"studentId", QJsonObject{{"_id", "s2"}}},
                                                   {"firstCA", 12.5},
                                                   {"secondCA", 10},
                                                   {"exam", 40}}}},
            {"subjectClass", QJsonObject{{"subject", QJsonObject{{"subjectName", ""}}},
                                         {"class", QJsonObject{{"code", "JSS1"}, {"subclass", "B"}}}}}};
        const ScoreSheetData d = scoresheet::parse(payload);
        // An empty subject name falls back to a generic title.
        QCOMPARE(d.subjectName, QStringLiteral("Score Sheet"));
        // The label joins class code and subclass with a space.
        QCOMPARE(d.classLabel, QStringLiteral("JSS1 B"));
        QCOMPARE(d.rows.size(), 2);
        // Marks nobody entered are blank, not 0.
        QCOMPARE(d.rows.at(0), (ScoreSheetRow{"s1", "Ada Obi", "SHA/1", {}, {}, {}, {}}));
        // The missing thirdCA key gives a blank third mark, while the integers 10 and 40 are read
        // like the fractional 12.5. The middle name appears here, whereas for s1 the empty one
        // leaves no double space.
        QCOMPARE(d.rows.at(1), (ScoreSheetRow{"s2", "Tunde K Bello", "SHA/2", 12.5, 10, {}, 40}));
    }

    // Both rows use the same marks, 20, 20, 20 and 60, and differ only in the number of CAs: with
    // three the total is 60 + 60 = 120, with two it is 40 + 60 = 100.
    void totals_data()
    {
        QTest::addColumn<int>("noOfCa");
        QTest::addColumn<double>("ca3");
        QTest::addColumn<QString>("caTotal");
        QTest::addColumn<QString>("total");
        QTest::newRow("three CAs full marks") << 3 << 20.0 << "60.0" << "120.0";
        QTest::newRow("two CAs ignore the third") << 2 << 20.0 << "40.0" << "100.0";
    }

    void totals()
    {
        QFETCH(int, noOfCa);
        QFETCH(double, ca3);
        QFETCH(QString, caTotal);
        QFETCH(QString, total);
        const ScoreSheetRow r = row("1", 20, 20, ca3, 60);
        // Comparing the formatted text also fixes the format: a whole number keeps its decimal,
        // "60.0" and not "60".
        QCOMPARE(scoresheet::oneDecimal(scoresheet::caTotal(r, noOfCa)), caTotal);
        QCOMPARE(scoresheet::oneDecimal(scoresheet::total(r, noOfCa)), total);
        // The total is graded as it stands, without scaling to 100, so both 120 and 100 must land
        // in the top grade.
        QCOMPARE(GradingScale().gradeFor(scoresheet::total(r, noOfCa)).waec, QStringLiteral("A"));
    }

    // The boundary lies at the second decimal: 49.95 becomes 50.0 and so reaches the pass mark
    // used in the statistics below, while 49.94 stays at 49.9.
    void roundingOfTheDialogTotal_data()
    {
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("rounded");
        QTest::newRow("half up") << 49.95 << 50.0;
        QTest::newRow("below half") << 49.94 << 49.9;
        QTest::newRow("whole") << 70.0 << 70.0;
    }

    void roundingOfTheDialogTotal()
    {
        QFETCH(double, sum);
        QFETCH(double, rounded);
        QCOMPARE(scoresheet::roundedToOneDecimal(sum), rounded);
    }

    void statistics_data()
    {
        // Rows are computed with two CAs, so the third mark given to row() has no effect on the
        // expected figures.
        QTest::addColumn<QList<ScoreSheetRow>>("rows");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("highest");
        QTest::addColumn<QString>("passRate");
        // With nothing to average, the average and the highest are a bare "0" without a percent
        // sign, while the pass rate still reads "0%". The division by the number of rows must not
        // happen here.
        QTest::newRow("no rows") << QList<ScoreSheetRow>{} << "0" << "0" << "0%";
        // 49.5 is not a pass, whatever the scale says.
        QTest::newRow("49.5 fails") << QList<ScoreSheetRow>{row("1", 10, 10, 0, 29.5), row("2", 10, 10, 0, 30)}
                                    << "49.8%" << "50.0%" << "50%";
        // One of three passes: 33.33 rounds to 33; two of three: 66.67 rounds to 67.
        QTest::newRow("one of three") << QList<ScoreSheetRow>{row("1", 0, 0, 0, 0), row("2", 0, 0, 0, 0),
                                                              row("3", 20, 20, 0, 60)}
                                      << "33.3%" << "100.0%" << "33%";
        // The pass mark itself passes: totals of 50, 0 and 55 give two passes out of three, and an
        // average of 105 / 3 = 35.0.
        QTest::newRow("two of three") << QList<ScoreSheetRow>{row("1", 0, 0, 0, 50), row("2", 0, 0, 0, 0),
                                                              row("3", 0, 0, 0, 55)}
                                      << "35.0%" << "55.0%" << "67%";
        // Two exact halves in one row: the average 50 / 8 = 6.25 must show as 6.3 and the rate 1 /
        // 8 = 12.5 as 13. Rounding halves to even would give 6.2 and 12 instead.
        QTest::newRow("one of eight is 12.5, rounds up")
            << QList<ScoreSheetRow>{row("1", 0, 0, 0, 50), row("2", 0, 0, 0, 0), row("3", 0, 0, 0, 0),
                                    row("4", 0, 0, 0, 0),  row("5", 0, 0, 0, 0), row("6", 0, 0, 0, 0),
                                    row("7", 0, 0, 0, 0),  row("8", 0, 0, 0, 0)}
            << "6.3%" << "50.0%" << "13%";
    }

    void statistics()
    {
        QFETCH(QList<ScoreSheetRow>, rows);
        QFETCH(QString, average);
        QFETCH(QString, highest);
        QFETCH(QString, passRate);
        const ScoreSheetStats s = scoresheet::statistics(rows, 2);
        QCOMPARE(s.averageText(), average);
        QCOMPARE(s.highestText(), highest);
        QCOMPARE(s.passRateText(), passRate);
    }

    // Each value is judged twice, once as a CA and once as an exam mark. The ranges are 0 to 20
    // and 0 to 60, both ends included, in steps of 0.5, so 20.5 is refused as a CA but accepted as
    // an exam mark, and 12.3 is refused as either.
    void limits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("asCa");
        QTest::addColumn<bool>("asExam");
        QTest::newRow("zero") << 0.0 << true << true;
        QTest::newRow("half step") << 19.5 << true << true;
        QTest::newRow("CA limit") << 20.0 << true << true;
        QTest::newRow("above CA") << 20.5 << false << true;
        QTest::newRow("exam limit") << 60.0 << false << true;
        QTest::newRow("above exam") << 60.5 << false << false;
        QTest::newRow("not a half step") << 12.3 << false << false;
        QTest::newRow("negative") << -0.5 << false << false;
    }

    void limits()
    {
        QFETCH(double, value);
        QFETCH(bool, asCa);
        QFETCH(bool, asExam);
        QCOMPARE(scoresheet::acceptable(value, ScoreField::Ca1), asCa);
        QCOMPARE(scoresheet::acceptable(value, ScoreField::Exam), asExam);
    }

    // Reading a typed cell and judging it are separate steps: parseTyped only decides whether the
    // text is a number, and the limits are left to acceptable. That is why 25 comes back unchanged
    // although it is too high for a CA.
    void typedCellsAreLocaleFree_data()
    {
        QTest::addColumn<QString>("typed");
        // A default QVariant is invalid and stands for "no number", which keeps that case apart
        // from a typed 0.
        QTest::addColumn<QVariant>("value"); // none: blank
        QTest::newRow("decimal point") << " 12.5 " << QVariant(12.5);
        QTest::newRow("comma is not a number") << "12,5" << QVariant();
        QTest::newRow("text") << "abc" << QVariant();
        QTest::newRow("empty is blank, not 0") << "" << QVariant();
        QTest::newRow("a typed 0 is 0") << "0" << QVariant(0.0);
        QTest::newRow("out of range stays as typed") << "25" << QVariant(25.0);
    }

    void typedCellsAreLocaleFree()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        const std::optional<double> parsed = scoresheet::parseTyped(typed);
        QCOMPARE(parsed.has_value(), value.isValid());
        if (parsed)
            QCOMPARE(*parsed, value.toDouble());
    }

    void savePayloadFollowsTheColumns_data()
    {
        QTest::addColumn<int>("noOfCa");
        QTest::addColumn<bool>("hasThird");
        QTest::newRow("two") << 2 << false;
        QTest::newRow("three") << 3 << true;
    }

    void savePayloadFollowsTheColumns()
    {
        QFETCH(int, noOfCa);
        QFETCH(bool, hasThird);
        const QList<ScoreSheetRow> rows{row("A/1", 1, 2, 3, 4), row("A/2", 5, 6, 7, 8)};
        // The empty second argument means that the service holds nothing yet. All marks are
        // present in both rows, so the number of CAs alone decides whether thirdCA is sent.
        const QJsonArray withPeriod =
            scoresheet::savePayload(rows, {}, noOfCa, QString("Second Term"), QString("2025/2026"));
        QCOMPARE(withPeriod.size(), 2);
        const QJsonObject first = withPeriod.at(0).toObject();
        QCOMPARE(first.value("registrationNumber").toString(), QStringLiteral("A/1"));
        QCOMPARE(first.value("term").toString(), QStringLiteral("Second Term"));
        QCOMPARE(first.value("session").toString(), QStringLiteral("2025/2026"));
        QCOMPARE(first.value("firstCA").toDouble(), 1.0);
        QCOMPARE(first.value("secondCA").toDouble(), 2.0);
        QCOMPARE(first.value("exam").toDouble(), 4.0);
        // With two CAs the key must be absent altogether, even though the row holds a 3 for it.
        QCOMPARE(first.contains("thirdCA"), hasThird);
        const QJsonObject unset =
            scoresheet::savePayload(rows, {}, noOfCa, std::nullopt, std::nullopt).at(1).toObject();
        // An unset term or session is sent as an explicit null. QJsonObject::value() returns an
        // undefined value for a missing key, and isNull() is false for that, so these checks also
        // prove that the keys are there.
        QVERIFY(unset.value("term").isNull());
        QVERIFY(unset.value("session").isNull());
    }

    // What a save sends for one student, given what the service held for them and what the sheet
    // now shows (none: blank). A blank cell nobody stored is left out, a cleared stored one is sent
    // as 0, a student with nothing to send is left out; and the service's copy after the save.
    void savePayloadLeavesBlanksOut_data()
    {
        using Marks = QList<QVariant>;     // CA 1, CA 2, CA 3, exam
        // Marks holds four QVariants in the fixed order CA 1, CA 2, CA 3, exam, where an invalid
        // one is a blank. The alias is repeated in the test slot and must name the same type
        // there, since QFETCH checks the column type.
        QTest::addColumn<Marks>("stored"); // empty: no record
        QTest::addColumn<Marks>("shown");
        QTest::addColumn<QJsonObject>("sent"); // empty: the student is left out
        const QVariant b;
        QTest::newRow("nothing stored, nothing typed") << Marks{} << Marks{b, b, b, b} << QJsonObject{};
        QTest::newRow("nothing stored, one mark typed")
            << Marks{} << Marks{12.5, b, b, b} << QJsonObject{{"firstCA", 12.5}};
        QTest::newRow("a typed 0 is sent") << Marks{} << Marks{b, 0.0, b, b} << QJsonObject{{"secondCA", 0}};
        QTest::newRow("stored whole, untouched")
            << Marks{1.0, 2.0, 3.0, 4.0} << Marks{1.0, 2.0, 3.0, 4.0}
            << QJsonObject{{"firstCA", 1}, {"secondCA", 2}, {"thirdCA", 3}, {"exam", 4}};
        QTest::newRow("stored in part, untouched: the rest stays absent")
            << Marks{b, b, b, 40.0} << Marks{b, b, b, 40.0} << QJsonObject{{"exam", 40}};
        // CA 1 held 15 and is now blank, so 0 is sent to replace it. CA 2 is just as blank on the
        // sheet, but nothing was stored for it, so its key stays out.
        QTest::newRow("a stored mark cleared is sent as 0")
            << Marks{15.0, b, b, 40.0} << Marks{b, b, b, 40.0} << QJsonObject{{"firstCA", 0}, {"exam", 40}};
    }

    void savePayloadLeavesBlanksOut()
    {
        using Marks = QList<QVariant>;
        QFETCH(Marks, stored);
        QFETCH(Marks, shown);
        QFETCH(QJsonObject, sent);
        const auto rowOf = [](const Marks &m) {
            ScoreSheetRow r{"id-A/1", "Student A/1", "A/1", {}, {}, {}, {}};
            const auto at = [&m](int i) {
                return i < m.size() && m.at(i).isValid() ? std::optional<double>(m.at(i).toDouble()) : std::nullopt;
            };
            r.ca1 = at(0);
            r.ca2 = at(1);
            r.ca3 = at(2);
            r.exam = at(3);
            return r;
        };
        // No stored record is an empty list, not a row of blanks, so savePayload and
        // storedAfterSave must cope with a student they cannot find among the stored rows.
        const QList<ScoreSheetRow> before = stored.isEmpty() ? QList<ScoreSheetRow>{} : QList{rowOf(stored)};
        const QList<ScoreSheetRow> rows{rowOf(shown)};
        const QJsonArray payload =
            scoresheet::savePayload(rows, before, 3, QString("Second Term"), QString("2025/2026"));
        // If the sizes differ, QCOMPARE returns from the slot, so first() below is not reached
        // with an empty payload.
        QCOMPARE(payload.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            QJsonObject marks = payload.first().toObject();
            // The registration number, term and session are taken out so that the rest can be
            // compared as a whole object. An unexpected extra mark key then fails the comparison
            // as surely as a missing one.
            QCOMPARE(marks.take("registrationNumber").toString(), QStringLiteral("A/1"));
            marks.remove("term");
            marks.remove("session");
            QCOMPARE(marks, sent);
        }
        // What the service holds afterwards is what the next save compares with: blank where nothing
        // was sent, the sent value elsewhere.
        const ScoreSheetRow after = scoresheet::storedAfterSave(rows, before, 3).first();
        // Example: for the cleared CA 1 the payload has firstCA 0, so the row after the save must
        // hold 0 and not a blank. When nothing is sent, the result still needs a row for the
        // student, with all four marks blank.
        for (const auto &[field, key] : {std::pair{ScoreField::Ca1, "firstCA"}, std::pair{ScoreField::Ca2, "secondCA"},
                                         std::pair{ScoreField::Ca3, "thirdCA"}, std::pair{ScoreField::Exam, "exam"}}) {
            const std::optional<double> v = scoresheet::valueOf(after, field);
            QCOMPARE(v.has_value(), sent.contains(QLatin1String(key)));
            if (v)
                QCOMPARE(*v, sent.value(QLatin1String(key)).toDouble());
        }
    }

    // Blank and refused marks count for nothing; a student without a mark that counts is left out
    // of the statistics rather than counted as 0.
    void statisticsLeaveOutBlankAndRefusedMarks()
    {
        ScoreSheetRow blank{"id-1", "One", "1", {}, {}, {}, {}};
        // 618 is above the CA limit of 20, so it is refused although the cell is not blank.
        ScoreSheetRow refusedOnly{"id-2", "Two", "2", 618.0, {}, {}, {}};
        ScoreSheetRow marked{"id-3", "Three", "3", 618.0, 12.0, {}, 45.0};
        // The refused 618 is skipped and the blank third CA is outside the two columns: 12 + 45 =
        // 57.
        QCOMPARE(scoresheet::total(marked, 2), 57.0);
        QVERIFY(!scoresheet::hasCountedMark(blank, 2));
        QVERIFY(!scoresheet::hasCountedMark(refusedOnly, 2));
        const ScoreSheetStats s = scoresheet::statistics({blank, refusedOnly, marked}, 2);
        // Only the third student is counted. Counting the other two as 0 would give an average of
        // 19.0% and a pass rate of 33%.
        QCOMPARE(s.averageText(), QStringLiteral("57.0%"));
        QCOMPARE(s.highestText(), QStringLiteral("57.0%"));
        QCOMPARE(s.passRateText(), QStringLiteral("100%"));
        // Rows exist but none has a counted mark, so the result must match that of an empty sheet
        // instead of dividing by zero.
        QCOMPARE(scoresheet::statistics({blank, refusedOnly}, 2).averageText(), QStringLiteral("0"));
    }

    void exportColumnsAndName()
    {
        // An exported row is an ordered list of heading and value pairs, so the column order is
        // part of the result and the positions used below depend on it.
        const WorkbookRows out = scoresheet::exportRows({row("A/1", 10, 10.5, 5, 30)}, 3, GradingScale());
        QStringList headings;
        for (const auto &[k, v] : out.first())
            headings.append(k);
        QCOMPARE(headings, (QStringList{"Reg No", "Full Name", "1st CA Test", "2nd CA Test", "3rd CA Test",
                                        "Total CA", "Exam", "Total", "Grade", "WAEC Grade", "Remark"}));
        // Position 5 is Total CA, 10 + 10.5 + 5 = 25.5, and position 7 is Total, which adds the
        // exam mark of 30. Both are written as numbers, not as formatted text.
        QCOMPARE(out.first().at(5).second.toDouble(), 25.5);
        QCOMPARE(out.first().at(7).second.toDouble(), 55.5);
        QCOMPARE(out.first().at(8).second.toString(), QStringLiteral("Grade C"));
        // With two CAs the third CA column disappears, leaving ten of the eleven headings.
        QCOMPARE(scoresheet::exportRows({row("A/1", 1, 1, 1, 1)}, 2, GradingScale()).first().size(), 10);

        QCOMPARE(scoresheet::exportFileName("JSS1 A", "Mathematics"),
                 QStringLiteral("JSS1 A_Mathematics_Score_Sheet.xlsx"));
        // Dots, slashes, colons and quotes in the class and subject names each become one
        // underscore, so "../SS1" turns into "___SS1" and cannot lead to another folder. Spaces
        // are kept, and the dot of the extension is added after the replacement.
        QCOMPARE(scoresheet::exportFileName("../SS1", "Arts/Crafts: \"Basic\""),
                 QStringLiteral("___SS1_Arts_Crafts_ _Basic__Score_Sheet.xlsx"));
    }

    // Importing overlays the file on the existing rows: rows and their order stay, and only cells
    // holding a mark replace a value. Whatever could not be used is reported in separate lists,
    // which the notices turn into sentences.
    void importMatchesByRegistrationNumber()
    {
        const QList<ScoreSheetRow> rows{row("SHA/1", 5, 5, 5, 30), row("1002", 1, 1, 1, 10), row("SHA/3", 2, 2, 2, 2)};
        const WorkbookRows sheet{
            // The exported headings; the second CA and the exam are empty and keep what is stored, and so
            // does the third CA, whose cell is a text rather than a mark; a mark typed as text is a mark.
            {{"Reg No", "SHA/1"}, {"1st CA Test", " 18 "}, {"3rd CA Test", "12 marks"}},
            // Fallback headings; texts that are no mark ("absent", "-", "n/a") keep the stored mark.
            {{"Registration Number", "SHA/3"}, {"CA 1", "absent"}, {"CA 2", 7.5}, {"CA 3", "-"}, {"Exams", 75}},
            // A number in the file never matches a text registration number.
            {{"Reg No", 1002}, {"Exam", 59}},
            {{"Reg No", "SHA/99"}, {"Exam", 40}},
            {{"1st CA Test", 3}},
        };
        const ImportOutcome out = scoresheet::applyImport(rows, sheet);
        // Matched counts file rows that found a student, here SHA/1 and SHA/3, even though some of
        // their cells were not usable.
        QCOMPARE(out.matched, 2);
        QCOMPARE(out.rows.at(0), (ScoreSheetRow{"id-SHA/1", "Student SHA/1", "SHA/1", 18, 5, 5, 30}));
        // The numeric 1002 must not reach the student whose registration number is the text
        // "1002", so the exam mark stays 10 and does not become 59.
        QCOMPARE(out.rows.at(1), rows.at(1));
        // The 75 is taken over although it exceeds the exam limit of 60; it is reported in
        // outOfLimit below rather than dropped.
        QCOMPARE(out.rows.at(2), (ScoreSheetRow{"id-SHA/3", "Student SHA/3", "SHA/3", 2, 7.5, 2, 75}));
        // Each text cell by the row the spreadsheet shows (headings on row 1) and its column.
        QCOMPARE(out.textCells, (QStringList{"row 2, 3rd CA Test: \"12 marks\"", "row 3, CA 1: \"absent\"",
                                             "row 3, CA 3: \"-\""}));
        QCOMPARE(out.textCellsNotice(),
                 QStringLiteral("3 cells held no mark and kept the stored ones: row 2, 3rd CA Test: \"12 marks\"; "
                                "row 3, CA 1: \"absent\"; row 3, CA 3: \"-\""));
        // The heading is quoted as the file has it, "Exams" and not "Exam", so that the user can
        // find the cell.
        QCOMPARE(out.outOfLimit, QStringList{"row 3, Exams: 75"});
        // Unmatched rows are listed in file order. A row without a registration number gets a
        // placeholder, so it is still counted in the notice.
        QCOMPARE(out.unmatched, (QStringList{"1002", "SHA/99", "(no Reg No)"}));
        QCOMPARE(out.unmatchedNotice(), QStringLiteral("3 rows matched no student: 1002, SHA/99, (no Reg No)"));
        // An empty file produces empty notices, so there is no "0 rows" sentence to show.
        QCOMPARE(scoresheet::applyImport(rows, {}).unmatchedNotice(), QString());
        QCOMPARE(scoresheet::applyImport(rows, {}).textCellsNotice(), QString());
    }

    // A sheet built from the saved lists: the allocation found where the service groups it, the arm's
    // students by their active enrolment; what is missing said in words.
    void sheetBuiltFromSavedLists_data()
    {
        // The allocation sits two levels down, inside the classes of a group in the data array,
        // and must be found by its own id "sc1". It then supplies the arm "arm1" by which the
        // students are chosen.
        const QJsonObject allocation{{"_id", "sc1"},
                                     {"subject", QJsonObject{{"subjectName", "Basic Science"}}},
                                     {"class", QJsonObject{{"_id", "arm1"}, {"code", "JSS1"}, {"subclass", "B"}}}};
        const QJsonValue grouped(
            QJsonObject{{"data", QJsonArray{QJsonObject{{"_id", "arm1"}, {"classes", QJsonArray{allocation}}}}}});
        const auto student = [](const QString &id, const QString &arm, const QString &status) {
            return QJsonObject{{"_id", id},
                               {"firstName", "Ada"},
                               {"lastName", id},
                               {"registrationNumber", "REG-" + id},
                               {"enrollments", QJsonArray{QJsonObject{{"class", arm}, {"status", status}}}}};
        };
        // Four students cover the selection: s1 and s4 are active in arm1, s2 is active but in
        // another arm, and s3 is in arm1 but inactive. One page in total means that the saved list
        // is complete.
        const QJsonValue list(QJsonObject{
            {"data",
             QJsonObject{{"students", QJsonArray{student("s1", "arm1", "active"), student("s2", "arm2", "active"),
                                                 student("s3", "arm1", "inactive"), student("s4", "arm1", "active")}}}},
            {"pagination", QJsonObject{{"total", 4}, {"totalPages", 1}}}});
        QTest::addColumn<QJsonValue>("allocations"); // null: none saved
        QTest::addColumn<QJsonValue>("students");
        QTest::addColumn<QStringList>("regNumbers"); // empty with a sentence: not built
        QTest::addColumn<QString>("missing");
        QTest::newRow("built") << grouped << list << QStringList{"REG-s1", "REG-s4"} << QString();
        // A saved answer that lacks the wanted allocation gives the same sentence as one would
        // expect with nothing saved; here the list exists but its data array is empty.
        QTest::newRow("allocation not saved")
            << QJsonValue(QJsonObject{{"data", QJsonArray{}}}) << list << QStringList{}
            << "This score sheet cannot be built offline: its subject allocation is not saved on this computer. "
               "Connect to the school service once to keep it.";
        QTest::newRow("no student list") << grouped << QJsonValue() << QStringList{}
                                         << "This score sheet cannot be built offline: no student list is saved on "
                                            "this computer. Connect to the school service once to keep it.";
        QTest::newRow("neither") << QJsonValue() << QJsonValue() << QStringList{}
                                 << "This score sheet cannot be built offline: neither its subject allocation nor a "
                                    "student list is saved on this computer. Connect to the school service once to "
                                    "keep it.";
    }
    void sheetBuiltFromSavedLists()
    {
        QFETCH(QJsonValue, allocations);
        QFETCH(QJsonValue, students);
        QFETCH(QStringList, regNumbers);
        QFETCH(QString, missing);
        // A null table value becomes nullopt, meaning nothing was saved, while a saved but empty
        // answer is passed on as it is.
        const auto held = [](const QJsonValue &v) { return v.isNull() ? std::nullopt : std::optional<QJsonValue>(v); };
        const scoresheet::BuiltSheet built = scoresheet::buildFromSaved(held(allocations), held(students), "sc1");
        // The sentence and the flag must agree: a sheet is built exactly when nothing is reported
        // missing.
        QCOMPARE(built.built, missing.isEmpty());
        QCOMPARE(built.missing, missing);
        QStringList shown;
        for (const ScoreSheetRow &r : built.data.rows) {
            shown.append(r.regNumber);
            QVERIFY(!r.ca1 && !r.ca2 && !r.ca3 && !r.exam); // every mark blank
        }
        // Compared as a list, so the students must also keep the order of the saved list. For a
        // sheet that was not built, this requires that no rows are left in the data.
        QCOMPARE(shown, regNumbers);
        if (built.built) {
            QCOMPARE(built.data.subjectName, QString("Basic Science"));
            QCOMPARE(built.data.classLabel, QString("JSS1 B"));
            QCOMPARE(built.data.rows.first().name, QString("Ada s1"));
            QVERIFY(!built.maybePartial);
        }
    }

    // A built sheet sends only the rows whose marks were typed.
    void aBuiltSheetSendsOnlyTypedRows()
    {
        // The starting rows hold entered zeros rather than blanks, so what decides is the
        // difference from the sheet as built, not whether a mark is present. Changing one exam
        // mark must select that row alone.
        const QList<ScoreSheetRow> asBuilt{row("1", 0, 0, 0, 0), row("2", 0, 0, 0, 0), row("3", 0, 0, 0, 0)};
        QList<ScoreSheetRow> typed = asBuilt;
        typed[1].exam = 40;
        const QList<ScoreSheetRow> sent = scoresheet::rowsToSend(typed, asBuilt);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().regNumber, QString("2"));
        QVERIFY(scoresheet::rowsToSend(asBuilt, asBuilt).isEmpty());
    }
};

// Supplies a main() with a QCoreApplication, so the test runs without a display. The moc output is
// included after the class because Q_OBJECT is used in a source file and the generated code needs
// the full class definition.
QTEST_GUILESS_MAIN(ScoreSheetLogicTest)
#include "ScoreSheetLogicTest.moc"
