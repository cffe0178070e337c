#include "HeapTrim.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvex::heaptrim {

namespace {

// Long enough for the writes and repaints that follow a large load to have let their copies go.
constexpr int kDelayMs = 400;
constexpr int kLargeBlock = 256 * 1024;

} // namespace

void keepLargeBlocksApart()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

void now()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void soon()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    static QTimer *timer = nullptr;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(kDelayMs);
        QObject::connect(timer, &QTimer::timeout, app, [] { now(); });
        QObject::connect(app, &QObject::destroyed, [] { timer = nullptr; });
    }
    timer->start();
}

} // namespace korvex::heaptrim
