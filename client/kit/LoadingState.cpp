/*
 * Draws a turning icon above a text label by painting a freshly rotated frame on each timer tick.
 * The constructor paints one frame through step() so the spinner is there before the timer runs;
 * the show and hide events then start and stop the timer, and the angle carries over from one
 * showing to the next.
 */
#include "LoadingState.h"

#include "Icons.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

namespace korvex {

namespace {
constexpr int kSpinnerSize = 32;
constexpr int kFrameMs = 40;
// A full turn takes 360 / 15 = 24 frames, which at 40 ms each is 960 ms.
constexpr int kStepDegrees = 15;
// The primary colour: the spinner is a drawing, not a styled widget.
const QColor kSpinnerColor(0x00, 0x12, 0xBF);
} // namespace

LoadingState::LoadingState(QWidget *parent) : LoadingState(QStringLiteral("Loading…"), parent)
{
}

LoadingState::LoadingState(const QString &label, QWidget *parent)
    : QWidget(parent), m_spinner(new QLabel(this)), m_label(new QLabel(label, this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("loadingState"));
    m_spinner->setObjectName(QStringLiteral("loadingSpinner"));
    m_spinner->setFixedSize(kSpinnerSize, kSpinnerSize);
    m_spinner->setAlignment(Qt::AlignCenter);
    m_label->setObjectName(QStringLiteral("loadingLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 48, 24, 48);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    m_timer->setInterval(kFrameMs);
    connect(m_timer, &QTimer::timeout, this, &LoadingState::step);
    step();
}

void LoadingState::setLabel(const QString &label)
{
    m_label->setText(label);
}

QString LoadingState::label() const
{
    return m_label->text();
}

void LoadingState::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void LoadingState::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void LoadingState::step()
{
    // The remainder keeps the angle between 0 and 345: after 345 comes 360 % 360 = 0.
    m_angle = (m_angle + kStepDegrees) % 360;
    // Read on every frame, so the spinner stays sharp after the window moves to a screen with
    // another pixel ratio.
    const qreal dpr = devicePixelRatioF();
    const QPixmap base = iconPixmap(QStringLiteral("loader-circle"), kSpinnerColor, kSpinnerSize, dpr);
    // The size is in device pixels, so the ratio must be set before painting; after that the
    // painter works in logical units, 32 across whatever the screen.
    QPixmap frame(base.size());
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal half = kSpinnerSize / 2.0;
    // Rotation turns about the origin, so the centre (16, 16) is moved there first and moved back
    // afterwards; otherwise the icon would swing out of the frame.
    painter.translate(half, half);
    painter.rotate(m_angle);
    painter.translate(-half, -half);
    painter.drawPixmap(0, 0, base);
    // Painting has to end before the label takes the pixmap, as a pixmap should not be shared
    // while a painter is still active on it.
    painter.end();
    m_spinner->setPixmap(frame);
}

} // namespace korvex
