// The directory's three actions on many students, against the sandbox: the spreadsheet import with
// its class matching, preview and refusals; graduation with its ticks and question; promotion with
// its exclusions. Each write's body is read back from the service's request log.
#include "StudentsHarness.h"

#include "screens/academic-common/StudentFields.h"
#include "screens/students/BulkAdmissionDialog.h"
#include "screens/students/GraduationDialog.h"
#include "screens/students/ImportPreviewModel.h"
#include "screens/students/ImportPreviewView.h"
#include "screens/students/PromotionDialog.h"
#include "screens/students/StudentImport.h"

#include "data/MutationQueue.h"
#include "kit/CredentialsDialog.h"
#include "kit/Workbook.h"

#include <QBrush>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The counter alone keeps two calls in one run apart. The clock part, which wraps every 1,000
// seconds, makes a clash with an earlier run unlikely. A value looks like "482113-7".
QString serial()
{
    static int n = 0;
    return u"%1-%2"_s.arg(QDateTime::currentMSecsSinceEpoch() % 1000000).arg(++n);
}

// One complete row as pairs of heading and cell. It fills the address and guardian columns the
// import insists on, so a test makes a faulty row by removing or changing one pair. The guardian
// takes the pupil's last name: "Obi" gives "Mrs Obi".
OrderedRecord sheetRow(const QString &first, const QString &last, const QString &reg, const QString &classText)
{
    return {{u"First Name"_s, first},
            {u"Last Name"_s, last},
            {u"Gender"_s, u"Female"_s},
            {u"Registration Number"_s, reg},
            {u"Class"_s, classText},
            {u"Guardian Name"_s, u"Mrs "_s + last},
            {u"Guardian Phone"_s, u"0802 555 0101"_s},
            {u"Relationship"_s, u"Mother"_s},
            {u"Address"_s, u"3 Obafemi Awolowo Way"_s},
            {u"City"_s, u"Ikeja"_s},
            {u"State"_s, u"Lagos"_s}};
}

// A class text for an arm written the way people type it: lower case, spaces in odd places.
QString sloppyLabel(const QJsonObject &arm)
{
    // Lower-cased, stripped of spaces, then given two spaces after the first letter and one at the
    // end. A label "JSS 1A" would become "j  ss1a ", so matching has to ignore both case and
    // spacing.
    QString label = studentfields::armLabel(arm).toLower();
    label.replace(u' ', QString());
    return label.left(1) + u"  "_s + label.mid(1) + u' ';
}

// Finds the first arm with at least `minimum` active students after passing over `skip` arms that
// also qualify. It returns an empty object when there is none, which callers check before they use
// the id.
QJsonObject armWithActiveStudents(const QJsonArray &arms, const QJsonArray &students, int minimum, int skip = 0)
{
    for (const QJsonValue &a : arms) {
        int active = 0;
        // Each comparison adds 1 or 0, so only students who are both in this arm and active are
        // counted.
        for (const QJsonValue &s : students)
            active += studentfields::classId(s.toObject()) == a.toObject().value("_id").toString() &&
                      s.toObject().value("status").toString() == u"active"_s;
        // `skip` goes down only for arms with enough students, because && stops before it for the
        // others. With skip 1 the first qualifying arm takes it from 1 to 0 and the second is
        // returned.
        if (active >= minimum && skip-- <= 0)
            return a.toObject();
    }
    return {};
}

} // namespace

// Every test drives the real screen through `m_h`, then compares three things: what the dialogs
// show, what reached the service's log, and what waits in the mutation queue.
class BulkActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // If the sandbox can't start, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_env.start()); }
    void init()
    {
        QVERIFY(m_env.reset());
        m_env.sandbox.clearLog();
        // A new harness drops the alerts, questions and answer of the test before, since some
        // tests compare the whole alert list or expect no question at all.
        m_h = StudentsHarness();
        QVERIFY(m_h.open(m_env));
        // Drops whatever opening the screen logged. Tests expect exactly one POST, and one takes a
        // GET of /student in the log as the sign of a reload after its write.
        m_env.sandbox.clearLog();
    }
    // Qt Test calls this after a failed test too, so the service comes back up even when a test
    // stopped between down() and up().
    void cleanup()
    {
        m_h.close();
        m_env.sandbox.up();
        m_env.settle();
    }

    void previewMarksUnmatchedClassesAndRefuses();
    void incompleteRowsAreRefusedNamingTheFirst();
    void sheetWithoutRegistrationNumbersDoesNothing();
    void importSendsTheRowsAndHandsOutCredentials();
    void serviceErrorsAreListed();
    void importOfflineIsKept();
    void unreadableFileSaysSo();
    void progressWhileReadingAndSending();
    void graduationTicksAndConfirms();
    void graduationOfflineAndRefused();
    void promotionWithExclusions();
    void promotionRefusals();

