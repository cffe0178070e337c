// The student directory against the sandbox: what it loads and shows (also offline), the bodies its
// writes send, the writes kept on this computer while the service is down, and the refusals.
#include "StudentsHarness.h"

#include "screens/academic-common/StudentFields.h"
#include "screens/students/EditStudentDialog.h"
#include "screens/students/EnrolStudentDialog.h"
#include "screens/students/PromotionDialog.h"
#include "screens/students/StudentCellDelegate.h"
#include "screens/students/StudentForms.h"
#include "screens/students/StudentProfileDialog.h"
#include "screens/students/StudentTableModel.h"
#include "screens/students/StudentTableView.h"

#include "assets.h"
#include "data/ApiClient.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/SchoolStore.h"
#include "kit/CredentialsDialog.h"
#include "kit/EmptyState.h"
#include "kit/FileDialogs.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/PendingCredentials.h"
#include "kit/Workbook.h"
#include "shell/ConflictView.h"
#include "shell/PendingChangesPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cmath>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a number from the clock and a counter. The clock part is the last six digits of the
// milliseconds, so it repeats about every 1,000 seconds. The counter keeps two calls in the same
// millisecond apart. At 1,234,567,890 ms, the first call gives KVX/2026/T567890-1 and a second
// gives T567890-2.
QString freshRegistration()
{
    static int serial = 0;
    return u"KVX/2026/T%1-%2"_s.arg(QDateTime::currentMSecsSinceEpoch() % 1000000).arg(++serial);
}

// Fills the form for one class arm. The first name and the registration number carry outer spaces,
// so a test that looks the student up afterwards must use trimmed(). Only the guardian's e-mail is
// set. The enrolment test relies on that when it expects a body without an "email" key.
EnrolForm completeForm(const QJsonObject &arm)
{
    EnrolForm f;
    f.firstName = u"  Ifeoma "_s;
    f.lastName = u"Chukwu"_s;
    f.middleName = u"Ada"_s;
    f.gender = u"female"_s;
    f.registrationNumber = u" "_s + freshRegistration() + u" "_s;
    f.classId = arm.value("_id").toString();
    f.address = u"12 Allen Avenue"_s;
    f.city = u"Ikeja"_s;
    f.state = u"Lagos"_s;
    f.guardianName = u"Ngozi Chukwu"_s;
    f.guardianPhone = u"08031234567"_s;
    f.relationship = u"Mother"_s;
    f.guardianEmail = u"ngozi.chukwu@example.com"_s;
    return f;
}

// Picks an entry by its stored value, as a user would. A QVERIFY that fails here records the
// failure but returns only from this helper, and the calling test goes on.
void chooseByData(QComboBox *choice, const QString &value)
{
    const int at = choice->findData(value);
    QVERIFY(at >= 0);
    choice->setCurrentIndex(at);
    // QComboBox emits activated() only for a choice made by the user, never for setCurrentIndex(),
    // so the signal is sent by hand for slots that listen to it.
    Q_EMIT choice->activated(at);
}

// Looks only at the rows the model shows now, which is one page of the filtered list. -1 therefore
// means that the student is on another page or filtered out, not that the student is missing from
// the directory.
int rowOf(StudentsScreen *screen, const QString &studentId)
{
    for (int r = 0; r < screen->model()->rowCount(); ++r) {
        if (screen->model()->studentAt(r).value("_id").toString() == studentId)
            return r;
    }
    return -1;
}

// Puts one student on the first page by searching for its registration number.
int showStudent(StudentsScreen *screen, const QJsonObject &student)
{
    // The row is read right after the text is set, so this works only while the filter is applied
    // directly on a text change. The result is -1 if the student does not land on the page shown.
    screen->searchField()->setText(student.value("registrationNumber").toString());
    return rowOf(screen, student.value("_id").toString());
}

} // namespace

// Qt Test runs these slots in the order declared, with init() and cleanup() around every test and
// every data row. One sandbox serves them all, while each test gets a new harness. Expected counts
// are read from the service or the screen when a test starts and compared as differences, so a
// test does not depend on a fixed number of students.
class StudentsScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Starts the sandbox once for the whole class. If this check fails, Qt Test skips the test
    // functions, since none of them can work without the service.
    void initTestCase() { QVERIFY(m_env.start()); }
    void init()
    {
        QVERIFY(m_env.reset());
        // The store belongs to the environment and outlives each test. Some tests switch it to
        // offline and leave it so, and failed requests switch it too, so each test begins by
        // setting it back.
        m_env.data->schoolStore()->setOfflineMode(false);
        m_env.sandbox.clearLog();
        // A new harness drops the alerts, questions and prepared answer of the test before.
        // Several tests compare those lists as a whole, so a leftover entry would fail them.
        m_h = StudentsHarness();
    }
    // Runs after a failed test as well. A failing check returns from the middle of a test, so
    // whatever has to be undone for the next test is undone here and not at the end of each test.
    void cleanup()
    {
        // The hook set by the export test refers to local variables of that test, which no longer
        // exist here. It must not be called again.
        fileDialogs::setSaveHook({});
        m_h.close();
        // Tests such as noCopyShowsTheFailure() end with the service still down. The screen is
        // closed first, so it does not see the service come back.
        m_env.sandbox.up();
        m_env.settle();
    }

    void loadsTheDirectory();
    void searchOnPageThreeShowsTheFirstPageOfMatches();
    void classAndGenderChoicesFilter();
    void offlineShowsTheCopyWithTheCachedBanner();
    void serviceErrorFallsBackToTheSnapshot();
    void noCopyShowsTheFailure_data();
    void noCopyShowsTheFailure();
    void dialogsBuiltOnFirstUseHoldWhatWasLoaded();
    void enrolSendsTheFormAndHandsOutCredentials();
    void enrolFormRefusesIncompleteInput_data();
    void enrolFormRefusesIncompleteInput();
    void enrolDuplicateKeepsTheDialogOpen();
    void enrolOfflineIsKeptAndReachesTheServiceOnce();
    void editSendsTheEditPayload();
    void editRefusalIsShownInTheDialog();
    void replayNeverOverwritesAnEditMadeMeanwhile_data();
    void replayNeverOverwritesAnEditMadeMeanwhile();
    void statusSwitch_data();
    void statusSwitch();
    void statusSwitchOfflineKeepsItsQuery();
    void statusSwitchRefusalIsAlerted();
    void passwordResetIsRefusedOffline();
    void passwordResetHandsOutCredentials();
    void passwordResetFailureSaysSo();
    void profileShowsTheStudent();
    void statusBadgesFitAfterSearchAndPaging();
    void pageDoesNotShiftWhenItGrowsLong();
    void namesWithMarkupShowAsTyped();
    void cachedDirectoryIsReadAgainAfterTheReplay();
    void offlineEnrolmentHandsOutItsPasswordOnceAfterTheReplay();
    void exportWritesTheFilteredRoster();
    void closingWhileTheListLoadsIsSafe();

private:
    // Declared before the harness and so destroyed after it: the screen in the harness works with
    // this environment's context and data.
    SignedInSandbox m_env;
    StudentsHarness m_h;
};

