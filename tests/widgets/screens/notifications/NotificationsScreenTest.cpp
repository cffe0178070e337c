/*
 * Drives the notifications screen with real clicks and keystrokes against a sandbox service, and
 * compares what the screen shows with what the service has stored. Most tests share one signed-in
 * director, so notices and read marks carry over from one test to the next. A test usually
 * publishes what it needs directly, opens the screen through Harness, acts, waits for the result
 * and then reads the service again. The offline tests stop the sandbox, write, start it again and
 * replay the queue of kept changes. Teacher and admin officer get sandboxes of their own.
 */
#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "screens/notifications/NoticeDialogs.h"
#include "screens/notifications/NotificationListModel.h"
#include "screens/notifications/NotificationsScreen.h"

#include "data/DataLayer.h"
#include "data/LocalStorage.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/LinkOpener.h"
#include "kit/ListStateStack.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "shell/NotificationBellCount.h"
#include "shell/NotificationReadState.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {
// Records what would have gone to the system's browser.
class RecordingLinks : public LinkOpener {
public:
    RecordingLinks() : LinkOpener(nullptr) {}
    // The base class's own rule decides what is refused, so a test sees the same refusal as the
    // real opener would give. Only addresses that pass are recorded, and nothing is started.
    bool open(const QUrl &url) override
    {
        if (!isAllowed(url))
            return false;
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// Holds one window with the screen in it. Several can be open at once over the same sandbox, which
// is how the tests get two views of one user.
struct Harness : ScreenWindow<NotificationsScreen> {
    // QVERIFY leaves only the function it stands in. If it fails here the test is marked as
    // failed, but its body goes on after the call.
    void open(SignedInSandbox &env, LinkOpener *links = nullptr)
    {
        ScreenContext ctx = env.context();
        // The pointer is handed to the screen, so the opener must outlive the harness: tests
        // declare it first.
        ctx.links = links;
        QVERIFY(show(ctx));
        QVERIFY(waitUntil([&] { return !screen->isLoading(); }));
        // The log is cleared only once loading has come to rest. From then on a count of requests
        // covers just what the test itself caused.
        env.settle();
        env.sandbox.clearLog();
    }
    // Looks only at the rows the model holds at this moment and gives the first match or -1. A
    // notice left out by a filter is not found, and headlines should be distinct for the answer to
    // mean anything.
    int rowOf(const QString &header) const
    {
        for (int r = 0; r < screen->model()->rowCount(); ++r)
            if (screen->model()->noticeAt(r).value("header").toString() == header)
                return r;
        return -1;
    }
    // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to
    // the list itself. The row must exist, which callers check with rowOf where it is in doubt.
    void clickRow(int row)
    {
        QListView *list = screen->listView();
        const QRect rect = list->visualRect(screen->model()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

// Asks the service and not the screen, so it tells what was really saved. An empty object means
// that no notice among the hundred asked for has this headline.
QJsonObject stored(SignedInSandbox &env, const QString &header)
{
    const auto r = env.sandbox.get("/notification?limit=100", env.token());
    for (const QJsonValue &v : r.object().value("data").toObject().value("notifications").toArray())
        if (v.toObject().value("header").toString() == header)
            return v.toObject();
    return {};
}

// Publishes past the screen, as somebody else would. The result is the new identifier, or an empty
// string when the answer holds none, which callers use to notice a failure.
QString publishDirect(SignedInSandbox &env, const QJsonObject &body)
{
    return env.sandbox.call("POST", "/notification", body, env.token()).payload().toObject().value("_id").toString();
}

// The box may appear only after the event loop has run, so it is waited for. The button must be
// one that the box offers.
void answer(QWidget *under, QMessageBox::StandardButton button)
{
    QVERIFY(waitUntil([&] { return openMessageBox(under) != nullptr; }));
    QMessageBox *box = openMessageBox(under);
    box->button(button)->click();
}
} // namespace

class NotificationsScreenTest : public QObject {
    Q_OBJECT
private:
    // Shared by the tests below, which Qt Test runs in the order they are declared. What one
    // publishes or marks as read is still there for the next, hence the distinct headlines.
    SignedInSandbox m_env;

private Q_SLOTS:
    // Runs once before the first test. If it fails, Qt Test runs none of the others.
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::directorEmail())); }

    // A notice holding markup shows those characters in the list and the details, and loads nothing.
    void markupIsShownAsText()
    {
        const QString header = "<img src=http://127.0.0.1:1/x.png> Sports <a href=\"http://evil\">day</a>";
        QVERIFY(!publishDirect(m_env, {{"header", header},
                                       {"message", "Line one\n<b>Line two</b>"},
                                       {"notificationType", "school-to-both"}})
                     .isEmpty());
        Harness h;
        h.open(m_env);
        const int row = h.rowOf(header);
        QVERIFY(row >= 0);
        h.clickRow(row);
        NoticeDetailsDialog *details = h.screen->detailsDialog();
        QVERIFY(waitUntil([&] { return details->isOpen(); }));
        // By default a QLabel guesses the format from the text and would draw this headline as
        // rich text. Plain text has to be set for the characters to show as they are.
        QCOMPARE(details->headlineLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(details->headlineLabel()->text(), header);
        QCOMPARE(details->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(details->messageLabel()->text(), QStringLiteral("Line one\n<b>Line two</b>"));
        for (QLabel *label : h.screen->findChildren<QLabel *>())
            if (label->text().contains("<img"))
                QCOMPARE(label->textFormat(), Qt::PlainText);
        // Opening it marked it read.
        QVERIFY(h.screen->readState()->isRead(h.screen->model()->noticeAt(row).value("_id").toString()));
    }

    void readStateSurvivesReopeningAndMarkAll()
    {
        Harness h;
        h.open(m_env);
        // The number is whatever earlier tests have left, so the checks work with differences.
        // Badge, bell and filter must all agree with it.
        const int unread = h.screen->unreadCount();
        QVERIFY(unread > 0);
        QCOMPARE(h.screen->header()->badge(), QStringLiteral("%1 New").arg(unread));
        QCOMPARE(h.screen->bellCount()->text(), QString::number(unread));
        QCOMPARE(h.screen->readFilter()->itemText(1), QStringLiteral("Unread (%1)").arg(unread));
        // An earlier test has read a notice, so row 0 need not be unread. The loop has no end of
        // its own: it relies on the check above that something is unread, and on that notice being
        // among the model's rows.
        int unreadRow = 0;
        while (!h.screen->model()->index(unreadRow).data(NotificationListModel::UnreadRole).toBool())
            ++unreadRow;
        const QString first = h.screen->model()->noticeAt(unreadRow).value("_id").toString();
        h.clickRow(unreadRow);
        QVERIFY(waitUntil([&] { return h.screen->detailsDialog()->isOpen(); }));
        h.screen->detailsDialog()->close();
        // Opening a notice marks it as read and closing the details does not undo it, so the count
        // is lower by exactly one.
        QCOMPARE(h.screen->unreadCount(), unread - 1);
        QVERIFY(!h.screen->model()->index(unreadRow).data(NotificationListModel::UnreadRole).toBool());

        // The first window stays open on purpose. The second has to find the stored marks, and at
        // the end the first has to follow what the second does.
        Harness again;
        again.open(m_env);
        QVERIFY(again.screen->readState()->isRead(first));
        QCOMPARE(again.screen->unreadCount(), unread - 1);
        QVERIFY(again.screen->markAllButton()->isVisible());
        QTest::mouseClick(again.screen->markAllButton(), Qt::LeftButton);
        QCOMPARE(again.screen->unreadCount(), 0);
        // With nothing unread, the button, the bell's count and the badge all go away; none of
        // them shows a zero.
        QVERIFY(!again.screen->markAllButton()->isVisible());
        QVERIFY(!again.screen->bellCount()->isVisible());
        QVERIFY(again.screen->header()->badge().isEmpty());
        // The other open view of the same user follows.
        QCOMPARE(h.screen->unreadCount(), 0);
    }

    // The top bar's bell counts the same notices and follows what is read on the screen.
    void bellFollowsTheScreen()
    {
        const QString userId = m_env.data->sessionStore()->state().user->value("_id").toString();
        LocalStorage *storage = m_env.data->localStorage();
        // The previous test marked everything as read. Removing the stored value makes every
        // notice unread again, so that the bell has something to count.
        storage->removeItem(NotificationReadState::keyFor(userId));
        QPushButton bellButton;
        bellButton.resize(38, 38);
        NotificationBellCount bell(m_env.context(), &bellButton);
        bellButton.show();
        QVERIFY(waitUntil([&] { return bell.count() > 0; }));
        const int total = bell.count();
        QCOMPARE(bell.text(), QString::number(total));
        QVERIFY(bell.isVisible());

        Harness h;
        h.open(m_env);
        QCOMPARE(h.screen->unreadCount(), total);
        // Any row will do here, because nothing has been read since the stored marks were removed.
        h.clickRow(0);
        QVERIFY(waitUntil([&] { return h.screen->detailsDialog()->isOpen(); }));
        h.screen->detailsDialog()->close();
        QCOMPARE(bell.count(), total - 1);
        h.screen->markAllRead();
        QCOMPARE(bell.count(), 0);
        QVERIFY(!bell.isVisible());
        // A notice published elsewhere shows once the screen loads again.
        publishDirect(m_env, {{"header", "Fresh notice"}, {"message", "x"}, {"notificationType", "school-to-both"}});
        QTest::mouseClick(h.screen->refreshButton(), Qt::LeftButton);
        // Everything else was marked as read just before, so the count of 1 can only be the new
        // notice.
        QVERIFY(waitUntil([&] { return bell.count() == 1; }));
    }

    void filtersReturnToTheFirstPage()
    {
        Harness h;
        h.open(m_env);
        const int all = int(h.screen->notices().size());
        QVERIFY(all > 10);
        h.screen->pagination()->setCurrentPage(2);
        // The signal is emitted by hand so that the screen handles a turn to page 2 as if the user
        // had clicked. Without being on page 2, the return to page 1 would prove nothing.
        Q_EMIT h.screen->pagination()->pageChanged(2);
        QTest::keyClicks(h.screen->searchField(), "mid-term");
        QCOMPARE(h.screen->pagination()->currentPage(), 1);
        QVERIFY(h.screen->model()->rowCount() >= 1);
        // A match may be in the headline or in the message, so both are joined before looking.
        for (const QJsonObject &n : h.screen->listed())
            QVERIFY((n.value("header").toString() + n.value("message").toString()).toLower().contains("mid-term"));
        // The search and the audience apply together. Left in place, the search would narrow the
        // second check as well.
        h.screen->searchField()->clear();
        h.screen->audienceFilter()->setCurrentIndex(h.screen->audienceFilter()->findText("Teachers Only"));
        for (const QJsonObject &n : h.screen->listed())
            QCOMPARE(n.value("notificationType").toString(), QStringLiteral("school-to-teachers"));
        // The loop above passes over an empty list without checking anything, so the list must be
        // shown to hold something.
        QVERIFY(!h.screen->listed().isEmpty());
    }

    void classBroadcastNeedsAClass()
    {
        Harness h;
        h.open(m_env);
        QVERIFY(h.screen->newButton()->isVisible());
        QTest::mouseClick(h.screen->newButton(), Qt::LeftButton);
        ComposeNoticeDialog *d = h.screen->composeDialog();
        QVERIFY(waitUntil([&] { return d->isOpen(); }));
        QCOMPARE(d->audienceField()->currentData().toString(), QStringLiteral("school-to-both"));
        QCOMPARE(d->audienceField()->count(), 4);
        // The item is found by its stored value and not by its label. Choosing it is what brings
        // up the class field.
        d->audienceField()->setCurrentIndex(d->audienceField()->findData("teacher-to-students"));
        QVERIFY(d->classField()->isVisible());
        // Headline and message are filled in so that the class is the only thing missing and the
        // error can be about nothing else.
        QTest::keyClicks(d->headlineField(), "Science project");
        QTest::keyClicks(d->messageField(), "Bring your leaves.");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->error(), QStringLiteral("A target class is required for class-specific broadcasts."));
        QVERIFY(m_env.requests("POST", "/notification").isEmpty());

        // Empty headline: it takes the focus and says so; nothing is sent.
        d->headlineField()->clear();
        // The class is still missing too. The focus shows that the headline was the field
        // complained about.
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(!d->error().isEmpty());
        QVERIFY(d->headlineField()->hasFocus());
        QVERIFY(m_env.requests("POST", "/notification").isEmpty());
    }

    // Typed into the real dialog, with a real file uploaded; the service keeps the attachment address and the
    // details open it through the link opener.
    void publishWithAttachment()
    {
        // Declared before the harness, so it is destroyed after the screen that holds a pointer to
        // it.
        RecordingLinks links;
        Harness h;
        h.open(m_env, &links);
        QTemporaryDir dir;
        const QString path = dir.filePath("term-plan.pdf");
        {
            // The file is closed at the end of this block, which puts its content on disk before
            // the upload reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 plan");
        }
        // Stands in for the file dialog, which a test could not answer. The path is captured by
        // value, so the function does not depend on the local variable.
        h.screen->setFileChooser([path] { return path; });
        QTest::mouseClick(h.screen->newButton(), Qt::LeftButton);
        ComposeNoticeDialog *d = h.screen->composeDialog();
        QVERIFY(waitUntil([&] { return d->isOpen(); }));
        QTest::mouseClick(d->attachButton(), Qt::LeftButton);
        QCOMPARE(d->attachmentLabel()->text(), QStringLiteral("term-plan.pdf"));
        // The spaces are there to be removed: from here on the notice is looked up as "Term plan",
        // on the screen and at the service.
        QTest::keyClicks(d->headlineField(), "  Term plan  ");
        QTest::keyClicks(d->messageField(), "The plan is attached.");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !d->isOpen(); }));
        // The dialog closing and the list showing the new notice are separate events, so each has
        // its own wait.
        QVERIFY(waitUntil([&] { return h.rowOf("Term plan") >= 0; }));
        const QJsonObject saved = stored(m_env, "Term plan");
        QCOMPARE(saved.value("message").toString(), QStringLiteral("The plan is attached."));
        const QString url = saved.value("fileUrl").toString();
        QVERIFY(url.startsWith("http://127.0.0.1:"));
        // Publishing while connected leaves no message on the screen, unlike publishing offline,
        // which says that the announcement is kept on the computer.
        QVERIFY(h.screen->notice().isEmpty());

