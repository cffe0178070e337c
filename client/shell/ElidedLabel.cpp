/*
 * Paints a shortened copy of the text while the label keeps the whole one. The drawn text and the
 * tooltip both follow from the width of textRect().
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace korvex {

ElidedLabel::ElidedLabel(QWidget *parent) : ElidedLabel(QString(), parent)
{
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setText(text);
}

QRect ElidedLabel::textRect() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, textRect().width()));
}

// The layout may give less than the whole text wants, down to a few letters and the ellipsis.
QSize ElidedLabel::minimumSizeHint() const
{
    // Texts of up to four characters must fit whole; "Mathematics" may shrink to "Mat…".
    const QString shortest = text().size() > 4 ? text().left(3) + QChar(0x2026) : text();
    const QMargins m = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(shortest) + 2 * margin() + m.left() + m.right();
    return {width, QLabel::minimumSizeHint().height()};
}

// Replaces QLabel's painting, which would draw the whole text, so the frame has to be drawn here
// as well.
void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refreshToolTip();
}

// The base class goes first, so the new font or style is in effect when the text is measured
// again.
bool ElidedLabel::event(QEvent *event)
{
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::Polish)
        refreshToolTip();
    return handled;
}

void ElidedLabel::refreshToolTip()
{
    setToolTip(isElided() ? text() : QString());
}

} // namespace korvex
