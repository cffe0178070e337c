/*
 * Loops an opacity effect on a widget from 1.0 down to kLowest and back. follow() is the one place
 * that starts or stops the animation; the constructor, setWanted() and the event filter on the
 * widget and its window all lead there, so a change in any condition is judged by the same test.
 */
#include "Pulse.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace korvex {

Pulse::Pulse(QWidget *target, int periodMs)
    : QObject(target), m_target(target), m_effect(new QGraphicsOpacityEffect(target)),
      m_animation(new QPropertyAnimation(m_effect, "opacity", this))
{
    m_effect->setOpacity(1.0);
    target->setGraphicsEffect(m_effect);
    m_animation->setDuration(periodMs);
    m_animation->setKeyValueAt(0.0, 1.0);
    m_animation->setKeyValueAt(0.5, kLowest);
    m_animation->setKeyValueAt(1.0, 1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutSine);
    m_animation->setLoopCount(-1);
    target->installEventFilter(this);
    follow();
}

void Pulse::setWanted(bool wanted)
{
    m_wanted = wanted;
    follow();
}

bool Pulse::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

bool Pulse::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ParentChange:
        if (watched == m_target || watched == m_window)
            follow();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void Pulse::follow()
{
    // Reparenting can move the target into another window, so the window is looked up afresh and
    // the filter moves with it.
    QWidget *window = m_target->window();
    if (window != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        // A target that is its own window already has the filter from the constructor.
        if (m_window && m_window != m_target)
            m_window->installEventFilter(this);
    }
    const bool run = m_wanted && m_target->isVisible() && m_window && !m_window->isMinimized();
    if (run && !isRunning()) {
        m_animation->start();
    } else if (!run && isRunning()) {
        m_animation->stop();
        // Stopping leaves the opacity wherever the loop was, so the widget is made opaque again.
        m_effect->setOpacity(1.0);
    }
}

} // namespace korvex
