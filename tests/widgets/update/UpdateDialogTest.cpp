// The update dialog on a real window offscreen, driven by a real UpdateManager over a scripted host:
// its four views, their texts and buttons, and that nothing closes it while the download runs.
// With KORVEX_SCREENSHOT_DIR set it also writes update-<view>.png of a 1280 x 840 window there.
#include "shell/UpdateDialog.h"

#include "ScriptedHost.h"
#include "client/assets/assets.h"
#include "data/ManualNetworkMonitor.h"
#include "data/UpdateManager.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;

namespace {

// Lists the footer's buttons by their visible text, in child order, so a comparison checks both
// which buttons a view offers and how they are arranged. Qt writes a literal ampersand in button
// text as "&&", so "Relaunch && Apply" is turned back into "Relaunch & Apply". isVisibleTo() asks
// about visibility within the footer alone, so the answer holds even while the dialog itself is
// closed.
QStringList footerTexts(const Modal &modal)
{
    QStringList texts;
    const QWidget *footer = modal.findChild<QWidget *>(QStringLiteral("modalFooter"));
    for (const QPushButton *button : footer->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(footer))
            texts.append(button->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
    return texts;
}

// Matches with the same "&&" unescaping as footerTexts(), so both take the text as the user reads
// it. Hidden buttons are passed over, and null comes back when no visible button has the text.
QPushButton *footerButton(const Modal &modal, const QString &text)
{
    const QWidget *footer = modal.findChild<QWidget *>(QStringLiteral("modalFooter"));
    for (QPushButton *button : footer->findChildren<QPushButton *>()) {
        if (button->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == text && button->isVisibleTo(footer))
            return button;
    }
    return nullptr;
}

QString labelText(const QWidget &root, const QString &name)
{
    const auto *label = root.findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Every text the user can read in the dialog's body, in order.
QStringList bodyTexts(const Modal &modal)
{
    // Labels are taken whether shown or hidden; there is no visibility filter as in footerTexts().
    QStringList texts;
    for (const QLabel *label : modal.body()->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

// Each test scripts the host first, then acts through the manager or the dialog's own buttons, and
// finally reads the dialog's widgets by object name. The dialog is not told which view to show: it
// follows the manager's state.
class UpdateDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void releaseView();
    void releaseViewWithoutNotesNamesTheVersion();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row.
    void errorView_data();
    void errorView();
    void downloadingView_data();
    void downloadingView();
    void nothingClosesItWhileDownloading_data();
    void nothingClosesItWhileDownloading();
    void downloadedView();
    void closingButtonsCloseTheDialog_data();
    void closingButtonsCloseTheDialog();
    void retryCheckChecksAgain();

private:
    // The default notes hold a line break on purpose: releaseView() expects it to reach the label
    // unchanged.
    void openWithUpdate(const QString &notes = QStringLiteral("Faster sync.\nClearer receipts."));
    void screenshot(const QString &name);
    QWidget *m_window = nullptr;
    ScriptedHost *m_host = nullptr;
    ManualNetworkMonitor *m_monitor = nullptr;
    UpdateManager *m_manager = nullptr;
    // Created with m_window as its parent, so it goes away with the window and has no delete of
    // its own in cleanup().
    UpdateDialog *m_dialog = nullptr;
};

// Runs once, before the first init(). The style sheet is set on the application, so it also
// applies to the windows created later for each test.
void UpdateDialogTest::initTestCase()
{
    assets::loadFonts();
    qApp->setStyleSheet(assets::styleSheet());
}

// Runs before every test and every data row, so the host's counters start afresh. Exact counts
// such as two checks in retryCheckChecksAgain() rely on that.
void UpdateDialogTest::init()
{
    m_window = new QWidget;
    m_window->setObjectName(QStringLiteral("appRoot"));
    m_window->resize(1280, 840);
    m_window->show();
    // isVisible() is true only when all ancestors are shown too, so the close button checks need a
    // window that is really up.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_host = new ScriptedHost;
    // Starts online so that checks reach the host; the "no network" row of errorView() switches it
    // off.
    m_monitor = new ManualNetworkMonitor(true);
    m_manager = new UpdateManager(m_host, m_monitor);
    m_dialog = new UpdateDialog(m_manager, m_window);
}

void UpdateDialogTest::cleanup()
{
    // Goes in reverse order of creation: the dialog, deleted with its window, uses the manager,
    // and the manager uses the monitor and the host.
    delete m_window;
    delete m_manager;
    delete m_monitor;
    delete m_host;
}

// Brings a test to the open release view. The answer has to be scripted before the check starts,
// and the dialog must open from the check alone, since nothing here opens it.
void UpdateDialogTest::openWithUpdate(const QString &notes)
{
    m_host->checkAnswer.update = release(notes);
    QVERIFY(QCoro::waitFor(m_manager->checkForUpdates(false)));
    QVERIFY(m_dialog->isOpen());
}

// Does nothing unless the variable is set, so ordinary runs write no files. The directory must
// already exist, because save() does not create it and the failure would fail the test.
void UpdateDialogTest::screenshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("KORVEX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Lets pending layout and paint events run first, so the picture shows the view as it has
    // settled.
    QCoreApplication::processEvents();
    QVERIFY(m_window->grab().save(dir + QStringLiteral("/update-") + name + QStringLiteral(".png")));
}

void UpdateDialogTest::releaseView()
{
    // Closed at first, which proves that the check is what opens it.
    QVERIFY(!m_dialog->isOpen());
    openWithUpdate();
    QCOMPARE(m_dialog->view(), UpdateDialog::View::Release);
    QCOMPARE(m_dialog->title(), QStringLiteral("New Update Available"));
    QCOMPARE(m_dialog->subtitle(), QStringLiteral("Korvex Desktop v1.2.0 • Released 2025-03-01"));
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateNotesHeading")), QStringLiteral("What's New in this Release:"));
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateTag")), QStringLiteral("Seamless Upgrade"));
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateNotes")), QStringLiteral("Faster sync.\nClearer receipts."));
    QVERIFY(bodyTexts(*m_dialog).contains(QStringLiteral(
        "The update will download and apply automatically without requiring you to uninstall the app.")));
    QVERIFY(m_dialog->findChild<QScrollArea *>(QStringLiteral("updateNotesBox")));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(footerTexts(*m_dialog), (QStringList{QStringLiteral("Later"), QStringLiteral("Update Now")}));
    QVERIFY(m_dialog->findChild<QPushButton *>(QStringLiteral("modalClose"))->isVisible());
    QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("modalIcon"))->property("updateTone").toString(),
             QStringLiteral("primary"));
    screenshot(QStringLiteral("available"));

    // "Update Now" runs the update.
    m_host->holdInstall = true;
    // click() runs its handlers before it returns, and the next lines read the count and the view
    // without waiting, so the click must reach the host's install directly. The held install keeps
    // the downloading view in place long enough to be seen.
    footerButton(*m_dialog, QStringLiteral("Update Now"))->click();
    QCOMPARE(m_host->installs, 1);
    QCOMPARE(m_dialog->view(), UpdateDialog::View::Downloading);
    m_host->releaseInstall();
    // Waits for the install to end, so that no update is still under way when cleanup() deletes
    // the manager.
    QTRY_COMPARE(m_manager->state().status, UpdateManager::Status::Downloaded);
}

void UpdateDialogTest::releaseViewWithoutNotesNamesTheVersion()
{
    // With null notes the dialog puts in a sentence of its own that carries the version.
    openWithUpdate(QString());
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateNotes")),
             QStringLiteral("Korvex Desktop v1.2.0 is now available with new features and stability improvements."));
}

void UpdateDialogTest::errorView_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("hostError");
    QTest::addColumn<QString>("shown");
    // The host error stays empty here because the expected text does not come from the host. In
    // the next row the host's own message must appear word for word.
    QTest::newRow("no network") << false << QString()
                                << QStringLiteral("No internet connection. Please check your network connectivity.");
    QTest::newRow("check failed") << true << QStringLiteral("Could not download the update manifest: refused")
                                  << QStringLiteral("Could not download the update manifest: refused");
}

