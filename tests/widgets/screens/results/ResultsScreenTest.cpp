/*
 * Drives the score-sheet screen through its real widgets against the sandbox service and judges
 * the outcome by the sheet's model, the log of requests and the scores read back from the service.
 * One sign-in and one list of allocations serve the whole run, while init() puts the service,
 * queue, period, column count and drafts back to a known state before each test. A test opens its
 * sheet with openScreen(), which sets the tab before it builds the screen, and then works through
 * sheet(). Offline tests take the service down, save into the queue, bring the service up and
 * replay the queue by hand.
 */
#include "SignedInSandbox.h"

#include "screens/results/ResultsScreen.h"
#include "screens/results/ScoreEditDialog.h"
#include "screens/results/ScoreImportDialog.h"
#include "screens/results/ScoreSheetCard.h"
#include "screens/results/ScoreSheetDrafts.h"
#include "screens/results/ScoreSheetModel.h"
#include "screens/results/ScoreSheetView.h"
#include "screens/results/ScoreTableView.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/ErrorBanner.h"
#include "kit/FileDialogs.h"
#include "kit/OfflineBanner.h"
#include "kit/PageHeader.h"
#include "shell/ConflictView.h"
#include "shell/PendingChangesPanel.h"
#include "kit/Pagination.h"

#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

