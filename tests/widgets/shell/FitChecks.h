#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace korvex {
class Modal;
}

// What the fit tests look for in a window, a page or a dialog. Each check appends one sentence per
// fault it finds to `problems`, naming the widget that shows it.
namespace korvex::test::fit {

// Where a widget sits, for a failure message: its class and name, and its text when it has one.
QString describe(const QWidget *w);
// Buttons under root lying outside the window or cut by what holds them, or beyond the right edge of
// the page they scroll in.
void checkButtons(QWidget *root, QStringList &problems);
// Scroll areas under root that scroll sideways, with the parts that hold them wide.
void checkPages(QWidget *root, QStringList &problems);
// Badges narrower than their word.
void checkBadges(QWidget *root, QStringList &problems);
// Choice boxes narrower than their chosen entry.
void checkChoices(QWidget *root, QStringList &problems);
// Table cells narrower than their content, unless a wide cell holds the whole text in its tooltip.
void checkTables(QWidget *root, QStringList &problems);
// Tables under root that scroll sideways, unless they hold wide data (one column per subject, per
// day); in any table, a column of row actions or the column that names the row lying past the
// table's edge, and a row's buttons past it.
void checkTableReach(QWidget *root, QStringList &problems);
// A dialog open over the window: its panel inside the window, its body never scrolling sideways, no
// button cut or out of reach, no badge or cell clipped. `what` follows the dialog's class name.
void checkDialog(Modal *dialog, QWidget *window, const QString &what, QStringList &problems);
// A window of its own (the print dialog, the debtors list): it needs no more room than the screen has,
// and at the size it was shown at, held to the screen, every button lies inside it, no page scrolls
// sideways and no choice is cut.
void checkTopLevel(QWidget *window, QSize screen, QStringList &problems);

} // namespace korvex::test::fit
