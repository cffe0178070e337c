#include "LeaveGuard.h"

#include <QWidget>

namespace korvex {

LeaveGuard *LeaveGuard::of(QWidget *screen)
{
    return dynamic_cast<LeaveGuard *>(screen);
}

} // namespace korvex