private:
    // Writes the rows to a new workbook and returns its path, or an empty string when writing
    // failed. The serial in the name keeps sheets apart, since the tests share one temporary
    // directory.
    QString writeSheet(const QList<OrderedRecord> &rows)
    {
        const QString path = m_dir.filePath(u"sheet-%1.xlsx"_s.arg(serial()));
        const QString error = writeWorkbook(rows, u"Sheet1"_s, path);
        return error.isEmpty() ? path : QString();
    }
    // Opens the dialog by its header button, writes the rows to a workbook and has the dialog read
    // it. The result is null only when the workbook couldn't be written, so callers check it
    // first.
    BulkAdmissionDialog *openBulk(const QList<OrderedRecord> &rows)
    {
        m_h.screen->headerButton(u"Bulk Upload"_s)->click();
        BulkAdmissionDialog *d = m_h.screen->bulkDialog();
        const QString path = writeSheet(rows);
        if (path.isEmpty())
            return nullptr;
        // Runs the event loop until the read has ended, so the rows or the error are in place when
        // the dialog is handed back.
        QCoro::waitFor(d->readFile(path));
        return d;
    }

    // Declared before the harness and therefore destroyed after it.
    SignedInSandbox m_env;
    StudentsHarness m_h;
    QTemporaryDir m_dir;
};

void BulkActionsTest::previewMarksUnmatchedClassesAndRefuses()
{
    // Index 8 needs a school of at least nine arms. Past the end QJsonArray gives an undefined
    // value, which would turn into an empty object here.
    const QJsonArray arms = m_h.screen->arms();
    const QJsonObject a = arms.at(1).toObject();
    const QJsonObject b = arms.at(8).toObject();
    // Rows one and three name real arms carelessly, and the middle one names no arm. The checks
    // below tell the two cases apart by row.
    BulkAdmissionDialog *d = openBulk({sheetRow(u"Ada"_s, u"Obi"_s, u"BU/"_s + serial(), sloppyLabel(a)),
                                       sheetRow(u"Musa"_s, u"Bello"_s, u"BU/"_s + serial(), u"JSS 9"_s),
                                       sheetRow(u"Tolu"_s, u"Ade"_s, u"BU/"_s + serial(), sloppyLabel(b))});
    QVERIFY(d);
    QCOMPARE(d->title(), u"Bulk Student Admissions"_s);
    QCOMPARE(d->rows().size(), 3);
    QAbstractItemModel *preview = d->preview()->model();
    QCOMPARE(preview->headerData(0, Qt::Horizontal).toString(), u"Name"_s);
    QCOMPARE(preview->headerData(1, Qt::Horizontal).toString(), u"Reg No"_s);
    QCOMPARE(preview->headerData(2, Qt::Horizontal).toString(), u"Class"_s);
    QCOMPARE(preview->index(0, 0).data().toString(), u"Ada Obi"_s);
    // A matched row shows the arm's proper label in place of the typed text, while an unmatched
    // one keeps what was typed so the user can find it in the sheet.
    QCOMPARE(preview->index(0, 2).data().toString(), studentfields::armLabel(a));
    QCOMPARE(preview->index(1, 2).data().toString(), u"JSS 9"_s);
    // Only the unmatched class is drawn in the style sheet's red.
    QCOMPARE(preview->index(1, 2).data(Qt::ForegroundRole).value<QBrush>().color(), d->preview()->unmatchedColor());
    // No colour of its own means the view paints the cell in its usual one.
    QVERIFY(!preview->index(0, 2).data(Qt::ForegroundRole).isValid());
    QCOMPARE(d->importButton()->text(), u"Import 3 Students"_s);
    QVERIFY(d->importButton()->isVisible());

    // One unmatched row out of three holds back the whole import. The button still counts all
    // three, and the refusal comes only on the click.
    d->importButton()->click();
    QCOMPARE(d->errorMessage(),
             u"1 row(s) have a class that doesn't match any class in the school (e.g. \"JSS 9\")."_s);
    // Lets any request still under way reach the log; without this an empty log could just mean it
    // was read too early.
    m_env.settle();
    QVERIFY(m_env.requests("POST", "/student/bulk-create").isEmpty());
    QVERIFY(d->isOpen());

    d->clearButton()->click();
    QVERIFY(d->rows().isEmpty());
    QVERIFY(d->errorMessage().isEmpty()); // the refusal went with the rows
    QVERIFY(!d->importButton()->isVisible());
    QVERIFY(d->browseButton()->isVisible());
}

