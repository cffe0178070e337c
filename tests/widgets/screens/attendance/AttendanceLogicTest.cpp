/*
 * Checks the attendance rules as plain functions on hand-made JSON and rows, with no window and no
 * service. The table-driven tests come in pairs, a _data function that lists the cases and a
 * function of the same name that runs once for each. The student-list cases share one small roll,
 * built so that three of its five students belong to the arm asked for. The last two tests follow
 * unsaved marks through Drafts, first in memory and then through a storage file opened twice.
 */
#include "data/LocalStorage.h"
#include "screens/attendance/AttendanceDrafts.h"
#include "screens/attendance/AttendanceRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace korvex::attendance;

// The register's rules without a screen: the school's date, exact and stand-in answers, the register
// built from either saved shape of the student list, the marks' counts and the summary's range.
class AttendanceLogicTest : public QObject {
    Q_OBJECT
private:
    // Builds a student with a single enrolment. The class is a QJsonValue because a saved list may
    // hold it as an object with an _id or as the bare id.
    static QJsonObject student(const QString &id, const QString &first, const QString &middle, const QString &last,
                               const QJsonValue &cls, const QString &enrolment = QStringLiteral("active"))
    {
        return QJsonObject{{"_id", id},
                           {"firstName", first},
                           {"middleName", middle},
                           {"lastName", last},
                           {"registrationNumber", "REG/" + id},
                           {"enrollments", QJsonArray{QJsonObject{{"class", cls}, {"status", enrolment}}}}};
    }
    // For arm1 this gives s1, s2 and s5: s3 is in another arm and the enrolment of s4 is
    // completed. The spaces around the names of s5 check that the built name is trimmed.
    static QJsonArray roll()
    {
        return QJsonArray{student("s1", "Ada", "", "Obi", QJsonObject{{"_id", "arm1"}}),
                          student("s2", "Musa", "Sani", "Bello", "arm1"),                  // bare class id
                          student("s3", "Kemi", "", "Ade", "arm2"),                         // another arm
                          student("s4", "Uche", "", "Eze", "arm1", QStringLiteral("completed")), // left the arm
                          student("s5", " Tobi ", "  ", "Lawal", QJsonObject{{"_id", "arm1"}})};
    }

private Q_SLOTS:
    void schoolDateIsTheLocalDate_data()
    {
        // Moments are given in UTC. 23:30 on the 20th is 00:30 on the 21st in Lagos, so the date
        // moves on; 22:59 on the 21st is 23:59 there, the last minute of the same day.
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QDate>("expected");
        // The test runs with TZ=Africa/Lagos (UTC+1, no daylight saving).
        QTest::newRow("just after local midnight") << QDateTime(QDate(2026, 12, 20), QTime(23, 30), Qt::UTC)
                                                   << QDate(2026, 12, 21);
        QTest::newRow("midday") << QDateTime(QDate(2026, 12, 21), QTime(12, 0), Qt::UTC) << QDate(2026, 12, 21);
        QTest::newRow("just before local midnight") << QDateTime(QDate(2026, 12, 21), QTime(22, 59), Qt::UTC)
                                                    << QDate(2026, 12, 21);
    }
    void schoolDateIsTheLocalDate()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QDate, expected);
        // Checked first, so a run in another time zone fails on the zone itself and not on a
        // puzzling date.
        QCOMPARE(qgetenv("TZ"), QByteArray("Africa/Lagos"));
        QCOMPARE(schoolDateAt(moment), expected);
    }

    void keysTypeMarks_data()
    {
        // Capital and small letters both occur. A key that is no mark, and a key press without
        // text, give an empty status.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("status");
        QTest::newRow("P") << "P" << "present";
        QTest::newRow("l") << "l" << "late";
        QTest::newRow("A") << "A" << "absent";
        QTest::newRow("e") << "e" << "excused";
        QTest::newRow("x") << "x" << "";
        QTest::newRow("empty") << "" << "";
    }
    void keysTypeMarks()
    {
        QFETCH(QString, key);
        QFETCH(QString, status);
        QCOMPARE(statusForKey(key), status);
    }

    void exactRegister_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("exact");
        // The answer that matches. The rows below change one field of a copy each, so a failing
        // row names the field that was not compared.
        const QJsonObject reg{{"class", QJsonObject{{"_id", "arm1"}}}, {"date", "2026-12-21"}, {"students", QJsonArray()}};
        QJsonObject otherDay = reg;
        otherDay.insert("date", "2026-12-18");
        QJsonObject otherArm = reg;
        otherArm.insert("class", QJsonObject{{"_id", "arm2"}});
        QTest::newRow("same arm and day") << QJsonObject{{"data", reg}} << true;
        QTest::newRow("another day") << QJsonObject{{"data", otherDay}} << false;
        QTest::newRow("another arm") << QJsonObject{{"data", otherArm}} << false;
        QTest::newRow("no data") << QJsonObject{{"message", "x"}} << false;
        // Carries the same matching data as the first row, so only the two offline flags can turn
        // it down.
        QTest::newRow("stand-in of another request")
            << QJsonObject{{"data", reg}, {"_fromOfflineCache", true}, {"_offlineApproximate", true}} << false;
    }
    void exactRegister()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, exact);
        QCOMPARE(isExactRegister(body, "arm1", "2026-12-21"), exact);
    }

    // The cases differ in the wrapping of the list and in what it says of its size. A schoolSize
    // of 0 stands for a list that gives no total.
    void registerFromEitherShapeOfTheStudentList_data()
    {
        QTest::addColumn<QJsonValue>("cached");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("schoolSize");
        QTest::newRow("directory's bare list") << QJsonValue(roll()) << false << 0;
        QTest::newRow("list body, whole school")
            << QJsonValue(QJsonObject{{"students", roll()}, {"total", 5}}) << false << 5;
        // Five students are held while the total says 800 over two pages, so the register may lack
        // some of the class.
        QTest::newRow("list body, first of several pages")
            << QJsonValue(QJsonObject{{"students", roll()},
                                      {"total", 800},
                                      {"pagination", QJsonObject{{"total", 800}, {"totalPages", 2}}}})
            << true << 800;
        QTest::newRow("list body wrapped in data") << QJsonValue(QJsonObject{{"data", QJsonObject{{"students", roll()}}}})
                                                   << false << 0;
    }
    void registerFromEitherShapeOfTheStudentList()
    {
        QFETCH(QJsonValue, cached);
        QFETCH(bool, partial);
        QFETCH(int, schoolSize);
        // The rows must come out the same for each shape; only maybePartial and schoolSize follow
        // the case.
        const Register reg = registerFromStudentList(cached, "arm1");
        QCOMPARE(reg.rows.size(), 3);
        QCOMPARE(reg.rows.at(0).studentId, QStringLiteral("s1"));
        QCOMPARE(reg.rows.at(0).name, QStringLiteral("Ada Obi"));
        QCOMPARE(reg.rows.at(1).name, QStringLiteral("Musa Sani Bello"));
        QCOMPARE(reg.rows.at(1).registrationNumber, QStringLiteral("REG/s2"));
        // Made from " Tobi ", a middle name of two spaces, and "Lawal": the blank part adds no
        // gap.
        QCOMPARE(reg.rows.at(2).name, QStringLiteral("Tobi Lawal"));
        for (const RegisterRow &row : reg.rows)
            QVERIFY(row.status.isEmpty());
        // A register built from students carries no time of saving and does not count as taken.
        QVERIFY(reg.offline && reg.builtFromStudents && !reg.taken && reg.cachedAt.isEmpty());
        QCOMPARE(reg.maybePartial, partial);
        QCOMPARE(reg.schoolSize, schoolSize);
    }

    // A bare list has no total to compare with. At 500 students it may have been cut at the limit,
    // so it is flagged, while the bare roll of five above is not.
    void bareListAtTheDirectoryLimitMayBePartial()
    {
        QJsonArray many;
        for (int i = 0; i < 500; ++i)
            many.append(student(QString::number(i), "A", "", "B", "arm1"));
        const Register reg = registerFromStudentList(many, "arm1");
        QCOMPARE(reg.rows.size(), 500);
        QVERIFY(reg.maybePartial);
    }

    // A status outside the four known marks is read as unmarked, so the student has to be marked
    // again and the unknown word is not carried along.
    void registerFromServiceKeepsMarksAndDropsUnknownOnes()
    {
        const QJsonObject body{
            {"data", QJsonObject{{"class", QJsonObject{{"_id", "arm1"}}},
                                 {"date", "2026-12-21"},
                                 {"taken", true},
                                 {"students", QJsonArray{QJsonObject{{"studentId", "s1"}, {"name", "Ada Obi"}, {"status", "late"}},
                                                         QJsonObject{{"studentId", "s2"}, {"name", "Musa"}, {"status", "sick"}},
                                                         QJsonObject{{"studentId", "s3"}, {"name", "Kemi"}, {"status", ""}}}}}},
            {"_fromOfflineCache", true},
            {"_cachedAt", "2026-12-21T07:00:00.000Z"}};
        const Register reg = registerFromBody(body);
        QCOMPARE(reg.rows.size(), 3);
        QCOMPARE(reg.rows.at(0).status, QStringLiteral("late"));
        QVERIFY(reg.rows.at(1).status.isEmpty());
        // offline comes from _fromOfflineCache in the body, and taken from the register itself.
        QVERIFY(reg.taken && reg.offline);
        QCOMPARE(reg.cachedAt, QStringLiteral("2026-12-21T07:00:00.000Z"));
        const Counts c = countMarks(reg.rows);
        QCOMPARE(c.late, 1);
        // Two are unmarked: the one whose "sick" was dropped and the one with an empty status.
        QCOMPARE(c.unmarked, 2);
        // The line leaves the unmarked students out, so its four numbers may add up to less than
        // the class: here 1 of 3.
        QCOMPARE(statusLine(true, c),
                 QStringLiteral("Register already taken for this day. · 0 present · 1 late · 0 absent · 0 excused"));
        QCOMPARE(statusLine(false, Counts{}),
                 QStringLiteral("Register not taken yet for this day. · 0 present · 0 late · 0 absent · 0 excused"));
    }

    // Each row types one date into From or To of the same starting range. A null QDate stands for
    // a cleared field, which is refused; equal ends are accepted as a range of one day.
    void summaryRange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QDate>("typed");
        QTest::addColumn<bool>("accepted");
        // The range is 2026-11-22 .. 2026-12-21 and today is 2026-12-21.
        QTest::newRow("from earlier") << "from" << QDate(2026, 10, 1) << true;
        QTest::newRow("from equal to To") << "from" << QDate(2026, 12, 21) << true;
        QTest::newRow("from after To") << "from" << QDate(2026, 12, 22) << false;
        QTest::newRow("from cleared") << "from" << QDate() << false;
        QTest::newRow("to earlier, still after From") << "to" << QDate(2026, 12, 1) << true;
        QTest::newRow("to equal to From") << "to" << QDate(2026, 11, 22) << true;
        QTest::newRow("to before From") << "to" << QDate(2026, 11, 21) << false;
        QTest::newRow("to after today") << "to" << QDate(2026, 12, 22) << false;
        QTest::newRow("to cleared") << "to" << QDate() << false;
    }
    void summaryRange()
    {
        QFETCH(QString, field);
        QFETCH(QDate, typed);
        QFETCH(bool, accepted);
        const QDate today(2026, 12, 21);
        const Range range = defaultRange(today);
        // Both ends count, so the range covers 30 days: 9 in November and 21 in December.
        QCOMPARE(range.from, QDate(2026, 11, 22)); // 29 days before today
        QCOMPARE(range.to, today);
        // acceptsFrom needs no today: From may not pass To, and acceptsTo already keeps To from
        // passing today.
        QCOMPARE(field == "from" ? acceptsFrom(range, typed) : acceptsTo(range, typed, today), accepted);
    }

    // A null rate is kept apart from a rate of 0 and shown as a dash. Whole rates print without
    // decimals, 90 as "90%", while 93.3 keeps its one.
    void summaryRowsAndRates()
    {
        const QJsonObject body{{"data", QJsonObject{{"students", QJsonArray{
            QJsonObject{{"studentId", "s1"}, {"name", "Ada"}, {"present", 9}, {"late", 0}, {"absent", 1},
                        {"excused", 0}, {"attendanceRate", 90}},
            QJsonObject{{"studentId", "s2"}, {"name", "Musa"}, {"present", 0}, {"late", 0}, {"absent", 0},
                        {"excused", 0}, {"attendanceRate", QJsonValue::Null}},
            QJsonObject{{"studentId", "s3"}, {"name", "Kemi"}, {"present", 8}, {"late", 1}, {"absent", 0},
                        {"excused", 1}, {"attendanceRate", 93.3}}}}}}};
        const QList<SummaryRow> rows = summaryFromBody(body);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rateText(rows.at(0).rate), QStringLiteral("90%"));
        QCOMPARE(rateText(rows.at(1).rate), QStringLiteral("—"));
        QCOMPARE(rateText(rows.at(2).rate), QStringLiteral("93.3%"));
        QCOMPARE(rows.at(2).excused, 1);
        // A body without a student list gives an empty summary, not an error.
        QVERIFY(summaryFromBody(QJsonObject{{"data", QJsonObject()}}).isEmpty());
    }

    // Bars are told apart by the first name and the initial of the last; where two students would still
    // share a label, the registration number is added. Students without a rate have no bar.
    void summaryBarsCanBeToldApart_data()
    {
        QTest::addColumn<QList<SummaryRow>>("rows");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("tooltips");
        // The registration number also serves as the student id, and the counts stay 0 because
        // labels and tooltips are compared on name, number and rate alone.
        const auto row = [](const QString &name, const QString &reg, std::optional<double> rate) {
            return SummaryRow{reg, name, reg, 0, 0, 0, 0, rate};
        };
        // The initial comes from the last word of the name, so "Halima Musa Bello" becomes "Halima
        // B." and not "Halima M.".
        QTest::newRow("two Halimas") << QList<SummaryRow>{row("Halima Musa Bello", "R1", 90),
                                                          row("Halima Okafor", "R2", 75.5)}
                                     << QStringList{"Halima B.", "Halima O."}
                                     << QStringList{"Halima Musa Bello (R1): 90%", "Halima Okafor (R2): 75.5%"};
        // Both Halimas would be "Halima B.", so both get their number; Tunde is unique and keeps
        // the short form.
        QTest::newRow("same first name and initial")
            << QList<SummaryRow>{row("Halima Bello", "R1", 90), row("Halima Bakare", "R2", 80),
                                 row("Tunde Adeyemi", "R3", 70)}
            << QStringList{"Halima B. (R1)", "Halima B. (R2)", "Tunde A."}
            << QStringList{"Halima Bello (R1): 90%", "Halima Bakare (R2): 80%", "Tunde Adeyemi (R3): 70%"};
        // A single name has no initial to add, an empty name falls back to the number, and the
        // student without a rate is dropped: three rows give two bars.
        QTest::newRow("one name, no name, no rate")
            << QList<SummaryRow>{row("Ada", "R1", 100), row("", "R2", 50), row("Musa Ali", "R3", std::nullopt)}
            << QStringList{"Ada", "R2"} << QStringList{"Ada (R1): 100%", "R2: 50%"};
    }

    void summaryBarsCanBeToldApart()
    {
        QFETCH(QList<SummaryRow>, rows);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, tooltips);
        QStringList gotLabels, gotTips;
        for (const SummaryBar &bar : summaryBars(rows)) {
            gotLabels.append(bar.label);
            gotTips.append(bar.tooltip);
        }
        // Compared as lists, so the bars must also keep the order of the rows.
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotTips, tooltips);
    }

    // restoreMarks writes kept marks into the fresh rows by student id and returns how many it put
    // back.
    void keptMarksReturnOnlyForStudentsStillOnTheRegister()
    {
        QList<RegisterRow> fresh{{"s1", "Ada", "R1", ""}, {"s2", "Musa", "R2", "present"}, {"s3", "Kemi", "R3", ""}};
        const QList<RegisterRow> kept{{"s1", "Ada", "R1", "absent"}, {"s9", "Gone", "R9", "late"}, {"s3", "Kemi", "R3", ""}};
        // Only s1 counts: s9 is no longer on the register and the kept mark of s3 is empty. Musa
        // is not among the kept rows, so the "present" already there stays.
        QCOMPARE(restoreMarks(fresh, kept), 1);
        QCOMPARE(fresh.at(0).status, QStringLiteral("absent"));
        QCOMPARE(fresh.at(1).status, QStringLiteral("present"));
        QVERIFY(fresh.at(2).status.isEmpty());
        // Without a storage the drafts live in this object alone.
        Drafts drafts(nullptr);
        const QString mine = Drafts::keyOf("u1", "arm1", "2026-12-21");
        drafts.keep(mine, kept);
        QVERIFY(!drafts.take(Drafts::keyOf("u2", "arm1", "2026-12-21"))); // another user's marks are not offered
        // take() hands the marks over and removes them, so a second call finds nothing.
        QVERIFY(drafts.take(mine));
        QVERIFY(!drafts.take(mine)); // offered once
    }

    // Two LocalStorage objects on one file, one after the other, play two runs of the application.
    void keptMarksSurviveARestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("local-storage.sqlite"));
        const QString mine = Drafts::keyOf("u1", "arm1", "2026-12-21");
        {
            // The inner scope closes this storage before the second one opens the file, so what is
            // read later can only come from the disk. The storage is declared before the drafts
            // that point at it and outlives them.
            korvex::LocalStorage storage(path);
            Drafts drafts(&storage);
            // Three rows are kept but Musa has no mark, which is why two are restored below.
            drafts.keep(mine, {{"s1", "Ada", "R1", "absent"}, {"s2", "Musa", "R2", ""}, {"s3", "Kemi", "R3", "late"}});
            drafts.keep(Drafts::keyOf("u2", "arm1", "2026-12-21"), {{"s1", "Ada", "R1", "present"}});
        }
        // The next run reads the same file.
        korvex::LocalStorage storage(path);
        Drafts drafts(&storage);
        // The keys are found by user. The arm and the date can be read back out of a key, so a
        // draft can be named without opening it.
        QCOMPARE(drafts.keysOf("u1"), QStringList{mine});
        QCOMPARE(Drafts::armOf(mine), QStringLiteral("arm1"));
        QCOMPARE(Drafts::dateOf(mine), QStringLiteral("2026-12-21"));
        const auto kept = drafts.take(mine);
        QVERIFY(kept);
        QList<RegisterRow> fresh{{"s1", "Ada", "R1", ""}, {"s2", "Musa", "R2", ""}, {"s3", "Kemi", "R3", ""}};
        QCOMPARE(restoreMarks(fresh, *kept), 2);
        QCOMPARE(fresh.at(0).status, QStringLiteral("absent"));
        QCOMPARE(fresh.at(2).status, QStringLiteral("late"));
        QVERIFY(!drafts.take(mine));             // offered once, then gone from the disk
        QCOMPARE(drafts.keysOf("u2").size(), 1); // the other user's marks stay theirs
        QVERIFY(drafts.keysOf("u1").isEmpty());
    }
};

// The guiless main creates only a core application, so these tests need no display.
QTEST_GUILESS_MAIN(AttendanceLogicTest)
#include "AttendanceLogicTest.moc"