// Opens the screen twice. The first time checks what is shown against the service's own list, and
// the second, with an empty request log, checks which reads the screen sends and what it keeps.
void StudentsScreenTest::loadsTheDirectory()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const QJsonArray expected = serviceStudents(m_env);
    // Guards the comparisons below: with more than 300 students the list runs over 30 pages of
    // ten, so the total and the range text are tested on a directory that does not fit one page.
    QVERIFY(expected.size() > 300);
    QCOMPARE(s->students().size(), expected.size());
    // The same first student on both sides shows that the screen keeps the service's order.
    QCOMPARE(s->students().first().toObject().value("_id"), expected.first().toObject().value("_id"));
    QCOMPARE(s->header()->title(), u"Student Directory"_s);
    QCOMPARE(s->header()->badge(), u"%1 Total"_s.arg(expected.size()));
    QCOMPARE(s->header()->subtitle(), u"Comprehensive student profiles, admissions, and academic placements"_s);
    for (const QString &action : {u"Export XLSX"_s, u"Bulk Upload"_s, u"Promote / Demote"_s, u"Graduate"_s,
                                  u"Enroll New Student"_s, u"Refresh Directory"_s})
        QVERIFY2(s->headerButton(action), qPrintable(action));
    QVERIFY(!s->showsCachedData());
    // isHidden() is true only if the banner itself was hidden. A check of isVisible() would also
    // pass for a banner that is merely inside a window not yet shown.
    QVERIFY(s->cachedBanner()->isHidden());
    QCOMPARE(s->model()->rowCount(), 10);
    QCOMPARE(s->pagination()->rangeText(), u"Showing 1 to 10 of %1 entries"_s.arg(expected.size()));
    QCOMPARE(s->searchField()->placeholderText(), u"Search by student name or reg #..."_s);
    QCOMPARE(s->classFilter()->itemText(0), u"All Classes"_s);
    // One entry more than there are arms, because "All Classes" stands at index 0. Entry 1 is
    // therefore arm 0, which the next line checks.
    QCOMPARE(s->classFilter()->count(), s->arms().size() + 1);
    QCOMPARE(s->classFilter()->itemText(1), studentfields::armLabel(s->arms().first().toObject()));
    QCOMPARE(s->genderFilter()->itemText(0), u"All Genders"_s);
    QCOMPARE(s->genderFilter()->itemText(1), u"Male"_s);
    QCOMPARE(s->genderFilter()->itemText(2), u"Female"_s);

    // The three list reads carry the same parameters as the sync service's prefetch.
    m_h.close();
    // Cleared while no screen is open, so the first request of each kind found below belongs to
    // the second opening.
    m_env.sandbox.clearLog();
    QVERIFY(m_h.open(m_env));
    QCOMPARE(m_env.requests("GET", "/student").first().toObject().value("query").toString(), u"limit=500"_s);
    QCOMPARE(m_env.requests("GET", "/class").first().toObject().value("query").toString(), u"limit=200"_s);
    QCOMPARE(m_env.requests("GET", "/session").first().toObject().value("query").toString(), u"limit=100"_s);
    // The list itself is kept as the screen's own snapshot.
    const auto snapshot = m_env.data->offlineCache()->getExact(StudentsScreen::kSnapshotKey);
    // Must hold before the snapshot is dereferenced in the next checks.
    QVERIFY(snapshot);
    QCOMPARE(snapshot->endpoint, u"/student"_s);
    QCOMPARE(snapshot->data.toArray().size(), expected.size());
}

// Starts from page 3, because a search can leave fewer pages than the one shown. The model and the
// pagination control must both go back to page 1 together.
void StudentsScreenTest::searchOnPageThreeShowsTheFirstPageOfMatches()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    s->model()->setPage(3);
    QCOMPARE(s->pagination()->currentPage(), 3);

    // Student 42 sits on page 5 of the unfiltered list, so finding the name takes a search over
    // the whole directory and not only over the page in view.
    const QJsonObject someone = s->students().at(42).toObject();
    const QString lastName = someone.value("lastName").toString();
    // Typed in capitals while the checks below use small letters, so the search has to ignore
    // case.
    QTest::keyClicks(s->searchField(), lastName.toUpper());
    QCOMPARE(s->model()->page(), 1);
    QCOMPARE(s->pagination()->currentPage(), 1);
    QVERIFY(s->model()->filteredCount() >= 1);
    // A search hits either the name or the registration number, so each match needs to satisfy
    // only one of the two.
    for (const QJsonObject &match : s->model()->filteredStudents())
        QVERIFY(studentfields::searchName(match).contains(lastName.toLower()) ||
                studentfields::searchRegistration(match).contains(lastName.toLower()));
    // A common surname can have more than ten matches, and then the student may be on a later
    // page. With ten or fewer, the row must be on the first page.
    QVERIFY(rowOf(s, someone.value("_id").toString()) >= 0 || s->model()->filteredCount() > 10);

    // Nothing matches: the empty page says so.
    s->searchField()->setText(u"zz-no-such-student-zz"_s);
    QCOMPARE(s->model()->rowCount(), 0);
    QVERIFY(s->emptyState()->isVisible());
    QCOMPARE(s->emptyState()->title(), u"No students match your query. Try resetting filters."_s);
}

// Checks each filter, both together, and the way back to the full list through the "ALL" entries.
void StudentsScreenTest::classAndGenderChoicesFilter()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const QJsonObject arm = s->arms().at(3).toObject();
    const QString armId = arm.value("_id").toString();
    // Moves off the first page, so the check after the choice can show that filtering returns to
    // page 1.
    s->pagination()->setCurrentPage(2);
    chooseByData(s->classFilter(), armId);
    QCOMPARE(s->model()->page(), 1);
    qsizetype inArm = 0;
    // Adds 1 for a match and 0 otherwise. The expected count comes from the loaded list itself and
    // does not depend on the model's filter.
    for (const QJsonValue &v : s->students())
        inArm += studentfields::classId(v.toObject()) == armId;
    // Without this, an arm with no students would let the next comparison pass as 0 equals 0.
    QVERIFY(inArm > 0);
    QCOMPARE(s->model()->filteredCount(), inArm);

    chooseByData(s->genderFilter(), u"female"_s);
    for (const QJsonObject &st : s->model()->filteredStudents()) {
        QCOMPARE(studentfields::classId(st), armId);
        QCOMPARE(st.value("gender").toString().toLower(), u"female"_s);
    }
    // The header keeps counting every loaded student.
    QCOMPARE(s->header()->badge(), u"%1 Total"_s.arg(s->students().size()));
    chooseByData(s->classFilter(), u"ALL"_s);
    chooseByData(s->genderFilter(), u"ALL"_s);
    QCOMPARE(s->model()->filteredCount(), s->students().size());
}

// Opens the screen once online to fill the cache, then again with the service down, and expects
// the same number of students from the copy.
void StudentsScreenTest::offlineShowsTheCopyWithTheCachedBanner()
{
    QVERIFY(m_h.open(m_env)); // online: the answer is cached
    const qsizetype online = m_h.screen->students().size();
    m_h.close();

    QVERIFY(m_env.sandbox.down());
    QVERIFY(m_h.open(m_env, false));
    StudentsScreen *s = m_h.screen;
    QVERIFY(s->showsCachedData());
    QVERIFY(s->cachedBanner()->isVisible());
    const QLabel *text = s->cachedBanner()->findChild<QLabel *>();
    QCOMPARE(text->text(), u"Showing cached student records. Any new student registrations will automatically "
                           "sync when connected."_s);
    QCOMPARE(s->students().size(), online);
    // A list shown from the copy is not a failure, so the banner is the only sign of it and the
    // error text stays empty.
    QVERIFY(s->loadError().isEmpty());
    // init() set this flag to false and nothing in the test sets it, so the failed reads
    // themselves have put the store into offline mode.
    QVERIFY(m_env.data->schoolStore()->isOfflineMode());
}

// The first opening must succeed, because it writes the snapshot that the second one falls back on
// when the service answers 500.
void StudentsScreenTest::serviceErrorFallsBackToTheSnapshot()
{
    QVERIFY(m_h.open(m_env));
    const qsizetype online = m_h.screen->students().size();
    m_h.close();

    // A refusal is not answered from the response cache; the screen's own snapshot stands in.
    QVERIFY(m_env.sandbox.failNext("/student", 1, 500, {{"message", "Database is busy"}}));
    QVERIFY(m_h.open(m_env));
    QCOMPARE(m_h.screen->students().size(), online);
    // The count alone would also match a normal load, so this flag and the banner are what prove
    // that the rows came from the kept copy.
    QVERIFY(m_h.screen->showsCachedData());
    QVERIFY(m_h.screen->cachedBanner()->isVisible());
    QVERIFY(m_h.screen->loadError().isEmpty());
}

// Each row gives an answer and the text the user must see. Status 0 is not an HTTP status: the
// test takes it as a sign to stop the service instead of making it refuse.
void StudentsScreenTest::noCopyShowsTheFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("service message") << 503 << QJsonObject{{"message", "Service unavailable"}}
                                     << u"Service unavailable"_s;
    // The body has no "message", so its "detail" must not be shown and the text is built from the
    // status code.
    QTest::newRow("no message: the failure's own")
        << 500 << QJsonObject{{"detail", "no message here"}} << u"Request failed with status code 500"_s;
    QTest::newRow("no network: what is missing, never the transport's words")
        << 0 << QJsonObject{}
        << u"The student list is not saved on this computer yet, so it cannot be shown offline. Connect to the school "
           "service once to keep it."_s;
}

void StudentsScreenTest::noCopyShowsTheFailure()
{
    QFETCH(int, status);
    QFETCH(QJsonObject, body);
    QFETCH(QString, expected);

    // An earlier test may have left a copy of the list, which would be shown instead of the
    // failure. clearAll() is a coroutine, so the test waits for it to finish before opening the
    // screen.
    QCoro::waitFor(m_env.data->offlineCache()->clearAll());
    if (status)
        QVERIFY(m_env.sandbox.failNext("/student", 1, status, body));
    else
        QVERIFY(m_env.sandbox.down());
    QVERIFY(m_h.open(m_env, false));
    StudentsScreen *s = m_h.screen;
    QVERIFY(s->students().isEmpty());
    QCOMPARE(s->model()->rowCount(), 0);
    QVERIFY(!s->showsCachedData());
    QCOMPARE(s->loadError(), expected);
    // With nothing loaded the badge reads zero and does not keep an earlier total.
    QCOMPARE(s->header()->badge(), u"0 Total"_s);
}