void BulkActionsTest::incompleteRowsAreRefusedNamingTheFirst()
{
    const QJsonObject arm = m_h.screen->arms().at(2).toObject();
    OrderedRecord noCity = sheetRow(u"Chidi"_s, u"Eze"_s, u"BU/"_s + serial(), studentfields::armLabel(arm));
    // The pair is taken out altogether, so this row has no City at all rather than an empty one.
    noCity.removeIf([](const auto &p) { return p.first == u"City"_s; });
    // This row also has a class that matches nothing. The message below speaks only of missing
    // fields, so that check comes before the one on classes.
    OrderedRecord noGuardian = sheetRow(u"Bisi"_s, u"Lawal"_s, u"BU/"_s + serial(), u"JSS 9"_s);
    noGuardian.removeIf([](const auto &p) { return p.first == u"Guardian Name"_s; });
    BulkAdmissionDialog *d =
        openBulk({sheetRow(u"Ada"_s, u"Obi"_s, u"BU/"_s + serial(), studentfields::armLabel(arm)), noCity, noGuardian});
    QVERIFY(d);
    d->submit();
    // Two of the three rows are incomplete, and the example is the first of them in sheet order,
    // Chidi Eze.
    QCOMPARE(d->errorMessage(), u"2 row(s) are missing Address, City, State or Guardian Name (e.g. Chidi Eze)."_s);
    m_env.settle();
    QVERIFY(m_env.requests("POST", "/student/bulk-create").isEmpty());
}

void BulkActionsTest::sheetWithoutRegistrationNumbersDoesNothing()
{
    const QJsonObject arm = m_h.screen->arms().at(2).toObject();
    QList<OrderedRecord> rows;
    for (int i = 0; i < 3; ++i) {
        OrderedRecord r = sheetRow(u"Name%1"_s.arg(i), u"Surname"_s, QString(), studentfields::armLabel(arm));
        // Every other column stays filled, so the missing registration number is the only thing
        // that can keep these rows back.
        r.removeIf([](const auto &p) { return p.first == u"Registration Number"_s; });
        rows.append(r);
    }
    BulkAdmissionDialog *d = openBulk(rows);
    QVERIFY(d);
    // The button counts the rows read, not those that can be sent: it says 3 although none of them
    // will go.
    QCOMPARE(d->importButton()->text(), u"Import 3 Students"_s);
    // With no row left to send, submitting ends quietly: no message, no request, nothing queued,
    // and the dialog stays open.
    d->submit();
    m_env.settle();
    QVERIFY(d->errorMessage().isEmpty());
    QVERIFY(d->isOpen());
    QVERIFY(m_env.requests("POST", "/student/bulk-create").isEmpty());
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
}

void BulkActionsTest::importSendsTheRowsAndHandsOutCredentials()
{
    StudentsScreen *s = m_h.screen;
    // Taken before the import, to compare with the list once it has been loaded again.
    const qsizetype before = s->students().size();
    const QJsonObject a = s->arms().at(3).toObject();
    const QJsonObject b = s->arms().at(10).toObject();
    OrderedRecord withEmail = sheetRow(u"Kemi"_s, u"Ojo"_s, u"BU/"_s + serial(), sloppyLabel(b));
    withEmail.append({u"Student Email"_s, u"kemi.ojo@example.com"_s});
    withEmail.append({u"Guardian Email"_s, u"mrs.ojo@example.com"_s});
    const QList<OrderedRecord> sheet{sheetRow(u"Ada"_s, u"Obi"_s, u"BU/"_s + serial(), sloppyLabel(a)),
                                     withEmail,
                                     // Dropped before sending: no last name.
                                     {{u"First Name"_s, u"Lone"_s}, {u"Registration Number"_s, u"BU/"_s + serial()}}};
    BulkAdmissionDialog *d = openBulk(sheet);
    QVERIFY(d);
    // Worked out before the click, because a successful import empties the dialog's rows. Two of
    // the three rows remain.
    const QList<StudentImportRow> kept = studentimport::keptRows(d->rows());
    QCOMPARE(kept.size(), 2);
    d->importButton()->click();
    QVERIFY(waitUntil([&] { return !d->isOpen(); }));

    const QJsonArray posts = m_env.requests("POST", "/student/bulk-create");
    QCOMPARE(posts.size(), 1);
    const QJsonArray sent = posts.first().toObject().value("body").toArray();
    // The body must equal the payload built from the kept rows, in the same order. The checks
    // after it pin single fields, so a mistake inside payload() itself would still show.
    QCOMPARE(sent, studentimport::payload(kept));
    // The code and section come from the matched arm, although the sheet held only a carelessly
    // typed label.
    QCOMPARE(sent.at(0).toObject().value("classCode").toString(), a.value("code").toString());
    QCOMPARE(sent.at(0).toObject().value("sectionName").toString(),
             a.value("section").toObject().value("name").toString());
    QVERIFY(!sent.at(0).toObject().contains("classLabel"));
    QCOMPARE(sent.at(1).toObject().value("email").toString(), u"kemi.ojo@example.com"_s);
    // The sheet says "Female"; the service is sent lower case.
    QCOMPARE(sent.at(1).toObject().value("gender").toString(), u"female"_s);

    QCOMPARE(s->notice(), u"2 students admitted."_s);
    CredentialsDialog *c = s->credentialsDialog();
    QVERIFY(c->isOpen());
    QCOMPARE(c->credentials().size(), 2);
    // The registration number serves as the student's login.
    QCOMPARE(c->credentials().at(1).login, sent.at(1).toObject().value("registrationNumber").toString());
    QVERIFY(d->rows().isEmpty());
    // The dialog can close before the student list has been loaded again, so the new total is
    // waited for.
    QVERIFY(waitUntil([&] { return s->students().size() == before + 2; }));
    // Asks the service itself, so the student is known to be stored once and not merely shown on
    // the screen.
    QCOMPARE(
        serviceStudentsWhere(m_env, "registrationNumber", sent.at(1).toObject().value("registrationNumber").toString())
            .size(),
        1);
}

