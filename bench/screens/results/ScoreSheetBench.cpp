// Figures of the score sheet, medians of repeated runs, each printed with its ratio to the goal where
// there is one; asserts nothing.
//  1. A 60-student sheet: from the service's answer to the sheet drawn on a window (cards view).
//  2. One mark typed into the table: totals, grade, statistics and the repaint (goal: one frame, 16 ms).
//  3. Twenty 60-row sheet saves while the service is down: the cost of each queued run, then the
//     replay of all twenty against the sandbox.
#include "screens/results/ScoreSheetModel.h"
#include "screens/results/ScoreSheetView.h"
#include "screens/results/ScoreTableView.h"

#include "SandboxProcess.h"
#include "assets.h"
#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Works on a copy, so the caller's samples keep their order. An even count gives the upper middle
// value: for 30 samples, the 16th smallest. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void report(const char *what, const QList<double> &ms, double goalMs = 0)
{
    const double m = median(ms);
    if (goalMs > 0)
        std::printf("%-58s median %8.2f ms  (goal %.0f ms, ratio %.2f)  n=%lld\n", what, m, goalMs, m / goalMs,
                    qlonglong(ms.size()));
    else
        std::printf("%-58s median %8.2f ms  n=%lld\n", what, m, qlonglong(ms.size()));
    // Output to a pipe or file is held back in a buffer. Flushing lets each finished figure out
    // even if a later stage hangs or is stopped.
    std::fflush(stdout);
}

// Builds the answer as two separate lists, students and their marks, which belong together through
// the student's id.
ApiResult sheetAnswer(int students)
{
    QJsonArray list, scores;
    for (int i = 0; i < students; ++i) {
        const QString id = u"stu%1"_s.arg(i);
        list.append(QJsonObject{{u"_id"_s, id},
                                {u"firstName"_s, u"Chinedu"_s},
                                {u"middleName"_s, u"Kelechi"_s},
                                {u"lastName"_s, u"Okafor %1"_s.arg(i)},
                                {u"registrationNumber"_s, u"SHA/2025/%1"_s.arg(i, 4, 10, QLatin1Char('0'))}});
        // The factors differ so that the marks vary from column to column, within 0 to 19 for the
        // three tests and 0 to 59 for the exam. Student 7 gets 7, 49 % 20 = 9, 21 % 20 = 1 and 77
        // % 60 = 17.
        scores.append(QJsonObject{{u"studentId"_s, QJsonObject{{u"_id"_s, id}}},
                                  {u"firstCA"_s, i % 20},
                                  {u"secondCA"_s, (i * 7) % 20},
                                  {u"thirdCA"_s, (i * 3) % 20},
                                  {u"exam"_s, (i * 11) % 60}});
    }
    ApiResponse r;
    r.status = 200;
    r.data = QJsonObject{
        {u"data"_s, QJsonObject{{u"students"_s, list},
                                {u"assignments"_s, scores},
                                {u"subjectClass"_s, QJsonObject{{u"subject"_s, QJsonObject{{u"subjectName"_s, u"Mathematics"_s}}},
                                                                {u"class"_s, QJsonObject{{u"code"_s, u"JSS1"_s},
                                                                                         {u"subclass"_s, u"A"_s}}}}}}}};
    return r;
}

// Runs a task to its end from plain code: the callback stores the value and leaves the local event
// loop, which keeps network answers and timers going meanwhile.
template <typename T> T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    QObject context;
    QCoro::connect(std::move(task), &context, [&](T value) {
        result.emplace(std::move(value));
        loop.quit();
    });
    // The task may have finished already while it was being connected. Its quit() then came before
    // the loop ran and had no effect, so entering the loop now would wait for ever.
    if (!result)
        loop.exec();
    return std::move(*result);
}

void benchShowAndEdit()
{
    QWidget window;
    window.resize(1280, 840);
    ScreenContext context; // no service: the answer is handed over directly
    auto *view = new ScoreSheetView(context, &window);
    view->resize(window.size());
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    const ApiResult answer = sheetAnswer(60);

    QList<double> shown;
    for (int i = 0; i < 30; ++i) {
        view->load(u"bench"_s); // no api: nothing is sent; the load only resets the sheet
        // Handles what the reset posted before the clock starts, so that it isn't counted as part
        // of showing the answer.
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        view->applyAnswer(answer);
        // Paints the whole window at once, within the timing, instead of leaving it to the event
        // loop.
        window.repaint();
        shown.append(t.nsecsElapsed() / 1e6);
    }
    report("60-student sheet: answer to drawn cards", shown);

    view->setView(ScoreSheetView::View::Table);
    window.repaint();
    QList<double> edits;
    // The model is asked for the exam's column as the view counts it, instead of a fixed number
    // being used here.
    const int column = view->model()->viewColumnOf(ScoreSheetModel::Exam);
    ScoreTableView *table = view->table();
    for (int i = 0; i < 60; ++i) {
        // Goes round the first 12 rows five times, so the page must show at least 12 rows.
        const QModelIndex at = view->model()->index(i % 12, column);
        table->setCurrentIndex(at); // the table opens the cell's editor as the current cell moves
        QCoreApplication::processEvents();
        // The editor is found through the focus, which is why the events are handled first: it has
        // to be open and focused by now. A null here would leave keyClick() without a target.
        QWidget *editor = QApplication::focusWidget();
        // One keystroke into the cell's editor, then the paint of what it changed.
        QElapsedTimer t;
        t.start();
        // The digits run from 1 to 9 and start over. Row 0 is visited at i = 0, 12, 24, 36 and 48
        // and gets 1, 4, 7, 1 and 4, so its last digit is 4.
        QTest::keyClick(editor, char('1' + i % 9));
        // The paint that the edit asked for is waiting in the event loop; handling it here brings
        // it into the timing.
        QCoreApplication::processEvents();
        edits.append(t.nsecsElapsed() / 1e6);
    }
    report("one mark typed: totals, grade, statistics, repaint", edits, 16);
    // The keystrokes landed: the first row's exam holds the last digit typed into it.
    std::printf("(table rows on page: %d; first row's exam now %.1f, average %s)\n", view->model()->rowCount(),
                view->model()->rows().first().exam.value_or(0), qPrintable(view->averageText()));
}

