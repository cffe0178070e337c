#include "screens/admissions/AdmissionRecords.h"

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
        QTest::newRow("tracking number") << full << "adm-2026-0007" << true;
        QTest::newRow("parent") << full << "ngozi" << true;
        QTest::newRow("no match") << full << "bello" << false;
        QTest::newRow("empty search") << full << "" << true;
        QTest::newRow("no names, empty search") << QJsonObject{{"_id", "x"}} << "" << false;
        QTest::newRow("no names, any search") << QJsonObject{{"_id", "x"}} << "x" << false;
    }
    void search()
    {
        QFETCH(QJsonObject, application);
        QFETCH(QString, search);
        QFETCH(bool, shows);
        QCOMPARE(matchesSearch(application, search), shows);
    }

    void statusFilter()
    {
        QJsonArray apps;
        for (const QString &s : kStatuses)
            apps.append(QJsonObject{{"childFullName", "Child " + s}, {"applicationStatus", s}});
        QCOMPARE(filtered(apps, "", "all").size(), 5);
        QCOMPARE(filtered(apps, "", "approved").size(), 1);
        QCOMPARE(filtered(apps, "", "approved").first().toObject().value("applicationStatus").toString(),
                 QStringLiteral("approved"));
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
        QTest::newRow("empty fee is 0, empty cap left out") << "" << "" << 0.0 << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("fee with decimals") << "2500.50" << "120" << 2500.5 << QJsonValue(120);
        QTest::newRow("fee not a number") << "five" << " 40.9 " << 0.0 << QJsonValue(40);
    }
    void cyclePayloads()
    {
        QFETCH(QString, fee);
        QFETCH(QString, cap);
        QFETCH(double, sentFee);
        QFETCH(QJsonValue, sentCap);
        const auto p = cyclePayload({"  Intake  ", " For all ", "s1", fee, cap, "2026-01-05", "2026-06-30"});
        QVERIFY(p);
        QCOMPARE(p->value("title").toString(), QStringLiteral("Intake"));
        QCOMPARE(p->value("description").toString(), QStringLiteral("For all"));
        QCOMPARE(p->value("applicationFee").toDouble(), sentFee);
        QCOMPARE(p->value("maxApplications"), sentCap);
        QCOMPARE(p->value("status").toString(), QStringLiteral("open"));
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
        QCOMPARE(sessionNameOf(QJsonObject{{"sessionId", "abc"}}), QStringLiteral("—"));
        QCOMPARE(applicationsText(cycle), QStringLiteral("12 / 120"));
        QCOMPARE(applicationsText(QJsonObject{{"currentApplications", 3}}), QStringLiteral("3"));
        QCOMPARE(dateOnly(cycle.value("startDate").toString()), QStringLiteral("2026-01-05"));
        QCOMPARE(letterSchoolName(QJsonObject{{"school", QJsonObject{{"schoolName", "Own"}}}},
                                  QJsonObject{{"schoolName", "Store"}}),
                 QStringLiteral("Own"));
        QCOMPARE(letterSchoolName(QJsonObject{{"school", "id"}}, QJsonObject{{"schoolName", "Store"}}),
                 QStringLiteral("Store"));
        QCOMPARE(letterSchoolName({}, QJsonValue::Null), QStringLiteral("Korvex Academy"));
    }
};

QTEST_GUILESS_MAIN(AdmissionLogicTest)
#include "AdmissionLogicTest.moc"