void UpdateDialogTest::errorView()
{
    QFETCH(bool, online);
    QFETCH(QString, hostError);
    QFETCH(QString, shown);
    m_monitor->setOnline(online);
    m_host->checkAnswer.error = hostError;
    // The expected message must be registered before the check logs it. Qt Test fails a test whose
    // expected message never arrives, so the row without a host error registers none.
    if (!hostError.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("[Korvex Updater] Check error: ") + hostError));
    QCoro::waitFor(m_manager->checkForUpdates(false));
    // openWithUpdate() would not do here, because it demands that the check finds an update.
    m_manager->setModalOpen(true); // as the status bar's indicator does
    QVERIFY(m_dialog->isOpen());
    QCOMPARE(m_dialog->view(), UpdateDialog::View::Error);
    QCOMPARE(m_dialog->title(), QStringLiteral("Update Error"));
    // Null and empty strings compare equal in Qt, so this asks only that there is no subtitle
    // text.
    QCOMPARE(m_dialog->subtitle(), QString());
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateNoticeHeading")), QStringLiteral("Failed to complete update:"));
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateErrorText")), shown);
    QCOMPARE(m_dialog->findChild<QWidget *>(QStringLiteral("updateNotice"))->property("tone").toString(),
             QStringLiteral("bad"));
    QCOMPARE(footerTexts(*m_dialog), (QStringList{QStringLiteral("Later"), QStringLiteral("Retry Check")}));
    QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("modalIcon"))->property("updateTone").toString(),
             QStringLiteral("bad"));
}

