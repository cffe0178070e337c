/*
 * Checks the money and record rules behind the fee, debtor, expense and subscription screens by
 * feeding hand-written JSON to their parsing and calculating functions and comparing exact
 * results. No widget is created and no request is sent: small helpers build the service's answers
 * and failures in memory. Qt Test pairs slots by name, so a slot ending in _data fills a table
 * first and its partner then runs once for each row, reading the columns with QFETCH. Expected
 * sums are written as whole kobo, so a rounding slip of a single kobo fails a row.
 */
#include "screens/expenses/ExpenseRecords.h"
#include "screens/fees/Debtors.h"
#include "screens/fees/FeeRecords.h"
#include "screens/subscription/SubscriptionRecords.h"

#include "data/ApiTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTest>

using namespace korvex;

namespace {

// Builds the result a request would give for a status and body. A status below 300 returns the
// plain response, while 300 and above returns an error that wraps it.
ApiResult answer(int status, const QByteArray &body)
{
    ApiResponse r;
    r.status = status;
    // A body that is not a JSON object, such as empty bytes, becomes an empty object here rather
    // than a parse failure.
    r.data = QJsonDocument::fromJson(body).object();
    if (status < 300)
        return r;
    ApiError e;
    e.message = QStringLiteral("Request failed with status code %1").arg(status);
    e.code = QStringLiteral("ERR_BAD_REQUEST");
    // The error keeps the whole response, so the code under test can still read the service's own
    // message from the body of a 404.
    e.response = r;
    return e;
}

// A request that got no answer. Unlike an error from answer(), it is given no response, and that
// is what separates "could not ask" from "was refused".
ApiResult networkFailure()
{
    ApiError e;
    e.message = QStringLiteral("Network Error");
    e.code = QStringLiteral("ERR_NETWORK");
    return e;
}

// The amount is a QJsonValue so that one helper can send a number, a numeric text or an unreadable
// text through the same parser.
FeeTransaction tx(const char *status, const QJsonValue &amount)
{
    return FeeTransaction::fromJson(QJsonObject{{"status", status}, {"amount", amount}});
}

} // namespace

// Lets the enum be a table column that addColumn stores and QFETCH reads back. The macro has to
// stand outside any namespace, and before the first use of the type as a column.
Q_DECLARE_METATYPE(fees::Verification::Kind)

