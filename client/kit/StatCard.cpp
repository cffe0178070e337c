/*
 * Lays out a card once in the constructor: title and icon tile side by side, a large figure below,
 * then an optional foot line. Afterwards the setters change only the figure and foot labels, and
 * the getters read the text back from those labels, so no second copy is kept.
 */
#include "StatCard.h"

#include "kit/Icons.h"
#include "kit/PlainText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

StatCard::StatCard(const QString &title, const QString &iconName, QWidget *parent)
    : QFrame(parent), m_figure(new QLabel(this)), m_foot(plainLabel({}, this))
{
    setObjectName(u"statCard"_s);
    setProperty("card", true);
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(title);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(u"summaryTitle"_s);
    auto *iconTile = new QLabel(this);
    iconTile->setObjectName(u"summaryIcon"_s);
    iconTile->setFixedSize(40, 40);
    iconTile->setAlignment(Qt::AlignCenter);
    iconTile->setPixmap(icon(iconName).pixmap(20, 20));
    auto *top = new QHBoxLayout;
    top->addWidget(titleLabel, 1, Qt::AlignTop);
    top->addWidget(iconTile, 0, Qt::AlignTop);
    m_figure->setObjectName(u"summaryFigure"_s);
    m_figure->setTextFormat(Qt::PlainText);
    // A long figure ("24 Section Schedules") wraps on a narrow window instead of widening the page.
    m_figure->setWordWrap(true);
    titleLabel->setWordWrap(true);
    m_foot->setObjectName(u"summaryFoot"_s);
    m_foot->setWordWrap(true);
    m_foot->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(m_figure);
    layout->addWidget(m_foot);
    // Takes the spare height, so the contents stay at the top when the card is stretched.
    layout->addStretch();
}

void StatCard::setFigure(const QString &figure)
{
    m_figure->setText(figure);
}

void StatCard::setFoot(const QString &foot)
{
    setPlainText(m_foot, foot);
    m_foot->setVisible(!foot.isEmpty());
}

QString StatCard::figure() const
{
    return m_figure->text();
}

QString StatCard::foot() const
{
    // isHidden reflects only the foot's own state, so a foot set before the card is on screen is
    // still returned; isVisible would be false then.
    return m_foot->isHidden() ? QString() : m_foot->text();
}

} // namespace korvex