        h.clickRow(h.rowOf("Term plan"));
        QVERIFY(waitUntil([&] { return h.screen->detailsDialog()->isOpen(); }));
        QVERIFY(h.screen->detailsDialog()->viewFileButton()->isVisible());
        QTest::mouseClick(h.screen->detailsDialog()->viewFileButton(), Qt::LeftButton);
        // The whole list is compared, so the file must be opened exactly once and at the address
        // the service stored.
        QCOMPARE(links.opened, QList<QUrl>{QUrl(url)});
        h.screen->detailsDialog()->close();
    }

    void attachmentWithAnUnsafeAddressIsRefused()
    {
        // The service stores what it is sent in fileUrl; a foreign service could send anything.
        const QString id = publishDirect(m_env, {{"header", "Odd link"}, {"message", "x"}, {"notificationType", "school-to-both"}});
        RecordingLinks links;
        Harness h;
        h.open(m_env, &links);
        // This is a copy of the model's notice. The address is changed only in the copy and handed
        // straight to the screen, so the service never sees it.
        QJsonObject n = h.screen->model()->noticeAt(h.rowOf("Odd link"));
        QCOMPARE(n.value("_id").toString(), id);
        // One address names a local file and the other a made-up scheme. Both must end in a
        // message and not in the link opener's record.
        for (const QString &address : {QStringLiteral("file:///etc/passwd"), QStringLiteral("korvex-evil://run")}) {
            n["fileUrl"] = address;
            h.screen->openNotice(n);
            QTest::mouseClick(h.screen->detailsDialog()->viewFileButton(), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return openMessageBox(h.window.get()) != nullptr; }));
            QMessageBox *box = openMessageBox(h.window.get());
            QVERIFY(box->text().contains("cannot be opened"));
            box->button(QMessageBox::Ok)->click();
            // The box has to be gone before the next address is tried, or the wait above would
            // find the old one and pass at once.
            QVERIFY(waitUntil([&] { return openMessageBox(h.window.get()) == nullptr; }));
        }
        QVERIFY(links.opened.isEmpty());
        h.screen->detailsDialog()->close();
    }

    void aRefreshShowsTheNewestFirst_data()
    {
        QTest::addColumn<bool>("newNotice");
        QTest::newRow("a new notice came meanwhile") << true;
        QTest::newRow("nothing new") << false;
    }
    void aRefreshShowsTheNewestFirst()
    {
        QFETCH(bool, newNotice);
        Harness h;
        h.open(m_env);
        // A low window makes sure that there is something to scroll.
        h.window->resize(1024, 500);
        QListView *list = h.screen->listView();
        QVERIFY(waitUntil([&] { return list->verticalScrollBar()->maximum() > 0; }));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        // Proves that the list has really left its top. Otherwise the position of 0 after the
        // refresh would say nothing.
        QVERIFY(list->indexAt(QPoint(10, 5)).row() > 0);
        const QString header = QStringLiteral("Fresh circular %1").arg(newNotice);
        if (newNotice)
            publishDirect(m_env, {{"header", header}, {"message", "Read me"}, {"notificationType", "school-to-both"}});
        QTest::mouseClick(h.screen->refreshButton(), Qt::LeftButton);
        // Listening starts only after the click, so this counts on the load finishing later, from
        // the event loop.
        QVERIFY(waitFor(h.screen, SIGNAL(noticesLoaded())));
        // The list goes back to its top in both cases, whether or not something new has arrived.
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(list->indexAt(QPoint(10, 5)).row(), 0);
        if (newNotice)
            QCOMPARE(h.screen->model()->noticeAt(0).value("header").toString(), header);
    }

    // Notices are two lines each, so a window shows many at once.
    void aScreenfulHoldsManyNotices_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("1280 x 840") << QSize(1280, 840) << 7;
        QTest::newRow("1024 x 640") << QSize(1024, 640) << 4;
    }
    void aScreenfulHoldsManyNotices()
    {
        QFETCH(QSize, size);
        QFETCH(int, atLeast);
        Harness h;
        h.open(m_env);
        h.window->resize(size);
        QListView *list = h.screen->listView();
        QVERIFY(h.screen->model()->rowCount() >= atLeast);
        // Declared outside the lambda so that the failure message can name the last number
        // counted.
        int whole = 0;
        const auto count = [&] {
            whole = 0;
            for (int r = 0; r < h.screen->model()->rowCount(); ++r) {
                const QRect row = list->visualRect(h.screen->model()->index(r));
                // Only rows that lie whole within the viewport count; one cut off at the top or
                // bottom does not.
                if (row.top() >= 0 && row.bottom() <= list->viewport()->height())
                    ++whole;
            }
            return whole >= atLeast;
        };
        // The result is not used here: this only gives the layout up to three seconds to settle
        // after the resize. The check that follows counts once more.
        waitUntil(count, 3000);
        QVERIFY2(count(),
                 qPrintable(
                     QStringLiteral("%1 notices whole in a list %2 high").arg(whole).arg(list->viewport()->height())));
    }

    void editSwitchAndDelete()
    {
        publishDirect(m_env, {{"header", "Edit me"}, {"message", "Old"}, {"notificationType", "school-to-teachers"}});
        Harness h;
        h.open(m_env);
        h.clickRow(h.rowOf("Edit me"));
        NoticeDetailsDialog *details = h.screen->detailsDialog();
        QVERIFY(waitUntil([&] { return details->isOpen(); }));
        QVERIFY(details->editButton()->isVisible());
        QTest::mouseClick(details->editButton(), Qt::LeftButton);
        EditNoticeDialog *edit = h.screen->editDialog();
        QVERIFY(waitUntil([&] { return edit->isOpen(); }));
        edit->messageField()->clear();
        // An empty message cannot be saved, and the button follows the field at once in both
        // directions.
        QVERIFY(!edit->submitButton()->isEnabled());
        QTest::keyClicks(edit->messageField(), "  New text  ");
        QVERIFY(edit->submitButton()->isEnabled());
        QTest::mouseClick(edit->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !edit->isOpen(); }));
        QCOMPARE(h.screen->notice(), QStringLiteral("Notice updated. Emails already sent are not changed."));
        // The service has the text without the spaces typed around it, and the details, still open
        // behind the edit dialog, show the same text without being opened again.
        QCOMPARE(stored(m_env, "Edit me").value("message").toString(), QStringLiteral("New text"));
        QCOMPARE(details->messageLabel()->text(), QStringLiteral("New text"));

        // Turning off asks first; cancelling sends nothing.
        QCOMPARE(details->switchButton()->text(), QStringLiteral("Turn off"));
        QTest::mouseClick(details->switchButton(), Qt::LeftButton);
        answer(h.window.get(), QMessageBox::Cancel);
        // The edit made above went to the service too. Asking for PATCH on this notice separates
        // the switch from it.
        QVERIFY(m_env.requests("PATCH", "/notification/" + stored(m_env, "Edit me").value("_id").toString()).isEmpty());
        QTest::mouseClick(details->switchButton(), Qt::LeftButton);
        answer(h.window.get(), QMessageBox::Yes);
        QVERIFY(waitUntil([&] { return details->switchButton()->text() == QStringLiteral("Turn on"); }));
        // Turning off only changes the status. The notice stays at the service and can be turned
        // on again.
        QCOMPARE(stored(m_env, "Edit me").value("status").toString(), QStringLiteral("inactive"));
        // Turning on asks nothing.
        QTest::mouseClick(details->switchButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return details->switchButton()->text() == QStringLiteral("Turn off"); }));
        QCOMPARE(stored(m_env, "Edit me").value("status").toString(), QStringLiteral("active"));
        QVERIFY(openMessageBox(h.window.get()) == nullptr);

        QTest::mouseClick(details->deleteButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return openMessageBox(h.window.get()) != nullptr; }));
        QCOMPARE(openMessageBox(h.window.get())->text(), QStringLiteral("Delete \"Edit me\" permanently?"));
        // The box was waited for above only so that its question could be read; this call finds
        // the same one still open.
        answer(h.window.get(), QMessageBox::Yes);
        QVERIFY(waitUntil([&] { return h.screen->notice() == QStringLiteral("Notice deleted."); }));
        QVERIFY(stored(m_env, "Edit me").isEmpty());
        QCOMPARE(h.rowOf("Edit me"), -1);
        // The details close by themselves, since the notice they showed no longer exists.
        QVERIFY(!details->isOpen());
    }

    void platformNoticeOffersNoManagement()
    {
        Harness h;
        h.open(m_env);
        // The search brings the notice into the model's rows wherever it stands in the list, so
        // that rowOf can find it.
        QTest::keyClicks(h.screen->searchField(), "platform maintenance");
        const int row = h.rowOf("Platform maintenance");
        QVERIFY(row >= 0);
        h.clickRow(row);
        QVERIFY(waitUntil([&] { return h.screen->detailsDialog()->isOpen(); }));
        // The director may change the school's own notices, so it is the notice's type that takes
        // the buttons away here.
        QVERIFY(!h.screen->detailsDialog()->editButton()->isVisible());
        QVERIFY(!h.screen->detailsDialog()->deleteButton()->isVisible());
        h.screen->detailsDialog()->close();
    }

    // Offline: an attachment is refused and nothing is queued; without one the announcement is queued and
    // reaches the service once on replay.
    void offlinePublishing()
    {
        Harness h;
        // Opened while the service is still up, so the list is loaded before the connection goes.
        h.open(m_env);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        h.screen->setFileChooser([path] { return path; });
        QVERIFY(m_env.sandbox.down());
        // Stopping the sandbox takes the service away, and this tells the application to treat
        // itself as offline.
        m_env.data->schoolStore()->setOfflineMode(true);
        QTest::mouseClick(h.screen->newButton(), Qt::LeftButton);
        ComposeNoticeDialog *d = h.screen->composeDialog();
        QVERIFY(waitUntil([&] { return d->isOpen(); }));
        QTest::mouseClick(d->attachButton(), Qt::LeftButton);
        QTest::keyClicks(d->headlineField(), "Offline notice");
        QTest::keyClicks(d->messageField(), "Sent later.");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QCOMPARE(d->error(),
                 QStringLiteral("Could not save: no connection to the school service. Your changes are still here. An "
                                "attachment needs a connection: remove the file to keep the announcement on this "
                                "computer, or publish it when you are back online."));
        // A refused save must lose nothing: the dialog stays open with its text, and the queue
        // stays empty, so there is no half-kept announcement.
        QCOMPARE(d->headlineField()->text(), QStringLiteral("Offline notice"));
        QVERIFY(d->isOpen());
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), qsizetype(0));

        // An empty attachment removes the file, as the message asks. The same text can then be
        // sent again without retyping.
        d->setAttachment({});
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !d->isOpen(); }));
        QCOMPARE(h.screen->notice(),
                 QStringLiteral("Announcement saved on this computer. It will be published when you are back online."));
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), qsizetype(1));
        // Listed at once, marked, and not offered for changes until the service has it.
        const int row = h.rowOf("Offline notice");
        QVERIFY(row >= 0);
        QCOMPARE(h.screen->model()->index(row).data(NotificationListModel::MarkRole).toString(),
                 QStringLiteral("Waiting to sync"));
        h.clickRow(row);
        QVERIFY(waitUntil([&] { return h.screen->detailsDialog()->isOpen(); }));
        QVERIFY(!h.screen->detailsDialog()->editButton()->isVisible());
        QVERIFY(!h.screen->detailsDialog()->deleteButton()->isVisible());
        h.screen->detailsDialog()->close();

        QVERIFY(m_env.sandbox.up());
        m_env.data->schoolStore()->setOfflineMode(false);
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        // A second run must not send the notice again. The log, cleared when the screen opened,
        // has to show exactly one POST for the whole test.
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        m_env.settle();
        QCOMPARE(m_env.requests("POST", "/notification").size(), 1);
        QCOMPARE(stored(m_env, "Offline notice").value("message").toString(), QStringLiteral("Sent later."));
    }

    // A notice published offline and refused at replay stays listed with the service's reason, and is
    // still not offered for changes: it has no place at the service that an edit or deletion could reach.
    void refusedOfflineNoticeOffersNoChanges()
    {
        Harness h;
        h.open(m_env);
        QVERIFY(m_env.sandbox.down());
        m_env.data->schoolStore()->setOfflineMode(true);
        QTest::mouseClick(h.screen->newButton(), Qt::LeftButton);
        ComposeNoticeDialog *d = h.screen->composeDialog();
        QVERIFY(waitUntil([&] { return d->isOpen(); }));
        // No file is attached this time, so the announcement goes straight to the queue, as its
        // size of 1 confirms.
        QTest::keyClicks(d->headlineField(), "Refused notice");
        QTest::keyClicks(d->messageField(), "Never published.");
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !d->isOpen(); }));
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), qsizetype(1));

        // Arranged before the service comes back, so that the replay cannot get through first. It
        // applies to one request, answered with 422 and this reason.
        QVERIFY(m_env.sandbox.failNext("/notification", 1, 422, QJsonObject{{"message", "Notice board is full"}}));
        QVERIFY(m_env.sandbox.up());
        m_env.data->schoolStore()->setOfflineMode(false);
        m_env.replayQueue();
        // A missing row gives a text of its own, so a failed comparison tells a lost notice from a
        // wrong mark.
        const auto markOf = [&] {
            const int row = h.rowOf("Refused notice");
            return row < 0 ? QStringLiteral("(not listed)")
                           : h.screen->model()->index(row).data(NotificationListModel::MarkRole).toString();
        };
        // The mark is read afresh on each attempt, since it changes some time after the replay.
        QTRY_COMPARE_WITH_TIMEOUT(markOf(), QStringLiteral("Refused: Notice board is full"), 15000);
        h.clickRow(h.rowOf("Refused notice"));
        QVERIFY(waitUntil([&] { return h.screen->detailsDialog()->isOpen(); }));
        QVERIFY(!h.screen->detailsDialog()->editButton()->isVisible());
        QVERIFY(!h.screen->detailsDialog()->deleteButton()->isVisible());
        h.screen->detailsDialog()->close();
        // The refused write would otherwise stay for the tests that follow; the next one counts on
        // exactly one change being left in the queue.
        m_env.data->mutationQueue()->clearQueue();
    }

    // An edit and a switch made offline stay on the notice through a reading of the offline copy; at
    // replay the service takes the switch and refuses the edit, and the notice then shows the
    // service's headline, switched off, marked with the reason.
    void writesKeptOfflineSurviveAReadingAndARefusalIsNamed()
    {
        const QString id = publishDirect(
            m_env, {{"header", "Uniform inspection"}, {"message", "Tuesday."}, {"notificationType", "school-to-both"}});
        QVERIFY(!id.isEmpty());
        Harness h;
        h.open(m_env);
        const auto mark = [&](const QString &header) {
            const int row = h.rowOf(header);
            return row < 0 ? QStringLiteral("(not listed)")
                           : h.screen->model()->index(row).data(NotificationListModel::MarkRole).toString();
        };
        // Only the service is stopped and offline mode is not set by the test, so the writes have
        // to be kept because the requests fail.
        QVERIFY(m_env.sandbox.down());
        NoticeDetailsDialog *details = h.screen->detailsDialog();
        h.clickRow(h.rowOf("Uniform inspection"));
        QVERIFY(waitUntil([&] { return details->isOpen(); }));
        // Connected before the first write, so no signal is missed. Each wait is for one further
        // write: first the edit, then the switch.
        QSignalSpy written(h.screen, &NotificationsScreen::writeFinished);
        QTest::mouseClick(details->editButton(), Qt::LeftButton);
        EditNoticeDialog *edit = h.screen->editDialog();
        // Selecting the text makes the typing replace the old headline and not add to it.
        edit->headlineField()->selectAll();
        QTest::keyClicks(edit->headlineField(), "Uniform inspection on Monday");
        QTest::mouseClick(edit->submitButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        QTest::mouseClick(details->switchButton(), Qt::LeftButton);
        answer(h.window.get(), QMessageBox::Yes);
        QVERIFY(written.wait(15000));
        details->close();

        QSignalSpy loaded(h.screen, &NotificationsScreen::noticesLoaded);
        QTest::mouseClick(h.screen->refreshButton(), Qt::LeftButton);
        QVERIFY(loaded.wait(15000));
        // What was read from the offline copy does not hold the two changes, so the screen has to
        // lay the waiting writes over it. The notice is therefore found under its new headline and
        // is already inactive.
        QCOMPARE(mark("Uniform inspection on Monday"), QStringLiteral("Waiting to sync"));
        QVERIFY(notices::isInactive(h.screen->model()->noticeAt(h.rowOf("Uniform inspection on Monday"))));

        // Only one request for this notice is refused. The edit was queued first and meets the
        // refusal; the switch comes after it and gets through.
        QVERIFY(
            m_env.sandbox.failNext("/notification/" + id, 1, 422, QJsonObject{{"message", "Headline already used"}}));
        QVERIFY(m_env.sandbox.up());
        m_env.replayQueue();
        // The accepted switch has left the queue and the refused edit has stayed, which leaves
        // one.
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), qsizetype(1));
        QTRY_COMPARE_WITH_TIMEOUT(mark("Uniform inspection"), QStringLiteral("Refused: Headline already used"), 15000);
        // The list follows the service by itself: the switch it took, without the edit it refused.
        QTRY_VERIFY_WITH_TIMEOUT(notices::isInactive(h.screen->model()->noticeAt(h.rowOf("Uniform inspection"))),
                                 15000);
        QCOMPARE(mark("Uniform inspection"), QStringLiteral("Refused: Headline already used"));
        // The refused headline must not remain as a second row or in place of the service's own.
        QCOMPARE(h.rowOf("Uniform inspection on Monday"), -1);
        QCOMPARE(stored(m_env, "Uniform inspection").value("status").toString(), QStringLiteral("inactive"));
        m_env.data->mutationQueue()->clearQueue();
        // The mark comes from the refused write in the queue, so clearing the queue must take it
        // away without a refresh.
        QTRY_COMPARE_WITH_TIMEOUT(mark("Uniform inspection"), QString(), 15000);
    }

    void teacherSeesOnlyClassBroadcasts()
    {
        // A separate sandbox, so the director's session is not disturbed. It is declared before
        // the harness and therefore outlives the screen that uses it.
        SignedInSandbox teacher;
        QVERIFY(teacher.start(SandboxProcess::teacherEmail()));
        Harness h;
        h.open(teacher);
        QVERIFY(h.screen->newButton()->isVisible());
        QTest::mouseClick(h.screen->newButton(), Qt::LeftButton);
        ComposeNoticeDialog *d = h.screen->composeDialog();
        QVERIFY(waitUntil([&] { return d->isOpen(); }));
        // The screen offers just the one audience that the rules give a teacher, so there is no
        // way to address the whole school from here.
        QCOMPARE(d->audienceField()->count(), 1);
        QCOMPARE(d->audienceField()->currentText(), QStringLiteral("Class Specific Broadcast"));
        d->close();
        const int staffRow = h.rowOf("Staff meeting on Friday");
        QVERIFY(staffRow >= 0);
        h.clickRow(staffRow);
        QVERIFY(waitUntil([&] { return h.screen->detailsDialog()->isOpen(); }));
        // The teacher can open and read this notice but not change it, since it is not a class
        // broadcast of their own.
        QVERIFY(!h.screen->detailsDialog()->editButton()->isVisible());
        h.screen->detailsDialog()->close();
    }

    void adminOfficerCannotPublish()
    {
        SignedInSandbox admin;
        QVERIFY(admin.start(SandboxProcess::adminOfficerEmail()));
        Harness h;
        h.open(admin);
        QVERIFY(!h.screen->newButton()->isVisible());
        // Not being allowed to publish does not hide the notices: the list is filled and the
        // details open, only without the buttons for changes.
        QVERIFY(h.screen->model()->rowCount() > 0);
        h.clickRow(0);
        QVERIFY(waitUntil([&] { return h.screen->detailsDialog()->isOpen(); }));
        QVERIFY(!h.screen->detailsDialog()->editButton()->isVisible());
        QVERIFY(!h.screen->detailsDialog()->switchButton()->isVisible());
        h.screen->detailsDialog()->close();
    }
};

// Creates the application that the widgets need and runs the tests. The .moc file belongs here
// because the test class is declared in this source file.
QTEST_MAIN(NotificationsScreenTest)
#include "NotificationsScreenTest.moc"
