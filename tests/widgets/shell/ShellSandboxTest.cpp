// The workspace with the real students screen against the sandbox, in the application's own look at
// the smallest window it allows: what fits, what scrolls, the pending-changes panel while the queue
// changes under it, the action bar's actions and the keys behind an open dialog.
#include "SignedInSandbox.h"

#include "client/assets/assets.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SyncService.h"
#include "kit/FileDialogs.h"
#include "kit/Modal.h"
#include "kit/Workbook.h"
#include "screens/students/BulkAdmissionDialog.h"
#include "screens/students/EnrolStudentDialog.h"
#include "screens/students/StudentTableModel.h"
#include "screens/students/StudentsScreen.h"
#include "shell/CommandPalette.h"
#include "shell/ContentRouter.h"
#include "shell/DashboardScreen.h"
#include "shell/ElidedLabel.h"
#include "shell/PendingChangesPanel.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellSync.h"
#include "shell/StatusBar.h"
#include "shell/SummaryCard.h"
#include "shell/TabActionBar.h"
#include "shell/TabStore.h"
#include "shell/TopBar.h"
#include "shell/Workspace.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// init() opens each test's workspace at this size through openWorkspace()'s default argument, so
// the checks on what fits are measured against it. Raising it would weaken them.
constexpr QSize kSmallest{1024, 640};

// Where the widget lies in the viewport's coordinates.
QRect rectIn(QWidget *widget, QWidget *viewport)
{
    // The viewport must be an ancestor of the widget, as mapTo() requires. The result may lie
    // partly outside: a widget scrolled 30 pixels above the top edge gets y = -30, so
    // viewport->rect().contains() turns false for it.
    return {widget->mapTo(viewport, QPoint(0, 0)), widget->size()};
}

// The path is taken by value because a coroutine copies such parameters into its frame, where they
// outlive a suspension. The queue is a plain pointer and must stay alive until the task is done;
// callers ensure that with QCoro::waitFor().
QCoro::Task<void> queueWrite(MutationQueue *queue, QString path)
{
    MutationDescriptor d;
    d.feature = u"expenses"_s;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    d.path = path;
    d.payload = QJsonObject{{u"title"_s, u"Diesel for the generator"_s}};
    co_await queue->run(d);
}

// Labels on one line whose text is wider than the room they were given: cut mid-word.
QStringList cutLabels(QWidget *root)
{
    QStringList cut;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // Hidden, wrapping and empty labels cannot be cut on one line. An ElidedLabel shortens its
        // own text, and for rich text the measured width would include the markup, so these are
        // passed over as well.
        if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() || qobject_cast<ElidedLabel *>(label) ||
            Qt::mightBeRichText(label->text()))
            continue;
        // One pixel of tolerance: a text 120 pixels wide passes in a label of 119 (120 > 120 is
        // false) and is reported in one of 118 (120 > 119).
        if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width() + 1)
            cut.append(label->objectName() + u": "_s + label->text());
    }
    return cut;
}

} // namespace

class ShellSandboxTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<ShellSync> m_shellSync;
    ScreenRegistry m_registry;
    std::unique_ptr<Workspace> m_workspace;

    // Adds the sync object to the sandbox's own context. initTestCase() must have created
    // m_shellSync before, or the screens would be given a null pointer.
    ScreenContext context()
    {
        ScreenContext c = m_env.context();
        c.sync = m_shellSync.get();
        return c;
    }

    void openWorkspace(QSize size = kSmallest)
    {
        m_workspace = std::make_unique<Workspace>(context(), &m_registry, m_env.sandbox.apiBaseUrl());
        m_workspace->resize(size);
        m_workspace->show();
        // A failed check here leaves only this helper, but it marks init() as failed, and QtTest
        // then does not run the test function.
        QVERIFY(QTest::qWaitForWindowExposed(m_workspace.get()));
    }

    // Returns null when the router shows something other than the students screen, so callers
    // check the result before using it. The router is read right after openTab(), which means the
    // tab change has to reach it without a turn of the event loop.
    StudentsScreen *openStudents()
    {
        m_env.tabs->openTab(u"students"_s);
        auto *screen = qobject_cast<StudentsScreen *>(m_workspace->router()->currentWidget());
        // Waiting for the end of loading alone could succeed before the first load has begun; the
        // list must also hold students.
        if (screen)
            waitUntil([&] { return !screen->isLoading() && !screen->students().isEmpty(); });
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fonts and style sheet come before any widget is made, because the tests compare text
        // widths and panel heights that depend on both.
        assets::loadFonts();
        qApp->setStyleSheet(assets::styleSheet());
        QVERIFY(m_env.start());
        // The fields are filled by position, so this order must follow the struct's declaration.
        SyncService::Dependencies deps{m_env.data->apiClient(),    m_env.data->plainClient(),
                                       m_env.data->mutationQueue(), m_env.data->sessionStore(),
                                       m_env.data->schoolStore(),  &m_env.monitor};
        m_sync = std::make_unique<SyncService>(deps);
        m_shellSync = std::make_unique<ShellSync>(m_sync.get());
        StudentsScreen::registerIn(m_registry);
    }
    void init()
    {
        // A failed check returns from a test at once and can leave the sandbox down, changes
        // queued or tabs open. Every test therefore starts by undoing all of that, and the
        // workspace is opened last so that it is built on the restored state.
        QVERIFY(m_env.sandbox.resetControls());
        QVERIFY(m_env.sandbox.up());
        m_env.data->mutationQueue()->clearQueue();
        m_env.data->schoolStore()->setOfflineMode(false);
        // Closes from the end until a single tab is left. The loop relies on closeTab() really
        // removing the tab it is given.
        while (m_env.tabs->openTabs().size() > 1)
            m_env.tabs->closeTab(m_env.tabs->openTabs().last().id);
        m_env.tabs->setActiveTab(TabStore::kDashboard);
        openWorkspace();
    }
    void cleanup()
    {
        m_workspace.reset();
        m_env.settle();
    }
    void cleanupTestCase()
    {
        // m_shellSync was built on a pointer to m_sync, so it has to go first.
        m_shellSync.reset();
        m_sync.reset();
    }

    // A change that the service refuses while the panel is open: the panel grows to show the whole
    // entry, its error and both buttons without scrolling, and stays so when opened again.
    void pendingPanelFollowsTheQueueWhileOpen()
    {
        StatusBar *bar = m_workspace->statusBar();
        QTest::mouseClick(bar->pendingButton(), Qt::LeftButton);
        QVERIFY(bar->isPanelOpen());
        PendingChangesPanel *panel = bar->panel();

        // With the sandbox down the write stays in the queue instead of reaching the service. The
        // refusal is set up only once the sandbox is up again and before tick(), so that the
        // replayed POST is the request that meets the 422.
        QVERIFY(m_env.sandbox.down());
        QCoro::waitFor(queueWrite(m_env.data->mutationQueue(), u"/expenses/create"_s));
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
        QVERIFY(m_env.sandbox.up());
        QVERIFY(m_env.sandbox.failNext(u"/expenses/create"_s, 1, 422,
                                       QJsonObject{{u"message"_s, u"An expense needs an amount above zero."_s}}));
        QCoro::waitFor(m_sync->tick()); // the connection is back: the queue is replayed and refused
        QTRY_COMPARE(m_env.data->mutationQueue()->mutations().first().status, MutationQueue::kFailed);

        // Answers with a bool instead of using QVERIFY, since QTRY_VERIFY calls it repeatedly
        // until the panel has caught up with the queue.
        const auto showsWholeEntry = [&] {
            // Widgets released with deleteLater() remain children until this event is delivered;
            // delivering it now keeps old rows out of the check.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (panel->rows().size() != 1)
                return false;
            auto *scroll = panel->findChild<QScrollArea *>(u"pendingScroll"_s);
            QWidget *viewport = scroll->viewport();
            QFrame *row = panel->rows().first();
            auto *error = row->findChild<QLabel *>(u"pendingRowError"_s);
            auto *retry = row->findChild<QPushButton *>(u"pendingRetry"_s);
            auto *discard = row->findChild<QPushButton *>(u"pendingDiscard"_s);
            // The scroll bar must stand at 0 while the whole row lies inside the viewport: a row
            // that becomes visible only after scrolling does not count.
            return error && retry && discard && retry->isVisible() && scroll->verticalScrollBar()->value() == 0 &&
                   viewport->rect().contains(rectIn(row, viewport)) &&
                   error->text() == u"An expense needs an amount above zero."_s;
        };
        QTRY_VERIFY(showsWholeEntry());
        QVERIFY(panel->height() > 150);
        QVERIFY(panel->height() <= PendingChangesPanel::kMaxHeight);
        // Kept for two later comparisons: the reopened panel must have the same height, and the
        // panel with an empty list must be lower.
        const int height = panel->height();

        QTest::mouseClick(bar->pendingButton(), Qt::LeftButton);
        QVERIFY(!bar->isPanelOpen());
        QTest::mouseClick(bar->pendingButton(), Qt::LeftButton);
        QVERIFY(showsWholeEntry());
        QCOMPARE(panel->height(), height);
        // Above the status bar, inside the window.
        QVERIFY(m_workspace->rect().contains(panel->geometry()));
        // QRect::bottom() is top + height - 1, so touching is allowed: a panel at y = 100 with
        // height 200 ends at 299 and passes above a bar at 300.
        QVERIFY(panel->geometry().bottom() < bar->mapTo(m_workspace.get(), QPoint(0, 0)).y());

        // "Discard" empties the list; the panel shrinks to its empty text.
        QTest::mouseClick(panel->rows().first()->findChild<QPushButton *>(u"pendingDiscard"_s), Qt::LeftButton);
        QTRY_VERIFY(panel->emptyLabel()->isVisible());
        QVERIFY(panel->height() < height);

        // Closed, the panel does not follow the queue row by row; opened again, it shows the queue as it is.
        QTest::mouseClick(bar->pendingButton(), Qt::LeftButton);
        QVERIFY(!bar->isPanelOpen());
        QVERIFY(m_env.sandbox.down());
        // Two identical writes must stay two entries; the queue does not merge them, as the size
        // of 2 below confirms.
        QCoro::waitFor(queueWrite(m_env.data->mutationQueue(), u"/expenses/create"_s));
        QCoro::waitFor(queueWrite(m_env.data->mutationQueue(), u"/expenses/create"_s));
        QVERIFY(m_env.sandbox.up());
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 2);
        QTest::mouseClick(bar->pendingButton(), Qt::LeftButton);
        QVERIFY(bar->isPanelOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(panel->rows().size(), 2);
        QVERIFY(!panel->emptyLabel()->isVisible());
        // The width constant serves only as a yardstick here: with two rows the panel must be
        // higher than a quarter of its width.
        QVERIFY(panel->height() > PendingChangesPanel::kWidth / 4);
        m_env.data->mutationQueue()->clearQueue();
    }

    // The panel grows to the room between the top bar and the status bar, so that a day of changes made
    // offline can be read at once; what does not fit scrolls.
    void pendingPanelShowsAsManyChangesAsTheWindowHolds_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("atLeast"); // rows wholly in view without scrolling
        QTest::newRow("1280 × 840") << QSize(1280, 840) << 5;
        QTest::newRow("1024 × 640") << kSmallest << 4;
    }
    void pendingPanelShowsAsManyChangesAsTheWindowHolds()
    {
        QFETCH(QSize, size);
        QFETCH(int, atLeast);
        openWorkspace(size);
        QVERIFY(m_env.sandbox.down());
        MutationQueue *queue = m_env.data->mutationQueue();
        const QStringList words{u"Attendance register · JSS1 B · Fri 1 Jan 2027 · 44 students"_s,
                                u"Score sheet · Basic Science · JSS1 B · 60 students"_s,
                                u"Issue 2 × Chemistry textbook to JSS2 A"_s,
                                u"Expense · Diesel for generator · ₦85,000.50"_s,
                                u"Announcement · Mid-term break begins Friday"_s,
                                u"Calendar event · Inter-house sports · Fri 12 Feb 2027"_s,
                                u"New staff member · Tolu Adeyemi-Bello"_s,
                                u"Reply to ticket · Broken louvres in JSS2 A"_s};
        for (const QString &w : words + words)
            awaitTask(queue->run(describedAs(makeWrite(u"general"_s, u"CREATE"_s, u"POST"_s, u"/calendar"_s), w)));
        QCOMPARE(queue->mutations().size(), 2 * words.size());

        StatusBar *bar = m_workspace->statusBar();
        QTest::mouseClick(bar->pendingButton(), Qt::LeftButton);
        QVERIFY(bar->isPanelOpen());
        PendingChangesPanel *panel = bar->panel();
        QCOMPARE(panel->rows().size(), 2 * words.size());
        auto *scroll = panel->findChild<QScrollArea *>(u"pendingScroll"_s);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0); // sixteen do not fit: the rest scrolls
        int inView = 0;
        for (QFrame *row : panel->rows())
            inView += scroll->viewport()->rect().contains(rectIn(row, scroll->viewport())) ? 1 : 0;
        QVERIFY2(inView >= atLeast, qPrintable(QString::number(inView)));
        // It fills the room it has, under the top bar and above the status bar.
        const QRect placed = panel->geometry();
        QVERIFY(placed.top() >= TopBar::kHeight);
        QVERIFY2(placed.top() <= TopBar::kHeight + 16, qPrintable(QString::number(placed.top())));
        QVERIFY(placed.bottom() < bar->mapTo(m_workspace.get(), QPoint(0, 0)).y());

        // A taller window gives it more room at once.
        const int before = panel->height();
        m_workspace->resize(size + QSize(0, 120));
        QTRY_COMPARE(panel->height(), before + 120);
        QVERIFY(panel->geometry().top() >= TopBar::kHeight);
        queue->clearQueue();
    }

    // While a form is open over a screen the workspace's keys do nothing: no palette under it, no
    // screen switched behind it, no tab closed with the half-filled form. Its own Escape still closes it.
    void workspaceKeysWaitWhileADialogIsOpen()
    {
        StudentsScreen *screen = openStudents();
        QVERIFY(screen);
        QTest::mouseClick(screen->headerButton(u"Enroll New Student"_s), Qt::LeftButton);
        Modal *form = screen->enrolDialog();
        QVERIFY(form && form->isOpen());
        // The keys below go to the focused widget, so the focus must be inside the form first;
        // otherwise they would not test keys pressed while filling it in.
        QTRY_VERIFY(QApplication::focusWidget() && form->isAncestorOf(QApplication::focusWidget()));
        QWidget *field = QApplication::focusWidget();
        QTest::keyClicks(field, u"Ifeoma"_s);

        QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!m_env.tabs->isCommandPaletteOpen());
        QVERIFY(!m_workspace->palette()->isVisible());
        // The focus is read again before each key because the previous one might have moved it.
        // Ctrl+W and Ctrl+Tab both have something to act on, as the students tab is open beside
        // the one init() left.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(m_env.tabs->activeTabId(), u"students"_s);
        QVERIFY(m_env.tabs->tab(u"students"_s));
        QCOMPARE(m_workspace->router()->currentWidget(), screen);
        QVERIFY(form->isOpen());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!form->isOpen());
        // The counterpart to the check above: the same Ctrl+K works once the form is closed, so it
        // was the open form that held it back.
        QTest::keyClick(m_workspace.get(), Qt::Key_K, Qt::ControlModifier);
        QVERIFY(m_env.tabs->isCommandPaletteOpen());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!m_env.tabs->isCommandPaletteOpen());
    }

    // The action bar's buttons on the students tab do what they say on the screen below them.
    void actionBarRunsTheStudentsScreensOwnActions()
    {
        StudentsScreen *screen = openStudents();
        QVERIFY(screen);
        TabActionBar *bar = m_workspace->actionBar();
        QCOMPARE(bar->buttonTexts(), (QStringList{u"Add Single Student"_s, u"Import Excel"_s, u"Export CSV"_s}));

        QTest::mouseClick(bar->button(u"Add Single Student"_s), Qt::LeftButton);
        // Opening is expected within the click itself, while closing is given time through
        // QTRY_VERIFY. The next button is pressed only after the dialog is closed.
        QVERIFY(screen->enrolDialog()->isOpen());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!screen->enrolDialog()->isOpen());

        QTest::mouseClick(bar->button(u"Import Excel"_s), Qt::LeftButton);
        QVERIFY(screen->bulkDialog()->isOpen());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!screen->bulkDialog()->isOpen());

        QTemporaryDir dir;
        QString saved;
        // The hook answers in place of a file dialog and refers to the local variables saved and
        // dir. The previous hook must be back before they go out of scope, so no check that could
        // return early may stand between the two calls.
        const fileDialogs::Hook previous = fileDialogs::setSaveHook([&](const fileDialogs::Request &r) {
            saved = dir.filePath(r.suggestedName);
            return saved;
        });
        QTest::mouseClick(bar->button(u"Export CSV"_s), Qt::LeftButton);
        fileDialogs::setSaveHook(previous);
        QVERIFY(!saved.isEmpty());
        const WorkbookReadResult read = readWorkbookRows(saved);
        QVERIFY2(read.ok(), qPrintable(read.error));
        // The export follows the model's filtered list, one row for each student in it.
        QCOMPARE(read.rows.size(), screen->model()->filteredStudents().size());
    }

    // At the smallest window every screen fits or scrolls: the dashboard fits (its cards two by two,
    // "Sync Now" in view), texts that must shorten end in "…" instead of being cut, and the students
    // screen's far end can be scrolled to.
    void screensFitOrScrollAtTheSmallestWindow()
    {
        // A name too long for the top bar at this width, so that the elided label has something to
        // shorten.
        m_env.data->schoolStore()->setSchool(
            QJsonObject{{u"schoolName"_s, u"Sunrise Heights International Academy of Science"_s}});
        ContentRouter *router = m_workspace->router();
        auto *dashboard = qobject_cast<DashboardScreen *>(router->currentWidget());
        QVERIFY(dashboard);
        QWidget *viewport = router->viewport();
        QTRY_VERIFY(dashboard->isNarrow());
        // A maximum of 0 means there is nothing to scroll sideways; scrolling down is not ruled
        // out.
        QTRY_COMPARE(router->horizontalScrollBar()->maximum(), 0);
        QVERIFY(dashboard->width() <= viewport->width());
        QVERIFY(viewport->rect().contains(rectIn(dashboard->syncNowButton(), viewport)));
        // Only the right edge counts for the cards, so they may lie below the visible part. In a
        // viewport 800 wide, a card at x = 400 with width 400 has right() = 799 and passes.
        for (const QString &tab : {u"students"_s, u"staffs"_s, u"schoolfees"_s, u"expenses"_s})
            QVERIFY2(rectIn(dashboard->card(tab), viewport).right() < viewport->width(), qPrintable(tab));
        QStringList cut = cutLabels(dashboard) + cutLabels(m_workspace->topBar());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u" | "_s)));
        // cutLabels() passes over elided labels, so this one is checked by itself: it must be
        // shortened, end in "…" and keep the full name in its tooltip.
        auto *school = m_workspace->topBar()->findChild<ElidedLabel *>(u"topSchoolName"_s);
        QVERIFY(school->isElided());
        QVERIFY(school->shownText().endsWith(u"…"_s));
        QCOMPARE(school->toolTip(), m_workspace->topBar()->schoolName());

        StudentsScreen *students = openStudents();
        QVERIFY(students);
        QPushButton *farEnd = students->headerButton(u"Enroll New Student"_s);
        QScrollArea *frame = nullptr;
        // Climbs to the nearest scroll area around the button. Being found among its ancestors, it
        // is one that ensureWidgetVisible() can scroll to the button.
        for (QWidget *w = farEnd->parentWidget(); w && !frame; w = w->parentWidget())
            frame = qobject_cast<QScrollArea *>(w);
        QVERIFY(frame);
        frame->ensureWidgetVisible(farEnd);
        // The button must be inside both viewports: the screen's own area could show it while the
        // router's still cuts it off.
        QTRY_VERIFY(viewport->rect().contains(rectIn(farEnd, viewport)) &&
                    frame->viewport()->rect().contains(rectIn(farEnd, frame->viewport())));
    }
};

QTEST_MAIN(ShellSandboxTest)
#include "ShellSandboxTest.moc"
