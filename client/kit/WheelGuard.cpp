#include "WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace korvex {

namespace {

bool isGuarded(const QObject *o)
{
    return qobject_cast<const QAbstractSpinBox *>(o) || qobject_cast<const QComboBox *>(o);
}

// The guarded widget a wheel event over `w` would change: the widget itself, or the one whose text
// field `w` is.
QWidget *guardedUnder(QObject *o)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return nullptr;
    if (isGuarded(w))
        return w;
    QWidget *parent = w->parentWidget();
    return parent && !w->isWindow() && isGuarded(parent) ? parent : nullptr;
}

void calmFocusPolicy(QWidget *w)
{
    // The wheel would otherwise give the widget the focus first, and then change it.
    if (isGuarded(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

void WheelGuard::ensureInstalled()
{
    static QPointer<WheelGuard> installed;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || installed)
        return;
    installed = new WheelGuard(app);
    app->installEventFilter(installed);
    for (QWidget *w : QApplication::allWidgets())
        calmFocusPolicy(w);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        if (auto *w = qobject_cast<QWidget *>(watched))
            calmFocusPolicy(w);
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    QWidget *guarded = guardedUnder(watched);
    if (!guarded || guarded->hasFocus() || !guarded->isEnabled())
        return false;
    // Hand the turn to the nearest page or list that scrolls, as if the field were not there.
    for (QWidget *p = guarded->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p);
        if (!area)
            continue;
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *viewport = area->viewport();
        QWheelEvent turn(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                         wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                         wheel->source(), wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &turn);
        break;
    }
    event->accept();
    return true;
}

} // namespace korvex
