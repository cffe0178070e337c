#include "SignedInSandbox.h"

#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/LookupChoices.h"
#include "kit/PeriodChoices.h"
#include "screens/admissions/AdmissionsScreen.h"
#include "screens/classes/ClassesScreen.h"
#include "screens/exam-settings/ExamSettingsDialog.h"
#include "screens/exam-settings/ExamSettingsSection.h"
#include "screens/expenses/ExpensesScreen.h"
#include "screens/fees/FeesScreen.h"
#include "screens/settings/SettingsNotices.h"
#include "screens/students/StudentsScreen.h"
#include "screens/subjects/SubjectsScreen.h"
#include "screens/timetable/TimetableScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {

using Factory = std::function<QWidget *(const ScreenContext &, QWidget *)>;

struct Form {
    QString button;  // object name or text of the button that opens the form; none for a screen's own choices
    QString session; // object name of its session choice
    QString term;    // object name of its term choice; none where only a session is chosen
    QString dialog;  // object name of the form, or of the screen that holds the choices
    QString view = {}; // object name or text of the screen's tab that shows the button, when one must be chosen
};

// Where the exam settings section tells its outcomes; the period choices do not need them.
struct QuietNotices : SettingsNotices {
    void showSuccess(const QString &) override {}
    void showError(const QString &) override {}
};

QuietNotices &quietNotices()
{
    static QuietNotices notices;
    return notices;
}

// The enabled button of that object name or text, inside `screen`.
QPushButton *buttonIn(QWidget *screen, const QString &nameOrText)
{
    for (QPushButton *b : screen->findChildren<QPushButton *>()) {
        if ((b->objectName() == nameOrText || b->text() == nameOrText) && b->isVisible() && b->isEnabled())
            return b;
    }
    return nullptr;
}

