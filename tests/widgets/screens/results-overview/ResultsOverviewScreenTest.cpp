/*
 * Drives the results overview through a real window against a sandbox service that stays signed in
 * for the whole run. Each test normally opens a fresh screen, acts with mouse, keys or view calls,
 * then checks three places: the widgets, the requests the sandbox logged and what the service
 * itself now holds. PDFs are judged by outside tools that count pages, read text and draw images.
 * Because the sandbox outlives the single test, cleanup undoes outages, planned failures and
 * offline mode, and a test that changes the grading scale puts it back. Waiting follows one
 * pattern: the signal spy is made before the action it watches.
 */
#include "FinanceHarness.h"
#include "SignedInSandbox.h"
#include "SpreadsheetReadBack.h"

#include "kit/ErrorText.h"
#include "screens/results-overview/CommentsEditor.h"
#include "screens/results-overview/ReportCard.h"
#include "screens/results-overview/ResultsOverviewGenerateDialog.h"
#include "screens/results-overview/ResultsOverviewModel.h"
#include "screens/results-overview/ResultsOverviewView.h"
#include "screens/results/ResultsScreen.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "kit/ErrorBanner.h"
#include "kit/FileDialogs.h"
#include "kit/FormModal.h"
#include "kit/Grading.h"
#include "kit/ListStateStack.h"
#include "kit/PrintHost.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

namespace {

// The number of pages of a PDF, as pdfinfo reads it (0 when unreadable).
int pdfPageCount(const QString &path)
{
    // Runs pdfinfo and waits up to a minute. A tool that is not installed or does not finish gives
    // 0, which then fails the caller's page count comparison.
    QProcess p;
    p.start(u"pdfinfo"_s, {path});
    if (!p.waitForFinished(60000))
        return 0;
    // MultilineOption lets ^ match at the start of any line, since the page count is not on the
    // first line of the output. A line "Pages:   3" captures "3" and yields 3.
    const QRegularExpressionMatch m =
        QRegularExpression(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The text of each page of a PDF, as pdftotext reads it.
QStringList pdfPageTexts(const QString &path)
{
    QProcess p;
    p.start(u"pdftotext"_s, {path, u"-"_s});
    if (!p.waitForFinished(60000))
        return {};
    // pdftotext ends each page with a form feed, so two pages arrive as "a\fb\f" and split into
    // "a", "b" and an empty piece.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
    // Drops that empty last piece, and with it any blank pages at the end, so the list can be
    // shorter than pdfPageCount. A blank page in the middle keeps its place, and the indexes still
    // match the page order.
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Each page of a PDF drawn at a low resolution; a page with nothing on it is all white.
QList<QImage> pdfImages(const QString &path, const QString &prefix)
{
    QProcess p;
    // Writes one PNG per page, named from the prefix and the page number. The numbers are padded
    // to equal width, so sorting by name below is also page order.
    p.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"30"_s, path, prefix});
    if (!p.waitForFinished(60000))
        return {};
    QList<QImage> out;
    const QFileInfo info(prefix);
    // Picks up every PNG whose name begins with the prefix. Callers share one output directory, so
    // no prefix may be the beginning of another, or the pages of two documents would mix.
    QStringList files = info.dir().entryList({info.fileName() + u"*.png"_s}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        out.append(QImage(info.dir().filePath(f)));
    return out;
}

// The share of a page's pixels that are not white.
double inked(const QImage &page)
{
    // A fixed 32-bit format gives the same pixel reading whatever kind of PNG was loaded. Only
    // pixels darker than grey 200 count, so faint tints and soft edges add nothing.
    const QImage img = page.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 200)
                ++n;
    // A null image has no pixels, and this test avoids dividing by zero. At 30 dpi an A4 page is
    // about 248 by 351 pixels, so a share of 0.01 means roughly 870 dark ones.
    return img.isNull() ? 0 : double(n) / (img.width() * img.height());
}

// The report cards handed to the print host, in the order they will print.
QStringList cardNames(const QList<QWidget *> &cards)
{
    // A widget that is not a ReportCard is skipped, which leaves the list short and makes the
    // comparison with resultNames fail.
    QStringList out;
    for (QWidget *w : cards)
        if (auto *card = qobject_cast<ReportCard *>(w))
            out.append(card->result().studentName + u'|' + card->result().reference);
    return out;
}

// Builds the same "name|reference" strings as cardNames, so the two lists can be compared directly
// for content and order. The reference tells apart two students with the same name.
QStringList resultNames(const QList<StudentResult> &results)
{
    QStringList out;
    for (const StudentResult &r : results)
        out.append(r.studentName + u'|' + r.reference);
    return out;
}

// Selects an entry by its exact text and returns false when the box has no such entry, leaving the
// selection as it was. Callers can therefore try a second spelling.
bool choose(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    if (i < 0)
        return false;
    box->setFocus();
    box->setCurrentIndex(i);
    return true;
}

} // namespace

// The results overview against the sandbox: the list read to its end, the failures it says, generating,
// the class and single views, comments online and queued, and printing to PDF.
class ResultsOverviewScreenTest : public QObject {
    Q_OBJECT
private:
    // One sandbox and one signed-in session serve all tests, so comments saved or results
    // generated in one are still there in the next.
    SignedInSandbox m_env;
    // What the direct sign-in returned. It goes with the test's own calls to the service, which
    // bypass the app and so give an independent view of the stored data.
    QString m_director;
    // Owns the screen through Qt's parent and child rule. The plain m_screen pointer is valid only
    // as long as this window lives.
    std::unique_ptr<QWidget> m_window;
    ResultsScreen *m_screen = nullptr;
    // Built on m_window, so it has to go first. Both openScreen and cleanup reset it before the
    // window, and the member order gives the same sequence on destruction.
    std::unique_ptr<PrintHost> m_printer;
    // Holds the PDFs, page images and spreadsheets, and removes them when the test object is
    // destroyed.
    QTemporaryDir m_out;