void BulkActionsTest::serviceErrorsAreListed()
{
    const QJsonObject arm = m_h.screen->arms().at(4).toObject();
    // The service refuses the whole file when a registration number appears twice.
    const QString twice = u"BU/"_s + serial();
    BulkAdmissionDialog *d = openBulk({sheetRow(u"Ada"_s, u"Obi"_s, twice, studentfields::armLabel(arm)),
                                       sheetRow(u"Ola"_s, u"Obi"_s, twice, studentfields::armLabel(arm))});
    QVERIFY(d);
    d->submit();
    // The answer comes later, and the message appearing is the sign that it has been dealt with.
    QVERIFY(waitUntil([&] { return !d->errorMessage().isEmpty(); }));
    QVERIFY(d->isOpen());
    QCOMPARE(d->serviceErrors().size(), 1);
    QVERIFY2(d->serviceErrors().first().contains(twice), qPrintable(d->serviceErrors().first()));
    // Found by object name, so renaming the label in the dialog means renaming it here too.
    const QLabel *list = d->findChild<QLabel *>(u"bulkAdmissionServiceErrors"_s);
    QVERIFY(list->isVisible());
    QVERIFY(list->text().contains(d->serviceErrors().first()));
    QCOMPARE(d->rows().size(), 2); // nothing dropped, so the sheet can be fixed and sent again

    // Without a message the dialog's own sentence stands, with the list under it.
    QVERIFY(
        m_env.sandbox.failNext("/student/bulk-create", 1, 422, {{"errors", QJsonArray{"Row 1: bad", "Row 2: worse"}}}));
    // The rows are still in the dialog, so the same sheet can be submitted again without reading
    // it anew.
    d->submit();
    // Waits for this exact sentence. A wait for any message could end at once on the one left from
    // the first refusal.
    QVERIFY(waitUntil([&] { return d->errorMessage() == u"Bulk admission failed."_s; }));
    QCOMPARE(d->serviceErrors(), (QStringList{u"Row 1: bad"_s, u"Row 2: worse"_s}));
    // A refusal by the service is final and is not queued; only a write made while offline is
    // kept.
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
}

void BulkActionsTest::importOfflineIsKept()
{
    const QJsonObject arm = m_h.screen->arms().at(5).toObject();
    BulkAdmissionDialog *d =
        openBulk({sheetRow(u"Ada"_s, u"Okon"_s, u"BU/"_s + serial(), studentfields::armLabel(arm))});
    QVERIFY(d);
    // The service goes down only after the sheet has been read, so it is the sending that meets
    // the outage.
    QVERIFY(m_env.sandbox.down());
    d->submit();
    QVERIFY(waitUntil([&] { return !d->isOpen(); }));
    QCOMPARE(m_h.screen->notice(), u"Import saved on this computer. It will run when you are back online."_s);
    // The service hasn't created the accounts yet, so there are no logins to hand out.
    QVERIFY(!m_h.screen->credentialsDialog()->isOpen());
    const QList<QueuedMutation> &queue = m_env.data->mutationQueue()->mutations();
    QCOMPARE(queue.size(), 1);
    QCOMPARE(queue.first().descriptor.operation, u"CREATE"_s);
    QCOMPARE(queue.first().descriptor.path, u"/student/bulk-create"_s);
    // The rows are queued as a bare array, the same form the online request has.
    QVERIFY(queue.first().descriptor.payload->isArray());

    QVERIFY(m_env.sandbox.up());
    // Sends what was kept and waits for the run to end. The queue being empty afterwards shows
    // that the stored import was taken off it.
    QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
}

