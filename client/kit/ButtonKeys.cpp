/*
 * One event filter on the application object sees key presses before their widgets do and turns a
 * plain Enter on a focused push button into a click.
 */
#include "ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace korvex::buttonkeys {

namespace {

class EnterPresser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // The keypad's Enter carries KeypadModifier, so that one is let through; Ctrl+Enter or
        // Shift+Enter is left to the widget.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible() || button->autoDefault() ||
            button->isDefault() || key->isAutoRepeat())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void pressWithEnter()
{
    // The application owns the filter, so the pointer clears itself when the application is
    // destroyed.
    static QPointer<EnterPresser> presser;
    if (presser || !qApp)
        return;
    presser = new EnterPresser(qApp);
    qApp->installEventFilter(presser);
}

} // namespace korvex::buttonkeys
