// The exam settings section alone in a window, against the sandbox's demonstration school: the
// table, the portal switches, the create and edit dialog, the delete confirmation, and writes while
// the service cannot be reached. Runs with TZ=Africa/Lagos, an hour ahead of UTC.
#include "RecordingNotices.h"
#include "SignedInSandbox.h"

#include "screens/exam-settings/ExamSettingsDialog.h"
#include "screens/exam-settings/ExamSettingsModel.h"
#include "screens/exam-settings/ExamSettingsSection.h"

#include "data/MutationQueue.h"
#include "data/SessionStore.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {

// One signed-in sandbox with the section in its own window, plus a second way to the service for
// checking what was really stored. Call open() before anything else, because the other helpers use
// env and section without checking them. The section belongs to the window, so the raw pointer is
// valid only until close().
struct Harness {
    std::unique_ptr<SignedInSandbox> env;
    std::unique_ptr<QWidget> window;
    RecordingNotices notices;
    ExamSettingsSection *section = nullptr;
    QString token; // the same staff member's token, for reading back what the service stored

    // Returns true once the window is on screen and the first load has ended. It expects a closed
    // harness: env is replaced first, so a window left from an earlier open would outlive the
    // client its section uses.
    bool open(const QString &email)
    {
        env = std::make_unique<SignedInSandbox>();
        if (!env->start(email))
            return false;
        // Signs in separately from the section's own client, so reading back does not depend on
        // the code under test.
        token = env->sandbox.signIn(email);
        window = std::make_unique<QWidget>();
        window->resize(1280, 840);
        auto *layout = new QVBoxLayout(window.get());
        section = new ExamSettingsSection(env->context(), notices, window.get());
        layout->addWidget(section);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        return reload();
    }

    // True means that loading has ended, not that it succeeded: a refused load also emits
    // loaded(), and the caller must look at loadError(). The wait starts after reload() returns,
    // so it relies on the answer arriving through the event loop.
    bool reload()
    {
        section->reload();
        return waitFor(section, SIGNAL(loaded())) && !section->isLoading();
    }

    // What the service holds now.
    QJsonArray stored() const { return env->sandbox.get("/exam-settings", token).payload().toArray(); }
    // Asks the service anew on each call and returns the first record whose nested term name
    // matches, or an empty object when there is none. Reading a field from that empty object gives
    // a default value, so a check for false would also pass for a record that does not exist.
    QJsonObject storedFor(const QString &termName) const
    {
        for (const QJsonValue &v : stored()) {
            if (v.toObject().value("term").toObject().value("term").toString() == termName)
                return v.toObject();
        }
        return {};
    }

    // Finds a row by the term text it displays, so the tests do not depend on the order of the
    // list. Gives -1 when the term is not shown.
    int rowOf(const QString &termName) const
    {
        const ExamSettingsModel *m = section->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, ExamSettingsModel::Term).data().toString() == termName)
                return r;
        }
        return -1;
    }

    // The buttons are widgets set into the Actions cell and are found by object name. They are
    // looked up on each call, so a test need not hold a pointer across a reload that may rebuild
    // the rows. Null means there is no such button.
    QPushButton *button(const QString &termName, const QString &objectName) const
    {
        const int row = rowOf(termName);
        QWidget *cell = section->table()->indexWidget(section->model()->index(row, ExamSettingsModel::Actions));
        return cell ? cell->findChild<QPushButton *>(objectName) : nullptr;
    }

    // Reports a missing or disabled button at once. A disabled one would ignore the mouse, and the
    // test would then sit waiting for a signal that never comes.
    bool click(QPushButton *b)
    {
        if (!b || !b->isEnabled())
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }

    // Returns the dialog only after its sessions and terms have arrived, since typing into a
    // choice list before that would find nothing. Null means that no dialog opened or the choices
    // did not come in time.
    ExamSettingsDialog *openCreate()
    {
        QTest::mouseClick(section->createButton(), Qt::LeftButton);
        ExamSettingsDialog *d = section->dialog();
        if (!d || !waitFor(d, SIGNAL(choicesLoaded())))
            return nullptr;
        return d;
    }

    // Saves the open dialog (its button, or Enter in a field) and waits for the answer and, after a
    // success, the reloaded list.
    bool submit(QWidget *enterIn = nullptr)
    {
        // Both spies must exist before the key or click, or a signal emitted while it is handled
        // would be lost.
        QSignalSpy finished(section, SIGNAL(writeFinished(bool)));
        QSignalSpy reloaded(section, SIGNAL(loaded()));
        if (enterIn)
            QTest::keyClick(enterIn, Qt::Key_Return);
        else
            QTest::mouseClick(section->dialog()->submitButton(), Qt::LeftButton);
        // The answer may already be in, and wait() counts only new signals, so the spy is checked
        // first.
        if (finished.isEmpty() && !finished.wait(10000))
            return false;
        // A refused write returns true without waiting for a list, because only a success is
        // followed by a reload. True therefore means that the exchange is over; the notice tells
        // how it went.
        return !finished.first().first().toBool() || reloaded.size() > 0 || reloaded.wait(10000);
    }

    // Puts everything back for the next open(). It also works after an open() that stopped half
    // way, since resetting an empty pointer does nothing.
    void close()
    {
        window.reset(); // the section goes before the client it uses
        section = nullptr;
        env.reset();
        notices.clear();
    }
};

