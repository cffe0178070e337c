// The dialog that hands out temporary sign-in details: what it copies, the CSV it saves, its table.
#include "kit/CredentialsDialog.h"
#include "kit/FileDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace korvex;

namespace {
// Checks the sign-in details dialog both through its static text builders and by clicking its
// buttons over a real parent window. These two entries feed most of the tests: the first has
// quotes in its name and was emailed, the second has nothing but a password and was not. Each test
// gets a fresh window from init, and cleanup restores the save hook and deletes that window. Tests
// that save replace the file dialog with a hook returning a path, so nothing waits for a user.
const QList<SignInCredential> kTwo{
    {QStringLiteral("Ada \"Nne\" Obi"), QStringLiteral("KVX/001"), QStringLiteral("Tmp-1a"), true},
    {QString(), QString(), QStringLiteral("Tmp-2b"), false}};
}

class CredentialsDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void clipboardTextIsTabSeparatedLines();
    void csvQuotesEveryFieldAndDoublesQuotes();
    void copyShowsCopiedThenReverts();
    void downloadSavesChosenFile();
    void downloadCancelledWritesNothing();
    void downloadFailureIsShown();
    void opensOnlyWithCredentials();
    void tableShowsCredentials();
    void doneCloses();

private:
    QWidget *m_window = nullptr;
    // Holds the hook that was active before a test installed its own. The same test object runs
    // every test, so the value carries over between them.
    fileDialogs::Hook m_previous;
};

// The window is shown because isVisible() on a child is true only while its ancestors are visible,
// and the banner checks depend on that.
void CredentialsDialogTest::init()
{
    m_window = new QWidget;
    m_window->resize(1100, 760);
    m_window->show();
}

// Runs after a failed test too, so a hook can't leak into the next one. The dialogs are locals of
// the test functions and are gone before the window is deleted.
void CredentialsDialogTest::cleanup()
{
    fileDialogs::setSaveHook(m_previous);
    delete m_window;
}

void CredentialsDialogTest::clipboardTextIsTabSeparatedLines()
{
    const QString text = CredentialsDialog::clipboardText(kTwo);
    // Empty fields keep their tabs, so the second line begins with two. There is no line break at
    // the end, and the emailed flag is left out.
    QCOMPARE(text, QStringLiteral("Ada \"Nne\" Obi\tKVX/001\tTmp-1a\n\t\tTmp-2b"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    for (const QString &line : lines)
        QCOMPARE(line.split(QLatin1Char('\t')).size(), 3);
    QCOMPARE(CredentialsDialog::clipboardText({}), QString());
}

void CredentialsDialogTest::csvQuotesEveryFieldAndDoublesQuotes()
{
    // The login label becomes the second heading, and a quote inside a field is written twice.
    // Lines are joined by a bare line feed with none after the last.
    QCOMPARE(CredentialsDialog::csvText(kTwo, QStringLiteral("Reg. number")),
             QStringLiteral("\"Name\",\"Reg. number\",\"Temporary password\",\"Emailed\"\n"
                            "\"Ada \"\"Nne\"\" Obi\",\"KVX/001\",\"Tmp-1a\",\"yes\"\n"
                            "\"\",\"\",\"Tmp-2b\",\"no\""));
    // Commas and line breaks inside a field stay inside its quotes.
    const QList<SignInCredential> odd{
        {QStringLiteral("Musa, Jr.\nII"), QStringLiteral("a@b"), QStringLiteral("p"), false}};
    QCOMPARE(CredentialsDialog::csvText(odd, QStringLiteral("Email / staff ID")),
             QStringLiteral("\"Name\",\"Email / staff ID\",\"Temporary password\",\"Emailed\"\n"
                            "\"Musa, Jr.\nII\",\"a@b\",\"p\",\"no\""));
}

void CredentialsDialogTest::copyShowsCopiedThenReverts()
{
    CredentialsDialog dialog(m_window, 120);
    dialog.setCredentials(kTwo);
    dialog.open();
    // Puts other text on the clipboard first, so the comparison after the click can't pass on
    // something left by an earlier test.
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    QCOMPARE(dialog.copyButton()->text(), QStringLiteral(" Copy"));
    QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), CredentialsDialog::clipboardText(kTwo));
    QCOMPARE(dialog.copyButton()->text(), QStringLiteral(" Copied"));
    // At 40 ms, well within the 120 given to the constructor, the button must still say Copied;
    // the retrying compare then allows up to a second for it to revert.
    QTest::qWait(40);
    QCOMPARE(dialog.copyButton()->text(), QStringLiteral(" Copied"));
    QTRY_COMPARE_WITH_TIMEOUT(dialog.copyButton()->text(), QStringLiteral(" Copy"), 1000);
}

