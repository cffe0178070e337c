/*
 * Refuses saving by default and finds a screen's guard by runtime cast.
 */
#include "LeaveGuard.h"

#include <QWidget>

namespace korvex {

QCoro::Task<bool> LeaveGuard::saveUnsavedWork()
{
    co_return false;
}

LeaveGuard *LeaveGuard::of(QWidget *screen)
{
    return dynamic_cast<LeaveGuard *>(screen);
}

} // namespace korvex
