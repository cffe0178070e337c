/*
 * Checks the pure text and data helpers behind the academic screens: term names, section codes,
 * dates, creator names, session titles, request bodies, the shown period and the status of a
 * session. Most tests are table driven: Qt Test runs the slot once per row of the matching _data
 * slot, and QFETCH reads the row's columns by name, so the column names and types in each pair
 * must agree. No server, window or shared state is involved, so the tests can run in any order.
 */
#include "screens/academic-common/AcademicFormat.h"
#include "screens/academic-common/AcademicRecords.h"

#include <QJsonObject>
#include <QTest>

using namespace korvex;
using namespace korvex::academic;

class AcademicFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The three stored codes have display names; a value outside them is shown unchanged, so a
    // school's own term name is not lost.
    void termNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first") << "1st"
                               << "First Term";
        QTest::newRow("second") << "2nd"
                                << "Second Term";
        QTest::newRow("third") << "3rd"
                               << "Third Term";
        QTest::newRow("other value kept") << "Summer"
                                          << "Summer";
        // The match is exact: "1ST" is not "1st" and therefore passes through as it is.
        QTest::newRow("case matters") << "1ST"
                                      << "1ST";
        QTest::newRow("empty") << ""
                               << "";
    }
    void termNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(termDisplayName(stored), shown);
    }

    // The code is made of the first letters of the words, upper-cased and limited to four. When no
    // word starts with a letter from A to Z, the first three characters of the name are used
    // instead.
    void sectionCodes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("three words") << "Senior Secondary School"
                                     << "SSS";
        QTest::newRow("one word") << "Nursery"
                                  << "N";
        QTest::newRow("digits only") << "123"
                                     << "123";
        // No word gives a letter, so the fallback cuts "12345" to "123".
        QTest::newRow("long digits") << "12345"
                                     << "123";
        // One usable word is enough to avoid the fallback: "123" is skipped and "Annex" gives "A".
        QTest::newRow("digit word skipped") << "123 Annex"
                                            << "A";
        QTest::newRow("lower case") << "junior secondary"
                                    << "JS";
        // Six words would give "ABCDEF"; the code stops after "ABCD".
        QTest::newRow("at most four") << "A Big Cold Dark Empty Field"
                                      << "ABCD";
        // The empty piece between the two spaces must add nothing to the code.
        QTest::newRow("double space") << "Upper  Basic"
                                      << "UB";
        // A word starting with an accented letter is skipped like a number, which leaves "P" from
        // the second word.
        QTest::newRow("non-latin start") << "école Primaire"
                                         << "P";
        // The fallback is upper-cased too and keeps accents: the first three characters of "école"
        // become "ÉCO".
        QTest::newRow("no latin at all") << "école"
                                         << "ÉCO";
        QTest::newRow("empty") << ""
                               << "";
    }
    void sectionCodes()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(sectionCode(name), code);
    }

    // Timestamps are shown as their UTC day, an empty value as a dash, and text that is no date as
    // it was stored.
    void dates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "—";
        QTest::newRow("utc timestamp") << "2025-09-01T00:00:00.000Z"
                                       << "2025-09-01";
        QTest::newRow("no milliseconds") << "2025-09-01T10:30:00Z"
                                         << "2025-09-01";
        // Half past midnight at +01:00 is 23:30 UTC on the day before, so the shown day is 31
        // August.
        QTest::newRow("offset crosses midnight") << "2025-09-01T00:30:00+01:00"
                                                 << "2025-08-31";
        // A day without a time must not be shifted by the machine's time zone.
        QTest::newRow("bare day") << "2026-01-15"
                                  << "2026-01-15";
        QTest::newRow("unparsable kept") << "next Monday"
                                         << "next Monday";
    }
    void dates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(displayDate(stored), shown);
    }

    // A name can be built only from an object with name parts. A bare id, a null or an absent
    // field gives the dash.
    void creators_data()
    {
        QTest::addColumn<QJsonValue>("createdBy");
        QTest::addColumn<QString>("shown");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "—";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "—";
        QTest::newRow("bare id") << QJsonValue("64f1c0ffee") << "—";
        QTest::newRow("full name") << QJsonValue(
                                          QJsonObject{{"firstName", "Ada"}, {"otherName", "N."}, {"surname", "Obi"}})
                                   << "Ada N. Obi";
        // The empty middle name must not leave two spaces between "Ada" and "Obi".
        QTest::newRow("gaps closed") << QJsonValue(
                                            QJsonObject{{"firstName", "Ada"}, {"otherName", ""}, {"surname", "Obi"}})
                                     << "Ada Obi";
        // An object without any name part counts as no name; the e-mail address is not shown in
        // its place.
        QTest::newRow("no names") << QJsonValue(QJsonObject{{"email", "a@b.ng"}}) << "—";
    }
    void creators()
    {
        QFETCH(QJsonValue, createdBy);
        QFETCH(QString, shown);
        QCOMPARE(creatorName(createdBy), shown);
    }

    void sessionTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("valid") << "2025/2026" << true;
        QTest::newRow("hyphen") << "2025-2026" << false;
        QTest::newRow("short years") << "25/26" << false;
        // The whole title has to match, not just its beginning.
        QTest::newRow("trailing text") << "2025/2026 session" << false;
        // These are decimal digits to Unicode, so a check with QChar::isDigit would accept them;
        // the title must use 0 to 9.
        QTest::newRow("other digits") << "٢٠٢٥/٢٠٢٦" << false;
        QTest::newRow("empty") << "" << false;
    }
    void sessionTitles()
    {
        QFETCH(QString, title);
        QFETCH(bool, accepted);
        QCOMPARE(isSessionTitle(title), accepted);
    }

    void payloads()
    {
        // Session days go out as midnight UTC timestamps, and the title loses its outer spaces.
        // The day must stay the one picked: 8 September 2025 becomes 2025-09-08T00:00:00.000Z in
        // any local time zone.
        const QJsonObject session = sessionPayload("  2025/2026 ", QDate(2025, 9, 8), QDate(2026, 7, 20));
        QCOMPARE(session, (QJsonObject{{"session", "2025/2026"},
                                       {"openDate", "2025-09-08T00:00:00.000Z"},
                                       {"closeDate", "2026-07-20T00:00:00.000Z"}}));
        // A term sends plain days, unlike a session.
        const QJsonObject term = termPayload("2nd", "2025/2026", QDate(2026, 1, 5), QDate(2026, 4, 2));
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(
            term,
            (QJsonObject{
                {"term", "2nd"}, {"session", "2025/2026"}, {"openDate", "2026-01-05"}, {"closeDate", "2026-04-02"}}));
        QCOMPARE(sectionPayload("  Junior Secondary "), (QJsonObject{{"name", "Junior Secondary"}}));
    }

    // The term's own session comes first; the held session fills in only when the term names none.
    // The term is given in its display form, so "2nd" becomes "Second Term".
    void periods_data()
    {
        QTest::addColumn<QString>("termSession");
        QTest::addColumn<QString>("termValue");
        QTest::addColumn<QString>("heldSession");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("term");
        QTest::newRow("term names its session") << "2025/2026"
                                                << "2nd"
                                                << "2024/2025"
                                                << "2025/2026"
                                                << "Second Term";
        QTest::newRow("empty session keeps the held one") << ""
                                                          << "3rd"
                                                          << "2024/2025"
                                                          << "2024/2025"
                                                          << "Third Term";
        QTest::newRow("nothing held") << ""
                                      << "1st"
                                      << ""
                                      << ""
                                      << "First Term";
        QTest::newRow("other term value") << "2025/2026"
                                          << "Summer"
                                          << ""
                                          << "2025/2026"
                                          << "Summer";
    }
    void periods()
    {
        QFETCH(QString, termSession);
        QFETCH(QString, termValue);
        QFETCH(QString, heldSession);
        QFETCH(QString, session);
        QFETCH(QString, term);
        AcademicTerm t;
        t.term = termValue;
        t.session = termSession;
        // The table holds plain strings, so an empty heldSession column stands for "nothing held".
        const std::optional<QString> held = heldSession.isEmpty() ? std::nullopt : std::optional<QString>(heldSession);
        QCOMPARE(periodForTerm(t, held), (AcademicPeriod{session, term}));
    }

    // The period shown after activating a session is a pair that exists: a term of that session.
    void periodForSessionIsARealPair()
    {
        auto term = [](const char *value, const char *session, const char *status) {
            AcademicTerm t;
            t.term = value;
            t.session = session;
            t.status = status;
            return t;
        };
        // 2025/2026 has an active second term, while 2026/2027 has only an inactive first one. The
        // cases below depend on this difference.
        const QList<AcademicTerm> terms{term("1st", "2025/2026", "inactive"), term("2nd", "2025/2026", "active"),
                                        term("1st", "2026/2027", "inactive")};
        const std::optional<QString> second("Second Term");
        // 2026/2027 has no second term: the held "Second Term" is not carried over.
        QCOMPARE(periodForSession("2026/2027", second, terms), (AcademicPeriod{"2026/2027", ""}));
        // It has a first term, so a held "First Term" stays.
        QCOMPARE(periodForSession("2026/2027", std::optional<QString>("First Term"), terms),
                 (AcademicPeriod{"2026/2027", "First Term"}));
        // A session's active term wins over the one held.
        QCOMPARE(periodForSession("2025/2026", std::optional<QString>("First Term"), terms),
                 (AcademicPeriod{"2025/2026", "Second Term"}));
        // With nothing held and no active term, the term stays empty; the inactive first term is
        // not chosen by itself.
        QCOMPARE(periodForSession("2026/2027", std::nullopt, terms), (AcademicPeriod{"2026/2027", ""}));
        // A session without terms is still shown, with an empty term.
        QCOMPARE(periodForSession("2030/2031", second, {}), (AcademicPeriod{"2030/2031", ""}));
    }

    // Only the exact string "active" counts as active; other text, other JSON types and an absent
    // field all mean inactive.
    void statusesNormalised_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<bool>("active");
        QTest::newRow("active") << QJsonValue("active") << true;
        QTest::newRow("inactive") << QJsonValue("inactive") << false;
        QTest::newRow("other text") << QJsonValue("Active") << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("boolean") << QJsonValue(true) << false;
    }
    void statusesNormalised()
    {
        QFETCH(QJsonValue, status);
        QFETCH(bool, active);
        QJsonObject o{{"_id", "s1"}, {"session", "2025/2026"}};
        // The "missing" row tests an object that has no status key at all.
        if (!status.isUndefined())
            o.insert("status", status);
        const AcademicSession s = AcademicSession::fromJson(o);
        QCOMPARE(s.isActive(), active);
        // The stored status is normalised as well: "Active" and true both end up as "inactive", so
        // later code has two values to deal with.
        QCOMPARE(s.status, active ? QString("active") : QString("inactive"));
    }
};

// The helpers need no widgets, so this main creates no GUI application and the test runs without a
// display.
QTEST_GUILESS_MAIN(AcademicFormatTest)
#include "AcademicFormatTest.moc"
