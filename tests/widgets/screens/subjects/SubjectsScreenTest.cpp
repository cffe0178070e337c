/*
 * Drives a SubjectsScreen with mouse and keyboard and compares what it shows and writes with what
 * the sandbox service returns. The administrator and teacher sign-ins are started once and last
 * for the whole run, while each test builds its own window and screen through open() and cleanup()
 * destroys them. Totals such as the number of allocations are read from the service or noted
 * before the action, so they do not rest on fixed data. Writes made through the screen are awaited
 * with a spy on writeFinished before their result is checked. Tests that take a service down,
 * queue writes or open a results tab share those sign-ins, so they have to leave them as the next
 * test expects.
 */
#include "SignedInSandbox.h"

#include "screens/results/ResultsScreen.h"
#include "screens/subjects/AllocationCard.h"
#include "screens/subjects/AllocationDialog.h"
#include "screens/subjects/AllocationTableModel.h"
#include "screens/subjects/SubjectDialog.h"
#include "screens/subjects/SubjectImportDialog.h"
#include "screens/subjects/SubjectTableModel.h"
#include "screens/subjects/SubjectsScreen.h"

#include "data/ApiClient.h"
#include "data/DataChanges.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SessionStore.h"
#include "data/SyncService.h"
#include "kit/ErrorBanner.h"
#include "kit/ListQuery.h"
#include "kit/WaitingMark.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

// The subjects screen against the sandbox: the administrator's writes read back from the service,
// and a teacher's own allocations.
class SubjectsScreenTest : public QObject {
    Q_OBJECT
private:
    // Both sign-ins outlive the single test: open tabs, cached answers and queued writes carry
    // over to the next one unless a test clears them.
    SignedInSandbox m_admin;
    SignedInSandbox m_teacher;
    // Owns the screen and, through it, its table, cards and dialogs; replacing or resetting it
    // ends them all.
    std::unique_ptr<QWidget> m_window;
    // Borrowed from m_window, so it is valid only between open() and cleanup().
    SubjectsScreen *m_screen = nullptr;

    // Returns false when the window is not exposed or the data does not arrive in time, so callers
    // wrap it in QVERIFY to stop there. Pass withChoices as false when the classes cannot be
    // loaded, as with the service down and the cache emptied; otherwise the wait for them would
    // run out.
    bool open(SignedInSandbox &env, bool withChoices = true)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_screen = new SubjectsScreen(env.context(), m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return false;
        // The end of loading alone is not enough for tests that use the allocation dialog, because
        // its class choice needs the arms too.
        if (!waitUntil([&] { return !m_screen->isLoading() && (!withChoices || !m_screen->arms().isEmpty()); }))
            return false;
        env.settle();
        return true;
    }

    // Asks the service directly with a token of its own, so the result does not depend on what the
    // screen or its cache holds.
    QJsonArray serviceSubjects()
    {
        return m_admin.sandbox.get("/subject?limit=1000", m_admin.sandbox.signIn(SandboxProcess::adminOfficerEmail()))
            .object()
            .value("data")
            .toArray();
    }

    // Gives the first subject with exactly this name, or an empty object when there is none, so
    // isEmpty() means "not stored". Names can repeat across sections, as Mathematics does, so use
    // it for names that occur once.
    QJsonObject serviceSubject(const QString &name)
    {
        for (const QJsonValue &v : serviceSubjects())
            if (v.toObject().value("subjectName").toString() == name)
                return v.toObject();
        return {};
    }

    // The service answers in groups; the allocations of all groups are put into one array so that
    // its size can be compared with the screen's list. The query is appended to a path that
    // already has a parameter, so it must begin with "&", as "&teacher=" does.
    QJsonArray serviceAllocations(SandboxProcess &sandbox, const QString &token, const QString &query = {})
    {
        QJsonArray flat;
        for (const QJsonValue &g : sandbox.get("/subject-class/get?limit=1000" + query, token).object().value("data").toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                flat.append(c);
        return flat;
    }

    // The text must match an entry in full, including case. A text that is not found is recorded
    // as a failure with that text as the message, but the check returns from this helper only, so
    // the caller's next lines still run.
    void choose(QComboBox *box, const QString &text)
    {
        const int at = box->findText(text);
        QVERIFY2(at >= 0, qPrintable(text));
        box->setCurrentIndex(at);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_admin.start(SandboxProcess::adminOfficerEmail()));
        QVERIFY(m_teacher.start(SandboxProcess::teacherEmail()));
    }

