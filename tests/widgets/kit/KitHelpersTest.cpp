// The pure rules of the kit: page numbers and range text, error wording, money, credentials.
#include "kit/ErrorText.h"
#include "kit/FormatNaira.h"
#include "kit/OfflineBanner.h"
#include "kit/Pagination.h"
#include "kit/SignInCredential.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

// Checks the kit's text and number helpers through tables of input and expected output, without
// building a widget. Each test fetches a row, calls one helper family and compares the result, and
// the tests share no state. Error rows are turned into ApiError values by httpError() or by
// errorText() itself, while JSON bodies are written as literals and read by parseJson(). The
// tables are where the rules can be read: which field wins, when a fallback steps in and what
// happens at the edges.
Q_DECLARE_METATYPE(korvex::SignInCredential)

using namespace korvex;

namespace {
// A short name for the marker that stands in the list where pages are left out, so the rows below
// read like the control itself.
constexpr int G = paging::kGap;

QJsonValue parseJson(const char *text)
{
    // object() returns an empty object when the text does not parse or is not an object. A typing
    // slip in a row's JSON therefore shows up as a body without fields, not as a parse error.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

ApiError httpError(int status, const QJsonValue &body)
{
    ApiError e;
    e.message = QStringLiteral("Request failed with status code %1").arg(status);
    // 500 and above is the service's failure, anything lower the request's: 502 gives
    // ERR_BAD_RESPONSE, 404 gives ERR_BAD_REQUEST.
    e.code = status >= 500 ? QStringLiteral("ERR_BAD_RESPONSE") : QStringLiteral("ERR_BAD_REQUEST");
    ApiResponse r;
    r.status = status;
    r.data = body;
    e.response = r;
    return e;
}
} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. errorTextOfResult() and offlineText() have no table and run once.
class KitHelpersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageNumbers_data();
    void pageNumbers();
    void rangeText_data();
    void rangeText();
    void errorText_data();
    void errorText();
    void errorTextOfResult();
    void formatNaira_data();
    void formatNaira();
    void extractCredentials_data();
    void extractCredentials();
    void offlineText();
};

void KitHelpersTest::pageNumbers_data()
{
    QTest::addColumn<int>("totalItems");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("numbers");
    // Zero items still count as one page, so the list is not empty.
    QTest::newRow("no items: one page") << 0 << 10 << 1 << QList<int>{1};
    QTest::newRow("42 at 10, page 5: no gap") << 42 << 10 << 5 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("exactly 5 pages") << 50 << 10 << 3 << QList<int>{1, 2, 3, 4, 5};
    // From six pages on, the list is shortened. Up to page 3 it shows pages 1 to 4, a gap and the
    // last page.
    QTest::newRow("6 pages, page 1") << 60 << 10 << 1 << QList<int>{1, 2, 3, 4, G, 6};
    QTest::newRow("6 pages, page 3") << 60 << 10 << 3 << QList<int>{1, 2, 3, 4, G, 6};
    // Page 4 of 6 is within two of the end, so the list shows the last four pages after the gap.
    // The gap hides page 2 alone.
    QTest::newRow("6 pages, page 4") << 60 << 10 << 4 << QList<int>{1, G, 3, 4, 5, 6};
    QTest::newRow("6 pages, page 5") << 60 << 10 << 5 << QList<int>{1, G, 3, 4, 5, 6};
    QTest::newRow("7 pages, page 4: both gaps") << 70 << 10 << 4 << QList<int>{1, G, 3, 4, 5, G, 7};
    QTest::newRow("100 pages, page 50") << 1000 << 10 << 50 << QList<int>{1, G, 49, 50, 51, G, 100};
    QTest::newRow("100 pages, page 3") << 1000 << 10 << 3 << QList<int>{1, 2, 3, 4, G, 100};
    // One page further than the row above, the list changes from the fixed start to the page with
    // a neighbour on each side.
    QTest::newRow("100 pages, page 4") << 1000 << 10 << 4 << QList<int>{1, G, 3, 4, 5, G, 100};
    QTest::newRow("100 pages, page 97") << 1000 << 10 << 97 << QList<int>{1, G, 96, 97, 98, G, 100};
    // The other switch: 98 is two before the end, so pages 97 to 100 are shown and the second gap
    // goes.
    QTest::newRow("100 pages, page 98") << 1000 << 10 << 98 << QList<int>{1, G, 97, 98, 99, 100};
    QTest::newRow("100 pages, page 100") << 1000 << 10 << 100 << QList<int>{1, G, 97, 98, 99, 100};
    // 1001 items at 10 per page need 101 pages; rounding down would lose the last item.
    QTest::newRow("partial last page counts") << 1001 << 10 << 101 << QList<int>{1, G, 98, 99, 100, 101};
}

