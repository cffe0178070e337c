#pragma once

#include <QObject>
#include <QPointer>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QWidget;

namespace korvex {

// A gentle pulse: the widget's opacity falls and rises again, over and over, while it is wanted, the
// widget is shown and its window is neither hidden nor minimised. A hidden window costs nothing.
class Pulse : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 1600;
    static constexpr double kLowest = 0.3;

    // The pulse lives as long as the widget; wanted from the start.
    explicit Pulse(QWidget *target, int periodMs = kPeriodMs);

    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    bool isRunning() const;
    QGraphicsOpacityEffect *effect() const { return m_effect; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *m_target;
    QPointer<QWidget> m_window;
    QGraphicsOpacityEffect *m_effect;
    QPropertyAnimation *m_animation;
    bool m_wanted = true;
};

} // namespace korvex