    // Runs after each test and each data row, also when one has failed halfway.
    void cleanup()
    {
        // Cleared before the window goes, because the window deletes the screen.
        m_screen = nullptr;
        m_window.reset();
        // A test that took its service down may have stopped before bringing it back, and the next
        // one needs it.
        m_admin.sandbox.up();
        m_teacher.sandbox.up();
    }

    void countsAndSearch()
    {
        QVERIFY(open(m_admin));
        // The button shows the whole curriculum, not just the page in the table, so the total is
        // taken from the service.
        const int all = int(serviceSubjects().size());
        QCOMPARE(m_screen->viewButton(SubjectsScreen::View::Curriculum)->text(),
                 QStringLiteral("Curriculum Directory (%1)").arg(all));
        const QString token = m_admin.sandbox.signIn(SandboxProcess::adminOfficerEmail());
        QCOMPARE(m_screen->viewButton(SubjectsScreen::View::Allocations)->text(),
                 QStringLiteral("Teacher Allocations (%1)").arg(serviceAllocations(m_admin.sandbox, token).size()));
        // The table model holds one page of ten rows, whereas matchingCount() below counts the
        // matches on all pages.
        QCOMPARE(m_screen->subjectModel()->rowCount(), 10);
        // Leaves the first page on purpose: only then does the later check show that typing a
        // search goes back to page 1.
        m_screen->subjectModel()->setPage(2);
        QTest::keyClicks(m_screen->searchField(), u"MTH"_s);
        QCOMPARE(m_screen->subjectModel()->page(), 1);
        const int shown = m_screen->subjectModel()->matchingCount();
        QVERIFY(shown >= 3); // one Mathematics a section
        QCOMPARE(m_screen->counter()->text(), QStringLiteral("Showing %1 of %2 Subjects").arg(shown).arg(all));
    }

    void addEditAndSwitchASubject()
    {
        QVERIFY(open(m_admin));
        QTest::mouseClick(m_screen->addButton(), Qt::LeftButton);
        // The same dialog object serves adding and editing, so this pointer is used for the rest
        // of the test.
        SubjectDialog *d = m_screen->subjectDialog();
        QVERIFY(d->isOpen());
        // A new subject starts with the first section already chosen.
        QCOMPARE(d->sectionChoice()->currentText(), m_screen->sections().first().name);
        // A blank title is refused and takes the focus.
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(d->isOpen());
        QVERIFY(!d->error().isEmpty());
        QVERIFY(d->titleField()->hasFocus());
        QTest::keyClicks(d->titleField(), u"Further Mathematics"_s);
        // The spaces are typed on purpose; the stored code is expected without them.
        QTest::keyClicks(d->codeField(), u" FMTH "_s);
        choose(d->sectionChoice(), u"Senior Secondary"_s);
        // Set up before the key press so that the signal cannot be missed.
        QSignalSpy written(m_screen, &SubjectsScreen::writeFinished);
        // Return in the code field submits the dialog, just as the button does.
        QTest::keyClick(d->codeField(), Qt::Key_Return);
        QVERIFY(written.wait(10000));
        // The first argument of the signal tells whether the write succeeded.
        QVERIFY(written.first().at(0).toBool());
        QVERIFY(!d->isOpen());
        QJsonObject stored = serviceSubject(u"Further Mathematics"_s);
        QCOMPARE(stored.value("subjectCode").toString(), u"FMTH"_s);
        QCOMPARE(stored.value("section").toObject().value("name").toString(), u"Senior Secondary"_s);

        // The search leaves one row, so row 0 is the new subject in all the row clicks that
        // follow.
        QTest::keyClicks(m_screen->searchField(), u"Further"_s);
        QCOMPARE(m_screen->subjectModel()->rowCount(), 1);
        QTest::mouseClick(m_screen->rowButton(0, u"editSubject"_s), Qt::LeftButton);
        QVERIFY(d->isOpen());
        // The caption and the filled title show that the dialog was opened for an edit and not for
        // another new subject.
        QCOMPARE(d->submitButton()->text(), u"Save Changes"_s);
        QCOMPARE(d->titleField()->text(), u"Further Mathematics"_s);
        d->codeField()->clear();
        QTest::keyClicks(d->codeField(), u"FMA"_s);
        // Emptied so that the spy holds only the signal of the write that follows.
        written.clear();
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(written.wait(10000));
        QCOMPARE(serviceSubject(u"Further Mathematics"_s).value("subjectCode").toString(), u"FMA"_s);

        // The button names what a click will do, not the present state: an active subject offers
        // "Deactivate", an inactive one "Activate".
        QCOMPARE(m_screen->rowButton(0, u"toggleSubject"_s)->text(), u"Deactivate"_s);
        written.clear();
        QTest::mouseClick(m_screen->rowButton(0, u"toggleSubject"_s), Qt::LeftButton);
        QVERIFY(written.wait(10000));
        QCOMPARE(serviceSubject(u"Further Mathematics"_s).value("status").toString(), u"inactive"_s);
        QCOMPARE(m_screen->rowButton(0, u"toggleSubject"_s)->text(), u"Activate"_s);

        // The service's refusal shows in the dialog.
        QTest::mouseClick(m_screen->addButton(), Qt::LeftButton);
        // The same name in the same section as the subject stored above, which is what the service
        // refuses. Being inactive by now does not free the name.
        QTest::keyClicks(d->titleField(), u"Further Mathematics"_s);
        choose(d->sectionChoice(), u"Senior Secondary"_s);
        written.clear();
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        // The signal also comes for a refused write; the dialog staying open with the message is
        // what tells the two apart.
        QVERIFY(written.wait(10000));
        QVERIFY(d->isOpen());
        QVERIFY(d->error().contains(u"already exists"_s));
        d->close();
    }

