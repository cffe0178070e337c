// Figures of the debtors list for a school of 2,300 students and 10,000 payments: from the device's copy
// of the three lists (their stored JSON text) to the table painted in the Debtors List window. Goal:
// under 100 ms. Medians of repeated runs; asserts nothing.
#include "screens/fees/Debtors.h"
#include "screens/fees/DebtorsDialog.h"

#include "assets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kStudents = 2300;
constexpr int kPayments = 10000;
// Used for schedules, students and payments alike, so that a payment's fee id names a schedule of
// its student's own section.
constexpr int kSections = 4;

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Shapes a reference as an id with one display field, whose key varies: name for a section, term
// for a term.
QJsonObject ref(const QString &id, const QString &key, const QString &name)
{
    return QJsonObject{{u"_id"_s, id}, {key, name}};
}

QJsonObject section(int s)
{
    return ref(u"sec%1"_s.arg(s), u"name"_s, u"Section %1"_s.arg(s));
}

// Gives 12 schedules, one per term and section, with ids such as fee-2-3 that payments() refers
// to. Amounts rise by 10000 a section, from 150000.5 to 180000.5, and just term 2 is active.
QByteArray schedules()
{
    QJsonArray out;
    for (int term = 1; term <= 3; ++term)
        for (int s = 0; s < kSections; ++s)
            out.append(QJsonObject{{u"_id"_s, u"fee-%1-%2"_s.arg(term).arg(s)},
                                   {u"session"_s, ref(u"ses"_s, u"session"_s, u"2026/2027"_s)},
                                   {u"term"_s, ref(u"t%1"_s.arg(term), u"term"_s, u"Term %1"_s.arg(term))},
                                   {u"section"_s, section(s)},
                                   {u"amount"_s, 150000.5 + s * 10000},
                                   {u"lateFees"_s, 5000},
                                   {u"closeDate"_s, u"2027-01-31T23:59:59.000Z"_s},
                                   {u"status"_s, term == 2 ? u"active"_s : u"inactive"_s}});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

QByteArray students()
{
    QJsonArray out;
    // Student 25 lands in section 1 and arm1, with code JSS2 and subclass B. The 2,300 divide
    // evenly into 575 a section.
    for (int i = 0; i < kStudents; ++i)
        out.append(QJsonObject{{u"_id"_s, u"stu%1"_s.arg(i)},
                               {u"firstName"_s, u"First%1"_s.arg(i)},
                               {u"lastName"_s, u"Last%1"_s.arg(i % 97)},
                               {u"registrationNumber"_s, u"REG/%1"_s.arg(i)},
                               {u"status"_s, u"active"_s},
                               {u"section"_s, section(i % kSections)},
                               {u"class"_s, QJsonObject{{u"_id"_s, u"arm%1"_s.arg(i % 24)},
                                                        {u"code"_s, u"JSS%1"_s.arg(1 + i % 3)},
                                                        {u"subclass"_s, QString(QChar(u'A' + i % 6))}}}});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

QByteArray payments()
{
    QJsonArray out;
    for (int i = 0; i < kPayments; ++i) {
        // 7 shares no factor with 2300, so each run of 2,300 payments reaches every student once,
        // and 10,000 payments give everyone four or five. Payment 1 goes to student 7, for term 2
        // and section 3, hence fee-2-3.
        const int student = (i * 7) % kStudents;
        const int term = 1 + i % 3;
        // Every tenth payment is pending, 1,000 in all. The modulus of 28 keeps each day valid:
        // payment 30 is dated 2027-01-03T06:30.
        out.append(QJsonObject{
            {u"_id"_s, u"pay%1"_s.arg(i)},
            {u"reference"_s, u"KVX-%1"_s.arg(i)},
            {u"amount"_s, 50000.25 + (i % 5) * 1000},
            {u"status"_s, i % 10 == 0 ? u"pending"_s : u"successful"_s},
            {u"createdAt"_s, u"2027-01-%1T%2:30:00.000Z"_s.arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                 .arg(i % 24, 2, 10, QLatin1Char('0'))},
            {u"studentId"_s, QJsonObject{{u"_id"_s, u"stu%1"_s.arg(student)}, {u"firstName"_s, u"First"_s}}},
            {u"schoolFeesId"_s, QJsonObject{{u"_id"_s, u"fee-%1-%2"_s.arg(term).arg(student % kSections)},
                                            {u"session"_s, ref(u"ses"_s, u"session"_s, u"2026/2027"_s)},
                                            {u"term"_s, ref(u"t%1"_s.arg(term), u"term"_s, u"Term %1"_s.arg(term))},
                                            {u"section"_s, section(student % kSections)}}}});
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// A goal of 0 means none is set, which also keeps the ratio from dividing by zero.
void report(const char *what, double ms, double goal)
{
    if (goal > 0)
        std::printf("%-52s median %8.2f ms   goal %6.1f ms   ratio %.2f\n", what, ms, goal, ms / goal);
    else
        std::printf("%-52s median %8.2f ms\n", what, ms);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    // Built once as text, before any timing, because the timed part begins with parsing.
    const QByteArray storedSchedules = schedules(), storedStudents = students(), storedPayments = payments();

    DebtorsDialog dialog;
    dialog.resize(1280, 840);
    // The window has to be on screen before the first run, or repaint() would have nothing to draw
    // on.
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);

    QList<double> computeOnly, toTable;
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer t;
        // Covers parsing the three texts, handing them to the dialog and painting its table.
        t.start();
        DebtorsDialog::Sources sources;
        sources.schedules = QJsonDocument::fromJson(storedSchedules).array();
        sources.transactions = QJsonDocument::fromJson(storedPayments).array();
        sources.students = QJsonDocument::fromJson(storedStudents).array();
        sources.fromDevice = true;
        // A fixed date after the schedules' closeDate, so the figures don't depend on the day of
        // the run.
        sources.asOf = QDateTime(QDate(2027, 2, 15), QTime(9, 0));
        dialog.setSources(std::move(sources));
        dialog.table()->viewport()->repaint();
        toTable << t.nsecsElapsed() / 1e6;

        // Parsed again because the first arrays were moved into the dialog, and before c starts so
        // that the parsing stays out of this figure.
        const QJsonArray s = QJsonDocument::fromJson(storedSchedules).array();
        const QJsonArray p = QJsonDocument::fromJson(storedPayments).array();
        const QJsonArray st = QJsonDocument::fromJson(storedStudents).array();
        QElapsedTimer c;
        c.start();
        // Limits the sum to session ses, term t2 and section sec0, which holds a quarter of the
        // students.
        const debtors::Result r = debtors::compute(s, p, st, {u"ses"_s, u"t2"_s, u"sec0"_s, {}}, QDate(2027, 2, 15));
        computeOnly << c.nsecsElapsed() / 1e6;
        // The input is the same each run, so one print is enough; it comes after the sample is
        // taken.
        if (run == 0)
            std::printf("students in the section: %lld, owing: %d\n", qint64(r.lines.size()), r.owing);
    }
    report("debtors: device copy -> table painted (2,300 / 10,000)", median(toTable), 100);
    report("debtors: the sum alone (one section)", median(computeOnly), 0);
    return 0;
}
