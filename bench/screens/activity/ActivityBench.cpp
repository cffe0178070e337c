// What a user waits for once an answer is in: a page of 100 activity entries grouped by day and painted.
// Prints the median in milliseconds; not a test.
#include "screens/activity/ActivityLogScreen.h"

#include "assets.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QListView>

#include <algorithm>
#include <cstdio>

using namespace korvex;

namespace {
// Needs a non-empty list; with the 31 runs of main it takes the 16th smallest.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Entries lie an hour apart going back from now, so 100 of them span 99 hours and fall on five or
// six UTC dates. Every third is a student entry and every seventh a failure, both counted from the
// first.
QList<QJsonObject> activities(int n)
{
    QList<QJsonObject> out;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{
            {"_id", QString::number(i)},
            {"module", i % 3 ? "fees" : "student"},
            {"action", "UPDATE"},
            {"details", QStringLiteral("Record %1 changed (PUT /student/%1)").arg(i)},
            {"status", i % 7 ? "success" : "failed"},
            {"createdAt", now.addSecs(-i * 3600).toString(Qt::ISODateWithMs)},
            {"userId", QJsonObject{{"firstName", "Adaeze"}, {"surname", "Okonkwo"}, {"staffType", "director"}}}});
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    constexpr int kRuns = 31;

    ActivityLogScreen activity(ScreenContext{});
    activity.resize(1280, 840);
    activity.show();
    const QList<QJsonObject> page = activities(100);
    QList<double> activityMs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        activity.showEntries(page, 1000);
        // A hidden list would paint nothing and give a meaningless time, so the bench stops with
        // exit code 1.
        if (!activity.listView()->isVisible())
            return 1;
        // repaint() draws before it returns, where update() would only queue the work past the
        // timer.
        activity.listView()->viewport()->repaint();
        activityMs.append(t.nsecsElapsed() / 1e6);
        // Empties the list after the sample is taken, so the next run fills it from nothing.
        activity.showEntries({}, 0);
    }
    std::printf("activity log, 100 entries grouped and painted: median %.2f ms (%d runs)\n", median(activityMs), kRuns);
    return 0;
}
