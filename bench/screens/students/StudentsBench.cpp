// Figures of the student directory: the cost of one keystroke in the search over 5,000 loaded
// students (goal: under one frame, 16 ms), and of reading and matching a 2,000-row admission sheet
// (goal: under 0.5 s). Medians of repeated runs, printed with their ratio to the goal; asserts nothing.
#include "screens/students/ClassArmMatcher.h"
#include "screens/students/StudentFilter.h"
#include "screens/students/StudentImport.h"
#include "screens/students/StudentTableModel.h"
#include "screens/students/StudentTableView.h"

#include "assets.h"
#include "kit/Workbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Makes school data by arithmetic on the row number, so that each run of the program measures the
// same input, and feeds it to two separate figures. searchFigures times the index alone and then
// the model and view together over the same list and the same typed texts, so the two medians can
// be compared. sheetFigures writes one workbook and times reading it back and turning its rows
// into import rows. Both take their class arms from arms(), and main sets the style before either
// runs.
const QStringList kFirst{u"Chinedu"_s, u"Aisha"_s,  u"Tunde"_s, u"Ngozi"_s,  u"Emeka"_s,  u"Funmilayo"_s,
                         u"Ibrahim"_s, u"Adaeze"_s, u"Segun"_s, u"Zainab"_s, u"Obinna"_s, u"Yetunde"_s};
const QStringList kLast{u"Okafor"_s, u"Bello"_s, u"Adeyemi"_s, u"Eze"_s,     u"Ogunleye"_s, u"Musa"_s,
                        u"Nwosu"_s,  u"Lawal"_s, u"Ibekwe"_s,  u"Danjuma"_s, u"Adeleke"_s,  u"Okon"_s};

// Sorts a copy, so the caller's samples keep their order. With an even count it takes the upper of
// the two middle values: for 240 samples the one at index 120.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Gives 24 arms, an A and a B for each of the 12 codes. Sections are cut by position, three codes
// at a time, and not by school level: sec2 holds Primary 5, JSS1 and JSS2.
QJsonArray arms()
{
    QJsonArray out;
    const QStringList codes{u"Nursery 1"_s, u"Nursery 2"_s, u"Primary 1"_s, u"Primary 2"_s,
                            u"Primary 3"_s, u"Primary 4"_s, u"Primary 5"_s, u"JSS1"_s,
                            u"JSS2"_s,      u"JSS3"_s,      u"SS1"_s,       u"SS2"_s};
    for (int i = 0; i < codes.size(); ++i) {
        for (const QString &sub : {u"A"_s, u"B"_s}) {
            out.append(QJsonObject{{u"_id"_s, u"arm-%1-%2"_s.arg(i).arg(sub)},
                                   {u"code"_s, codes.at(i)},
                                   {u"subclass"_s, sub},
                                   {u"section"_s, QJsonObject{{u"_id"_s, u"sec%1"_s.arg(i / 3)},
                                                              {u"name"_s, u"Section %1"_s.arg(i / 3)}}}});
        }
    }
    return out;
}

QJsonArray students(int n, const QJsonArray &arms)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i) {
        const QJsonObject arm = arms.at(i % arms.size()).toObject();
        // The first name changes with each student and the last name once in 12, so a pair comes
        // back after 144: students 0 and 144 are both Chinedu Okafor, while student 12 is Chinedu
        // Bello. That gives 420 Okafors among 5000. Each third student has an empty middle name.
        out.append(QJsonObject{{u"_id"_s, u"st%1"_s.arg(i)},
                               {u"firstName"_s, kFirst.at(i % kFirst.size())},
                               {u"middleName"_s, i % 3 ? kFirst.at((i / 3) % kFirst.size()) : QString()},
                               {u"lastName"_s, kLast.at((i / kFirst.size()) % kLast.size())},
                               {u"registrationNumber"_s, u"SHA/%1/%2"_s.arg(2015 + i % 10).arg(i, 4, 10, QChar(u'0'))},
                               {u"gender"_s, i % 2 ? u"male"_s : u"female"_s},
                               {u"email"_s, u"student%1@example.com"_s.arg(i)},
                               {u"class"_s, QJsonObject{{u"_id"_s, arm.value(u"_id"_s)},
                                                        {u"code"_s, arm.value(u"code"_s)},
                                                        {u"subclass"_s, arm.value(u"subclass"_s)}}},
                               {u"status"_s, i % 11 ? u"active"_s : u"inactive"_s},
                               {u"nextOfKin"_s, QJsonObject{{u"fullName"_s, u"Guardian %1"_s.arg(i)},
                                                            {u"phoneNumber"_s, u"080%1"_s.arg(30000000 + i)}}}});
    }
    return out;
}

// Typing "okafor" and then deleting it again, one keystroke at a time.
QStringList keystrokes()
{
    QStringList out;
    const QString word = u"okafor"_s;
    for (int i = 1; i <= word.size(); ++i)
        out << word.left(i);
    // Stops at 0 and not at 1, so the last of the 12 texts is empty and the next round starts from
    // the unfiltered list again, as the first one did.
    for (int i = word.size() - 1; i >= 0; --i)
        out << word.left(i);
    return out;
}