// The choice of that object name inside the widget of object name `owner`, which may be a window of
// its own (the forms are not children of the screen).
QComboBox *choiceIn(const QString &owner, const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (QWidget *w : QApplication::allWidgets()) {
        auto *combo = qobject_cast<QComboBox *>(w);
        if (!combo || combo->objectName() != name || !combo->isVisible())
            continue;
        QWidget *up = combo->parentWidget();
        while (up && up->objectName() != owner)
            up = up->parentWidget();
        if (up)
            return combo;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Form)

class CurrentPeriodTest : public QObject {
    Q_OBJECT
private:
    SignedInSandbox m_env;
    std::unique_ptr<QWidget> m_window;
    QString m_session; // the school's current session and term, as the service says
    QString m_term;
    QJsonArray m_terms; // every term of the school, from the service

    QString token() { return m_env.data->sessionStore()->accessToken().value_or(QString()); }

    // The ids of the terms of one session, from the service.
    QStringList termIdsOf(const QString &session)
    {
        QStringList ids;
        for (const QJsonValue &v : std::as_const(m_terms))
            if (v.toObject().value("session").toString() == session)
                ids.append(v.toObject().value("_id").toString());
        return ids;
    }

    static QStringList idsIn(const QComboBox *combo)
    {
        QStringList ids;
        for (int i = 0; i < combo->count(); ++i)
            if (!combo->itemData(i).toString().isEmpty())
                ids.append(combo->itemData(i).toString());
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_env.start());
        const QJsonObject period = m_env.sandbox.get("/staff/last-term-session", token()).payload().toObject();
        m_session = period.value("session").toString();
        m_term = period.value("term").toString();
        QVERIFY(!m_session.isEmpty() && !m_term.isEmpty());
        m_env.data->schoolStore()->setAcademicPeriod(m_session, m_term);
        m_terms = m_env.sandbox.get("/term?limit=100", token()).payload().toObject().value("terms").toArray();
        if (m_terms.isEmpty())
            m_terms = m_env.sandbox.get("/term?limit=100", token()).payload().toArray();
        QVERIFY(termIdsOf(m_session).size() > 1);
    }
    void cleanup() { m_window.reset(); }

    // The id of the current term of the current session, from the service.
    QString currentTermId()
    {
        for (const QJsonValue &v : std::as_const(m_terms)) {
            const QJsonObject t = v.toObject();
            if (t.value("session").toString() == m_session &&
                PeriodChoices::isSameTerm(t.value("term").toString(), m_term))
                return t.value("_id").toString();
        }
        return {};
    }

    // Opens the form (when there is one) and waits for its choices, filled from the service.
    bool openAndFind(QWidget *screen, const Form &form, QComboBox *&session, QComboBox *&term)
    {
        if (!form.view.isEmpty()) {
            QPushButton *tab = nullptr;
            if (!QTest::qWaitFor([&] { return (tab = buttonIn(screen, form.view)) != nullptr; }, 15000)) {
                qWarning() << "no tab" << form.view;
                return false;
            }
            QTest::mouseClick(tab, Qt::LeftButton);
        }
        if (!form.button.isEmpty()) {
            QPushButton *open = nullptr;
            if (!QTest::qWaitFor([&] { return (open = buttonIn(screen, form.button)) != nullptr; }, 15000)) {
                qWarning() << "no button" << form.button;
                return false;
            }
            QTest::mouseClick(open, Qt::LeftButton);
        }
        return QTest::qWaitFor(
                   [&] {
                       session = choiceIn(form.dialog, form.session);
                       term = choiceIn(form.dialog, form.term);
                       return session && session->count() > 1 && session->currentIndex() >= 0 &&
                              (form.term.isEmpty() || (term && term->count() > 0 && term->currentIndex() >= 0));
                   },
                   15000) ||
               (qWarning() << "choices" << (session ? session->count() : -1) << (term ? term->count() : -1), false);
    }

    void theFormOpensOnTheCurrentTermAndItsTermsFollowTheSession_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<Form>("form");
        QTest::newRow("expense") << Factory([](const ScreenContext &c, QWidget *p) -> QWidget * {
            auto *s = new ExpensesScreen(c, p);
            s->newButton()->setObjectName("newExpense");
            return s;
        }) << Form{"newExpense", "expenseSession", "expenseTerm", "recordExpenseDialog"};
        QTest::newRow("fee schedule") << Factory([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new FeesScreen(c, p);
        }) << Form{"createSchedule", "scheduleSession", "scheduleTerm", "scheduleDialog", "schedulesView"};
        QTest::newRow("subject allocation")
            << Factory([](const ScreenContext &c, QWidget *p) -> QWidget * { return new SubjectsScreen(c, p); })
            << Form{"Assign Subject", "allocationSession", "allocationTerm", "allocationDialog"};
        QTest::newRow("admission cycle") << Factory([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new AdmissionsScreen(c, p);
        }) << Form{"newAdmissionCycle", "cycleSession", {}, "newCycleDialog"};
        QTest::newRow("form master") << Factory([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new ClassesScreen(c, p);
        }) << Form{"Master", "formMasterSession", "formMasterTerm", "assignFormMasterDialog"};
        QTest::newRow("promotion") << Factory([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new StudentsScreen(c, p);
        }) << Form{"Promote / Demote", "promotionSession", {}, "promotionDialog"};
        QTest::newRow("exam settings") << Factory([](const ScreenContext &c, QWidget *p) -> QWidget * {
            return new ExamSettingsSection(c, quietNotices(), p);
        }) << Form{"createExamSettings", "examSettingsSession", "examSettingsTerm", "examSettingsDialog"};
        QTest::newRow("timetable") << Factory([](const ScreenContext &c, QWidget *p) -> QWidget * {
            auto *s = new TimetableScreen(c, p);
            s->setObjectName("timetableScreen");
            return s;
        }) << Form{{}, "timetableSession", "timetableTerm", "timetableScreen"};
    }
    void theFormOpensOnTheCurrentTermAndItsTermsFollowTheSession()
    {
        QFETCH(Factory, make);
        QFETCH(Form, form);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        QWidget *screen = make(m_env.context(), m_window.get());
        layout->addWidget(screen);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QString termId = currentTermId();
        QVERIFY(!termId.isEmpty());

        QComboBox *session = nullptr;
        QComboBox *term = nullptr;
        QVERIFY(openAndFind(screen, form, session, term));
        QTRY_COMPARE_WITH_TIMEOUT(session->currentText(), m_session, 10000);
        if (term) {
            QTRY_COMPARE_WITH_TIMEOUT(term->currentData().toString(), termId, 10000);
            QCOMPARE(idsIn(term), termIdsOf(m_session));
        }

        // Another session, chosen with the keyboard: its terms, and nothing of the current one's.
        session->setFocus();
        const int before = session->currentIndex();
        QTest::keyClick(session, before > 0 ? Qt::Key_Up : Qt::Key_Down);
        QVERIFY(session->currentIndex() != before);
        const QString other = session->currentText();
        QVERIFY(other != m_session);
        if (term) {
            QCOMPARE(idsIn(term), termIdsOf(other));
            QVERIFY(!termIdsOf(m_session).contains(term->currentData().toString()));
        }
        if (form.button.isEmpty())
            return;

        // Opened again, the form is back on the current period.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!session || !session->isVisible(), 5000);
        QVERIFY(openAndFind(screen, form, session, term));
        QTRY_COMPARE_WITH_TIMEOUT(session->currentText(), m_session, 10000);
        if (term)
            QTRY_COMPARE_WITH_TIMEOUT(term->currentData().toString(), termId, 10000);
    }

    // A list filled before the current period is known starts on its first entry; once the period is
    // known, the list filled again moves to it, while a choice the user made stays.
    void aDefaultGivesWayToTheCurrentPeriodButAUserChoiceStays()
    {
        QWidget form;
        auto *session = new QComboBox(&form);
        auto *term = new QComboBox(&form);
        PeriodChoices periods(session, term);
        const PeriodChoices::Choices sessions{{"s1", "2024/2025"}, {"s2", "2025/2026"}};
        const QList<PeriodTerm> terms{{"t1", "1st", "2024/2025"},
                                      {"t2", "2nd", "2024/2025"},
                                      {"t3", "1st", "2025/2026"},
                                      {"t4", "2nd", "2025/2026"}};
        periods.setSessions(sessions);
        periods.setTerms(terms);
        QCOMPARE(chosenId(session), "s1");
        QCOMPARE(chosenId(term), "t1");

        periods.setCurrent(QString("2025/2026"), QString("Second Term"));
        periods.setSessions(sessions);
        periods.setTerms(terms);
        QCOMPARE(chosenId(session), "s2");
        QCOMPARE(chosenId(term), "t4");

        // The user picks the first term of the current session: filled again, it stays.
        form.show();
        term->setFocus();
        QTest::keyClick(term, Qt::Key_Up);
        QCOMPARE(chosenId(term), "t3");
        periods.setSessions(sessions);
        periods.setTerms(terms);
        QCOMPARE(chosenId(session), "s2");
        QCOMPARE(chosenId(term), "t3");
        // Starting again goes back to the current term.
        periods.chooseCurrent();
        QCOMPARE(chosenId(term), "t4");
    }

    void termNamesAreOneTermInEveryWriting_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("short and long") << "2nd"
                                        << "Second Term" << true;
        QTest::newRow("cases and spaces") << " second term "
                                          << "2ND" << true;
        QTest::newRow("different terms") << "1st"
                                         << "Second Term" << false;
        QTest::newRow("third") << "Third Term"
                               << "3rd" << true;
    }
    void termNamesAreOneTermInEveryWriting()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(PeriodChoices::isSameTerm(a, b), same);
    }
};

QTEST_MAIN(CurrentPeriodTest)
#include "CurrentPeriodTest.moc"
