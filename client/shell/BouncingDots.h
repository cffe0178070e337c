#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace korvex {

// Three dots that bounce one after the other (delays of 0, 150 and 300 ms). The colour comes from
// the style sheet (qproperty-dotColor).
class BouncingDots : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor dotColor READ dotColor WRITE setDotColor)
public:
    explicit BouncingDots(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {64, 28}; }

    QColor dotColor() const { return m_color; }
    void setDotColor(const QColor &c)
    {
        m_color = c;
        update();
    }

    static constexpr int kDelaysMs[3] = {0, 150, 300};
    static constexpr int kPeriodMs = 1000;
    // Height above the rest position, 0..1, of a dot at time t (ms) with the given delay.
    static double lift(qint64 t, int delayMs);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_color{0x00, 0x12, 0xBF};
    QElapsedTimer m_clock;
    QTimer m_frame;
};

} // namespace korvex