    // Looked up anew each time rather than stored, because openScreen replaces the screen. It
    // needs a screen to have been built.
    ResultsOverviewView *view() const { return m_screen->overview(); }

    // Builds a new window, print host and screen, and returns true once the list has rows. It may
    // be called twice in one test, as the broadsheet test does to reopen offline, and anything
    // taken from the earlier view by pointer is then gone.
    bool openScreen()
    {
        m_screen = nullptr;
        m_printer.reset();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_printer = std::make_unique<PrintHost>(m_window.get(), 0);
        ScreenContext context = m_env.context();
        context.printer = m_printer.get();
        // The tabs belong to m_env and outlive the window, so the tab is opened only when an
        // earlier test has not already done so.
        if (!m_env.tabs->tab(u"results"_s))
            m_env.tabs->openTab(u"results"_s, {u"Results"_s, QJsonObject{}});
        m_screen = new ResultsScreen(context, m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return false;
        // Both conditions are needed: not loading could also be true before the first load starts,
        // while rows alone could appear before the last page has been read. An empty list runs
        // into the 20 second limit and returns false.
        return waitUntil([&] { return !view()->isLoading() && view()->model()->rowCount() > 0; }, 20000);
    }

    // Every result the service holds, read directly.
    QList<QJsonObject> serviceResults()
    {
        // The answer is nested as students, their classes, and the results of each class, and is
        // flattened here in that order. The large limit asks for everything in a single answer,
        // where the screen reads page by page. An answer without "data" gives an empty list.
        QList<QJsonObject> out;
        const auto r = m_env.sandbox.get("/result/results?limit=100000", m_director);
        for (const QJsonValue &s : r.object().value("data").toArray())
            for (const QJsonValue &c : s["classes"].toArray())
                for (const QJsonValue &res : c["results"].toArray())
                    out.append(res.toObject());
        return out;
    }

    // Reads the whole list again on each call, so it shows the service as it is at that moment. An
    // unknown id gives an empty object, whose fields then read as empty strings and zeros.
    QJsonObject serviceResult(const QString &id)
    {
        for (const QJsonObject &r : serviceResults())
            if (r.value("resultId").toString() == id)
                return r;
        return {};
    }

    // Prints through the workspace's host; the system dialog is answered by writing a PDF.
    QString printVia(QPushButton *button, const QString &name)
    {
        const QString path = m_out.filePath(name);
        // Stands in for the system print dialog: it points the printer at a PDF and returns true,
        // as if the user had accepted. The earlier hook is kept and put back below, so it affects
        // this one job only.
        const auto old = PrintHost::setDialogHook([path](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        // The spy exists before the click because a job may finish while the click is still being
        // handled. wait() would then see no new signal and return false, which is why the count is
        // tested as well.
        QSignalSpy finished(m_printer.get(), &PrintHost::jobFinished);
        QTest::mouseClick(button, Qt::LeftButton);
        const bool done = finished.wait(60000) || !finished.isEmpty();
        PrintHost::setDialogHook(old);
        // The first argument of jobFinished tells whether printing worked. A timeout or a failed
        // job gives an empty string, and the order of the test keeps first() from being called on
        // an empty spy.
        return done && finished.first().at(0).toBool() ? path : QString();
    }

private Q_SLOTS:
    // Qt Test runs this once before all tests. A failure here stops the run, so the tests can rely
    // on a signed-in sandbox and a usable output directory.
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        QVERIFY(m_env.start(SandboxProcess::directorEmail()));
        m_director = m_env.sandbox.signIn(SandboxProcess::directorEmail());
        m_env.sandbox.clearLog();
    }

    // Qt Test runs this after every test, also after a failed one, so an outage or offline mode
    // left on halfway does not reach the next test. The print host goes before the window it was
    // built on.
    void cleanup()
    {
        m_env.sandbox.up();
        m_env.sandbox.resetControls();
        m_env.monitor.setOnline(true);
        m_env.data->schoolStore()->setOfflineMode(false);
        m_printer.reset();
        m_window.reset();
    }

    void readsEveryPageInGroupOrder()
    {
        // The expected count comes from the service itself. Equality with the row count below
        // shows that paging neither lost a result nor listed one twice.
        const int total = int(serviceResults().size());
        QVERIFY(total > 200); // more than one page of 200
        QVERIFY(openScreen());
        QCOMPARE(view()->model()->rowCount(), total);
        // With more than 200 results a single request cannot have brought them all, so at least
        // two must be in the log.
        QVERIFY(m_env.requests(u"GET"_s, u"/result/results"_s).size() >= 2);
        QVERIFY(view()->classCardsButton()->isEnabled());
        QVERIFY(view()->generateButton()->isVisibleTo(m_window.get()));
        // Within each class the places run upwards.
        for (const ClassResultGroup &g : view()->model()->groups()) {
            // Starts at 1 to compare each place with the one before it. Equal places are allowed
            // for ties, and a result without a place counts as 9999, so 1, 2, 2, none is in order
            // while none, 1 is not.
            for (int i = 1; i < g.results.size(); ++i)
                QVERIFY(g.results.at(i - 1).position.value_or(9999) <= g.results.at(i).position.value_or(9999));
        }
    }

    // Supplies the rows for the test of the same name, which runs once for each status, with
    // cleanup in between.
    void aFailedLoadSaysSo_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("refused") << 403;
        QTest::newRow("broken") << 500;
    }
    // Builds the screen by hand, because openScreen waits for rows and would time out on a load
    // that is meant to fail.
    void aFailedLoadSaysSo()
    {
        QFETCH(int, status);
        // Set up before the screen exists, so that its first load is the request that fails.
        QVERIFY(m_env.sandbox.failNext("/result/results", 1, status, {{"message", "Results are unavailable"}}));
        m_window = std::make_unique<QWidget>();
        m_env.tabs->openTab(u"results"_s, {u"Results"_s, QJsonObject{}});
        m_screen = new ResultsScreen(m_env.context(), m_window.get());
        QVERIFY(waitUntil([&] { return !view()->isLoading() && !view()->errorBanner()->isHidden(); }));
        QCOMPARE(view()->errorBanner()->findChild<QLabel *>()->text(), u"Results are unavailable"_s);
        // A failed load must not look like a school that has no results yet.
        QVERIFY(view()->listState()->state() != ListStateStack::State::Empty);
        QVERIFY(!view()->classCardsButton()->isEnabled());
    }

    // Takes one dialog through four submissions: nothing chosen, offline mode, success, and a
    // service that has gone away. The log is cleared before the first, so the POST counts below
    // cover the refused attempts too.
    void generatesAndRefusesOffline()
    {
        QVERIFY(openScreen());
        ResultsOverviewGenerateDialog *dialog = view()->generateDialog();
        QSignalSpy lists(dialog, &ResultsOverviewGenerateDialog::listsLoaded);
        QTest::mouseClick(view()->generateButton(), Qt::LeftButton);
        QVERIFY(lists.wait(10000));
        // Nothing chosen: said, nothing sent.
        m_env.sandbox.clearLog();
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->error(), u"Choose a session, term and class."_s);
        QCOMPARE(dialog->sessionBox()->hasFocus() || QApplication::focusWidget() == dialog->sessionBox(), true);

        // The service names its own last period, so the test does not depend on fixed session or
        // term names.
        const QJsonObject period = m_env.sandbox.get("/staff/last-term-session", m_director).payload().toObject();
        QVERIFY(choose(dialog->sessionBox(), period.value("session").toString()));
        // The box may list the term by either of the two names the service gives. The second is
        // tried only when the first is not found.
        QVERIFY(choose(dialog->termBox(), period.value("termName").toString()) ||
                choose(dialog->termBox(), period.value("term").toString()));
        QVERIFY(dialog->classBox()->count() > 1);
        // The check above makes sure that index 1 exists. The id behind the entry is kept to find
        // this class among the service's results later.
        dialog->classBox()->setCurrentIndex(1);
        const QString armId = dialog->classBox()->currentData().toString();

        // The app knows it is offline here, so the dialog refuses before anything is sent, and the
        // log must hold no POST.
        m_env.data->schoolStore()->setOfflineMode(true);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->error(), u"Generating results needs an internet connection. Connect and try again."_s);
        QVERIFY(m_env.requests(u"POST"_s, u"/result/generate-result"_s).isEmpty());
        m_env.data->schoolStore()->setOfflineMode(false);

