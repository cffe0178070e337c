// The broadsheet of a 60-student class with 15 subjects, from the results held to a PDF file (goal:
// under one second). Medians of repeated runs; asserts nothing.
#include "screens/results-overview/Broadsheet.h"

#include "assets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Sorts its own copy of the samples. The nine runs below give index 4, the true middle.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

ClassResultGroup classOf(int students, int subjects)
{
    ClassResultGroup g;
    g.classLabel = u"JSS 2 B"_s;
    g.sessionName = u"2026/2027"_s;
    g.termName = u"First Term"_s;
    for (int i = 0; i < students; ++i) {
        QJsonArray lines;
        double total = 0;
        for (int s = 0; s < subjects; ++s) {
            // The modulos spread the marks but keep them in range: a is 5 to 10, b 6 to 10, c 4 to
            // 10 and exam 30 to 59. For i = 1 and s = 2 they are 8, 8, 9 and 35, a line total of
            // 60.
            const double a = 5 + (i + s) % 6, b = 6 + (i * s) % 5, c = 4 + (i + 2 * s) % 7, exam = 30 + (i * 3 + s) % 30;
            total += a + b + c + exam;
            lines.append(QJsonObject{{u"subject"_s, u"Subject %1 with a longer name"_s.arg(s + 1)},
                                     {u"firstCA"_s, a}, {u"secondCA"_s, b}, {u"thirdCA"_s, c}, {u"exam"_s, exam},
                                     {u"total"_s, a + b + c + exam}});
        }
        // The marks go into the raw JSON, while the name, number, average and position are set as
        // fields of the result below.
        QJsonObject raw{{u"subjects"_s, lines}, {u"academicInfo"_s, QJsonObject{{u"totalMarks"_s, total}}}};
        StudentResult r;
        r.raw = raw;
        r.studentName = u"Student Number %1 Surname"_s.arg(i + 1);
        r.registrationNumber = u"KVX/2026/%1"_s.arg(i + 1, 4, 10, QLatin1Char('0'));
        // The division is in floating point because total is a double; subjects must not be 0.
        r.average = total / subjects;
        // The position is just the order of creation and isn't worked out from the averages.
        r.position = i + 1;
        g.results.append(r);
    }
    return g;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    const ClassResultGroup group = classOf(60, 15);
    QTemporaryDir dir;
    // Each run writes to this same path, so the size printed at the end is that of the last run's
    // file.
    const QString pdf = dir.filePath(u"broadsheet.pdf"_s);
    QList<double> runs;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer t;
        t.start();
        // Building the sheet from the results is timed together with laying it out and writing the
        // PDF.
        const Broadsheet sheet = Broadsheet::of(group);
        printDocumentToPdf(broadsheet::document(sheet, u"Sunrise Heights Academy"_s), pdf);
        runs << t.nsecsElapsed() / 1e6;
    }
    const double ms = median(runs);
    std::printf("%-52s median %8.2f ms   goal %6.1f ms   ratio %.2f   (%lld bytes)\n",
                "broadsheet: 60 students x 15 subjects -> PDF", ms, 1000.0, ms / 1000.0,
                qint64(QFileInfo(pdf).size()));
    return 0;
}
