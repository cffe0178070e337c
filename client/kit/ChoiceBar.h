#pragma once

#include <QList>

class QAbstractButton;

namespace korvex::choicebar {

// Makes a row of mutually exclusive buttons (a screen's views, a list's filters) one stop of the
// keyboard, as a tab bar is: Tab reaches the chosen button only, Left and Right move to the
// neighbour and choose it, Home and End move to the first and the last; hidden and disabled buttons
// are passed over and the row does not wrap round. Reaching a button clicks it, so each button keeps
// its own clicked handler. The row lives as long as its first button.
void join(const QList<QAbstractButton *> &buttons);

} // namespace korvex::choicebar
