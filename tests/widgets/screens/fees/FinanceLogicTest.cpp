#include "screens/expenses/ExpenseRecords.h"
#include "screens/fees/FeeRecords.h"
#include "screens/subscription/SubscriptionRecords.h"

#include "data/ApiTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTest>

using namespace korvex;

namespace {

ApiResult answer(int status, const QByteArray &body)
{
    ApiResponse r;
    r.status = status;
    r.data = QJsonDocument::fromJson(body).object();
    if (status < 300)
        return r;
    ApiError e;
    e.message = QStringLiteral("Request failed with status code %1").arg(status);
    e.code = QStringLiteral("ERR_BAD_REQUEST");
    e.response = r;
    return e;
}

ApiResult networkFailure()
{
    ApiError e;
    e.message = QStringLiteral("Network Error");
    e.code = QStringLiteral("ERR_NETWORK");
    return e;
}

FeeTransaction tx(const char *status, const QJsonValue &amount)
{
    return FeeTransaction::fromJson(QJsonObject{{"status", status}, {"amount", amount}});
}

} // namespace

Q_DECLARE_METATYPE(fees::Verification::Kind)

// The fee records' rules as tables: money that must add up to the kobo, what a reference check may
// claim, and how a receipt is put together from the row and the service's answer.
class FinanceLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void revenueAddsUpToTheKobo_data()
    {
        QTest::addColumn<QJsonArray>("amounts"); // [status, amount] pairs
        QTest::addColumn<Kobo>("revenue");
        QTest::addColumn<QString>("shown");
        // As doubles these sum to 30426.499999…, whose kobo a double sum would get wrong.
        QTest::newRow("cents that drift in doubles")
            << QJsonArray{"successful", 17380.76, "successful", 496.78, "successful", 12548.96} << Kobo(3042650)
            << QStringLiteral("₦30,426.50");
        QTest::newRow("only successful payments count")
            << QJsonArray{"successful", 1000, "pending", 2500, "cancelled", 400, "refunded", 99} << Kobo(100000)
            << QStringLiteral("₦1,000");
        QTest::newRow("amounts sent as text")
            << QJsonArray{"successful", "1200.50", "successful", "oops"} << Kobo(120050) << QStringLiteral("₦1,200.50");
        QTest::newRow("large amounts stay in fixed notation")
            << QJsonArray{"successful", 9876543210.99, "successful", 123456789012.01} << Kobo(13333333222300)
            << QStringLiteral("₦133,333,332,223");
        QTest::newRow("nothing") << QJsonArray{} << Kobo(0) << QStringLiteral("₦0");
    }
    void revenueAddsUpToTheKobo()
    {
        QFETCH(QJsonArray, amounts);
        QFETCH(Kobo, revenue);
        QFETCH(QString, shown);
        QList<FeeTransaction> list;
        for (qsizetype i = 0; i + 1 < amounts.size(); i += 2)
            list.append(tx(amounts.at(i).toString().toLatin1().constData(), amounts.at(i + 1)));
        QCOMPARE(fees::revenue(list), revenue);
        QCOMPARE(formatNairaKobo(fees::revenue(list)), shown);
        // The look does not follow the computer's language.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(formatNairaKobo(fees::revenue(list)), shown);
        QLocale::setDefault(before);
    }

    void activeSchedulesAreCountedAlone()
    {
        const QList<FeeSchedule> list = {FeeSchedule::fromJson({{"status", "active"}}),
                                         FeeSchedule::fromJson({{"status", "inactive"}}),
                                         FeeSchedule::fromJson({{"status", "ACTIVE"}}), FeeSchedule::fromJson({})};
        QCOMPARE(fees::activeCount(list), 1);
        QCOMPARE(list.at(2).status, QStringLiteral("inactive"));
    }

    void verification_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fromDevice");
        QTest::addColumn<fees::Verification::Kind>("kind");
        QTest::addColumn<QString>("message");
        using K = fees::Verification::Kind;
        QTest::newRow("online, paid") << 200 << QByteArray(R"({"success":true,"message":"Payment verified"})") << false
                                      << K::Verified << "Payment verified";
        QTest::newRow("online, unknown reference")
            << 404 << QByteArray(R"({"success":false,"message":"Transaction reference not found"})") << false
            << K::Failed << "Transaction reference not found";
        QTest::newRow("refused without a message") << 400 << QByteArray("{}") << false << K::Failed
                                                   << "Transaction reference not found or unverified";
        QTest::newRow("answer without success") << 200 << QByteArray(R"({"message":"Received"})") << false
                                                << K::Failed << "Received";
        QTest::newRow("success as text is not success")
            << 200 << QByteArray(R"({"success":"true"})") << false << K::Failed
            << "The service did not confirm this payment.";
        QTest::newRow("offline") << 0 << QByteArray() << false << K::NotChecked << "";
        QTest::newRow("offline, another reference's copy")
            << 200 << QByteArray(R"({"success":true,"message":"Payment verified"})") << true << K::NotChecked << "";
    }
    void verification()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, fromDevice);
        QFETCH(fees::Verification::Kind, kind);
        QFETCH(QString, message);
        ApiResult result = status == 0 ? networkFailure() : answer(status, body);
        if (fromDevice)
            result.response().markFromOfflineCache(true, QStringLiteral("2026-01-01T00:00:00.000Z"));
        const fees::Verification v = fees::verificationOf(result);
        QCOMPARE(v.kind, kind);
        if (kind == fees::Verification::Kind::NotChecked) {
            QVERIFY(v.message.contains(QLatin1String("connection")));
            QCOMPARE(v.title(), QStringLiteral("Not Checked"));
        } else {
            QCOMPARE(v.message, message);
            QCOMPARE(v.title(), kind == fees::Verification::Kind::Verified ? QStringLiteral("Payment Verified Successfully")
                                                                           : QStringLiteral("Verification Failed"));
        }
    }

    void transactionRowsFillTheirGaps()
    {
        const FeeTransaction t = FeeTransaction::fromJson(QJsonObject{
            {"_id", "p1"}, {"reference", "R1"}, {"status", "successful"}, {"amount", 150000},
            {"createdAt", "2026-01-09T10:00:00.000Z"}, {"studentId", QJsonObject{{"firstName", "  "}}}});
        QCOMPARE(t.studentName, QStringLiteral("Student"));
        QCOMPARE(t.section, QStringLiteral("—"));
        QCOMPARE(t.term, QStringLiteral("—"));
        QCOMPARE(t.date, QStringLiteral("2026-01-09"));
        const FeeTransaction named = FeeTransaction::fromJson(QJsonObject{
            {"studentId", QJsonObject{{"firstName", "Ada"}, {"middleName", ""}, {"lastName", "Obi"},
                                      {"class", QJsonObject{{"code", "JSS1"}}}, {"registrationNumber", "SHA/1"}}},
            {"schoolFeesId", QJsonObject{{"section", QJsonObject{{"name", "Primary"}}}, {"term", QJsonObject{{"term", "2nd"}}}}}});
        QCOMPARE(named.studentName, QStringLiteral("Ada Obi"));
        QCOMPARE(named.classCode, QStringLiteral("JSS1"));
        QCOMPARE(named.section, QStringLiteral("Primary"));
        QCOMPARE(named.session, QStringLiteral("—"));
    }

    void receiptMerge_data()
    {
        QTest::addColumn<QJsonObject>("transaction");
        QTest::addColumn<QString>("method");
        QTest::newRow("method as sent") << QJsonObject{{"method", "bank-transfer"}, {"source", "office"}} << "bank-transfer";
        QTest::newRow("online without a method") << QJsonObject{{"method", ""}, {"source", "online"}} << "Online";
        QTest::newRow("neither") << QJsonObject{} << "";
    }
    void receiptMerge()
    {
        QFETCH(QJsonObject, transaction);
        QFETCH(QString, method);
        FeeTransaction row;
        row.reference = "R9";
        row.amount = 5000000;
        row.studentName = "Ada Obi";
        row.classCode = "JSS1";
        row.section = "Junior Secondary";
        row.term = "2nd";
        row.session = "2025/2026";
        row.createdAt = "2026-01-09T10:00:00.000Z";
        const FeeReceipt fallback =
            FeeReceipt::fallback(row, QJsonObject{{"schoolName", "Own School"}, {"schoolLogo", "https://x/l.png"}});
        QCOMPARE(fallback.logo, QStringLiteral("https://x/l.png"));
        QCOMPARE(fallback.feeAmount, Kobo(0));
        transaction.insert("reference", "R9");
        transaction.insert("amount", 50000.5);
        transaction.insert("status", "successful");
        transaction.insert("schoolFeesId", QJsonObject{{"amount", 185000}, {"term", QJsonObject{{"term", "3rd"}}}});
        transaction.insert("recordedBy", QJsonObject{{"firstName", "Bola"}, {"surname", "Ade"}});
        const FeeReceipt r = FeeReceipt::merged(
            fallback, QJsonObject{{"transaction", transaction}, {"school", QJsonObject{{"schoolName", "Sunrise"}}}});
        QCOMPARE(r.paymentMethodText(), method);
        QCOMPARE(r.amount, Kobo(5000050));
        QCOMPARE(r.feeAmount, Kobo(18500000));
        QCOMPARE(r.term, QStringLiteral("3rd"));
        QCOMPARE(r.section, QStringLiteral("Junior Secondary")); // the answer had none
        QCOMPARE(r.classCode, QStringLiteral("JSS1"));
        QCOMPARE(r.studentName, QStringLiteral("Ada Obi"));
        QCOMPARE(r.recordedBy, QStringLiteral("Bola Ade"));
        QCOMPARE(r.schoolName, QStringLiteral("Sunrise"));
        QCOMPARE(r.sessionTermText(), QStringLiteral("2025/2026 · 3rd"));
        // Without a transaction in the answer, the row's copy stands.
        QCOMPARE(FeeReceipt::merged(fallback, QJsonObject{}).schoolName, QStringLiteral("Own School"));
    }

    void expenseTotals()
    {
        auto expense = [](const char *status, const QJsonValue &amount, const char *section = "Primary") {
            return Expense::fromJson(QJsonObject{{"status", status},
                                                 {"amountSpent", amount},
                                                 {"section", QJsonObject{{"_id", QString::fromLatin1(section) + "-id"},
                                                                         {"name", section}}}});
        };
        const QList<Expense> list = {expense("approved", 1000), expense("pending", 2500), expense("rejected", 400)};
        const expenses::Totals t = expenses::totalsOf(list);
        QCOMPARE(formatNairaKobo(t.recorded), QStringLiteral("₦3,900"));
        QCOMPARE(formatNairaKobo(t.approved), QStringLiteral("₦1,000"));
        QCOMPARE(formatNairaKobo(t.pending), QStringLiteral("₦2,500"));
        QCOMPARE(t.pendingCount, 1);
        QCOMPARE(t.count, 3);
        // Amounts sent as text count; unreadable ones count as nothing.
        const expenses::Totals text = expenses::totalsOf({expense("approved", "1200"), expense("approved", "lots"),
                                                          expense("approved", 0.1), expense("approved", 0.2)});
        QCOMPARE(text.approved, Kobo(120030));
        QCOMPARE(formatNairaKobo(text.approved), QStringLiteral("₦1,200.30"));
    }

    void expenseFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("everything") << "" << "all" << "All" << QList<int>{0, 1, 2};
        QTest::newRow("reason, any case") << "DIESEL" << "all" << "All" << QList<int>{0};
        QTest::newRow("requester") << "bola" << "all" << "All" << QList<int>{1};
        QTest::newRow("note") << "quotation" << "all" << "All" << QList<int>{2};
        QTest::newRow("status") << "" << "pending" << "All" << QList<int>{1};
        // Two sections of the same name are filtered together.
        QTest::newRow("section by name") << "" << "all" << "Primary" << QList<int>{0, 2};
    }
    void expenseFilter()
    {
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(QString, section);
        QFETCH(QList<int>, shown);
        const QList<Expense> list = {
            Expense::fromJson({{"reason", "Diesel"}, {"status", "approved"},
                               {"section", QJsonObject{{"_id", "a"}, {"name", "Primary"}}},
                               {"createdBy", QJsonObject{{"firstName", "Ada"}, {"surname", "Obi"}}}}),
            Expense::fromJson({{"reason", "Chalk"}, {"status", "pending"},
                               {"section", QJsonObject{{"_id", "b"}, {"name", "Nursery"}}},
                               {"createdBy", QJsonObject{{"firstName", "Bola"}, {"surname", ""}}}}),
            Expense::fromJson({{"reason", "Roof"}, {"status", "rejected"}, {"note", "Get a second quotation"},
                               {"section", QJsonObject{{"_id", "c"}, {"name", "Primary"}}}})};
        QCOMPARE(list.at(1).requester, QStringLiteral("Bola"));
        QCOMPARE(list.at(2).requester, QStringLiteral("—"));
        QCOMPARE(list.at(2).decidedBy(), QStringLiteral("—"));
        expenses::Filter f;
        f.search = search;
        f.status = status;
        f.section = section;
        QList<int> got;
        for (int i = 0; i < list.size(); ++i)
            if (f.matches(list.at(i)))
                got.append(i);
        QCOMPARE(got, shown);
    }

    void subscriptionStatus_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("feeLine");
        QTest::newRow("kobo fee")
            << QJsonValue(QJsonObject{{"subscriptionPlanPeriod", "Term"},
                                      {"pricing", QJsonObject{{"totalAmount", 2500000}, {"branchCount", 2}}}})
            << "Term Plan" << "₦25,000" << "2 Branch(es) • Term";
        QTest::newRow("no status") << QJsonValue() << "No Plan" << "₦0" << "0 Branch(es) • ";
    }
    void subscriptionStatus()
    {
        QFETCH(QJsonValue, data);
        QFETCH(QString, title);
        QFETCH(QString, fee);
        QFETCH(QString, feeLine);
        const auto status = SubscriptionStatus::fromJson(data);
        QCOMPARE(subscription::panelTitle(status), title);
        QCOMPARE(subscription::feeText(status), fee);
        QCOMPARE(subscription::feeLine(status), feeLine);
        QCOMPARE(subscription::panelText(status, QString()), QStringLiteral("Subscription coverage for this school."));
    }

    void checkoutAddresses_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("release");
        QTest::addColumn<bool>("development");
        QTest::newRow("text link") << QJsonValue(QJsonObject{{"paymentLink", "https://pay.example/c/1"}})
                                   << "https://pay.example/c/1" << true << true;
        QTest::newRow("object link") << QJsonValue(QJsonObject{{"paymentLink", QJsonObject{{"link", "https://pay.example/c/2"}}}})
                                     << "https://pay.example/c/2" << true << true;
        QTest::newRow("local http page") << QJsonValue(QJsonObject{{"paymentLink", "http://127.0.0.1:8787/c/3"}})
                                         << "http://127.0.0.1:8787/c/3" << false << true;
        QTest::newRow("script") << QJsonValue(QJsonObject{{"paymentLink", "javascript:alert(1)"}})
                                << "javascript:alert(1)" << false << false;
        QTest::newRow("file") << QJsonValue(QJsonObject{{"paymentLink", "file:///etc/passwd"}}) << "file:///etc/passwd"
                              << false << false;
        QTest::newRow("no link") << QJsonValue(QJsonObject{{"reference", "R"}}) << "" << false << false;
    }
    void checkoutAddresses()
    {
        QFETCH(QJsonValue, data);
        QFETCH(QString, address);
        QFETCH(bool, release);
        QFETCH(bool, development);
        QCOMPARE(subscription::checkoutAddress(data), address);
        QCOMPARE(subscription::checkoutAllowed(QUrl(address), false), release);
        QCOMPARE(subscription::checkoutAllowed(QUrl(address), true), development);
    }
};

QTEST_GUILESS_MAIN(FinanceLogicTest)
#include "FinanceLogicTest.moc"
