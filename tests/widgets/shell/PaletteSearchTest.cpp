#include "SignedInSandbox.h"

#include "data/OfflineCache.h"
#include "screens/students/StudentProfileDialog.h"
#include "screens/students/StudentsScreen.h"
#include "shell/CommandPalette.h"
#include "shell/ShellSync.h"
#include "shell/TabStore.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

// The command palette finds the school's people and classes from the device's copy: signed in, synced
// once, then with the service unreachable, typing a student's name, registration number or guardian's
// phone finds the student, and choosing the row opens the student's profile.
class PaletteSearchTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;
    std::unique_ptr<QWidget> m_window;
    CommandPalette *m_palette = nullptr;
    QJsonObject m_student; // as the service lists it
    QJsonObject m_staff;

    QJsonObject first(const QString &path, const QString &list)
    {
        return m_env.sandbox.get(path, m_env.token()).object().value(list).toArray().at(7).toObject();
    }

    void typeInto(const QString &text)
    {
        QLineEdit *field = m_palette->searchField();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    int rowOf(const QString &id) const
    {
        for (int i = 0; i < m_palette->list()->count(); ++i)
            if (m_palette->list()->item(i)->data(Qt::UserRole).toString() == id)
                return i;
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_env.start());
        QVERIFY(QCoro::waitFor(m_env.shellSync->pushThenSyncDown())); // the sign-in's sync fills the copy
        m_student = first(u"/student?limit=20"_s, u"students"_s);
        m_staff = first(u"/staff?limit=20"_s, u"staffMembers"_s);
        QVERIFY(!m_student.isEmpty() && !m_staff.isEmpty());
        QVERIFY(m_env.sandbox.down()); // from here on nothing reaches the service
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        m_palette = new CommandPalette(m_env.tabs.get(), m_env.shellSync.get(), m_window.get());
        m_palette->setSearchSource(m_env.data->offlineCache());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_env.tabs->setCommandPaletteOpen(true);
        QVERIFY(m_palette->isVisible());
        // Every student and staff member the service lists is in the copy the palette searches.
        m_env.sandbox.up();
        const int students = m_env.sandbox.get(u"/student?limit=1"_s, m_env.token()).object().value("total").toInt();
        const qsizetype staff =
            m_env.sandbox.get(u"/staff?limit=300"_s, m_env.token()).object().value("staffMembers").toArray().size();
        QVERIFY(m_env.sandbox.down());
        QVERIFY(students > 100 && staff > 5);
        QVERIFY(m_palette->search().size() > students + staff);
    }

    void findsAStudentOffline_data()
    {
        QTest::addColumn<QString>("typed");
        const QString phone = m_student.value("nextOfKin").toObject().value("phoneNumber").toString();
        QTest::newRow("first name and middle name")
            << m_student.value("firstName").toString() + u" "_s + m_student.value("middleName").toString();
        QTest::newRow("surname, capitals") << m_student.value("lastName").toString().toUpper();
        QTest::newRow("registration number, lower case") << m_student.value("registrationNumber").toString().toLower();
        QTest::newRow("guardian phone") << phone;
        QTest::newRow("guardian phone with country code and spaces")
            << u"+234 "_s + phone.mid(1, 3) + u" "_s + phone.mid(4, 3) + u" "_s + phone.mid(7);
    }
    void findsAStudentOffline()
    {
        QFETCH(QString, typed);
        typeInto(typed);
        const QString id = u"student:"_s + m_student.value("_id").toString();
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(id) >= 0, 2000);
    }

    void findsStaffClassesAndSubjects_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kind");
        QTest::newRow("staff by e-mail") << m_staff.value("email").toString() << u"staff"_s;
        QTest::newRow("staff by surname") << m_staff.value("surname").toString() << u"staff"_s;
        QTest::newRow("class arm") << u"JSS1"_s << u"class"_s;
        QTest::newRow("subject") << u"Mathematics"_s << u"subject"_s;
    }
    void findsStaffClassesAndSubjects()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kind);
        typeInto(typed);
        bool found = false;
        for (int i = 0; i < m_palette->list()->count(); ++i)
            found = found || m_palette->list()->item(i)->data(Qt::UserRole).toString().startsWith(kind + u':');
        QVERIFY2(found, qPrintable(m_palette->shownTitles().join(u" | "_s)));
        if (kind == u"staff"_s)
            QVERIFY(rowOf(u"staff:"_s + m_staff.value("_id").toString()) >= 0);
    }

    // More matches than rows are said, never dropped in silence.
    void manyMatchesSayHowManyMore()
    {
        typeInto(u"a"_s + u"n"_s); // a common pair of letters in Nigerian names
        QVERIFY(rowOf(u"more"_s) >= 0);
        QVERIFY(m_palette->shownTitles().last().contains(u"more record"_s));
    }

    void choosingAStudentOpensTheProfile()
    {
        typeInto(m_student.value("registrationNumber").toString());
        const int row = rowOf(u"student:"_s + m_student.value("_id").toString());
        QVERIFY(row >= 0);
        // Down to the row, then Enter, from the keyboard.
        for (int i = m_palette->list()->currentRow(); i < row; ++i)
            QTest::keyClick(m_palette->searchField(), Qt::Key_Down);
        QTest::keyClick(m_palette->searchField(), Qt::Key_Return);
        QVERIFY(!m_env.tabs->isCommandPaletteOpen());
        QCOMPARE(m_env.tabs->activeTabId(), u"students"_s);
        // The students screen built for the tab opens on that student's profile, from the device's copy.
        QWidget host;
        host.resize(1280, 840);
        auto *layout = new QVBoxLayout(&host);
        auto *screen = new StudentsScreen(m_env.context(), &host);
        layout->addWidget(screen);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        StudentProfileDialog *profile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((profile = host.findChild<StudentProfileDialog *>()) && profile->isOpen(), 5000);
        QCOMPARE(profile->student().value("_id"), m_student.value("_id"));
        QVERIFY(!m_env.tabs->takeRequest(u"students"_s)); // taken once, by the screen
    }
};

QTEST_MAIN(PaletteSearchTest)
#include "PaletteSearchTest.moc"
