#pragma once

#include <QList>

class QWidget;

namespace korvex::focusorder {

// The controls of a part of the window that Tab stops at, as the part reads: row by row from the
// top, each row from the left. A control counts when it takes Tab, is shown, and has no focus proxy
// (the proxy is counted in its place); a scroll area holding a page is not a stop of its own.
QList<QWidget *> stops(QWidget *region);

// Links the stops of each region in turn into one Tab order, the regions in the order given, and
// returns every control linked, hidden ones among them where they were last laid out.
QList<QWidget *> link(const QList<QWidget *> &regions);

// The scroll areas under the widget that only hold a page no longer take the keyboard: they would be
// stops where nothing shows the focus, and the page scrolls to a control that the keyboard reaches.
void quietPageScrollers(QWidget *root);

} // namespace korvex::focusorder