void searchFigures()
{
    const QJsonArray a = arms();
    const QJsonArray list = students(5000, a);
    const QStringList typed = keystrokes();

    StudentIndex index;
    QElapsedTimer t;
    t.start();
    // Timed once and not as a median, because a load builds the index one time while each key only
    // filters it.
    index.reset(list);
    const double indexMs = t.nsecsElapsed() / 1e6;
    QList<double> filterMs;
    for (int round = 0; round < 20; ++round) {
        for (const QString &text : typed) {
            t.restart();
            // The two other criteria stay at kAll, so the typed text alone narrows the list.
            const auto hits = index.filter({text, StudentFilter::kAll, StudentFilter::kAll});
            filterMs << t.nsecsElapsed() / 1e6;
            Q_UNUSED(hits);
        }
    }

    // The whole keystroke as the screen has it: filter, page of rows, row widgets, layout and paint.
    StudentTableModel model;
    // Declared after the model it points to, so it is destroyed first and does not outlive it.
    StudentTableView view;
    view.setStudentModel(&model);
    view.resize(1040, 660);
    view.show();
    QApplication::processEvents();
    // Filled before the clock is started, so the figures hold the cost of a search on a loaded
    // table and not that of loading it.
    model.setStudents(list);
    QList<double> screenMs;
    for (int round = 0; round < 10; ++round) {
        for (const QString &text : typed) {
            t.restart();
            model.setSearch(text);
            // repaint draws at once instead of waiting for the event loop; the queue is then
            // emptied so that layout work posted by the change is timed with the key that caused
            // it.
            view.repaint();
            QApplication::processEvents();
            screenMs << t.nsecsElapsed() / 1e6;
        }
    }
    const double f = median(filterMs);
    const double s = median(screenMs);
    std::printf("search over 5000 students\n");
    std::printf("  index built once per load:      %8.3f ms\n", indexMs);
    // The ratio is the share of one frame used: a median of 4 ms prints 0.250, and a value above 1
    // misses the goal.
    std::printf("  filter per keystroke (median):  %8.3f ms   (%.3f of the 16 ms frame)\n", f, f / 16.0);
    std::printf("  keystroke with table (median):  %8.3f ms   (%.3f of the 16 ms frame)\n", s, s / 16.0);
    std::printf("  keystroke with table (max):     %8.3f ms\n", *std::max_element(screenMs.begin(), screenMs.end()));
}

void sheetFigures()
{
    const QJsonArray a = arms();
    QList<OrderedRecord> rows;
    for (int i = 0; i < 2000; ++i) {
        const QJsonObject arm = a.at(i % a.size()).toObject();
        // Lower-cased, so the sheet says "jss1 a" where the arm has "JSS1" and "A", and the
        // matcher cannot rely on equal text.
        QString classText = (arm.value(u"code"_s).toString() + u' ' + arm.value(u"subclass"_s).toString()).toLower();
        // The guardian's phone goes in as a number, without a leading zero, while the other
        // columns are text. It is written as a double because 8030000000 does not fit a 32-bit
        // int; a double holds whole numbers of this size exactly.
        rows.append({{u"First Name"_s, kFirst.at(i % kFirst.size())},
                     {u"Last Name"_s, kLast.at(i % kLast.size())},
                     {u"Gender"_s, i % 2 ? u"Male"_s : u"Female"_s},
                     {u"Registration Number"_s, u"BLK/2026/%1"_s.arg(i, 4, 10, QChar(u'0'))},
                     {u"Class"_s, classText},
                     {u"Guardian Name"_s, u"Guardian %1"_s.arg(i)},
                     {u"Guardian Phone"_s, 8030000000.0 + i},
                     {u"Relationship"_s, u"Parent"_s},
                     {u"Address"_s, u"%1 Allen Avenue"_s.arg(i)},
                     {u"City"_s, u"Ikeja"_s},
                     {u"State"_s, u"Lagos"_s},
                     {u"Email"_s, u"pupil%1@example.com"_s.arg(i)}});
    }
    // The folder and the workbook in it are removed when this goes out of scope, so it has to live
    // until the file size is read for the printout.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"admissions.xlsx"_s);
    const QString error = writeWorkbook(rows, u"Students"_s, path);
    // Leaves before the timing, so no figures are printed for a sheet that was not written.
    if (!error.isEmpty()) {
        std::printf("could not write the sheet: %s\n", qPrintable(error));
        return;
    }
    // Built once outside the clock; the matching figure covers its use on 2000 rows and not its
    // construction.
    const ClassArmMatcher matcher(a);
    QList<double> readMs, matchMs, totalMs;
    QElapsedTimer t;
    for (int round = 0; round < 15; ++round) {
        t.start();
        const WorkbookReadResult read = readWorkbookRows(path);
        const double r = t.nsecsElapsed() / 1e6;
        t.restart();
        const QList<StudentImportRow> parsed = studentimport::fromSheet(read.rows, matcher);
        const auto refusal = studentimport::refusal(studentimport::keptRows(parsed));
        const double m = t.nsecsElapsed() / 1e6;
        Q_UNUSED(refusal);
        readMs << r;
        matchMs << m;
        // Added up within the round, because the median of the sums need not be the sum of the
        // medians: reads of 1, 2, 9 with matches of 9, 1, 2 have medians of 2 and 2, but sums of
        // 10, 3, 11 with a median of 10.
        totalMs << r + m;
    }
    const double total = median(totalMs);
    std::printf("2000-row admission sheet (%lld bytes)\n", static_cast<long long>(QFileInfo(path).size()));
    std::printf("  read (median):                  %8.2f ms\n", median(readMs));
    std::printf("  rows, class matching, checks:   %8.2f ms\n", median(matchMs));
    std::printf("  together (median):              %8.2f ms   (%.3f of the 500 ms goal)\n", total, total / 500.0);
}

} // namespace

int main(int argc, char **argv)
{
    // Keeps a platform chosen by the caller and falls back to offscreen when the variable is unset
    // or empty. QApplication reads it while being constructed, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The application's own look, so that polishing the row widgets costs what it costs in the app.
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    searchFigures();
    sheetFigures();
    return 0;
}