// Follows one enrolment online from the button to the credentials: the body sent, the counts, the
// reload, and what the two dialogs keep afterwards.
void StudentsScreenTest::enrolSendsTheFormAndHandsOutCredentials()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const double total = totalStudents(m_env);
    const double active = activeStudents(m_env);
    const qsizetype before = s->students().size();
    const QJsonObject arm = s->arms().at(5).toObject();
    const EnrolForm form = completeForm(arm);

    s->headerButton(u"Enroll New Student"_s)->click();
    EnrolStudentDialog *d = s->enrolDialog();
    QVERIFY(d->isOpen());
    d->setForm(form);
    QVERIFY(d->submitButton()->isEnabled());
    // Cleared just before the click, so the single POST counted below can only come from this
    // enrolment.
    m_env.sandbox.clearLog();
    d->submitButton()->click();
    // The dialog closes only after the service has accepted the student, so its closing marks the
    // moment when the answer has been handled.
    QVERIFY(waitUntil([&] { return !d->isOpen(); }));

    const QJsonArray posts = m_env.requests("POST", "/student/create");
    QCOMPARE(posts.size(), 1);
    QJsonObject expected = studentforms::enrolPayload(form, arm);
    QCOMPARE(lastBody(posts), expected);
    // The body was compared with one built by the payload helper. This line ties the helper itself
    // to the arm: the section goes out as its id, not as its name or as an object.
    QCOMPARE(expected.value("section").toString(), arm.value("section").toObject().value("_id").toString());
    QVERIFY(!expected.contains("email"));

    // Counts rise, the credentials open with the registration number as login, the list reloads.
    QCOMPARE(totalStudents(m_env), total + 1);
    QCOMPARE(activeStudents(m_env), active + 1);
    CredentialsDialog *c = s->credentialsDialog();
    QVERIFY(c->isOpen());
    QCOMPARE(c->loginLabel(), u"Reg. number"_s);
    QCOMPARE(c->credentials().size(), 1);
    QCOMPARE(c->credentials().first().login, form.registrationNumber.trimmed());
    QVERIFY(!c->credentials().first().temporaryPassword.isEmpty());
    // The list is reloaded in the background, so the test waits for it to grow by one instead of
    // reading it at once.
    QVERIFY(waitUntil([&] { return s->students().size() == before + 1; }));
    QCOMPARE(serviceStudentsWhere(m_env, "registrationNumber", form.registrationNumber.trimmed()).size(), 1);
    c->doneButton()->click();
    QVERIFY(!c->isOpen());
    // "Done" must also empty the dialog, so the temporary password does not stay in it after it
    // was handed over.
    QVERIFY(c->credentials().isEmpty());

    // Text fields are cleared for the next student; gender and class stay.
    const EnrolForm after = d->form();
    QVERIFY(after.firstName.isEmpty() && after.registrationNumber.isEmpty() && after.guardianEmail.isEmpty());
    // Keeping gender and class spares retyping when several students of one class are enrolled in
    // a row.
    QCOMPARE(after.gender, u"female"_s);
    QCOMPARE(after.classId, form.classId);
    QVERIFY(s->notice().isEmpty());
}

// One row for each way to leave the form unfinished. The label is also the accessible name by
// which the test finds the field, so a changed label breaks its row.
void StudentsScreenTest::enrolFormRefusesIncompleteInput_data()
{
    QTest::addColumn<QString>("left");    // the field left empty (its label)
    QTest::addColumn<QString>("message"); // what the form says
    QTest::newRow("first name") << u"First Name *"_s << u"First Name is required."_s;
    QTest::newRow("last name") << u"Last Name / Surname *"_s << u"Last Name / Surname is required."_s;
    QTest::newRow("registration") << u"Registration Number *"_s << u"Registration Number is required."_s;
    QTest::newRow("class") << u"Class & Arm *"_s << u"Class & Arm is required."_s;
    QTest::newRow("address") << u"Address *"_s << u"Address is required."_s;
    QTest::newRow("city") << u"City *"_s << u"City is required."_s;
    QTest::newRow("state") << u"State *"_s << u"State is required."_s;
    QTest::newRow("guardian") << u"Guardian Name *"_s << u"Guardian Name is required."_s;
    QTest::newRow("relationship") << u"Relationship *"_s << u"Relationship is required."_s;
    // Has the same label and message as the "first name" row. Only its tag differs, and the test
    // reads the tag to type spaces instead of nothing.
    QTest::newRow("spaces only") << u"First Name *"_s << u"First Name is required."_s;
    // This field is not required. The row therefore types a wrong value into it, where the others
    // leave the field empty.
    QTest::newRow("bad e-mail") << u"Student Email"_s << u"Student Email is not a valid e-mail address."_s;
}

// Typed into the real fields: a press on "Enroll Student" with a required field empty sends nothing,
// puts the cursor in that field and says what is missing.
void StudentsScreenTest::enrolFormRefusesIncompleteInput()
{
    QFETCH(QString, left);
    QFETCH(QString, message);
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    s->headerButton(u"Enroll New Student"_s)->click();
    EnrolStudentDialog *d = s->enrolDialog();
    QVERIFY(d->isOpen());
    // Finds an input by its accessible name, so the test also fails if a field loses the name that
    // assistive tools read out.
    auto field = [&](const QString &label) {
        for (QWidget *w : d->findChildren<QWidget *>()) {
            if (w->accessibleName() == label)
                return w;
        }
        // The cast gives this return the same type as the one in the loop. The lambda's return
        // type is deduced, and a plain nullptr would not match.
        return static_cast<QWidget *>(nullptr);
    };
    const QList<QPair<QString, QString>> typed{{u"First Name *"_s, u"Ifeoma"_s},
                                               {u"Last Name / Surname *"_s, u"Chukwu"_s},
                                               {u"Registration Number *"_s, freshRegistration()},
                                               {u"Address *"_s, u"12 Allen Avenue"_s},
                                               {u"City *"_s, u"Ikeja"_s},
                                               {u"State *"_s, u"Lagos"_s},
                                               {u"Guardian Name *"_s, u"Ngozi Chukwu"_s},
                                               {u"Relationship *"_s, u"Mother"_s},
                                               {u"Student Email"_s, u"ifeoma@example.com"_s}};
    for (const auto &[label, text] : typed) {
        QWidget *w = field(label);
        QVERIFY2(w, qPrintable(label));
        if (label == left) {
            // currentDataTag() returns a plain C string. Comparing it with a QByteArray compares
            // the characters, where two pointers would compare addresses.
            if (QTest::currentDataTag() == QByteArray("spaces only"))
                QTest::keyClicks(w, u"   "_s);
            else if (label == u"Student Email"_s)
                QTest::keyClicks(w, u"not-an-address"_s);
            // The field under test is left as it is now: empty, three spaces, or a text that is no
            // address. The loop goes on to fill the others, so only one fault remains in the form.
            continue;
        }
        QTest::keyClicks(w, text);
    }
    if (left != u"Class & Arm *"_s) {
        auto *choice = qobject_cast<QComboBox *>(field(u"Class & Arm *"_s));
        QVERIFY(choice);
        choice->setFocus();
        // The arrow key moves from the entry at the top to a class below it. The check that
        // follows, for an index above 0, shows that a class was really picked.
        QTest::keyClick(choice, Qt::Key_Down);
        QVERIFY(choice->currentIndex() > 0);
    }
    m_env.sandbox.clearLog();
    // The button stays enabled on an incomplete form. The check happens on the press, which is how
    // the user gets to see what is missing.
    QVERIFY(d->submitButton()->isEnabled());
    QTest::mouseClick(d->submitButton(), Qt::LeftButton);
    QCOMPARE(d->errorMessage(), message);
    QCOMPARE(QApplication::focusWidget(), field(left));
    // A request sent by mistake might still be on its way. Pending work is given time to finish
    // before the log is expected to be empty.
    m_env.settle();
    QVERIFY(m_env.requests("POST", "/student/create").isEmpty());
    QVERIFY(d->isOpen());
}