void BulkActionsTest::unreadableFileSaysSo()
{
    m_h.screen->openBulkUpload();
    BulkAdmissionDialog *d = m_h.screen->bulkDialog();
    // The name says workbook but the content is plain comma-separated text, so the reader has to
    // fail on the content. openBulk() won't do here, since it writes a proper workbook.
    const QString path = m_dir.filePath(u"not-a-workbook.xlsx"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("First Name,Last Name\nAda,Obi\n");
    f.close();
    QCoro::waitFor(d->readFile(path));
    QCOMPARE(d->errorMessage(), u"Failed to parse Excel file."_s);
    QVERIFY(d->rows().isEmpty());
    QVERIFY(d->isOpen());
    // Opening again starts clean.
    d->close();
    // The same dialog object is used again, so the old error would still be there if opening
    // didn't clear it.
    m_h.screen->openBulkUpload();
    QVERIFY(d->errorMessage().isEmpty());
}

void BulkActionsTest::progressWhileReadingAndSending()
{
    const QJsonArray arms = m_h.screen->arms();
    QList<OrderedRecord> rows;
    // 2,000 rows make the read long enough for a 5 ms timer to fire during it. The remainder deals
    // the rows out over the arms in turn, so each arm's label gets matched.
    for (int i = 0; i < 2000; ++i)
        rows.append(sheetRow(u"Pupil%1"_s.arg(i), u"Large"_s, u"BIG/%1/%2"_s.arg(serial()).arg(i),
                             sloppyLabel(arms.at(i % arms.size()).toObject())));
    const QString path = writeSheet(rows);
    QVERIFY(!path.isEmpty());

    // Opened by hand because openBulk() returns only after the read has ended, and this test looks
    // at the dialog during it.
    m_h.screen->openBulkUpload();
    BulkAdmissionDialog *d = m_h.screen->bulkDialog();
    QProgressBar *bar = d->findChild<QProgressBar *>(u"bulkAdmissionProgress"_s);
    // The window keeps turning while the sheet is read: a short timer fires during the read.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    QList<int> seen;
    connect(bar, &QProgressBar::valueChanged, [&](int v) { seen << v; });
    // Set up before the read starts so that the signal can't be missed.
    QSignalSpy finished(d, &BulkAdmissionDialog::readFinished);
    // Not waited for: the coroutine runs to its first pause and returns here, so the next lines
    // see the read in progress.
    d->readFile(path);
    QVERIFY(d->isReading());
    QVERIFY(bar->isVisible());
    // The later count must exceed this one, so only ticks that came while the read was running are
    // proof.
    const int ticksAtStart = ticks;
    QVERIFY(finished.wait(30000));
    ticker.stop();
    QVERIFY(ticks > ticksAtStart);
    QVERIFY(!seen.isEmpty());
    QVERIFY(!bar->isVisible());
    QCOMPARE(d->rows().size(), 2000);
    QCOMPARE(d->importButton()->text(), u"Import 2000 Students"_s);
    // A section name is filled in from the matched arm, so its presence in every row shows that
    // all 2,000 labels were matched.
    for (const StudentImportRow &r : d->rows())
        QVERIFY(r.sectionName.has_value());

    // While the import is sent the bar runs and the buttons wait. (Only the first rows are sent, so the
    // school stays the size the other tests expect.)
    d->setRows(d->rows().mid(0, 3));
    // Holds the answer back for half a second, which keeps the busy state in place while it is
    // checked.
    QVERIFY(m_env.sandbox.setDelay(500, "/student/bulk-create"));
    d->submit();
    QVERIFY(d->isBusy());
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 0); // runs until the service answers
    QVERIFY(!d->importButton()->isEnabled());
    // The dialog can't be closed either until the service has answered.
    QVERIFY(!d->closingEnabled());
    QVERIFY(waitUntil([&] { return !d->isOpen(); }));
    // Put back at once, so later imports aren't slowed down.
    QVERIFY(m_env.sandbox.setDelay(0, "/student/bulk-create"));
    QCOMPARE(m_h.screen->notice(), u"3 students admitted."_s);
}

