#include "SignedInSandbox.h"

#include "data/MutationDescriptor.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/ErrorBanner.h"
#include "kit/OfflineBanner.h"
#include "kit/PageHeader.h"
#include "screens/results/ResultsScreen.h"
#include "screens/results/ScoreSheetModel.h"
#include "screens/results/ScoreSheetView.h"
#include "screens/results/ScoreTableView.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

// A teacher's computer that signed in online (the sign-in pass keeping the allocations and the
// student list) but never opened a score sheet: offline, the sheet is built from what it holds, says
// so, and the marks typed on it reach the service when the connection is back, leaving the marks
// the service already had for other students alone.
class ScoreSheetFirstUseTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;
    std::unique_ptr<QWidget> m_window;
    ResultsScreen *m_screen = nullptr;
    QString m_teacherToken;
    QJsonObject m_allocation; // one of the teacher's sheets with students
    QString m_newStudentId;   // enrolled in its class before the sign-in pass, with no marks yet

    ScoreSheetView *sheet() const { return m_screen->scoreSheet(); }

    QJsonObject serviceSheet(const QString &id)
    {
        return m_env.sandbox.get("/result/get-assignment?subjectClass=" + id, m_teacherToken).payload().toObject();
    }

    QJsonObject storedScore(const QString &id, const QString &studentId)
    {
        for (const QJsonValue &v : serviceSheet(id).value("assignments").toArray())
            if (v.toObject().value("studentId").toObject().value("_id").toString() == studentId)
                return v.toObject();
        return {};
    }

    bool openScreen(const QString &id)
    {
        if (m_env.tabs->tab(u"results"_s))
            m_env.tabs->closeTab(u"results"_s);
        m_env.tabs->openTab(u"results"_s, {u"Sheet"_s, QJsonObject{{"subjectClassId", id}}});
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_screen = new ResultsScreen(m_env.context(), m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return false;
        return waitUntil([&] { return !sheet()->isLoading() && sheet()->subjectClassId() == id; }, 15000);
    }

    // Types into one mark cell of the table the way a person does: click it, type, Tab away.
    void typeInto(int row, ScoreSheetModel::Column column, const QString &text)
    {
        ScoreTableView *table = sheet()->table();
        const QModelIndex index = sheet()->model()->index(row, sheet()->model()->viewColumnOf(column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(line);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_env.start(SandboxProcess::teacherEmail()));
        m_env.useCurrentPeriod();
        m_teacherToken = m_env.sandbox.signIn(SandboxProcess::teacherEmail());
        const QString teacherId = m_env.data->sessionStore()->state().user->value("_id").toString();
        for (const QJsonValue &g :
             m_env.sandbox.get("/subject-class/get?limit=200&teacher=" + teacherId, m_teacherToken)
                 .object()
                 .value("data")
                 .toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                if (m_allocation.isEmpty() && serviceSheet(c["_id"].toString()).value("students").toArray().size() >= 3)
                    m_allocation = c.toObject();
        QVERIFY(!m_allocation.isEmpty());
        const auto created = m_env.sandbox.call("POST", "/student/create",
                                                QJsonObject{{"firstName", "Zainab"},
                                                            {"lastName", "Firstuse"},
                                                            {"gender", "female"},
                                                            {"registrationNumber", "KVX/FIRSTUSE/001"},
                                                            {"address", "4 Bode Thomas Street"},
                                                            {"city", "Surulere"},
                                                            {"state", "Lagos"},
                                                            {"nextOfKinFullname", "Hauwa Firstuse"},
                                                            {"nextOfKinRelationship", "Mother"},
                                                            {"class", m_allocation.value("class")["_id"].toString()}},
                                                m_env.sandbox.signIn(SandboxProcess::directorEmail()));
        QVERIFY2(created.status == 201 || created.status == 200, created.body.constData());
        m_newStudentId = created.payload()["_id"].toString();
        QVERIFY(!m_newStudentId.isEmpty());
        // The sign-in pass, as the application runs it for a teacher; no score sheet is read.
        m_env.sandbox.clearLog();
        awaitDone(m_env.sync->prefetchLists(u"teacher"_s));
        m_env.settle();
        QVERIFY(m_env.requests("GET", "/result/get-assignment").isEmpty());
    }
    void cleanup()
    {
        m_screen = nullptr;
        m_window.reset();
        QVERIFY(m_env.reset());
        m_env.settle();
    }

    void aSheetNeverOpenedIsBuiltFromWhatSignInSaved()
    {
        const QJsonObject allocation = m_allocation;
        const QString id = allocation.value("_id").toString();
        const QJsonArray students = serviceSheet(id).value("students").toArray();
        const SchoolStore::State school = m_env.data->schoolStore()->state();
        QJsonObject other; // a student other than the new one
        for (const QJsonValue &st : students)
            if (st["_id"].toString() != m_newStudentId)
                other = st.toObject();
        const auto before = m_env.sandbox.call(
            "POST", "/result/add-assignment/" + id,
            QJsonObject{
                {"assignments", QJsonArray{QJsonObject{{"registrationNumber", other.value("registrationNumber")},
                                                       {"term", school.currentTerm.value_or(QString())},
                                                       {"session", school.currentSession.value_or(QString())},
                                                       {"firstCA", 17},
                                                       {"secondCA", 16},
                                                       {"thirdCA", 15},
                                                       {"exam", 51}}}}},
            m_teacherToken);
        QVERIFY2(before.status == 200 || before.status == 201, before.body.constData());
        QSet<QString> scored; // students with marks on the service for this term
        for (const QJsonValue &a : serviceSheet(id).value("assignments").toArray())
            scored.insert(a["studentId"]["_id"].toString());
        m_env.sandbox.clearLog();

        QVERIFY(m_env.sandbox.down());
        QVERIFY(openScreen(id));
        QVERIFY(sheet()->isBuiltFromSaved());
        QVERIFY(sheet()->errorBanner()->message().isEmpty());
        QVERIFY(sheet()->builtFromLabel()->isVisibleTo(sheet()));
        QVERIFY(sheet()->builtFromLabel()->text().startsWith(
            "This score sheet is built from the subject allocation and the student list saved on this computer"));
        QVERIFY(sheet()->offlineBanner()->isVisibleTo(sheet()));
        QCOMPARE(sheet()->header()->title(), allocation.value("subject")["subjectName"].toString());
        QCOMPARE(sheet()->header()->subtitle(),
                 allocation.value("class")["code"].toString() + ' ' + allocation.value("class")["subclass"].toString());
        // The class's students as the service lists them, every mark empty.
        QCOMPARE(sheet()->model()->rows().size(), students.size());
        QStringList shown, listed;
        for (const ScoreSheetRow &r : sheet()->model()->rows()) {
            shown.append(r.regNumber);
            QVERIFY(!r.ca1 && !r.ca2 && !r.ca3 && !r.exam); // every mark blank
        }
        for (const QJsonValue &s : students)
            listed.append(s["registrationNumber"].toString());
        shown.sort();
        listed.sort();
        QCOMPARE(shown, listed);
        QVERIFY(sheet()->saveButton()->isEnabled());

        // Marks for a student without any on the service, typed in the table and saved: kept on this
        // computer, named in words.
        sheet()->setView(ScoreSheetView::View::Table);
        QVERIFY(!scored.contains(m_newStudentId));
        QTest::keyClicks(sheet()->searchField(), "Zainab Firstuse");
        QTRY_COMPARE(sheet()->model()->rowCount(), 1);
        QCOMPARE(
            sheet()->model()->index(0, sheet()->model()->viewColumnOf(ScoreSheetModel::RegNumber)).data().toString(),
            u"KVX/FIRSTUSE/001"_s);
        typeInto(0, ScoreSheetModel::Ca1, "12");
        typeInto(0, ScoreSheetModel::Exam, "45.5");
        QSignalSpy saved(sheet(), &ScoreSheetView::saveFinished);
        QTest::mouseClick(sheet()->saveButton(), Qt::LeftButton);
        QVERIFY(saved.wait(15000) || !saved.isEmpty());
        QCOMPARE(saved.first().at(0).toBool(), true);
        QCOMPARE(saved.first().at(1).toBool(), true); // pending
        const QList<QueuedMutation> queued = m_env.data->mutationQueue()->mutations();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(summaryOf(queued.first().descriptor), "Score sheet · " + sheet()->header()->title() + " · " +
                                                           sheet()->header()->subtitle() + " · 1 student");

        // Opened again before the connection is back: the marks waiting to be sent are on it.
        QVERIFY(openScreen(id));
        QVERIFY(sheet()->isBuiltFromSaved());
        bool waitingShown = false;
        for (const ScoreSheetRow &r : sheet()->model()->rows())
            waitingShown = waitingShown || (r.studentId == m_newStudentId && r.ca1 == 12.0 && r.exam == 45.5);
        QVERIFY(waitingShown);

        // Back online, the queue is sent: the service holds the typed marks, and the marks it had for
        // the other student are as they were.
        QVERIFY(m_env.sandbox.up());
        m_env.replayQueue();
        QTRY_VERIFY2_WITH_TIMEOUT(
            m_env.data->mutationQueue()->mutations().isEmpty(),
            qPrintable(m_env.data->mutationQueue()->mutations().value(0).status + ' ' +
                       m_env.data->mutationQueue()->mutations().value(0).errorMessage.value_or(QString())),
            20000);
        const QJsonObject mine = storedScore(id, m_newStudentId);
        QCOMPARE(mine.value("firstCA").toDouble(), 12.0);
        QCOMPARE(mine.value("exam").toDouble(), 45.5);
        const QJsonObject theirs = storedScore(id, other.value("_id").toString());
        QCOMPARE(theirs.value("firstCA").toDouble(), 17.0);
        QCOMPARE(theirs.value("secondCA").toDouble(), 16.0);
        QCOMPARE(theirs.value("exam").toDouble(), 51.0);

        // The screen follows the service on its own: its sheet, no words about a built one left.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet()->isBuiltFromSaved(), 15000);
        QVERIFY(!sheet()->builtFromLabel()->isVisibleTo(sheet()));
        QVERIFY(!sheet()->offlineBanner()->isVisibleTo(sheet()));
        bool theirsShown = false;
        for (const ScoreSheetRow &r : sheet()->model()->rows())
            theirsShown = theirsShown || (r.studentId == other.value("_id").toString() && r.exam == 51.0);
        QVERIFY(theirsShown);
    }

    // A built sheet saved before anything was typed sends nothing: there are no marks of its own to send.
    void aBuiltSheetWithNothingTypedIsNotSent()
    {
        const QString teacherId = m_env.data->sessionStore()->state().user->value("_id").toString();
        const QJsonArray groups = m_env.sandbox.get("/subject-class/get?limit=200&teacher=" + teacherId, m_teacherToken)
                                      .object()
                                      .value("data")
                                      .toArray();
        QVERIFY(!groups.isEmpty());
        const QString id = groups.last()["classes"].toArray().last()["_id"].toString();
        QVERIFY(m_env.sandbox.down());
        QVERIFY(openScreen(id));
        QVERIFY(sheet()->isBuiltFromSaved());
        QSignalSpy saved(sheet(), &ScoreSheetView::saveFinished);
        QTest::mouseClick(sheet()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.first().at(0).toBool(), false);
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QVERIFY(sheet()->outcomeText().contains("nothing to save"));
    }
};

QTEST_MAIN(ScoreSheetFirstUseTest)
#include "ScoreSheetFirstUseTest.moc"