    // Two arms of a level share their code: the allocation reaches the arm that was chosen.
    void allocationReachesTheChosenArm()
    {
        QVERIFY(open(m_admin));
        m_screen->setView(SubjectsScreen::View::Allocations);
        QTest::mouseClick(m_screen->findChild<QPushButton *>(u"assignNewClass"_s), Qt::LeftButton);
        AllocationDialog *d = m_screen->allocationDialog();
        QVERIFY(d->isOpen());
        // A session must be chosen from the start and have an id behind it, since this test never
        // picks one.
        QVERIFY(d->sessionChoice()->currentIndex() >= 0 && !d->sessionChoice()->currentData().toString().isEmpty());
        // Mathematics is taught in several sections: the choice names the section.
        choose(d->subjectChoice(), u"Mathematics (MTH) · Junior Secondary"_s);
        choose(d->classChoice(), u"JSS1 B"_s);
        // Submitted without an address, the dialog puts the focus on the empty field.
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(d->emailField()->hasFocus());
        QTest::keyClicks(d->emailField(), u"newteacher@sunriseheights.example"_s);
        choose(d->termChoice(), d->termChoice()->itemText(0));
        QSignalSpy written(m_screen, &SubjectsScreen::writeFinished);
        QTest::keyClick(d->emailField(), Qt::Key_Return);
        QVERIFY(written.wait(10000));
        QVERIFY2(written.first().at(0).toBool(), qPrintable(d->error()));
        // The address is emptied after a successful write.
        QVERIFY(d->emailField()->text().isEmpty());
        const QString token = m_admin.sandbox.signIn(SandboxProcess::adminOfficerEmail());
        bool found = false;
        for (const QJsonValue &v : serviceAllocations(m_admin.sandbox, token)) {
            const QJsonObject a = v.toObject();
            // The service lists the teacher as a record and not by the address that was typed, so
            // the allocation is found by the teacher's first name and the subject.
            if (a.value("teacher").toObject().value("firstName") == u"Blessing"_s &&
                a.value("subject").toObject().value("subjectName") == u"Mathematics"_s) {
                found = true;
                // Both arms answer to "JSS1", so this line alone would pass for the wrong one; the
                // subclass decides.
                QCOMPARE(a.value("class").toObject().value("code").toString(), u"JSS1"_s);
                QCOMPARE(a.value("class").toObject().value("subclass").toString(), u"B"_s);
            }
        }
        // Without this, a list with no matching allocation would pass, since the comparisons in
        // the loop would not run.
        QVERIFY(found);
        QCOMPARE(m_screen->allocations().size(), serviceAllocations(m_admin.sandbox, token).size());
    }

