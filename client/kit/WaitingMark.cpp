/*
 * Keeps the full sentence in m_mark while the label's own text holds only the part that fits.
 * setMark and each resize go through elide(), which recomputes that part from m_mark.
 */
#include "WaitingMark.h"

#include <QResizeEvent>
#include <QStyle>

namespace korvex {

WaitingMark::WaitingMark(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("waitingMark"));
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    hide();
}

void WaitingMark::setMark(const QString &mark)
{
    m_mark = mark;
    const bool refused = mark.startsWith(QLatin1String("Refused"));
    setProperty("badge", refused ? QStringLiteral("bad") : QStringLiteral("waiting"));
    // A style sheet rule on a dynamic property is applied again only after a repolish; it precedes
    // elide() because the style can change font and padding.
    style()->unpolish(this);
    style()->polish(this);
    setToolTip(mark);
    setAccessibleName(mark);
    setVisible(!mark.isEmpty());
    elide();
    updateGeometry();
}

// What the badge's padding and border take beside the words.
int WaitingMark::padding() const
{
    return QLabel::sizeHint().width() - fontMetrics().horizontalAdvance(text());
}

QSize WaitingMark::sizeHint() const
{
    const QSize hint = QLabel::sizeHint();
    return {fontMetrics().horizontalAdvance(m_mark) + padding() + 2, hint.height()};
}

QSize WaitingMark::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("Waiting…")) + padding(), QLabel::sizeHint().height()};
}

void WaitingMark::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void WaitingMark::elide()
{
    // At width 120 with padding 20, the words get 100 pixels.
    const int room = width() - padding();
    const QString shown = fontMetrics().elidedText(m_mark, Qt::ElideRight, qMax(room, 0));
    // Skipping an unchanged text avoids a needless layout pass from within a resize.
    if (shown != text())
        QLabel::setText(shown);
}

} // namespace korvex