void KitHelpersTest::pageNumbers()
{
    QFETCH(int, totalItems);
    QFETCH(int, pageSize);
    QFETCH(int, page);
    QFETCH(QList<int>, numbers);
    // The two helpers are tested as a chain: 42 items at 10 give 5 pages, and that total decides
    // where gaps fall.
    QCOMPARE(paging::pageNumbers(page, paging::totalPages(totalItems, pageSize)), numbers);
}

void KitHelpersTest::rangeText_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("totalItems");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("text");
    // Without items the start is 0, not the 1 that (page - 1) * pageSize + 1 would give.
    QTest::newRow("no items") << 1 << 0 << 10 << "Showing 0 to 0 of 0 entries";
    QTest::newRow("page 2 of 42") << 2 << 42 << 10 << "Showing 11 to 20 of 42 entries";
    // The start is (5 - 1) * 10 + 1 = 41; the end is the smaller of 50 and 42.
    QTest::newRow("last partial page") << 5 << 42 << 10 << "Showing 41 to 42 of 42 entries";
    QTest::newRow("one page holds all") << 1 << 7 << 25 << "Showing 1 to 7 of 7 entries";
    // The control leaves a page beyond the last as it is; screens reset to page 1 themselves.
    QTest::newRow("beyond the last page") << 9 << 42 << 10 << "Showing 81 to 42 of 42 entries";
}

void KitHelpersTest::rangeText()
{
    QFETCH(int, page);
    QFETCH(int, totalItems);
    QFETCH(int, pageSize);
    QFETCH(QString, text);
    QCOMPARE(paging::rangeText(page, totalItems, pageSize), text);
}

void KitHelpersTest::errorText_data()
{
    QTest::addColumn<bool>("withResponse");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    const QString offline = QStringLiteral("You appear to be offline. This needs an internet connection.");
    QTest::newRow("service message") << true << 422 << parseJson(R"({"message":"Email already in use"})") << ""
                                     << "Email already in use";
    // Neither the "error" field nor the "Request failed with status code 400" message set by
    // httpError() reaches the user; only the body's "message" is used.
    QTest::newRow("400 without message: fallback") << true << 400 << parseJson(R"({"error":"x"})") << ""
                                                   << "Could not save the student.";
    QTest::newRow("empty message: fallback") << true << 500 << parseJson(R"({"message":""})") << ""
                                             << "Could not save the student.";
    // The body is a plain string, so there is no object to look for a message in. parseJson()
    // cannot make such a value, so it is built directly.
    QTest::newRow("text body: fallback") << true << 502 << QJsonValue(QStringLiteral("Bad gateway")) << ""
                                         << "Could not save the student.";
    QTest::newRow("no network") << false << 0 << QJsonValue() << "ERR_NETWORK" << offline;
    // The service was reached but did not answer in time: not the computer being offline.
    QTest::newRow("timeout") << false << 0 << QJsonValue() << "ECONNABORTED"
                             << "The service is too slow to answer right now. Please try again in a moment.";
    // REDIRECTED is a tag of this table only; errorText() turns it into the ERR_NETWORK code plus
    // the redirected flag.
    QTest::newRow("sent to another address")
        << false << 0 << QJsonValue() << "REDIRECTED"
        << "The service redirected this request to another address (https://portal.example)";
}

void KitHelpersTest::errorText()
{
    QFETCH(bool, withResponse);
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    ApiError error;
    if (withResponse) {
        error = httpError(status, body);
    } else {
        // A redirected request carries the same code as a missing network, so the row passes only
        // if the flag takes precedence over the offline text.
        error.code = code == QLatin1String("REDIRECTED") ? QStringLiteral("ERR_NETWORK") : code;
        error.timedOut = code == QLatin1String("ECONNABORTED");
        error.redirected = code == QLatin1String("REDIRECTED");
        // The timeout and network messages are raw texts that must not be shown, as the expected
        // texts differ from them. The redirect message is itself the expected text.
        error.message = error.timedOut     ? QStringLiteral("timeout of 30000ms exceeded")
                        : error.redirected ? QStringLiteral("The service redirected this request to another address "
                                                            "(https://portal.example)")
                                           : QStringLiteral("Network Error");
    }
    // The namespace is spelled out because the test slot of the same name hides the free function
    // inside this class. The same holds for formatNaira() and extractCredentials().
    QCOMPARE(korvex::errorText(error, QStringLiteral("Could not save the student.")), expected);
}

