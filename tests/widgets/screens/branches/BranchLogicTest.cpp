/*
 * Checks how campus records are read from the service's JSON, how waiting writes are laid over a
 * page of them, which texts are made from them and which bodies are sent back. Each slot with a
 * "_data" partner runs once for every row that partner adds, while the others hold their cases
 * inline. Two helpers build the inputs, a campus and a queued write, and the only data the tests
 * share is a constant page. No service or widget is involved, so the tests can run in any order.
 */
#include "screens/branches/BranchRecords.h"

#include "data/MutationQueue.h"

#include <QJsonArray>
#include <QTest>

using namespace korvex::branches;

using korvex::QueuedMutation;

namespace {
// The counts are taken as raw JSON values, so that a test can pass text or null where the service
// would normally send a number.
Branch branch(bool main, const QJsonValue &students = 10, const QJsonValue &staff = 2)
{
    return Branch::fromJson(
        QJsonObject{{"_id", "b"}, {"isMainBranch", main}, {"studentCount", students}, {"staffCount", staff}});
}
// An empty payload becomes nullopt, so a write such as DELETE carries no body at all, not an empty
// object. Every write gets its own local id. Only a failed one gets an error message, which the
// card later shows after "Refused: ".
QueuedMutation queued(const QString &method, const QString &path, const QJsonObject &payload = {},
                      const QString &status = korvex::MutationQueue::kPending)
{
    QueuedMutation m;
    m.descriptor = korvex::makeWrite(QStringLiteral("general"), QStringLiteral("UPDATE"), method, path,
                                     payload.isEmpty() ? std::nullopt : std::optional<QJsonValue>(payload));
    m.localId = korvex::MutationQueue::makeLocalId();
    m.status = status;
    if (status == korvex::MutationQueue::kFailed)
        m.errorMessage = QStringLiteral("Not allowed");
    return m;
}

// The ids matter as much as the names: a path such as /branches/yb/set-main finds its card through
// "yb".
const QJsonArray kPage = {
    QJsonObject{{"_id", "hq"}, {"branchName", "Ikeja (Main)"}, {"isMainBranch", true}},
    QJsonObject{{"_id", "yb"}, {"branchName", "Yaba"}, {"isMainBranch", false}},
};
} // namespace

// Lets the test table carry the queue as a column. It stands outside any namespace because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(QList<korvex::QueuedMutation>)

