// What an office waits for when it opens the student directory of a 5,000-student school: from the
// tab's screen being made to its first page painted, online (every page of the list read from the
// local service over loopback HTTP) and offline (the whole list from this computer's copy), and the
// process's memory (PSS) with the directory open. Medians of repeated openings; asserts nothing.
#include "SignedInSandbox.h"

#include "screens/academic-common/StudentFields.h"
#include "screens/students/StudentsScreen.h"

#include "assets.h"
#include "data/DataLayer.h"
#include "data/SessionStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Grows a sandbox school to the wanted size, then opens the same screen again and again through
// openOnce, which returns one Opening for each run. The order in main matters: the online openings
// come first, while the service is up, and the offline ones follow once it is taken down and
// depend on the copy kept from before. Memory is read in between, around one further opening whose
// window is kept alive. The sandbox is shared by all the steps, and each opening gets a window and
// screen of its own.
constexpr int kStudents = 5000;
constexpr int kRuns = 7;

// Takes the list by value, so sorting it leaves the caller's run order alone. Seven runs give the
// element at index 3, the true middle.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Proportional set size of this process in kB (Linux), 0 when unknown.
long pssKb()
{
    QFile f(u"/proc/self/smaps_rollup"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The colon in the prefix keeps out longer names such as "Pss_Anon:". A line "Pss:   81234 kB"
    // loses its first four characters, is trimmed to "81234 kB", and gives 81234.
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLong();
    }
    return 0;
}

QString token(SignedInSandbox &env)
{
    return env.data->sessionStore()->accessToken().value_or(QString());
}

// Asks for a page of one student because just the total beside the list is wanted. A reply without
// a numeric total counts as 0.
int serviceTotal(SignedInSandbox &env)
{
    return env.sandbox.get(u"/student?limit=1"_s, token(env)).json.toObject().value("total").toInt();
}

bool growSchool(SignedInSandbox &env)
{
    const QJsonArray arms = studentfields::flattenClassGroups(env.sandbox.get(u"/class?limit=200"_s, token(env)).json);
    // Runs on across the batches and is not reset with i, so the registration numbers sent do not
    // repeat: the second batch starts at BEN/2026/02000 if the first was full.
    int serial = 0;
    while (serviceTotal(env) < kStudents) {
        // The total is asked for again after each batch, so the loop ends on what the service
        // holds and not on what was sent. A batch is at most 2000 rows: 4500 missing students go
        // as 2000, 2000 and 500.
        const int missing = kStudents - serviceTotal(env);
        QJsonArray rows;
        for (int i = 0; i < std::min(missing, 2000); ++i, ++serial) {
            const QJsonObject arm = arms.at(serial % arms.size()).toObject();
            rows.append(QJsonObject{{"firstName", u"Pupil%1"_s.arg(serial)},
                                    {"lastName", u"Bench"_s},
                                    {"gender", serial % 2 ? "female" : "male"},
                                    {"registrationNumber", u"BEN/2026/%1"_s.arg(serial, 5, 10, QChar(u'0'))},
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
        // Giving up on a reply other than 201 Created also keeps a refused batch from being sent
        // over and over, since the total would not grow.
        if (env.sandbox.call("POST", u"/student/bulk-create"_s, rows, token(env), {}, 120000).status != 201)
            return false;
    }
    return true;
}

struct Opening {
    double ms = -1;
    qsizetype students = 0;
    bool cached = false;
};

// Makes the screen as the workspace does and waits for its first page to be painted.
Opening openOnce(SignedInSandbox &env, std::unique_ptr<QWidget> *keep = nullptr)
{
    auto window = std::make_unique<QWidget>();
    window->resize(1280, 840);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The empty window is shown and its events handled before the clock starts, so the figure
    // holds the cost of the screen and not that of opening a window.
    window->show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    auto *screen = new StudentsScreen(env.context(), window.get());
    layout->addWidget(screen);
    QEventLoop loop;
    QObject::connect(screen, &StudentsScreen::studentsLoaded, &loop, &QEventLoop::quit);
    // Ends the wait after two minutes if the signal does not come; the opening is then still
    // painted and counted. With the loop as its context, a timer left over from a quick opening
    // dies with that loop and cannot quit a later one.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // A screen that finished loading in its constructor has already sent its signal, so waiting
    // for it here would last until the timeout.
    if (screen->isLoading())
        loop.exec();
    window->repaint(); // the first page, painted
    Opening o;
    o.ms = double(clock.nsecsElapsed()) / 1e6;
    o.students = screen->students().size();
    o.cached = screen->showsCachedData();
    // Comes after the clock is read, so the time it takes is not part of the figure.
    env.settle();
    // Without keep, the window and the screen in it are destroyed on return, so the next opening
    // starts anew.
    if (keep)
        *keep = std::move(window);
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setStyleSheet(assets::styleSheet());
    SignedInSandbox env;
    if (!env.start() || !growSchool(env)) {
        std::fprintf(stderr, "could not start the local service with %d students\n", kStudents);
        return 1;
    }
    const int total = serviceTotal(env);
    std::printf("student directory, %d students, %d openings each\n", total, kRuns);

    // Read after the school is grown, so what the seeding itself allocated is in the baseline and
    // not in the growth shown later.
    const long pssBefore = pssKb();
    QList<double> online;
    qsizetype shownOnline = 0;
    for (int i = 0; i < kRuns; ++i) {
        const Opening o = openOnce(env);
        online << o.ms;
        shownOnline = o.students;
    }
    std::unique_ptr<QWidget> open;
    // An extra opening for the memory reading alone; its time is thrown away and does not enter
    // the online median.
    openOnce(env, &open);
    const long pssOpen = pssKb();
    open.reset();
    // Objects released with deleteLater wait for this event, which a plain processEvents outside
    // an event loop can leave in the queue. Sending it by hand keeps them out of the figure taken
    // after closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const long pssClosed = pssKb();

    env.sandbox.down();
    QList<double> offline;
    qsizetype shownOffline = 0;
    bool allCached = true;
    for (int i = 0; i < kRuns; ++i) {
        const Opening o = openOnce(env);
        offline << o.ms;
        shownOffline = o.students;
        // One opening that was not served from the copy turns this false for good, and the printed
        // line then says so.
        allCached = allCached && o.cached;
    }
    env.sandbox.up();

    std::printf("  online, every page read:  median %.1f ms to the first page (min %.1f, max %.1f), %lld students\n",
                median(online), *std::min_element(online.begin(), online.end()),
                *std::max_element(online.begin(), online.end()), qlonglong(shownOnline));
    std::printf("  offline, from the copy:   median %.1f ms to the first page (min %.1f, max %.1f), %lld students%s\n",
                median(offline), *std::min_element(offline.begin(), offline.end()),
                *std::max_element(offline.begin(), offline.end()), qlonglong(shownOffline),
                allCached ? "" : " (not all from the copy!)");
    std::printf("  memory (PSS): %ld kB before the first opening, %ld kB with the directory open, %ld kB after "
                "closing it (the offline copy of the list stays in memory)\n",
                pssBefore, pssOpen, pssClosed);
    return 0;
}
