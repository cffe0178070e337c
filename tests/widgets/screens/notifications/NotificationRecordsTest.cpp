/*
 * Checks the rules behind the notices without a service or a screen: who may publish and manage,
 * badges, filters, the read state and the text of a list row. The notice rules and the row's text
 * are plain functions fed with small JSON objects built by two helpers. The read state is tested
 * over a LocalStorage in a temporary directory, where several NotificationReadState objects stand
 * for several views or users. No test depends on what another left behind.
 */
#include "screens/notifications/NotificationDelegate.h"
#include "screens/notifications/NotificationRecords.h"

#include "data/LocalStorage.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace korvex;

namespace {
// The identifier follows from the role, so "teacher" becomes "u-teacher". It therefore never
// equals "u-another-teacher", the author used for somebody else's notice.
QJsonObject staff(const QString &role, bool universal = false)
{
    return QJsonObject{{"_id", "u-" + role}, {"staffType", role}, {"isUniversalDirector", universal}};
}
// The headline is the identifier with "H " before it and the message is just "M", so a search for
// a longer word finds a notice only where a test has put that word.
QJsonObject notice(const QString &id, const QString &type = "school-to-both")
{
    return QJsonObject{{"_id", id}, {"header", "H " + id}, {"message", "M"}, {"notificationType", type}};
}
} // namespace

class NotificationRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // `author`: who issued the notice — "self" (as the service writes it, an object), "self-id" (a bare
    // identifier), "other", or nobody named.
    void manageRights_data()
    {
        // QFETCH looks columns up by these names, so name and type must agree with the test
        // function of the same name without "_data". That function runs once for each row.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("universal");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("publish");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<int>("audiences");
        QTest::newRow("director, school notice") << "director" << false << "school-to-both" << "" << true << true << 4;
        // The capital letter is deliberate: the role must be recognised whatever its case.
        QTest::newRow("principal, class notice") << "Principal" << false << "teacher-to-students" << "other" << true << true << 4;
        QTest::newRow("head mistress, staff notice") << "head-mistress" << false << "school-to-teachers" << "" << true << true << 4;
        QTest::newRow("director, platform notice") << "director" << false << "admin-to-schools" << "" << true << false << 4;
        // The flag alone decides here. The same role without it, in the "admin officer" row, may
        // neither publish nor manage and is offered no audience.
        QTest::newRow("universal director") << "admin-officer" << true << "school-to-students" << "" << true << true << 4;
        QTest::newRow("teacher, own class notice") << "teacher" << false << "teacher-to-students" << "self" << true << true << 1;
        QTest::newRow("teacher, own class notice by id") << "teacher" << false << "teacher-to-students" << "self-id" << true << true << 1;
        QTest::newRow("teacher, another's class notice") << "teacher" << false << "teacher-to-students" << "other" << true << false << 1;
        // A notice without an author belongs to no teacher, so a missing identifier must not count
        // as a match.
        QTest::newRow("teacher, class notice of nobody named") << "teacher" << false << "teacher-to-students" << "" << true << false << 1;
        // Being the author is not enough for a teacher: the notice must also be a class broadcast.
        QTest::newRow("teacher, school notice") << "teacher" << false << "school-to-both" << "self" << true << false << 1;
        QTest::newRow("teacher, platform notice") << "teacher" << false << "admin-to-schools" << "" << true << false << 1;
        QTest::newRow("admin officer") << "admin-officer" << false << "school-to-both" << "" << false << false << 0;
        // Authorship gives nothing to a role that may not publish, even on a class broadcast.
        QTest::newRow("admin officer, class notice") << "admin-officer" << false << "teacher-to-students" << "self" << false << false << 0;
        QTest::newRow("exam officer") << "exam-officer" << false << "teacher-to-students" << "" << false << false << 0;
        QTest::newRow("non-academic") << "non-academic" << false << "school-to-both" << "" << false << false << 0;
    }
    void manageRights()
    {
        QFETCH(QString, role);
        QFETCH(bool, universal);
        QFETCH(QString, type);
        QFETCH(QString, author);
        QFETCH(bool, publish);
        QFETCH(bool, manage);
        QFETCH(int, audiences);
        const QJsonObject user = staff(role, universal);
        QJsonObject n = notice("n1", type);
        // With an empty author none of the branches applies and the notice has no "createdBy" at
        // all, which differs from naming somebody else.
        if (author == "self")
            n.insert("createdBy", QJsonObject{{"_id", user.value("_id")}, {"firstName", "Emeka"}});
        else if (author == "self-id")
            n.insert("createdBy", user.value("_id"));
        else if (author == "other")
            n.insert("createdBy", QJsonObject{{"_id", "u-another-teacher"}, {"firstName", "Ngozi"}});
        QCOMPARE(notices::mayPublish(user), publish);
        QCOMPARE(notices::mayManage(user, n), manage);
        const auto offered = notices::publishAudiences(user);
        QCOMPARE(offered.size(), audiences);
        // The order of the audiences counts as well as their number, since the first one is
        // checked. With no audience there is no first element to ask for, so neither check runs.
        if (audiences == 1)
            QCOMPARE(offered.first().label, QStringLiteral("Class Specific Broadcast"));
        if (audiences == 4)
            QCOMPARE(offered.first().label, QStringLiteral("Whole School (Students & Staff)"));
    }

    void badges_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("badge");
        QTest::newRow("both") << "school-to-both" << "Whole School";
        // Both types share one badge although the filter keeps them apart, as the filters test
        // shows.
        QTest::newRow("all") << "school-to-all" << "Whole School";
        QTest::newRow("students") << "school-to-students" << "Students";
        QTest::newRow("teachers") << "school-to-teachers" << "Teachers";
        QTest::newRow("class") << "teacher-to-students" << "Class Broadcast";
        QTest::newRow("platform") << "admin-to-schools" << "General";
        // A type that is not known falls back to "General" and does not give an empty badge.
        QTest::newRow("unknown") << "parents" << "General";
    }
    void badges()
    {
        QFETCH(QString, type);
        QFETCH(QString, badge);
        QCOMPARE(notices::badgeOf(type), badge);
    }

    void filters()
    {
        QList<QJsonObject> all = {notice("a"), notice("b", "teacher-to-students"), notice("c", "school-to-all")};
        // Only this message holds the word, and in capitals, so the search for "leaf" must ignore
        // case and look beyond the headline.
        all[1]["message"] = "Bring your LEAF collections";
        notices::Filter f;
        QCOMPARE(notices::filtered(all, f, {}).size(), 3);
        f.search = "leaf";
        QCOMPARE(notices::filtered(all, f, {}).size(), 1);
        // The conditions of one filter apply together, so each is lifted before the next is tried.
        // Left in place, "leaf" would leave only "b", which has another audience, and the count
        // would be 0.
        f.search.clear();
        f.audience = "school-to-both";
        // Exact audience: "school-to-all" is not "Whole School" for the filter.
        QCOMPARE(notices::filtered(all, f, {}).size(), 1);
        f.audience = notices::kAllAudiences;
        f.unreadOnly = true;
        // The last argument is the set of read identifiers. With "a" and "c" read, only "b"
        // remains.
        const auto unread = notices::filtered(all, f, {"a", "c"});
        QCOMPARE(unread.size(), 1);
        QCOMPARE(notices::idOf(unread.first()), QStringLiteral("b"));
    }

    void deleteQuestionQuotesTheHeadline()
    {
        QCOMPARE(notices::deleteQuestion(QJsonObject{{"header", "Fee reminder"}}),
                 QStringLiteral("Delete \"Fee reminder\" permanently?"));
    }

    // Read state lives per user in the device's storage and survives a new view of the screen.
    void readStateIsPerUserAndPersists()
    {
        QTemporaryDir dir;
        LocalStorage storage(dir.filePath("local-storage.sqlite"));
        {
            // The inner block destroys this object before the next one is made, so what "again"
            // knows can only come from the storage.
            NotificationReadState first(&storage, "user-1");
            first.markRead("n1");
            first.markAllRead({notice("n2"), notice("n3")});
            // "n1" and "n2" have been read and "n4" has not, which gives 1. "n3" is read but not
            // in the list asked about, so it has no part in the count.
            QCOMPARE(first.unreadCount({notice("n1"), notice("n2"), notice("n4")}), 1);
        }
        NotificationReadState again(&storage, "user-1");
        QVERIFY(again.isRead("n1") && again.isRead("n3"));
        NotificationReadState other(&storage, "user-2");
        QVERIFY(!other.isRead("n1"));
        // The stored value is a JSON array of the identifiers under a key ending in the user's
        // own: "n1", "n2" and "n3" make 3.
        QCOMPARE(QJsonDocument::fromJson(storage.getItem("korvex-read-notifications-user-1")->toUtf8()).array().size(), 3);
        // An empty user identifier still gets a key of its own, ending in "anon", so the marks are
        // kept and not mixed with those of a named user.
        NotificationReadState anon(&storage, QString());
        anon.markRead("x");
        QVERIFY(storage.getItem("korvex-read-notifications-anon").has_value());
    }

    void anotherViewFollows()
    {
        QTemporaryDir dir;
        LocalStorage storage(dir.filePath("local-storage.sqlite"));
        NotificationReadState screen(&storage, "user-1");
        // All three exist before anything is marked, so the bell cannot have read "n9" from the
        // storage when it was made. It has to learn of the change while it is open.
        NotificationReadState bell(&storage, "user-1");
        NotificationReadState otherUser(&storage, "user-2");
        screen.markRead("n9");
        QVERIFY(bell.isRead("n9"));
        QVERIFY(!otherUser.isRead("n9"));
    }

    void storedCopyKeepsTheLastThousand()
    {
        QTemporaryDir dir;
        LocalStorage storage(dir.filePath("local-storage.sqlite"));
        QList<QJsonObject> many;
        // The identifiers run from "n0" to "n1004", which is 1005 in the order they are marked.
        // Keeping the last 1000 drops "n0" to "n4", so "n5" is the oldest one left for a new view.
        for (int i = 0; i < 1005; ++i)
            many.append(notice(QStringLiteral("n%1").arg(i)));
        NotificationReadState state(&storage, "user-1");
        state.markAllRead(many);
        // The view that read them keeps them all; the stored copy drops the oldest five.
        QVERIFY(state.isRead("n0"));
        NotificationReadState next(&storage, "user-1");
        QCOMPARE(next.ids().size(), 1000);
        QVERIFY(!next.isRead("n0") && !next.isRead("n4"));
        QVERIFY(next.isRead("n5") && next.isRead("n1004"));
    }

    void unreadableValueIsNothingRead()
    {
        QTemporaryDir dir;
        LocalStorage storage(dir.filePath("local-storage.sqlite"));
        // This is not valid JSON. It must count as an empty list, and it must not stand in the way
        // of the next write, which the end of the test reads back through a fresh object.
        storage.setItem("korvex-read-notifications-user-1", "{not json");
        NotificationReadState state(&storage, "user-1");
        QVERIFY(state.ids().isEmpty());
        state.markRead("n1");
        QVERIFY(NotificationReadState(&storage, "user-1").isRead("n1"));
    }

    void messageCutToOneLine()
    {
        QFont font;
        const QFontMetrics fm(font);
        // The width is measured in the font in use, so the test does not depend on which font the
        // machine has. Thirty characters of room are far too few for the 300 of the repeated word.
        const int width = fm.horizontalAdvance(QString(30, 'x'));
        // The ellipsis has to fit into the width too, so the cut text is measured with it
        // included.
        const QString cut = NotificationDelegate::oneLine(QString("word ").repeated(60), fm, width);
        QVERIFY(cut.endsWith(QChar(0x2026)));
        QVERIFY(fm.horizontalAdvance(cut) <= width);
        QCOMPARE(NotificationDelegate::oneLine("short", fm, width), QStringLiteral("short"));
        // Markup stays characters.
        QVERIFY(NotificationDelegate::oneLine("<img src=x>", fm, width).contains("<img"));
        // Its lines are kept apart, not run together.
        QCOMPARE(NotificationDelegate::oneLine("one\ntwo\n\nthree", fm, width * 4),
                 QStringLiteral("one · two · three"));
    }

    void senderBesideTheMessage_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("senderWhole");
        const QFontMetrics fm{QFont()};
        // The sender may take up to half of the row. If its text measures 200, this value is 202
        // and the rows are 606, 404 and 202 wide, with halves of 303, 202 and 101. The text fits
        // whole in the first two and must be cut in the third.
        const int sender = fm.horizontalAdvance(QStringLiteral("From: Mr. Emeka Nwosu • Class: JSS1 A")) + 2;
        QTest::newRow("wide row") << sender * 3 << true;
        QTest::newRow("exactly twice the sender") << sender * 2 << true;
        QTest::newRow("narrow row") << sender << false;
    }
    void senderBesideTheMessage()
    {
        QFETCH(int, width);
        QFETCH(bool, senderWhole);
        const QFontMetrics fm{QFont()};
        const QString sender = QStringLiteral("From: Mr. Emeka Nwosu • Class: JSS1 A");
        const auto line = NotificationDelegate::secondLine(QString("The scheme of work is attached. ").repeated(5),
                                                           sender, fm, width);
        QCOMPARE(line.sender == sender, senderWhole);
        // Even when cut, the sender keeps its beginning, so the reader still sees who wrote.
        QVERIFY(line.sender.startsWith(QStringLiteral("From: Mr.")));
        QVERIFY(line.senderWidth <= width / 2);
        // Message, gap and sender together must not exceed the row, or the two texts would be
        // drawn over each other.
        QVERIFY(fm.horizontalAdvance(line.message) <= width - line.senderWidth - NotificationDelegate::kGap);
        QVERIFY(line.message.startsWith(QStringLiteral("The scheme")));
    }

    void senderLine()
    {
        QJsonObject n = notice("n1", "teacher-to-students");
        // Without a "from" the line names the school's office. With no class and no file it has no
        // further parts, so the comparison is exact.
        QCOMPARE(NotificationDelegate::senderLine(n), QStringLiteral("From: School Admin"));
        n["from"] = "Mr. Emeka Nwosu";
        n["targetClass"] = QJsonObject{{"_id", "c1"}, {"className", "JSS1 A"}};
        n["fileUrl"] = "http://x/y.pdf";
        const QString line = NotificationDelegate::senderLine(n);
        QVERIFY(line.startsWith("From: Mr. Emeka Nwosu • Class: JSS1 A"));
        QVERIFY(line.endsWith("Attachment included"));
        n["targetClass"] = "c1"; // an identifier only: no class shown
        QVERIFY(!NotificationDelegate::senderLine(n).contains("Class:"));
    }
};

// This macro creates the application object, which QFont and QFontMetrics need. The .moc file is
// included because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(NotificationRecordsTest)
#include "NotificationRecordsTest.moc"
