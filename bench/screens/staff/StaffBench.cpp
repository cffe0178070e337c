// Figures of the staff directory: the time to build, lay out and paint a page of 100 staff cards.
// Medians of repeated runs; asserts nothing.
#include "screens/staff/StaffCard.h"
#include "screens/staff/StaffRecords.h"

#include "assets.h"
#include "kit/CardGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Makes 100 staff records once, then times 15 rounds of filling a new card grid with them inside a
// scroll area that is already on screen. The style sheet and fonts are loaded in main before
// staffFigures runs, so the cards are built with the application's look. Each round's clock covers
// the grid from construction to paint, and its removal is left out. median sorts its own copy of
// the times and picks the upper middle one for an even count.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void staffFigures()
{
    QList<staff::StaffMember> members;
    for (int i = 0; i < 100; ++i) {
        // A remainder of 0 picks the rarer value: i % 5 makes records 0, 5, 10 and so on exam
        // officers (20 of 100), and i % 9 makes 0, 9 up to 99 inactive (12 of 100).
        members.append(staff::StaffMember::fromJson(
            QJsonObject{{u"_id"_s, u"s%1"_s.arg(i)},
                        {u"firstName"_s, u"Teacher"_s},
                        {u"surname"_s, u"Number %1"_s.arg(i)},
                        {u"email"_s, u"teacher%1@sunriseheights.example"_s.arg(i)},
                        {u"phoneNumber"_s, u"0803%1"_s.arg(1000000 + i)},
                        {u"staffType"_s, i % 5 ? u"teacher"_s : u"exam-officer"_s},
                        {u"status"_s, i % 9 ? u"active"_s : u"inactive"_s},
                        {u"subjectAssign"_s,
                         QJsonArray{QJsonObject{{u"subject"_s, QJsonObject{{u"subjectName"_s, u"Chemistry"_s}}}}}}}));
    }
    QScrollArea window;
    window.setWidgetResizable(true);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    window.setWidget(page);
    window.resize(1040, 760);
    window.show();
    QApplication::processEvents();
    QList<double> ms;
    QElapsedTimer t;
    for (int round = 0; round < 15; ++round) {
        t.start();
        auto *grid = new CardGrid(3, page);
        for (const staff::StaffMember &m : members)
            grid->addCard(new StaffCard(m, true, grid));
        layout->addWidget(grid);
        window.repaint();
        // Adding the grid posts a layout request, so the queue is run before the clock is read.
        QApplication::processEvents();
        ms << t.nsecsElapsed() / 1e6;
        // Deleting the grid also takes it out of the layout, so the next round starts on an empty
        // page.
        delete grid;
        QApplication::processEvents();
    }
    std::printf("staff directory\n");
    std::printf("  100 cards on one page (median): %8.2f ms\n", median(ms));
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    staffFigures();
    return 0;
}
