#pragma once

#include <QObject>

namespace korvex {

// Inputs that cannot be changed by accident, for every such widget of the application in one place:
// - date fields, choice boxes and number fields take the mouse wheel only while they have the focus.
//   Without it, the wheel scrolls the page they sit on, so that scrolling down to a Save button can
//   never move a register's date or a class choice on the way; they also stop taking the focus from
//   the wheel itself;
// - a number field refuses a keystroke that would take it out of its range with its message ("Enter
//   a number from 1 to 999."), so that the value left in it is never mistaken for the one typed.
class InputGuard : public QObject {
    Q_OBJECT
public:
    // The sentence a number field shows when a typed value is out of its range.
    static QString rangeMessage(const QWidget *numberField);
    // Installs the guard on the running application once; later calls do nothing. Safe to call
    // before a QApplication exists (it then does nothing).
    static void ensureInstalled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace korvex