void BulkActionsTest::graduationTicksAndConfirms()
{
    StudentsScreen *s = m_h.screen;
    // Three active students are enough to untick one and still have two to graduate.
    const QJsonObject arm = armWithActiveStudents(s->arms(), s->students(), 3);
    QVERIFY(!arm.isEmpty());
    const QString armId = arm.value("_id").toString();
    QStringList active;
    // Collected in the order of the screen's own list, because the ticked ids and the request body
    // are compared in order below.
    for (const QJsonValue &v : s->students()) {
        const QJsonObject st = v.toObject();
        if (studentfields::classId(st) == armId && st.value("status").toString() == u"active"_s)
            active << st.value("_id").toString();
    }

    s->headerButton(u"Graduate"_s)->click();
    GraduationDialog *d = s->graduationDialog();
    QVERIFY(d->isOpen());
    QCOMPARE(d->title(), u"Graduate students"_s);
    QCOMPARE(d->graduateButton()->text(), u"Graduate 0"_s);
    QVERIFY(!d->graduateButton()->isEnabled());
    d->chooseClass(armId);
    QCOMPARE(d->list()->count(), active.size());
    // Choosing a class ticks every active student, so the user unticks those who stay.
    QCOMPARE(d->tickedIds(), active);
    d->setTicked(active.first(), false);
    QCOMPARE(d->graduateButton()->text(), u"Graduate %1"_s.arg(active.size() - 1));

    // Declining the question sends nothing.
    m_h.answer = false;
    d->graduateButton()->click();
    QCOMPARE(m_h.questions.last(),
             u"Mark %1 student(s) as graduated? They will leave the active roll."_s.arg(active.size() - 1));
    m_env.settle();
    QVERIFY(m_env.requests("POST", "/student/graduate").isEmpty());
    QVERIFY(d->isOpen());

    m_h.answer = true;
    // Clicked again without choosing anything anew: the declined question left the class and the
    // ticks as they were.
    d->graduateButton()->click();
    QVERIFY(waitUntil([&] { return !d->isOpen(); }));
    const QJsonArray posts = m_env.requests("POST", "/student/graduate");
    QCOMPARE(posts.size(), 1);
    // mid(1) is everyone but the first, who was unticked. With ids A, B and C the body holds B and
    // C.
    QCOMPARE(lastBody(posts), (QJsonObject{{"studentIds", QJsonArray::fromStringList(active.mid(1))}}));
    QCOMPARE(s->notice(), u"%1 student(s) graduated."_s.arg(active.size() - 1));
    QCOMPARE(serviceStudentsWhere(m_env, "_id", active.at(1)).first().value("status").toString(), u"graduated"_s);
    QCOMPARE(serviceStudentsWhere(m_env, "_id", active.first()).first().value("status").toString(), u"active"_s);

    // Opening again clears the class; the arm now lists only the one left behind.
    QVERIFY(waitUntil([&] { return !m_env.requests("GET", "/student").isEmpty(); }));
    m_env.settle();
    s->openGraduation();
    QVERIFY(d->list()->count() == 0 && d->graduateButton()->text() == u"Graduate 0"_s);
    d->chooseClass(armId);
    QCOMPARE(d->tickedIds(), QStringList{active.first()});
    d->setTicked(active.first(), false);
    // Any arm but the one under test will do: the second when that one is first, otherwise the
    // first.
    const QString other = s->arms()
                              .at(s->arms().first().toObject().value("_id").toString() == armId ? 1 : 0)
                              .toObject()
                              .value("_id")
                              .toString();
    d->chooseClass(other);
    d->chooseClass(armId); // changing the class clears the unticked list
    QCOMPARE(d->tickedIds(), QStringList{active.first()});
}

void BulkActionsTest::graduationOfflineAndRefused()
{
    StudentsScreen *s = m_h.screen;
    // Skip 1 takes the second arm that has at least two active students.
    const QJsonObject arm = armWithActiveStudents(s->arms(), s->students(), 2, 1);
    QVERIFY(!arm.isEmpty());
    s->openGraduation();
    GraduationDialog *d = s->graduationDialog();
    d->chooseClass(arm.value("_id").toString());
    // Read while everyone is ticked, to compare with the number of ids in the queue later.
    const int n = int(d->tickedIds().size());

    // One failure whose body holds no message, so the alert falls back on the screen's own
    // sentence. The dialog stays open with its ticks, and the next submit sends the same students.
    QVERIFY(m_env.sandbox.failNext("/student/graduate", 1, 500, {{"detail", "x"}}));
    d->submit();
    QVERIFY(waitUntil([&] { return !m_h.alerts.isEmpty(); }));
    QCOMPARE(m_h.alerts.last(), u"Could not graduate students."_s);
    QVERIFY(d->isOpen());

    QVERIFY(m_env.sandbox.down());
    d->submit();
    QVERIFY(waitUntil([&] { return !d->isOpen(); }));
    QCOMPARE(s->notice(), u"Graduation saved on this computer; it will sync when online."_s);
    QCOMPARE(m_env.data->mutationQueue()->mutations().size(), 1);
    // Graduation changes existing students, so it is queued as UPDATE where the import is queued
    // as CREATE.
    QCOMPARE(m_env.data->mutationQueue()->mutations().first().descriptor.operation, u"UPDATE"_s);
    QCOMPARE(m_env.data->mutationQueue()
                 ->mutations()
                 .first()
                 .descriptor.payload->toObject()
                 .value("studentIds")
                 .toArray()
                 .size(),
             n);
    QVERIFY(m_env.sandbox.up());
    QCoro::waitFor(m_env.data->mutationQueue()->processQueue());
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
}

