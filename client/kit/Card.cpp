/*
 * Builds a styled frame whose vertical layout holds the widgets it is given.
 */
#include "Card.h"

#include <QStyle>
#include <QVBoxLayout>

namespace korvex {

Card::Card(QWidget *parent) : QFrame(parent), m_layout(new QVBoxLayout(this))
{
    setProperty("card", true);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(12);
}

void Card::addWidget(QWidget *widget, int stretch)
{
    m_layout->addWidget(widget, stretch);
}

void Card::setVariant(const QString &variant)
{
    setProperty("variant", variant);
    // Style rules that select on a property are not re-evaluated when it changes; this applies
    // them again.
    style()->unpolish(this);
    style()->polish(this);
}

} // namespace korvex