// Chooses an entry of a choice list by typing its beginning, as a person does with the keyboard.
void typeChoice(QComboBox *box, const QString &text)
{
    // A list without a text field takes keys only with the focus, and joins keys typed in quick
    // succession into one search. That is what lets "2024" reach 2024/2025, as its first three
    // digits also fit 2025/2026.
    box->setFocus();
    QTest::keyClicks(box, text);
}

// Looks up the id the service gave to a session, so that a test can compare the data behind a
// choice and not just its text. An unknown name gives an empty string.
QString sessionIdNamed(const Harness &h, const QString &name)
{
    for (const QJsonValue &v : h.env->sandbox.get("/session?limit=100", h.token).object().value("sessions").toArray()) {
        if (v.toObject().value("session").toString() == name)
            return v.toObject().value("_id").toString();
    }
    return {};
}

} // namespace

// Drives the section with mouse and keys and then compares what the user is told, what the row
// shows and what the service holds. Each test opens the shared harness with its own sandbox, so
// writes in one do not reach the next.
class ExamSettingsSectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The whole file is about a local time away from UTC.
        QCOMPARE(QDateTime(QDate(2026, 1, 5), QTime(9, 0)).offsetFromUtc(), 3600);
    }
    // Qt runs this after each test and each data row, also when a check failed, so the next open()
    // finds the harness closed.
    void cleanup() { m_h.close(); }

    void tableShowsEachTermsPortals()
    {
        QVERIFY(m_h.open(SandboxProcess::directorEmail()));
        const ExamSettingsModel *m = m_h.section->model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m_h.section->footerText(), QStringLiteral("Showing 1-2 from 2 data"));
        const int second = m_h.rowOf("2nd");
        QVERIFY(second >= 0);
        QCOMPARE(m->index(second, ExamSettingsModel::Session).data().toString(), QStringLiteral("2025/2026"));
        // The seed opens at 08:00 UTC and closes at 17:00 UTC: 09:00 and 18:00 in Lagos.
        QCOMPARE(m->index(second, ExamSettingsModel::CaPortal).data().toString(),
                 QStringLiteral("Open\nJan 05, 2026, 09:00 - Apr 02, 2026, 18:00"));
        QCOMPARE(m->index(second, ExamSettingsModel::ExamPortal).data().toString(),
                 QStringLiteral("Closed\nJan 05, 2026, 09:00 - Apr 02, 2026, 18:00"));
        // The label names what a click will do, so it is the opposite of the state: the open CA
        // portal offers Close CA.
        QCOMPARE(m_h.button("2nd", "toggleCa")->text(), QStringLiteral("Close CA"));
        QCOMPARE(m_h.button("2nd", "toggleExam")->text(), QStringLiteral("Open Exam"));
        QCOMPARE(m_h.button("1st", "toggleCa")->text(), QStringLiteral("Open CA"));
        QCOMPARE(m_h.button("1st", "editExamSettings")->toolTip(), QStringLiteral("Edit dates"));
        QCOMPARE(m_h.button("1st", "deleteExamSettings")->toolTip(), QStringLiteral("Delete"));
    }

    void aFailedLoadSaysSo()
    {
        QVERIFY(m_h.open(SandboxProcess::directorEmail()));
        // Set up only after open() has loaded the list, so that the failure meets the reload and
        // there are rows to keep.
        QVERIFY(m_h.env->sandbox.failNext("/exam-settings", 1, 500, QJsonObject{{"message", "Database unavailable"}}));
        QVERIFY(m_h.reload());
        QVERIFY(m_h.section->loadError().contains(QStringLiteral("Database unavailable")));
        QCOMPARE(m_h.section->model()->rowCount(), 2); // what was shown stays
    }

    void togglingAPortalShowsWhatTheServiceHolds_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("portal");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("storedOpen");
        // The two rows cover both directions, both portals and two roles: the CA portal of the 2nd
        // term starts open, the exam portal of the 1st starts closed.
        QTest::newRow("director closes an open CA portal") << SandboxProcess::directorEmail() << "2nd"
                                                           << "toggleCa"
                                                           << "ca"
                                                           << "CA Portal is now Closed" << false;
        QTest::newRow("exam officer opens the exam portal") << SandboxProcess::examOfficerEmail() << "1st"
                                                            << "toggleExam"
                                                            << "exam"
                                                            << "Exam Portal is now Open" << true;
    }
    void togglingAPortalShowsWhatTheServiceHolds()
    {
        QFETCH(QString, email);
        QFETCH(QString, term);
        QFETCH(QString, button);
        QFETCH(QString, portal);
        QFETCH(QString, notice);
        QFETCH(bool, storedOpen);
        QVERIFY(m_h.open(email));
        QVERIFY(m_h.click(m_h.button(term, button)));
        QVERIFY(waitFor(m_h.section, SIGNAL(writeFinished(bool))));
        QCOMPARE(m_h.notices.last, notice);
        QVERIFY(!m_h.notices.lastWasError);
        // Read back from the service, because the row alone could show a change that was never
        // stored.
        QCOMPARE(m_h.storedFor(term).value(portal).toObject().value("isOpen").toBool(), storedOpen);
        const QString label = portal == "ca" ? QStringLiteral("CA") : QStringLiteral("Exam");
        // With storedOpen false and portal "ca" this expects "Open CA": the button now offers the
        // way back.
        QCOMPARE(m_h.button(term, button)->text(), (storedOpen ? "Close " : "Open ") + label);
    }

    void aStaleRowIsRefreshedAndNotFlipped_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("portal");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("label");
        QTest::newRow("CA closed elsewhere, Close CA pressed")
            << "2nd"
            << "toggleCa"
            << "ca"
            << "Nothing was changed: the CA Portal was already Closed (changed elsewhere). The row now shows it."
            << "Open CA";
        QTest::newRow("exam opened elsewhere, Open Exam pressed")
            << "1st"
            << "toggleExam"
            << "exam"
            << "Nothing was changed: the Exam Portal was already Open (changed elsewhere). The row now shows it."
            << "Close Exam";
    }
    void aStaleRowIsRefreshedAndNotFlipped()
    {
        QFETCH(QString, term);
        QFETCH(QString, button);
        QFETCH(QString, portal);
        QVERIFY(m_h.open(SandboxProcess::directorEmail()));
        // Remembered before the other change, so that the end state can be checked as its
        // opposite.
        const bool wasOpen = m_h.storedFor(term).value(portal).toObject().value("isOpen").toBool();
        // Someone else flips the portal meanwhile; the row still shows the old state.
        const QString id = m_h.storedFor(term).value("_id").toString();
        QCOMPARE(
            m_h.env->sandbox.call("PATCH", "/exam-settings/" + id + "/" + portal + "-portal", {}, m_h.token).status,
            200);
        // The flip just made is a PATCH to the same path that is checked below; clearing the log
        // leaves only what the click causes.
        m_h.env->sandbox.clearLog();
        QVERIFY(m_h.click(m_h.button(term, button)));
        QVERIFY(waitFor(m_h.section, SIGNAL(writeFinished(bool))));
        QTEST(m_h.notices.last, "notice");
        // Reported as an error although no request failed, since the user did not get the change
        // they pressed for.
        QVERIFY(m_h.notices.lastWasError);
        // The state read first did not match what the row showed: no flip was sent.
        QVERIFY(m_h.env->requests("PATCH", "/exam-settings/" + id + "/" + portal + "-portal").isEmpty());
        // Exactly one flip has happened. For the CA row, open became closed elsewhere; a second
        // flip from this click would have opened it again.
        QCOMPARE(m_h.storedFor(term).value(portal).toObject().value("isOpen").toBool(), !wasOpen);
        QTEST(m_h.button(term, button)->text(), "label");
        QVERIFY(m_h.button(term, button)->isEnabled());
    }

    void createdFromTheTypedDialog()
    {
        QVERIFY(m_h.open(SandboxProcess::examOfficerEmail()));
        // The opening time is cut to the whole minute, so it can lie before the click. Created at
        // 10:15:40 it reads 10:15:00, which a limit taken without the spare minute would reject.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-60);
        ExamSettingsDialog *d = m_h.openCreate();
        QVERIFY(d);
        QCOMPARE(d->title(), QStringLiteral("Create Exam Settings"));
        QCOMPARE(d->submitButton()->text(), QStringLiteral("Create"));
        // The 3rd term has no settings in the seed, so creating them does not run into the
        // one-per-term rule.
        typeChoice(d->termBox(), "3rd");
        QCOMPARE(d->termBox()->currentText(), QStringLiteral("3rd"));
        QVERIFY(m_h.submit());
        QCOMPARE(m_h.notices.last, QStringLiteral("Exam settings created successfully"));
        // The dialog may go a little after the answer, so this polls instead of checking once.
        QTRY_VERIFY(!m_h.section->dialog());
        QVERIFY(waitUntil([&] { return m_h.section->model()->rowCount() == 3; }));
        QCOMPARE(m_h.section->footerText(), QStringLiteral("Showing 1-3 from 3 data"));

        const QJsonObject created = m_h.storedFor("3rd");
        QCOMPARE(created.value("session").toObject().value("session").toString(), QStringLiteral("2025/2026"));
        const auto at = [&](const char *portal, const char *key) {
            return QDateTime::fromString(created.value(portal).toObject().value(key).toString(), Qt::ISODateWithMs);
        };
        const QDateTime opens = at("ca", "openDate");
        QVERIFY(opens >= before && opens <= QDateTime::currentDateTimeUtc());
        QCOMPARE(opens.time().second(), 0);
        // The dates the dialog proposes, all counted from the CA opening. Opening on January 5, CA
        // closes on January 19 and the exam portal runs from January 26 to February 2.
        QCOMPARE(at("ca", "closeDate"), opens.addDays(14));
        QCOMPARE(at("exam", "openDate"), opens.addDays(21));
        QCOMPARE(at("exam", "closeDate"), opens.addDays(28));
        // The opening time has already passed, yet the portal starts closed: the dates do not open
        // it, the switch does.
        QCOMPARE(created.value("ca").toObject().value("isOpen").toBool(), false);
    }

    void refusalsKeepTheDialogOpen_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("closeBeforeOpening");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("posts");
        // The last column counts the POST requests, which shows who refused: 1 means the service
        // answered, 0 means the dialog stopped it before sending.
        QTest::newRow("second settings for a term (409)")
            << "1st" << false << "Exam settings for this term and session already exist" << 1;
        // Uses the free 3rd term, so that the dates are the only reason left for a refusal.
        QTest::newRow("CA closes before it opens (422)")
            << "3rd" << true << "The CA portal cannot close before it opens" << 1;
        // The active term is chosen when the dialog opens; typing "Select" goes back to the
        // "Select term" entry.
        QTest::newRow("no term chosen") << "Select" << false << "Choose the session and term." << 0;
    }
    void refusalsKeepTheDialogOpen()
    {
        QFETCH(QString, term);
        QFETCH(bool, closeBeforeOpening);
        QFETCH(QString, message);
        QFETCH(int, posts);
        QVERIFY(m_h.open(SandboxProcess::directorEmail()));
        ExamSettingsDialog *d = m_h.openCreate();
        QVERIFY(d);
        typeChoice(d->termBox(), term);
        if (closeBeforeOpening) {
            // The year section comes first: one step down puts the closing a year before the opening.
            d->caClose()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(d->caClose(), Qt::Key_Down);
            // Makes sure the key changed the year. The closing is proposed 14 days after the
            // opening, so a step of one day would leave it 13 days later and the service would
            // have nothing to refuse.
            QVERIFY(d->caClose()->dateTime() < d->caOpen()->dateTime());
        }
        m_h.env->sandbox.clearLog();
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !m_h.notices.errors.isEmpty(); }));
        QCOMPARE(m_h.notices.errors.last(), message);
        QCOMPARE(d->error(), message);
        QVERIFY(d->isOpen());
        QCOMPARE(d->submitButton()->text(), QStringLiteral("Create"));
        // Gives a late request time to arrive; counting at once could miss a POST that should not
        // have been sent.
        m_h.env->settle();
        QCOMPARE(m_h.env->requests("POST", "/exam-settings").size(), posts);
        QCOMPARE(m_h.stored().size(), 2);
    }

    void preselection_data()
    {
        QTest::addColumn<bool>("termActive");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("term");
        QTest::newRow("active term and its session") << true << "2025/2026"
                                                     << "2nd";
        QTest::newRow("no active term: first session, no term") << false << "2024/2025"
                                                                << "Select term";
    }
    void preselection()
    {
        QFETCH(bool, termActive);
        QVERIFY(m_h.open(SandboxProcess::directorEmail()));
        // Done through the service before the dialog is opened, because the dialog loads its
        // choices on opening. With no term active it has nothing to go by and falls back to the
        // first session.
        if (!termActive) {
            for (const QJsonValue &v :
                 m_h.env->sandbox.get("/term?limit=100", m_h.token).object().value("terms").toArray()) {
                if (v.toObject().value("status").toString() == "active")
                    QCOMPARE(m_h.env->sandbox
                                 .call("PATCH", "/term/" + v.toObject().value("_id").toString() + "?status=inactive",
                                       QJsonObject{{"status", "inactive"}}, m_h.token)
                                 .status,
                             200);
            }
        }
        ExamSettingsDialog *d = m_h.openCreate();
        QVERIFY(d);
        QTEST(d->sessionBox()->currentText(), "session");
        QTEST(d->termBox()->currentText(), "term");
        // Each session offers its own three terms; another session empties the choice.
        typeChoice(d->sessionBox(), "2024");
        QCOMPARE(d->sessionBox()->currentData().toString(), sessionIdNamed(m_h, "2024/2025"));
        // The three terms of the session and the "Select term" entry, which is at index 0.
        QCOMPARE(d->termBox()->count(), 4);
        QCOMPARE(d->termBox()->currentIndex(), 0);
    }

    void editingDatesRoundTrips_data()
    {
        QTest::addColumn<QString>("storedOpening");  // empty: as seeded
        QTest::addColumn<QDateTime>("shownOpening"); // in Lagos, to the minute
        const QDate day(2026, 1, 5);
        QTest::newRow("whole minutes") << QString() << QDateTime(day, QTime(9, 0));
        // The field shows minutes only, so 08:00:30.500 UTC appears as 09:00 and the rest must be
        // kept out of sight.
        QTest::newRow("seconds and milliseconds kept") << "2026-01-05T08:00:30.500Z" << QDateTime(day, QTime(9, 0));
        // 23:30 UTC on January 4 is 00:30 on January 5 in Lagos, so the date differs as well as
        // the hour.
        QTest::newRow("the day before in UTC") << "2026-01-04T23:30:00.000Z" << QDateTime(day, QTime(0, 30));
    }
    void editingDatesRoundTrips()
    {
        QFETCH(QString, storedOpening);
        QFETCH(QDateTime, shownOpening);
        QVERIFY(m_h.open(SandboxProcess::directorEmail()));
        const QString id = m_h.storedFor("2nd").value("_id").toString();
        if (!storedOpening.isEmpty()) {
            QCOMPARE(m_h.env->sandbox
                         .call("PUT", "/exam-settings/" + id,
                               QJsonObject{{"ca", QJsonObject{{"openDate", storedOpening}}}}, m_h.token)
                         .status,
                     200);
            // The row still holds the seeded date, and the edit dialog would open with it.
            QVERIFY(m_h.reload());
        }
        // Taken after the PUT, so the later comparison is with the opening just written and not
        // with the seed.
        const QJsonObject before = m_h.storedFor("2nd");

        QVERIFY(m_h.click(m_h.button("2nd", "editExamSettings")));
        ExamSettingsDialog *d = m_h.section->dialog();
        QVERIFY(d && d->isOpen());
        QCOMPARE(d->title(), QStringLiteral("Edit dates · 2nd 2025/2026"));
        QCOMPARE(d->submitButton()->text(), QStringLiteral("Save dates"));
        // Editing is about the dates only; the session and term are fixed, so there is no list to
        // choose from.
        QVERIFY(!d->sessionBox());
        QCOMPARE(d->caOpen()->dateTime(), shownOpening);
        // Saves without touching a field.
        QVERIFY(m_h.submit());
        QCOMPARE(m_h.notices.last, QStringLiteral("Exam dates updated"));
        QTRY_VERIFY(!m_h.section->dialog());
        const QJsonObject after = m_h.storedFor("2nd");
        // The whole portal object must be unchanged. Sending back what the field shows would turn
        // 08:00:30.500 into 08:00:00.000 and lose time the user never edited.
        QCOMPARE(after.value("ca"), before.value("ca"));
        QCOMPARE(after.value("exam"), before.value("exam"));

        // A date that is changed goes as the local time typed, in UTC.
        QVERIFY(m_h.click(m_h.button("2nd", "editExamSettings")));
        d = m_h.section->dialog();
        QVERIFY(d);
        d->examClose()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d->examClose(), Qt::Key_Up); // one year later
        // Saves with Enter in the date field, the other way to submit besides the button.
        QVERIFY(m_h.submit(d->examClose()));
        const QJsonObject moved = m_h.storedFor("2nd");
        // The closing was April 2, 2026, 18:00 in Lagos; one year up and one hour back to UTC
        // gives this.
        QCOMPARE(moved.value("exam").toObject().value("closeDate").toString(),
                 QStringLiteral("2027-04-02T17:00:00.000Z"));
        QCOMPARE(moved.value("ca"), before.value("ca"));
        // Changing one date must leave its neighbour in the same portal alone.
        QCOMPARE(moved.value("exam").toObject().value("openDate"), before.value("exam").toObject().value("openDate"));
    }

    void deletingAsksFirst()
    {
        QVERIFY(m_h.open(SandboxProcess::directorEmail()));
        m_h.env->sandbox.clearLog();
        // Cancels first and confirms second on the same row, so the second pass also shows that
        // cancelling left the button usable.
        for (const bool confirm : {false, true}) {
            QVERIFY(m_h.click(m_h.button("1st", "deleteExamSettings")));
            QMessageBox *box = nullptr;
            // Polls for the box, which need not be there yet when the click returns.
            QVERIFY(waitUntil([&] { return (box = openMessageBox(m_h.section)) != nullptr; }));
            QCOMPARE(box->text(), QStringLiteral("Delete the exam portal settings for 1st 2025/2026?"));
            QTest::mouseClick(box->button(confirm ? QMessageBox::Yes : QMessageBox::Cancel), Qt::LeftButton);
            if (!confirm) {
                m_h.env->settle();
                // The record must still exist here, since its id is read from the service to build
                // the path.
                QCOMPARE(m_h.env->requests("DELETE", "/exam-settings/" + m_h.storedFor("1st").value("_id").toString())
                             .size(),
                         0);
                QCOMPARE(m_h.section->model()->rowCount(), 2);
            }
        }
        QVERIFY(waitFor(m_h.section, SIGNAL(writeFinished(bool))));
        QCOMPARE(m_h.notices.last, QStringLiteral("Exam settings deleted"));
        // No wait for a reload comes before this, so the row must be gone by the time the write is
        // reported finished.
        QCOMPARE(m_h.section->model()->rowCount(), 1);
        QCOMPARE(m_h.rowOf("1st"), -1);
        QCOMPARE(m_h.section->footerText(), QStringLiteral("Showing 1-1 from 1 data"));
        QCOMPARE(m_h.stored().size(), 1);
        QVERIFY(m_h.storedFor("1st").isEmpty());
    }

    void offlineWritesFailAndAreNotQueued()
    {
        QVERIFY(m_h.open(SandboxProcess::directorEmail()));
        // Cut off only after the list has loaded, so that there is a row to press and just the
        // write meets the outage.
        QVERIFY(m_h.env->sandbox.down());
        QVERIFY(m_h.click(m_h.button("2nd", "toggleCa")));
        QVERIFY(waitFor(m_h.section, SIGNAL(writeFinished(bool))));
        QVERIFY(m_h.notices.lastWasError);
        QVERIFY(!m_h.notices.last.isEmpty());
        // The notice must say more than the bare fallback text, so that the user learns why it
        // failed.
        QVERIFY(m_h.notices.last != QLatin1String("Toggle CA portal failed"));
        // The request flips the portal and names no target state. Sent later from a queue, it
        // could undo a change made by someone else in the meantime.
        QCOMPARE(m_h.env->data->mutationQueue()->mutations().size(), 0);
        QCOMPARE(m_h.button("2nd", "toggleCa")->text(), QStringLiteral("Close CA"));
        QVERIFY(m_h.button("2nd", "toggleCa")->isEnabled());
        // The service has to answer again before the stored state can be read.
        QVERIFY(m_h.env->sandbox.up());
        // Still open, as before the click: the failed close was neither stored nor sent once the
        // service came back.
        QVERIFY(m_h.storedFor("2nd").value("ca").toObject().value("isOpen").toBool());
    }

private:
    // Shared by all tests; open() fills it and cleanup() empties it.
    Harness m_h;
};

QTEST_MAIN(ExamSettingsSectionTest)
#include "ExamSettingsSectionTest.moc"
