/*
 * Checks the rules behind the results overview without showing a window. Small JSON results built
 * in memory are flattened into rows, grouped by class, session and term, and put in a model whose
 * order and cell text are compared. The other tests call class-level helpers of the comments
 * editor, the generate dialog and the view directly, so none of those widgets is created. Slots
 * whose names end in _data fill the table that the slot of the same name runs through row by row.
 */
#include "screens/results-overview/CommentsEditor.h"
#include "screens/results-overview/ResultsOverviewData.h"
#include "screens/results-overview/ResultsOverviewGenerateDialog.h"
#include "screens/results-overview/ResultsOverviewModel.h"
#include "screens/results-overview/ResultsOverviewView.h"

#include <QTest>

using namespace korvex;
using namespace Qt::StringLiterals;

namespace {

// The position is a raw QJsonValue so that a test can pass a number, text or null. A default
// QJsonValue() keeps the "position" key with a null value. Ids derive from the name, so two
// results with the same name share a resultId.
QJsonObject result(const QString &name, const QJsonValue &position, const QString &arm = u"JSS1"_s,
                   const QString &method = u"position"_s, const QString &term = u"First Term"_s)
{
    // The average 61.25 lies exactly halfway between two one-decimal values, so the expected
    // "61.3%" also fixes the rounding direction.
    return QJsonObject{{"resultId", "id-" + name},
                       {"resultReference", "REF-" + name},
                       {"studentInfo", QJsonObject{{"name", name}, {"registrationNumber", "REG-" + name}}},
                       {"classInfo", QJsonObject{{"code", arm}, {"subclass", "A"}, {"totalStudents", 30}}},
                       {"session", QJsonObject{{"session", "2025/2026"}}},
                       {"term", QJsonObject{{"term", term}}},
                       {"academicInfo", QJsonObject{{"average", 61.25}, {"position", position}, {"rankingMethod", method}}}};
}

// All results go into one class entry of one section, even when their class codes differ, so
// grouping has to rely on each result's own classInfo.
QJsonArray body(const QList<QJsonObject> &results)
{
    QJsonArray rs;
    for (const QJsonObject &r : results)
        rs.append(r);
    return QJsonArray{QJsonObject{{"section", "Junior"}, {"classes", QJsonArray{QJsonObject{{"results", rs}}}}}};
}

QStringList names(const ClassResultGroup &g)
{
    QStringList out;
    for (const StudentResult &r : g.results)
        out.append(r.studentName);
    return out;
}

} // namespace

