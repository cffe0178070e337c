/*
 * Places cards row by row, deriving each position from the number already in the grid layout.
 */
#include "CardGrid.h"

#include <QGridLayout>

namespace korvex {

CardGrid::CardGrid(int columns, QWidget *parent)
    : QWidget(parent), m_columns(std::max(1, columns)), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    for (int c = 0; c < m_columns; ++c)
        m_layout->setColumnStretch(c, 1);
}

void CardGrid::setColumns(int columns)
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
    // Columns beyond the new count lose their stretch, or they would keep a share of the width.
    for (int c = 0; c < std::max(columns, m_columns); ++c)
        m_layout->setColumnStretch(c, c < columns ? 1 : 0);
    // Set before the cards return, because addCard() divides by it.
    m_columns = columns;
    for (QWidget *card : std::as_const(cards))
        addCard(card);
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
    // With 3 columns the fifth card has n = 4 and lands in row 1, column 1.
    const int n = m_layout->count();
    m_layout->addWidget(card, n / m_columns, n % m_columns);
}

} // namespace korvex
