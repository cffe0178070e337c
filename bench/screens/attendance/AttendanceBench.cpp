// Figures of the register: building the offline register of one arm from a saved list of 5,000
// students (goal: under 50 ms), and marking 60 students from the keyboard, each key timed until the
// table has repainted (goal: under one frame, 16 ms). Medians of repeated runs, printed with their
// ratio to the goal; asserts nothing.
#include "screens/attendance/AttendanceRecords.h"
#include "screens/attendance/AttendanceRegisterModel.h"
#include "screens/attendance/AttendanceRegisterView.h"

#include "assets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Takes a copy to sort; an even count gives the upper middle value, so 30 samples yield the 16th
// smallest.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// 5,000 students over 84 arms, as the student list answer carries them.
QJsonArray savedStudents()
{
    const QStringList first{u"Chinedu"_s, u"Aisha"_s, u"Tunde"_s, u"Ngozi"_s, u"Emeka"_s, u"Funmilayo"_s};
    const QStringList last{u"Okafor"_s, u"Bello"_s, u"Adeyemi"_s, u"Eze"_s, u"Ogunleye"_s, u"Musa"_s, u"Nwosu"_s};
    QJsonArray out;
    for (int i = 0; i < 5000; ++i) {
        // 5,000 over 84 arms leaves 60 students in arm0 to arm43 and 59 in the others, so arm7,
        // the one measured, has 60. Student 91 shows the pattern: arm7, Aisha Chinedu Bello,
        // SHA/2016/0091, with an active enrollment in that arm.
        const QString arm = u"arm%1"_s.arg(i % 84);
        // Each student carries a completed enrollment whose class is a bare id and a second one
        // whose class is an object; the latter is inactive for every seventeenth student, counted
        // from the first.
        out.append(QJsonObject{
            {u"_id"_s, u"st%1"_s.arg(i)},
            {u"firstName"_s, first.at(i % first.size())},
            {u"middleName"_s, i % 3 ? first.at((i / 3) % first.size()) : QString()},
            {u"lastName"_s, last.at((i / first.size()) % last.size())},
            {u"registrationNumber"_s, u"SHA/%1/%2"_s.arg(2015 + i % 10).arg(i, 4, 10, QChar(u'0'))},
            {u"class"_s, QJsonObject{{u"_id"_s, arm}, {u"code"_s, u"JSS1"_s}, {u"subclass"_s, u"A"_s}}},
            {u"status"_s, u"active"_s},
            {u"enrollments"_s, QJsonArray{QJsonObject{{u"class"_s, u"old-%1"_s.arg(i % 84)}, {u"status"_s, u"completed"_s}},
                                          QJsonObject{{u"class"_s, QJsonObject{{u"_id"_s, arm}}},
                                                      {u"status"_s, i % 17 ? u"active"_s : u"inactive"_s}}}}});
    }
    return out;
}

void buildFigures()
{
    const QJsonArray list = savedStudents();
    // The same students in a second form: wrapped in an object with a total, where the other
    // measurement passes the bare array.
    const QJsonObject body{{u"students"_s, list}, {u"total"_s, 5000}};
    QList<double> bareMs, bodyMs;
    int rows = 0;
    QElapsedTimer t;
    for (int round = 0; round < 30; ++round) {
        t.start();
        // The row count is kept and printed later, which shows whether the arm was found and gives
        // the timed result a use.
        rows = int(attendance::registerFromStudentList(list, u"arm7"_s).rows.size());
        bareMs << t.nsecsElapsed() / 1e6;
        t.restart();
        rows = int(attendance::registerFromStudentList(body, u"arm7"_s).rows.size());
        bodyMs << t.nsecsElapsed() / 1e6;
    }
    std::printf("offline register from 5000 saved students (%d on the register)\n", rows);
    std::printf("  from the directory's bare list:  %8.3f ms   (%.3f of the 50 ms goal)\n", median(bareMs),
                median(bareMs) / 50.0);
    std::printf("  from the list body:              %8.3f ms   (%.3f of the 50 ms goal)\n", median(bodyMs),
                median(bodyMs) / 50.0);
}

void keyboardFigures()
{
    QList<attendance::RegisterRow> rows;
    for (int i = 0; i < 60; ++i)
        rows.append({u"st%1"_s.arg(i), u"Student Number %1"_s.arg(i), u"SHA/2024/%1"_s.arg(i, 4, 10, QChar(u'0')), {}});
    AttendanceRegisterModel model;
    AttendanceRegisterView view;
    view.setRegisterModel(&model);
    view.resize(1040, 660);
    view.show();
    QApplication::processEvents();
    const QString keys = u"plae"_s;
    QList<double> perKey;
    QElapsedTimer t;
    for (int round = 0; round < 10; ++round) {
        // Puts the starting rows back and the focus on the view, outside the timing, so that marks
        // from the last round don't carry over.
        model.setRows(rows);
        view.setFocus();
        QApplication::processEvents();
        for (int i = 0; i < 60; ++i) {
            // Cycles through p, l, a, e, so i = 5 sends l. The event's key code stays that of P
            // and just the text changes. i selects no row: moving down the register is left to the
            // view's own key handling.
            const QString text = keys.mid(i % 4, 1);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_P + 0, Qt::NoModifier, text);
            t.start();
            QApplication::sendEvent(&view, &press);
            // Painting happens at once here; processEvents then runs whatever the key had posted,
            // so the sample holds that too.
            view.viewport()->repaint();
            QApplication::processEvents();
            perKey << t.nsecsElapsed() / 1e6;
        }
    }
    const double m = median(perKey);
    std::printf("marking 60 students by keyboard (%lld keys)\n", static_cast<long long>(perKey.size()));
    std::printf("  key to repainted table (median): %8.3f ms   (%.3f of the 16 ms frame)\n", m, m / 16.0);
    std::printf("  key to repainted table (max):    %8.3f ms\n", *std::max_element(perKey.begin(), perKey.end()));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication, which picks its platform when constructed. Offscreen is
    // just the default, so a value from the environment wins.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    buildFigures();
    keyboardFigures();
    return 0;
}
