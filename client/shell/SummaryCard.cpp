/*
 * A clickable frame that lays out a title with an icon, a large figure with an optional badge, and
 * a foot line. The title, icon and foot are fixed at construction, while the figure and badge live
 * in two labels that also serve as the storage the getters read. Mouse and keyboard input both end
 * in the same clicked signal.
 */
#include "SummaryCard.h"

#include "ShellStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

SummaryCard::SummaryCard(const QString &title, const QString &icon, const QString &foot, QWidget *parent)
    : QFrame(parent), m_figure(new QLabel(this)), m_badge(new QLabel(this))
{
    setObjectName(u"summaryCard"_s);
    setProperty("card", true);
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // Tab can reach the card, which keyPressEvent needs, but a mouse click does not take the
    // focus.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(u"summaryTitle"_s);
    auto *iconTile = new QLabel(this);
    iconTile->setObjectName(u"summaryIcon"_s);
    iconTile->setFixedSize(40, 40);
    iconTile->setAlignment(Qt::AlignCenter);
    shellstyle::setTintedIcon(iconTile, icon, 20);
    auto *top = new QHBoxLayout;
    top->addWidget(titleLabel, 1, Qt::AlignTop);
    top->addWidget(iconTile, 0, Qt::AlignTop);

    m_figure->setObjectName(u"summaryFigure"_s);
    m_badge->setObjectName(u"summaryBadge"_s);
    // Starts hidden so that badge() reports empty until setBadge gets a text.
    m_badge->hide();
    auto *figureRow = new QHBoxLayout;
    figureRow->setSpacing(10);
    figureRow->addWidget(m_figure);
    figureRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    figureRow->addStretch(1);

    auto *footLabel = new QLabel(foot, this);
    footLabel->setObjectName(u"summaryFoot"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addLayout(figureRow);
    layout->addWidget(footLabel);
}

void SummaryCard::setFigure(const QString &figure)
{
    m_figure->setText(figure);
}

void SummaryCard::setBadge(const QString &badge)
{
    m_badge->setText(badge);
    m_badge->setVisible(!badge.isEmpty());
}

QString SummaryCard::figure() const
{
    return m_figure->text();
}

QString SummaryCard::badge() const
{
    // isHidden asks about the badge alone; isVisible would also be false while the card or its
    // window is not shown.
    return m_badge->isHidden() ? QString() : m_badge->text();
}

void SummaryCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the card cancels the click, as with a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    // The base handler still runs after the signal, so a receiver must not delete the card
    // directly.
    QFrame::mouseReleaseEvent(event);
}

void SummaryCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        // The key is used up here; other keys go to the base class.
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace korvex