void UpdateDialogTest::downloadingView_data()
{
    QTest::addColumn<QList<UpdateProgress>>("events");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("bar");
    // Chunks add up: 1 MB and 0.5 MB make 1.5 MB of 4 MB, which is 37.5% and is shown rounded as
    // 38.
    QTest::newRow("announced size") << QList<UpdateProgress>{started(4 * 1024 * 1024), chunk(1024 * 1024),
                                                             chunk(512 * 1024)}
                                    << QStringLiteral("Progress: 38%") << QStringLiteral("1.5 MB / 4 MB") << 38;
    // A total of 0 stands for an unknown size: the percentage stays at 0, and the size text gives
    // only what has arrived, 1536 / 1024 = 1.5 KB, with no total after it.
    QTest::newRow("no announced size") << QList<UpdateProgress>{started(0), chunk(1536)}
                                       << QStringLiteral("Progress: 0%") << QStringLiteral("1.5 KB") << 0;
}

void UpdateDialogTest::downloadingView()
{
    QFETCH(QList<UpdateProgress>, events);
    QFETCH(QString, progress);
    QFETCH(QString, size);
    QFETCH(int, bar);
    openWithUpdate();
    m_host->events = events;
    m_host->holdInstall = true;
    // Starts the task without waiting for it. The install is held, so QCoro::waitFor() would not
    // return. The checks below run without an event loop pass, so the scripted events must have
    // reached the dialog by the time this call returns.
    QCoro::connect(m_manager->startUpdate(), this, [] {});
    QCOMPARE(m_dialog->view(), UpdateDialog::View::Downloading);
    QCOMPARE(m_dialog->title(), QStringLiteral("Downloading Korvex Update..."));
    QCOMPARE(m_dialog->subtitle(), QStringLiteral("Korvex Desktop v1.2.0 • Released 2025-03-01"));
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateProgressText")), progress);
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateSizeText")), size);
    QCOMPARE(m_dialog->findChild<QProgressBar *>(QStringLiteral("updateProgress"))->value(), bar);
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateHint")),
             QStringLiteral("Korvex is downloading and preparing the update. Please keep the app open."));
    // Drops the ten characters of "Progress: ", so "Progress: 38%" gives "Installing... 38%".
    const QString installing = QStringLiteral("Installing... ") + progress.mid(10);
    // The one button left is a disabled progress label, and the close button is hidden as well, so
    // the view offers no way out.
    QCOMPARE(footerTexts(*m_dialog), QStringList{installing});
    QVERIFY(!footerButton(*m_dialog, installing)->isEnabled());
    QVERIFY(!m_dialog->findChild<QPushButton *>(QStringLiteral("modalClose"))->isVisible());
    QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("modalIcon"))->property("updateTone").toString(),
             QStringLiteral("waiting"));
    // Comparing with a QByteArray compares the characters, not the pointers. Only one row takes
    // the picture, as both would write the same file.
    if (QTest::currentDataTag() == QByteArray("announced size"))
        screenshot(QStringLiteral("downloading"));
    m_host->releaseInstall();
    QTRY_COMPARE(m_manager->state().status, UpdateManager::Status::Downloaded);
}