void KitHelpersTest::errorTextOfResult()
{
    ApiResponse ok;
    ok.status = 200;
    // A successful result gives an empty text even though a fallback was passed, so the fallback
    // is used for failures only.
    QVERIFY(korvex::errorText(ApiResult(ok), QStringLiteral("fallback")).isEmpty());
    const ApiResult failed(httpError(404, parseJson(R"({"message":"Student not found"})")));
    QCOMPARE(korvex::errorText(failed, QStringLiteral("fallback")), QStringLiteral("Student not found"));
}

void KitHelpersTest::formatNaira_data()
{
    QTest::addColumn<QJsonValue>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << QJsonValue(0) << "₦0";
    // An absent field reads as Undefined, which is a different QJsonValue type from Null; both are
    // shown as zero.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "₦0";
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "₦0";
    QTest::newRow("below a thousand") << QJsonValue(950) << "₦950";
    QTest::newRow("thousands") << QJsonValue(1500) << "₦1,500";
    QTest::newRow("millions") << QJsonValue(12345678) << "₦12,345,678";
    QTest::newRow("kobo kept") << QJsonValue(1234.49) << "₦1,234.49";
    // Whole amounts have no decimals, but any kobo bring two digits, so 2.5 becomes 2.50.
    QTest::newRow("half naira") << QJsonValue(2.5) << "₦2.50";
    QTest::newRow("kobo as text") << QJsonValue(QStringLiteral("12345678.90")) << "₦12,345,678.90";
    // The minus sign goes before the currency sign, not between it and the digits.
    QTest::newRow("negative") << QJsonValue(-45000) << "-₦45,000";
    QTest::newRow("numeric text") << QJsonValue(QStringLiteral("250000")) << "₦250,000";
    QTest::newRow("non-numeric text") << QJsonValue(QStringLiteral("n/a")) << "₦0";
    // 5,000,000,000 is above 2,147,483,647, the largest 32-bit int, so a conversion through int
    // would spoil it.
    QTest::newRow("billions beyond int") << QJsonValue(5000000000.0) << "₦5,000,000,000";
}

void KitHelpersTest::formatNaira()
{
    QFETCH(QJsonValue, amount);
    QFETCH(QString, text);
    QCOMPARE(korvex::formatNaira(amount), text);
}