// The overview's ordering, positions and ordinals, and what a comments save and the generate dialog send.
class ResultsOverviewLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Names are ordered as a reader of the school's language expects, whatever the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::Nigeria)); }

    void ordinals_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        // 11, 12 and 13 take "th" although they end in 1, 2 and 3, and so do 111 to 113, while 21
        // and 121 go back to "st". A check of the last digit alone would fail here.
        const QList<std::pair<int, const char *>> rows = {
            {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {10, "10th"},   {11, "11th"},
            {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},   {23, "23rd"},   {101, "101st"},
            {111, "111th"}, {112, "112th"}, {113, "113th"}, {121, "121st"}, {1000, "1000th"}};
        for (const auto &[n, text] : rows)
            QTest::newRow(text) << n << QString::fromLatin1(text);
    }
    void ordinals()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(results::ordinal(n), text);
    }

    void groupsInOrderOfFirstAppearanceSortedByPositionThenName()
    {
        // The two arms are interleaved and out of order on purpose. JSS1 comes first because
        // Zainab is the first row, although Musa of JSS2 holds position 1.
        const auto rows = results::flatten(body({result("Zainab", 2), result("Musa", 1, "JSS2"), result("Ada", 1),
                                                 result("Bola", QJsonValue()), result("emeka", 2),
                                                 result("Chidi", 3, "JSS2"), result("Aisha", QJsonValue())}));
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows.first().section, u"Junior"_s);
        const auto groups = results::group(rows);
        QCOMPARE(groups.size(), 2);
        // The key joins class label, session and term, so a difference in one of these starts a
        // new group.
        QCOMPARE(groups.at(0).key, u"JSS1 A|2025/2026|First Term"_s);
        QCOMPARE(groups.at(0).classLabel, u"JSS1 A"_s);
        // Position first; a missing one after every numbered one; equal places by name, whatever the case.
        QCOMPARE(names(groups.at(0)), (QStringList{"Ada", "emeka", "Zainab", "Aisha", "Bola"}));
        QCOMPARE(names(groups.at(1)), (QStringList{"Musa", "Chidi"}));

        ResultsOverviewModel model;
        model.setGroups(groups);
        // Model rows run on across groups: 0 to 4 are JSS1 and 5 to 6 are JSS2, which makes row 5
        // the first of the second group.
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.resultAt(0).studentName, u"Ada"_s);
        QCOMPARE(model.resultAt(5).studentName, u"Musa"_s);
        QCOMPARE(model.index(0, ResultsOverviewModel::Student).data().toString(), u"Ada\nREG-Ada"_s);
        QCOMPARE(model.index(0, ResultsOverviewModel::Period).data().toString(), u"2025/2026 / First Term"_s);
        QCOMPARE(model.index(0, ResultsOverviewModel::Average).data().toString(), u"61.3%"_s);
        // Row 3 is Aisha, whose null position shows as a dash.
        QCOMPARE(model.index(3, ResultsOverviewModel::Position).data().toString(), u"—"_s);
    }

    void termsOfDifferentPeriodsAreSeparateGroups()
    {
        // Both results share name, id, class and position; only the term differs, so merging by
        // student or id would fail this test.
        const auto groups = results::group(
            results::flatten(body({result("Ada", 1), result("Ada", 1, "JSS1", "position", "Second Term")})));
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(1).termName, u"Second Term"_s);
    }

    void positionsByRankingMethod_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonValue>("position");
        QTest::addColumn<QString>("overview");
        QTest::addColumn<bool>("onCard");
        // Overview text and card position follow different rules. Position 3 ranked by "merit" is
        // a dash in the overview yet present on the card, while "average" hides it in both.
        QTest::newRow("position") << "position" << QJsonValue(3) << "3" << true;
        QTest::newRow("average") << "average" << QJsonValue(3) << "—" << false;
        QTest::newRow("other method") << "merit" << QJsonValue(3) << "—" << true;
        // Zero is shown as "0" in the overview, unlike a null, but gives no card position.
        QTest::newRow("zero") << "position" << QJsonValue(0) << "0" << false;
        QTest::newRow("missing") << "position" << QJsonValue() << "—" << false;
        QTest::newRow("text number") << "position" << QJsonValue("7") << "7" << true;
    }
    void positionsByRankingMethod()
    {
        QFETCH(QString, method);
        QFETCH(QJsonValue, position);
        QFETCH(QString, overview);
        QFETCH(bool, onCard);
        ResultsOverviewModel model;
        model.setGroups(results::group(results::flatten(body({result("Ada", position, "JSS1", method)}))));
        QCOMPARE(model.index(0, ResultsOverviewModel::Position).data().toString(), overview);
        // Only the presence of a card position is checked here, not its value.
        QCOMPARE(model.resultAt(0).cardPosition().has_value(), onCard);
    }

    void commentsPayloadFollowsTheRole()
    {
        // Without the role flag the second comment is left out entirely, even though text was
        // passed. Both texts are trimmed, and comparing whole objects makes an extra key fail.
        QCOMPARE(CommentsEditor::payloadFor(u"  Good  "_s, u" Fine "_s, false),
                 (QJsonObject{{"teacherFeedback", "Good"}}));
        QCOMPARE(CommentsEditor::payloadFor(u"  Good  "_s, u" Fine "_s, true),
                 (QJsonObject{{"teacherFeedback", "Good"}, {"headTeacherComment", "Fine"}}));
    }

    void managersByStaffTypeOnly_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<bool>("manages");
        QTest::newRow("director") << QJsonObject{{"staffType", "Director"}} << true;
        QTest::newRow("head-mistress") << QJsonObject{{"staffType", "head-mistress"}} << true;
        QTest::newRow("exam officer") << QJsonObject{{"staffType", "EXAM-OFFICER"}} << true;
        QTest::newRow("admin officer") << QJsonObject{{"staffType", "admin-officer"}} << false;
        // Neither the universal director flag nor a "*" permission makes a teacher a manager;
        // staffType alone decides, ignoring letter case as the rows above show.
        QTest::newRow("teacher, universal director")
            << QJsonObject{{"staffType", "teacher"}, {"isUniversalDirector", true}, {"permissions", QJsonArray{"*"}}}
            << false;
    }
    void managersByStaffTypeOnly()
    {
        QFETCH(QJsonObject, user);
        QFETCH(bool, manages);
        QCOMPARE(ResultsOverviewView::canManageResults(user), manages);
    }

    void termsOfTheChosenSession_data()
    {
        QTest::addColumn<QJsonObject>("term");
        QTest::addColumn<bool>("listed");
        // A term that names no session is listed for whichever session is chosen.
        QTest::newRow("no session") << QJsonObject{{"term", "1st"}} << true;
        QTest::newRow("same id object") << QJsonObject{{"session", QJsonObject{{"_id", "s1"}}}} << true;
        QTest::newRow("same id") << QJsonObject{{"session", "s1"}} << true;
        // A plain string may hold either the session's id or its name, so both are compared.
        QTest::newRow("same name") << QJsonObject{{"session", "2025/2026"}} << true;
        QTest::newRow("other") << QJsonObject{{"session", "2024/2025"}} << false;
        QTest::newRow("other id object") << QJsonObject{{"session", QJsonObject{{"_id", "s2"}}}} << false;
    }
    void termsOfTheChosenSession()
    {
        QFETCH(QJsonObject, term);
        QFETCH(bool, listed);
        const QJsonObject session{{"_id", "s1"}, {"session", "2025/2026"}};
        QCOMPARE(ResultsOverviewGenerateDialog::termMatches(term, session), listed);
        // An empty session means no filter, so even the terms rejected above must match.
        QVERIFY(ResultsOverviewGenerateDialog::termMatches(term, {}));
    }

    void classArmsFromGroupsOrItems()
    {
        // Arms arrive either nested under sections inside "data" or as a bare array of items; the
        // count of 2 comes from the inner classes, not the single section.
        const QJsonArray grouped{QJsonObject{{"section", "J"}, {"classes", QJsonArray{QJsonObject{{"_id", "a"}},
                                                                                      QJsonObject{{"_id", "b"}}}}}};
        QCOMPARE(ResultsOverviewGenerateDialog::armsOf(QJsonObject{{"data", grouped}}).size(), 2);
        const QJsonArray flat{QJsonObject{{"_id", "a"}, {"name", "Basic 1"}, {"subclass", ""}}};
        QCOMPARE(ResultsOverviewGenerateDialog::armsOf(flat).size(), 1);
        // With no code the name is used, and an empty subclass must not leave a trailing space.
        QCOMPARE(ResultsOverviewGenerateDialog::armLabel(flat.at(0).toObject()), u"Basic 1"_s);
        QCOMPARE(ResultsOverviewGenerateDialog::armLabel(QJsonObject{{"code", "JSS1"}, {"subclass", "B"}}), u"JSS1 B"_s);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included after it;
// without that include the test would not link.
QTEST_MAIN(ResultsOverviewLogicTest)
#include "ResultsOverviewLogicTest.moc"