void UpdateDialogTest::nothingClosesItWhileDownloading_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("press on the dimmed window") << QStringLiteral("overlay");
    QTest::newRow("a close request") << QStringLiteral("request");
}

void UpdateDialogTest::nothingClosesItWhileDownloading()
{
    QFETCH(QString, how);
    openWithUpdate();
    m_host->events = {started(1000), chunk(100)};
    m_host->holdInstall = true;
    QCoro::connect(m_manager->startUpdate(), this, [] {});
    QCOMPARE(m_dialog->view(), UpdateDialog::View::Downloading);
    // The press lands 5 pixels in from the dialog's top left corner, away from the panel. The last
    // branch asks the dialog directly, without any input event.
    if (how == QStringLiteral("escape"))
        QTest::keyClick(m_dialog, Qt::Key_Escape);
    else if (how == QStringLiteral("overlay"))
        QTest::mouseClick(m_dialog, Qt::LeftButton, {}, QPoint(5, 5));
    else
        m_dialog->requestClose();
    // Checks the dialog and the manager's flag separately, since a refused close must leave both
    // open and in step.
    QVERIFY(m_dialog->isOpen());
    QVERIFY(m_manager->state().isModalOpen);
    m_host->releaseInstall();
    QTRY_COMPARE(m_manager->state().status, UpdateManager::Status::Downloaded);
}

void UpdateDialogTest::downloadedView()
{
    openWithUpdate();
    // The host reports the download finished and verified, then the install stays under way.
    m_host->events = {started(1000), chunk(1000), finished()};
    // finished() alone moves the dialog to its downloaded view; the held install keeps the restart
    // from following before the view has been checked.
    m_host->holdInstall = true;
    QCoro::connect(m_manager->startUpdate(), this, [] {});
    QCOMPARE(m_dialog->view(), UpdateDialog::View::Downloaded);
    QCOMPARE(m_dialog->title(), QStringLiteral("Update Ready to Install"));
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateNoticeHeading")), QStringLiteral("Verification Successful"));
    const QString ready = labelText(*m_dialog, QStringLiteral("updateReadyText"));
    // The label holds rich text and text() returns the markup as written, hence the tags and
    // "&amp;" in the expected string.
    QCOMPARE(ready, QStringLiteral("The new version has been downloaded and verified. Click \"<b>Relaunch &amp; "
                                   "Apply</b>\" below to restart Korvex with the new update installed."));
    QCOMPARE(footerTexts(*m_dialog), (QStringList{QStringLiteral("Close"), QStringLiteral("Relaunch & Apply")}));
    QVERIFY(m_dialog->findChild<QPushButton *>(QStringLiteral("modalClose"))->isVisible());
    QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("modalIcon"))->property("updateTone").toString(),
             QStringLiteral("good"));
    screenshot(QStringLiteral("downloaded"));
    m_host->releaseInstall();
    // Once released, the install completes and the manager asks the host for the first restart.
    QTRY_COMPARE(m_host->restarts, 1);

    // "Relaunch & Apply" runs the update again, which ends in the restart.
    m_host->holdInstall = false;
    // With nothing held, the second run goes straight through, which brings both installs and
    // restarts to 2.
    footerButton(*m_dialog, QStringLiteral("Relaunch & Apply"))->click();
    QTRY_COMPARE(m_host->restarts, 2);
    QCOMPARE(m_host->installs, 2);
}

