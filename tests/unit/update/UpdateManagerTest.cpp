// The update manager's state machine against a scripted host, and its byte formatting.
#include "data/UpdateManager.h"

#include "ScriptedHost.h"
#include "data/ManualNetworkMonitor.h"

#include <QDate>
#include <QLocale>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QtTest>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;

// Drives UpdateManager through checking, downloading, installing and restarting while a
// ScriptedHost gives prepared answers and counts the calls it receives. A check stores the release
// found and its handle in the manager's state; startUpdate() needs that handle, passes it to the
// host and turns the host's progress events into byte counts and a percentage. The tests listen to
// the changed signal to see the steps on the way and read state() for the outcome. A last table
// covers the formatting of byte counts. The declaration here lets lists of progress events travel
// through a test table.
Q_DECLARE_METATYPE(QList<korvex::UpdateProgress>)

namespace {

// The statuses the manager passes through, one per change notification.
struct StatusLog {
    // Repeated statuses are kept, so the list also shows how many notifications came.
    QStringList statuses;
    // The connection ends with the manager and not with the log, so the manager must not signal a
    // change once the log is gone.
    explicit StatusLog(UpdateManager &manager)
    {
        QObject::connect(&manager, &UpdateManager::changed, &manager,
                         [this, &manager] { statuses.append(UpdateManager::statusName(manager.state().status)); });
    }
};

} // namespace

class UpdateManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void check_data();
    void check();
    void progress_data();
    void progress();
    void failedInstallEndsInError();
    void restartThatCannotLaunchIsTold();
    void startWithoutHandleFails();
    void retryAfterFailedDownloadFindingNothing();
    void startWithoutHostFails();
    void modalOpenNotifiesOnChange();
    void formatBytes_data();
    void formatBytes();
};

void UpdateManagerTest::check_data()
{
    // The first seven columns set up the host, the network and the call; those from "result" on
    // are what the check must leave behind.
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("withHost");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("hostError");
    QTest::addColumn<bool>("hostHasUpdate");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("errorMessage"); // empty: none
    QTest::addColumn<bool>("modalOpen");
    QTest::addColumn<bool>("checkedAt");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shownDate");

    const QStringList found{QStringLiteral("checking"), QStringLiteral("available")};
    const QString noNetwork = QStringLiteral("No internet connection. Please check your network connectivity.");
    const QString notes = QStringLiteral("Notes\nMore");
    const QString date = QStringLiteral("2025-03-01");
    // A release without a date is shown with today's, in the locale's short format; a date that is
    // given passes through unchanged.
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);

    // The error comes without a "checking" before it and no check time is recorded, because the
    // host is never asked.
    QTest::newRow("offline, interactive")
        << false << true << false << QString() << true << notes << date << false << QStringList{QStringLiteral("error")}
        << noNetwork << false << false << QString() << QString();
    // A silent check without a network leaves no trace: no status change, no message and no check
    // time.
    QTest::newRow("offline, silent") << false << true << true << QString() << true << notes << date << false
                                     << QStringList() << QString() << false << false << QString() << QString();
    // A missing host is not an error: the check runs to "not-available" and its time is recorded.
    QTest::newRow("without the desktop host")
        << true << false << false << QString() << false << notes << date << false
        << QStringList{QStringLiteral("checking"), QStringLiteral("not-available")} << QString() << false << true
        << QString() << QString();
    QTest::newRow("update found, interactive") << true << true << false << QString() << true << notes << date << true
                                               << found << QString() << true << true << notes << date;
    // Differs from the interactive row in the modal alone, which a silent check leaves closed.
    QTest::newRow("update found, silent") << true << true << true << QString() << true << notes << date << true << found
                                          << QString() << false << true << notes << date;
    QTest::newRow("update without release notes")
        << true << true << false << QString() << true << QString() << date << true << found << QString() << true << true
        << QStringLiteral("Korvex Desktop v1.2.0 is now available with new features and stability improvements.")
        << date;
    QTest::newRow("update without a date") << true << true << false << QString() << true << notes << QString() << true
                                           << found << QString() << true << true << notes << today;
    QTest::newRow("no update") << true << true << false << QString() << false << notes << date << false
                               << QStringList{QStringLiteral("checking"), QStringLiteral("not-available")} << QString()
                               << false << true << QString() << QString();
    QTest::newRow("check fails, interactive")
        << true << true << false << QStringLiteral("Could not download the update manifest: refused") << false << notes
        << date << false << QStringList{QStringLiteral("checking"), QStringLiteral("error")}
        << QStringLiteral("Could not download the update manifest: refused") << false << true << QString() << QString();
    // Silent does not hide a failure of the host: status and message are the same as in the
    // interactive row. Only a missing network is passed over without a word.
    QTest::newRow("check fails, silent") << true << true << true << QStringLiteral("The update signature is empty.")
                                         << false << notes << date << false
                                         << QStringList{QStringLiteral("checking"), QStringLiteral("error")}
                                         << QStringLiteral("The update signature is empty.") << false << true
                                         << QString() << QString();
}

