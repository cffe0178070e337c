// What a user waits for once an answer is in: 100 notices with their two-line messages painted.
// Prints the median in milliseconds; not a test.
#include "screens/notifications/NotificationsScreen.h"

#include "assets.h"
#include "kit/Pagination.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QListView>

#include <algorithm>
#include <cstdio>

using namespace korvex;

namespace {
// Needs at least one sample, as at() may not be called on an empty list. With the 31 runs below,
// index 15 is the exact middle.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

QList<QJsonObject> sampleNotices(int n)
{
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{
            {"_id", QString::number(i)},
            {"header", QStringLiteral("Notice %1 about the coming examinations").arg(i)},
            {"message", QString("All students should arrive by 7:30 a.m. and bring two pencils. ").repeated(4)},
            {"notificationType", "school-to-both"},
            {"status", "active"},
            {"createdAt", "2026-03-02T08:00:00.000Z"}});
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    constexpr int kRuns = 31;

    NotificationsScreen screen(ScreenContext{});
    screen.resize(1280, 840);
    screen.show();
    screen.pagination()->setPageSize(100);
    // Emitting the signal by hand tells its listeners of the page size of 100, to match the 100
    // notices handed over in each run.
    Q_EMIT screen.pagination()->pageSizeChanged(100);
    const QList<QJsonObject> list = sampleNotices(100);
    QList<double> noticeMs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        screen.showNotices(list);
        // A hidden list would skip its paint and leave a figure that is far too low, so the
        // program stops with 1 instead.
        if (!screen.listView()->isVisible())
            return 1;
        screen.listView()->viewport()->repaint();
        noticeMs.append(t.nsecsElapsed() / 1e6);
        // Emptied after the clock was read, so each run fills an empty screen and the clearing
        // isn't counted.
        screen.showNotices({});
    }
    std::printf("notifications, 100 notices with two-line messages painted: median %.2f ms (%d runs)\n",
                median(noticeMs), kRuns);
    return 0;
}