// Signs in to a sandbox, reads a real sheet while the service is up, then takes it down to queue
// the saves and brings it up again to replay them. Each early return only leaves out these
// figures; the program still ends with 0.
void benchQueuedSaves()
{
    test::SandboxProcess sandbox;
    if (!sandbox.start()) {
        std::printf("queued saves: the sandbox did not start (KORVEX_SANDBOX_BIN?)\n");
        return;
    }
    QTemporaryDir dir;
    // The monitor is created with true and isn't touched again: the outage comes from stopping the
    // sandbox alone. It and the directory are declared before the data layer, so they outlive it.
    ManualNetworkMonitor monitor(true);
    DataLayer::Options options;
    // A temporary directory, so no saves from an earlier run are waiting in the queue.
    options.dataDir = dir.path();
    options.baseUrl = sandbox.apiBaseUrl();
    options.apiTimeoutMs = 5000;
    DataLayer data(nullptr, options, &monitor);
    if (!awaitTask(data.sessionStore()->login(test::SandboxProcess::teacherEmail(), sandbox.options().demoPassword))
             .ok()) {
        std::printf("queued saves: sign-in failed\n");
        return;
    }
    // A sign-in of its own for the direct sandbox.get() calls, which take a token and don't go
    // through the data layer.
    const QString token = sandbox.signIn(test::SandboxProcess::teacherEmail());
    const QString teacherId = data.sessionStore()->state().user->value(u"_id"_s).toString();
    // Takes the first class of the first entry in the answer. first() must not be called on an
    // empty array, so the teacher needs at least one class in the sandbox's data.
    const QJsonObject allocation = sandbox.get(u"/subject-class/get?limit=200&teacher="_s + teacherId, token)
                                       .object()
                                       .value(u"data"_s)
                                       .toArray()
                                       .first()
                                       .toObject()
                                       .value(u"classes"_s)
                                       .toArray()
                                       .first()
                                       .toObject();
    const QString id = allocation.value(u"_id"_s).toString();
    const QJsonObject period = sandbox.get(u"/staff/last-term-session"_s, token).payload().toObject();
    // The sheet's real students, padded to 60 rows by repeating them (the service stores each once).
    const QJsonArray students =
        sandbox.get(u"/result/get-assignment?subjectClass="_s + id, token).payload().toObject().value(u"students"_s).toArray();
    QList<ScoreSheetRow> rows;
    // The check for an empty list also keeps i % students.size() from dividing by zero. With 25
    // students, row 30 would be student 5 again, with an exam mark of 30.
    for (int i = 0; i < 60 && !students.isEmpty(); ++i) {
        const QJsonObject s = students.at(i % students.size()).toObject();
        rows.append({s.value(u"_id"_s).toString(), {}, s.value(u"registrationNumber"_s).toString(), 10, 11, 12,
                     double(i % 60)});
    }
    // Only now, because the sign-in and the reads above need the service.
    sandbox.down();
    QList<double> runs;
    for (int i = 0; i < 20; ++i) {
        // Built anew for each run, since run() is handed the descriptor by move, and before the
        // clock starts, so making the payload isn't counted.
        MutationDescriptor d;
        d.feature = u"results"_s;
        d.operation = u"UPDATE"_s;
        d.method = u"POST"_s;
        d.path = u"/result/add-assignment/"_s + id;
        d.payload =
            QJsonObject{{u"assignments"_s, scoresheet::savePayload(rows, {}, 3, period.value(u"term"_s).toString(),
                                                                   period.value(u"session"_s).toString())}};
        d.entityId = id;
        QElapsedTimer t;
        t.start();
        const RunResult r = awaitTask(data.mutationQueue()->run(std::move(d)));
        runs.append(t.nsecsElapsed() / 1e6);
        // The outcome is read only if the run gave a result. A run that isn't pending is reported,
        // as the replay below would then have fewer than twenty saves to send.
        if (!r || !r.outcome().pending)
            std::printf("queued saves: run %d was not queued\n", i);
    }
    report("queued 60-row save: one run (service down)", runs);
    sandbox.up();
    QElapsedTimer t;
    t.start();
    // Waits here, with events still handled, until the pass over the queue is done, so the time
    // covers all the saves it sends.
    QCoro::waitFor(data.mutationQueue()->processQueue());
    const double replay = t.nsecsElapsed() / 1e6;
    // The time a save is the total divided by a fixed 20, a mean and not a median. The count left
    // should be read with it: 0 means that nothing is still waiting in the queue.
    std::printf("%-58s total %9.2f ms  (%.2f ms a save, %lld left)\n", "replay of 20 queued 60-row saves", replay,
                replay / 20, qlonglong(data.mutationQueue()->mutations().size()));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform when it is constructed. A value
    // set by the user is kept, so the bench can also run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setStyleSheet(assets::styleSheet());
    // This part needs no service, so its figures are printed even where the sandbox can't start.
    benchShowAndEdit();
    benchQueuedSaves();
    return 0;
}