void UpdateManagerTest::check()
{
    QFETCH(bool, online);
    QFETCH(bool, withHost);
    QFETCH(bool, silent);
    QFETCH(QString, hostError);
    QFETCH(bool, hostHasUpdate);
    QFETCH(QString, notes);
    QFETCH(QString, date);
    QFETCH(bool, result);
    QFETCH(QStringList, statuses);
    QFETCH(QString, errorMessage);
    QFETCH(bool, modalOpen);
    QFETCH(bool, checkedAt);
    QFETCH(QString, body);
    QFETCH(QString, shownDate);

    // Declared before the manager, so it is destroyed after it and the manager's pointer stays
    // valid to the end.
    ScriptedHost host;
    host.checkAnswer.error = hostError;
    if (hostHasUpdate)
        host.checkAnswer.update = release(notes, date);
    ManualNetworkMonitor monitor(online);
    UpdateManager manager(withHost ? &host : nullptr, &monitor);
    StatusLog log(manager);
    // Qt Test fails a test whose announced message never arrives, so this also checks that the
    // line is logged. It has to be announced before the check below, which triggers it.
    if (!withHost)
        QTest::ignoreMessage(QtInfoMsg,
                             "[Korvex Updater] Running without the desktop host; updates are not available.");
    if (!hostError.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("[Korvex Updater] Check error: ") + hostError));

    // checkForUpdates is a coroutine; waitFor runs an event loop until it has finished and hands
    // back its result.
    QCOMPARE(QCoro::waitFor(manager.checkForUpdates(silent)), result);
    const UpdateManager::State &state = manager.state();
    QCOMPARE(log.statuses, statuses);
    // An unset message and an empty one count as the same here, which is why the table can use an
    // empty string for none.
    QCOMPARE(state.errorMessage.value_or(QString()), errorMessage);
    QCOMPARE(state.isModalOpen, modalOpen);
    QCOMPARE(state.lastCheckedAt.has_value(), checkedAt);
    // The host is asked exactly once, and not at all when the network or the host is missing.
    QCOMPARE(host.checks, online && withHost ? 1 : 0);
    // The release details and the handle must appear together, and exactly when the check returned
    // true.
    QCOMPARE(state.updateInfo.has_value(), result);
    QCOMPARE(state.updateRef.has_value(), result);
    if (result) {
        QCOMPARE(state.updateInfo->version, QStringLiteral("1.2.0"));
        QCOMPARE(state.updateInfo->body, body);
        QCOMPARE(state.updateInfo->date, shownDate);
        QCOMPARE(state.updateRef->url, QStringLiteral("https://example.invalid/pkg.zip"));
    }
}

void UpdateManagerTest::progress_data()
{
    QTest::addColumn<QList<UpdateProgress>>("events");
    QTest::addColumn<QList<int>>("percents"); // after each event
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");

    // Chunks add up before the percentage is taken: 250 of 1000 is 25, 500 is 50, 1000 is 100.
    QTest::newRow("announced size") << QList<UpdateProgress>{started(1000), chunk(250), chunk(250), chunk(500),
                                                             finished()}
                                    << QList<int>{0, 25, 50, 100, 100} << qint64(1000) << qint64(1000);
    // With a total of 0 there is nothing to divide by, so the percentage rests at 0 until the
    // finished event sets it to 100. The bytes are counted all the same.
    QTest::newRow("no announced size keeps 0 %")
        << QList<UpdateProgress>{started(0), chunk(100), chunk(200), finished()} << QList<int>{0, 0, 0, 100}
        << qint64(300) << qint64(0);
    // 1200 of 1000 would be 120 %, so the percentage is capped, while the byte count keeps the
    // true 1200.
    QTest::newRow("more received than announced stops at 100 %")
        << QList<UpdateProgress>{started(1000), chunk(600), chunk(600), finished()} << QList<int>{0, 60, 100, 100}
        << qint64(1200) << qint64(1000);
    // 1 of 8 is 12.5 and becomes 13, 3 of 8 is 37.5 and becomes 38.
    QTest::newRow("percent rounds to the nearest whole")
        << QList<UpdateProgress>{started(8), chunk(1), chunk(2), chunk(5)} << QList<int>{0, 13, 38, 100} << qint64(8)
        << qint64(8);
    // The events stop at 50 %, yet progress() expects 100 at the end: a successful install
    // completes the percentage even without a finished event.
    QTest::newRow("chunk without a length adds nothing")
        << QList<UpdateProgress>{started(10), chunk(0), chunk(5)} << QList<int>{0, 0, 50} << qint64(5) << qint64(10);
}

