#pragma once

#include <QString>

class QAbstractButton;
class QAbstractScrollArea;
class QLabel;
class QWidget;

namespace korvex::shellstyle {

// Re-applies the style sheet after a property that rules select on (active, status, ...) changed.
void restyle(QWidget *widget);
// Sets a style property and re-applies the style sheet when it changed.
void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);

// Shows or hides the widget. A widget not hidden on purpose whose parent has not been shown yet is
// left alone when asked to show: it appears with its parent, and showing it now would apply the
// style sheet to it ahead of the properties set after (and so twice).
void setShown(QWidget *widget, bool shown);

// A scroll area's bars are styled when it is built, before it has its name; this styles them again so
// rules that select the area by name reach them.
void restyleScrollBars(QAbstractScrollArea *area);

// Gives a button or label an icon of the embedded set drawn in the widget's own text colour, as the
// style sheet gives it, and draws it again whenever the style changes that colour (active item,
// disabled button). So colours stay in the style sheet and out of the code.
void setTintedIcon(QAbstractButton *button, const QString &name, int size = 18);
void setTintedIcon(QLabel *label, const QString &name, int size = 18);

// Buttons show their focus frame only when the keyboard brought the focus (Tab, Shift+Tab): a mouse
// click or a window coming up must not leave a frame behind. Marks a button holding keyboard focus
// with the "keyboardFocus" property the style sheet draws. Installed once for the application.
void trackKeyboardFocus();

// Turns the widget's tinted icon while on (a sync in progress, a sign-in under way).
void setSpinning(QWidget *widget, bool on);
bool isSpinning(const QWidget *widget);

} // namespace korvex::shellstyle
