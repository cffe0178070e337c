/*
 * Checks the plain functions behind the class arm cards, and the model that filters and pages
 * them, with hand-built JSON and no window or service. Small builders make arms, history entries,
 * sections and queued writes in the shape the functions read. Those go through flattening, form
 * master lookup, search, payload building and the overlay of waiting writes, and the results are
 * compared with exact text or JSON. The tests share no state, so they can run in any order.
 */
#include "screens/classes/ClassArmFormat.h"
#include "screens/classes/ClassArmModel.h"

#include "data/MutationQueue.h"
#include "kit/QueuedInList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace korvex;
using namespace korvex::classarms;

namespace {
// Leaves subclass and formMaster out of the object when they are empty, so a test can tell a
// missing member from one that holds text. The section is a QJsonValue because an arm may carry it
// either as an object with an id or as a bare name.
QJsonObject arm(const QString &id, const QString &code, const QString &subclass, const QJsonValue &section,
                const QString &formMaster = {})
{
    QJsonObject o{{"_id", id}, {"code", code}, {"section", section}};
    if (!subclass.isEmpty())
        o.insert("subclass", subclass);
    if (!formMaster.isEmpty())
        o.insert("formMaster", formMaster);
    return o;
}

// An empty teacher still produces a teacher member, which lets a test describe a current entry
// that has no name in it.
QJsonObject historyEntry(bool current, const QString &classId, const QJsonObject &teacher)
{
    return {{"isCurrent", current}, {"class", QJsonObject{{"_id", classId}}}, {"teacher", teacher}};
}

QJsonObject sectionObject(const QString &id, const QString &name)
{
    return {{"_id", id}, {"name", name}};
}

// The refusal decides the state: with no text the write is pending, with text it is failed and the
// text becomes its error message. The operation is UPDATE even for a POST, so the tests built on
// this tell writes apart by method, path and payload.
QueuedMutation queued(const QString &path, const QString &method, const QJsonObject &payload,
                      const QString &refusal = {})
{
    QueuedMutation m;
    m.descriptor = makeWrite(QStringLiteral("classes"), QStringLiteral("UPDATE"), method, path, payload);
    m.localId = MutationQueue::makeLocalId();
    m.status = refusal.isEmpty() ? MutationQueue::kPending : MutationQueue::kFailed;
    if (!refusal.isEmpty())
        m.errorMessage = refusal;
    return m;
}
} // namespace

class ClassArmFormatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cards while writes wait: a new arm in the section it was added to, an edit moving an arm
    // to another section, and a form master assigned, waiting or refused.
    void waitingWritesOnTheArms()
    {
        const QList<SchoolSection> sections{{"s1", "Junior Secondary", "active", {}, {}},
                                            {"s2", "Senior Secondary", "active", {}, {}}};
        const QList<QJsonObject> teachers{QJsonObject{
            {"_id", "t1"}, {"firstName", "Ada"}, {"otherName", "Ngozi"}, {"surname", "Obi"}, {"email", "ada@x.ng"}}};
        const QList<QJsonObject> arms{arm("a1", "JSS 1", "A", sectionObject("s1", "Junior Secondary"), "Unassigned"),
                                      arm("a2", "SSS 1", "B", sectionObject("s2", "Senior Secondary"), "Mr Eze")};
        // The four writes cover one case apiece: a create in s2, an edit that moves a1 from Junior
        // to Senior Secondary, a waiting assignment of t1 to a1, and a refused assignment of t1 to
        // a2. Only the last has a refusal text, so it alone is failed.
        const QList<QueuedMutation> queue{
            queued("/class", "POST", addPayload("s2", "SSS 2", "Gold")),
            queued("/class/a1", "PUT", editPayload("Senior Secondary", "JSS 1", "Diamond")),
            queued("/teacherClass/assign", "POST", assignPayload("a1", "t1", "term", "session")),
            queued("/teacherClass/assign", "POST", assignPayload("a2", "t1", "term", "session"), "Teacher is on leave"),
        };
        for (const QueuedMutation &m : queue)
            QVERIFY(changesArms(m));
        // The path decides as well as the method: a POST under /teacherClass that is not the
        // assignment does not count as a change to the arms.
        QVERIFY(!changesArms(queued("/teacherClass/history", "POST", {})));

        const QList<QJsonObject> shown = withQueued(arms, queue, sections, teachers);
        // Two answered arms and one queued create make three. The edit and the assignments change
        // arms already in the list and add no rows.
        QCOMPARE(shown.size(), 3);
        // The queued arm comes ahead of the answered ones, which keep their own order behind it.
        // Its payload held just the section id s2, so the name checked next has to be looked up in
        // the sections passed in.
        QCOMPARE(heading(shown.at(0)), QStringLiteral("SSS 2 (Gold)"));
        QCOMPARE(sectionName(shown.at(0)), QStringLiteral("Senior Secondary"));
        QCOMPARE(shown.at(0).value("formMaster").toString(), QStringLiteral("Unassigned"));
        QVERIFY(queuedinlist::isQueuedCreate(shown.at(0)));
        QCOMPARE(queuedinlist::markOf(shown.at(0)), QStringLiteral("Waiting to sync"));

        QCOMPARE(heading(shown.at(1)), QStringLiteral("JSS 1 (Diamond)"));
        QCOMPARE(sectionName(shown.at(1)), QStringLiteral("Senior Secondary"));
        // The assignment payload carries the teacher's id alone. The name is built from the
        // teacher list as first, other and surname, here Ada, Ngozi and Obi.
        QCOMPARE(shown.at(1).value("formMaster").toString(), QStringLiteral("Ada Ngozi Obi"));
        // Both the edit by path /class/a1 and the assignment by classId a1 are gathered on the
        // same arm.
        QCOMPARE(queuedinlist::waitingOf(shown.at(1)).size(), 2);
        QCOMPARE(queuedinlist::markOf(shown.at(1)), QStringLiteral("Waiting to sync"));
        // The section the edit form starts at is the one the waiting edit moved the arm to.
        QCOMPARE(editSectionIndex(shown.at(1), sections), 1);

        // A refused assignment leaves the form master the service has, and says why.
        QCOMPARE(shown.at(2).value("formMaster").toString(), QStringLiteral("Mr Eze"));
        QCOMPARE(queuedinlist::markOf(shown.at(2)), QStringLiteral("Refused: Teacher is on leave"));
        // Nothing waits: the arms as answered.
        QCOMPARE(withQueued(arms, {}, sections, teachers), arms);
    }

    void groupsFlattenedInOrder()
    {
        // The middle group has no classes member. It must be passed over without ending the walk,
        // so that arm c in the third group is still reached.
        const QJsonObject body{
            {"data", QJsonArray{QJsonObject{{"classes", QJsonArray{arm("a", "JSS 1", "Gold", "Junior"),
                                                                   arm("b", "JSS 1", "Diamond", "Junior")}}},
                                QJsonObject{{"name", "no classes member"}},
                                QJsonObject{{"classes", QJsonArray{arm("c", "SSS 1", "", "Senior")}}}}}};
        const QList<QJsonObject> arms = flattenGroups(body);
        QCOMPARE(arms.size(), 3);
        QCOMPARE(arms[0]["_id"].toString(), "a");
        QCOMPARE(arms[1]["_id"].toString(), "b");
        QCOMPARE(arms[2]["_id"].toString(), "c");
        // An answer without data gives an empty list.
        QVERIFY(flattenGroups(QJsonObject{{"message", "ok"}}).isEmpty());
    }

    void sectionNames_data()
    {
        QTest::addColumn<QJsonValue>("section");
        QTest::addColumn<QString>("name");
        QTest::newRow("object") << QJsonValue(sectionObject("s1", "Primary")) << "Primary";
        QTest::newRow("bare name") << QJsonValue("Junior Secondary") << "Junior Secondary";
        QTest::newRow("object without name") << QJsonValue(QJsonObject{{"_id", "s1"}}) << "General Section";
        QTest::newRow("empty text") << QJsonValue("") << "General Section";
        // Undefined stands for an arm with no section member at all; the test body checks for it
        // and then leaves the member out.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "General Section";
    }
    void sectionNames()
    {
        QFETCH(QJsonValue, section);
        QFETCH(QString, name);
        QJsonObject a{{"_id", "x"}, {"code", "JSS 1"}};
        if (!section.isUndefined())
            a.insert("section", section);
        QCOMPARE(sectionName(a), name);
    }

    void headingsAndQuestions()
    {
        QCOMPARE(heading(arm("a", "JSS 1", "Gold", "J")), "JSS 1 (Gold)");
        QCOMPARE(heading(arm("a", "JSS 1", "", "J")), "JSS 1");
        QCOMPARE(deleteQuestion(arm("a", "JSS 1", "Gold", "J")),
                 "Delete class arm \"JSS 1 Gold\"? This cannot be undone.");
        // The question joins code and subclass with a space even when there is no subclass, so the
        // space before the closing quote is part of the expected text.
        QCOMPARE(deleteQuestion(arm("a", "SSS 2", "", "J")), "Delete class arm \"SSS 2 \"? This cannot be undone.");
        QCOMPARE(status(arm("a", "JSS 1", "", "J")), "active");
        QJsonObject inactive = arm("a", "JSS 1", "", "J");
        inactive.insert("status", "inactive");
        QCOMPARE(status(inactive), "inactive");
        QCOMPARE(creatorName(arm("a", "JSS 1", "", "J")), "—");
        QJsonObject created = arm("a", "JSS 1", "", "J");
        created.insert("createdBy", QJsonObject{{"firstName", "Ngozi"}, {"surname", "Eze"}});
        QCOMPARE(creatorName(created), "Ngozi Eze");
    }

    void formMastersFromHistory()
    {
        // The entries cover a repeated class, a past teacher, an empty teacher and an entry with
        // no class. Arm a appears twice as current, and the order of the two decides which name is
        // kept.
        const QJsonObject body{
            {"data",
             QJsonArray{historyEntry(true, "a", {{"firstName", "Old"}, {"surname", "Master"}}),
                        historyEntry(false, "b", {{"firstName", "Past"}, {"surname", "Teacher"}}),
                        historyEntry(true, "a", {{"firstName", "Chidi"}, {"otherName", "K."}, {"surname", "Okafor"}}),
                        historyEntry(true, "c", {}),
                        QJsonObject{{"isCurrent", true}, {"teacher", QJsonObject{{"firstName", "No"}}}}}}};
        const QHash<QString, QString> masters = currentFormMasters(body);
        QCOMPARE(masters.value("a"), "Chidi K. Okafor");  // the later current entry wins
        QVERIFY(!masters.contains("b"));                  // not current
        QCOMPARE(masters.value("c"), "Assigned Teacher"); // current but nameless
        // Only a and c remain: b is not current, and the last entry names no class to file its
        // teacher under.
        QCOMPARE(masters.size(), 2);

        // Arm b arrives with a form master of its own, to show what happens when the history was
        // read and does not mention it.
        QList<QJsonObject> arms{arm("a", "JSS 1", "Gold", "J"), arm("b", "JSS 1", "Diamond", "J", "Came With"),
                                arm("c", "JSS 2", "", "J")};
        applyFormMasters(arms, masters);
        QCOMPARE(arms[0]["formMaster"].toString(), "Chidi K. Okafor");
        // A history that was read has the last word: b is missing from it, so the name it came
        // with is replaced.
        QCOMPARE(arms[1]["formMaster"].toString(), "Unassigned");
        QCOMPARE(arms[2]["formMaster"].toString(), "Assigned Teacher");
    }

    void failedHistoryKeepsWhatArmsCameWith()
    {
        QList<QJsonObject> arms{arm("a", "JSS 1", "Gold", "J", "Mrs Bello"), arm("b", "JSS 1", "Diamond", "J")};
        // No value means the history is unknown, which differs from an empty map. Names the arms
        // came with stay, and arms without one are marked Unassigned.
        applyFormMasters(arms, std::nullopt);
        QCOMPARE(arms[0]["formMaster"].toString(), "Mrs Bello");
        QCOMPARE(arms[1]["formMaster"].toString(), "Unassigned");
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("code") << "jss" << true;
        QTest::newRow("subclass any case") << "GOLD" << true;
        QTest::newRow("section") << "junior sec" << true;
        QTest::newRow("form master") << "okafor" << true;
        QTest::newRow("no match") << "primary" << false;
        // The search text is used as typed. With its outer spaces it no longer matches the
        // subclass Gold, although the same word without them does.
        QTest::newRow("untrimmed space kept") << " gold " << false;
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(bool, matches);
        const QJsonObject a = arm("a", "JSS 1", "Gold", sectionObject("s1", "Junior Secondary"), "Chidi Okafor");
        QCOMPARE(matchesSearch(a, search), matches);
    }

    void sectionFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("matches");
        QTest::newRow("all") << "ALL" << true;
        QTest::newRow("same name") << "Junior Secondary" << true;
        QTest::newRow("case ignored") << "junior SECONDARY" << true;
        QTest::newRow("other") << "Primary" << false;
        // The filter compares whole names, ignoring case, so a shorter text that merely begins the
        // name does not match. The search, in contrast, accepts a part such as "junior sec".
        QTest::newRow("prefix only") << "Junior" << false;
    }
    void sectionFilter()
    {
        QFETCH(QString, filter);
        QFETCH(bool, matches);
        QCOMPARE(matchesSection(arm("a", "JSS 1", "", "Junior Secondary"), filter), matches);
    }

    void bulk_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("blank piece and trailing comma") << "Gold, ,Diamond," << QStringList{"Gold", "Diamond"};
        // Repeated names are passed on as typed; nothing merges them at this step.
        QTest::newRow("duplicates stay") << "Gold,Gold" << QStringList{"Gold", "Gold"};
        QTest::newRow("trimmed") << "  Science ,  Arts  " << QStringList{"Science", "Arts"};
        QTest::newRow("nothing") << " , ," << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void bulk()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QCOMPARE(bulkNames(typed), names);
    }

    void payloads()
    {
        QCOMPARE(addPayload("s1", "  JSS 1 ", " Gold "),
                 (QJsonObject{{"sectionId", "s1"}, {"code", "JSS 1"}, {"subclass", "Gold"}}));
        // A blank subclass is dropped from the payload when adding an arm. An edit behaves
        // differently and sends it as empty text, as checked further down.
        QCOMPARE(addPayload("s1", "JSS 1", "   "), (QJsonObject{{"sectionId", "s1"}, {"code", "JSS 1"}}));
        // Bulk creation names the section, where a single add sends its id. The one level is
        // trimmed and repeated for both names, giving two complete class objects.
        QCOMPARE(bulkPayload("Junior Secondary", " JSS 2 ", {"Gold", "Diamond"}),
                 (QJsonObject{
                     {"classes",
                      QJsonArray{
                          QJsonObject{{"section", "Junior Secondary"}, {"code", "JSS 2"}, {"subclass", "Gold"}},
                          QJsonObject{{"section", "Junior Secondary"}, {"code", "JSS 2"}, {"subclass", "Diamond"}}}}}));
        // The empty subclass is sent on purpose in an edit, so that the payload itself says the
        // subclass was cleared.
        QCOMPARE(editPayload("Primary", " Primary 2 ", "  "),
                 (QJsonObject{{"section", "Primary"}, {"code", "Primary 2"}, {"subclass", ""}}));
        QCOMPARE(assignPayload("c1", "t1", "term1", "sess1"),
                 (QJsonObject{{"classId", "c1"}, {"teacherId", "t1"}, {"termId", "term1"}, {"sessionId", "sess1"}}));
    }

    void editSection()
    {
        const QList<SchoolSection> sections{SchoolSection::fromJson(sectionObject("s1", "Primary")),
                                            SchoolSection::fromJson(sectionObject("s2", "Junior Secondary"))};
        // by id, even when the embedded name is stale
        QCOMPARE(editSectionIndex(arm("a", "JSS 1", "", sectionObject("s2", "Old Name")), sections), 1);
        // by name when stored as text
        QCOMPARE(editSectionIndex(arm("a", "JSS 1", "", "Junior Secondary"), sections), 1);
        // Unlike the section filter, the lookup by name respects case.
        QCOMPARE(editSectionIndex(arm("a", "JSS 1", "", "junior secondary"), sections), -1);
        // When the section is an object, its id alone counts. The name Primary would match index
        // 0, but s9 is unknown, so the answer is -1, meaning no section.
        QCOMPARE(editSectionIndex(arm("a", "JSS 1", "", sectionObject("s9", "Primary")), sections), -1);
        QCOMPARE(editSectionIndex(arm("a", "JSS 1", "", ""), sections), -1);
    }

    void teachers()
    {
        QCOMPARE(teacherLabel({{"firstName", "Bola"}, {"surname", "Ade"}, {"email", "bola@school.ng"}}),
                 "Bola Ade (bola@school.ng)");
        QCOMPARE(teacherLabel({{"firstName", "Bola"}, {"surname", "Ade"}}), "Bola Ade");
        const QJsonArray one{QJsonObject{{"_id", "t1"}}};
        QCOMPARE(teachersFrom(QJsonObject{{"staffMembers", one}}).size(), 1);
        QCOMPARE(teachersFrom(QJsonObject{{"data", one}}).size(), 1);
        // A list is accepted directly under staffMembers or data; one nested a level deeper is not
        // searched for.
        QVERIFY(teachersFrom(QJsonObject{{"data", QJsonObject{{"staff", one}}}}).isEmpty());
    }

    void modelFiltersAndPages()
    {
        QList<QJsonObject> arms;
        // Forty arms with predictable members: odd numbers are Junior and even ones Senior, giving
        // 20 of each, and arm 7 alone has a form master. Its code is JSS 2, because 7 % 3 + 1 is
        // 2.
        for (int i = 0; i < 40; ++i) {
            arms << arm(QString::number(i), QStringLiteral("JSS %1").arg(i % 3 + 1), QStringLiteral("Arm%1").arg(i),
                        i % 2 ? "Junior" : "Senior", i == 7 ? "Chidi Okafor" : "");
        }
        ClassArmModel model;
        model.setArms(arms);
        QCOMPARE(model.pageSize(), 9);
        QCOMPARE(model.rowCount(), 9);
        QCOMPARE(model.matchCount(), 40);
        // Pages count from 1. Four full pages of 9 take arms 0 to 35, which leaves 4 for page 5.
        model.setPage(5);
        QCOMPARE(model.rowCount(), 4); // 36..39
        QCOMPARE(model.armAt(0)["_id"].toString(), "36");

        model.setPage(4);
        model.setSearch("okafor"); // a search on page 4 shows page 1 of the matches
        QCOMPARE(model.page(), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), "JSS 2 (Arm7)");

        model.setSearch("");
        model.setPage(3);
        model.setSectionFilter("junior");
        // Changing the filter returns to page 1 just as a search does. From page 3 the user would
        // otherwise look at the end of the new matches, or past it.
        QCOMPARE(model.page(), 1);
        QCOMPARE(model.matchCount(), 20);
        QCOMPARE(model.armAt(0)["_id"].toString(), "1"); // service order kept

        model.setPage(2);
        // With 25 to a page the 20 Junior arms fit on one page, so page 2 no longer exists and the
        // model goes back to page 1.
        model.setPageSize(25);
        QCOMPARE(model.page(), 1);
        QCOMPARE(model.rowCount(), 20);
        // Rows run from 0 to 19 here, so row 20 is just past the end and gives an empty object.
        QCOMPARE(model.armAt(20), QJsonObject{});
    }
};

// The guiless main creates a QCoreApplication, which is enough for JSON functions and an item
// model. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(ClassArmFormatTest)
#include "ClassArmFormatTest.moc"
