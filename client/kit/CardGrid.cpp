#include "CardGrid.h"

#include <QEvent>
#include <QGridLayout>

namespace korvex {

CardGrid::CardGrid(int columns, QWidget *parent)
    : QWidget(parent), m_maxColumns(std::max(1, columns)), m_columns(m_maxColumns), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    for (int c = 0; c < m_columns; ++c)
        m_layout->setColumnStretch(c, 1);
}

void CardGrid::setColumns(int columns)
{
    m_maxColumns = std::max(1, columns);
    layOut(columnsThatFit(width()));
}

void CardGrid::layOut(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    QList<QWidget *> cards;
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *card = item->widget())
            cards.append(card);
        delete item;
    }
    for (int c = 0; c < std::max(columns, m_columns); ++c)
        m_layout->setColumnStretch(c, c < columns ? 1 : 0);
    m_columns = columns;
    for (QWidget *card : std::as_const(cards))
        addCard(card);
}

int CardGrid::widestCard() const
{
    int widest = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (QWidget *card = m_layout->itemAt(i)->widget())
            widest = std::max({widest, card->minimumSizeHint().width(), card->minimumWidth()});
    }
    return widest;
}

int CardGrid::columnsThatFit(int width) const
{
    const int card = widestCard();
    if (card <= 0 || width <= 0)
        return m_maxColumns;
    const int spacing = m_layout->spacing();
    return std::clamp((width + spacing) / (card + spacing), 1, m_maxColumns);
}

QSize CardGrid::minimumSizeHint() const
{
    const QSize laidOut = QWidget::minimumSizeHint();
    const int card = widestCard();
    return {card > 0 ? card : laidOut.width(), laidOut.height()};
}

// Cards added or restyled change how many fit.
bool CardGrid::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        layOut(columnsThatFit(width()));
    return QWidget::event(event);
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut(columnsThatFit(width()));
}

void CardGrid::clear()
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void CardGrid::addCard(QWidget *card)
{
    const int n = m_layout->count();
    m_layout->addWidget(card, n / m_columns, n % m_columns);
}

} // namespace korvex
