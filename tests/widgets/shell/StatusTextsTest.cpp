// The words of the status bar, the pending-changes rows and the top bar's tooltips, and the password
// checks, as tables.
#include "shell/StatusTexts.h"
#include "shell/PasswordChecks.h"

#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds entries that carry only what the summary tests vary, the status, plus a distinct local
// ID; the other fields keep their defaults.
QList<QueuedMutation> queue(const QStringList &statuses)
{
    QList<QueuedMutation> list;
    for (const QString &status : statuses) {
        QueuedMutation m;
        // The size is read before the append, so numbering starts at 0: two statuses give
        // offline-mut-0 and offline-mut-1.
        m.localId = u"offline-mut-"_s + QString::number(list.size());
        m.status = status;
        list.append(m);
    }
    return list;
}

} // namespace

// Qt Test runs each slot ending in _data first, then calls the slot of the same name once per row.
// A QFETCH must repeat its column's name and type exactly, so rename or retype both together.
// Slots without a table, such as barTexts, run once.
class StatusTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows fix an order of precedence: entries that need attention come before waiting ones,
    // and only an empty queue reads as synced. The dot blinks only in the rows whose tone is
    // "waiting".
    void pendingSummary_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<bool>("dot");
        QTest::newRow("empty") << QStringList{} << false << u"All changes synced"_s << u"good"_s << false;
        // Only the refused entry is counted: the text says 1, not 3, and the two waiting entries
        // leave no trace in it.
        QTest::newRow("one rejected, two waiting") << QStringList{u"FAILED"_s, u"PENDING"_s, u"PENDING"_s} << false
                                                   << u"1 change needs attention"_s << u"bad"_s << false;
        // A push in progress does not hide the refusals: syncing is true here, yet the text and
        // tone stay those of a refusal.
        QTest::newRow("two rejected") << QStringList{u"FAILED"_s, u"FAILED"_s} << true << u"2 changes need attention"_s
                                      << u"bad"_s << false;
        QTest::newRow("a conflict needs the user as a refusal does")
            << QStringList{u"CONFLICT"_s, u"PENDING"_s} << false << u"1 change needs attention"_s << u"bad"_s << false;
        QTest::newRow("one waiting during a push")
            << QStringList{u"SYNCING"_s} << true << u"Syncing: 1 change"_s << u"waiting"_s << true;
        QTest::newRow("one waiting after a failed attempt")
            << QStringList{u"PENDING"_s} << false << u"Waiting to sync: 1 change"_s << u"waiting"_s << true;
        // One entry is SYNCING but the flag is false, and the text still says waiting. The flag
        // picks the wording, while both statuses add to the count of 3.
        QTest::newRow("three waiting") << QStringList{u"PENDING"_s, u"SYNCING"_s, u"PENDING"_s} << false
                                       << u"Waiting to sync: 3 changes"_s << u"waiting"_s << true;
    }
    void pendingSummary()
    {
        QFETCH(QStringList, statuses);
        QFETCH(bool, syncing);
        QFETCH(QString, text);
        QFETCH(QString, tone);
        QFETCH(bool, dot);
        const statustext::PendingSummary summary = statustext::pendingSummary(queue(statuses), syncing);
        QCOMPARE(summary.text, text);
        QCOMPARE(summary.tone, tone);
        QCOMPARE(summary.blinkingDot, dot);
    }

    // The test passes 1.2.0 as the version for every row, but only "available" puts it in the
    // text.
    void updateIndicator_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<bool>("opensDialog");
        QTest::newRow("available") << u"available"_s << u"Update Available (v1.2.0)"_s
                                   << u"Click to download and install update"_s << true;
        QTest::newRow("downloading") << u"downloading"_s << u"Downloading Update..."_s << QString() << true;
        QTest::newRow("downloaded") << u"downloaded"_s << u"Restart to Apply Update"_s << QString() << true;
        // These four statuses share one idle look. Its v1.1.0 is not the version the test passes
        // in, so the rows also depend on the version the function supplies itself.
        for (const QString &other : {u"idle"_s, u"checking"_s, u"not-available"_s, u"error"_s})
            QTest::newRow(qPrintable(other))
                << other << u"Korvex Desktop v1.1.0"_s << u"Click to check for application updates"_s << false;
    }
    void updateIndicator()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QString, tooltip);
        QFETCH(bool, opensDialog);
        const auto indicator = statustext::updateIndicator(status, u"1.2.0"_s);
        QCOMPARE(indicator.text, text);
        QCOMPARE(indicator.tooltip, tooltip);
        // The column holds only whether the click opens the dialog; a false row does not pin which
        // other action the click has.
        QCOMPARE(indicator.click == statustext::UpdateIndicator::Click::OpenDialog, opensDialog);
        // Spinner and pulse are derived from the status instead of having columns, so every row
        // also checks that they stay off for the other statuses.
        QCOMPARE(indicator.spinner, status == u"downloading"_s);
        QCOMPARE(indicator.pulsing, status == u"available"_s);
    }

    void barTexts()
    {
        QCOMPARE(statustext::connectionText(false), u"Connected"_s);
        QCOMPARE(statustext::connectionText(true), u"Offline Mode"_s);
        // Only the scheme goes; the path stays, and so does the port in the next case.
        QCOMPARE(statustext::apiWithoutScheme(u"https://api.school.example/api/v1"_s), u"api.school.example/api/v1"_s);
        QCOMPARE(statustext::apiWithoutScheme(u"http://127.0.0.1:8787/api/v1"_s), u"127.0.0.1:8787/api/v1"_s);
        QCOMPARE(statustext::lastSyncText(std::nullopt), u"Last Sync: Not yet synced"_s);
        QCOMPARE(statustext::lastSyncText(u"09:05"_s), u"Last Sync: 09:05"_s);
        // The expected address ends in a slash that the input lacks.
        QCOMPARE(statustext::pillTooltip(false, u"https://api.school.example/api/v1"_s),
                 u"Connected to https://api.school.example/api/v1/"_s);
        QCOMPARE(statustext::pillTooltip(true, u"https://api.school.example/api/v1"_s),
                 u"Working offline — changes queued"_s);
        // Here the address shrinks to its host, without port or path. A missing time reads
        // "Pending", unlike the "Not yet synced" of lastSyncText.
        QCOMPARE(statustext::syncTooltip(u"https://api.school.example/api/v1"_s, std::nullopt),
                 u"Sync with api.school.example (Last: Pending)"_s);
        QCOMPARE(statustext::syncTooltip(u"http://127.0.0.1:8787/api/v1"_s, u"10:41"_s),
                 u"Sync with 127.0.0.1 (Last: 10:41)"_s);
    }

    // Initials are upper-cased and come from the first and last words, with extra spaces ignored.
    // A single word gives its first two letters, and an empty name falls back to KX.
    void avatarInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("first and last") << u"adewale Ogunleye"_s << u"AO"_s;
        QTest::newRow("middle name skipped") << u"Ngozi Adaeze Okafor"_s << u"NO"_s;
        QTest::newRow("spaces around") << u"  Chidi   Eze "_s << u"CE"_s;
        QTest::newRow("one word") << u"bursar"_s << u"BU"_s;
        QTest::newRow("no name") << QString() << u"KX"_s;
    }
    void avatarInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(statustext::initials(name), initials);
    }

    void entryRows_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("title");
        QTest::newRow("update results") << u"UPDATE"_s << u"results"_s << u"Update · Results"_s;
        QTest::newRow("record attendance") << u"RECORD"_s << u"attendance"_s << u"Record · Attendance"_s;
        // Each word of the feature gets its own capital, not just the first.
        QTest::newRow("feature of two words") << u"CREATE"_s << u"fee payments"_s << u"Create · Fee Payments"_s;
    }
    void entryRows()
    {
        QFETCH(QString, operation);
        QFETCH(QString, feature);
        QFETCH(QString, title);
        QCOMPARE(statustext::entryTitle(operation, feature), title);
    }

    void entryDetailAndStatus()
    {
        const QString detail =
            statustext::entryDetail(u"PUT"_s, u"/attendance/register"_s, u"2025-03-04T08:09:10.123Z"_s);
        QVERIFY2(detail.startsWith(u"PUT /attendance/register · "_s), qPrintable(detail));
        // The expected time goes through the machine's own time zone and locale, so the check
        // holds wherever it runs. The trailing Z makes the parsed value UTC, hence the conversion.
        const QDateTime local = QDateTime::fromString(u"2025-03-04T08:09:10.123Z"_s, Qt::ISODateWithMs).toLocalTime();
        QVERIFY(detail.endsWith(QLocale().toString(local, QLocale::ShortFormat)));
        QCOMPARE(statustext::entryStatus(u"FAILED"_s), qMakePair(u"Rejected"_s, u"bad"_s));
        QCOMPARE(statustext::entryStatus(u"SYNCING"_s), qMakePair(u"Syncing"_s, u"syncing"_s));
        QCOMPARE(statustext::entryStatus(u"PENDING"_s), qMakePair(u"Waiting"_s, u"waiting"_s));
        // A conflict shares the "bad" tone with a refusal, in line with pendingSummary counting
        // both as needing attention.
        QCOMPARE(statustext::entryStatus(u"CONFLICT"_s), qMakePair(u"Changed on the service"_s, u"bad"_s));
    }

    // An empty failure means that the password passes. Otherwise the message of the first broken
    // rule is expected.
    void passwordChecks_data()
    {
        QTest::addColumn<QString>("temporary");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("failure");
        QTest::newRow("exactly 8 passes") << u"Temp-123"_s << u"abcdefgh"_s << u"abcdefgh"_s << QString();
        // Both rules are broken here, 7 characters and a different confirmation, and the length
        // message must win.
        QTest::newRow("7 fails before the mismatch")
            << u"Temp-123"_s << u"abcdefg"_s << u"different"_s << u"Choose a password with at least 8 characters."_s;
        // Only the case of the last letter differs, so the comparison must be case-sensitive.
        QTest::newRow("mismatch") << u"Temp-123"_s << u"abcdefgh"_s << u"abcdefgH"_s
                                  << u"The new passwords do not match."_s;
        // Nine characters and a matching confirmation satisfy the other rules, leaving only the
        // reuse of the temporary password to fail.
        QTest::newRow("same as temporary") << u"Temp-1234"_s << u"Temp-1234"_s << u"Temp-1234"_s
                                           << u"Your new password must be different from the temporary one."_s;
        // Eight spaces pass, so the input must not be trimmed before it is measured. The
        // one-character temporary password shows that the minimum length applies only to the new
        // one.
        QTest::newRow("spaces count") << u"t"_s << u"        "_s << u"        "_s << QString();
    }
    void passwordChecks()
    {
        QFETCH(QString, temporary);
        QFETCH(QString, fresh);
        QFETCH(QString, confirmation);
        QFETCH(QString, failure);
        QCOMPARE(passwordchecks::firstFailure(temporary, fresh, confirmation), failure);
    }
};

// The guiless main creates a QCoreApplication, so the functions tested here must work without
// widgets or a display.
QTEST_GUILESS_MAIN(StatusTextsTest)
#include "StatusTextsTest.moc"