void BulkActionsTest::promotionWithExclusions()
{
    StudentsScreen *s = m_h.screen;
    // An arm with an inactive student among its active ones: the list shows everybody, the button
    // counts only those who will move.
    QJsonObject from;
    QStringList inArm, activeInArm;
    for (const QJsonValue &a : s->arms()) {
        QStringList all, active;
        for (const QJsonValue &v : s->students()) {
            if (studentfields::classId(v.toObject()) != a.toObject().value("_id").toString())
                continue;
            all << v.toObject().value("_id").toString();
            if (v.toObject().value("status").toString() == u"active"_s)
                active << v.toObject().value("_id").toString();
        }
        // Three active students allow one to be kept back, one to be deactivated and one to move.
        // The second condition asks for at least one student who isn't active.
        if (active.size() >= 3 && all.size() > active.size()) {
            from = a.toObject();
            inArm = all;
            activeInArm = active;
            break;
        }
    }
    QVERIFY(!from.isEmpty());
    // The checks need this to be another arm than the source, since the service refuses a move
    // within one arm.
    const QJsonObject to = s->arms().last().toObject();
    const QString fromId = from.value("_id").toString();
    const QString toLabel = studentfields::armLabel(to);

    s->headerButton(u"Promote / Demote"_s)->click();
    PromotionDialog *d = s->promotionDialog();
    QVERIFY(d->isOpen());
    QCOMPARE(d->title(), u"Academic Promotion & Class Transfer"_s);
    QCOMPARE(d->sourceChoices().size(), s->arms().size());
    // The choices stand in the same order as the arms, so the arm's position finds its text. The
    // number in brackets counts everybody, active or not.
    const int fromIndex =
        int(std::find_if(s->arms().begin(), s->arms().end(),
                         [&](const QJsonValue &a) { return a.toObject().value("_id") == from.value("_id"); }) -
            s->arms().begin());
    QCOMPARE(d->sourceChoices().at(fromIndex), u"%1 (%2)"_s.arg(studentfields::armLabel(from)).arg(inArm.size()));
    // The active session is chosen, not the first listed.
    QString activeSession;
    for (const QJsonValue &v : s->sessions()) {
        if (v.toObject().value("status").toString() == u"active"_s && activeSession.isEmpty())
            activeSession = v.toObject().value("_id").toString();
    }
    QVERIFY(!activeSession.isEmpty());
    // Makes the next check mean something: if the active session came first in the list, simply
    // taking the first would pass as well.
    QVERIFY(activeSession != s->sessions().first().toObject().value("_id").toString());
    QCOMPARE(d->sessionId(), activeSession);
    QVERIFY(!d->promoteButton()->isEnabled());

    d->chooseClasses(fromId, to.value("_id").toString());
    // Heading and list count everybody, the button only the active ones. With three active and one
    // inactive student they say 4 and 3.
    QCOMPARE(d->listHeading()->text(), u"Exclude from promotion (%1 students in class)"_s.arg(inArm.size()));
    QCOMPARE(d->list()->count(), inArm.size());
    QCOMPARE(d->promoteButton()->text(), u"Promote (%1) Students"_s.arg(activeInArm.size()));
    QVERIFY(d->promoteButton()->isEnabled());
    // Inactive students can be excluded too, so the excluded list sent below holds the whole arm
    // while the ids to move are empty.
    for (const QString &id : inArm)
        d->setExcluded(id, true);
    QCOMPARE(d->promoteButton()->text(), u"Promote (0) Students"_s);

    // The button still works at zero, and the request is sent with nobody to move.
    d->promoteButton()->click();
    QVERIFY(waitUntil([&] { return !d->isOpen(); }));
    QVERIFY(m_h.questions.isEmpty()); // no confirmation
    const QJsonArray posts = m_env.requests("POST", "/student/promote");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(lastBody(posts), (QJsonObject{{"sessionId", d->sessionId()},
                                           {"fromClassId", fromId},
                                           {"toClassId", to.value("_id").toString()},
                                           {"excludedStudents", QJsonArray::fromStringList(inArm)},
                                           {"studentIds", QJsonArray()}}));
    QCOMPARE(s->notice(), u"0 student(s) moved to %1."_s.arg(toLabel));
    // Everyone was excluded, so nobody moved.
    QCOMPARE(
        serviceStudentsWhere(m_env, "_id", inArm.first()).first().value("class").toObject().value("_id").toString(),
        fromId);

    // Now move them, keeping one back; meanwhile another office deactivates one of them.
    s->openPromotion();
    d->chooseClasses(fromId, to.value("_id").toString());
    QVERIFY(d->excludedIds().isEmpty()); // opening cleared the exclusions
    d->setExcluded(activeInArm.first(), true);
    const int sent = int(activeInArm.size()) - 1;
    QCOMPARE(d->promoteButton()->text(), u"Promote (%1) Students"_s.arg(sent));
    // The first active student is the one held back, so the second is among those sent.
    const QString leftBehind = activeInArm.at(1);
    // Goes straight to the service, past the screen. The screen still takes the student for active
    // and sends the id, and the service has to leave it out.
    QCOMPARE(
        m_env.sandbox
            .call("PATCH", u"/student/deactivate/%1?status=inactive"_s.arg(leftBehind), QJsonObject(), m_env.token())
            .status,
        200);
    // Read for the first name, which the notice must mention.
    const QJsonObject leftRecord = serviceStudentsWhere(m_env, "_id", leftBehind).first();
    d->promoteButton()->click();
    QVERIFY(waitUntil([&] { return !d->isOpen(); }));
    // The deactivated student is still counted among the ids sent. By now the log holds two
    // promotions, and the last one is read.
    QCOMPARE(lastBody(m_env.requests("POST", "/student/promote")).value("studentIds").toArray().size(), sent);
    int moved = 0;
    for (const QString &id : activeInArm) {
        const QJsonObject st = serviceStudentsWhere(m_env, "_id", id).first();
        moved += st.value("class").toObject().value("_id").toString() == to.value("_id").toString();
    }
    // With three active students two ids are sent and one student moves.
    QCOMPARE(moved, sent - 1);
    QVERIFY2(s->notice().startsWith(u"%1 student(s) moved to %2. Not moved: "_s.arg(sent - 1).arg(toLabel)),
             qPrintable(s->notice()));
    QVERIFY2(s->notice().contains(u"(is inactive)"_s), qPrintable(s->notice()));
    QVERIFY2(s->notice().contains(leftRecord.value("firstName").toString()), qPrintable(s->notice()));
    // The excluded student must still be in the old arm, which the count of those moved wouldn't
    // tell.
    QCOMPARE(serviceStudentsWhere(m_env, "_id", activeInArm.first())
                 .first()
                 .value("class")
                 .toObject()
                 .value("_id")
                 .toString(),
             fromId);
}