void UpdateManagerTest::progress()
{
    QFETCH(QList<UpdateProgress>, events);
    QFETCH(QList<int>, percents);
    QFETCH(qint64, received);
    QFETCH(qint64, total);

    ScriptedHost host;
    host.checkAnswer.update = release();
    host.events = events;
    // No network monitor is given, and the check must still go ahead, so a null monitor does not
    // count as offline.
    UpdateManager manager(&host, nullptr);
    QVERIFY(QCoro::waitFor(manager.checkForUpdates(true)));
    QVERIFY(!manager.state().isModalOpen);

    QList<int> seen;
    QStringList statuses;
    // Connected after the check, so that only the changes made by startUpdate() are recorded.
    connect(&manager, &UpdateManager::changed, this, [&] {
        seen.append(manager.state().downloadProgress);
        statuses.append(UpdateManager::statusName(manager.state().status));
    });
    QCoro::waitFor(manager.startUpdate());

    // The first change is the start of the download, the last one its completion.
    QCOMPARE(statuses.first(), QStringLiteral("downloading"));
    // The first entry belongs to the start of the download, before any event, so the comparison
    // begins at index 1. Changes that follow the last event are left out by the length.
    QCOMPARE(seen.mid(1, percents.size()), percents);
    QCOMPARE(statuses.last(), QStringLiteral("downloaded"));
    const UpdateManager::State &state = manager.state();
    QCOMPARE(state.downloadedBytes, received);
    QCOMPARE(state.totalBytes, total);
    QCOMPARE(state.downloadProgress, 100);
    // The silent check left the modal closed, so it is startUpdate() that opened it.
    QVERIFY(state.isModalOpen);
    QVERIFY(!state.errorMessage);
    QCOMPARE(host.installs, 1);
    // The handle found by the check must reach the host's install call.
    QCOMPARE(host.installedHandle.signature, QStringLiteral("sig"));
    QCOMPARE(host.restarts, 1);
}

void UpdateManagerTest::failedInstallEndsInError()
{
    ScriptedHost host;
    host.checkAnswer.update = release();
    // Part of the package arrives before the failure, so the error has to replace a download
    // already under way.
    host.events = {started(100), chunk(40)};
    host.installError = QStringLiteral("The signature of the update package does not verify.");
    UpdateManager manager(&host, nullptr);
    QVERIFY(QCoro::waitFor(manager.checkForUpdates()));
    QTest::ignoreMessage(QtCriticalMsg,
                         "[Korvex Updater] Installation failed: The signature of the update package does not verify.");
    QCoro::waitFor(manager.startUpdate());
    QCOMPARE(manager.state().status, UpdateManager::Status::Error);
    QCOMPARE(manager.state().errorMessage.value_or(QString()), host.installError);
    // The failure leaves the count of received bytes in place; 40 is the one chunk delivered.
    QCOMPARE(manager.state().downloadedBytes, 40);
    QCOMPARE(host.restarts, 0);
}

void UpdateManagerTest::restartThatCannotLaunchIsTold()
{
    ScriptedHost host;
    host.checkAnswer.update = release();
    host.events = {started(10), chunk(10)};
    // The install itself succeeds and just the new start fails, so the failure comes after the new
    // version is in place.
    host.restartLaunches = false;
    UpdateManager manager(&host, nullptr);
    QVERIFY(QCoro::waitFor(manager.checkForUpdates()));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("could not start again")));
    QCoro::waitFor(manager.startUpdate());
    QCOMPARE(host.restarts, 1);
    // The status must not stay at "downloaded", since the user has to act: the message asks them
    // to start the program by hand.
    QCOMPARE(manager.state().status, UpdateManager::Status::Error);
    QVERIFY(manager.state().errorMessage.value_or(QString()).contains(QStringLiteral("start Korvex yourself")));
}

void UpdateManagerTest::startWithoutHandleFails()
{
    ScriptedHost host;
    UpdateManager manager(&host, nullptr);
    QSignalSpy spy(&manager, &UpdateManager::changed);
    // No check has run, so there is no handle. The manager must stop before it reaches the host
    // and report this with a single change.
    QCoro::waitFor(manager.startUpdate());
    QCOMPARE(manager.state().status, UpdateManager::Status::Error);
    QCOMPARE(manager.state().errorMessage.value_or(QString()), QStringLiteral("No update package handle available."));
    QCOMPARE(host.installs, 0);
    QCOMPARE(spy.count(), 1);
}