void CredentialsDialogTest::downloadSavesChosenFile()
{
    QTemporaryDir dir;
    QString offered;
    // The lambda refers to dir and offered, and stays installed until cleanup, after both are
    // gone. The dialog is declared later than they are, so it is destroyed first and can't call
    // the hook too late.
    m_previous = fileDialogs::setSaveHook([&](const fileDialogs::Request &r) {
        offered = r.suggestedName;
        return dir.filePath(r.suggestedName);
    });
    CredentialsDialog dialog(m_window);
    dialog.setLoginLabel(QStringLiteral("Reg. number"));
    dialog.setCredentials(kTwo);
    dialog.open();
    QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton);
    QCOMPARE(offered, QStringLiteral("korvex-sign-in-details.csv"));
    QFile file(dir.filePath(offered));
    // Opened without text mode, so line ends are compared as they were written.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), CredentialsDialog::csvText(kTwo, QStringLiteral("Reg. number")));
    QVERIFY(dialog.isOpen());
}

void CredentialsDialogTest::downloadCancelledWritesNothing()
{
    QTemporaryDir dir;
    // An empty path is how the hook reports that the user cancelled; this must not raise the error
    // banner.
    m_previous = fileDialogs::setSaveHook([](const fileDialogs::Request &) { return QString(); });
    CredentialsDialog dialog(m_window);
    dialog.setCredentials(kTwo);
    dialog.open();
    dialog.downloadCsv();
    QVERIFY(QDir(dir.path()).isEmpty());
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("errorBannerText"))->isVisible());
}

void CredentialsDialogTest::downloadFailureIsShown()
{
    // The folder doesn't exist, so opening the file for writing fails.
    m_previous = fileDialogs::setSaveHook(
        [](const fileDialogs::Request &) { return QStringLiteral("/nonexistent-dir/korvex/x.csv"); });
    CredentialsDialog dialog(m_window);
    dialog.setCredentials(kTwo);
    dialog.open();
    dialog.downloadCsv();
    auto *text = dialog.findChild<QLabel *>(QStringLiteral("errorBannerText"));
    QVERIFY(text->isVisible());
    // Only the fixed start is compared, as the reason after it can differ between systems.
    QVERIFY(text->text().startsWith(QStringLiteral("The file could not be saved: ")));
}

void CredentialsDialogTest::opensOnlyWithCredentials()
{
    CredentialsDialog dialog(m_window);
    QSignalSpy closed(&dialog, &Modal::closed);
    // With no credentials open() does nothing, and it must not emit closed either: the count of 1
    // at the end belongs to the later emptying.
    dialog.open();
    QVERIFY(!dialog.isOpen());
    dialog.setCredentials(kTwo);
    dialog.open();
    QVERIFY(dialog.isOpen());
    QCOMPARE(dialog.title(), QStringLiteral("New sign-in details"));
    dialog.setCredentials({}); // the caller empties the list
    QVERIFY(!dialog.isOpen());
    QCOMPARE(closed.count(), 1);
}

void CredentialsDialogTest::tableShowsCredentials()
{
    CredentialsDialog dialog(m_window);
    dialog.setLoginLabel(QStringLiteral("Email / staff ID"));
    dialog.setCredentials(kTwo);
    dialog.open();
    QTableWidget *table = dialog.table();
    QCOMPARE(table->rowCount(), 2);
    QStringList headings;
    for (int c = 0; c < table->columnCount(); ++c)
        headings << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headings, (QStringList{"Name", "Email / staff ID", "Temporary password", "Emailed"}));
    QCOMPARE(table->item(0, 0)->text(), kTwo.at(0).name);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("KVX/001"));
    // The password cell holds a label widget instead of a table item, which lets it be bold and
    // selectable with the mouse.
    auto *password = qobject_cast<QLabel *>(table->cellWidget(0, 2));
    QVERIFY(password);
    QCOMPARE(password->text(), QStringLiteral("Tmp-1a"));
    QVERIFY(password->font().bold());
    QVERIFY(password->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Yes"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("No"));
    QVERIFY(table->height() <= 290);

    QList<SignInCredential> many;
    for (int i = 0; i < 40; ++i)
        many << SignInCredential{QStringLiteral("P%1").arg(i), QString(), QStringLiteral("x"), false};
    // Replaces the list while the dialog is open. The table pointer taken earlier is still used,
    // so the dialog must refill its table and not build a new one.
    dialog.setCredentials(many);
    QCOMPARE(table->height(), 290); // beyond that the table scrolls
    bool notice = false;
    // Looks the notice up by its exact wording, so a change to that text in the dialog has to be
    // made here too.
    for (auto *l : dialog.findChildren<QLabel *>())
        notice |= l->text() == QLatin1String("These temporary passwords are shown only once. Hand them over privately; "
                                             "each person must set a new password the first time they sign in.");
    QVERIFY(notice);
}

void CredentialsDialogTest::doneCloses()
{
    CredentialsDialog dialog(m_window);
    dialog.setCredentials(kTwo);
    dialog.open();
    QSignalSpy requested(&dialog, &Modal::closeRequested);
    QCOMPARE(dialog.doneButton()->text(), QStringLiteral("Done"));
    QTest::mouseClick(dialog.doneButton(), Qt::LeftButton);
    // Nothing in the test answers closeRequested apart from the spy, so the dialog has to close
    // itself after emitting it.
    QCOMPARE(requested.count(), 1);
    QVERIFY(!dialog.isOpen());
}

QTEST_MAIN(CredentialsDialogTest)
#include "CredentialsDialogTest.moc"
