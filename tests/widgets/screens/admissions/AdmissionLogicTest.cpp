/*
 * Checks the admissions rules as plain functions over JSON, with no window and no service. Three
 * of the tests are table-driven: Qt Test first runs the matching _data method, which declares
 * typed columns and fills rows, then runs the test once for each row. QFETCH finds a cell by
 * column name, so names and types must agree between the two methods. The other tests feed fixed
 * records straight in. The class keeps no fields, so no test depends on another.
 */
#include "screens/admissions/AdmissionRecords.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace korvex::admissions;

// The admissions rules without a screen: search and status filter, the new cycle's payload, the
// columns' texts and the letter's school name.
class AdmissionLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QJsonObject>("application");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("shows");
        const QJsonObject full{{"childFullName", "Ada Obi"}, {"trackingId", "SHA-ADM-2026-0007"}, {"parentFullName", "Ngozi Obi"}};
        QTest::newRow("child, any case") << full << "ADA" << true;
        // A match may begin inside the value: this text is the tail of SHA-ADM-2026-0007, in lower
        // case.
        QTest::newRow("tracking number") << full << "adm-2026-0007" << true;
        QTest::newRow("parent") << full << "ngozi" << true;
        QTest::newRow("no match") << full << "bello" << false;
        QTest::newRow("empty search") << full << "" << true;
        // An empty search is not a pass for every record: with none of the three searched fields
        // present, the application stays hidden.
        QTest::newRow("no names, empty search") << QJsonObject{{"_id", "x"}} << "" << false;
        // The _id is "x" too, so this row also proves that the id is not searched.
        QTest::newRow("no names, any search") << QJsonObject{{"_id", "x"}} << "x" << false;
    }
    void search()
    {
        QFETCH(QJsonObject, application);
        QFETCH(QString, search);
        QFETCH(bool, shows);
        QCOMPARE(matchesSearch(application, search), shows);
    }

    // The dossier's history lines, and the earlier decision kept when one is made on this computer,
    // also for a service that sends the last decision without a history.
    void decisionHistory_data()
    {
        QTest::addColumn<QJsonObject>("application");
        QTest::addColumn<QStringList>("lines"); // oldest first, after an approval queued here
        QTest::addColumn<bool>("letter");
        const QString approved = "Accepted by Ada Obi on 2 Jan 2027, 10:30 (kept on this computer, not yet sent): OK";
        // The top-level status and notes repeat the last entry of the history. One line is
        // expected for them, so they must not be counted as a second decision.
        QTest::newRow("with history")
            << QJsonObject{{"applicationStatus", "rejected"},
                           {"reviewNotes", "Below the entrance score"},
                           {"decisions", QJsonArray{QJsonObject{
                                             {"applicationStatus", "rejected"},
                                             {"reviewNotes", "Below the entrance score"},
                                             {"decidedBy", QJsonObject{{"firstName", "Musa"}, {"surname", "Bello"}}},
                                             {"decidedAt", "2027-01-01T08:05:00.000Z"}}}}}
            << QStringList{"Rejected by Musa Bello on " +
                               QDateTime(QDate(2027, 1, 1), QTime(8, 5), Qt::UTC)
                                   .toLocalTime()
                                   .toString("d MMM yyyy, HH:mm") +
                               ": Below the entrance score",
                           approved}
            << false;
        // Without a history the earlier decision is rebuilt from the status and notes alone, so
        // its line has neither a name nor a time.
        QTest::newRow("last decision only")
            << QJsonObject{{"applicationStatus", "rejected"}, {"reviewNotes", "Incomplete documents"}}
            << QStringList{"Rejected: Incomplete documents", approved} << false;
        // Submitted is not a decision, so the approval is the first line.
        QTest::newRow("undecided") << QJsonObject{{"applicationStatus", "submitted"}} << QStringList{approved} << false;
    }
    void decisionHistory()
    {
        QFETCH(QJsonObject, application);
        QFETCH(QStringList, lines);
        QFETCH(bool, letter);
        // Half past ten is local time, stored as UTC. The text turns it back to local, so the
        // expected 10:30 holds in any time zone.
        const QDateTime at = QDateTime(QDate(2027, 1, 2), QTime(10, 30)).toUTC();
        const QJsonObject queued = withDecision(application, {"approved", "OK", "Ada Obi", at, true});
        QStringList got;
        for (const Decision &d : decisionsOf(queued))
            got.append(decisionText(d));
        QCOMPARE(got, lines);
        // False in every row: the status is approved by now, but an approval still waiting here
        // does not count as held.
        QCOMPARE(acceptanceHeld(queued), letter);
        // Once the service holds it, the acceptance is no longer waiting and the letter is offered.
        const QJsonObject sent = decisionsSent(queued);
        QVERIFY(acceptanceHeld(sent));
        QVERIFY(!decisionText(decisionsOf(sent).last()).contains("not yet sent"));
    }

    void statusFilter()
    {
        QJsonArray apps;
        for (const QString &s : kStatuses)
            apps.append(QJsonObject{{"childFullName", "Child " + s}, {"applicationStatus", s}});
        // The 5 is the length of kStatuses, so a status added there changes this count.
        QCOMPARE(filtered(apps, "", "all").size(), 5);
        QCOMPARE(filtered(apps, "", "approved").size(), 1);
        QCOMPARE(filtered(apps, "", "approved").first().toObject().value("applicationStatus").toString(),
                 QStringLiteral("approved"));
        // The search reads the name, not the status: "review" is found in "Child under_review".
        QCOMPARE(filtered(apps, "review", "all").size(), 1);
        QCOMPARE(statusLabel("approved"), QStringLiteral("Accepted"));
        QCOMPARE(statusLabel("under_review"), QStringLiteral("Under Review"));
    }

    void cyclePayloads_data()
    {
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("cap");
        QTest::addColumn<double>("sentFee");
        QTest::addColumn<QJsonValue>("sentCap");
        // Reading a missing key gives Undefined, so this cell proves the cap is absent, not sent
        // as null or 0.
        QTest::newRow("empty fee is 0, empty cap left out") << "" << "" << 0.0 << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("fee with decimals") << "2500.50" << "120" << 2500.5 << QJsonValue(120);
        // An unreadable fee becomes 0 and does not stop the payload. The cap loses its spaces and
        // its fraction: 40.9 gives 40, not 41.
        QTest::newRow("fee not a number") << "five" << " 40.9 " << 0.0 << QJsonValue(40);
    }
    void cyclePayloads()
    {
        QFETCH(QString, fee);
        QFETCH(QString, cap);
        QFETCH(double, sentFee);
        QFETCH(QJsonValue, sentCap);
        const auto p = cyclePayload({"  Intake  ", " For all ", "s1", fee, cap, "2026-01-05", "2026-06-30"});
        // Must come before the reads below, since a refused form gives no payload to look into.
        QVERIFY(p);
        QCOMPARE(p->value("title").toString(), QStringLiteral("Intake"));
        QCOMPARE(p->value("description").toString(), QStringLiteral("For all"));
        QCOMPARE(p->value("applicationFee").toDouble(), sentFee);
        QCOMPARE(p->value("maxApplications"), sentCap);
        QCOMPARE(p->value("status").toString(), QStringLiteral("open"));
        // A title of spaces only counts as empty; the next call is refused for its missing first
        // date.
        QVERIFY(!cyclePayload({" ", "x", "s1", "", "", "2026-01-05", "2026-06-30"}));
        QVERIFY(!cyclePayload({"t", "x", "s1", "", "", "", "2026-06-30"}));
    }

    void columnsAndLetter()
    {
        const QJsonObject cycle{{"sessionId", QJsonObject{{"session", "2025/2026"}}},
                                {"currentApplications", 12},
                                {"maxApplications", 120},
                                {"startDate", "2026-01-05T00:00:00.000Z"}};
        QCOMPARE(sessionNameOf(cycle), QStringLiteral("2025/2026"));
        // A session sent as a bare id has no name to show, so the column gets a dash.
        QCOMPARE(sessionNameOf(QJsonObject{{"sessionId", "abc"}}), QStringLiteral("—"));
        QCOMPARE(applicationsText(cycle), QStringLiteral("12 / 120"));
        QCOMPARE(applicationsText(QJsonObject{{"currentApplications", 3}}), QStringLiteral("3"));
        // Midnight UTC must keep its written day; a change to local time west of UTC would show 4
        // January.
        QCOMPARE(dateOnly(cycle.value("startDate").toString()), QStringLiteral("2026-01-05"));
        // The application's own school comes first, then the stored one when the application has
        // only an id, then the fixed name.
        QCOMPARE(letterSchoolName(QJsonObject{{"school", QJsonObject{{"schoolName", "Own"}}}},
                                  QJsonObject{{"schoolName", "Store"}}),
                 QStringLiteral("Own"));
        QCOMPARE(letterSchoolName(QJsonObject{{"school", "id"}}, QJsonObject{{"schoolName", "Store"}}),
                 QStringLiteral("Store"));
        QCOMPARE(letterSchoolName({}, QJsonValue::Null), QStringLiteral("Korvex Academy"));
    }
};

// Starts a QCoreApplication only, so it runs without a display, and no widget may be created in
// these tests.
QTEST_GUILESS_MAIN(AdmissionLogicTest)
#include "AdmissionLogicTest.moc"