        // Taken before generating, for the sum further down. With 240 rows before and 30 stored
        // results the list must show 270, which holds only if this class had no results for that
        // term until now.
        const int before = view()->model()->rowCount();
        QSignalSpy reloaded(view(), &ResultsOverviewView::loaded);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return dialog->successLabel()->isVisibleTo(dialog); }, 20000));
        QCOMPARE(dialog->successLabel()->text(), u"Results and class positions generated."_s);
        // The list may have reloaded while the success label was being awaited, so a signal
        // already recorded counts as well.
        QVERIFY(reloaded.wait(20000) || !reloaded.isEmpty());
        // Exactly one: neither the empty form nor the offline attempt sent anything, and one click
        // did not send twice.
        QCOMPARE(m_env.requests(u"POST"_s, u"/result/generate-result"_s).size(), 1);
        // The service now holds the current term's results of that arm, and the overview shows them.
        int stored = 0;
        for (const QJsonObject &r : serviceResults())
            if (r["classInfo"]["_id"].toString() == armId && r["term"]["_id"].toString() == period["termId"].toString())
                ++stored;
        QVERIFY(stored > 0);
        QCOMPARE(view()->model()->rowCount(), before + stored);

        // Asked again with the service gone and the app not knowing yet: the failure says in words that
        // there is no connection, never the transport's words, and stays in the open dialog over the
        // choices made until the user acts.
        QVERIFY(m_env.sandbox.down());
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // Polled, because the dialog learns of the outage only when its request fails. The
        // expected text is the shared sentence from the kit.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->error(), QString::fromUtf8(kSaveOfflineSentence), 20000);
        QVERIFY(!dialog->isBusy());
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->classBox()->currentData().toString(), armId);
        QVERIFY(m_env.sandbox.up());
    }

    // Results worked out before the school changed its grading scale keep their grades and say so,
    // in the list and on the cards, until they are generated again.
    void resultsGradedBeforeANewScaleSaySo()
    {
        // Kept to restore the scale in the last step, since the sandbox carries its settings on to
        // later tests.
        const QJsonArray standard = m_env.sandbox.get("/school-settings", m_director).payload()["gradeBands"].toArray();
        QVERIFY(!standard.isEmpty());
        QVERIFY(openScreen());
        // Without the settings there is nothing to compare against, and an empty notice would
        // prove nothing.
        QVERIFY(waitUntil([&] { return !m_env.data->schoolStore()->state().schoolSettings.isNull(); }));
        QCOMPARE(view()->olderScaleNotice(), QString());
        // A copy, not a reference, because the reload further down rebuilds the model's groups.
        // The reference taken from it next stays valid for the same reason.
        const ClassResultGroup group = view()->model()->groups().first();
        const StudentResult &one = group.results.first();
        QVERIFY(one.generatedAt.isValid());
        view()->openGroup(group.key);
        QCOMPARE(view()->cardsScaleNotice(), QString());

        // A stricter scale is saved on the service; the workspace reads the settings again.
        QJsonArray stricter;
        for (const QJsonValue &b : standard) {
            QJsonObject band = b.toObject();
            // Each band starts five marks higher, so one from 70 would begin at 75. The band
            // starting at 0 stays, so that the lowest marks still fall into a band.
            if (band["minScore"].toDouble() > 0)
                band["minScore"] = band["minScore"].toDouble() + 5;
            stricter.append(band);
        }
        QCOMPARE(
            m_env.sandbox.call("POST", "/school-settings", QJsonObject{{"gradeBands", stricter}}, m_director).status,
            200);
        // Runs the event loop until the coroutine has finished, so the store holds the new scale
        // before the notices are checked.
        QCoro::waitFor(m_env.data->schoolStore()->fetchSettings());
        const QString said = "graded with the scale in force on " +
                             one.generatedAt.toLocalTime().date().toString(u"d MMM yyyy"_s) +
                             "; generate again to apply the new scale";
        QTRY_COMPARE(view()->cardsScaleNotice(), "These report cards were " + said + ".");
        view()->closeCards();
        // A notice line begins with session and term, then lists class labels separated by commas,
        // then a colon and the sentence.
        const QString line = group.sessionName + " · " + group.termName + ", ";
        // Cuts a line apart to find the class: from "S · T, A, B: graded ..." the prefix is
        // removed, the part before the first ": " is kept, and splitting gives "A" and "B".
        // Comparing whole labels keeps one label from matching inside a longer one.
        const auto listed = [&] {
            for (const QString &l : view()->olderScaleNotice().split('\n'))
                if (l.startsWith(line) && l.endsWith(": " + said + ".") &&
                    l.mid(line.size()).section(u": "_s, 0, 0).split(u", "_s).contains(group.classLabel))
                    return true;
            return false;
        };
        QVERIFY2(listed(), qPrintable(view()->olderScaleNotice()));

        // Generated again, that class follows the new scale and is no longer named.
        const auto r = m_env.sandbox.call("POST", "/result/generate-result",
                                          QJsonObject{{"session", one.raw["session"]["_id"]},
                                                      {"term", one.raw["term"]["_id"]},
                                                      {"classId", one.raw["classInfo"]["_id"]}},
                                          m_director);
        QCOMPARE(r.status, 200);
        // The direct call changed only the service, so the view must be told to read the list
        // again before its notice can change.
        QSignalSpy reloaded(view(), &ResultsOverviewView::loaded);
        view()->reload();
        QVERIFY(reloaded.wait(20000));
        QVERIFY(!listed());
        QVERIFY(!view()->olderScaleNotice().isEmpty()); // the other classes still are
        view()->openGroup(group.key);
        QCOMPARE(view()->cardsScaleNotice(), QString());

        // Puts the saved scale back on the service and then in the app's store, so that both agree
        // again for the tests that follow.
        QCOMPARE(
            m_env.sandbox.call("POST", "/school-settings", QJsonObject{{"gradeBands", standard}}, m_director).status,
            200);
        QCoro::waitFor(m_env.data->schoolStore()->fetchSettings());
    }

    // The keyboard reaches both actions of a row: Enter opens the row's report card, Right moves to
    // "View" and on to "Class" (drawn with a ring), whose Enter opens every card of the row's class;
    // Left goes back to the row.
    void rowActionsFromTheKeyboard()
    {
        QVERIFY(openScreen());
        QTableView *table = view()->table();
        const int row = 1;
        // Copied before any page opens, so the class can be looked up later by this row's group
        // key.
        const StudentResult result = view()->model()->resultAt(row);
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(view()->model()->index(row, ResultsOverviewModel::Student));
        // Found once and used to return from both the single card and the class cards, so the
        // cards page has to keep this same button across openings.
        auto *back = view()->cardsPage()->findChild<QPushButton *>(u"backToResults"_s);
        QVERIFY(back);
        const auto cardsShown = [&] { return view()->cardsPage()->findChildren<ReportCard *>().size(); };

        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(view()->page(), ResultsOverviewView::Page::SingleCard);
        QTRY_COMPARE(cardsShown(), 1);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(view()->page(), ResultsOverviewView::Page::List);

        table->setFocus(Qt::TabFocusReason);
        const QRect cell = table->visualRect(view()->model()->index(row, ResultsOverviewModel::Action));
        // A picture of the action cell without the keyboard on it. The ring is only painted and
        // cannot be read from a property, so a changed picture is the evidence.
        const QImage before = table->viewport()->grab(cell).toImage();
        QTest::keyClick(table, Qt::Key_Right);
        QTest::keyClick(table, Qt::Key_Right);
        // The cell's place is worked out again, because moving to the action may have scrolled the
        // table.
        const QRect shown = table->visualRect(view()->model()->index(row, ResultsOverviewModel::Action));
        QVERIFY2(table->viewport()->grab(shown).toImage() != before, "the action with the keyboard shows it");
        // Space, not Enter, triggers the action here, and the page that opens tells "Class" apart
        // from "View".
        QTest::keyClick(table, Qt::Key_Space);
        QCOMPARE(view()->page(), ResultsOverviewView::Page::ClassCards);
        const auto group = std::find_if(view()->model()->groups().cbegin(), view()->model()->groups().cend(),
                                        [&](const ClassResultGroup &g) { return g.key == result.groupKey(); });
        QVERIFY(group != view()->model()->groups().cend());
        QTRY_COMPARE(cardsShown(), group->results.size());
        QTest::mouseClick(back, Qt::LeftButton);

        table->setFocus(Qt::TabFocusReason);
        // Two steps left answer the two steps right. Return then opens the single card, where on
        // "Class" it would open the whole class.
        QTest::keyClick(table, Qt::Key_Left);
        QTest::keyClick(table, Qt::Key_Left);
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(view()->page(), ResultsOverviewView::Page::SingleCard);
    }

    // Checks the class three ways: the cards on screen, the order cardsFor gives them, and the
    // pages that come out of the printer.
    void classViewPrintsEveryCardInOrder()
    {
        QVERIFY(openScreen());
        const ClassResultGroup group = view()->model()->groups().first();
        view()->openGroup(group.key);
        QCOMPARE(view()->page(), ResultsOverviewView::Page::ClassCards);
        QCOMPARE(view()->printAllButton()->text(), QStringLiteral("Print all (%1)").arg(group.results.size()));
        const auto cards = view()->cardsPage()->findChildren<ReportCard *>();
        QCOMPARE(cards.size(), group.results.size());
        QCOMPARE(cardNames(view()->cardsFor(group.results)), resultNames(group.results));
        const QString pdf = printVia(view()->printAllButton(), u"class.pdf"_s);
        QVERIFY(!pdf.isEmpty());
        // One card to a page, so a card split over two pages or two cards on one page would change
        // this count.
        QCOMPARE(pdfPageCount(pdf), int(group.results.size()));
        const QList<QImage> pages = pdfImages(pdf, m_out.filePath(u"class"_s));
        QCOMPARE(pages.size(), group.results.size());
        // The page count alone would also accept empty pages, so each must carry some ink.
        for (const QImage &page : pages)
            QVERIFY(inked(page) > 0.01);
    }

    // Recomputes every figure of the sheet from the marks the service holds, then follows the same
    // sheet onto paper, into a spreadsheet and through an outage.
    void theBroadsheetAddsUpTheGeneratedResults()
    {
        QVERIFY(openScreen());
        const ClassResultGroup group = view()->model()->groups().first();
        view()->openGroup(group.key);
        const std::optional<Broadsheet> sheet = view()->broadsheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->rows.size(), group.results.size());
        // Worked out again here from each result as the service holds it.
        QHash<QString, double> subjectSums;
        // Counts only the students who take a subject, because the average divides by them and not
        // by the class size: 150 marks from two takers in a class of three average 75.
        QHash<QString, int> subjectTakers;
        for (qsizetype i = 0; i < group.results.size(); ++i) {
            const QJsonObject held = serviceResult(group.results.at(i).resultId);
            // Rows and results are matched by index, so the sheet must keep the group's order. The
            // name check below guards that.
            const Broadsheet::Row &row = sheet->rows.at(i);
            QCOMPARE(row.studentName, group.results.at(i).studentName);
            double total = 0;
            for (const QJsonValue &v : held.value("subjects").toArray()) {
                const QJsonObject subject = v.toObject();
                const double ca = subject.value("firstCA").toDouble() + subject.value("secondCA").toDouble() +
                                  subject.value("thirdCA").toDouble();
                const double exam = subject.value("exam").toDouble();
                // Subjects are columns found by name, and a cell is empty for a student who does
                // not take that subject. Here the student does, so both the column and the cell
                // must exist.
                const qsizetype column = sheet->subjects.indexOf(subject.value("subject").toString());
                QVERIFY(column >= 0);
                QVERIFY(row.subjects.at(column));
                // Continuous assessment is the sum of the three tests: 9, 8 and 7 give 24, and
                // with an exam of 55 the total is 79.
                QCOMPARE(row.subjects.at(column)->ca, ca);
                QCOMPARE(row.subjects.at(column)->exam, exam);
                QCOMPARE(row.subjects.at(column)->total, ca + exam);
                total += ca + exam;
                subjectSums[subject.value("subject").toString()] += ca + exam;
                ++subjectTakers[subject.value("subject").toString()];
            }
            QCOMPARE(row.total, total);
            // The sum must also match the total the service stored with the result, so sheet,
            // marks and report card agree.
            QCOMPARE(row.total, held.value("academicInfo").toObject().value("totalMarks").toDouble());
            QCOMPARE(row.average, group.results.at(i).average);
            // The grade is worked out from the average with the scale now in the settings, not
            // read from the stored result.
            QCOMPARE(row.grade, GradingScale::fromSettings(m_env.data->schoolStore()->state().schoolSettings)
                                    .gradeFor(row.average)
                                    .waec);
        }
        for (qsizetype s = 0; s < sheet->subjects.size(); ++s)
            QCOMPARE(sheet->subjectAverages.at(s).value(),
                     subjectSums.value(sheet->subjects.at(s)) / subjectTakers.value(sheet->subjects.at(s)));

        // On paper: A4 landscape, every student, every subject, the last column and the averages row.
        const QString pdf = printVia(view()->printBroadsheetButton(), u"broadsheet.pdf"_s);
        QVERIFY(!pdf.isEmpty());
        // Joins the pages and turns every run of white space into one space, so a name that wraps
        // onto a second line is still found as one string.
        const QString text = pdfPageTexts(pdf).join(u' ').replace(u'\n', u' ').simplified();
        for (const Broadsheet::Row &row : sheet->rows)
            QVERIFY2(text.contains(row.studentName), qPrintable(row.studentName));
        for (const QString &subject : sheet->subjects)
            QVERIFY2(text.contains(subject.simplified()), qPrintable(subject));
        for (const char *word : {"Grade", "Subject average", "Head teacher"})
            QVERIFY2(text.contains(QLatin1String(word)), word);
        QCOMPARE(pdfWordsOutsideMargins(pdf), QStringList());
        const QList<QImage> pages = pdfImages(pdf, m_out.filePath(u"broadsheet"_s));
        QVERIFY(!pages.isEmpty());
        // A landscape page is wider than it is high.
        QVERIFY(pages.first().width() > pages.first().height());

        // In a spreadsheet: the marks and totals as numbers, the averages as the last row.
        const QString xlsx = m_out.filePath(u"broadsheet.xlsx"_s);
        // Answers the save dialog with a fixed path. The hook is cleared right after the click, so
        // later dialogs are not affected.
        fileDialogs::setSaveHook([xlsx](const fileDialogs::Request &) { return xlsx; });
        QTest::mouseClick(view()->exportBroadsheetButton(), Qt::LeftButton);
        fileDialogs::setSaveHook({});
        const QList<QStringList> cells = readWithLibreOffice(xlsx, false);
        // One row for each student plus the heading and the averages, so 30 students make 32 rows.
        QCOMPARE(cells.size(), sheet->rows.size() + 2);
        // indexOf gives -1 when the heading is missing, and 0 would put the total where the
        // student belongs, so both are refused.
        const qsizetype totalColumn = cells.first().indexOf(u"Total"_s);
        QVERIFY(totalColumn > 0);
        for (qsizetype i = 0; i < sheet->rows.size(); ++i)
            QCOMPARE(cells.at(i + 1).at(totalColumn).toDouble(), sheet->rows.at(i).total);
        QCOMPARE(cells.last().first(), u"Subject average"_s);

        // Offline, the broadsheet comes from the copy on this computer.
        QVERIFY(m_env.sandbox.down());
        // Replaces the window, so the calls to view() below reach a new view that had to fill its
        // list without the service. The group and sheet from before are copies and remain usable.
        QVERIFY(openScreen());
        view()->openGroup(group.key);
        const std::optional<Broadsheet> offline = view()->broadsheet();
        QVERIFY(offline);
        QCOMPARE(offline->rows.size(), sheet->rows.size());
        QCOMPARE(offline->subjects, sheet->subjects);
    }

    // Prints hand-picked cards straight through printToPdf, without the print dialog or the
    // window's host, and checks them before and after printing.
    void threeCardsPrintAsThreePages()
    {
        QVERIFY(openScreen());
        // mid() returns fewer when the class is smaller, so the size is checked before the loops
        // index up to 2.
        const QList<StudentResult> three = view()->model()->groups().first().results.mid(0, 3);
        QCOMPARE(three.size(), 3);
        const QString path = m_out.filePath(u"three.pdf"_s);
        const QList<QWidget *> cards = view()->cardsFor(three);
        // Each card is the right student's, in the order chosen.
        QCOMPARE(cardNames(cards), resultNames(three));
        for (int i = 0; i < 3; ++i) {
            const auto *card = qobject_cast<ReportCard *>(cards.at(i));
            // The labels are found by object name, made of "fact_" and the caption shown on the
            // card.
            QCOMPARE(card->findChild<QLabel *>(u"fact_Student"_s)->text(), three.at(i).studentName);
            QCOMPARE(card->findChild<QLabel *>(u"fact_Reg. no."_s)->text(), three.at(i).registrationNumber);
        }
        QVERIFY(PrintHost::printToPdf(cards, path));
        // The test frees these cards itself, and only once the labels have been read and the PDF
        // is written.
        qDeleteAll(cards);
        QCOMPARE(pdfPageCount(path), 3);
        // Read back from the file: page i is student i's card and no other student's.
        const QStringList texts = pdfPageTexts(path);
        QCOMPARE(texts.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The registration number identifies a page. This works as long as none of the three
            // numbers is contained in another.
            QVERIFY2(texts.at(i).contains(three.at(i).registrationNumber), qPrintable(texts.at(i)));
            for (int j = 0; j < 3; ++j) {
                if (j != i)
                    QVERIFY(!texts.at(i).contains(three.at(j).registrationNumber));
            }
        }
        const QList<QImage> pages = pdfImages(path, m_out.filePath(u"three"_s));
        QCOMPARE(pages.size(), 3);
        for (const QImage &page : pages)
            QVERIFY(inked(page) > 0.01);
    }

    void worstCaseCardFitsOnePage()
    {
        QJsonArray subjects;
        // The marks add up with the totals given below: 9 + 8 + 7 + 55 is 79 for each subject, and
        // 20 subjects make 1580 with an average of 79.
        for (int i = 1; i <= 20; ++i)
            subjects.append(QJsonObject{{"subject", QStringLiteral("Subject number %1").arg(i)},
                                        {"firstCA", 9}, {"secondCA", 8}, {"thirdCA", 7}, {"exam", 55}, {"total", 79},
                                        {"grade", "A"}});
        // The sentence with its space is 36 characters, so 14 copies give 504, cut to 492. The 8
        // characters of the ending bring it to 500, and finding that ending on the page proves the
        // comment was not cut off.
        const QString longComment =
            QString(u"Works hard and asks good questions. "_s).repeated(14).left(492) + u" THE-END"_s;
        QCOMPARE(longComment.size(), 500);
        const QJsonObject raw{{"resultId", "x"}, {"resultReference", "RES/WORST/1"},
                              {"studentInfo", QJsonObject{{"name", "Oluwaseun Adebayo-Okonkwo"}, {"registrationNumber", "REG/1"}}},
                              {"classInfo", QJsonObject{{"code", "SSS3"}, {"subclass", "C"}, {"totalStudents", 45}}},
                              {"session", QJsonObject{{"session", "2025/2026"}}},
                              {"term", QJsonObject{{"term", "Third Term"}}},
                              {"academicInfo", QJsonObject{{"average", 79}, {"totalMarks", 1580}, {"position", 1}, {"rankingMethod", "position"}}},
                              {"subjects", subjects},
                              {"teacherFeedback", longComment},
                              {"headTeacherComment", longComment}};
        const QString path = m_out.filePath(u"worst.pdf"_s);
        auto card = std::make_unique<ReportCard>(StudentResult::from(raw), u"Greenfield College"_s);
        QVERIFY(PrintHost::printToPdf({card.get()}, path));
        QCOMPARE(pdfPageCount(path), 1);
        const QStringList texts = pdfPageTexts(path);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(u"Subject number 20"_s), qPrintable(texts.first()));
        QVERIFY(texts.first().contains(u"THE-END"_s)); // the comment's last words are on the page
        // Drawn whole on the page: the card is shrunk onto the sheet rather than cut or split.
        QCOMPARE(card->findChild<QLabel *>(u"fact_Position"_s)->text(), u"1st of 45"_s);
        QCOMPARE(card->findChild<QLabel *>(u"reportCardTeacherComment"_s)->text(), longComment);
        card->setFixedWidth(718); // the A4 width inside the margins
        // heightForWidth gives -1 when a widget's height does not depend on its width, and the
        // size hint is used then.
        const int height = card->heightForWidth(718) > 0 ? card->heightForWidth(718) : card->sizeHint().height();
        // The limit is about 1204 pixels, and fitting that into 1047 scales the card to about 0.87
        // of its size, which keeps the print readable.
        QVERIFY2(height < 1047 * 1.15, qPrintable(QString::number(height))); // shrunk by less than 15 %
    }

    void singleViewSavesCommentsAndMergesThem()
    {
        QVERIFY(openScreen());
        // The comment tests take rows 0 to 3, a different one each, because the sandbox keeps what
        // an earlier test saved.
        const StudentResult r = view()->model()->resultAt(0);
        view()->openResult(r.resultId, r.reference);
        QCOMPARE(view()->page(), ResultsOverviewView::Page::SingleCard);
        auto *editor = view()->cardsPage()->findChild<CommentsEditor *>();
        QVERIFY(editor);
        QVERIFY(editor->headEdit()); // a director writes both
        // Nothing has been changed yet, so there is nothing to save. The button becomes active
        // only after typing.
        QVERIFY(!editor->saveButton()->isEnabled());
        // Selecting everything first makes the typed text replace any comment already there
        // instead of adding to it.
        editor->teacherEdit()->selectAll();
        QTest::keyClicks(editor->teacherEdit(), u"  Careful and thorough.  "_s);
        QVERIFY(editor->saveButton()->isEnabled());
        QSignalSpy saved(editor, &CommentsEditor::commentsSaved);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QVERIFY(saved.wait(15000) || !saved.isEmpty());
        QCOMPARE(editor->messageLabel()->text(), u"Comments saved."_s);
        // The spaces typed at both ends are gone, so the text is trimmed on its way to the
        // service, and the card and the list show the trimmed form too.
        QCOMPARE(serviceResult(r.resultId)["teacherFeedback"].toString(), u"Careful and thorough."_s);
        // Merged at once into the card and the list.
        auto *card = view()->cardsPage()->findChild<ReportCard *>();
        QCOMPARE(card->findChild<QLabel *>(u"reportCardTeacherComment"_s)->text(), u"Careful and thorough."_s);
        bool merged = false;
        // Searches by id rather than looking at row 0 again, so the check does not depend on where
        // the result stands after the merge.
        for (int i = 0; i < view()->model()->rowCount(); ++i)
            if (view()->model()->resultAt(i).resultId == r.resultId)
                merged = view()->model()->resultAt(i).teacherFeedback() == u"Careful and thorough."_s;
        QVERIFY(merged);
    }

    void commentsLimitedTo500Characters()
    {
        QVERIFY(openScreen());
        const StudentResult r = view()->model()->resultAt(1);
        view()->openResult(r.resultId, r.reference);
        auto *editor = view()->cardsPage()->findChild<CommentsEditor *>();
        editor->teacherEdit()->selectAll();
        // Types more than the limit. The surplus keys must have no effect, so the text stops at
        // kMaxLength instead of being refused later on saving.
        QTest::keyClicks(editor->teacherEdit(), QString(510, u'a'));
        QCOMPARE(editor->teacherEdit()->toPlainText().size(), CommentsEditor::kMaxLength);
    }

    void commentsQueuedOfflineAndReplayed()
    {
        QVERIFY(openScreen());
        const StudentResult r = view()->model()->resultAt(2);
        view()->openResult(r.resultId, r.reference);
        auto *editor = view()->cardsPage()->findChild<CommentsEditor *>();
        editor->headEdit()->selectAll();
        QTest::keyClicks(editor->headEdit(), u"Promoted with distinction."_s);
        // The service goes away after the view has opened, and the app is not told, so the save
        // itself has to discover it and fall back to the queue.
        QVERIFY(m_env.sandbox.down());
        QSignalSpy saved(editor, &CommentsEditor::commentsSaved);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QVERIFY(saved.wait(20000) || !saved.isEmpty());
        // The third argument of commentsSaved is true when the change was queued instead of
        // reaching the service.
        QCOMPARE(saved.first().at(2).toBool(), true);
        QCOMPARE(editor->messageLabel()->text(), u"Saved on this computer; will sync when online."_s);
        const QList<QueuedMutation> &queue = m_env.data->mutationQueue()->mutations();
        // One save makes one queued change, holding the method and path needed to send it later.
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue.first().descriptor.feature, u"results"_s);
        QCOMPARE(queue.first().descriptor.method, u"PATCH"_s);
        QCOMPARE(queue.first().descriptor.path, u"/result/"_s + r.resultId + u"/primary-details"_s);
        // The card shows the new comment at once, although the service does not have it yet.
        QCOMPARE(view()->cardsPage()->findChild<QLabel *>(u"reportCardHeadComment"_s)->text(),
                 u"Promoted with distinction."_s);

        QVERIFY(m_env.sandbox.up());
        // Clears the attempts made during the outage, so the count below covers the replay alone.
        m_env.sandbox.clearLog();
        // Replays the queue and waits for it to finish. The change must then have left the queue,
        // been sent exactly once and be stored on the service.
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QCOMPARE(m_env.requests(u"PATCH"_s, u"/result/"_s + r.resultId + u"/primary-details"_s).size(), 1);
        QCOMPARE(serviceResult(r.resultId)["headTeacherComment"].toString(), u"Promoted with distinction."_s);
    }

    // The counterpart to the queued save: here the service answers and says no, so the change must
    // not be queued, as sending it again would only be refused again.
    void aRefusedSaveIsShownAndTheTextStays()
    {
        QVERIFY(openScreen());
        const StudentResult r = view()->model()->resultAt(3);
        view()->openResult(r.resultId, r.reference);
        auto *editor = view()->cardsPage()->findChild<CommentsEditor *>();
        editor->teacherEdit()->selectAll();
        QTest::keyClicks(editor->teacherEdit(), u"Kept as typed"_s);
        // Only the next request to this path is refused, and the message it carries is the one the
        // editor has to show.
        QVERIFY(m_env.sandbox.failNext("/result/" + r.resultId + "/primary-details", 1, 422,
                                       {{"message", "Comment rejected"}}));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !editor->messageLabel()->text().isEmpty(); }, 15000));
        QCOMPARE(editor->messageLabel()->text(), u"Comment rejected"_s);
        QCOMPARE(editor->teacherEdit()->toPlainText(), u"Kept as typed"_s);
        // The text differs from what is stored, so the button stays active and the user can
        // correct it and try again.
        QVERIFY(editor->saveButton()->isEnabled());
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    }
};

// Provides main() with an application object and runs the slots above. The moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ResultsOverviewScreenTest)
#include "ResultsOverviewScreenTest.moc"