// The score-sheet mode against the sandbox, signed in as a teacher: typing marks, saving online and
// offline, the mode following the tabs, the refusals and the import.
class ResultsScreenTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;
    // A second sign-in of the same teacher, for reading the service directly. Those checks
    // therefore do not pass through the application's own session or stored answers.
    QString m_teacherToken;
    QJsonArray m_own; // the teacher's allocations
    // Holds the session and term by name, as the score requests send them, and by id, as new
    // allocations need them.
    QJsonObject m_period;
    // The window owns the screen as its child widget, so m_screen dangles once the window is gone.
    // The two must be reset together.
    std::unique_ptr<QWidget> m_window;
    ResultsScreen *m_screen = nullptr;

    // Works only between openScreen() and cleanup(), because m_screen is null outside that time.
    ScoreSheetView *sheet() const { return m_screen->scoreSheet(); }
    // The index is not checked here. The tests use fixed indexes up to 3, which is why
    // initTestCase() insists on four allocations.
    QString allocation(int i) const { return m_own.at(i).toObject().value("_id").toString(); }

    // Asks the service itself and not the application, so it needs the sandbox to be up.
    QJsonObject serviceSheet(const QString &id)
    {
        return m_env.sandbox.get("/result/get-assignment?subjectClass=" + id, m_teacherToken).payload().toObject();
    }

    // A student without a stored score gives an empty object, and a mark read from that is 0.
    // Callers that expect a missing mark therefore compare with value_or(0).
    QJsonObject storedScore(const QString &id, const QString &studentId)
    {
        for (const QJsonValue &v : serviceSheet(id).value("assignments").toArray())
            if (v.toObject().value("studentId").toObject().value("_id").toString() == studentId)
                return v.toObject();
        return {};
    }

    // Any open results tab is closed first, so the new one carries this allocation's id. On a
    // living screen this is also how a test asks for another sheet, and with unsaved marks it
    // brings up the question about dropping them.
    void openSheetTab(const QString &id)
    {
        TabStore *tabs = m_env.tabs.get();
        if (tabs->tab(u"results"_s))
            tabs->closeTab(u"results"_s);
        tabs->openTab(u"results"_s, {u"Sheet"_s, QJsonObject{{"subjectClassId", id}}});
    }

    // The tab comes before the screen, because the screen reads from the active tab which sheet to
    // show. The result is false when the window is not exposed or the sheet does not finish
    // loading in time, so callers wrap it in QVERIFY.
    bool openScreen(const QString &id)
    {
        openSheetTab(id);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_screen = new ResultsScreen(m_env.context(), m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return false;
        // Not loading is not enough by itself, since that is also true before a load has begun.
        // The id ties the wait to the sheet that was asked for.
        return waitUntil([&] { return !sheet()->isLoading() && sheet()->subjectClassId() == id; });
    }

    // Types into one mark cell of the table the way a person does: click it, type, Tab away.
    void typeInto(int row, ScoreSheetModel::Column column, const QString &text)
    {
        ScoreTableView *table = sheet()->table();
        // The row counts within the page shown, not within the whole sheet. The column has to be
        // translated because the view's columns shift with the number of CAs.
        const QModelIndex index = sheet()->model()->index(row, sheet()->model()->viewColumnOf(column));
        table->setCurrentIndex(index);
        table->setFocus();
        table->edit(index);
        QWidget *editor = table->indexWidget(index);
        QVERIFY(editor || QApplication::focusWidget());
        // The keys go to the widget that has the focus, as a person's would. A failed check here
        // marks the test as failed but returns only from this helper, so the caller's next lines
        // still run.
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(line);
        line->selectAll();
        QTest::keyClicks(line, text);
        // Tab ends the edit and hands the text to the model. Without it the mark would still be
        // only in the editor when the caller reads the rows.
        QTest::keyClick(line, Qt::Key_Tab);
    }

    // Whether a label shown in the window holds the text.
    bool visibleText(const QString &text) const
    {
        // isVisibleTo() leaves out labels that are hidden, or inside something hidden, but counts
        // those merely scrolled out of view.
        for (QLabel *label : m_window->findChildren<QLabel *>())
            if (label->isVisibleTo(m_window.get()) && label->text().contains(text))
                return true;
        return false;
    }

    static QAbstractButton *button(QMessageBox *box, const QString &text)
    {
        for (QAbstractButton *b : box->buttons())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    // Returns the signal's first value, whether the save was taken, and puts the second into
    // pending: true when the save waits in the queue instead of having reached the service. False
    // comes from a refused save and also when no signal arrives within 15 seconds; in the latter
    // case pending is left as it was.
    bool saveAndWait(bool *pending = nullptr)
    {
        QSignalSpy spy(sheet(), &ScoreSheetView::saveFinished);
        QTest::mouseClick(sheet()->saveButton(), Qt::LeftButton);
        // The spy is set up before the click, since a save can finish while the click is still
        // being handled. wait() would miss that signal, so an already filled spy counts too.
        if (!spy.wait(15000) && spy.isEmpty())
            return false;
        if (pending)
            *pending = spy.first().at(1).toBool();
        return spy.first().at(0).toBool();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_env.start(SandboxProcess::teacherEmail()));
        m_teacherToken = m_env.sandbox.signIn(SandboxProcess::teacherEmail());
        // The user is there only after start() has signed in, so this line cannot move above it.
        const QString teacherId = m_env.data->sessionStore()->state().user->value("_id").toString();
        // The service groups allocations, each group with its own list of classes. They are
        // flattened in the order received and never sorted, so allocation(i) means the same sheet
        // for the whole run.
        for (const QJsonValue &g : m_env.sandbox.get("/subject-class/get?limit=200&teacher=" + teacherId, m_teacherToken)
                                       .object()
                                       .value("data")
                                       .toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                m_own.append(c);
        // The replay test uses allocation(3), so fewer than four would read past the end. A
        // failure here makes Qt Test skip the tests themselves.
        QVERIFY(m_own.size() >= 4);
        m_period = m_env.sandbox.get("/staff/last-term-session", m_teacherToken).payload().toObject();
    }

    void init()
    {
        // Undoes what an earlier test may have left, even one that stopped halfway: a service
        // taken down or told to fail, and a monitor that is offline.
        m_env.sandbox.up();
        m_env.sandbox.resetControls();
        m_env.monitor.setOnline(true);
        // A save that failed or met a conflict stays in the queue, and would upset the tests that
        // expect exactly one entry.
        m_env.data->mutationQueue()->clearQueue();
        // The closed-portal test switches to the first term. Left so, later saves would be made
        // for that term and refused.
        m_env.data->schoolStore()->setAcademicPeriod(m_period.value("session").toString(),
                                                     m_period.value("term").toString());
        // Two tests lower this to 2. The others type into the third CA or expect its column, so 3
        // is the starting point.
        m_env.data->schoolStore()->setNoOfCa(3);
        // The import test leaves a hook that names a file in a temporary folder, and that folder
        // is deleted when the test ends.
        fileDialogs::setOpenHook({});
        // A sheet closed with unsaved marks keeps them as a draft. Without this, the 4 typed in
        // the refusal test could turn up in the next test that opens the same sheet.
        ScoreSheetDrafts::instance().clear(m_env.data->localStorage());
    }

    void cleanup()
    {
        // The pointer is cleared first because the next line destroys the screen along with its
        // window.
        m_screen = nullptr;
        m_window.reset();
        m_env.settle();
        m_env.sandbox.clearLog();
    }

    void sheetShowsTheServiceRowsAndFollowsTheColumnCount()
    {
        QVERIFY(openScreen(allocation(0)));
        const QJsonObject service = serviceSheet(allocation(0));
        QCOMPARE(m_screen->mode(), ResultsScreen::Mode::ScoreSheet);
        QCOMPARE(sheet()->model()->rows().size(), service.value("students").toArray().size());
        QCOMPARE(sheet()->header()->title(), m_own.at(0).toObject().value("subject").toObject().value("subjectName").toString());
        const QJsonObject cls = m_own.at(0).toObject().value("class").toObject();
        QCOMPARE(sheet()->header()->subtitle(), cls.value("code").toString() + ' ' + cls.value("subclass").toString());
        // A page holds 12 cards, so a class of 30 shows 12 and a class of 8 shows 8.
        QCOMPARE(sheet()->cards().size(), std::min<int>(12, int(sheet()->model()->rows().size())));

        sheet()->setView(ScoreSheetView::View::Table);
        // With three CAs there are nine columns, and the one at index 4 is CA 3. With two CAs that
        // column goes, everything after it moves one to the left, and index 4 becomes Total CA.
        QCOMPARE(sheet()->model()->columnCount(), 9);
        QCOMPARE(sheet()->model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), u"CA 3 (20)"_s);
        m_env.data->schoolStore()->setNoOfCa(2);
        QCOMPARE(sheet()->model()->columnCount(), 8);
        QCOMPARE(sheet()->model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), u"Total CA"_s);
        sheet()->setView(ScoreSheetView::View::Cards);
        QVERIFY(!sheet()->cards().first()->findChild<QLabel *>()->text().isEmpty());

        // Search narrows the rows and returns to page 1; the statistics stay those of the whole sheet.
        const QString average = sheet()->averageText();
        // The third row is searched for and not the first, so the first row shown must really
        // change for the check to pass.
        const ScoreSheetRow third = sheet()->model()->rows().at(2);
        // The number is typed in lower case, so a search that minded case would miss a
        // registration number containing capitals.
        QTest::keyClicks(sheet()->searchField(), third.regNumber.toLower());
        QCOMPARE(sheet()->model()->matchingCount(), 1);
        QCOMPARE(sheet()->model()->pageRows().first().studentId, third.studentId);
        QCOMPARE(sheet()->averageText(), average);
    }

    void typedMarksAreSavedOnline()
    {
        QVERIFY(openScreen(allocation(0)));
        sheet()->setView(ScoreSheetView::View::Table);
        // A copy from before the typing. It is used later only for the student's id and
        // registration number, which the typing does not change.
        const ScoreSheetRow first = sheet()->model()->rows().at(0);
        typeInto(0, ScoreSheetModel::Ca1, u"17.5"_s);
        typeInto(0, ScoreSheetModel::Ca2, u"18"_s);
        typeInto(0, ScoreSheetModel::Ca3, u"19"_s);
        typeInto(0, ScoreSheetModel::Exam, u"55"_s);
        QCOMPARE(sheet()->model()->rows().at(0).ca1, 17.5);
        QCOMPARE(sheet()->model()->rows().at(0).exam, 55.0);
        const int totalColumn = sheet()->model()->viewColumnOf(ScoreSheetModel::Total);
        // 17.5 + 18 + 19 + 55 = 109.5. The total is the plain sum of the four marks and is not cut
        // off at 100.
        QCOMPARE(sheet()->model()->index(0, totalColumn).data().toString(), u"109.5"_s);
        // The grade is the column right after the total, so it moves with it when the number of
        // CAs changes.
        QCOMPARE(sheet()->model()->index(0, totalColumn + 1).data().toString(), u"Grade A"_s);
        QVERIFY(sheet()->hasUnsavedChanges());
        // Statistics follow the typing.
        QCOMPARE(sheet()->highestText(), u"109.5%"_s);

        m_env.sandbox.clearLog();
        // Starts as true so that the check below passes only if the save itself reported that
        // nothing is waiting.
        bool pending = true;
        QVERIFY(saveAndWait(&pending));
        QVERIFY(!pending);
        QCOMPARE(sheet()->saveButton()->text(), u"Saved!"_s);
        QVERIFY(!sheet()->hasUnsavedChanges());
        const QJsonArray posts = m_env.requests(u"POST"_s, u"/result/add-assignment/"_s + allocation(0));
        QCOMPARE(posts.size(), 1);
        const QJsonArray sent = posts.first().toObject().value("body").toObject().value("assignments").toArray();
        // One changed row still sends the whole sheet, an entry for each student. The replay test
        // further down depends on this when the teacher sends the whole sheet over a newer one.
        QCOMPARE(sent.size(), sheet()->model()->rows().size());
        QCOMPARE(sent.first().toObject().value("registrationNumber").toString(), first.regNumber);
        QCOMPARE(sent.first().toObject().value("term").toString(), m_period.value("term").toString());
        // The third CA is part of the request because init() set three CAs.
        QVERIFY(sent.first().toObject().contains("thirdCA"));
        const QJsonObject stored = storedScore(allocation(0), first.studentId);
        QCOMPARE(stored.value("firstCA").toDouble(), 17.5);
        QCOMPARE(stored.value("secondCA").toDouble(), 18.0);
        QCOMPARE(stored.value("thirdCA").toDouble(), 19.0);
        QCOMPARE(stored.value("exam").toDouble(), 55.0);
    }

    // The page-size choice names the number of rows shown; a save made at the foot of a long sheet
    // shows its outcome there, although the save button has scrolled out of sight.
    void pagerAgreesAndTheSaveOutcomeStaysInView()
    {
        // Which allocation has the most students is up to the sandbox's data, so it is searched
        // for. More than 12 are needed, or the table would have no second page.
        QString longest;
        qsizetype most = 0;
        for (int i = 0; i < m_own.size(); ++i)
            if (const qsizetype n = serviceSheet(allocation(i)).value("students").toArray().size(); n > most) {
                most = n;
                longest = allocation(i);
            }
        QVERIFY2(most > 12, "a sheet of more than one page is needed");
        QVERIFY(openScreen(longest));
        sheet()->setView(ScoreSheetView::View::Table);
        const int all = int(sheet()->model()->rows().size());
        auto *sizes = sheet()->pagination()->findChild<QComboBox *>();
        QVERIFY(sizes && sizes->isVisibleTo(sheet()));
        // rowCount() is the number of rows on the current page, while rows() holds the whole
        // sheet. The choice shown must agree with the first of these.
        QCOMPARE(sizes->currentText().toInt(), sheet()->model()->rowCount());
        QCOMPARE(sheet()->model()->rowCount(), 12);

        // Every row on one page, chosen from the keyboard.
        sizes->setFocus();
        // End jumps to the last choice, 100. All rows fit on one page then only if the sheet has
        // no more than 100 students.
        QTest::keyClick(sizes, Qt::Key_End);
        QCOMPARE(sizes->currentText(), u"100"_s);
        QCOMPARE(sheet()->model()->rowCount(), all);

        auto *page = sheet()->findChild<QScrollArea *>();
        QVERIFY(page);
        // The page is laid out again for the longer table before it is scrolled to its foot.
        QTRY_COMPARE(sheet()->table()->parentWidget()->height(), sheet()->table()->height());
        QTRY_VERIFY(page->verticalScrollBar()->maximum() > 0);
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        // With all rows on one page, the last row of the sheet is also the last row of the view.
        // On a page of 12 this index would not exist.
        typeInto(all - 1, ScoreSheetModel::Exam, u"33"_s);
        // The rest of the test means something only if the button is really out of sight, so that
        // is made certain first.
        QTRY_VERIFY(sheet()->saveButton()->visibleRegion().isEmpty());

        QSignalSpy finished(sheet(), &ScoreSheetView::saveFinished);
        // Saves with Ctrl+S from wherever Tab left the focus. saveAndWait() is not used because it
        // clicks the button that has been scrolled away.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(finished.wait(15000));
        QVERIFY(finished.first().at(0).toBool());
        QCOMPARE(sheet()->outcomeText(), ScoreSheetView::kSaved);
        QFrame *bar = sheet()->outcomeBar();
        // The bar's place is turned into window coordinates and must lie wholly inside the window.
        // That alone would hold for a hidden bar as well, so its visible region is checked too.
        const QRect shown(bar->mapTo(m_window.get(), QPoint(0, 0)), bar->size());
        QVERIFY(m_window->rect().contains(shown));
        QVERIFY(!bar->visibleRegion().isEmpty());
        QVERIFY(sheet()->saveButton()->visibleRegion().isEmpty());
        QCOMPARE(storedScore(longest, sheet()->model()->rows().last().studentId).value("exam").toDouble(), 33.0);

        // The next mark typed takes the word away: it is not saved yet.
        typeInto(all - 1, ScoreSheetModel::Exam, u"34"_s);
        QCOMPARE(sheet()->outcomeText(), QString());
    }

    void outOfRangeMarksAreFlaggedAndNotSaved()
    {
        QVERIFY(openScreen(allocation(0)));
        sheet()->setView(ScoreSheetView::View::Table);
        typeInto(1, ScoreSheetModel::Exam, u"75"_s);
        const int examColumn = sheet()->model()->viewColumnOf(ScoreSheetModel::Exam);
        QVERIFY(sheet()->model()->index(1, examColumn).data(ScoreSheetModel::OutOfRangeRole).toBool());
        QCOMPARE(sheet()->model()->rows().at(1).exam, 75.0); // kept as typed
        // The log is emptied so that finding no POST proves the sheet was refused before anything
        // was sent.
        m_env.sandbox.clearLog();
        QVERIFY(!saveAndWait());
        QVERIFY(sheet()->errorBanner()->message().contains(u"outside its column's limit"_s));
        QVERIFY(m_env.requests(u"POST"_s, u"/result/add-assignment/"_s + allocation(0)).isEmpty());
        // Letters are no mark: the cell does not take them, and the refused mark stays flagged.
        typeInto(1, ScoreSheetModel::Exam, u"abc"_s);
        QCOMPARE(sheet()->model()->rows().at(1).exam, 75.0);
        QCOMPARE(sheet()->model()->outOfRangeCount(), 1);
        // Delete on the cell clears it: blank, not 0, and nothing is refused any more.
        ScoreTableView *table = sheet()->table();
        table->setCurrentIndex(sheet()->model()->index(1, examColumn));
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Delete);
        // No mark is nullopt, which is different from a mark of 0. The comparison would fail if
        // Delete had written a zero.
        QCOMPARE(sheet()->model()->rows().at(1).exam, std::nullopt);
        QCOMPARE(sheet()->model()->outOfRangeCount(), 0);
    }

    void editDialogRefusesOtherValues()
    {
        QVERIFY(openScreen(allocation(1)));
        ScoreSheetCard *card = sheet()->cards().first();
        // A copy of the whole row. Comparing all of it after the refusal shows that the dialog
        // wrote none of its fields, not just that CA 1 was kept.
        const ScoreSheetRow before = sheet()->model()->rows().first();
        QTest::mouseClick(card->editButton(), Qt::LeftButton);
        ScoreEditDialog *d = sheet()->editDialog();
        QVERIFY(d->isOpen());
        QCOMPARE(d->subtitle(), u"Reg No: "_s + before.regNumber);
        QLineEdit *ca1 = d->field(ScoreField::Ca1);
        ca1->clear();
        // The limit is 20, so 20.5 is too high by the half mark that the fields allow.
        QTest::keyClicks(ca1, u"20.5"_s);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(d->isOpen());
        QVERIFY(d->error().contains(u"CA 1"_s));
        QCOMPARE(sheet()->model()->rows().first(), before);

        for (const auto &[field, text] : {std::pair{ScoreField::Ca1, u"19.5"_s}, std::pair{ScoreField::Ca2, u"20"_s},
                                          std::pair{ScoreField::Ca3, u"10"_s}, std::pair{ScoreField::Exam, u"0.5"_s}}) {
            d->field(field)->clear();
            QTest::keyClicks(d->field(field), text);
        }
        // 19.5 + 20 + 10 + 0.5 = 50.0. The dialog works out total and grade from its fields before
        // anything is submitted.
        QCOMPARE(d->calculatedTotal(), u"50.0 / 100"_s);
        QCOMPARE(d->projectedGrade(), u"Grade C (C)"_s);
        // The dialog insists on a mark in the exam field, whereas a cell in the table may be
        // cleared to blank.
        d->field(ScoreField::Exam)->clear();
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(d->error().contains(u"required"_s));
        QTest::keyClicks(d->field(ScoreField::Exam), u"0.5"_s);
        // Return in a field submits just as the button does. The marks then go into the sheet's
        // model only, so the sheet still counts as unsaved below.
        QTest::keyClick(d->field(ScoreField::Exam), Qt::Key_Return);
        QVERIFY(!d->isOpen());
        const ScoreSheetRow after = sheet()->model()->rows().first();
        QCOMPARE(after.ca1, 19.5);
        QCOMPARE(after.ca3, 10.0);
        QCOMPARE(after.exam, 0.5);
        // The card is fetched again, since the pointer from the start need not outlive a change to
        // the row.
        QCOMPARE(sheet()->cards().first()->totalText(), u"Total: 50.0 / 100"_s);
        QCOMPARE(sheet()->cards().first()->gradeText(), u"Grade C"_s);
        QVERIFY(sheet()->hasUnsavedChanges());
    }

    void modeFollowsTheTabsAndAsksBeforeDroppingMarks()
    {
        QVERIFY(openScreen(allocation(0)));
        m_env.data->schoolStore()->setNoOfCa(2);
        TabStore *tabs = m_env.tabs.get();
        // The overview tab shows the overview; the sheet keeps its state behind it.
        sheet()->setView(ScoreSheetView::View::Table);
        typeInto(0, ScoreSheetModel::Ca1, u"3"_s);
        // A tab that names no score sheet turns the screen to the overview. The typed 3 must still
        // be there when the results tab is active again.
        tabs->openTab(u"assessment"_s);
        QCOMPARE(m_screen->mode(), ResultsScreen::Mode::Overview);
        tabs->setActiveTab(u"results"_s);
        QCOMPARE(m_screen->mode(), ResultsScreen::Mode::ScoreSheet);
        QCOMPARE(sheet()->model()->rows().at(0).ca1, 3.0);

        // Another sheet over unsaved marks: asked first; staying keeps the marks.
        openSheetTab(allocation(1));
        QMessageBox *question = m_screen->pendingQuestion();
        QVERIFY(question && question->isVisible());
        QCOMPARE(sheet()->subjectClassId(), allocation(0));
        QTest::mouseClick(button(question, u"Stay on This Sheet"_s), Qt::LeftButton);
        QCOMPARE(sheet()->subjectClassId(), allocation(0));
        QCOMPARE(sheet()->model()->rows().at(0).ca1, 3.0);

        // Staying settled only that one request, so asking for the other sheet again must bring
        // the question back.
        openSheetTab(allocation(1));
        question = m_screen->pendingQuestion();
        QVERIFY(question);
        QTest::mouseClick(button(question, u"Discard and Open"_s), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !sheet()->isLoading() && sheet()->subjectClassId() == allocation(1); }));
        QCOMPARE(sheet()->header()->title(),
                 m_own.at(1).toObject().value("subject").toObject().value("subjectName").toString());
        QVERIFY(!sheet()->hasUnsavedChanges());

        // Without edits another sheet opens at once.
        openSheetTab(allocation(2));
        // The question depends on unsaved marks. Those of the first sheet were discarded, so
        // nothing is asked this time.
        QVERIFY(!m_screen->pendingQuestion());
        QVERIFY(waitUntil([&] { return !sheet()->isLoading() && sheet()->subjectClassId() == allocation(2); }));
    }

    // Leaving a sheet with unsaved marks (its tab closed, another screen opened) keeps them for this
    // user until the sheet is opened again, and the sheet says so.
    void unsavedMarksComeBackWhenTheSheetIsOpenedAgain()
    {
        QVERIFY(openScreen(allocation(2)));
        sheet()->setView(ScoreSheetView::View::Table);
        typeInto(0, ScoreSheetModel::Ca1, u"7.5"_s);
        const ScoreSheetRow typed = sheet()->model()->rows().at(0);
        // Destroying the screen without saving stands for leaving it. The marks can come back only
        // from the draft kept outside the screen.
        m_screen = nullptr;
        m_window.reset();
        QVERIFY(openScreen(allocation(2)));
        // The whole row is compared, so the marks that were not touched must come back as well as
        // the 7.5.
        QCOMPARE(sheet()->model()->rows().at(0), typed);
        QVERIFY(sheet()->hasUnsavedChanges());
        QCOMPARE(sheet()->noticeText(), ScoreSheetView::kDraftRestored);
        // Saved, nothing is kept any more.
        QVERIFY(saveAndWait());
        m_screen = nullptr;
        m_window.reset();
        QVERIFY(openScreen(allocation(2)));
        // The mark is still 7.5 but without the notice and without unsaved changes, which tells a
        // stored score from a restored draft.
        QVERIFY(!sheet()->hasUnsavedChanges());
        QCOMPARE(sheet()->noticeText(), QString());
        QCOMPARE(sheet()->model()->rows().at(0).ca1, 7.5); // from the service now
    }

    void queuedSaveIsSentOnceAfterReconnecting()
    {
        QVERIFY(openScreen(allocation(1)));
        const ScoreSheetRow row = sheet()->model()->rows().at(3);
        sheet()->setView(ScoreSheetView::View::Table);
        typeInto(3, ScoreSheetModel::Exam, u"41.5"_s);
        // The service goes down after the sheet has loaded, so only the save is affected. It then
        // counts as taken, with pending set, and waits in the queue.
        QVERIFY(m_env.sandbox.down());
        bool pending = false;
        QVERIFY(saveAndWait(&pending));
        QVERIFY(pending);
        QCOMPARE(sheet()->saveButton()->text(), u"Saved on this computer"_s);
        QCOMPARE(sheet()->outcomeText(), ScoreSheetView::kSavedOnThisComputer);
        QVERIFY(sheet()->outcomeText().startsWith(u"Saved on this computer."_s));
        const QList<QueuedMutation> &queue = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue.first().descriptor.feature, u"results"_s);
        QCOMPARE(queue.first().descriptor.operation, u"UPDATE"_s);
        QCOMPARE(queue.first().descriptor.path, u"/result/add-assignment/"_s + allocation(1));
        // The queued entry is tied to the allocation it belongs to, which tells queued saves of
        // different sheets apart.
        QCOMPARE(*queue.first().descriptor.entityId, allocation(1));

        QVERIFY(m_env.sandbox.up());
        m_env.sandbox.clearLog();
        // The replay is run here and waited for, so the test does not depend on when the
        // application would notice the connection. The log was cleared just before, so a single
        // POST means the sheet was sent once.
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QCOMPARE(m_env.requests(u"POST"_s, u"/result/add-assignment/"_s + allocation(1)).size(), 1);
        QCOMPARE(storedScore(allocation(1), row.studentId).value("exam").toDouble(), 41.5);
    }

    // Offline, a teacher enters exam marks for two students; meanwhile the examination office
    // saves the same sheet online, one of those two students and a third among them. The replay
    // does not send the teacher's sheet: the panel shows the students that differ, and each
    // choice gives the sheet it promises.
    void replayNeverOverwritesASheetSavedMeanwhile_data()
    {
        // Qt Test runs the test once for each row below. Every run takes its own three students,
        // at 0, 3 and 6, so marks stored by one choice do not get in the way of the next.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("first"); // the first of the three students of this row
        QTest::newRow("send mine") << "mine" << 0;
        QTest::newRow("keep theirs") << "theirs" << 3;
        QTest::newRow("merge") << "merge" << 6;
    }
    void replayNeverOverwritesASheetSavedMeanwhile()
    {
        QFETCH(QString, choice);
        QFETCH(int, first);
        const QString id = allocation(3);
        MutationQueue *queue = m_env.data->mutationQueue();
        QVERIFY(openScreen(id));
        // The last row uses students 6, 7 and 8, so the sheet needs at least nine.
        QVERIFY(sheet()->model()->rows().size() > first + 2);
        // A copy from before the typing: these are the marks both sides started from, and the
        // expected results are worked out from them.
        const QList<ScoreSheetRow> loaded = sheet()->model()->rows();
        const ScoreSheetRow a = loaded.at(first), b = loaded.at(first + 1), c = loaded.at(first + 2);
        sheet()->setView(ScoreSheetView::View::Table);
        // Each value must differ from the loaded one, or there would be no change to detect. If
        // a's exam is already 41, 42 is typed. The office's 50 or 51 can never equal the teacher's
        // 41 or 42, so a is always a real conflict.
        const double mineA = a.exam == 41 ? 42 : 41, mineB = b.exam == 30 ? 31 : 30;
        typeInto(first, ScoreSheetModel::Exam, QString::number(mineA));
        typeInto(first + 1, ScoreSheetModel::Exam, QString::number(mineB));
        QVERIFY(m_env.sandbox.down());
        bool pending = false;
        QVERIFY(saveAndWait(&pending));
        QVERIFY(pending);

        QVERIFY(m_env.sandbox.up());
        const double theirsA = a.exam == 50 ? 51 : 50, theirsC = c.exam == 33 ? 34 : 33;
        // Another user saves straight to the service while the teacher's sheet waits in the queue.
        // Only exam marks of a and c are sent, so b is changed by the teacher alone and c by the
        // office alone.
        const QString office = m_env.sandbox.signIn(SandboxProcess::examOfficerEmail());
        QJsonArray changes;
        for (const auto &[regNo, exam] : {std::pair{a.regNumber, theirsA}, std::pair{c.regNumber, theirsC}})
            changes.append(QJsonObject{{"registrationNumber", regNo},
                                       {"term", m_period.value("term")},
                                       {"session", m_period.value("session")},
                                       {"exam", exam}});
        QCOMPARE(
            m_env.sandbox.call("POST", "/result/add-assignment/" + id, QJsonObject{{"assignments", changes}}, office)
                .status,
            200);

        // Cleared after the office's own POST, which went to the same path and would otherwise be
        // counted as the teacher's.
        m_env.sandbox.clearLog();
        // The replay finds that the stored sheet is no longer the one the teacher started from. It
        // holds the entry back as a conflict and sends nothing.
        QCoro::waitFor(queue->processQueue());
        QVERIFY(m_env.requests(u"POST"_s, u"/result/add-assignment/"_s + id).isEmpty());
        QCOMPARE(queue->mutations().size(), 1);
        QCOMPARE(queue->mutations().first().status, MutationQueue::kConflict);

        PendingChangesPanel panel(queue, m_env.data->schoolStore(), m_env.shellSync.get(), nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *view = panel.rows().first()->findChild<ConflictView *>();
        QVERIFY(view);
        // Only the three students whose marks differ are listed. Those that neither side changed
        // are left out.
        QCOMPARE(view->shownRows(), (QStringList{a.regNumber, b.regNumber, c.regNumber}));
        // The panel shows a score nobody entered as a dash, the third CA only where there is one.
        const auto scores = [](std::optional<double> ca1, std::optional<double> ca2, std::optional<double> ca3,
                               double exam) {
            // With CA marks 12, none and 15 and an exam of 41, the text is "12 · — · 15 · 41". A
            // missing third CA gives no dash but is left out altogether.
            const auto text = [](std::optional<double> v) { return v ? QString::number(*v) : u"—"_s; };
            QStringList parts{text(ca1), text(ca2)};
            if (ca3)
                parts.append(text(ca3));
            parts.append(QString::number(exam));
            return parts.join(u" · "_s);
        };
        // The texts are the name, then the teacher's marks, then the service's. Only the exam
        // differs, because nobody touched the CAs.
        QCOMPARE(view->rowTexts(a.regNumber),
                 (QStringList{a.name, scores(a.ca1, a.ca2, a.ca3, mineA), scores(a.ca1, a.ca2, a.ca3, theirsA)}));
        QVERIFY(view->askBox(a.regNumber));  // both changed
        QVERIFY(!view->askBox(b.regNumber)); // only mine changed
        QVERIFY(!view->askBox(c.regNumber)); // only theirs changed

        // The starting values describe keeping the service's sheet: a and c as the office saved
        // them, b as it was loaded. A blank exam for b reads as 0 through storedScore().
        double expectA = theirsA, expectB = b.exam.value_or(0), expectC = theirsC;
        // Sending the teacher's sheet also sends c's mark as loaded. If that was 28 and the office
        // saved 33, the service ends with 28.
        if (choice == "mine") {
            QTest::mouseClick(view->sendMineButton(), Qt::LeftButton);
            expectA = mineA;
            expectB = mineB;
            // The whole sheet as this computer had it; an exam mark nobody gave is not sent.
            expectC = c.exam.value_or(theirsC);
        } else if (choice == "theirs") {
            QTest::mouseClick(view->keepTheirsButton(), Qt::LeftButton);
        } else {
            // For the student both sides changed, the merge needs a choice. Taking the service's
            // value leaves expectA at theirsA, while b keeps the teacher's mark and c the office's
            // without being asked about.
            QComboBox *box = view->askBox(a.regNumber);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Down);
            QTest::keyClick(box, Qt::Key_Down);
            QCOMPARE(box->currentText(), u"Service"_s);
            QTest::mouseClick(view->mergeButton(), Qt::LeftButton);
            expectB = mineB;
        }
        QVERIFY(waitUntil([&] { return queue->mutations().isEmpty() && !queue->isSyncing(); }, 15000));
        // Keeping the service's sheet only drops the queued entry. The other two choices each send
        // one request.
        QCOMPARE(m_env.requests(u"POST"_s, u"/result/add-assignment/"_s + id).size(), choice == "theirs" ? 0 : 1);
        QCOMPARE(storedScore(id, a.studentId).value("exam").toDouble(), expectA);
        QCOMPARE(storedScore(id, b.studentId).value("exam").toDouble(), expectB);
        QCOMPARE(storedScore(id, c.studentId).value("exam").toDouble(), expectC);
        // None of the choices may disturb a mark that neither side changed.
        QCOMPARE(storedScore(id, a.studentId).value("firstCA").toDouble(), a.ca1.value_or(0));
    }

    void replayRefusedByAClosedPortalFails()
    {
        QVERIFY(openScreen(allocation(2)));
        // The first term's portal is closed on the service.
        m_env.data->schoolStore()->setAcademicPeriod(m_period.value("session").toString(), u"First Term"_s);
        QVERIFY(m_env.sandbox.down());
        bool pending = false;
        // Offline nobody can say that the portal is closed, so the save is accepted here and
        // refused only at the replay.
        QVERIFY(saveAndWait(&pending));
        QVERIFY(pending);
        QVERIFY(m_env.sandbox.up());
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        const QList<QueuedMutation> &queue = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queue.size(), 1);
        // A refused entry stays in the queue with the service's reason instead of vanishing, so
        // the user can still find out what was not stored.
        QCOMPARE(queue.first().status, MutationQueue::kFailed);
        QVERIFY2(queue.first().errorMessage->contains(u"portal"_s), qPrintable(*queue.first().errorMessage));
    }

    void serviceRefusalIsShownAndTheMarksStay()
    {
        QVERIFY(openScreen(allocation(0)));
        sheet()->setView(ScoreSheetView::View::Table);
        typeInto(2, ScoreSheetModel::Ca2, u"4"_s);
        // Makes just the next request to this path answer 403. The service stays reachable, so
        // this tests a refusal and not a lost connection.
        QVERIFY(m_env.sandbox.failNext(u"/result/add-assignment/"_s + allocation(0), 1, 403,
                                       QJsonObject{{"message", "The result portal is closed"}}));
        QVERIFY(!saveAndWait());
        QCOMPARE(sheet()->errorBanner()->message(), u"The result portal is closed"_s);
        QCOMPARE(sheet()->outcomeText(), u"Not saved. The result portal is closed"_s);
        QCOMPARE(sheet()->model()->rows().at(2).ca2, 4.0);
        QVERIFY(sheet()->hasUnsavedChanges());
        // Only a save that could not reach the service is queued. One that was refused is not, as
        // sending it again unchanged would not help.
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QCOMPARE(sheet()->saveButton()->text(), u"Save Sheet"_s);
    }

    // A class arm with nobody enrolled, loaded from the service, says so.
    void anEmptyClassSaysSo()
    {
        const QString director = m_env.sandbox.signIn(SandboxProcess::directorEmail());
        const QJsonObject own = m_own.at(0).toObject();
        const QString classId = own["class"]["_id"].toString();
        // The allocation names its class but not the section, which a new arm needs. The section
        // is therefore found by looking for the one that lists this class.
        QString sectionId;
        for (const QJsonValue &g : m_env.sandbox.get("/class?limit=200", director).object().value("data").toArray())
            for (const QJsonValue &c : g["classes"].toArray())
                if (c["_id"].toString() == classId)
                    sectionId = g["_id"].toString();
        QVERIFY(!sectionId.isEmpty());
        const auto arm = m_env.sandbox.call(
            "POST", "/class",
            QJsonObject{{"sectionId", sectionId}, {"code", own["class"]["code"]}, {"subclass", "Empty"}}, director);
        QVERIFY2(arm.status == 201 || arm.status == 200, arm.body.constData());
        const QString armId = arm.payload()["_id"].toString();
        QVERIFY(!armId.isEmpty());
        // The new arm is given to the signed-in teacher for the current session and term, so the
        // sheet can be opened like the teacher's others.
        const auto allocated = m_env.sandbox.call("POST", "/subject-class/create",
                                                  QJsonObject{{"classCode", own["class"]["code"]},
                                                              {"classId", armId},
                                                              {"subjectName", own["subject"]["subjectName"]},
                                                              {"teacherEmail", SandboxProcess::teacherEmail()},
                                                              {"session", m_period["sessionId"]},
                                                              {"term", m_period["termId"]}},
                                                  director);
        QVERIFY2(allocated.status == 201, allocated.body.constData());
        QString allocationId;
        // The arm was made a moment ago and has a single allocation, so its id is enough to find
        // the right one.
        for (const QJsonValue &g :
             m_env.sandbox.get("/subject-class/get?limit=200", director).object().value("data").toArray())
            for (const QJsonValue &c : g["classes"].toArray())
                if (c["class"]["_id"].toString() == armId)
                    allocationId = c["_id"].toString();
        QVERIFY(!allocationId.isEmpty());

        QVERIFY(openScreen(allocationId));
        // A class with no students is a normal answer. It brings a plain notice, not the error
        // banner.
        QVERIFY(sheet()->errorBanner()->message().isEmpty());
        QVERIFY(sheet()->model()->rows().isEmpty());
        QVERIFY(visibleText(u"No students enrolled in this class yet."_s));
    }

    // Offline, another sheet's cached answer is never shown (nor saved) as this one.
    void anotherSheetsCachedAnswerIsRefused()
    {
        // Opened while the service is up, so that this sheet's answer is kept for the second half
        // of the test.
        QVERIFY(openScreen(allocation(0)));
        const qsizetype rows = sheet()->model()->rows().size();
        QVERIFY(m_env.sandbox.down());
        // The message below appears only for a sheet that has not been kept on this computer, so
        // this allocation must be one that was not loaded before.
        const QString never = m_own.last().toObject().value("_id").toString();
        openSheetTab(never);
        QVERIFY(waitUntil([&] { return !sheet()->isLoading() && sheet()->subjectClassId() == never; }));
        // Nothing else on this computer to build it from (no saved allocations or student list): it
        // says what is missing.
        QCOMPARE(sheet()->errorBanner()->message(),
                 u"This score sheet cannot be built offline: neither its subject allocation nor a student list is "
                 "saved on this computer. Connect to the school service once to keep it."_s);
        // Only the true message: nothing says the class has no students.
        QVERIFY(!visibleText(u"No students enrolled"_s));
        QVERIFY(sheet()->model()->rows().isEmpty());
        // With no rows loaded a save could only send an empty sheet, so the button must be off.
        QVERIFY(!sheet()->saveButton()->isEnabled());
        QCOMPARE(sheet()->averageText(), u"0"_s);

        // The sheet opened before is on this computer.
        openSheetTab(allocation(0));
        QVERIFY(waitUntil([&] { return !sheet()->isLoading() && sheet()->subjectClassId() == allocation(0); }));
        // The kept sheet comes back complete and can be saved, with the offline banner as the sign
        // that it was not just fetched.
        QCOMPARE(sheet()->model()->rows().size(), rows);
        QVERIFY(sheet()->offlineBanner()->isVisibleTo(sheet()));
        QVERIFY(sheet()->saveButton()->isEnabled());
    }

    // A subject name written as markup is shown as it is written.
    void namesFromTheServiceAreShownAsPlainText()
    {
        const QString admin = m_env.sandbox.signIn(SandboxProcess::adminOfficerEmail());
        const QString name = u"<b>Bold</b> Studies"_s;
        QCOMPARE(m_env.sandbox.call("POST", u"/subject"_s, QJsonObject{{"subjectName", name}, {"section", "Primary"}}, admin)
                     .status,
                 201);
        QString armId;
        for (const QJsonValue &g : m_env.sandbox.get(u"/class?limit=200"_s, admin).object().value("data").toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                if (c.toObject().value("code") == u"Primary 4"_s)
                    armId = c.toObject().value("_id").toString();
        const auto created = m_env.sandbox.call("POST", u"/subject-class/create"_s,
                                                QJsonObject{{"classCode", "Primary 4"},
                                                            {"classId", armId},
                                                            {"subjectName", name},
                                                            {"teacherEmail", SandboxProcess::teacherEmail()},
                                                            {"session", m_period.value("sessionId")},
                                                            {"term", m_period.value("termId")}},
                                                admin);
        QCOMPARE(created.status, 201);
        const QString id = created.payload().toObject().value("_id").toString();
        QVERIFY(openScreen(id));
        int shown = 0;
        for (QLabel *label : m_window->findChildren<QLabel *>()) {
            // text() returns the raw string however it is drawn, so comparing texts would not
            // notice markup. A QLabel guesses the format by default and would show this name in
            // bold, hence the check for PlainText.
            if (label->text().contains(u"<b>"_s) && label->isVisibleTo(m_window.get())) {
                ++shown;
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        // Without this the loop would pass even if no label showed the name at all.
        QVERIFY(shown >= 1); // the sheet's heading
        QCOMPARE(sheet()->header()->title(), name);
    }

    void importFillsMatchedRowsAndListsTheRest()
    {
        QVERIFY(openScreen(allocation(0)));
        const QList<ScoreSheetRow> rows = sheet()->model()->rows();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"marks.xlsx"_s);
        // Each row is one case: all marks given, a missing exam, cells that hold words, and two
        // registration numbers that belong to nobody. One of those is a number cell, which must be
        // read as the text 20250001.
        const WorkbookRows file{
            {{"Reg No", rows.at(0).regNumber}, {"1st CA Test", 11}, {"2nd CA Test", 12}, {"3rd CA Test", 13}, {"Exam", 50}},
            // Empty exam cell: the stored exam stays.
            {{"Reg No", rows.at(1).regNumber}, {"1st CA Test", 9}},
            // A student away for the exam: "ABS" is no mark, the stored one stays and the cell is listed.
            {{"Reg No", rows.at(2).regNumber}, {"2nd CA Test", 14}, {"Exam", "ABS"}, {"3rd CA Test", "n/a"}},
            {{"Reg No", 20250001}, {"Exam", 40}},
            {{"Reg No", "NOBODY/1"}, {"Exam", 40}},
        };
        // writeWorkbook() returns an error text, so an empty string means that the file was
        // written.
        QCOMPARE(writeWorkbook(file, u"Score Sheet"_s, path), QString());
        // Stands in for the system's file dialog, which a test cannot operate. The path is
        // captured by copy because the hook stays set after this block is done.
        fileDialogs::setOpenHook([path](const fileDialogs::Request &) { return path; });
        QTest::mouseClick(sheet()->importButton(), Qt::LeftButton);
        QVERIFY(sheet()->importDialog()->isOpen());
        QVERIFY(sheet()->importDialog()->helpText().contains(u"3rd CA Test"_s));
        QSignalSpy applied(sheet(), &ScoreSheetView::importApplied);
        QTest::mouseClick(sheet()->importDialog()->browseArea(), Qt::LeftButton);
        QVERIFY(applied.wait(10000));
        QVERIFY(!sheet()->importDialog()->isOpen());
        const QList<ScoreSheetRow> after = sheet()->model()->rows();
        QCOMPARE(after.at(0).ca3, 13.0);
        QCOMPARE(after.at(0).exam, 50.0);
        QCOMPARE(after.at(1).ca1, 9.0);
        QCOMPARE(after.at(1).exam, rows.at(1).exam);
        QCOMPARE(after.at(2).ca2, 14.0);
        QCOMPARE(after.at(2).exam, rows.at(2).exam);
        QCOMPARE(after.at(2).ca3, rows.at(2).ca3);
        // Students that the file does not mention keep all their marks.
        QCOMPARE(after.mid(3), rows.mid(3));
        QVERIFY2(sheet()->noticeText().contains(u"2 rows matched no student: 20250001, NOBODY/1"_s),
                 qPrintable(sheet()->noticeText()));
        // Rows are counted as the spreadsheet shows them. The headings are row 1, so the third
        // student is in row 4.
        QVERIFY2(sheet()->noticeText().contains(
                     u"2 cells held no mark and kept the stored ones: row 4, 3rd CA Test: \"n/a\"; row 4, Exam: \"ABS\""_s),
                 qPrintable(sheet()->noticeText()));
        QVERIFY(sheet()->hasUnsavedChanges());

        // The same file dropped on the area is read too; anything but one spreadsheet is not taken.
        sheet()->openImport();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QVERIFY(!ScoreImportDialog::droppedWorkbook(nullptr).size());
        QMimeData text;
        text.setUrls({QUrl::fromLocalFile(dir.filePath(u"notes.txt"_s))});
        QVERIFY(ScoreImportDialog::droppedWorkbook(&text).isEmpty());
        QWidget *area = sheet()->importDialog()->browseArea();
        // The events are sent by hand, without a real drag. The enter event must be accepted,
        // because Qt delivers a drop only to a widget that has accepted the drag.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        applied.clear();
        QApplication::sendEvent(area, &drop);
        QVERIFY(applied.wait(10000));
        QVERIFY(!sheet()->importDialog()->isOpen());

        // An unreadable file leaves the sheet as it is and says so.
        QFile junk(dir.filePath(u"junk.xlsx"_s));
        // The name ends in .xlsx, so the file is taken as a workbook and fails only when it is
        // parsed. It is closed before the import so that its content is on disk.
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a workbook");
        junk.close();
        fileDialogs::setOpenHook([p = junk.fileName()](const fileDialogs::Request &) { return p; });
        sheet()->openImport();
        QTest::mouseClick(sheet()->importDialog()->browseArea(), Qt::LeftButton);
        // The box may open only after the file has been read, so it is waited for and not expected
        // at once.
        QVERIFY(waitUntil([&] { return openMessageBox(sheet()) != nullptr; }));
        QCOMPARE(openMessageBox(sheet())->text(),
                 u"Failed to parse Excel file. Please use the exported score sheet template."_s);
        openMessageBox(sheet())->close();
        // The dropped file was the same one and set the same marks again, so the rows from the
        // first import are still the right measure.
        QCOMPARE(sheet()->model()->rows(), after);
    }
};

QTEST_MAIN(ResultsScreenTest)
#include "ResultsScreenTest.moc"
