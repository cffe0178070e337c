/*
 * Signs in to the sandbox as a teacher, opens the overview in a bare window and rewrites the
 * comment on the first report card with real key presses and clicks. The save is then checked in
 * three places: the request that went out, the record the service gives back, and the row in the
 * overview's model. The order matters: the rows must be loaded before a card is opened, and the
 * request log is cleared just before saving so that it holds only this save.
 */
#include "SignedInSandbox.h"

#include "screens/results-overview/CommentsEditor.h"
#include "screens/results-overview/ResultsOverviewModel.h"
#include "screens/results-overview/ResultsOverviewView.h"
#include "screens/results/ResultsScreen.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

// A class teacher on the overview: no generating, no head teacher's comment, and a save that sends
// the class teacher's comment alone.
class ResultsOverviewTeacherTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::teacherEmail())); }

    void teacherWritesOnlyTheClassTeachersComment()
    {
        QWidget window;
        window.resize(1280, 840);
        auto *layout = new QVBoxLayout(&window);
        m_env.tabs->openTab(u"results"_s, {u"Results"_s, QJsonObject{}});
        auto *screen = new ResultsScreen(m_env.context(), &window);
        layout->addWidget(screen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ResultsOverviewView *view = screen->overview();
        QVERIFY(waitUntil([&] { return !view->isLoading() && view->model()->rowCount() > 0; }, 20000));
        QVERIFY(!view->generateButton()->isVisibleTo(&window));

        // This copy, taken before anything is typed, is the measure for the head teacher's comment
        // at the end.
        const StudentResult r = view->model()->resultAt(0);
        view->openResult(r.resultId, r.reference);
        auto *editor = view->cardsPage()->findChild<CommentsEditor *>();
        QVERIFY(editor);
        QVERIFY(!editor->headEdit());
        // Selecting the old text makes the typing replace it. The typed text ends in a space that
        // the request must not have, so trimming is tested as well.
        editor->teacherEdit()->selectAll();
        QTest::keyClicks(editor->teacherEdit(), u"Neat handwriting. "_s);
        m_env.sandbox.clearLog();
        QSignalSpy saved(editor, &CommentsEditor::commentsSaved);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // wait() sees only signals that come after it starts, so a save finished during the click
        // is found by looking into the spy.
        QVERIFY(saved.wait(15000) || !saved.isEmpty());
        const QJsonArray sent = m_env.requests(u"PATCH"_s, u"/result/"_s + r.resultId + u"/primary-details"_s);
        QCOMPARE(sent.size(), 1);
        QJsonValue body = sent.first()["body"];
        // The log may hold the body as text or as parsed JSON, and both forms are brought to an
        // object.
        if (body.isString())
            body = QJsonDocument::fromJson(body.toString().toUtf8()).object();
        // The whole object is compared, so a head teacher's comment sent along, even unchanged,
        // would fail here.
        QCOMPARE(body.toObject(), (QJsonObject{{"teacherFeedback", "Neat handwriting."}}));
        // Stored, and the head teacher's comment left as it was.
        const QString token = m_env.sandbox.signIn(SandboxProcess::teacherEmail());
        QJsonObject stored;
        // The high limit keeps the result from being left on a further page. If nothing matches,
        // stored stays empty and the next comparison fails.
        for (const QJsonValue &s : m_env.sandbox.get("/result/results?limit=100000", token).object()["data"].toArray())
            for (const QJsonValue &c : s["classes"].toArray())
                for (const QJsonValue &res : c["results"].toArray())
                    if (res["resultId"].toString() == r.resultId)
                        stored = res.toObject();
        QCOMPARE(stored["teacherFeedback"].toString(), u"Neat handwriting."_s);
        QCOMPARE(stored["headTeacherComment"].toString(), r.headTeacherComment());
        QCOMPARE(editor->messageLabel()->text(), u"Comments saved."_s);
        bool found = false;
        // The row is looked up by its id, since a reload after the save may have changed the
        // order.
        for (int i = 0; i < view->model()->rowCount(); ++i)
            if (view->model()->resultAt(i).resultId == r.resultId) {
                found = true;
                QCOMPARE(view->model()->resultAt(i).teacherFeedback(), u"Neat handwriting."_s);
                QCOMPARE(view->model()->resultAt(i).headTeacherComment(), r.headTeacherComment());
            }
        QVERIFY(found);
    }
};

QTEST_MAIN(ResultsOverviewTeacherTest)
#include "ResultsOverviewTeacherTest.moc"
