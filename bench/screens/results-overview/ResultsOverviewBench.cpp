// Not a test: times what a user waits for with report cards and prints medians.
// - 60 report cards of 15 subjects printed to one PDF (wall time, peak memory, page count);
// - the overview's table of 2,000 results from the list body to a shown, painted table.
#include "screens/results-overview/ReportCard.h"
#include "screens/results-overview/ResultsOverviewData.h"
#include "screens/results-overview/ResultsOverviewModel.h"

#include "assets.h"
#include "kit/PrintHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::StringLiterals;

namespace {

// One result in the shape StudentResult::from() and the list body take. The arm number picks the
// class: arm 7 gives the code JSS2 (7 % 3 + 1) and the subclass C ('A' + 7 / 3). The marks agree
// with each other: 8 + 9 + 7 is 24, so an exam of 50 goes with a total of 74. The position stays
// within 1 to 40, the class size given.
QJsonObject result(int student, int arm, int subjects)
{
    QJsonArray lines;
    for (int s = 0; s < subjects; ++s)
        lines.append(QJsonObject{{"subject", QStringLiteral("Subject %1").arg(s + 1)}, {"firstCA", 8}, {"secondCA", 9},
                                 {"thirdCA", 7}, {"exam", 50 + (student + s) % 20}, {"total", 74 + (student + s) % 20},
                                 {"grade", "A"}});
    return QJsonObject{
        {"resultId", QStringLiteral("r%1").arg(student)},
        {"resultReference", QStringLiteral("RES/B/%1").arg(student, 5, 10, QLatin1Char('0'))},
        {"studentInfo", QJsonObject{{"name", QStringLiteral("Student %1 Adeyemi").arg(student)},
                                    {"registrationNumber", QStringLiteral("REG/%1").arg(student)}}},
        {"classInfo", QJsonObject{{"code", QStringLiteral("JSS%1").arg(arm % 3 + 1)}, {"subclass", QString(QChar('A' + arm / 3))},
                                  {"totalStudents", 40}}},
        {"session", QJsonObject{{"session", "2025/2026"}}},
        {"term", QJsonObject{{"term", "First Term"}}},
        {"academicInfo", QJsonObject{{"average", 70.5}, {"totalMarks", 1057}, {"position", (student * 7) % 40 + 1},
                                     {"rankingMethod", "position"}}},
        {"subjects", lines},
        {"teacherFeedback", "A steady and careful worker."},
        {"headTeacherComment", "Keep it up."}};
}

// The list must not be empty, since at() needs a valid index. A single sample is its own median.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// ru_maxrss is the highest resident memory of the whole process so far, in kilobytes on Linux. It
// never falls again, so it has to be read before the 2,000 results of the second part are built.
long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Asks the pdfinfo tool, which must be on the PATH. If it can't be started or prints no page
// count, the result is 0 and the bench goes on.
int pdfPages(const QString &path)
{
    QProcess p;
    p.start(u"pdfinfo"_s, {path});
    p.waitForFinished(60000);
    // The multiline option lets ^ match at the start of each line of the output, not only at the
    // start of the whole text.
    const auto m = QRegularExpression(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption)
                       .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    QTemporaryDir dir;

    QList<StudentResult> sixty;
    for (int i = 0; i < 60; ++i)
        sixty.append(StudentResult::from(result(i, 0, 15)));
    QList<double> printMs;
    int pages = 0;
    // A single run, so the median printed below is that one time.
    for (int run = 0; run < 1; ++run) {
        const QString path = dir.filePath(QStringLiteral("cards-%1.pdf").arg(run));
        QElapsedTimer t;
        t.start();
        QList<QWidget *> cards;
        // The cards have no parent, so they are freed by qDeleteAll() once the PDF is written.
        // Making and freeing them are both part of the time.
        for (const StudentResult &r : std::as_const(sixty))
            cards.append(new ReportCard(r, u"Sunrise Heights Academy"_s));
        PrintHost::printToPdf(cards, path);
        qDeleteAll(cards);
        printMs.append(double(t.elapsed()));
        // Counted after the time was taken, so starting the other process doesn't add to it.
        pages = pdfPages(path);
    }
    std::printf("60 report cards of 15 subjects to PDF: median %.0f ms over %lld run(s), %d pages, peak memory %ld MB\n",
                median(printMs), qlonglong(printMs.size()), pages, peakKb() / 1024);

    QJsonArray rs;
    // i % 40 deals the 2,000 results out to 40 arms, 50 to each.
    for (int i = 0; i < 2000; ++i)
        rs.append(result(i, i % 40, 12));
    const QJsonArray body{QJsonObject{{"section", "Junior"}, {"classes", QJsonArray{QJsonObject{{"results", rs}}}}}};
    QList<double> tableMs;
    for (int run = 0; run < 9; ++run) {
        // The model is declared before the view, so the view is destroyed first and never outlives
        // its model.
        ResultsOverviewModel model;
        QTableView view;
        view.resize(1000, 600);
        view.verticalHeader()->setDefaultSectionSize(44);
        view.setModel(&model);
        view.show();
        QElapsedTimer t;
        t.start();
        // The clock starts with the empty table already shown. It covers flattening the body,
        // grouping the results, filling the model and the paint that repaint() does at once.
        model.setGroups(results::group(results::flatten(body)));
        view.repaint();
        tableMs.append(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("overview of 2000 results, body to painted table: median %.1f ms over %lld runs\n", median(tableMs),
                qlonglong(tableMs.size()));
    return 0;
}
