#pragma once

#include <QObject>

namespace korvex {

// Date fields, choice boxes and number fields take the mouse wheel only while they have the focus.
// Without it, the wheel scrolls the page they sit on, so that scrolling down to a Save button can
// never move a register's date or a class choice on the way. One filter on the application does it
// for every such widget; they also stop taking the focus from the wheel itself.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Installs the guard on the running application once; later calls do nothing. Safe to call
    // before a QApplication exists (it then does nothing).
    static void ensureInstalled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace korvex