void KitHelpersTest::extractCredentials_data()
{
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("fallbackName");
    QTest::addColumn<QString>("fallbackLogin");
    QTest::addColumn<QList<SignInCredential>>("expected");

    QTest::newRow("no body") << QJsonValue() << ""
                             << "" << QList<SignInCredential>{};
    // Three entries give two results: the one with an empty password is left out. The last has no
    // name, which stays empty, takes its staff ID as login ahead of the e-mail, and reads the
    // number 0 as not sent.
    QTest::newRow("bulk: entries without password dropped")
        << parseJson(R"({"credentials":[
             {"name":"Ada Obi","registrationNumber":"KVX/001","temporaryPassword":"p-1","emailSent":true},
             {"name":"No Password","registrationNumber":"KVX/002","temporaryPassword":""},
             {"staffId":"ST-9","email":"t@school.ng","temporaryPassword":"p-3","emailSent":0}]})")
        << ""
        << "" << QList<SignInCredential>{{"Ada Obi", "KVX/001", "p-1", true}, {"", "ST-9", "p-3", false}};
    // The text "yes" counts as sent, so emailSent is not limited to JSON booleans.
    QTest::newRow("bulk: e-mail when no number or staff ID")
        << parseJson(
               R"({"credentials":[{"name":"B","email":"b@school.ng","temporaryPassword":"x","emailSent":"yes"}]})")
        << ""
        << "" << QList<SignInCredential>{{"B", "b@school.ng", "x", true}};
    // A list that is present decides the answer even when empty; the password beside it is
    // ignored.
    QTest::newRow("bulk list wins over a top-level password")
        << parseJson(R"({"credentials":[],"temporaryPassword":"top"})") << ""
        << "" << QList<SignInCredential>{};
    // For a single staff account the e-mail is the login although a staff ID is there, the reverse
    // of the bulk list. otherName fills the middle of the name, and the fallbacks stay unused.
    QTest::newRow("staff account") << parseJson(R"({"temporaryPassword":"Tmp#1","emailSent":true,
             "staff":{"firstName":"Chidi","otherName":"K.","surname":"Eze","email":"c@s.ng","staffId":"S1"}})")
                                   << "fb"
                                   << "fb-login" << QList<SignInCredential>{{"Chidi K. Eze", "c@s.ng", "Tmp#1", true}};
    // middleName wins over otherName, the registration number wins over the e-mail, and a missing
    // emailSent reads as false.
    QTest::newRow("student: middle and last name, registration number first")
        << parseJson(R"({"temporaryPassword":"T2","student":{"firstName":"Amina","middleName":"B",
             "otherName":"ignored","lastName":"Bello","registrationNumber":"REG-7","email":"a@s.ng"}})")
        << ""
        << "" << QList<SignInCredential>{{"Amina B Bello", "REG-7", "T2", false}};
    QTest::newRow("staff preferred over student")
        << parseJson(R"({"temporaryPassword":"T3","staff":{"firstName":"S"},"student":{"firstName":"P"}})") << ""
        << "" << QList<SignInCredential>{{"S", "", "T3", false}};
    QTest::newRow("reset answer without person: fallback")
        << parseJson(R"({"temporaryPassword":"R-55","emailSent":false})") << "Grace Musa"
        << "grace@s.ng" << QList<SignInCredential>{{"Grace Musa", "grace@s.ng", "R-55", false}};
    // Name and login fall back separately: the name comes from the fallback, the login from the
    // student.
    QTest::newRow("person without names: fallback name, own login")
        << parseJson(R"({"temporaryPassword":"R-56","student":{"registrationNumber":"REG-9"}})") << "Fallback"
        << "fb-login" << QList<SignInCredential>{{"Fallback", "REG-9", "R-56", false}};
    // Fallbacks alone do not make a credential; without a password the list is empty.
    QTest::newRow("neither list nor password") << parseJson(R"({"message":"ok"})") << "x"
                                               << "y" << QList<SignInCredential>{};
}

void KitHelpersTest::extractCredentials()
{
    QFETCH(QJsonValue, body);
    QFETCH(QString, fallbackName);
    QFETCH(QString, fallbackLogin);
    QFETCH(QList<SignInCredential>, expected);
    const QList<SignInCredential> got = korvex::extractCredentials(body, {fallbackName, fallbackLogin});
    // A failed QCOMPARE leaves the function, so the loop below cannot index past the end of the
    // expected list.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got.at(i).name, expected.at(i).name);
        QCOMPARE(got.at(i).login, expected.at(i).login);
        QCOMPARE(got.at(i).temporaryPassword, expected.at(i).temporaryPassword);
        QCOMPARE(got.at(i).emailSent, expected.at(i).emailSent);
    }
}

void KitHelpersTest::offlineText()
{
    QCOMPARE(OfflineBanner::offlineText({}),
             QStringLiteral("You're offline. Showing data saved earlier; changes sync when you're back online."));
    // A time that cannot be read gets the same general wording as no time at all.
    QCOMPARE(OfflineBanner::offlineText(QStringLiteral("not a time")),
             QStringLiteral("You're offline. Showing data saved earlier; changes sync when you're back online."));
    const QString at = QStringLiteral("2024-03-05T14:07:09.120Z");
    // The expected time is built with the machine's own time zone and locale, so the test holds
    // wherever it runs. At UTC+1, for example, 14:07 UTC is shown as 15:07 in the local short
    // format.
    const QString local =
        QLocale().toString(QDateTime::fromString(at, Qt::ISODateWithMs).toLocalTime(), QLocale::ShortFormat);
    QCOMPARE(OfflineBanner::offlineText(at), QStringLiteral("You're offline. Showing data saved at ") + local +
                                                 QStringLiteral("; changes sync when you're back online."));
}

QTEST_MAIN(KitHelpersTest)
#include "KitHelpersTest.moc"
