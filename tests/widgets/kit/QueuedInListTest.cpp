/*
 * Checks how writes still waiting in a queue are shown in the lists they will change. Each test
 * builds queue entries with entry(), lays them over fixed JSON records with overlay() for a given
 * Endpoint, and reads the result back through markOf, isWaiting and waitingOf. The Endpoint says
 * which paths add, edit or act on a record; the entry's status decides whether its fields are
 * shown or only a mark. The records passed in are shared constants, and overlay returns a new
 * array.
 */
#include "kit/QueuedInList.h"
#include "data/MutationQueue.h"

#include <QTest>

using namespace korvex;

// Lets a whole queue entry be a column in the data tables below.
Q_DECLARE_METATYPE(korvex::QueuedMutation)

namespace {

// Builds an entry from the parts that matter to the tests. Resource and operation are the same
// fixed words for every write, even a POST or DELETE, so the different results in the tables come
// from method, path, payload and status.
QueuedMutation entry(const QString &method, const QString &path, const QJsonObject &payload,
                     const QString &status = MutationQueue::kPending, const QString &reason = {})
{
    QueuedMutation m;
    // An empty object becomes no body at all, as for a delete or a status switch.
    m.descriptor = makeWrite(QStringLiteral("general"), QStringLiteral("UPDATE"), method, path,
                             payload.isEmpty() ? std::nullopt : std::optional<QJsonValue>(payload));
    // A fresh id for each entry. A record created by the write carries it as its _id until the
    // service gives one.
    m.localId = MutationQueue::makeLocalId();
    m.status = status;
    if (!reason.isEmpty())
        m.errorMessage = reason;
    return m;
}

// Only a1 has a class, in the object form that the shape test needs. The order matters too, since
// one test compares records by position.
const QJsonArray kRecords = {
    QJsonObject{{"_id", "a1"}, {"itemName", "Chalk"}, {"quantity", 4}, {"class", QJsonObject{{"name", "JSS1 A"}}}},
    QJsonObject{{"_id", "b2"}, {"itemName", "Rulers"}, {"quantity", 9}},
};

// Gives an empty object when the id is not found, so a lost record shows up as a failed comparison
// of its name.
QJsonObject recordOf(const QJsonArray &records, const QString &id)
{
    for (const QJsonValue &v : records)
        if (v.toObject().value("_id").toString() == id)
            return v.toObject();
    return {};
}

} // namespace

class QueuedInListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What each write does to the list it belongs to, and what the record then says.
    void writesAreLaidOverTheirRecords_data()
    {
        QTest::addColumn<QueuedMutation>("write");
        // Left empty for a create, whose id is made at run time; the test then looks for the
        // write's local id.
        QTest::addColumn<QString>("id");   // the record looked at
        QTest::addColumn<QString>("name"); // its itemName after the overlay
        QTest::addColumn<QString>("mark"); // markOf
        QTest::addColumn<int>("count");    // records in the list

        // The two records of the list plus the new one make three.
        QTest::newRow("create") << entry("POST", "/inventory", {{"itemName", "Maps"}, {"quantity", 3}}) << QString()
                                << "Maps"
                                << "Waiting to sync" << 3;
        // The query is left out when the path is matched, so this is still a create in /inventory.
        QTest::newRow("create with a query")
            << entry("POST", "/inventory?branch=x", {{"itemName", "Maps"}}) << QString() << "Maps"
            << "Waiting to sync" << 3;
        QTest::newRow("edit") << entry("PUT", "/inventory/a1", {{"itemName", "White chalk"}}) << "a1"
                              << "White chalk"
                              << "Waiting to sync" << 2;
        QTest::newRow("patch") << entry("PATCH", "/inventory/a1", {{"itemName", "White chalk"}}) << "a1"
                               << "White chalk"
                               << "Waiting to sync" << 2;
        // The refused value is not shown as if it had been saved: the name stays Chalk, and the
        // mark carries the reason.
        QTest::newRow("refused edit keeps the service's fields")
            << entry("PUT", "/inventory/a1", {{"itemName", "White chalk"}}, MutationQueue::kFailed, "Name taken")
            << "a1"
            << "Chalk"
            << "Refused: Name taken" << 2;
        QTest::newRow("refusal without a reason")
            << entry("PUT", "/inventory/a1", {{"itemName", "X"}}, MutationQueue::kFailed) << "a1"
            << "Chalk"
            << "Refused: the school service gave no reason" << 2;
        // Unlike a refused edit, a conflict is still undecided, so the local value stays visible.
        QTest::newRow("held as a conflict shows this computer's edit")
            << entry("PUT", "/inventory/a1", {{"itemName", "White chalk"}}, MutationQueue::kConflict) << "a1"
            << "White chalk"
            << "Changed elsewhere: decide in the pending changes" << 2;
        // The record is not taken out before the service has deleted it, so the count stays at 2.
        QTest::newRow("delete stays, marked") << entry("DELETE", "/inventory/b2", {}) << "b2"
                                              << "Rulers"
                                              << "Waiting to sync · to be deleted" << 2;
        // What follows the id makes this an action. Its payload holds arguments, not fields of the
        // record, so even an itemName in it must not reach the list.
        QTest::newRow("action marks without changing fields")
            << entry("PATCH", "/inventory/b2/issue", {{"quantity", 2}, {"itemName", "ignored"}}) << "b2"
            << "Rulers"
            << "Waiting to sync" << 2;
        // Here the action's name comes before the id. It works because the Endpoint in the test
        // lists /inventory/approve; otherwise "approve" would stand where the id is expected.
        QTest::newRow("action before the id") << entry("PATCH", "/inventory/approve/b2", {}) << "b2"
                                              << "Rulers"
                                              << "Waiting to sync" << 2;
        // /inventoryx begins with the same letters as /inventory, so paths must be compared by
        // whole segments.
        QTest::newRow("another list is left alone") << entry("PUT", "/inventoryx/a1", {{"itemName", "Other"}}) << "a1"
                                                    << "Chalk" << QString() << 2;
        // An edit of an unknown record neither adds one nor marks another, so the row looks at a1
        // and expects it untouched.
        QTest::newRow("a record the list does not hold")
            << entry("PUT", "/inventory/zz", {{"itemName", "Gone"}}) << "a1"
            << "Chalk" << QString() << 2;
    }
    void writesAreLaidOverTheirRecords()
    {
        QFETCH(QueuedMutation, write);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, mark);
        QFETCH(int, count);
        // The second argument, the paths for creates, is left empty, so a POST to the base path
        // counts as one. The third lists paths where an action's name precedes the id.
        const queuedinlist::Endpoint endpoint(QStringLiteral("/inventory"), {}, {QStringLiteral("/inventory/approve")});
        const QJsonArray out = queuedinlist::overlay(kRecords, {write}, endpoint);
        QCOMPARE(out.size(), count);
        const QJsonObject record = recordOf(out, id.isEmpty() ? write.localId : id);
        QCOMPARE(record.value("itemName").toString(), name);
        QCOMPARE(queuedinlist::markOf(record), mark);
        // isWaiting is true for a refused or conflicting write as well; it says that the record
        // has a mark, not that the write will still be sent.
        QCOMPARE(queuedinlist::isWaiting(record), !mark.isEmpty());
        // What was added here comes first, as the newest.
        if (id.isEmpty())
            QCOMPARE(out.first().toObject().value("_id").toString(), write.localId);
    }

    // A class answered as an object and sent as an id keeps the object the screen reads; the
    // record's other fields follow the edit; a second reading of an overlaid list does not
    // mark it twice.
    void anEditKeepsTheServiceShapeAndOverlaysDoNotPileUp()
    {
        // The class is sent as the bare id "c9" while the record holds an object. Replacing it
        // would leave screens that read class.name with nothing.
        const QueuedMutation edit = entry("PUT", "/inventory/a1", {{"class", "c9"}, {"quantity", 7}});
        const QJsonArray once =
            queuedinlist::overlay(kRecords, {edit}, queuedinlist::Endpoint(QStringLiteral("/inventory")));
        const QJsonObject a1 = recordOf(once, "a1");
        QCOMPARE(a1.value("class").toObject().value("name").toString(), QStringLiteral("JSS1 A"));
        QCOMPARE(a1.value("quantity").toInt(), 7);
        // Lays the same write over its own result, as happens when a list already overlaid is read
        // again.
        const QJsonArray twice =
            queuedinlist::overlay(once, {edit}, queuedinlist::Endpoint(QStringLiteral("/inventory")));
        QCOMPARE(queuedinlist::waitingOf(recordOf(twice, "a1")).size(), 1);
        QVERIFY(!queuedinlist::isWaiting(recordOf(twice, "b2")));
    }

    // Issues waiting for an item add up; a refused one no longer waits, and a restock is not an issue.
    void waitingQuantitiesAddUpWhatIsStillToBeSent()
    {
        // Three issues and one restock for the same item, with one of the issues refused.
        const QList<QueuedMutation> queue = {
            entry("PATCH", "/inventory/b2/issue", {{"quantity", 2}}),
            entry("PATCH", "/inventory/b2/issue", {{"quantity", 1.5}}),
            entry("PATCH", "/inventory/b2/issue", {{"quantity", 4}}, MutationQueue::kFailed, "Only 3 left"),
            entry("PATCH", "/inventory/b2/restock", {{"quantity", 10}}),
        };
        const QJsonObject b2 = recordOf(
            queuedinlist::overlay(kRecords, queue, queuedinlist::Endpoint(QStringLiteral("/inventory"))), "b2");
        // 2 + 1.5 = 3.5; the refused 4 is left out, and the restock of 10 is counted under its own
        // action name.
        QCOMPARE(queuedinlist::waitingSum(b2, "issue", "quantity"), 3.5);
        QCOMPARE(queuedinlist::waitingSum(b2, "restock", "quantity"), 10.0);
        // One refusal among several waiting writes decides the mark, so it is not hidden behind
        // "Waiting to sync".
        QCOMPARE(queuedinlist::markOf(b2), QStringLiteral("Refused: Only 3 left"));
    }

    // The students' paths: creates, edits and status switches each at a path of its own, the
    // switch's new status in the query.
    void editsAndSwitchesAtPathsOfTheirOwn_data()
    {
        QTest::addColumn<QueuedMutation>("write");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::newRow("edit") << entry("PUT", "/student/update/s1", {{"firstName", "Adaeze"}}) << "Adaeze"
                              << "active";
        // There is no body: the new status comes from the query alone, and the other fields stay
        // as they were.
        QTest::newRow("switch") << entry("PATCH", "/student/deactivate/s1?status=inactive", {}) << "Ada"
                                << "inactive";
        // A refused switch is treated like a refused edit, so the old status is still shown.
        QTest::newRow("refused switch") << entry("PATCH", "/student/deactivate/s1?status=inactive", {},
                                                 MutationQueue::kFailed, "No")
                                        << "Ada"
                                        << "active";
        // The query is read in the same way when the PATCH goes straight to the record's path.
        QTest::newRow("switch as a patch of the record") << entry("PATCH", "/student/s1?status=inactive", {}) << "Ada"
                                                         << "inactive";
    }
    void editsAndSwitchesAtPathsOfTheirOwn()
    {
        QFETCH(QueuedMutation, write);
        QFETCH(QString, name);
        QFETCH(QString, status);
        const QJsonArray records = {QJsonObject{{"_id", "s1"}, {"firstName", "Ada"}, {"status", "active"}}};
        // The arguments are the base path, the paths for creates, the action paths and the edit
        // paths. The last make /student/update/s1 an edit of s1, whose body is laid over the
        // record.
        const queuedinlist::Endpoint students(QStringLiteral("/student"), {QStringLiteral("/student/create")},
                                              {QStringLiteral("/student/deactivate")},
                                              {QStringLiteral("/student/update")});
        const QJsonObject s1 = queuedinlist::overlay(records, {write}, students).first().toObject();
        QCOMPARE(s1.value("firstName").toString(), name);
        QCOMPARE(s1.value("status").toString(), status);
        QVERIFY(queuedinlist::isWaiting(s1));
    }

    // A list whose creates go to another path than its records' (an enrolment beside /student).
    void createPathsNameWhereRecordsAreAdded()
    {
        // Naming a create path replaces the default: a POST to /student itself no longer concerns
        // this list.
        const queuedinlist::Endpoint students(QStringLiteral("/student"), {QStringLiteral("/student/enrol")});
        const QueuedMutation enrol = entry("POST", "/student/enrol", {{"firstName", "Ada"}});
        QVERIFY(queuedinlist::concerns(enrol, students));
        QVERIFY(!queuedinlist::concerns(entry("POST", "/student", {{"firstName", "Ada"}}), students));
        // Also shows that a create appears in a list that is still empty.
        QCOMPARE(queuedinlist::overlay({}, {enrol}, students).size(), 1);
    }

    // A write that adds several records at once shows each of them, apart, with the write's mark;
    // none of them can be written to by an id the service has not given yet.
    void aWriteOfSeveralRecordsShowsEachOfThem_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("mark");
        QTest::newRow("waiting") << MutationQueue::kPending << "Waiting to sync";
        QTest::newRow("refused") << MutationQueue::kFailed << "Refused: Class JSS 1 B already exists";
    }
    void aWriteOfSeveralRecordsShowsEachOfThem()
    {
        QFETCH(QString, status);
        QFETCH(QString, mark);
        // Once create paths are given, the base path has to be named among them if it is to keep
        // adding records, so /class stands beside /class/bulk.
        const queuedinlist::Endpoint endpoint("/class", {"/class", "/class/bulk"});
        const QueuedMutation bulk = entry(
            "POST", "/class/bulk",
            {{"classes", QJsonArray{QJsonObject{{"code", "JSS 1"}, {"subclass", "A"}},
                                    QJsonObject{{"code", "JSS 1"}, {"subclass", "B"}}}}},
            status, status == MutationQueue::kFailed ? QStringLiteral("Class JSS 1 B already exists") : QString());
        // The order of the calls matters. overlay first adds a single record that holds the whole
        // "classes" array, and expandCreated then splits it into one record for each element: 2
        // made here and 2 from the service, 4 in all.
        const QJsonArray laid =
            queuedinlist::expandCreated(queuedinlist::overlay(kRecords, {bulk}, endpoint), "classes");
        QCOMPARE(laid.size(), 4);
        QStringList ids;
        for (int i = 0; i < 2; ++i) {
            const QJsonObject made = laid.at(i).toObject();
            QCOMPARE(made.value("subclass").toString(), i == 0 ? QStringLiteral("A") : QStringLiteral("B"));
            // The array itself must not remain in the separate records, or each would still carry
            // its siblings.
            QVERIFY(!made.contains("classes"));
            QVERIFY(queuedinlist::isQueuedCreate(made));
            QCOMPARE(queuedinlist::markOf(made), mark);
            ids << made.value("_id").toString();
        }
        // Both come from one write, so its local id alone would give them the same _id. They need
        // ids that differ but still begin with it, so each can be traced back to the write.
        QVERIFY(ids.at(0) != ids.at(1));
        QVERIFY(ids.at(0).startsWith(bulk.localId));
        // The service's records stay as they were, and are not taken for creates.
        QCOMPARE(laid.at(2).toObject(), kRecords.at(0).toObject());
        QVERIFY(!queuedinlist::isQueuedCreate(laid.at(2).toObject()));
        // The counterpart: an edited record is waiting too, but it has an id from the service and
        // so is no queued create.
        const QJsonObject edited =
            queuedinlist::overlay(kRecords, {entry("PUT", "/class/a1", {{"code", "X"}})}, endpoint).at(0).toObject();
        QVERIFY(queuedinlist::isWaiting(edited));
        QVERIFY(!queuedinlist::isQueuedCreate(edited));
    }

    // A write to another resource marks the record it changes, as the lists' own writes do.
    void aWriteElsewhereMarksTheRecordItChanges()
    {
        // A copy, because markWith changes the record it is given and kRecords is shared by all
        // the tests.
        QJsonObject record = kRecords.at(0).toObject();
        const QueuedMutation assign =
            entry("POST", "/teacherClass/assign", {{"classId", "a1"}}, MutationQueue::kFailed, "Teacher not found");
        // The path /teacherClass/assign does not name the class, whose id is only in the payload.
        // The caller therefore picks the record and states the kind and the action itself.
        queuedinlist::markWith(record, assign, queuedinlist::Waiting::Kind::Edit, "assign");
        QCOMPARE(queuedinlist::markOf(record), QStringLiteral("Refused: Teacher not found"));
        const QList<queuedinlist::Waiting> waiting = queuedinlist::waitingOf(record);
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.first().localId, assign.localId);
        QCOMPARE(waiting.first().action, QStringLiteral("assign"));
        // The payload is kept with the mark, so a screen can still read what was asked for.
        QCOMPARE(waiting.first().payload.value("classId").toString(), QStringLiteral("a1"));
    }
};

// The overlay works on JSON alone, so no graphical application is needed.
QTEST_GUILESS_MAIN(QueuedInListTest)
#include "QueuedInListTest.moc"