    // An allocation made offline is in the list at once, marked, with no score sheet to open yet,
    // through a reload from the offline copy; once the service has it, the list is the service's.
    void anAllocationMadeOfflineWaitsInTheList()
    {
        QVERIFY(open(m_admin));
        m_screen->setView(SubjectsScreen::View::Allocations);
        // Noted while the service is up; the later checks expect exactly one more, both while the
        // allocation waits and after it is stored.
        const qsizetype before = m_screen->allocations().size();
        QVERIFY(m_admin.sandbox.down());
        QTest::mouseClick(m_screen->findChild<QPushButton *>(u"assignNewClass"_s), Qt::LeftButton);
        AllocationDialog *d = m_screen->allocationDialog();
        choose(d->subjectChoice(), u"Mathematics (MTH) · Junior Secondary"_s);
        choose(d->classChoice(), u"JSS1 B"_s);
        QTest::keyClicks(d->emailField(), u"newteacher@sunriseheights.example"_s);
        // A term no allocation of the school's is for yet.
        choose(d->termChoice(), d->termChoice()->itemText(d->termChoice()->count() - 1));
        const QString term = d->termChoice()->currentText();
        QSignalSpy written(m_screen, &SubjectsScreen::writeFinished);
        QTest::keyClick(d->emailField(), Qt::Key_Return);
        QVERIFY(written.wait(10000));
        // Offline, a write that was put in the queue is reported as a success, and the queue then
        // holds that one mutation.
        QVERIFY(written.first().at(0).toBool());
        QCOMPARE(m_admin.data->mutationQueue()->mutations().size(), 1);

        // Asked twice, right after the write and again after a reload, so it takes everything
        // afresh from the screen. It returns a bool instead of using QVERIFY, because a failed
        // check inside a lambda would not end the test.
        const auto waitingFirst = [&] {
            const QList<SubjectClass> &shown = m_screen->allocations();
            if (shown.size() != before + 1)
                return false;
            const SubjectClass &a = shown.first();
            // The widget in the sheet column of the first row, which should hold the waiting mark
            // where other rows have a button.
            QWidget *cell = m_screen->allocationTable()->indexWidget(
                m_screen->allocationModel()->index(0, AllocationTableModel::SheetColumn));
            auto *mark = cell ? cell->findChild<WaitingMark *>() : nullptr;
            // The order of the conditions matters: a mark can only be found in an existing cell,
            // so testing it first keeps cell from being used when it is null.
            return a.subjectLabel() == u"Mathematics (MTH)"_s && a.classLabel() == u"JSS1 B"_s &&
                   a.periodLabel().endsWith(u" / "_s + term) && a.teacher == u"newteacher@sunriseheights.example"_s &&
                   mark && mark->mark() == u"Waiting to sync"_s && !cell->findChild<QPushButton *>() &&
                   m_screen->findChild<QLabel *>(u"allocationHeading"_s)->text().endsWith(u"· 1 waiting to be added"_s);
        };
        QVERIFY(waitingFirst());
        // Another teacher's allocation is not among the user's own.
        for (AllocationCard *card : m_screen->ownCards())
            QVERIFY(!card->allocation().queuedCreate);
        QSignalSpy loaded(m_screen, &SubjectsScreen::loaded);
        // The service is still down, so this reload must combine the cached list with the queue
        // again.
        m_screen->refresh();
        QVERIFY(loaded.wait(10000));
        QVERIFY(waitingFirst());

        QVERIFY(m_admin.sandbox.up());
        m_admin.replayQueue();
        // Copied before the queue is emptied: the check below can still report the status and
        // error of a write that was left, while the next test gets an empty queue even if that
        // check fails.
        const QList<QueuedMutation> left = m_admin.data->mutationQueue()->mutations();
        m_admin.data->mutationQueue()->clearQueue(); // the next test starts with none
        QVERIFY2(left.isEmpty(), qPrintable(left.isEmpty() ? QString()
                                                           : left.first().status + u' ' +
                                                                 left.first().errorMessage.value_or(QString())));
        const QString token = m_admin.sandbox.signIn(SandboxProcess::adminOfficerEmail());
        // One more than before, so the replay created the allocation once.
        QCOMPARE(serviceAllocations(m_admin.sandbox, token).size(), before + 1);
        // The screen takes up the service's list some time after the replay, so this polls. The
        // size alone would already fit while the allocation was waiting, which is why no entry may
        // be queued or marked any more.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_screen->allocations().size() == before + 1 &&
                std::none_of(m_screen->allocations().cbegin(), m_screen->allocations().cend(),
                             [](const SubjectClass &a) { return a.queuedCreate || !a.waitingMark.isEmpty(); }),
            15000);
        QVERIFY(!m_screen->findChild<QLabel *>(u"allocationHeading"_s)->text().contains(u"waiting"_s));
    }

    // An allocation made offline for the signed-in user's own address is among their own subjects,
    // marked, with no score sheet to open until the service has made it.
    void anOwnAllocationMadeOfflineWaitsAmongTheOwn()
    {
        QVERIFY(open(m_admin));
        const QString email = m_admin.data->sessionStore()->state().user->value("email").toString();
        const qsizetype before = m_screen->ownAllocations().size();
        QVERIFY(m_admin.sandbox.down());
        m_screen->openAssign();
        AllocationDialog *d = m_screen->allocationDialog();
        choose(d->subjectChoice(), u"Mathematics (MTH) · Junior Secondary"_s);
        choose(d->classChoice(), u"JSS1 B"_s);
        // Typed in capitals, the address must still be recognised as the user's own.
        QTest::keyClicks(d->emailField(), email.toUpper());
        QSignalSpy written(m_screen, &SubjectsScreen::writeFinished);
        QTest::keyClick(d->emailField(), Qt::Key_Return);
        QVERIFY(written.wait(10000));
        m_screen->setView(SubjectsScreen::View::Mine);
        QCOMPARE(m_screen->ownAllocations().size(), before + 1);
        QCOMPARE(m_screen->viewButton(SubjectsScreen::View::Mine)->text(),
                 QStringLiteral("My Teaching Subjects (%1)").arg(before + 1));
        // The waiting allocation comes first among the cards, as it does in the list.
        AllocationCard *card = m_screen->ownCards().first();
        QVERIFY(card->allocation().queuedCreate);
        QCOMPARE(card->findChild<WaitingMark *>()->mark(), u"Waiting to sync"_s);
        // isVisibleTo asks whether the child would show if the card did, so the answer does not
        // depend on the card itself being on screen.
        QVERIFY(card->findChild<WaitingMark *>()->isVisibleTo(card));
        // The button still exists on a waiting card and is only hidden, unlike in the table, where
        // the cell has none.
        QVERIFY(!card->openButton()->isVisibleTo(card));
        // Drops the write without sending it. The service is still down, so the list can only
        // shrink to its old size because the queue changed.
        m_admin.data->mutationQueue()->clearQueue();
        QTRY_COMPARE(m_screen->ownAllocations().size(), before);
    }

    void bulkImportKeepsNamedRowsWithASection()
    {
        QVERIFY(open(m_admin));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"curriculum.xlsx"_s);
        // An empty string from writeWorkbook means success. The rows lack, in turn, a section, a
        // code and a name.
        QCOMPARE(writeWorkbook({{{"Name", "Hausa Language"}, {"Code", "HAU"}},
                                {{"Subject Name", "Agricultural Science"}, {"Section", "Senior Secondary"}},
                                {{"Code", "NON"}, {"Section", "Primary"}}},
                               u"Sheet1"_s, path),
                 QString());
        QTest::mouseClick(m_screen->bulkButton(), Qt::LeftButton);
        SubjectImportDialog *d = m_screen->importDialog();
        QVERIFY(d->isOpen());
        // The file's result arrives by signal, so the button's caption is checked only after
        // fileRead.
        QSignalSpy read(d, &SubjectImportDialog::fileRead);
        d->readFile(path);
        QVERIFY(read.wait(10000));
        // The caption counts all the rows read, the nameless one included; only two of the three
        // are sent further down.
        QCOMPARE(d->importButton()->text(), u"Import 3 Subjects"_s);
        QSignalSpy written(m_screen, &SubjectsScreen::writeFinished);
        QTest::mouseClick(d->importButton(), Qt::LeftButton);
        QVERIFY(written.wait(10000));
        QVERIFY(!d->isOpen());
        const QJsonObject hausa = serviceSubject(u"Hausa Language"_s);
        // The row without a section was given the first one the screen has loaded.
        QCOMPARE(hausa.value("section").toObject().value("name").toString(), m_screen->sections().first().name);
        QVERIFY(!serviceSubject(u"Agricultural Science"_s).isEmpty());
        // Looks for a subject named "NON": a row without a name must not take its code as one.
        QVERIFY(serviceSubject(u"NON"_s).isEmpty());
        const QJsonArray posted = m_admin.requests(u"POST"_s, u"/subject/bulk"_s);
        // Taken from the request the service received, so this shows that the nameless row was
        // left out before sending and not refused afterwards.
        QCOMPARE(posted.last().toObject().value("body").toObject().value("subjects").toArray().size(), 2);

        // A workbook in its file name only, to bring out the error for content that cannot be
        // read.
        QFile junk(dir.filePath(u"junk.xlsx"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("nope");
        junk.close();
        m_screen->openImport();
        read.clear();
        d->readFile(junk.fileName());
        QVERIFY(read.wait(10000));
        QCOMPARE(d->error(), u"Invalid spreadsheet format."_s);
        d->close();
    }

    void enterMarksOpensThatAllocationsSheet()
    {
        QVERIFY(open(m_admin));
        m_screen->setView(SubjectsScreen::View::Allocations);
        TabStore *tabs = m_admin.tabs.get();
        // Both are copies, so their ids can still be compared after the clicks, whatever the model
        // does meanwhile.
        const SubjectClass first = *m_screen->allocationModel()->allocationAt(0);
        const SubjectClass second = *m_screen->allocationModel()->allocationAt(1);
        QTest::mouseClick(m_screen->rowButton(0, u"enterMarks"_s), Qt::LeftButton);
        QCOMPARE(tabs->activeTabId(), u"results"_s);
        QCOMPARE(tabs->activeTab()->title, first.subjectName + u" Sheet"_s);
        QCOMPARE(ResultsScreen::subjectClassIdOf(tabs->activeTab()->params), first.id);
        // Back to the subjects tab, so that the second click has to bring the results tab forward
        // again.
        tabs->setActiveTab(u"subjects"_s);
        QTest::mouseClick(m_screen->rowButton(1, u"enterMarks"_s), Qt::LeftButton);
        QCOMPARE(ResultsScreen::subjectClassIdOf(tabs->activeTab()->params), second.id);
        // Each comparison adds 1 or 0. A total of 1 means the second click gave the open results
        // tab new parameters instead of adding another tab.
        int resultsTabs = 0;
        for (const Tab &t : tabs->openTabs())
            resultsTabs += t.id == u"results"_s;
        QCOMPARE(resultsTabs, 1);
        // The tab store belongs to the sign-in, so an open results tab would still be there in the
        // next test.
        tabs->closeTab(u"results"_s);
    }

    // From the keyboard alone: the allocation table takes the focus, Down chooses the next row and
    // Enter or Space opens that row's sheet; Tab leaves the table for the rows' "Enter Marks"
    // buttons, which Enter and Space press.
    void keyboardOpensAnAllocationsSheet_data()
    {
        // The key is held as an int and turned back into Qt::Key when it is pressed. Each row of
        // data has to end at the second allocation, by way of the table or of its button.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("onButton");
        QTest::newRow("Enter on the row") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter on the row") << int(Qt::Key_Enter) << false;
        QTest::newRow("Space on the row") << int(Qt::Key_Space) << false;
        QTest::newRow("Enter on its button") << int(Qt::Key_Return) << true;
        QTest::newRow("Space on its button") << int(Qt::Key_Space) << true;
    }

    void keyboardOpensAnAllocationsSheet()
    {
        QFETCH(int, key);
        QFETCH(bool, onButton);
        QVERIFY(open(m_admin));
        // Keyboard focus is only reported for an active window, so the Tab steps have to wait for
        // this.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // A real click and not setView(), so that the focus is on the view button where the Tab
        // steps begin.
        QTest::mouseClick(m_screen->viewButton(SubjectsScreen::View::Allocations), Qt::LeftButton);
        TabStore *tabs = m_admin.tabs.get();
        QTableView *table = m_screen->allocationTable();
        QVERIFY(m_screen->allocationModel()->rowCount() > 2);
        const SubjectClass second = *m_screen->allocationModel()->allocationAt(1);
        // Tab from the view buttons reaches the table (past the "Assign New Class" button).
        QWidget *focus = QApplication::focusWidget();
        // At most eight steps, so a table that cannot be reached by Tab ends in the failed
        // comparison below and not in an endless loop.
        for (int i = 0; i < 8 && focus != table; ++i) {
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
        }
        QCOMPARE(focus, table);
        // Reaching the table by Tab makes its first row current, so a single Down leads to the
        // second.
        QCOMPARE(table->currentIndex().row(), 0);
        if (onButton) {
            // Tab leaves the table for the first row's button, then the second's.
            QTest::keyClick(table, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), m_screen->rowButton(0, u"enterMarks"_s));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), m_screen->rowButton(1, u"enterMarks"_s));
        } else {
            QTest::keyClick(table, Qt::Key_Down);
            QCOMPARE(table->currentIndex().row(), 1);
        }
        // Moving the focus or the current row must not open a sheet by itself; only the key press
        // below may.
        QVERIFY(tabs->activeTabId() != u"results"_s);
        // Goes to whatever has the focus, the table or the second row's button, so one line serves
        // both kinds of data row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(tabs->activeTabId(), u"results"_s);
        QCOMPARE(ResultsScreen::subjectClassIdOf(tabs->activeTab()->params), second.id);
        tabs->closeTab(u"results"_s);
    }

    void teacherSeesOwnAllocationsAndOpensOne()
    {
        QVERIFY(open(m_teacher));
        const QString teacherId = m_teacher.data->sessionStore()->state().user->value("_id").toString();
        const QString token = m_teacher.sandbox.signIn(SandboxProcess::teacherEmail());
        // Narrowed to this teacher by the service itself, as the measure for the caption and the
        // number of cards.
        const QJsonArray own = serviceAllocations(m_teacher.sandbox, token, "&teacher=" + teacherId);
        QVERIFY(!own.isEmpty());
        QCOMPARE(m_screen->viewButton(SubjectsScreen::View::Mine)->text(),
                 QStringLiteral("My Teaching Subjects (%1)").arg(own.size()));
        QTest::mouseClick(m_screen->viewButton(SubjectsScreen::View::Mine), Qt::LeftButton);
        QCOMPARE(m_screen->view(), SubjectsScreen::View::Mine);
        QCOMPARE(m_screen->ownCards().size(), own.size());
        AllocationCard *card = m_screen->ownCards().first();
        QTest::mouseClick(card->openButton(), Qt::LeftButton);
        QCOMPARE(m_teacher.tabs->activeTabId(), u"results"_s);
        // Compared with the card that was clicked, so the order of the cards does not matter.
        QCOMPARE(ResultsScreen::subjectClassIdOf(m_teacher.tabs->activeTab()->params), card->allocation().id);
        m_teacher.tabs->closeTab(u"results"_s);
    }

    // Offline, the school's whole allocation list cached under another request is not shown as the
    // teacher's own.
    void ownAllocationsAreNotTakenFromAnotherRequest()
    {
        // The order matters: first the answers left by earlier tests go, then the full list is
        // fetched and cached, and only then does the service go down. A teacher's own list left in
        // the cache would defeat the test.
        QCoro::waitFor(m_teacher.data->offlineCache()->clearAll());
        QVERIFY(awaitTask(m_teacher.data->apiClient()->get(u"/subject-class/get"_s, limitOf(200))).ok());
        QVERIFY(m_teacher.sandbox.down());
        // The cache was emptied and the service is down, so the classes cannot arrive and open()
        // must not wait for them.
        QVERIFY(open(m_teacher, false));
        QCOMPARE(m_screen->ownAllocations().size(), 0);
        // The notice has to show at this point only if the screen opened on the teacher's own
        // view; the next lines switch to that view and require it.
        QVERIFY(m_screen->mineNotice()->isVisibleTo(m_screen) || m_screen->view() != SubjectsScreen::View::Mine);
        m_screen->setView(SubjectsScreen::View::Mine);
        QVERIFY(m_screen->mineNotice()->isVisibleTo(m_screen));
        QCOMPARE(m_screen->mineNotice()->text(), SubjectsScreen::kMineNotOnThisComputer);
        QVERIFY(m_screen->ownCards().isEmpty());
        // The full list itself is this request's own answer and shows.
        QVERIFY(!m_screen->allocations().isEmpty());
    }

    // A sync pass that brings changed allocations redraws the teacher's cards: the "Open Score
    // Sheet" the teacher went to with the keyboard keeps the focus, and the next Space opens it.
    void ownCardKeepsTheFocusThroughABackgroundReload()
    {
        QVERIFY(open(m_teacher));
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(!m_screen->ownCards().isEmpty());
        // Sent to the window and not to a widget. Ctrl+3 selects the teacher's own view and puts
        // the focus on the first card's button.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(m_screen->view(), SubjectsScreen::View::Mine);
        // A QPointer turns null when its card is deleted, which is how the test notices that the
        // cards were rebuilt.
        QPointer<AllocationCard> before = m_screen->ownCards().first();
        QCOMPARE(QApplication::focusWidget(), before->openButton());
        // Copied because the card is deleted by the reload, while its id and subject name are
        // needed to the end.
        const SubjectClass focused = before->allocation();

        // Someone renames the card's subject on the service.
        const QString admin = m_teacher.sandbox.signIn(SandboxProcess::adminOfficerEmail());
        QJsonObject subject;
        // The update below also sends a code and a section, so the stored subject is looked up to
        // pass both on unchanged.
        for (const QJsonValue &v : m_teacher.sandbox.get("/subject?limit=1000", admin).object().value("data").toArray())
            if (v.toObject().value("_id").toString() == focused.subjectId)
                subject = v.toObject();
        QVERIFY(!subject.isEmpty());
        const QString renamed = focused.subjectName + u" (Revised)"_s;
        // Sent straight to the service, past the teacher's screen, so the screen has no way to
        // know of the new name until it is told to reload.
        QCOMPARE(m_teacher.sandbox
                     .call("PUT", u"/subject/update/"_s + focused.subjectId,
                          QJsonObject{{"subjectName", renamed},
                                      {"subjectCode", subject.value("subjectCode")},
                                      {"section", subject.value("section").toObject().value("name")}},
                          admin)
                     .status,
                 200);

        // Stands in for a sync pass by announcing that answers for this path have changed; the
        // screen then reloads by itself.
        m_teacher.sync->changes()->tellSyncedDown({u"/subject-class/get"_s});
        QTRY_VERIFY_WITH_TIMEOUT(before.isNull(), 10000); // the cards were made again
        // Found by id and not by position, since a renamed subject could move its card.
        AllocationCard *after = nullptr;
        for (AllocationCard *card : m_screen->ownCards())
            if (card->allocation().id == focused.id)
                after = card;
        QVERIFY(after);
        QCOMPARE(after->allocation().subjectName, renamed);
        // The new button is a different object from the one that had the focus, so the screen must
        // have carried the focus over.
        QCOMPARE(QApplication::focusWidget(), after->openButton());
        // Sent to the window so that it reaches the focused widget; sent to the button directly,
        // it would prove nothing about the focus.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Space);
        QCOMPARE(m_teacher.tabs->activeTabId(), u"results"_s);
        QCOMPARE(ResultsScreen::subjectClassIdOf(m_teacher.tabs->activeTab()->params), focused.id);
        m_teacher.tabs->closeTab(u"results"_s);
    }
};

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(SubjectsScreenTest)
#include "SubjectsScreenTest.moc"
