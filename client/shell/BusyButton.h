#pragma once

#include <QString>

class QAbstractButton;

namespace korvex::busybutton {

// A screen's Refresh shows that the read the user asked for is under way by turning its icon. It stays
// enabled all the while: a disabled button hands the keyboard to the next control, and a keyboard
// user on Refresh would lose their place at every read. Reads the screen makes by itself (after a
// sync pass, a replayed write) leave the button alone.
// False when the button is already busy: a second press while it turns reads nothing more.
bool start(QAbstractButton *button, const QString &iconName = QStringLiteral("refresh-cw"));
void stop(QAbstractButton *button);
bool isBusy(const QAbstractButton *button);

} // namespace korvex::busybutton