// Covers two refusals in the same dialog, one with the service's own message and one without, and
// checks that nothing typed is lost.
void StudentsScreenTest::enrolDuplicateKeepsTheDialogOpen()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const double total = totalStudents(m_env);
    const QJsonObject existing = s->students().first().toObject();
    EnrolForm form = completeForm(s->arms().first().toObject());
    // Written in small letters, so the number is refused only if the service ignores case when it
    // looks for duplicates.
    form.registrationNumber = existing.value("registrationNumber").toString().toLower();
    s->openEnrol();
    EnrolStudentDialog *d = s->enrolDialog();
    d->setForm(form);
    d->submit();
    QVERIFY(waitUntil([&] { return !d->errorMessage().isEmpty(); }));
    QVERIFY(d->isOpen());
    QVERIFY2(d->errorMessage().contains(existing.value("registrationNumber").toString(), Qt::CaseInsensitive),
             qPrintable(d->errorMessage()));
    QCOMPARE(totalStudents(m_env), total);
    // A refusal is final and must not be queued. Only a change that could not reach the service is
    // kept for later.
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    QCOMPARE(d->form().firstName, form.firstName); // nothing cleared

    // A refusal without a message gets the screen's own sentence; reopening clears the error.
    QVERIFY(m_env.sandbox.failNext("/student/create", 1, 422, {{"detail", "no message"}}));
    // A new number removes the duplicate, so the refusal that follows is the prepared one.
    form.registrationNumber = freshRegistration();
    d->setForm(form);
    d->submit();
    // Waits for the exact sentence, because the message of the first refusal could otherwise
    // satisfy a check that only asks for some text.
    QVERIFY(waitUntil([&] { return d->errorMessage() == u"Could not enroll student."_s; }));
    d->close();
    s->openEnrol();
    QVERIFY(d->errorMessage().isEmpty());
}

// Follows an enrolment made while the service is down: the notice, the counts, the queued request
// and its replay, after which the service must hold the student exactly once.
void StudentsScreenTest::enrolOfflineIsKeptAndReachesTheServiceOnce()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const double total = totalStudents(m_env);
    const double active = activeStudents(m_env);
    const EnrolForm form = completeForm(s->arms().at(2).toObject());
    QVERIFY(m_env.sandbox.down());
    s->openEnrol();
    s->enrolDialog()->setForm(form);
    s->enrolDialog()->submit();
    QVERIFY(waitUntil([&] { return !s->enrolDialog()->isOpen(); }));

    QCOMPARE(s->notice(), u"Saved on this computer. The student is enrolled, and login details sent, when you are "
                          "back online."_s);
    // No login details exist yet, since the service creates them when the request reaches it.
    QVERIFY(!s->credentialsDialog()->isOpen());
    // The dashboard counts the student at once, though it exists only after the replay.
    QCOMPARE(totalStudents(m_env), total + 1);
    QCOMPARE(activeStudents(m_env), active + 1);
    const QList<QueuedMutation> &queue = m_env.data->mutationQueue()->mutations();
    QCOMPARE(queue.size(), 1);
    QCOMPARE(queue.first().descriptor.feature, u"students"_s);
    QCOMPARE(queue.first().descriptor.operation, u"CREATE"_s);
    QCOMPARE(queue.first().descriptor.method, u"POST"_s);
    QCOMPARE(queue.first().descriptor.path, u"/student/create"_s);
    // The queued body equals the one an online enrolment sends, so the replay needs nothing from
    // the dialog, which may be closed by then.
    QCOMPARE(queue.first().descriptor.payload->toObject(),
             studentforms::enrolPayload(form, s->arms().at(2).toObject()));
    // The pending list names the student and the class picked, not the request path.
    QCOMPARE(summaryOf(queue.first().descriptor),
             u"New student · %1 %2 · %3"_s.arg(form.firstName.trimmed(), form.lastName.trimmed(),
                                               studentfields::armLabel(s->arms().at(2).toObject())));
    // The list was reloaded quietly from what is available.
    QVERIFY(waitUntil([&] { return s->showsCachedData(); }));

    QVERIFY(m_env.sandbox.up());
    // Runs the replay directly and waits for it, so the test does not depend on a timer or on the
    // network monitor.
    QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    QCOMPARE(serviceStudentsWhere(m_env, "registrationNumber", form.registrationNumber.trimmed()).size(), 1);

    s->dismissNotice();
    QVERIFY(s->notice().isEmpty());
}

// Opens the edit dialog through the row's action, changes three values, and compares the body sent
// and the record stored.
void StudentsScreenTest::editSendsTheEditPayload()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const QJsonObject student = s->students().at(7).toObject();
    // The action is clicked on a visible row, so the student is first brought onto the page by a
    // search.
    const int row = showStudent(s, student);
    QVERIFY(row >= 0);
    QVERIFY(clickRowAction(s, row, StudentTableView::EditStudent));
    EditStudentDialog *d = s->editDialog();
    QVERIFY(d->isOpen());
    QVERIFY(!s->profileDialog()->isOpen()); // the action's click is not the row's
    QCOMPARE(d->title(), u"Edit Student Record"_s);
    QCOMPARE(d->subtitle(), student.value("registrationNumber").toString());
    QCOMPARE(d->form().firstName, student.value("firstName").toString());
    QCOMPARE(d->form().classId, studentfields::classId(student));

    // Starts from the values the dialog filled in, so every field not named below goes back
    // unchanged.
    EditForm f = d->form();
    const QJsonObject target = s->arms().at(4).toObject();
    // The outer spaces must be gone in the stored record, where the check at the end expects
    // "Temitope".
    f.middleName = u" Temitope "_s;
    f.classId = target.value("_id").toString();
    f.guardianPhone = u"08099990000"_s;
    d->setForm(f);
    m_env.sandbox.clearLog();
    d->submitButton()->click();
    QVERIFY(waitUntil([&] { return !d->isOpen(); }));
    const QJsonArray puts = m_env.requests("PUT", "/student/update/" + student.value("_id").toString());
    QCOMPARE(puts.size(), 1);
    QCOMPARE(lastBody(puts), studentforms::editPayload(f, target));
    QVERIFY(s->notice().isEmpty());
    QVERIFY(waitUntil([&] { return !m_env.requests("GET", "/student").isEmpty(); })); // quiet reload
    const QJsonObject changed = serviceStudentsWhere(m_env, "_id", student.value("_id").toString()).first();
    QCOMPARE(changed.value("middleName").toString(), u"Temitope"_s);
    // The form holds only the class id, while the service returns the class as an object, so the
    // id is read from inside it.
    QCOMPARE(changed.value("class").toObject().value("_id").toString(), target.value("_id").toString());
}

// Two refusals in a row in one dialog: without a message it shows the screen's sentence, with one
// it shows the service's words. It stays open both times.
void StudentsScreenTest::editRefusalIsShownInTheDialog()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const QJsonObject student = s->students().at(8).toObject();
    s->openEdit(student);
    EditStudentDialog *d = s->editDialog();
    QVERIFY(m_env.sandbox.failNext("/student/update/" + student.value("_id").toString(), 1, 500, {{"detail", "x"}}));
    // Nothing was changed in the form, yet the request is sent, as the refusal that comes back
    // shows.
    d->submit();
    QVERIFY(waitUntil([&] { return !d->errorMessage().isEmpty(); }));
    QCOMPARE(d->errorMessage(), u"Could not update student record."_s);
    QVERIFY(d->isOpen());
    QVERIFY(m_env.sandbox.failNext("/student/update/" + student.value("_id").toString(), 1, 409,
                                   {{"message", "That registration number is taken"}}));
    d->submit();
    // Compares the whole text, since the sentence of the first refusal may still be standing when
    // the wait begins.
    QVERIFY(waitUntil([&] { return d->errorMessage() == u"That registration number is taken"_s; }));
}

// Each row changes the stored record of its student, so a shared student would give the second row
// a different starting point.
void StudentsScreenTest::replayNeverOverwritesAnEditMadeMeanwhile_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("index"); // a student of its own for each row
    QTest::newRow("send mine") << "mine" << 10;
    QTest::newRow("keep theirs") << "theirs" << 11;
    QTest::newRow("merge") << "merge" << 12;
}