// How the campus list reads the service's page and what it sends back.
class BranchLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the cards of one page show while writes wait: {branch id or "new", name, main, mark}.
    void waitingWritesOnAPage_data()
    {
        QTest::addColumn<QList<QueuedMutation>>("queue");
        QTest::addColumn<bool>("firstPage");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown"); // "<name>|<main>|<mark>" per card, in order

        // The same write serves four rows. Its card goes in front of the page, but only on the
        // first page and only if the search is empty or matches.
        const QueuedMutation add = queued("POST", "/branches", {{"branchName", "Lekki Phase 2"}, {"state", "Lagos"}});
        QTest::newRow("a campus to add, first page")
            << QList<QueuedMutation>{add} << true << QString()
            << QStringList{"Lekki Phase 2|0|Waiting to sync", "Ikeja (Main)|1|", "Yaba|0|"};
        QTest::newRow("a campus to add, later page")
            << QList<QueuedMutation>{add} << false << QString() << QStringList{"Ikeja (Main)|1|", "Yaba|0|"};
        // "  lekki " finds "Lekki Phase 2", so the search is trimmed and ignores case. It decides
        // only about the waiting card: Ikeja and Yaba stay, though neither name matches.
        QTest::newRow("a campus to add, found by the search")
            << QList<QueuedMutation>{add} << true << "  lekki "
            << QStringList{"Lekki Phase 2|0|Waiting to sync", "Ikeja (Main)|1|", "Yaba|0|"};
        QTest::newRow("a campus to add, not found by the search")
            << QList<QueuedMutation>{add} << true << "Kano" << QStringList{"Ikeja (Main)|1|", "Yaba|0|"};
        // One write changes two cards: Yaba gains the main flag and Ikeja loses it, so the page
        // never shows two main campuses. Only Yaba, which the path names, gets the mark.
        QTest::newRow("made main") << QList<QueuedMutation>{queued("PATCH", "/branches/yb/set-main")} << true
                                   << QString() << QStringList{"Ikeja (Main)|0|", "Yaba|1|Waiting to sync"};
        // A refused write changes no flag. Ikeja stays main and Yaba only carries the reason.
        QTest::newRow("made main, refused")
            << QList<QueuedMutation>{queued("PATCH", "/branches/yb/set-main", {}, korvex::MutationQueue::kFailed)}
            << true << QString() << QStringList{"Ikeja (Main)|1|", "Yaba|0|Refused: Not allowed"};
        // Two writes for one campus add up on one card: the new name is shown, and the deletion
        // extends the mark but leaves the card in the list.
        QTest::newRow("renamed and to be deleted")
            << QList<QueuedMutation>{queued("PUT", "/branches/yb", {{"branchName", "Yaba Annex"}}),
                                     queued("DELETE", "/branches/yb")}
            << true << QString() << QStringList{"Ikeja (Main)|1|", "Yaba Annex|0|Waiting to sync · to be deleted"};
    }
    void waitingWritesOnAPage()
    {
        QFETCH(QList<QueuedMutation>, queue);
        QFETCH(bool, firstPage);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        QStringList cards;
        // withQueued gives back JSON, which is read by Branch::fromJson just like a plain page, so
        // the flags and marks it adds have to survive that reading.
        for (const QJsonValue &v : withQueued(kPage, queue, firstPage, search)) {
            const Branch b = Branch::fromJson(v.toObject());
            cards << QStringLiteral("%1|%2|%3").arg(b.branchName).arg(int(b.isMainBranch)).arg(b.waitingMark);
            // Only a card whose id is the local id of the first queued write may count as a queued
            // create. In the rows without an added campus no card has that id, so false is
            // expected throughout. Every row needs at least one write, since first() may not be
            // called on an empty list.
            QCOMPARE(b.queuedCreate, b.id == queue.first().localId);
        }
        QCOMPARE(cards, shown);
        for (const QueuedMutation &m : queue)
            QVERIFY(changesBranches(m));
        // The path has to match as a whole segment; sharing the first letters with /branches isn't
        // enough.
        QVERIFY(!changesBranches(queued("POST", "/branchesx")));
    }

    // The main part is left out when there is no main campus, while the satellites are named even
    // at zero. Only exactly 1 takes the singular, so 0 gives "0 Satellites".
    void campusSplit_data()
    {
        QTest::addColumn<QList<Branch>>("all");
        QTest::addColumn<QString>("text");
        QTest::newRow("main and two satellites")
            << QList<Branch>{branch(false), branch(true), branch(false)} << "1 Main Campus, 2 Satellites";
        QTest::newRow("one satellite") << QList<Branch>{branch(true), branch(false)} << "1 Main Campus, 1 Satellite";
        QTest::newRow("no main") << QList<Branch>{branch(false)} << "1 Satellite";
        QTest::newRow("only the main") << QList<Branch>{branch(true)} << "1 Main Campus, 0 Satellites";
        QTest::newRow("empty") << QList<Branch>{} << "0 Satellites";
    }
    void campusSplit()
    {
        QFETCH(QList<Branch>, all);
        // The full name is needed because the slot has the same name and would hide the function.
        QTEST(korvex::branches::campusSplit(countCampuses(all)), "text");
    }

    void showingCountsInTheRightNumber_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        // The singular goes with 1 of 1, and zero takes the plural.
        QTest::newRow("one") << 1 << 1 << "Showing 1 of 1 campus";
        QTest::newRow("none") << 0 << 0 << "Showing 0 of 0 campuses";
        QTest::newRow("page of many") << 9 << 11 << "Showing 9 of 11 campuses";
    }
    void showingCountsInTheRightNumber()
    {
        QFETCH(int, shown);
        QFETCH(int, total);
        QTEST(korvex::branches::showingText(shown, total), "text");
    }

    void pageSumsCountOnlyNumbers()
    {
        // For students only 120 counts: "40" is text and the third value is null, and neither is
        // converted. For staff 9 + 3 + 1.0 gives 13, so a whole number written as a double is
        // counted.
        const QList<Branch> page{branch(true, 120, 9), branch(false, "40", 3), branch(false, QJsonValue(), 1.0)};
        QCOMPARE(pageSum(page, true), qint64(120));
        QCOMPARE(pageSum(page, false), qint64(13));
        // A missing count shows a dash, not 0, so that unknown and none can be told apart.
        QCOMPARE(countText(QJsonValue()), QStringLiteral("—"));
        QCOMPARE(countText(268), QStringLiteral("268"));
    }

    void headOfSchool_data()
    {
        QTest::addColumn<QJsonValue>("manager");
        QTest::addColumn<QString>("name");
        QTest::newRow("person") << QJsonValue(QJsonObject{{"firstName", "Ngozi"}, {"lastName", "Okafor"}})
                                << "Ngozi Okafor";
        QTest::newRow("first name only") << QJsonValue(QJsonObject{{"firstName", "Ngozi"}}) << "Ngozi";
        // A bare identifier holds no name to show, so it reads as unassigned and the id never
        // reaches the card.
        QTest::newRow("identifier only") << QJsonValue("64f0c0ffee") << "Unassigned";
        // A last name of one space counts as blank, so the joined name comes out empty and falls
        // back.
        QTest::newRow("empty person") << QJsonValue(QJsonObject{{"firstName", ""}, {"lastName", " "}}) << "Unassigned";
        QTest::newRow("missing") << QJsonValue() << "Unassigned";
    }
    void headOfSchool()
    {
        QFETCH(QJsonValue, manager);
        QJsonObject o{{"_id", "b"}};
        // A null manager is not inserted, so the "missing" row tests an absent key, not a null
        // one.
        if (!manager.isUndefined() && !manager.isNull())
            o.insert("branchManager", manager);
        QTEST(Branch::fromJson(o).headName, "name");
    }

    void addressAndStatus()
    {
        // The empty city is dropped together with its comma.
        QCOMPARE(Branch::fromJson({{"address", "3 Admiralty Way"}, {"city", ""}, {"state", "Lagos"}}).addressLine(),
                 QStringLiteral("3 Admiralty Way, Lagos"));
        QCOMPARE(Branch::fromJson({}).addressLine(), QStringLiteral("No address on file"));
        QCOMPARE(statusLabel("active"), QStringLiteral("Active"));
        QCOMPARE(statusLabel("pending_verification"), QStringLiteral("Pending Verification"));
        QCOMPARE(statusLabel("suspended"), QStringLiteral("Inactive"));
        QCOMPARE(statusTone("pending_verification"), QStringLiteral("waiting"));
    }

    void pageTotalFallsBackToTheListLength()
    {
        const QJsonArray two{QJsonObject{{"_id", "a"}}, QJsonObject{{"_id", "b"}}};
        // The service's own total wins over the length of the list, 31 against 2 here, because a
        // page holds only part of the campuses. Without it the list is counted.
        QCOMPARE(pageFrom(QJsonObject{{"data", two}, {"pagination", QJsonObject{{"totalItems", 31}}}}).total, 31);
        QCOMPARE(pageFrom(QJsonObject{{"data", two}}).total, 2);
        // Text in place of the list gives an empty page and no failure.
        QCOMPARE(pageFrom(QJsonObject{{"data", "nonsense"}}).branches.size(), 0);
    }

    void newBranchOmitsAnEmptyCodeAndTrims_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("sent");
        QTest::newRow("empty") << "" << false;
        // Blanks alone count as no code: the key is left out of the body, not sent as an empty
        // string.
        QTest::newRow("spaces") << "   " << false;
        QTest::newRow("typed with spaces") << "  LKK-2 " << true;
    }
    void newBranchOmitsAnEmptyCodeAndTrims()
    {
        QFETCH(QString, code);
        QFETCH(bool, sent);
        // The form is filled by position: the first value goes out as branchName, the second as
        // branchCode and the last as email. Reordering its fields would silently shift these
        // values.
        BranchForm f{" Lekki 2 ", code, " Lagos", "", " Lekki ", "Eti-Osa", "0800", " a@b.ng "};
        const QJsonObject body = newBranchBody(f, "school-1");
        QCOMPARE(body.contains("branchCode"), sent);
        if (sent)
            QCOMPARE(body.value("branchCode").toString(), QStringLiteral("LKK-2"));
        QCOMPARE(body.value("branchName").toString(), QStringLiteral("Lekki 2"));
        QCOMPARE(body.value("schoolId").toString(), QStringLiteral("school-1"));
        QCOMPARE(body.value("email").toString(), QStringLiteral("a@b.ng"));
        // This holds for an absent key as well as an empty one, since reading a missing key as a
        // string gives an empty string.
        QCOMPARE(body.value("description").toString(), QString());
    }

    void updateKeepsTheDescriptionAndNeverTheCode()
    {
        BranchForm f{"Yaba", "NEW-CODE", "Lagos", "22 Herbert Macaulay", "Yaba", "", "", ""};
        // The form has no description, so the stored one is handed in separately and sent along
        // with the update. The typed "NEW-CODE" must not appear in the body.
        const QJsonObject body = updateBody(f, "Science annexe");
        QVERIFY(!body.contains("branchCode"));
        QCOMPARE(body.value("description").toString(), QStringLiteral("Science annexe"));
        // Eight form values less the code, plus the description, make 8. A key added to the body,
        // or a blank field left out of it, would change the count.
        QCOMPARE(body.keys().size(), 8);
    }
};

// Runs on a core application without a GUI, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(BranchLogicTest)
#include "BranchLogicTest.moc"
