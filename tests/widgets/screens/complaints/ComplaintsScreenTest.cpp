/*
 * Drives the complaints screen with simulated clicks and key presses against a sandbox service,
 * then compares what the user sees with what the service has stored. One signed-in environment
 * lives for the whole run, while the tests that need a window build their own and wait for it to
 * load. Online tests send a write and read it back from the service. Offline tests take the
 * service down, write, check the waiting marks and badge text, then bring it up and replay the
 * mutation queue. The order matters there: the screen must have loaded before the service goes
 * down, and the service must be up before the replay.
 */
#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "screens/complaints/ComplaintDialogs.h"
#include "screens/complaints/ComplaintRecords.h"
#include "screens/complaints/ComplaintTableModel.h"
#include "screens/complaints/ComplaintsScreen.h"

#include "data/DataLayer.h"
#include "data/MutationQueue.h"
#include "data/SessionStore.h"
#include "kit/Icons.h"
#include "kit/PageHeader.h"

#include <QComboBox>
#include <QIcon>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {
// A window holding one complaints screen. Tests build a new one each, so a search text or status
// filter typed in one test does not carry over to the next.
struct Harness : ScreenWindow<ComplaintsScreen> {
    // Must return void, because QVERIFY leaves the enclosing function with a bare return when it
    // fails.
    void open(SignedInSandbox &env) { QVERIFY(showLoaded(env)); }
    // Finds a ticket in the screen's own list, so it also sees local changes the service has not
    // received. The first match wins, so a test that needs one particular ticket must use a
    // subject no other ticket has. With no match the result is an empty object, which callers test
    // with isEmpty().
    QJsonObject ticket(const QString &subject) const
    {
        for (const QJsonObject &t : screen->tickets())
            if (t.value("subject").toString() == subject)
                return t;
        return {};
    }
};

// Asks the service itself for the ticket, going round the screen and its local data. Comparing
// this with Harness::ticket() tells a change that is merely shown from one that was really saved.
// Gives an empty object if the subject is not in the returned list.
QJsonObject stored(SignedInSandbox &env, const QString &subject)
{
    const auto r = env.sandbox.get("/complain/school", env.token());
    for (const QJsonValue &v : r.object().value("data").toArray())
        if (v.toObject().value("subject").toString() == subject)
            return v.toObject();
    return {};
}
} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() once at the
// start and cleanup() after each test. Since the environment is shared, tests read the open count
// or reply count on entry and check the difference instead of assuming a fixed total.
class ComplaintsScreenTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;