// Offline, this computer changes a student's middle name and guardian's phone; meanwhile the office
// changes the first name and the guardian's phone online. The edit is not sent over theirs: the
// panel shows the three fields that differ, and each choice gives the record it promises.
void StudentsScreenTest::replayNeverOverwritesAnEditMadeMeanwhile()
{
    QFETCH(QString, choice);
    QFETCH(int, index);
    MutationQueue *queue = m_env.data->mutationQueue();
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const QJsonObject student = s->students().at(index).toObject();
    const QString id = student.value("_id").toString();
    s->openEdit(student);
    EditStudentDialog *d = s->editDialog();
    const EditForm before = d->form();
    // The form carries only the class id, but editPayload() needs the whole arm, so it is looked
    // up among the loaded ones.
    QJsonObject arm;
    for (const QJsonValue &v : s->arms())
        if (v.toObject().value("_id").toString() == before.classId)
            arm = v.toObject();
    EditForm mine = before;
    mine.middleName = u"Temitope"_s;
    mine.guardianPhone = u"08011112222"_s;
    d->setForm(mine);
    // Stopped before the click, so the edit goes into the queue with the record as it was when the
    // dialog opened.
    QVERIFY(m_env.sandbox.down());
    d->submitButton()->click();
    QVERIFY(waitUntil([&] { return !d->isOpen(); }));
    QCOMPARE(queue->mutations().size(), 1);
    QCOMPARE(summaryOf(queue->mutations().first().descriptor),
             u"Edit student · %1 %2"_s.arg(before.firstName.trimmed(), before.lastName.trimmed()));

    QVERIFY(m_env.sandbox.up());
    // Built from the original record and not from the local edit, so the office's version knows
    // nothing of the new middle name.
    EditForm theirs = before;
    theirs.firstName = u"Adaobi"_s;
    theirs.guardianPhone = u"08033334444"_s;
    const QString office = m_env.sandbox.signIn(SandboxProcess::adminOfficerEmail());
    QCOMPARE(m_env.sandbox.call("PUT", "/student/update/" + id, studentforms::editPayload(theirs, arm), office).status,
             200);

    // Cleared after the office's own PUT. The check below can then show that the replay sent
    // nothing before it marked the conflict.
    m_env.sandbox.clearLog();
    QCoro::waitFor(queue->processQueue());
    QVERIFY(m_env.requests("PUT", "/student/update/" + id).isEmpty());
    QCOMPARE(queue->mutations().first().status, MutationQueue::kConflict);

    PendingChangesPanel panel(queue, m_env.data->schoolStore(), m_env.shellSync.get(), nullptr);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *view = panel.rows().first()->findChild<ConflictView *>();
    QVERIFY(view);
    QStringList shown = view->shownRows();
    // The order of the rows is not part of what is tested, so the names are sorted before the
    // comparison.
    shown.sort();
    QCOMPARE(shown, (QStringList{"firstName", "middleName", "nextOfKinPhoneNumber"}));
    // The texts are the label, then this computer's value, then the one on the service.
    QCOMPARE(view->rowTexts("nextOfKinPhoneNumber"),
             (QStringList{"Next of kin phone number", "08011112222", "08033334444"}));
    // Both sides changed the phone number, so the user has to decide. Only the office changed the
    // first name, so there is nothing to ask about it.
    QVERIFY(view->askBox("nextOfKinPhoneNumber"));
    QVERIFY(!view->askBox("firstName"));

    // Keeping theirs leaves the service's record as it is, so this is the starting point for all
    // three choices and needs no change for that one.
    EditForm expected = theirs;
    if (choice == "mine") {
        QTest::mouseClick(view->sendMineButton(), Qt::LeftButton);
        // Sending mine replaces the whole record. The office's first name "Adaobi" gives way to
        // the original one as well.
        expected = mine;
    } else if (choice == "theirs") {
        QTest::mouseClick(view->keepTheirsButton(), Qt::LeftButton);
    } else {
        QComboBox *box = view->askBox("nextOfKinPhoneNumber");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), u"This computer"_s);
        QTest::mouseClick(view->mergeButton(), Qt::LeftButton);
        // A merge keeps what each side changed alone. With this computer picked for the phone, the
        // result is "Adaobi", "Temitope" and 08011112222.
        expected.middleName = mine.middleName;
        expected.guardianPhone = mine.guardianPhone;
    }
    // The entry could leave the queue while the run is still going on, so both conditions are
    // awaited before the log is read.
    QVERIFY(waitUntil([&] { return queue->mutations().isEmpty() && !queue->isSyncing(); }, 15000));
    // Keeping theirs only drops the queued edit, so no PUT goes out. The other two choices send
    // exactly one.
    QCOMPARE(m_env.requests("PUT", "/student/update/" + id).size(), choice == "theirs" ? 0 : 1);
    const QJsonObject stored = serviceStudentsWhere(m_env, "_id", id).first();
    QCOMPARE(stored.value("firstName").toString(), expected.firstName);
    QCOMPARE(stored.value("middleName").toString(), expected.middleName);
    QCOMPARE(stored.value("nextOfKin").toObject().value("phoneNumber").toString(), expected.guardianPhone);
    // Neither side touched the surname, so it must survive all three choices.
    QCOMPARE(stored.value("lastName").toString(), before.lastName);
}

// The switch has two directions for three states: an active student becomes inactive, while an
// inactive or a graduated one becomes active.
void StudentsScreenTest::statusSwitch_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("next");
    QTest::newRow("active") << "active"
                            << "Deactivate Student"
                            << "inactive";
    QTest::newRow("inactive") << "inactive"
                              << "Activate Student"
                              << "active";
    QTest::newRow("graduated") << "graduated"
                               << "Activate Student"
                               << "active";
}

void StudentsScreenTest::statusSwitch()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QFETCH(QString, next);

    // Asked before the screen opens, so the test fails with the status in its message if the
    // school has no such student.
    const QList<QJsonObject> candidates = serviceStudentsWhere(m_env, "status", status);
    QVERIFY2(!candidates.isEmpty(), qPrintable(status));
    // Takes the last match, while statusSwitchOfflineKeepsItsQuery() takes the first and
    // statusSwitchRefusalIsAlerted() the second.
    const QJsonObject student = candidates.last();
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const int row = showStudent(s, student);
    QVERIFY(row >= 0);
    QCOMPARE(rowActionTooltip(s, row, StudentTableView::ToggleStatus), label);
    m_env.sandbox.clearLog();
    // Created before the click, so a signal sent early is recorded too.
    QSignalSpy done(s, &StudentsScreen::actionFinished);
    QVERIFY(clickRowAction(s, row, StudentTableView::ToggleStatus));
    QVERIFY(done.wait());
    QVERIFY(m_h.questions.isEmpty()); // no confirmation

    const QString id = student.value("_id").toString();
    const QJsonArray patches = m_env.requests("PATCH", "/student/deactivate/" + id);
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches.first().toObject().value("query").toString(), u"status="_s + next);
    // The new status travels in the query alone. toObject() also gives an empty object for a
    // missing body, so either form passes.
    QCOMPARE(patches.first().toObject().value("body").toObject(), QJsonObject());
    QCOMPARE(serviceStudentsWhere(m_env, "_id", id).first().value("status").toString(), next);
    QVERIFY(waitUntil([&] {
        const int r = rowOf(s, id);
        // The list is reloaded after the action, and the student may have no row for a moment, so
        // the row is looked up again on every try.
        return r >= 0 && s->model()->studentAt(r).value("status").toString() == next;
    }));
}

// The new status is part of the address and not of a body, so a queue that kept only the bare path
// would lose it.
void StudentsScreenTest::statusSwitchOfflineKeepsItsQuery()
{
    const QJsonObject student = serviceStudentsWhere(m_env, "status", u"active"_s).first();
    const QString id = student.value("_id").toString();
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    QVERIFY(m_env.sandbox.down());
    QSignalSpy done(s, &StudentsScreen::actionFinished);
    // Called directly, without a row. The student comes from the service, so it need not be on the
    // page shown.
    s->toggleStatus(student);
    QVERIFY(done.wait());
    QVERIFY(m_h.alerts.isEmpty());
    const QList<QueuedMutation> &queue = m_env.data->mutationQueue()->mutations();
    QCOMPARE(queue.size(), 1);
    QCOMPARE(queue.first().descriptor.method, u"PATCH"_s);
    QCOMPARE(queue.first().descriptor.operation, u"UPDATE"_s);
    QCOMPARE(queue.first().descriptor.path, u"/student/deactivate/"_s + id + u"?status=inactive"_s);
    QCOMPARE(queue.first().descriptor.entityId, std::optional<QString>(id));
    // No body is kept, so the path with its query is all the replay has to go on.
    QVERIFY(!queue.first().descriptor.payload);

    QVERIFY(m_env.sandbox.up());
    QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    QCOMPARE(serviceStudentsWhere(m_env, "_id", id).first().value("status").toString(), u"inactive"_s);
    // Put it back for the tests that follow.
    QCOMPARE(m_env.sandbox.call("PATCH", "/student/deactivate/" + id + "?status=active", QJsonObject(), m_env.token())
                 .status,
             200);
}

// Refuses the same switch twice, with and without a message. Each refusal must give exactly one
// alert, in order.
void StudentsScreenTest::statusSwitchRefusalIsAlerted()
{
    const QJsonObject student = serviceStudentsWhere(m_env, "status", u"active"_s).at(1);
    const QString path = "/student/deactivate/" + student.value("_id").toString();
    QVERIFY(m_h.open(m_env));
    QSignalSpy done(m_h.screen, &StudentsScreen::actionFinished);
    QVERIFY(m_env.sandbox.failNext(path, 1, 403, {{"message", "You are not allowed to do that"}}));
    m_h.screen->toggleStatus(student);
    // Each wait() needs a signal emitted after it starts, so the second refusal is prepared only
    // once the first is finished.
    QVERIFY(done.wait());
    QVERIFY(m_env.sandbox.failNext(path, 1, 500, {{"detail", "x"}}));
    m_h.screen->toggleStatus(student);
    QVERIFY(done.wait());
    QCOMPARE(m_h.alerts, (QStringList{u"You are not allowed to do that"_s, u"Could not update student status."_s}));
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
}