void UpdateManagerTest::retryAfterFailedDownloadFindingNothing()
{
    ScriptedHost host;
    host.checkAnswer.update = release();
    host.installError = QStringLiteral("Could not download the update package: refused");
    UpdateManager manager(&host, nullptr);
    QVERIFY(QCoro::waitFor(manager.checkForUpdates()));
    QTest::ignoreMessage(QtCriticalMsg,
                         "[Korvex Updater] Installation failed: Could not download the update package: refused");
    QCoro::waitFor(manager.startUpdate());
    QCOMPARE(manager.state().status, UpdateManager::Status::Error);

    // The host now answers with neither an update nor an error, as if the release had been
    // withdrawn between the two checks.
    host.checkAnswer = {};
    QVERIFY(!QCoro::waitFor(manager.checkForUpdates()));
    QCOMPARE(manager.state().status, UpdateManager::Status::NotAvailable);
    // A check that finds nothing must also clear what the earlier one stored, the old error
    // included; otherwise the next start would install a release no longer offered.
    QVERIFY(!manager.state().updateInfo);
    QVERIFY(!manager.state().updateRef);
    QVERIFY(!manager.state().errorMessage);

    QCoro::waitFor(manager.startUpdate());
    QCOMPARE(manager.state().errorMessage.value_or(QString()), QStringLiteral("No update package handle available."));
    // Still the one call from the first attempt: the second start ended at the missing handle.
    QCOMPARE(host.installs, 1);
}

void UpdateManagerTest::startWithoutHostFails()
{
    // A handle from an earlier check whose host has gone since.
    auto host = std::make_unique<ScriptedHost>();
    host->checkAnswer.update = release();
    UpdateManager manager(host.get(), nullptr);
    QVERIFY(QCoro::waitFor(manager.checkForUpdates()));
    // Destroys the host while the manager lives on. The manager has to notice this by itself, as
    // it is not told, and must not call through the old pointer.
    host.reset();
    // The handle is still stored, so the message speaks of the host and not of a missing handle.
    QTest::ignoreMessage(QtCriticalMsg, "[Korvex Updater] Installation failed: The desktop host is not available.");
    QCoro::waitFor(manager.startUpdate());
    QCOMPARE(manager.state().status, UpdateManager::Status::Error);
}

void UpdateManagerTest::modalOpenNotifiesOnChange()
{
    UpdateManager manager(nullptr, nullptr);
    QSignalSpy spy(&manager, &UpdateManager::changed);
    manager.setModalOpen(true);
    // Setting the value it already has must stay quiet, so three calls give two notifications.
    manager.setModalOpen(true);
    QVERIFY(manager.state().isModalOpen);
    manager.setModalOpen(false);
    QVERIFY(!manager.state().isModalOpen);
    QCOMPARE(spy.count(), 2);
}

void UpdateManagerTest::formatBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0 B");
    // A negative count is shown as zero.
    QTest::newRow("negative") << qint64(-5) << QStringLiteral("0 B");
    QTest::newRow("one byte") << qint64(1) << QStringLiteral("1 B");
    QTest::newRow("just under a kilobyte") << qint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("one kilobyte") << qint64(1024) << QStringLiteral("1 KB");
    QTest::newRow("one and a half kilobytes") << qint64(1536) << QStringLiteral("1.5 KB");
    // 1100 / 1024 is about 1.07, which rounds to 1.1.
    QTest::newRow("rounds to one decimal") << qint64(1100) << QStringLiteral("1.1 KB");
    // 1075 / 1024 is about 1.05 but just below it, so it rounds to 1.0 and the ".0" is dropped.
    QTest::newRow("trailing zero dropped") << qint64(1075) << QStringLiteral("1 KB");
    QTest::newRow("two megabytes") << qint64(2097152) << QStringLiteral("2 MB");
    // 300 KB is about 0.29 of a megabyte, which rounds to 0.3.
    QTest::newRow("megabytes with a decimal") << qint64(5 * 1024 * 1024 + 300 * 1024) << QStringLiteral("5.3 MB");
    QTest::newRow("one gigabyte") << qint64(1073741824) << QStringLiteral("1 GB");
    // Five times 1024 to the fourth power stays in gigabytes as 5 * 1024 = 5120. Starting the
    // product with a qint64 keeps it from overflowing an int.
    QTest::newRow("gigabytes are the largest unit")
        << qint64(5) * 1024 * 1024 * 1024 * 1024 << QStringLiteral("5120 GB");
}

void UpdateManagerTest::formatBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(UpdateManager::formatBytes(bytes), text);
}

QTEST_GUILESS_MAIN(UpdateManagerTest)
#include "UpdateManagerTest.moc"