// The fee records' rules as tables: money that must add up to the kobo, what a reference check may
// claim, and how a receipt is put together from the row and the service's answer.
class FinanceLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Amounts go in as naira and must come out as whole kobo, a hundred to the naira, together
    // with the text the screen shows for them.
    void revenueAddsUpToTheKobo_data()
    {
        // The pairs lie flat in one array: statuses at even positions, each followed by its
        // amount.
        QTest::addColumn<QJsonArray>("amounts"); // [status, amount] pairs
        QTest::addColumn<Kobo>("revenue");
        QTest::addColumn<QString>("shown");
        // As doubles these sum to 30426.499999…, whose kobo a double sum would get wrong.
        QTest::newRow("cents that drift in doubles")
            << QJsonArray{"successful", 17380.76, "successful", 496.78, "successful", 12548.96} << Kobo(3042650)
            << QStringLiteral("₦30,426.50");
        // Only the first pair counts, so 1000 naira gives 100000 kobo. A whole-naira sum is shown
        // without decimals, where the row above keeps its ".50".
        QTest::newRow("only successful payments count")
            << QJsonArray{"successful", 1000, "pending", 2500, "cancelled", 400, "refunded", 99} << Kobo(100000)
            << QStringLiteral("₦1,000");
        // "1200.50" is read as 120050 kobo, while "oops" adds nothing and does not spoil the rest
        // of the sum.
        QTest::newRow("amounts sent as text")
            << QJsonArray{"successful", "1200.50", "successful", "oops"} << Kobo(120050) << QStringLiteral("₦1,200.50");
        // The two amounts make 133333332223.00 naira, or 13333333222300 kobo. That is far beyond
        // 32 bits, and large enough for a default number-to-text conversion to switch to an
        // exponent.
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
        // Steps over two entries at a time, and the i + 1 bound keeps the amount's index inside
        // the array. The temporary Latin-1 bytes live until the whole append statement ends, so
        // the pointer given to tx() stays valid during the call.
        for (qsizetype i = 0; i + 1 < amounts.size(); i += 2)
            list.append(tx(amounts.at(i).toString().toLatin1().constData(), amounts.at(i + 1)));
        QCOMPARE(fees::revenue(list), revenue);
        QCOMPARE(formatNairaKobo(fees::revenue(list)), shown);
        // The look does not follow the computer's language.
        const QLocale before;
        // German swaps the separators, so a formatter that used the default locale would give
        // "30.426,50" instead of "30,426.50".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(formatNairaKobo(fees::revenue(list)), shown);
        // The default locale belongs to the whole process, so the earlier one is put back for the
        // rows and tests that follow.
        QLocale::setDefault(before);
    }

    // Of the four schedules only the first counts. The match is case-sensitive: "ACTIVE" is stored
    // as "inactive", and a schedule with no status is not counted either.
    void activeSchedulesAreCountedAlone()
    {
        const QList<FeeSchedule> list = {FeeSchedule::fromJson({{"status", "active"}}),
                                         FeeSchedule::fromJson({{"status", "inactive"}}),
                                         FeeSchedule::fromJson({{"status", "ACTIVE"}}), FeeSchedule::fromJson({})};
        QCOMPARE(fees::activeCount(list), 1);
        QCOMPARE(list.at(2).status, QStringLiteral("inactive"));
    }

    // Three outcomes are kept apart: confirmed, refused, and not asked. Only a live answer whose
    // success is the boolean true may become Verified.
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
        // With no message in the body, the reader gets a fixed sentence about the reference and
        // not the error's technical "Request failed with status code 400".
        QTest::newRow("refused without a message") << 400 << QByteArray("{}") << false << K::Failed
                                                   << "Transaction reference not found or unverified";
        // A 200 status alone proves nothing. Without the success flag the result is Failed, though
        // the service's message is still passed on.
        QTest::newRow("answer without success") << 200 << QByteArray(R"({"message":"Received"})") << false
                                                << K::Failed << "Received";
        // The JSON string "true" is not the boolean true. As this body has no message either, the
        // row also covers the default text for an unconfirmed 200, which differs from the one for
        // a refusal.
        QTest::newRow("success as text is not success")
            << 200 << QByteArray(R"({"success":"true"})") << false << K::Failed
            << "The service did not confirm this payment.";
        QTest::newRow("offline") << 0 << QByteArray() << false << K::NotChecked << "";
        // Same status and body as the first row, and only the device flag differs. A stored copy
        // may not confirm a payment, so the outcome drops from Verified to NotChecked.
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
        // The mark has to be set before verificationOf() reads the result. The one row that uses
        // it has status 200, so there is a response to mark.
        if (fromDevice)
            result.response().markFromOfflineCache(true, QStringLiteral("2026-01-01T00:00:00.000Z"));
        const fees::Verification v = fees::verificationOf(result);
        QCOMPARE(v.kind, kind);
        // For NotChecked the message column is not compared. The text only has to mention the
        // connection, which leaves its wording free to change.
        if (kind == fees::Verification::Kind::NotChecked) {
            QVERIFY(v.message.contains(QLatin1String("connection")));
            QCOMPARE(v.title(), QStringLiteral("Not Checked"));
        } else {
            QCOMPARE(v.message, message);
            QCOMPARE(v.title(), kind == fees::Verification::Kind::Verified ? QStringLiteral("Payment Verified Successfully")
                                                                           : QStringLiteral("Verification Failed"));
        }
    }

    // Covers rows where the service left details out, then a fuller row whose nested objects must
    // be flattened into plain text fields.
    void transactionRowsFillTheirGaps()
    {
        const FeeTransaction t = FeeTransaction::fromJson(QJsonObject{
            {"_id", "p1"}, {"reference", "R1"}, {"status", "successful"}, {"amount", 150000},
            {"createdAt", "2026-01-09T10:00:00.000Z"}, {"studentId", QJsonObject{{"firstName", "  "}}}});
        // A first name of only spaces counts as no name, so the general word "Student" takes its
        // place.
        QCOMPARE(t.studentName, QStringLiteral("Student"));
        QCOMPARE(t.section, QStringLiteral("—"));
        QCOMPARE(t.term, QStringLiteral("—"));
        // Just the day of the timestamp is kept: "2026-01-09T10:00:00.000Z" becomes "2026-01-09".
        QCOMPARE(t.date, QStringLiteral("2026-01-09"));
        const FeeTransaction named = FeeTransaction::fromJson(QJsonObject{
            {"studentId", QJsonObject{{"firstName", "Ada"}, {"middleName", ""}, {"lastName", "Obi"},
                                      {"class", QJsonObject{{"code", "JSS1"}}}, {"registrationNumber", "SHA/1"}}},
            {"schoolFeesId", QJsonObject{{"section", QJsonObject{{"name", "Primary"}}}, {"term", QJsonObject{{"term", "2nd"}}}}}});
        QCOMPARE(named.studentName, QStringLiteral("Ada Obi"));
        QCOMPARE(named.classCode, QStringLiteral("JSS1"));
        QCOMPARE(named.section, QStringLiteral("Primary"));
        // The gaps are filled field by field: this fee names a section and a term but no session,
        // so only the session becomes a dash.
        QCOMPARE(named.session, QStringLiteral("—"));
    }

    void receiptMerge_data()
    {
        QTest::addColumn<QJsonObject>("transaction");
        QTest::addColumn<QString>("method");
        // A method that was sent is shown as it stands, even when a source is present too.
        QTest::newRow("method as sent") << QJsonObject{{"method", "bank-transfer"}, {"source", "office"}} << "bank-transfer";
        // The source is consulted only when no method was given, and "online" is then shown
        // capitalised.
        QTest::newRow("online without a method") << QJsonObject{{"method", ""}, {"source", "online"}} << "Online";
        QTest::newRow("neither") << QJsonObject{} << "";
    }
    void receiptMerge()
    {
        QFETCH(QJsonObject, transaction);
        QFETCH(QString, method);
        // The row holds the values the screen already has. Several differ on purpose from the
        // answer built below, so each comparison shows which side won.
        FeeTransaction row;
        row.reference = "R9";
        row.amount = 5000000;
        row.studentName = "Ada Obi";
        row.classCode = "JSS1";
        row.section = "Junior Secondary";
        row.term = "2nd";
        row.session = "2025/2026";
        row.createdAt = "2026-01-09T10:00:00.000Z";
        // The fallback joins the row with the school's own details and is the base onto which the
        // service's answer is laid.
        const FeeReceipt fallback =
            FeeReceipt::fallback(row, QJsonObject{{"schoolName", "Own School"}, {"schoolLogo", "https://x/l.png"}});
        QCOMPARE(fallback.logo, QStringLiteral("https://x/l.png"));
        // The row knows what was paid, not what the fee was. The fee amount therefore stays 0 and
        // does not borrow the 5000000 kobo paid.
        QCOMPARE(fallback.feeAmount, Kobo(0));
        // QFETCH made a local copy, so these additions affect neither the table nor its other
        // rows.
        transaction.insert("reference", "R9");
        transaction.insert("amount", 50000.5);
        transaction.insert("status", "successful");
        // This fee brings an amount and a term but no section or session. The merge must then take
        // "3rd" over the row's "2nd" while keeping the row's section and session.
        transaction.insert("schoolFeesId", QJsonObject{{"amount", 185000}, {"term", QJsonObject{{"term", "3rd"}}}});
        transaction.insert("recordedBy", QJsonObject{{"firstName", "Bola"}, {"surname", "Ade"}});
        const FeeReceipt r = FeeReceipt::merged(
            fallback, QJsonObject{{"transaction", transaction}, {"school", QJsonObject{{"schoolName", "Sunrise"}}}});
        QCOMPARE(r.paymentMethodText(), method);
        // The answer's 50000.5 naira replaces the row's 5000000 kobo, and the half naira survives
        // as 50 kobo.
        QCOMPARE(r.amount, Kobo(5000050));
        QCOMPARE(r.feeAmount, Kobo(18500000));
        QCOMPARE(r.term, QStringLiteral("3rd"));
        QCOMPARE(r.section, QStringLiteral("Junior Secondary")); // the answer had none
        QCOMPARE(r.classCode, QStringLiteral("JSS1"));
        QCOMPARE(r.studentName, QStringLiteral("Ada Obi"));
        QCOMPARE(r.recordedBy, QStringLiteral("Bola Ade"));
        QCOMPARE(r.schoolName, QStringLiteral("Sunrise"));
        // One line drawn from both sources: the session comes from the row and the term from the
        // answer.
        QCOMPARE(r.sessionTermText(), QStringLiteral("2025/2026 · 3rd"));
        // Without a transaction in the answer, the row's copy stands.
        QCOMPARE(FeeReceipt::merged(fallback, QJsonObject{}).schoolName, QStringLiteral("Own School"));
    }

    // Recorded spending covers every status, while the approved and pending sums each cover their
    // own.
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
        // 1000 + 2500 + 400 = 3900, so a rejected expense still belongs to the recorded total
        // although it enters neither partial sum.
        QCOMPARE(formatNairaKobo(t.recorded), QStringLiteral("₦3,900"));
        QCOMPARE(formatNairaKobo(t.approved), QStringLiteral("₦1,000"));
        QCOMPARE(formatNairaKobo(t.pending), QStringLiteral("₦2,500"));
        QCOMPARE(t.pendingCount, 1);
        QCOMPARE(t.count, 3);
        // Amounts sent as text count; unreadable ones count as nothing.
        const expenses::Totals text = expenses::totalsOf({expense("approved", "1200"), expense("approved", "lots"),
                                                          expense("approved", 0.1), expense("approved", 0.2)});
        // 1200 + 0 + 0.10 + 0.20 naira makes exactly 120030 kobo. In doubles 0.1 + 0.2 is slightly
        // more than 0.3, so each amount has to become kobo without leaving a remainder.
        QCOMPARE(text.approved, Kobo(120030));
        QCOMPARE(formatNairaKobo(text.approved), QStringLiteral("₦1,200.30"));
    }

    void expenseFilter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("section");
        // Positions in the list that expenseFilter() builds, so reordering that list means
        // changing these numbers too.
        QTest::addColumn<QList<int>>("shown");
        // "all" for the status and "All" for the section are the choices that filter nothing. They
        // differ in case, and the rows below rely on both spellings.
        QTest::newRow("everything") << "" << "all" << "All" << QList<int>{0, 1, 2};
        QTest::newRow("reason, any case") << "DIESEL" << "all" << "All" << QList<int>{0};
        // The search also looks at the requester, whose name is put together from createdBy, and
        // ignores case there as well.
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
        // The third expense has no createdBy and nobody who decided on it, so both names fall back
        // to a dash.
        QCOMPARE(list.at(2).requester, QStringLiteral("—"));
        QCOMPARE(list.at(2).decidedBy(), QStringLiteral("—"));
        expenses::Filter f;
        f.search = search;
        f.status = status;
        f.section = section;
        QList<int> got;
        // Matches are gathered in list order, so the comparison checks the order as well as the
        // choice.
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
        // totalAmount arrives in kobo already, unlike the fee and expense amounts, which arrive in
        // naira. 2500000 is therefore ₦25,000, and multiplying by a hundred again would overstate
        // it.
        QTest::newRow("kobo fee")
            << QJsonValue(QJsonObject{{"subscriptionPlanPeriod", "Term"},
                                      {"pricing", QJsonObject{{"totalAmount", 2500000}, {"branchCount", 2}}}})
            << "Term Plan" << "₦25,000" << "2 Branch(es) • Term";
        // A null value must still give a complete panel. The fee line keeps its separator and
        // trailing space because no period follows.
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
        // Both rows expect the same sentence, so having a plan or not makes no difference to this
        // text.
        QCOMPARE(subscription::panelText(status, QString()), QStringLiteral("Subscription coverage for this school."));
    }

    // Finding the address and allowing it are separate steps. The release and development columns
    // are the answers of checkoutAllowed() with its second argument false and true.
    void checkoutAddresses_data()
    {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("release");
        QTest::addColumn<bool>("development");
        QTest::newRow("text link") << QJsonValue(QJsonObject{{"paymentLink", "https://pay.example/c/1"}})
                                   << "https://pay.example/c/1" << true << true;
        // The link may also come as an object with the address inside, and both shapes must give
        // the same plain text.
        QTest::newRow("object link") << QJsonValue(QJsonObject{{"paymentLink", QJsonObject{{"link", "https://pay.example/c/2"}}}})
                                     << "https://pay.example/c/2" << true << true;
        // Plain http to the local machine passes only with the development flag, which lets a
        // payment page be tried out without a certificate.
        QTest::newRow("local http page") << QJsonValue(QJsonObject{{"paymentLink", "http://127.0.0.1:8787/c/3"}})
                                         << "http://127.0.0.1:8787/c/3" << false << true;
        // checkoutAddress() returns even this address unchanged, so callers must ask
        // checkoutAllowed() before opening it. The development flag does not loosen the rule for
        // such schemes.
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

    // A small school worked out by hand: section A's term fee is ₦150,000.50 with a ₦5,000 penalty after
    // 31 January; Ada paid part, Bola nothing, Chi too much, Dayo paid in full while in JSS1 A and has
    // since moved to JSS1 B; Gbenga paid in full but a week after the due date; Efe has left; Femi is in
    // another section.
    void debtorsList_data()
    {
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<Kobo>>("balances");
        QTest::addColumn<QList<Kobo>>("penalties");
        QTest::addColumn<Kobo>("paid");
        QTest::addColumn<Kobo>("balance");
        QTest::addColumn<int>("owing");
        // Lines run from the largest balance to the smallest. Gbenga's penalty puts him above Dayo
        // here; without it both owe 0, and the second list then has Dayo first.
        const QStringList everyone{"Bola Bello", "Ada Obi", "Gbenga Ola", "Dayo Ade", "Chi Eze"};
        const QStringList onTime{"Bola Bello", "Ada Obi", "Dayo Ade", "Gbenga Ola", "Chi Eze"};
        // In kobo, Bola owes 15000050 + 500000 = 15500050 and Ada 15500050 - 12000025 = 3500025.
        // Chi's -999950 is not raised to zero and lowers the total: 15500050 + 3500025 + 500000 +
        // 0 - 999950 = 18500125.
        QTest::newRow("after the due date")
            << QDate(2027, 2, 15) << QString() << everyone << QList<Kobo>{15500050, 3500025, 500000, 0, -999950}
            << QList<Kobo>{500000, 500000, 500000, 0, 0} << Kobo(58000125) << Kobo(18500125) << 3;
        // Without penalties Gbenga's balance is 0, so two students owe. His payment of 7 February
        // is counted although the list is drawn up for 20 January: the date decides penalties, not
        // which payments are included.
        QTest::newRow("before the due date")
            << QDate(2027, 1, 20) << QString() << onTime << QList<Kobo>{15000050, 3000025, 0, 0, -999950}
            << QList<Kobo>{0, 0, 0, 0, 0} << Kobo(58000125) << Kobo(17000125) << 2;
        // The due date itself is still in time, so the figures equal those of the earlier day.
        QTest::newRow("on the due date") << QDate(2027, 1, 31) << QString() << onTime
                                         << QList<Kobo>{15000050, 3000025, 0, 0, -999950} << QList<Kobo>{0, 0, 0, 0, 0}
                                         << Kobo(58000125) << Kobo(17000125) << 2;
        // The totals follow the narrowed list: 15000050 + 16000000 = 31000050 paid. The total
        // balance can be negative, and neither a zero nor a negative balance counts as owing.
        QTest::newRow("one class") << QDate(2027, 2, 15) << QString("armB") << QStringList{"Dayo Ade", "Chi Eze"}
                                   << QList<Kobo>{0, -999950} << QList<Kobo>{0, 0} << Kobo(31000050) << Kobo(-999950)
                                   << 0;
    }

    void debtorsList()
    {
        QFETCH(QDate, asOf);
        QFETCH(QString, classId);
        QFETCH(QStringList, order);
        QFETCH(QList<Kobo>, balances);
        QFETCH(QList<Kobo>, penalties);
        QFETCH(Kobo, paid);
        QFETCH(Kobo, balance);
        QFETCH(int, owing);
        // The key is a parameter because sessions, terms and sections each keep their display name
        // under a different one.
        const auto ref = [](const char *id, const char *key, const char *name) {
            return QJsonObject{{"_id", id}, {key, name}};
        };
        const QJsonObject s1 = ref("s1", "session", "2026/2027"), t1 = ref("t1", "term", "Second Term"),
                          t2 = ref("t2", "term", "Third Term");
        const QJsonObject secA = ref("secA", "name", "Junior Secondary"), secB = ref("secB", "name", "Primary");
        // Only feeA fits the chosen session, term and section. The other two differ in amount and
        // due date, so picking the wrong schedule would show up in the results.
        const QJsonArray schedules{QJsonObject{{"_id", "feeA"},
                                               {"session", s1},
                                               {"term", t1},
                                               {"section", secA},
                                               {"amount", 150000.50},
                                               {"lateFees", 5000},
                                               {"closeDate", "2027-01-31T23:59:59.000Z"}},
                                   QJsonObject{{"_id", "feeB"},
                                               {"session", s1},
                                               {"term", t1},
                                               {"section", secB},
                                               {"amount", 120000},
                                               {"lateFees", 2500.55},
                                               {"closeDate", "2027-03-31T23:59:59.000Z"}},
                                   QJsonObject{{"_id", "feeA3"},
                                               {"session", s1},
                                               {"term", t2},
                                               {"section", secA},
                                               {"amount", 160000},
                                               {"lateFees", 5000},
                                               {"closeDate", "2027-05-31T23:59:59.000Z"}}};
        // The arms share the code "JSS1", so only the id and the subclass tell them apart.
        // Grouping by code alone would merge them.
        const auto arm = [](const char *id, const char *sub) {
            return QJsonObject{{"_id", id}, {"code", "JSS1"}, {"subclass", sub}};
        };
        const auto student = [&](const char *id, const char *first, const char *last, const QJsonObject &cls,
                                 const QJsonObject &section, const char *status) {
            return QJsonObject{{"_id", id},
                               {"firstName", first},
                               {"lastName", last},
                               {"class", cls},
                               {"section", section},
                               {"status", status},
                               {"registrationNumber", QString("REG/") + id}};
        };
        const QJsonArray students{student("ada", "Ada", "Obi", arm("armA", "A"), secA, "active"),
                                  student("bola", "Bola", "Bello", arm("armA", "A"), secA, "active"),
                                  student("chi", "Chi", "Eze", arm("armB", "B"), secA, "active"),
                                  student("dayo", "Dayo", "Ade", arm("armB", "B"), secA, "active"),
                                  student("gbenga", "Gbenga", "Ola", arm("armA", "A"), secA, "active"),
                                  student("efe", "Efe", "Uko", arm("armA", "A"), secA, "inactive"),
                                  student("femi", "Femi", "Ojo", arm("armP", "P"), secB, "active")};
        // The class stored in a payment is the one at the time of paying and may differ from the
        // student's present class. The default time is before feeA's due date, so a late payment
        // has to state its own.
        const auto pay = [&](const char *who, double amount, const char *status, const QJsonObject &fee,
                             const QJsonObject &cls, const char *when = "2027-01-10T09:00:00.000Z") {
            return QJsonObject{{"studentId", QJsonObject{{"_id", who}, {"class", cls}}},
                               {"amount", amount},
                               {"status", status},
                               {"createdAt", when},
                               {"schoolFeesId", fee}};
        };
        // The fee inside a payment carries no amount, so the 15000050 expected on each line has to
        // come from the schedule.
        const QJsonObject feeA{{"_id", "feeA"}, {"session", s1}, {"term", t1}, {"section", secA}};
        const QJsonObject feeA3{{"_id", "feeA3"}, {"session", s1}, {"term", t2}, {"section", secA}};
        // Ada's successful payments make 100000 + 20000.25 = 120000.25 naira. Her pending 30000 is
        // left out, or her balance would be 3000000 kobo lower.
        const QJsonArray transactions{
            pay("ada", 100000, "successful", feeA, arm("armA", "A")),
            pay("ada", 20000.25, "successful", feeA, arm("armA", "A")),
            pay("ada", 30000, "pending", feeA, arm("armA", "A")),
            pay("chi", 160000, "successful", feeA, arm("armB", "B")),
            // Paid while still in JSS1 A.
            pay("dayo", 150000.50, "successful", feeA, arm("armA", "A")),
            // Another term's payment does not count for this one.
            pay("dayo", 50000, "successful", feeA3, arm("armB", "B")),
            pay("efe", 150000.50, "successful", feeA, arm("armA", "A")),
            // In full, but a week after the due date: the penalty is still owed.
            pay("gbenga", 150000.50, "successful", feeA, arm("armA", "A"), "2027-02-07T10:00:00.000Z"),
            pay("femi", 120000, "successful", QJsonObject{{"_id", "feeB"}, {"session", s1}, {"term", t1}},
                arm("armP", "P"))};
        // The whole section is worked out first and then narrowed to a class, so every row of the
        // table passes through both steps.
        const debtors::Result all = debtors::compute(schedules, transactions, students, {"s1", "t1", "secA", {}}, asOf);
        const debtors::Result r = debtors::onlyClass(all, classId);
        QStringList names;
        QList<Kobo> shownBalances, shownPenalties;
        for (const debtors::Line &l : r.lines) {
            names << l.name;
            shownBalances << l.balance;
            shownPenalties << l.penalty;
            QCOMPARE(l.fee, Kobo(15000050));
            // This must hold on every line, overpaid ones included: for Chi, 15000050 + 0 -
            // 16000000 = -999950.
            QCOMPARE(l.balance, l.fee + l.penalty - l.paid);
        }
        QCOMPARE(names, order);
        QCOMPARE(shownBalances, balances);
        QCOMPARE(shownPenalties, penalties);
        QCOMPARE(r.paid, paid);
        QCOMPARE(r.balance, balance);
        QCOMPARE(r.owing, owing);
        // The due date is the day part of feeA's closeDate, and it must survive the narrowing to
        // one class.
        QCOMPARE(r.dueDate, QStringLiteral("2027-01-31"));
        // Dayo is listed in the class he is in now, with what he paid before the move.
        for (const debtors::Line &l : r.lines)
            if (l.name == "Dayo Ade")
                QCOMPARE(l.classLabel, QStringLiteral("JSS1 B"));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include below it
// is required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(FinanceLogicTest)
#include "FinanceLogicTest.moc"
