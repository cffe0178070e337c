// A keystroke in the student directory's search, through the real StudentsScreen shown in a real window
// (run it on an X server: QT_QPA_PLATFORM=xcb): each key goes to the search field as a key event, the
// screen filters, rebuilds its pagination and rows, and the window is painted before the clock stops.
// Medians per key at every page size of a 500-student directory, for keys that mostly keep the matches
// ("Pupil" and back) and for keys that change them every time; asserts nothing.
//   bench/run-user-figures (which gives it the X display of scripts/with-test-session)
#include "SignedInSandbox.h"

#include "screens/academic-common/StudentFields.h"
#include "screens/students/StudentTableModel.h"
#include "screens/students/StudentsScreen.h"

#include "assets.h"
#include "data/DataLayer.h"
#include "data/SessionStore.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

int g_students = 500;           // --students=N: a school of N students seeded by the service itself
constexpr int kGrownUpTo = 500; // up to this many, grown through bulk admission of "Pupil<n>" students
constexpr int kRounds = 8;

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString token(SignedInSandbox &env)
{
    return env.data->sessionStore()->accessToken().value_or(QString());
}

int serviceTotal(SignedInSandbox &env)
{
    return env.sandbox.get(u"/student?limit=1"_s, token(env)).json.toObject().value("total").toInt();
}

bool growSchool(SignedInSandbox &env)
{
    const QJsonArray arms = studentfields::flattenClassGroups(env.sandbox.get(u"/class?limit=200"_s, token(env)).json);
    int serial = 0;
    while (serviceTotal(env) < g_students) {
        const int missing = g_students - serviceTotal(env);
        QJsonArray rows;
        for (int i = 0; i < missing; ++i, ++serial) {
            const QJsonObject arm = arms.at(serial % arms.size()).toObject();
            rows.append(QJsonObject{{"firstName", u"Pupil%1"_s.arg(serial)},
                                    {"lastName", u"Bench"_s},
                                    {"gender", serial % 2 ? "female" : "male"},
                                    {"registrationNumber", u"KEY/2026/%1"_s.arg(serial, 5, 10, QChar(u'0'))},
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
        if (env.sandbox.call("POST", u"/student/bulk-create"_s, rows, token(env), {}, 120000).status != 201)
            return false;
    }
    return true;
}

// Private memory (clean and dirty) of this process in kB.
long privateKb()
{
    QFile f(u"/proc/self/smaps_rollup"_s);
    long kb = 0;
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            kb += line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLong();
    }
    return kb;
}

// One key into the focused search field, then everything it set off, then the painted window.
double keyOnce(QWidget *window, QLineEdit *search, Qt::Key key, char text)
{
    QElapsedTimer clock;
    clock.start();
    if (text)
        QTest::keyClick(search, text);
    else
        QTest::keyClick(search, key);
    QCoreApplication::processEvents();
    window->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (const QString &arg : app.arguments()) {
        if (arg.startsWith(u"--students="_s))
            g_students = std::max(1, arg.mid(11).toInt());
    }
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    SignedInSandbox env;
    SandboxProcess::Options service;
    const bool seeded = g_students > kGrownUpTo;
    if (seeded)
        service.extraArgs = QStringList{u"--students"_s, QString::number(g_students)};
    if (!env.start(SandboxProcess::directorEmail(), service) || (!seeded && !growSchool(env))) {
        std::fprintf(stderr, "could not start the local service with %d students\n", g_students);
        return 1;
    }
    // Keys that mostly keep the matches: the grown students are all "Pupil<n>"; the seeded ones have
    // the demo school's names, of which this surname is a common one.
    const QByteArray word = seeded ? QByteArray("okafor") : QByteArray("Pupil");

    QWidget window;
    window.resize(1280, 840);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new StudentsScreen(env.context(), &window);
    layout->addWidget(screen);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    QEventLoop loop;
    QObject::connect(screen, &StudentsScreen::studentsLoaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (screen->isLoading())
        loop.exec();
    env.settle();

    auto *sizes = screen->findChild<QComboBox *>(u"paginationSize"_s);
    QLineEdit *search = screen->searchField();
    std::printf("keystroke through the real student directory on %s, %lld students, %d rounds of \"%s\" and "
                "as many Backspaces per page size\n",
                qPrintable(QGuiApplication::platformName()), qlonglong(screen->model()->loadedCount()), kRounds,
                word.constData());
    std::printf("  %-10s %12s %10s %10s %8s %16s\n", "page size", "median (ms)", "min (ms)", "max (ms)", "/16 ms",
                "narrowing (ms)");
    // Rows drawn at the smallest and the largest page, with no search: what each further row costs.
    // Measured before any typing, so that nothing else the rounds allocate is counted.
    const auto showPage = [&](int size) {
        sizes->setCurrentIndex(sizes->findData(size));
        Q_EMIT sizes->activated(sizes->currentIndex());
        QCoreApplication::processEvents();
        window.repaint();
        QCoreApplication::processEvents();
        return privateKb();
    };
    long privateAt10 = 0;
    long privateAt100 = 0;
    if (sizes && sizes->findData(10) >= 0 && sizes->findData(100) >= 0) {
        showPage(100); // the first time a page this large is drawn fills caches every later one reuses
        privateAt10 = showPage(10);
        privateAt100 = showPage(100);
    }
    double worst = 0; // the slowest median of any page size, either kind of key
    for (int size : {10, 25, 50, 100}) {
        if (!sizes || sizes->findData(size) < 0) {
            std::printf("  %-10d page size not offered\n", size);
            continue;
        }
        showPage(size);
        search->setFocus();
        search->clear();
        QCoreApplication::processEvents();
        window.repaint();
        QList<double> keys;
        for (int round = 0; round < kRounds; ++round) {
            for (char c : word)
                keys.append(keyOnce(&window, search, Qt::Key_unknown, c));
            for (qsizetype i = 0; i < word.size(); ++i)
                keys.append(keyOnce(&window, search, Qt::Key_Backspace, 0));
        }
        // Keys that change the matches every time ("Pupil" then "421": 111, 12, then 1 student, and back),
        // so the rows, the range text and the page buttons all change with each one.
        search->clear();
        QTest::keyClicks(search, QString::fromLatin1(word));
        QCoreApplication::processEvents();
        window.repaint();
        QList<double> narrowing;
        for (int round = 0; round < kRounds; ++round) {
            for (char c : QByteArrayView("421"))
                narrowing.append(keyOnce(&window, search, Qt::Key_unknown, c));
            for (int i = 0; i < 3; ++i)
                narrowing.append(keyOnce(&window, search, Qt::Key_Backspace, 0));
        }
        const double m = median(keys);
        worst = std::max(worst, std::max(m, median(narrowing)));
        std::printf("  %-10d %12.2f %10.2f %10.2f %8.2f %16.2f\n", size, m, *std::min_element(keys.cbegin(), keys.cend()),
                    *std::max_element(keys.cbegin(), keys.cend()), m / 16.0, median(narrowing));
    }
    std::printf("FIGURE keystroke-%d-students-ms %.2f goal<16 (the slowest median of any page size)\n", g_students,
                worst);
    if (privateAt10 > 0 && privateAt100 > 0)
        std::printf("memory per drawn row: %.1f kB (private memory with 100 rows drawn minus with 10, over 90 rows; "
                    "goal < 10 kB)\n",
                    double(privateAt100 - privateAt10) / 90.0);
    return 0;
}