// Only the store's flag is set and the service keeps running. A request would succeed if it were
// sent, so the empty log proves that the screen itself refused.
void StudentsScreenTest::passwordResetIsRefusedOffline()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const QJsonObject student = s->students().first().toObject();
    m_env.data->schoolStore()->setOfflineMode(true);
    m_env.sandbox.clearLog();
    QVERIFY(clickRowAction(s, 0, StudentTableView::ResetPassword));
    QCOMPARE(m_h.alerts, QStringList{u"Resetting a password needs an internet connection."_s});
    // The refusal comes before the question, so nobody is asked to confirm something that cannot
    // be done.
    QVERIFY(m_h.questions.isEmpty());
    m_env.settle();
    QVERIFY(m_env.requests("POST", "/student/" + student.value("_id").toString() + "/reset-password").isEmpty());
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
}

// Goes through the outcomes of a reset online: declined, answered with credentials, answered with
// a message only, and answered with neither.
void StudentsScreenTest::passwordResetHandsOutCredentials()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const QJsonObject student = s->model()->studentAt(0);
    const QString name = student.value("firstName").toString() + u' ' + student.value("lastName").toString();

    // Declining the question sends nothing.
    m_h.answer = false;
    s->resetPassword(student);
    QCOMPARE(m_h.questions, QStringList{u"Reset the portal password for %1?"_s.arg(name)});
    // Gives a request sent in spite of the "no" time to reach the log before the log is expected
    // to be empty.
    m_env.settle();
    const QString path = "/student/" + student.value("_id").toString() + "/reset-password";
    QVERIFY(m_env.requests("POST", path).isEmpty());

    m_h.answer = true;
    QSignalSpy done(s, &StudentsScreen::actionFinished);
    s->resetPassword(student);
    QVERIFY(done.wait());
    const QJsonArray posts = m_env.requests("POST", path);
    QCOMPARE(posts.size(), 1);
    // The reset is sent without any body, as the student is named by the path.
    QVERIFY(posts.first().toObject().value("body").isNull());
    QVERIFY(s->credentialsDialog()->isOpen());
    QCOMPARE(s->credentialsDialog()->credentials().first().login, student.value("registrationNumber").toString());
    s->credentialsDialog()->doneButton()->click();

    // An answer without credentials shows its message, else "Password reset.".
    QVERIFY(m_env.sandbox.failNext(path, 1, 200, {{"message", "A new password was e-mailed"}}));
    // The prepared answer has status 200, so failNext() serves here to stand in a success of
    // another shape and not a failure.
    s->resetPassword(student);
    QVERIFY(done.wait());
    QCOMPARE(s->notice(), u"A new password was e-mailed"_s);
    QVERIFY(!s->credentialsDialog()->isOpen());
    QVERIFY(m_env.sandbox.failNext(path, 1, 200, {{"ok", true}}));
    s->resetPassword(student);
    QVERIFY(done.wait());
    QCOMPARE(s->notice(), u"Password reset."_s);
}

// The first failure is the service's refusal and the second a lost connection. Each is told in an
// alert, and neither leaves anything in the queue.
void StudentsScreenTest::passwordResetFailureSaysSo()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const QJsonObject student = s->model()->studentAt(1);
    const QString path = "/student/" + student.value("_id").toString() + "/reset-password";
    QSignalSpy done(s, &StudentsScreen::actionFinished);
    QVERIFY(m_env.sandbox.failNext(path, 1, 403, {{"message", "Only management may reset passwords"}}));
    s->resetPassword(student);
    QVERIFY(done.wait());
    // The network drops after the check: the screen says it needs a connection.
    QVERIFY(m_env.sandbox.down());
    // The store still counts as online here, so the request is sent and fails on the way. The user
    // reads the same sentence as when the reset is refused beforehand.
    s->resetPassword(student);
    QVERIFY(done.wait());
    QCOMPARE(m_h.alerts, (QStringList{u"Only management may reset passwords"_s,
                                      u"Resetting a password needs an internet connection."_s}));
    // A password is returned to the person asking, so a reset is never kept for later the way an
    // edit is.
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
}

void StudentsScreenTest::profileShowsTheStudent()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const QJsonObject student = s->model()->studentAt(2);
    // A click on the row (not on its actions) opens the profile.
    const QRect cell = s->table()->visualRect(s->model()->index(2, StudentTableModel::RegNumberColumn));
    // Clicks in the middle of the registration number, well away from the action buttons, whose
    // clicks do not open the profile.
    QTest::mouseClick(s->table()->viewport(), Qt::LeftButton, {}, cell.center());
    StudentProfileDialog *p = s->profileDialog();
    QVERIFY(p->isOpen());
    QCOMPARE(p->title(), u"Student Profile"_s);
    const QJsonObject arm = student.value("class").toObject();
    const QJsonObject kin = student.value("nextOfKin").toObject();
    const QString subclass = arm.value("subclass").toString();
    // The arm reads as its code with the subclass in brackets, and "General" stands in where the
    // subclass is empty.
    const QList<QPair<QString, QString>> expected{
        {u"Class Arm:"_s, arm.value("code").toString() + " (" + (subclass.isEmpty() ? u"General"_s : subclass) + ")"},
        {u"Gender:"_s, studentfields::capitalised(student.value("gender").toString())},
        {u"Guardian Name:"_s, kin.value("fullName").toString()},
        {u"Guardian Phone:"_s, kin.value("phoneNumber").toString()},
    };
    // Compares the whole list, so the order of the lines and the absence of others are checked
    // too.
    QCOMPARE(p->pairs(), expected);
    QCOMPARE(p->resetButton()->text(), u"Reset Password"_s);

    // "Reset Password" in the profile follows the same road, refused offline.
    m_env.data->schoolStore()->setOfflineMode(true);
    p->resetButton()->click();
    QCOMPARE(m_h.alerts, QStringList{u"Resetting a password needs an internet connection."_s});

    // Missing guardian details read "N/A".
    p->setStudent(QJsonObject{{"firstName", "Ada"}, {"lastName", "Obi"}, {"status", "inactive"}});
    QCOMPARE(p->pairs().at(2).second, u"N/A"_s);
    QCOMPARE(p->pairs().at(3).second, u"N/A"_s);
    // This student has no class at all. The code is empty and the subclass falls back to
    // "General", which leaves the space in front.
    QCOMPARE(p->pairs().at(0).second, u" (General)"_s);
}

// Filters by class and gender, exports, and reads the written workbook back to compare it with the
// filtered list.
void StudentsScreenTest::exportWritesTheFilteredRoster()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const QString armId = s->arms().at(6).toObject().value("_id").toString();
    chooseByData(s->classFilter(), armId);
    chooseByData(s->genderFilter(), u"male"_s);
    const QList<QJsonObject> filtered = s->model()->filteredStudents();
    QVERIFY(!filtered.isEmpty());

    QTemporaryDir dir;
    QString offeredName;
    // Stands in for the save dialog, which would wait for a user. It records the offered name and
    // answers with a path in the temporary folder, which is deleted when the test ends.
    fileDialogs::setSaveHook([&](const fileDialogs::Request &r) {
        offeredName = r.suggestedName;
        return dir.filePath(r.suggestedName);
    });
    s->headerButton(u"Export XLSX"_s)->click();
    QCOMPARE(offeredName, u"Korvex_Students_Roster.xlsx"_s);
    const WorkbookReadResult read = readWorkbookRows(dir.filePath(offeredName));
    QVERIFY2(read.ok(), qPrintable(read.error));
    // One row for each student that passes the filters, whatever page is shown.
    QCOMPARE(read.rows.size(), filtered.size());
    QStringList headings;
    // A row is read back as heading and value pairs in column order, so the headings can be taken
    // from the first row.
    for (const auto &[k, v] : read.rows.first())
        headings << k;
    QCOMPARE(headings.first(), u"Registration Number"_s);
    QCOMPARE(read.rows.first().first().second.toString(), filtered.first().value("registrationNumber").toString());
    const QStringList all{
        u"Registration Number"_s, u"Full Name"_s,     u"Gender"_s, u"Class"_s, u"Arm"_s, u"Section"_s, u"Status"_s,
        u"Guardian Name"_s,       u"Guardian Phone"_s};
    // Checks that no heading outside the list appears. The positions are fixed only for the first
    // two columns, the registration number and the full name.
    for (const QString &h : headings)
        QVERIFY(all.contains(h));
    QCOMPARE(read.rows.first().at(1).second.toString(), studentfields::fullName(filtered.first()));
}

