/*
 * Draws the dots' animation from a running clock: a 16 ms timer only asks for repaints, and each
 * paint works out the heights from the time elapsed, so a late frame delays no dot.
 */
#include "BouncingDots.h"

#include <QPainter>

#include <cmath>

namespace korvex {

BouncingDots::BouncingDots(QWidget *parent) : QWidget(parent)
{
    m_clock.start();
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_frame.start();
    setAttribute(Qt::WA_TranslucentBackground);
}

// With t = 400 and a delay of 150, local is 250, the phase 0.25 and the lift sin(π/2) = 1, the top
// of the bounce.
double BouncingDots::lift(qint64 t, int delayMs)
{
    const qint64 local = t - delayMs;
    if (local < 0)
        return 0.0;
    // Up and down in the first half of each period, resting in the second.
    const double phase = double(local % kPeriodMs) / kPeriodMs;
    return phase < 0.5 ? std::sin(phase * 2.0 * M_PI) : 0.0;
}

void BouncingDots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const qreal d = 10;
    const qreal gap = 8;
    const qreal total = 3 * d + 2 * gap;
    const qreal x0 = (width() - total) / 2;
    const qreal rest = height() - d - 2;
    const qint64 t = m_clock.elapsed();
    for (int i = 0; i < 3; ++i) {
        // At a height of 28, y runs from 16 at rest to 2 at the top.
        const qreal y = rest - lift(t, kDelaysMs[i]) * (height() - d - 4);
        p.drawEllipse(QRectF(x0 + i * (d + gap), y, d, d));
    }
}

} // namespace korvex
