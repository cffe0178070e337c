// A class arm's students, as the directory filtered by class shows them, on a computer that signed in
// online but never opened the directory: offline, the list is the one the sign-in pass kept. (With no
// list kept the directory says what is missing: StudentsScreenTest's noCopyShowsTheFailure.)
#include "StudentsHarness.h"

#include "screens/students/StudentTableModel.h"

#include <QComboBox>
#include <QSet>
#include <QTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

class ClassListOfflineTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;
    std::unique_ptr<StudentsHarness> m_h;

    // Chooses the arm in the class filter with the keyboard.
    static bool chooseClass(QComboBox *filter, const QString &armId)
    {
        filter->setFocus();
        QTest::keyClick(filter, Qt::Key_Home);
        for (int i = 0; i < filter->count() && filter->currentData().toString() != armId; ++i)
            QTest::keyClick(filter, Qt::Key_Down);
        QTest::keyClick(filter, Qt::Key_Return);
        return filter->currentData().toString() == armId;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::adminOfficerEmail())); }
    void cleanup()
    {
        m_h.reset();
        QVERIFY(m_env.reset());
    }

    void aClassListNeverOpenedComesFromTheSignInCopy()
    {
        // The sign-in pass, as the application runs it; the directory is never opened online.
        awaitDone(m_env.sync->prefetchLists(u"admin-officer"_s));
        m_env.settle();
        QString armId;
        for (const QJsonValue &g :
             m_env.sandbox.get("/class?limit=200", m_env.token()).object().value("data").toArray())
            for (const QJsonValue &c : g["classes"].toArray())
                if (armId.isEmpty())
                    armId = c["_id"].toString();
        QVERIFY(!armId.isEmpty());
        QSet<QString> onService;
        for (const QJsonValue &s :
             m_env.sandbox.get("/student?limit=500&classId=" + armId, m_env.token()).payload()["students"].toArray())
            if (s["status"].toString() != "graduated")
                onService.insert(s["registrationNumber"].toString());
        QVERIFY(!onService.isEmpty());

        QVERIFY(m_env.sandbox.down());
        m_h = std::make_unique<StudentsHarness>();
        QVERIFY(m_h->open(m_env));
        StudentsScreen *screen = m_h->screen;
        QVERIFY(screen->showsCachedData());
        QVERIFY(screen->cachedBanner()->isVisibleTo(screen));
        QVERIFY(screen->loadError().isEmpty());
        QVERIFY(chooseClass(screen->classFilter(), armId));
        QSet<QString> shown;
        for (const QJsonObject &s : screen->model()->filteredStudents())
            shown.insert(s["registrationNumber"].toString());
        QCOMPARE(shown, onService);
        QVERIFY(screen->model()->rowCount() > 0);
    }
};

QTEST_MAIN(ClassListOfflineTest)
#include "ClassListOfflineTest.moc"