void StudentsScreenTest::closingWhileTheListLoadsIsSafe()
{
    // Holds the answer back for 400 ms, which leaves time to close the window while the list is
    // still being read.
    QVERIFY(m_env.sandbox.setDelay(400, "/student"));
    // The window and screen are put together by hand here, so the test gets hold of the screen
    // while it is still loading.
    m_h.window = std::make_unique<QWidget>();
    auto *screen = new StudentsScreen(m_env.context(), m_h.window.get());
    // The constructor itself starts the load, so the screen is already busy when it is handed
    // back.
    QVERIFY(screen->isLoading());
    QTest::qWait(50);
    m_h.close(); // the tab closes while the request waits
    // The answer is due about 350 ms after the close. Waiting 700 ms lets it arrive when the
    // screen is gone, and code that still used the screen would fail here.
    QTest::qWait(700);
    QVERIFY(m_env.sandbox.setDelay(0, "/student"));
    QVERIFY(m_h.open(m_env));
    QVERIFY(!m_h.screen->students().isEmpty());
}

// The rows are drawn again while the students under them change; every badge still shows its whole word.
void StudentsScreenTest::statusBadgesFitAfterSearchAndPaging()
{
    // The badges' padding and type come from the application's style sheet.
    qApp->setStyleSheet(assets::styleSheet());
    // The style sheet applies to the whole application. The guard removes it even when a check
    // returns early, so later tests are not measured with it.
    auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    QTRY_VERIFY(s->model()->rowCount() > 0);
    const int statusWidthAtOpening = s->table()->horizontalHeader()->sectionSize(StudentTableModel::StatusColumn);
    // Checks every row of the page in view. A failing check leaves only this lambda, so the text
    // passed in tells which step it was.
    auto checkBadges = [&](const char *when) {
        // The column keeps its width while the rows change: nothing shifts under the pointer.
        QCOMPARE(s->table()->horizontalHeader()->sectionSize(StudentTableModel::StatusColumn), statusWidthAtOpening);
        // Measured to the fraction of a pixel: the painter shortens a word that is a fraction too wide.
        const QFontMetricsF metrics(StudentCellDelegate::badgeFont(s->table()->font()));
        // The width of each badge is compared with the word of the student now in that row, so a
        // size left over from the student shown before would be noticed.
        for (int row = 0; row < s->model()->rowCount(); ++row) {
            const QModelIndex index = s->model()->index(row, StudentTableModel::StatusColumn);
            const QString status = s->model()->studentAt(row).value("status").toString();
            QCOMPARE(index.data(StudentTableModel::StatusRole).toString(), status);
            const QRect badge = s->table()->badgeRect(row);
            QVERIFY2(!badge.isEmpty(), when);
            // The word and the badge's padding on both sides fit, so nothing is shortened.
            const int needed = int(std::ceil(metrics.horizontalAdvance(status))) + 2 * StudentCellDelegate::kBadgePadX;
            // The word is rounded up before the padding is added. A word 40.2 px wide counts as 41
            // px plus the padding on both sides.
            QVERIFY2(badge.width() >= needed,
                     qPrintable(u"%1: row %2 \"%3\" has %4 px for %5 px"_s.arg(QLatin1StringView(when))
                                    .arg(row)
                                    .arg(status)
                                    .arg(badge.width())
                                    .arg(needed)));
            // A badge that is wide enough could still reach into the next column, so it must also
            // lie inside its own cell.
            QVERIFY2(s->table()->visualRect(index).contains(badge), when);
        }
    };
    // Lets the pending layout and paint work run before anything is measured.
    QCoreApplication::processEvents();
    checkBadges("at opening");
    // Graduated and inactive students come up on rows that showed "active" before.
    QTest::keyClicks(s->searchField(), u"a"_s);
    QCoreApplication::processEvents();
    checkBadges("after typing a");
    s->searchField()->clear();
    QTest::keyClicks(s->searchField(), u"SHA/2019"_s);
    QCoreApplication::processEvents();
    checkBadges("after a search for leavers");
    s->searchField()->clear();
    QCoreApplication::processEvents();
    // The button has no accessor here and is found by its tooltip. The check for page 2 below
    // shows that exactly one step was made.
    for (QAbstractButton *b : s->pagination()->findChildren<QAbstractButton *>()) {
        if (b->toolTip() == u"Next Page"_s)
            b->click();
    }
    QCOMPARE(s->model()->page(), 2);
    QCoreApplication::processEvents();
    checkBadges("on page 2");
}

// A short page and a long one put the controls in the same place: the scroll bar's room is kept.
void StudentsScreenTest::pageDoesNotShiftWhenItGrowsLong()
{
    qApp->setStyleSheet(assets::styleSheet());
    auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    QVERIFY(m_h.open(m_env));
    // Tall enough that the short page fits without scrolling; 100 rows never do.
    m_h.window->resize(1024, 1200);
    StudentsScreen *s = m_h.screen;
    auto *frame = s->findChild<QScrollArea *>(u"pageFrame"_s);
    QVERIFY(frame);
    QPushButton *enrol = s->headerButton(u"Enroll New Student"_s);
    // Measures two things after the layout has settled: the width left for the page and the
    // position of a button in the window. A scroll bar that took its room only when needed would
    // change the width.
    auto where = [&] {
        QCoreApplication::processEvents();
        return QPair<int, int>(frame->viewport()->width(), enrol->mapTo(m_h.window.get(), QPoint()).x());
    };
    // A search with no match gives the shortest page there is.
    QTest::keyClicks(s->searchField(), u"no student is called this"_s);
    QCOMPARE(s->model()->rowCount(), 0);
    const auto shortPage = where();
    QVERIFY(!frame->verticalScrollBar()->maximum()); // nothing to scroll
    s->searchField()->clear();
    auto *rows = s->pagination()->findChild<QComboBox *>(u"paginationSize"_s);
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_End); // 100 rows a page
    // More than 20 rows can only come from the larger page size, so the End key did reach the last
    // entry.
    QTRY_VERIFY(s->model()->rowCount() > 20);
    const auto longPage = where();
    // Confirms that this page really scrolls. Without it, two short pages would compare equal and
    // prove nothing.
    QVERIFY(frame->verticalScrollBar()->maximum() > 0);
    QCOMPARE(longPage, shortPage);
}

// A name someone typed with markup in it is shown character for character, never as formatting.
void StudentsScreenTest::namesWithMarkupShowAsTyped()
{
    const QJsonObject arm =
        studentfields::flattenClassGroups(m_env.sandbox.get(u"/class?limit=200"_s, m_env.token()).json)
            .at(0)
            .toObject();
    const QString registration = freshRegistration();
    const QString first = u"<b>Ada</b>"_s;
    const QString last = u"<img src=x>Obi"_s;
    // Created directly at the service, so the markup reaches the screen as stored data and no form
    // has a chance to alter it.
    const auto created = m_env.sandbox.call("POST", u"/student/create"_s,
                                            QJsonObject{{"firstName", first},
                                                        {"lastName", last},
                                                        {"gender", "female"},
                                                        {"registrationNumber", registration},
                                                        {"class", arm.value("_id")},
                                                        {"address", "1 Road"},
                                                        {"city", "Ikeja"},
                                                        {"state", "Lagos"},
                                                        {"nextOfKinFullname", u"<i>Mrs</i> Obi"_s},
                                                        {"nextOfKinRelationship", "Mother"}},
                                            m_env.token());
    QCOMPARE(created.status, 201);
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    QTest::keyClicks(s->searchField(), registration);
    QCOMPARE(s->model()->rowCount(), 1);
    QTest::mouseClick(s->table()->viewport(), Qt::LeftButton, {},
                      s->table()->visualRect(s->model()->index(0, StudentTableModel::RegNumberColumn)).center());
    StudentProfileDialog *profile = s->profileDialog();
    QVERIFY(profile->isOpen());
    bool sawName = false;
    // A QLabel left on its default setting guesses from the text whether it is rich text. Every
    // label whose text holds a "<" must therefore be set to plain text.
    for (QLabel *label : profile->findChildren<QLabel *>()) {
        if (label->text().contains(u"<"_s)) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            sawName = sawName || label->text().contains(first);
        }
    }
    // Without this the loop could pass by finding no label with a "<" at all.
    QVERIFY(sawName);
    QVERIFY(profile->findChild<QLabel *>(u"profileName"_s)->text().contains(last));
}