private Q_SLOTS:
    // If this check fails, Qt Test runs none of the tests, so they can rely on a signed-in
    // director.
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::directorEmail())); }
    // A test that stopped halfway leaves the service up and nothing queued for the next.
    void cleanup() { QVERIFY(m_env.reset()); }

    // Supplies the rows for the test of the same name without the suffix. The rows cover the
    // fallbacks: a missing sender or a blank first name gives "Staff Member", a surname alone is
    // shown without a leading space, and an unknown or absent complainType is labelled "Internal
    // School".
    void recordsAsTheDeskShowsThem_data()
    {
        QTest::addColumn<QJsonObject>("ticket");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("channel");
        QTest::newRow("no sender") << QJsonObject{{"complainType", "staff-to-school"}} << "Staff Member"
                                   << "Internal School";
        QTest::newRow("empty names") << QJsonObject{{"senderId", QJsonObject{{"firstName", " "}}},
                                                    {"complainType", "school-to-admin"}}
                                     << "Staff Member" << "Platform Support";
        QTest::newRow("surname only") << QJsonObject{{"senderId", QJsonObject{{"surname", "Okafor"}}},
                                                     {"complainType", "other"}}
                                      << "Okafor" << "Internal School";
        QTest::newRow("full") << QJsonObject{{"senderId", QJsonObject{{"firstName", "Ada"}, {"surname", "Obi"}}}}
                              << "Ada Obi" << "Internal School";
    }
    void recordsAsTheDeskShowsThem()
    {
        // The fetched names and types must match the columns added in the data function, or Qt
        // Test aborts the row.
        QFETCH(QJsonObject, ticket);
        QFETCH(QString, sender);
        QFETCH(QString, channel);
        QCOMPARE(complaints::senderName(ticket), sender);
        QCOMPARE(complaints::channelLabel(ticket.value("complainType").toString()), channel);
        // The sender's name is searched as shown.
        QCOMPARE(complaints::filtered({ticket}, sender.toLower(), "all").size(), qsizetype(1));
    }

    void badgeCountsOpenTicketsWhateverTheFilter()
    {
        Harness h;
        h.open(m_env);
        // Taken from the full ticket list, not the listed rows, so the same number must still be
        // in the badge after the filter changes.
        const int open = complaints::openCount(h.screen->tickets());
        QVERIFY(open > 0);
        QCOMPARE(h.screen->header()->badge(), QStringLiteral("%1 Open Tickets").arg(open));
        QTest::mouseClick(h.screen->statusButton("resolved"), Qt::LeftButton);
        for (const QJsonObject &t : h.screen->listed())
            QCOMPARE(t.value("status").toString(), QStringLiteral("resolved"));
        QCOMPARE(h.screen->header()->badge(), QStringLiteral("%1 Open Tickets").arg(open));
        // Back to all statuses before searching, so the search is not limited to resolved tickets.
        // The upper-case query also shows that the search ignores case, and it must match exactly
        // one ticket for row 0 below to be the right one.
        QTest::mouseClick(h.screen->statusButton("all"), Qt::LeftButton);
        QTest::keyClicks(h.screen->searchField(), "ROOF");
        QCOMPARE(h.screen->listed().size(), qsizetype(1));
        QCOMPARE(h.screen->model()->data(h.screen->model()->index(0, ComplaintTableModel::Category), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("Internal School"));
    }

    // The state column writes its word in letters the font has and draws its mark from the icon set.
    void stateMarksComeFromTheIconSet()
    {
        Harness h;
        h.open(m_env);
        QTableView *table = h.screen->findChild<QTableView *>();
        QVERIFY(table);
        const QFontMetrics fm(table->font());
        QSet<QString> seen;
        const ComplaintTableModel *model = h.screen->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex cell = model->index(r, ComplaintTableModel::Status);
            const QString text = cell.data(Qt::DisplayRole).toString();
            const bool resolved = complaints::isResolved(model->ticketAt(r));
            QCOMPARE(text, resolved ? QStringLiteral("Resolved") : QStringLiteral("Pending"));
            // A character missing from the font would be drawn from a fallback font or as a box,
            // so each letter is checked against the table's own font.
            for (const QChar c : text)
                QVERIFY(fm.inFont(c));
            const QIcon mark = cell.data(Qt::DecorationRole).value<QIcon>();
            QVERIFY(!mark.isNull());
            const QColor tone = ComplaintTableModel::statusColor(model->ticketAt(r));
            // Compared as images, because two QIcon objects cannot be compared by content. Size
            // and colour must be the same on both sides for the pixels to agree.
            QCOMPARE(
                mark.pixmap(14).toImage(),
                iconPixmap(resolved ? QStringLiteral("circle-check") : QStringLiteral("clock"), tone, 14).toImage());
            seen.insert(text);
        }
        // Without a pending ticket in the table the loop would never have checked the clock icon.
        QVERIFY(seen.contains(QStringLiteral("Pending")));
    }

    void fileReplyAndResolve()
    {
        Harness h;
        h.open(m_env);
        QTest::mouseClick(h.screen->fileButton(), Qt::LeftButton);
        FileTicketDialog *file = h.screen->fileDialog();
        QVERIFY(waitUntil([&] { return file->isOpen(); }));
        // Submitting the empty form must move the focus to the subject field and send nothing.
        QTest::mouseClick(file->submitButton(), Qt::LeftButton);
        QVERIFY(file->subjectField()->hasFocus());
        QVERIFY(m_env.requests("POST", "/complain/school-to-admin").isEmpty());
        // Index 1 is the staff-to-school channel, as the stored complainType confirms below. The
        // offline filing test leaves this field alone, and its ticket goes to school-to-admin.
        file->channelField()->setCurrentIndex(1);
        // The tags are there on purpose: a QLabel left to detect the format would show a bold word
        // and drop the tags. The thread must show subject and reply exactly as typed, hence the
        // PlainText checks.
        QTest::keyClicks(file->subjectField(), "<b>Chalk</b> shortage");
        QTest::keyClicks(file->descriptionField(), "No chalk in JSS2.");
        QTest::mouseClick(file->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !file->isOpen(); }));
        // The dialog closing and the ticket reaching the list are separate events, so each gets
        // its own wait.
        QVERIFY(waitUntil([&] { return !h.ticket("<b>Chalk</b> shortage").isEmpty(); }));
        QCOMPARE(stored(m_env, "<b>Chalk</b> shortage").value("complainType").toString(), QStringLiteral("staff-to-school"));

        h.screen->openThread(h.ticket("<b>Chalk</b> shortage"));
        ThreadDialog *thread = h.screen->threadDialog();
        QVERIFY(thread->isOpen());
        QCOMPARE(thread->subjectLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(thread->subjectLabel()->text(), QStringLiteral("<b>Chalk</b> shortage"));
        QVERIFY(thread->noRepliesLabel()->isVisible());
        QTest::mouseClick(thread->replyButton(), Qt::LeftButton);
        ReplyDialog *reply = h.screen->replyDialog();
        QVERIFY(waitUntil([&] { return reply->isOpen(); }));
        QTest::keyClicks(reply->replyField(), "Ordered <i>today</i>.");
        QTest::mouseClick(reply->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !reply->isOpen(); }));
        // Closing the reply dialog must leave the thread open beneath it, already showing the new
        // reply. The reply is then checked in three places: the thread, the screen's list and the
        // service.
        QVERIFY(thread->isOpen());
        QCOMPARE(thread->replyMessages().size(), qsizetype(1));
        QCOMPARE(thread->replyMessages().first()->text(), QStringLiteral("Ordered <i>today</i>."));
        QCOMPARE(thread->replyMessages().first()->textFormat(), Qt::PlainText);
        QCOMPARE(h.ticket("<b>Chalk</b> shortage").value("replies").toArray().size(), 1);
        QCOMPARE(stored(m_env, "<b>Chalk</b> shortage").value("replies").toArray().size(), 1);

        QVERIFY(thread->resolveButton()->isVisible());
        QTest::mouseClick(thread->resolveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !thread->resolveButton()->isVisible(); }));
        QVERIFY(waitUntil([&] { return complaints::isResolved(h.ticket("<b>Chalk</b> shortage")); }));
        QVERIFY(complaints::isResolved(stored(m_env, "<b>Chalk</b> shortage")));
        // Resolving takes away the resolve button only; a resolved ticket can still be answered.
        QVERIFY(thread->replyButton()->isVisible());
        thread->close();
    }

    // A ticket filed offline is listed at once as the user's, open and waiting, and counted as such;
    // it cannot be answered or resolved before the service has it, and can be once it has.
    void ticketFiledOfflineIsListedAndAnsweredOnceSent()
    {
        Harness h;
        h.open(m_env);
        const int open = complaints::openCount(h.screen->tickets());
        // Empties the request log so that the POST count at the end covers this test alone.
        QVERIFY(m_env.sandbox.clearLog());
        QVERIFY(m_env.sandbox.down());
        // Connected before the click so that the write's signal cannot be missed.
        QSignalSpy written(h.screen, &ComplaintsScreen::writeFinished);
        QTest::mouseClick(h.screen->fileButton(), Qt::LeftButton);
        QTest::keyClicks(h.screen->fileDialog()->subjectField(), "Broken louvres in SS1");
        QTest::keyClicks(h.screen->fileDialog()->descriptionField(), "Three louvres fell out.");
        QTest::mouseClick(h.screen->fileDialog()->submitButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        // The new ticket is named apart from the open count until it is sent. With 3 open tickets
        // the badge reads "3 Open Tickets, 1 new waiting to be filed", and after the replay "4
        // Open Tickets".
        QTRY_COMPARE_WITH_TIMEOUT(h.screen->header()->badge(),
                                  QStringLiteral("%1 Open Tickets, 1 new waiting to be filed").arg(open), 15000);
        QTest::keyClicks(h.screen->searchField(), "louvres");
        QCOMPARE(h.screen->model()->rowCount(), 1);
        // Looks the cell up afresh on each call, since the replay changes the row. Row 0 is the
        // right one only while the search keeps the list to this single ticket.
        const auto cell = [&](int column) { return h.screen->model()->index(0, column).data().toString(); };
        QCOMPARE(cell(ComplaintTableModel::Status), QStringLiteral("Pending\nWaiting to sync"));
        // Only the first line of the sender cell is the name. The expected value wraps the
        // session's user as senderId, so it goes through the same naming rules as a ticket from
        // the service.
        QCOMPARE(cell(ComplaintTableModel::Sender).section('\n', 0, 0),
                 complaints::senderName(
                     QJsonObject{{"senderId", m_env.data->sessionStore()->state().user.value_or(QJsonObject())}}));
        h.screen->openThread(h.screen->model()->ticketAt(0));
        ThreadDialog *thread = h.screen->threadDialog();
        QVERIFY(!thread->replyButton()->isVisible());
        QVERIFY(!thread->resolveButton()->isVisible());

        QVERIFY(m_env.sandbox.up());
        m_env.replayQueue();
        QTRY_COMPARE_WITH_TIMEOUT(cell(ComplaintTableModel::Status), QStringLiteral("Pending"), 15000);
        QCOMPARE(h.screen->header()->badge(), QStringLiteral("%1 Open Tickets").arg(open + 1));
        QCOMPARE(m_env.requests("POST", "/complain/school-to-admin").size(), 1);
        thread->close();
        // Opened again with the row's current record, because the one used earlier was taken
        // before the service had the ticket. The same dialog object is reused, so the thread
        // pointer stays valid.
        h.screen->openThread(h.screen->model()->ticketAt(0));
        QVERIFY(thread->replyButton()->isVisible());
        QVERIFY(thread->resolveButton()->isVisible());
        thread->close();
    }

    // Offline the reply shows at once with the current time; the replay delivers it once.
    void replyQueuedOfflineAndReplayedOnce()
    {
        Harness h;
        h.open(m_env);
        const QJsonObject t = h.ticket("Leaking roof in JSS2 B");
        QVERIFY(!t.isEmpty());
        const int before = t.value("replies").toArray().size();
        // The thread is opened while the service is still up; only the reply itself is written
        // offline.
        h.screen->openThread(t);
        ThreadDialog *thread = h.screen->threadDialog();
        QVERIFY(m_env.sandbox.down());
        QTest::mouseClick(thread->replyButton(), Qt::LeftButton);
        ReplyDialog *reply = h.screen->replyDialog();
        QVERIFY(waitUntil([&] { return reply->isOpen(); }));
        QTest::keyClicks(reply->replyField(), "A roofer comes on Monday.");
        QTest::mouseClick(reply->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !reply->isOpen(); }, 20000));
        QCOMPARE(thread->replyMessages().size(), qsizetype(before + 1));
        QCOMPARE(thread->replyMessages().last()->text(), QStringLiteral("A roofer comes on Monday."));
        const QJsonArray local = h.ticket("Leaking roof in JSS2 B").value("replies").toArray();
        QCOMPARE(local.size(), before + 1);
        const QDateTime at = QDateTime::fromString(local.last().toObject().value("createdAt").toString(), Qt::ISODateWithMs);
        QVERIFY(qAbs(at.secsTo(QDateTime::currentDateTimeUtc())) < 600);
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), qsizetype(1));

        QVERIFY(m_env.sandbox.up());
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        // The second pass should find nothing left to send. If the first had kept the delivered
        // reply in the queue, it would go out again and the POST count below would be 2.
        QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
        m_env.settle();
        QCOMPARE(m_env.requests("POST", "/complain/school/" + t.value("_id").toString() + "/reply").size(), 1);
        const QJsonArray serviceReplies = stored(m_env, "Leaking roof in JSS2 B").value("replies").toArray();
        QCOMPARE(serviceReplies.size(), before + 1);
        QCOMPARE(serviceReplies.last().toObject().value("message").toString(), QStringLiteral("A roofer comes on Monday."));
        thread->close();
    }

    // Offline, a resolution and a reply show on the ticket at once and the open count says what
    // waits to change it; at replay the service takes the resolution and refuses the reply, and
    // the thread and the row name the refusal with the service's reason.
    void queuedResolutionIsCountedAndARefusedReplyIsNamed()
    {
        // Filed directly with the service before the screen opens, so the ticket arrives with the
        // first load and is already part of the open count. Having its own ticket also keeps the
        // resolution away from those other tests use.
        QCOMPARE(m_env.sandbox
                     .call("POST", "/complain/staff-to-school",
                           QJsonObject{{"subject", "Generator noise"}, {"message", "Too loud during exams."}},
                           m_env.token())
                     .status,
                 201);
        Harness h;
        h.open(m_env);
        const QJsonObject t = h.ticket("Generator noise");
        QVERIFY(!t.isEmpty());
        const int open = complaints::openCount(h.screen->tickets());
        // Searches by subject instead of trusting a row number, and gives an empty string when the
        // ticket is not listed, which fails the comparisons.
        const auto statusCell = [&] {
            for (int r = 0; r < h.screen->model()->rowCount(); ++r)
                if (h.screen->model()->ticketAt(r).value("subject") == QStringLiteral("Generator noise"))
                    return h.screen->model()->index(r, ComplaintTableModel::Status).data().toString();
            return QString();
        };
        // Gives the heading text only when exactly one reply is marked as waiting; none or several
        // give an empty string and fail the check.
        const auto replyHead = [&]() -> QString {
            const QList<QLabel *> heads = h.screen->threadDialog()->findChildren<QLabel *>("replyWaiting");
            return heads.size() == 1 ? heads.first()->text() : QString();
        };
        QTest::keyClicks(h.screen->searchField(), "generator");
        h.screen->openThread(t);
        ThreadDialog *thread = h.screen->threadDialog();

        QVERIFY(m_env.sandbox.down());
        QSignalSpy written(h.screen, &ComplaintsScreen::writeFinished);
        QTest::mouseClick(thread->resolveButton(), Qt::LeftButton);
        QVERIFY(written.wait(15000));
        // The row already reads "Resolved", but the ticket stays in the open count until the
        // service accepts the change. With 4 open the badge says "4 Open Tickets, 1 waiting to be
        // resolved", and after the replay "3 Open Tickets".
        QTRY_COMPARE_WITH_TIMEOUT(h.screen->header()->badge(),
                                  QStringLiteral("%1 Open Tickets, 1 waiting to be resolved").arg(open), 15000);
        QCOMPARE(statusCell(), QStringLiteral("Resolved\nWaiting to sync"));
        QTest::mouseClick(thread->replyButton(), Qt::LeftButton);
        QTest::keyClicks(h.screen->replyDialog()->replyField(), "Silencer ordered.");
        QTest::mouseClick(h.screen->replyDialog()->submitButton(), Qt::LeftButton);
        // wait() needs a new signal after it is called, so the one from the resolution does not
        // satisfy it.
        QVERIFY(written.wait(15000));
        QVERIFY2(replyHead().endsWith(QStringLiteral(" · Waiting to sync")), qPrintable(replyHead()));
        QCOMPARE(thread->replyMessages().last()->text(), QStringLiteral("Silencer ordered."));

        const QString replyPath = "/complain/school/" + t.value("_id").toString() + "/reply";
        // Set up before the replay starts, so that the queued reply is the request that meets the
        // 422. Only the reply path is affected, which lets the resolution through.
        QVERIFY(m_env.sandbox.failNext(replyPath, 1, 422, QJsonObject{{"message", "Ticket is locked"}}));
        QVERIFY(m_env.sandbox.up());
        m_env.replayQueue();
        // Of the two queued writes the resolution has gone, while the refused reply stays in the
        // queue so its refusal can be shown.
        QCOMPARE(m_env.data->mutationQueue()->mutations().size(), qsizetype(1));
        QTRY_VERIFY2_WITH_TIMEOUT(replyHead().endsWith(QStringLiteral(" · Refused: Ticket is locked")),
                                  qPrintable(replyHead()), 15000);
        // The two lines have different sources: the first is the accepted resolution, the second
        // the refusal of the reply.
        QTRY_COMPARE_WITH_TIMEOUT(statusCell(), QStringLiteral("Resolved\nRefused: Ticket is locked"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(h.screen->header()->badge(), QStringLiteral("%1 Open Tickets").arg(open - 1), 15000);
        const QJsonObject kept = stored(m_env, "Generator noise");
        QCOMPARE(kept.value("status").toString(), QStringLiteral("resolved"));
        QVERIFY(kept.value("replies").toArray().isEmpty());
        QCOMPARE(m_env.requests("PATCH", "/complain/school/" + t.value("_id").toString() + "/resolve").size(), 1);
        thread->close();
    }

    // With the service up, a refusal is told to the user in a message box with the service's own
    // words, and the reply is not queued. This differs from a refusal at replay, which is marked
    // on the thread and the row.
    void refusedReplyIsAnAlert()
    {
        Harness h;
        h.open(m_env);
        const QJsonObject t = h.ticket("Projector bulb");
        h.screen->openThread(t);
        QVERIFY(m_env.sandbox.failNext("/complain/school/" + t.value("_id").toString() + "/reply", 1, 422,
                                       QJsonObject{{"message", "Ticket is locked"}}));
        QTest::mouseClick(h.screen->threadDialog()->replyButton(), Qt::LeftButton);
        QTest::keyClicks(h.screen->replyDialog()->replyField(), "x");
        QTest::mouseClick(h.screen->replyDialog()->submitButton(), Qt::LeftButton);
        // The answer arrives asynchronously, so the box has to be waited for before its text is
        // read.
        QVERIFY(waitUntil([&] { return openMessageBox(h.window.get()) != nullptr; }));
        QCOMPARE(openMessageBox(h.window.get())->text(), QStringLiteral("Ticket is locked"));
        openMessageBox(h.window.get())->close();
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    }
};

// Provides main() with an application object and runs the class above. The moc output is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ComplaintsScreenTest)
#include "ComplaintsScreenTest.moc"