void BulkActionsTest::promotionRefusals()
{
    StudentsScreen *s = m_h.screen;
    s->openPromotion();
    PromotionDialog *d = s->promotionDialog();
    // Refused before anything is sent, so the alert is there as soon as submit() returns.
    d->submit(); // nothing chosen
    QCOMPARE(m_h.alerts, QStringList{u"Select both a current and target class."_s});

    const QString a = s->arms().at(0).toObject().value("_id").toString();
    d->chooseClasses(a, a); // the service refuses the same arm twice
    d->submit();
    // The alerts add up during the test, so each wait is for the next total. Waiting for any alert
    // would pass on an earlier one.
    QVERIFY(waitUntil([&] { return m_h.alerts.size() == 2; }));
    // The service's own message is shown when it sends one. The failure forced next has none, and
    // the general sentence takes its place.
    QCOMPARE(m_h.alerts.last(), u"The target class must differ from the current class"_s);
    QVERIFY(d->isOpen());
    QVERIFY(m_env.sandbox.failNext("/student/promote", 1, 500, {{"detail", "x"}}));
    d->submit();
    QVERIFY(waitUntil([&] { return m_h.alerts.size() == 3; }));
    QCOMPARE(m_h.alerts.last(), u"Promotion failed."_s);
    // Neither refusals nor server errors end up in the queue, so no failed promotion runs later by
    // itself.
    QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
}

QTEST_MAIN(BulkActionsTest)
#include "BulkActionsTest.moc"
