#include "SignedInSandbox.h"

#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/PeriodChoices.h"
#include "screens/expenses/ExpensesScreen.h"
#include "screens/fees/FeesScreen.h"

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
    QString button;  // object name of the button that opens the form
    QString session; // object name of its session choice
    QString term;    // object name of its term choice
    QString dialog;  // object name of the form
};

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
        }) << Form{"createSchedule", "scheduleSession", "scheduleTerm", "scheduleDialog"};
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
        auto *open = screen->findChild<QPushButton *>(form.button);
        QVERIFY(open);
        // The forms are windows of their own, not children of the screen.
        QComboBox *session = nullptr;
        QComboBox *term = nullptr;
        for (QWidget *w : QApplication::allWidgets()) {
            auto *combo = qobject_cast<QComboBox *>(w);
            QWidget *owner = combo ? combo->parentWidget() : nullptr;
            while (owner && owner->objectName() != form.dialog)
                owner = owner->parentWidget();
            if (combo && owner) {
                if (combo->objectName() == form.session)
                    session = combo;
                else if (combo->objectName() == form.term)
                    term = combo;
            }
        }
        QVERIFY(session && term);
        // The lists arrive from the service.
        QTRY_VERIFY_WITH_TIMEOUT(session->count() > 1 && term->count() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(open->isEnabled(), 10000);
        QTest::mouseClick(open, Qt::LeftButton);

        QCOMPARE(session->currentText(), m_session);
        QVERIFY2(PeriodChoices::isSameTerm(term->currentText(), m_term), qPrintable(term->currentText()));
        QCOMPARE(idsIn(term), termIdsOf(m_session));

        // Another session, chosen with the keyboard: its terms, and nothing of the current one's.
        session->setFocus();
        const int before = session->currentIndex();
        QTest::keyClick(session, before > 0 ? Qt::Key_Up : Qt::Key_Down);
        QVERIFY(session->currentIndex() != before);
        const QString other = session->currentText();
        QVERIFY(other != m_session);
        QCOMPARE(idsIn(term), termIdsOf(other));

        // Opened again, the form is back on the current period.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(session->currentText(), m_session);
        QVERIFY(PeriodChoices::isSameTerm(term->currentText(), m_term));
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
