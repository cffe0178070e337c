/*
 * Checks how queued writes, sheet rows and service JSON become the subjects and allocations that
 * are listed, searched, sent and exported. The queue tests build mutations by hand, lay them over
 * an answer written as literals, and parse the merged array with the listFrom that reads a plain
 * answer too. The remaining tests pass literals straight to the import, search, label and export
 * functions. The class has no members, so the tests share no state and do not depend on their
 * order.
 */
#include "screens/subjects/SubjectRecords.h"

#include "data/MutationQueue.h"

#include <QJsonArray>
#include <QTest>

using namespace korvex;
using namespace Qt::StringLiterals;

namespace {
// An empty payload becomes no payload at all, which is how the PATCH below ends up without a body.
// A non-empty refusal makes the write a failed one that carries the text as its error message;
// otherwise it is pending.
QueuedMutation queued(const QString &method, const QString &path, const QJsonObject &payload = {},
                      const QString &refusal = {})
{
    QueuedMutation m;
    // The first two arguments are the same for every write, even a PUT or PATCH, so the code under
    // test has to tell the kinds of write apart by method, path and payload.
    m.descriptor = makeWrite(u"general"_s, u"CREATE"_s, method, path,
                             payload.isEmpty() ? std::nullopt : std::optional<QJsonValue>(payload));
    // These mutations do not pass through a queue, so their local id is taken from the queue's
    // generator here.
    m.localId = MutationQueue::makeLocalId();
    m.status = refusal.isEmpty() ? MutationQueue::kPending : MutationQueue::kFailed;
    if (!refusal.isEmpty())
        m.errorMessage = refusal;
    return m;
}
} // namespace