void UpdateDialogTest::closingButtonsCloseTheDialog_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("button");
    QTest::newRow("Later on a release") << QStringLiteral("release") << QStringLiteral("Later");
    // "x" is only a marker for the modalClose button in the header, which is found by object name
    // and not by text.
    QTest::newRow("the close button on a release") << QStringLiteral("release") << QStringLiteral("x");
    QTest::newRow("Close when downloaded") << QStringLiteral("downloaded") << QStringLiteral("Close");
    QTest::newRow("Later on an error") << QStringLiteral("error") << QStringLiteral("Later");
}

void UpdateDialogTest::closingButtonsCloseTheDialog()
{
    QFETCH(QString, view);
    QFETCH(QString, button);
    // All rows start from an open release; the "release" rows stay there, and the others drive the
    // manager on to their view.
    openWithUpdate();
    if (view == QStringLiteral("downloaded")) {
        m_host->events = {started(10), chunk(10), finished()};
        m_host->holdInstall = true;
        QCoro::connect(m_manager->startUpdate(), this, [] {});
    } else if (view == QStringLiteral("error")) {
        m_host->installError = QStringLiteral("The signature of the update package does not verify.");
        QTest::ignoreMessage(QtCriticalMsg, "[Korvex Updater] Installation failed: The signature of the update "
                                            "package does not verify.");
        // Waiting is fine here, unlike in the branch above: the install is not held and ends at
        // once with the scripted error.
        QCoro::waitFor(m_manager->startUpdate());
        QCOMPARE(m_dialog->view(), UpdateDialog::View::Error);
        screenshot(QStringLiteral("error"));
    }
    QVERIFY(m_dialog->isOpen());
    if (button == QStringLiteral("x"))
        m_dialog->findChild<QPushButton *>(QStringLiteral("modalClose"))->click();
    else
        footerButton(*m_dialog, button)->click();
    // Closing must also clear the manager's flag, not just hide the dialog.
    QVERIFY(!m_dialog->isOpen());
    QVERIFY(!m_manager->state().isModalOpen);
    // The install is still held after the dialog has closed, so it is let go before cleanup().
    if (view == QStringLiteral("downloaded"))
        m_host->releaseInstall();
}

void UpdateDialogTest::retryCheckChecksAgain()
{
    openWithUpdate();
    m_host->installError = QStringLiteral("Could not download the update package: refused");
    QTest::ignoreMessage(QtCriticalMsg,
                         "[Korvex Updater] Installation failed: Could not download the update package: refused");
    QCoro::waitFor(m_manager->startUpdate());
    QCOMPARE(m_dialog->view(), UpdateDialog::View::Error);

    // Nothing found this time: the dialog falls back to its release view, whose "Update Now" then fails.
    m_host->checkAnswer = {};
    footerButton(*m_dialog, QStringLiteral("Retry Check"))->click();
    // The first check came from openWithUpdate(), the second from the button.
    QTRY_COMPARE(m_host->checks, 2);
    QCOMPARE(m_manager->state().status, UpdateManager::Status::NotAvailable);
    QCOMPARE(m_dialog->view(), UpdateDialog::View::Release);
    // installError is still scripted from above, yet the text expected below is a different one,
    // so this run must fail for want of an update and not with the host's error.
    footerButton(*m_dialog, QStringLiteral("Update Now"))->click();
    QCOMPARE(m_dialog->view(), UpdateDialog::View::Error);
    QCOMPARE(labelText(*m_dialog, QStringLiteral("updateErrorText")),
             QStringLiteral("No update package handle available."));
}

// Creates the QApplication that initTestCase() uses through qApp, then runs the slots. The moc
// include has to follow the class, because Q_OBJECT is used in a source file here and the
// generated code needs the full declaration.
QTEST_MAIN(UpdateDialogTest)
#include "UpdateDialogTest.moc"
