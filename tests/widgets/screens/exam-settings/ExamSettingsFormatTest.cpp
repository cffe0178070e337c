// How portal dates read in the table, which terms a session offers, and how loaded school settings
// land in the form. Runs with TZ=Africa/Lagos (an hour ahead of UTC).
#include "screens/exam-settings/ExamSettingsRecords.h"
#include "screens/exam-settings/GradingSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTest>

using namespace korvex;

// Checks the pure conversions behind the exam settings screens: JSON or text goes in, and the
// display text, choice or settings object that comes out is compared. Apart from the wire instant
// test, each test is a table: the _data function adds rows, and Qt runs the function of the same
// name once per row. The tests share no state but the process's time zone and default locale,
// which initTestCase checks and sets before the first of them.
class ExamSettingsFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts are written for an hour ahead of UTC. A failure here makes Qt skip
        // the remaining tests, so a wrong time zone shows up once instead of as many odd date
        // mismatches.
        QCOMPARE(QDateTime(QDate(2025, 1, 5), QTime(12, 0)).offsetFromUtc(), 3600);
        // Month names stay English whatever the system language.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void portalDates_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utc instant in local time") << QJsonValue("2025-01-05T13:30:00.000Z") << "Jan 05, 2025, 14:30";
        // 23:15 UTC plus one hour is 00:15 the next day, so day, month and year must all move
        // together.
        QTest::newRow("across midnight") << QJsonValue("2025-12-31T23:15:00Z") << "Jan 01, 2026, 00:15";
        // The given offset equals the local one, so the clock reading stays 07:05; dropping the
        // offset and reading it as UTC would show 08:05.
        QTest::newRow("offset given") << QJsonValue("2025-08-09T07:05:00+01:00") << "Aug 09, 2025, 07:05";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "Not set";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "Not set";
        QTest::newRow("empty text") << QJsonValue("") << "Not set";
        // Text that is no date is shown as it came, so the user still sees what is stored.
        QTest::newRow("unreadable") << QJsonValue("next Monday") << "next Monday";
        // The digits must come out in full; Qt's default formatting of a double would shorten this
        // to 2.02501e+07.
        QTest::newRow("a number as it came") << QJsonValue(20250105) << "20250105";
    }
    void portalDates()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        QCOMPARE(portalDateText(value), shown);
    }

    void wireInstantsAreUtc()
    {
        // 09:00 in Lagos is 08:00 UTC, and the milliseconds are written even when they are zero.
        const QDateTime local(QDate(2026, 3, 1), QTime(9, 0));
        QCOMPARE(wireInstant(local), QStringLiteral("2026-03-01T08:00:00.000Z"));
        // Parsing and writing again must keep the 30.250 seconds.
        QCOMPARE(wireInstant(parseInstant(QStringLiteral("2026-03-01T08:00:30.250Z"))),
                 QStringLiteral("2026-03-01T08:00:30.250Z"));
    }

    void termsOfASession_data()
    {
        QTest::addColumn<QString>("termJson");
        QTest::addColumn<bool>("sessionChosen");
        QTest::addColumn<bool>("offered");
        const bool chosen = true;
        // Its session differs from the one below, yet it is offered because nothing is chosen to
        // compare it with.
        QTest::newRow("no session chosen") << R"({"_id":"t","term":"1st","session":"2024/2025"})" << !chosen << true;
        QTest::newRow("term without session") << R"({"_id":"t","term":"1st"})" << chosen << true;
        QTest::newRow("same session name") << R"({"_id":"t","term":"1st","session":"2025/2026"})" << chosen << true;
        QTest::newRow("same session id as text") << R"({"_id":"t","term":"1st","session":"s2"})" << chosen << true;
        // The id decides here: the name no longer matches, but s2 does.
        QTest::newRow("same session id beside the name")
            << R"({"_id":"t","term":"1st","session":"old name","sessionId":"s2"})" << chosen << true;
        QTest::newRow("session record") << R"({"_id":"t","term":"1st","session":{"_id":"s2","session":"x"}})" << chosen
                                        << true;
        // Neither the name nor the id matches, the one case in the table where the term is held
        // back.
        QTest::newRow("other session") << R"({"_id":"t","term":"1st","session":"2024/2025","sessionId":"s1"})" << chosen
                                       << false;
    }
    void termsOfASession()
    {
        QFETCH(QString, termJson);
        QFETCH(bool, sessionChosen);
        QFETCH(bool, offered);
        const QJsonObject term = QJsonDocument::fromJson(termJson.toUtf8()).object();
        // Goes through the list parser, so each row tests how the session field is read as well as
        // how it is matched.
        const QList<PeriodChoice> terms = termChoicesFrom(QJsonObject{{"terms", QJsonArray{term}}});
        QCOMPARE(terms.size(), 1);
        // The rows above are written against this id and name.
        const PeriodChoice session{QStringLiteral("s2"), QStringLiteral("2025/2026"), QStringLiteral("active"), {}, {}};
        // A null pointer stands for no session chosen.
        QCOMPARE(termBelongsTo(terms.first(), sessionChosen ? &session : nullptr), offered);
    }

    void loadedSettings_data()
    {
        QTest::addColumn<QString>("recordJson");
        QTest::addColumn<int>("noOfCa");
        QTest::addColumn<bool>("hasBranches");
        QTest::addColumn<int>("branches");
        QTest::addColumn<QString>("ranking");
        QTest::newRow("nothing loaded keeps the defaults") << "{}" << 2 << true << 3 << "Position";
        // The service's lower-case "average" becomes the form's "Average"; toBody must turn it
        // back.
        QTest::newRow("as stored")
            << R"({"noOfCa":3,"hasBranches":false,"numberOfBranches":4,"rankingMethod":"average"})" << 3 << false << 4
            << "Average";
        QTest::newRow("CA count as text") << R"({"noOfCa":"3"})" << 3 << true << 3 << "Position";
        // An unsupported count falls back to the default 2 and is not cut down to the nearest
        // supported one.
        QTest::newRow("CA count the sheets cannot show") << R"({"noOfCa":4})" << 2 << true << 3 << "Position";
        QTest::newRow("unknown ranking method") << R"({"rankingMethod":"grade"})" << 2 << true << 3 << "Position";
    }
    void loadedSettings()
    {
        QFETCH(QString, recordJson);
        const GeneralSettings s = GeneralSettings::fromRecord(QJsonDocument::fromJson(recordJson.toUtf8()).object());
        QTEST(s.noOfCa, "noOfCa");
        QTEST(s.hasBranches, "hasBranches");
        QTEST(s.numberOfBranches, "branches");
        QTEST(s.rankingMethod, "ranking");
        const QJsonObject body = s.toBody();
        // Must be numbers in the body even when the record held the count as text, as in the "3"
        // row.
        QVERIFY(body.value("noOfCa").isDouble());
        QVERIFY(body.value("numberOfBranches").isDouble());
        QCOMPARE(body.value("rankingMethod").toString(), s.rankingMethod.toLower());
    }

    void listAnswers_data()
    {
        QTest::addColumn<QString>("bodyJson");
        QTest::addColumn<int>("count");
        QTest::newRow("data") << R"({"data":[{"_id":"a"},{"_id":"b"}]})" << 2;
        QTest::newRow("examSettings") << R"({"examSettings":[{"_id":"a"}]})" << 1;
        QTest::newRow("neither") << R"({"message":"ok"})" << 0;
    }
    void listAnswers()
    {
        QFETCH(QString, bodyJson);
        // QTEST compares with the int column, so the size is cast to the same type.
        QTEST(int(ExamSettingsRecord::listFrom(QJsonDocument::fromJson(bodyJson.toUtf8()).object()).size()), "count");
    }
};

QTEST_MAIN(ExamSettingsFormatTest)
#include "ExamSettingsFormatTest.moc"