// Subjects and allocations as the screen reads, shows, exports and imports them.
class SubjectLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The curriculum while writes wait: subjects added one at a time or from a sheet, in the
    // section they were added to, an edit moving one to another section, a switch, a refusal.
    void waitingWritesOnTheCurriculum()
    {
        // Both subjects start active and in Junior Secondary, so a different section or status
        // further down can only come from the queue.
        const QJsonArray answered{
            QJsonObject{{"_id", "m"},
                        {"subjectName", "Mathematics"},
                        {"status", "active"},
                        {"section", QJsonObject{{"name", "Junior Secondary"}}}},
            QJsonObject{{"_id", "e"},
                        {"subjectName", "English"},
                        {"status", "active"},
                        {"section", QJsonObject{{"name", "Junior Secondary"}}}},
        };
        // Two creates, then an edit and a switch of the same subject "m", then a refused edit of
        // "e". The switch carries its new status in the query of its path.
        const QList<QueuedMutation> queue{
            queued("POST", "/subject", subjects::subjectPayload("Further Mathematics", "FMTH", "Senior Secondary")),
            queued("POST", "/subject/bulk",
                   {{"subjects", QJsonArray{QJsonObject{{"subjectName", "Yoruba"}, {"section", "Junior Secondary"}}}}}),
            queued("PUT", "/subject/update/m", subjects::subjectPayload("Mathematics", "MTH", "Senior Secondary")),
            queued("PATCH", "/subject/m/deactivate?status=inactive", QJsonObject()),
            queued("PUT", "/subject/update/e", subjects::subjectPayload("English Studies", "", "Senior Secondary"),
                   "Subject name already exists"),
        };
        // The allocation paths also begin with "/subject", so a subject write must not be taken
        // for an allocation write.
        for (const QueuedMutation &m : queue)
            QVERIFY(subjects::changesSubjects(m) && !subjects::changesAllocations(m));
        const QList<Subject> shown = Subject::listFrom(subjects::subjectsWithQueued(answered, queue));
        // Two answered subjects and two created ones make four; the edits and the switch change
        // rows in place and add none.
        QCOMPARE(shown.size(), 4);
        // The create queued last comes first: Yoruba, then Further Mathematics, then the answered
        // subjects in their own order.
        QCOMPARE(shown.at(0).subjectName, u"Yoruba"_s);
        QCOMPARE(shown.at(0).sectionLabel(), u"Junior Secondary"_s);
        QCOMPARE(shown.at(1).subjectName, u"Further Mathematics"_s);
        QCOMPARE(shown.at(1).sectionLabel(), u"Senior Secondary"_s);
        QVERIFY(shown.at(0).queuedCreate && shown.at(1).queuedCreate);
        QCOMPARE(shown.at(1).waitingMark, u"Waiting to sync"_s);
        // Both writes for "m" land on one row: the PUT brings the code and the new section, the
        // PATCH the status.
        QCOMPARE(shown.at(2).subjectCode, u"MTH"_s);
        QCOMPARE(shown.at(2).sectionLabel(), u"Senior Secondary"_s);
        QCOMPARE(shown.at(2).status, u"inactive"_s);
        QVERIFY(!shown.at(2).queuedCreate);
        // A refused edit leaves the answered name and section as they were and shows only in the
        // mark.
        QCOMPARE(shown.at(3).subjectName, u"English"_s);
        QCOMPARE(shown.at(3).sectionLabel(), u"Junior Secondary"_s);
        QCOMPARE(shown.at(3).waitingMark, u"Refused: Subject name already exists"_s);
    }

    // An allocation waiting to be made reads as the service will list it.
    void aWaitingAllocationReadsAsTheServiceWillListIt()
    {
        // The queued payload has the subject's name and id but no code, so the "(BSC)" in the
        // label has to come from this list.
        const QList<Subject> known = Subject::listFrom(
            QJsonArray{QJsonObject{{"_id", "b"}, {"subjectName", "Basic Science"}, {"subjectCode", "BSC"}}});
        // The payload names session and term by id only; these lists turn "s25" and "t2" into the
        // words of the period label.
        const QList<AcademicSession> sessions{{"s25", "2025/2026", {}, {}, "active", {}}};
        const QList<AcademicTerm> terms =
            AcademicTerm::listFrom(QJsonArray{QJsonObject{{"_id", "t2"}, {"term", "Second Term"}}});
        const QueuedMutation allocate = queued("POST", "/subject-class/create",
                                               {{"classCode", "JSS1"},
                                                {"classId", "jss1b"},
                                                {"subjectName", "Basic Science"},
                                                {"subjectId", "b"},
                                                {"teacherEmail", "ada@school.ng"},
                                                {"session", "s25"},
                                                {"term", "t2"}});
        QVERIFY(subjects::changesAllocations(allocate) && !subjects::changesSubjects(allocate));
        // Two arms share the level's code: the allocation names the one it was made for.
        const QJsonArray arms{QJsonObject{{"_id", "jss1a"}, {"code", "JSS1"}, {"subclass", "A"}},
                              QJsonObject{{"_id", "jss1b"}, {"code", "JSS1"}, {"subclass", "B"}}};
        const QJsonArray answered{QJsonObject{{"_id", "x"}, {"subject", QJsonObject{{"subjectName", "English"}}}}};
        const QList<SubjectClass> shown =
            SubjectClass::listFrom(subjects::allocationsWithQueued(answered, {allocate}, known, arms, sessions, terms));
        QCOMPARE(shown.size(), 2);
        const SubjectClass &a = shown.first();
        QCOMPARE(a.subjectLabel(), u"Basic Science (BSC)"_s);
        // The code "JSS1" fits both arms, so the "B" shows that the class was looked up by its id.
        QCOMPARE(a.classLabel(), u"JSS1 B"_s);
        // Only an address is known while the allocation waits, so it stands where the teacher
        // goes.
        QCOMPARE(a.teacher, u"ada@school.ng"_s);
        QCOMPARE(a.periodLabel(), u"2025/2026 / Second Term"_s);
        QVERIFY(a.queuedCreate);
        QCOMPARE(a.waitingMark, u"Waiting to sync"_s);
        QVERIFY(!shown.at(1).queuedCreate && shown.at(1).waitingMark.isEmpty());
    }

    void importHeaderFallbacks()
    {
        const WorkbookRows sheet{
            {{"Subject Name", " Physics "}, {"Subject Code", "PHY"}, {"Section", "Senior Secondary"}},
            {{"Name", "Music"}, {"Code", "MUS"}},           // no Section: the first loaded section
            {{"Code", "XYZ"}, {"Section", "Primary"}},      // no name: dropped on import
            {{"Subject Name", "Art"}, {"Section", "Primary"}}, // no code: none sent
            {{"Subject Name", 2024}, {"Section", "Primary"}},
        };
        // The second argument is the section given to rows that have none of their own.
        const QList<SubjectImportRow> rows = subjects::importRows(sheet, u"Nursery"_s);
        // The nameless row stays in the result and only reports that it is not importable, so five
        // rows in give five rows out.
        QCOMPARE(rows.size(), 5);
        // The spaces around " Physics " are gone from the payload.
        QCOMPARE(rows.at(0).payload(), (QJsonObject{{"subjectName", "Physics"}, {"subjectCode", "PHY"},
                                                    {"section", "Senior Secondary"}}));
        QCOMPARE(rows.at(1).section, u"Nursery"_s);
        QCOMPARE(rows.at(1).subjectCode, std::optional<QString>(u"MUS"_s));
        QVERIFY(!rows.at(2).importable());
        QVERIFY(!rows.at(3).payload().contains("subjectCode"));
        // A numeric cell is read as text, so a number can serve as a name.
        QCOMPARE(rows.at(4).subjectName, u"2024"_s);
        // Without any section loaded, a row without a Section cell cannot be imported.
        QVERIFY(!subjects::importRows({{{"Name", "Music"}}}, QString()).first().importable());
    }

    // The expected counts are out of the three subjects listed in search(), so a change there must
    // be matched here.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("blank shows all") << "   " << 3;
        QTest::newRow("name, any case") << "MATH" << 1;
        QTest::newRow("code") << "eng" << 1;
        QTest::newRow("section") << "junior" << 2;
        QTest::newRow("nothing") << "zzz" << 0;
    }

    void search()
    {
        QFETCH(QString, typed);
        QFETCH(int, shown);
        const QList<Subject> all{{"1", "Mathematics", "MTH", "Junior Secondary", "active", "—"},
                                 {"2", "English", "ENG", "Junior Secondary", "active", "—"},
                                 {"3", "Rhymes", "", "", "inactive", "—"}};
        QCOMPARE(subjects::search(all, typed).size(), shown);
    }

    void recordsAndLabels()
    {
        const Subject s = Subject::fromJson(QJsonObject{
            {"_id", "s1"}, {"subjectName", "basic science"}, {"status", "active"},
            {"createdBy", QJsonObject{{"firstName", "Ada"}, {"surname", ""}}}});
        // A subject without a section reads as belonging to all of them.
        QCOMPARE(s.sectionLabel(), u"All Sections"_s);
        // The badge is the first two letters in capitals, not the initials, which would give "BS".
        QCOMPARE(s.badge(), u"BA"_s);
        // An empty surname leaves no trailing space.
        QCOMPARE(s.createdBy, u"Ada"_s);
        QCOMPARE(subjects::shortName(QJsonValue::Null), u"—"_s);

        // Allocations come in groups, each with its own under "classes"; this one group of two
        // must flatten to a list of two.
        const QJsonArray groups{QJsonObject{
            {"classes", QJsonArray{QJsonObject{{"_id", "a1"},
                                               {"subject", QJsonObject{{"subjectName", "Physics"}, {"subjectCode", "PHY"}}},
                                               {"class", QJsonObject{{"_id", "c1"}, {"code", "SSS1"}, {"subclass", "Science"}}},
                                               {"teacher", QJsonValue::Null},
                                               {"session", QJsonObject{{"session", "2025/2026"}}},
                                               {"term", QJsonValue::Null},
                                               {"status", "active"}},
                                   QJsonObject{{"_id", "a2"}, {"subject", QJsonObject{}}, {"status", "closed"}}}}}};
        const QList<SubjectClass> list = SubjectClass::listFromGroups(groups);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).subjectLabel(), u"Physics (PHY)"_s);
        QCOMPARE(list.at(0).classLabel(), u"SSS1 Science"_s);
        QCOMPARE(list.at(0).classId, u"c1"_s);
        QCOMPARE(list.at(0).teacher, u"—"_s);
        QCOMPARE(list.at(0).periodLabel(), u"2025/2026 / —"_s);
        // Only "active" gets a wording of its own here; "closed" below is shown as it came.
        QCOMPARE(list.at(0).statusLabel(), u"Portal Active"_s);
        QCOMPARE(list.at(0).sheetTitle(), u"Physics Sheet"_s);
        QCOMPARE(list.at(1).statusLabel(), u"closed"_s);
        // With no subject name to put before "Sheet", a general title is used.
        QCOMPARE(list.at(1).sheetTitle(), u"Score Sheet"_s);
    }

    void exportListsEverySubject()
    {
        const WorkbookRows rows = subjects::exportRows(
            {{"1", "Mathematics", "MTH", "Primary", "active", "Ada Obi"}, {"2", "Rhymes", "", "", "inactive", "—"}});
        QCOMPARE(rows.size(), 2);
        QStringList headings;
        // A row is a sequence of heading and value pairs, so this checks the column order as well
        // as the names.
        for (const auto &[k, v] : rows.first())
            headings.append(k);
        QCOMPARE(headings, (QStringList{"Subject Name", "Subject Code", "Section", "Status", "Created By"}));
        // A missing code is exported as an empty cell, a missing section as "All Sections".
        QCOMPARE(rows.at(1).at(1).second.toString(), QString());
        QCOMPARE(rows.at(1).at(2).second.toString(), u"All Sections"_s);
    }
};

// This main creates no QApplication, so tests added here must not construct widgets.
QTEST_GUILESS_MAIN(SubjectLogicTest)
#include "SubjectLogicTest.moc"
