// A school larger than one page of the service's student list: the directory reads every page, finds
// a student from the last page, counts whole arms in the promotion dialog, keeps the whole list for
// offline use, and says so when a page could not be read.
#include "StudentsHarness.h"

#include "screens/academic-common/StudentFields.h"
#include "screens/students/GraduationDialog.h"
#include "screens/students/PromotionDialog.h"
#include "screens/students/StudentTableModel.h"

#include "kit/PageHeader.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

class LargeDirectoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init()
    {
        m_env.sandbox.resetControls();
        QVERIFY(m_env.sandbox.up());
        m_env.data->schoolStore()->setOfflineMode(false);
    }
    void cleanup()
    {
        m_h.close();
        m_env.sandbox.up();
        m_env.settle();
    }
    void readsEveryPage();
    void aPageThatFailsSaysTheListIsPartial();
    void offlineTheWholeListIsThere();

private:
    int serviceTotal()
    {
        return m_env.sandbox.get(u"/student?limit=1"_s, m_env.token()).json.toObject().value("total").toInt();
    }

    SignedInSandbox m_env;
    StudentsHarness m_h;
    QString m_lastRegistration;
};

void LargeDirectoryTest::initTestCase()
{
    QVERIFY(m_env.start());
    // 2,000 more students on top of the demonstration school, spread over every arm.
    const QJsonArray arms =
        studentfields::flattenClassGroups(m_env.sandbox.get(u"/class?limit=200"_s, m_env.token()).json);
    QVERIFY(!arms.isEmpty());
    QJsonArray rows;
    for (int i = 0; i < 2000; ++i) {
        const QJsonObject arm = arms.at(i % arms.size()).toObject();
        m_lastRegistration = u"BIG/2026/%1"_s.arg(i, 4, 10, QChar(u'0'));
        rows.append(QJsonObject{{"firstName", u"Pupil%1"_s.arg(i)},
                                {"lastName", u"Large"_s},
                                {"gender", i % 2 ? "female" : "male"},
                                {"registrationNumber", m_lastRegistration},
                                {"classId", arm.value("_id")},
                                {"classCode", arm.value("code")},
                                {"sectionName", arm.value("section").toObject().value("name")},
                                {"address", "1 Marina"},
                                {"city", "Lagos"},
                                {"state", "Lagos"},
                                {"nextOfKinFullname", "Guardian"},
                                {"nextOfKinPhoneNumber", "08030000000"},
                                {"nextOfKinRelationship", "Parent"}});
    }
    const auto reply = m_env.sandbox.call("POST", u"/student/bulk-create"_s, rows, m_env.token(), {}, 120000);
    QCOMPARE(reply.status, 201);
    QVERIFY(serviceTotal() > 2000);
}

void LargeDirectoryTest::readsEveryPage()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const int total = serviceTotal();
    QCOMPARE(s->students().size(), total);
    QCOMPARE(s->header()->findChild<QLabel *>(u"pageHeaderBadge"_s)->text(), u"%1 Total"_s.arg(total));
    QVERIFY(s->partialBanner()->isHidden());
    QVERIFY(s->partialText().isEmpty());
    // The pages were asked for one after another, the first exactly as the prefetch asks.
    const QJsonArray gets = m_env.requests("GET", "/student");
    QVERIFY(gets.size() >= 5);

    // A student from the last page is found by typing the registration number.
    QTest::keyClicks(s->searchField(), m_lastRegistration);
    QCOMPARE(s->model()->filteredCount(), 1);
    QCOMPARE(s->model()->studentAt(0).value("registrationNumber").toString(), m_lastRegistration);
    s->searchField()->clear();

    // The promotion dialog counts whole arms.
    const QJsonObject arm = s->arms().at(3).toObject();
    const int inArm =
        m_env.sandbox.get(u"/student?limit=1&classId=%1"_s.arg(arm.value("_id").toString()), m_env.token())
            .json.toObject()
            .value("total")
            .toInt();
    QVERIFY(inArm > 50);
    s->headerButton(u"Promote / Demote"_s)->click();
    QVERIFY(s->promotionDialog()->sourceChoices().contains(u"%1 (%2)"_s.arg(studentfields::armLabel(arm)).arg(inArm)));
    QVERIFY(s->promotionDialog()->partialNote().isEmpty());
}

void LargeDirectoryTest::aPageThatFailsSaysTheListIsPartial()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const int total = serviceTotal();
    // The second page of the next reload fails.
    QVERIFY(m_env.sandbox.failNextAfter(u"/student"_s, 1, 1, 500));
    QSignalSpy loaded(s, &StudentsScreen::studentsLoaded);
    s->headerButton(u"Refresh Directory"_s)->click();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(s->students().size(), 500);
    const QLocale grouping(QLocale::English, QLocale::Nigeria);
    const QString expected = u"Showing 500 of %1 students. The rest could not be loaded; refresh to try again."_s.arg(
        grouping.toString(total));
    QCOMPARE(s->partialText(), expected);
    QVERIFY(s->partialBanner()->isVisible());
    QCOMPARE(s->header()->findChild<QLabel *>(u"pageHeaderBadge"_s)->text(), u"%1 Total"_s.arg(total));
    s->headerButton(u"Graduate"_s)->click();
    QCOMPARE(s->graduationDialog()->partialNote(), expected);
    s->graduationDialog()->close();

    // The next refresh reads it all again.
    s->headerButton(u"Refresh Directory"_s)->click();
    QVERIFY(loaded.wait(30000));
    QCOMPARE(s->students().size(), total);
    QVERIFY(s->partialBanner()->isHidden());
}

void LargeDirectoryTest::offlineTheWholeListIsThere()
{
    // Online once, so the whole list is kept on this computer.
    QVERIFY(m_h.open(m_env));
    const int total = serviceTotal();
    QCOMPARE(m_h.screen->students().size(), total);
    m_h.close();

    QVERIFY(m_env.sandbox.down());
    QVERIFY(m_h.open(m_env, false));
    StudentsScreen *s = m_h.screen;
    QCOMPARE(s->students().size(), total);
    QVERIFY(s->showsCachedData());
    QVERIFY(s->cachedBanner()->isVisible());
    QVERIFY(s->partialBanner()->isHidden());
    QTest::keyClicks(s->searchField(), m_lastRegistration);
    QCOMPARE(s->model()->filteredCount(), 1);
}

QTEST_MAIN(LargeDirectoryTest)
#include "LargeDirectoryTest.moc"