// Back online, the tick replays the queue and runs its sync-down pass; the open directory then reads the
// service again on its own, so the cached-records banner goes and the student enrolled offline appears.
void StudentsScreenTest::cachedDirectoryIsReadAgainAfterTheReplay()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    const EnrolForm form = completeForm(s->arms().at(1).toObject());
    QVERIFY(m_env.sandbox.down());
    // The sandbox and the network monitor are separate, so both have to be switched to go offline,
    // and both again to come back.
    m_env.monitor.setOnline(false);
    s->openEnrol();
    s->enrolDialog()->setForm(form);
    s->enrolDialog()->submit();
    QVERIFY(waitUntil([&] { return !s->enrolDialog()->isOpen(); }));
    QVERIFY(waitUntil([&] { return s->showsCachedData() && s->cachedBanner()->isVisible(); }));
    QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);

    QVERIFY(m_env.sandbox.up());
    m_env.monitor.setOnline(true);
    QVERIFY(m_env.data->schoolStore()->isOfflineMode()); // the failed requests said so
    // Created after the offline reload has finished, so the loads it counts are the ones that
    // follow the reconnection.
    QSignalSpy loaded(s, &StudentsScreen::studentsLoaded);
    QCoro::waitFor(m_env.sync->tick());
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    // The read that clears the banner starts on its own after the tick and may still be running
    // when the tick returns, hence the long wait.
    QVERIFY(waitUntil([&] { return !s->showsCachedData(); }, 30000));
    QVERIFY(!loaded.isEmpty());
    QVERIFY(s->cachedBanner()->isHidden());
    QVERIFY(std::any_of(s->students().begin(), s->students().end(), [&](const QJsonValue &v) {
        return v.toObject().value("registrationNumber").toString() == form.registrationNumber.trimmed();
    }));
}

// The temporary password of a student enrolled offline comes back only in the replay's answer: it is
// kept in memory for the user who enrolled, offered once in the credentials dialog, and never written
// to this computer's files.
void StudentsScreenTest::offlineEnrolmentHandsOutItsPasswordOnceAfterTheReplay()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    PendingCredentials *inbox = PendingCredentials::of(m_env.data->mutationQueue());
    QVERIFY(inbox);
    // The inbox goes with the queue, which outlives each test. An earlier offline enrolment may
    // have left its details there, and they would spoil the counts below.
    inbox->clear();
    const EnrolForm form = completeForm(s->arms().at(2).toObject());
    QVERIFY(m_env.sandbox.down());
    s->openEnrol();
    s->enrolDialog()->setForm(form);
    s->enrolDialog()->submit();
    QVERIFY(waitUntil([&] { return !s->enrolDialog()->isOpen(); }));
    QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
    // Nothing is offered while the enrolment is still queued, because no password exists before
    // the replay.
    QVERIFY(s->credentialsNotice()->isHidden());

    QVERIFY(m_env.sandbox.up());
    QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
    QCOMPARE(inbox->waitingCount(u"students"_s), 1);
    QVERIFY(s->credentialsNotice()->isVisible());
    QCOMPARE(s->credentialsNotice()->findChild<QLabel *>()->text(),
             u"Sign-in details for 1 person added while offline are ready. They are shown once: hand them over "
             "privately."_s);
    // Kept aside for two later checks: that no file contains it, and that the dialog shows this
    // same password.
    const QString password = inbox->waiting().first().credentials.first().temporaryPassword;
    QVERIFY(!password.isEmpty());

    // Another user signed in on this computer does not see them.
    const QueueOwner me = m_env.data->mutationQueue()->owner();
    // The inbox goes by the owner of the queue, so a change of owner is enough to act as another
    // user.
    m_env.data->mutationQueue()->setOwner({u"someone-else"_s, u"other@example.com"_s, u"Other"_s});
    QCOMPARE(inbox->waitingCount(), 0);
    m_env.data->mutationQueue()->setOwner(me);
    // The details were only out of sight for the other user and are still there for the one who
    // enrolled.
    QCOMPARE(inbox->waitingCount(), 1);

    // Nothing of it is on disk.
    for (const QFileInfo &file : QDir(m_env.dir.path()).entryInfoList(QDir::Files)) {
        QFile f(file.filePath());
        // A file that could not be opened would read as empty and pass the search, so the opening
        // is checked first.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(!f.readAll().contains(password.toUtf8()), qPrintable(file.fileName()));
    }

    QTest::mouseClick(s->showCredentialsButton(), Qt::LeftButton);
    CredentialsDialog *c = s->credentialsDialog();
    QVERIFY(c->isOpen());
    QCOMPARE(c->loginLabel(), u"Reg. number"_s);
    QCOMPARE(c->credentials().size(), 1);
    QCOMPARE(c->credentials().first().login, form.registrationNumber.trimmed());
    QCOMPARE(c->credentials().first().temporaryPassword, password);
    QVERIFY(c->credentials().first().name.contains(u"Chukwu"_s));
    // Offered once.
    QCOMPARE(inbox->waitingCount(), 0);
    QVERIFY(s->credentialsNotice()->isHidden());
    QTest::mouseClick(c->doneButton(), Qt::LeftButton);
    QVERIFY(!c->isOpen());
}

// The directory builds its dialogs when one is first opened, not with the screen; a dialog built then
// has the classes, students and sessions loaded before it, and later loads still reach it.
void StudentsScreenTest::dialogsBuiltOnFirstUseHoldWhatWasLoaded()
{
    QVERIFY(m_h.open(m_env));
    StudentsScreen *s = m_h.screen;
    // Classes and sessions arrive with separate requests, so the test waits for both before it
    // looks at the dialogs.
    QTRY_VERIFY(!s->arms().isEmpty() && !s->sessions().isEmpty());
    QVERIFY(!s->areDialogsBuilt());
    // Searches the whole window, because a dialog may be a child of the window and not of the
    // screen.
    QVERIFY(!s->window()->findChild<PromotionDialog *>());

    const QJsonObject arm = s->arms().first().toObject();
    // Asks the service for the number of students in the arm. One student is requested, since only
    // "total" is read.
    const auto inArm = [&] {
        return m_env.sandbox.get(u"/student?limit=1&classId=%1"_s.arg(arm.value("_id").toString()), m_env.token())
            .json.toObject()
            .value("total")
            .toInt();
    };
    // Builds the text of an entry as the dialog shows it, for instance the arm's label followed by
    // "(24)" for 24 students.
    const auto choice = [&](int count) { return u"%1 (%2)"_s.arg(studentfields::armLabel(arm)).arg(count); };
    QTest::mouseClick(s->headerButton(u"Promote / Demote"_s), Qt::LeftButton);
    QVERIFY(s->areDialogsBuilt());
    PromotionDialog *promotion = s->promotionDialog();
    QVERIFY(promotion->isOpen());
    QStringList sessionIds;
    for (const QJsonValue &session : s->sessions())
        sessionIds.append(session.toObject().value("_id").toString());
    QVERIFY(!promotion->sessionId().isEmpty());
    // The session already chosen must be one of those loaded before the dialog was built, which
    // shows that they were handed over to it.
    QVERIFY(sessionIds.contains(promotion->sessionId()));
    const int before = inArm();
    QVERIFY2(promotion->sourceChoices().contains(choice(before)), qPrintable(promotion->sourceChoices().join(u", ")));
    promotion->close();

    // A reload after the dialogs exist reaches them as before.
    const auto created = m_env.sandbox.call("POST", u"/student/create"_s,
                                            QJsonObject{{"firstName", "Later"},
                                                        {"lastName", "Arrival"},
                                                        {"gender", "male"},
                                                        {"registrationNumber", freshRegistration()},
                                                        {"class", arm.value("_id")},
                                                        {"address", "1 Road"},
                                                        {"city", "Ikeja"},
                                                        {"state", "Lagos"},
                                                        {"nextOfKinFullname", "Guardian"},
                                                        {"nextOfKinRelationship", "Father"}},
                                            m_env.token());
    QCOMPARE(created.status, 201);
    QCOMPARE(inArm(), before + 1);
    // Created after the student was added and before the click, so the signal awaited belongs to
    // the reload that can contain the new student.
    QSignalSpy loaded(s, &StudentsScreen::studentsLoaded);
    s->headerButton(u"Refresh Directory"_s)->click();
    QVERIFY(loaded.wait(30000));
    QTest::mouseClick(s->headerButton(u"Promote / Demote"_s), Qt::LeftButton);
    // Uses the pointer taken before the reload. The same dialog is opened again, now with the
    // count raised by one.
    QVERIFY(promotion->sourceChoices().contains(choice(before + 1)));
    promotion->close();
}

// Provides main() with a QApplication, which widgets need. The class has Q_OBJECT in a .cpp file,
// so its generated code has to be included after it.
QTEST_MAIN(StudentsScreenTest)
#include "StudentsScreenTest.moc"
