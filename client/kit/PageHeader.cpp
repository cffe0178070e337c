/*
 * Builds a card from nested layouts: an icon tile, a column of texts and a flow of actions share
 * one row, which sits inside an outer column. The outer column lets the actions move to a row of
 * their own without rebuilding anything. Optional parts exist from the start and are shown or
 * hidden as their text or icon name is set. Buttons described by a PageAction go through
 * makeButton() and then join the same flow as ready-made widgets.
 */
#include "PageHeader.h"

#include "FlowLayout.h"
#include "Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

namespace {
constexpr int kTileIcon = 24;
}

// The two flow layouts start without a parent because addLayout() adopts them further down; a
// layout that already had a parent would be refused there.
PageHeader::PageHeader(const QString &iconName, const QString &title, const QString &subtitle, QWidget *parent)
    : QFrame(parent), m_iconTile(new QLabel(this)), m_title(new QLabel(title, this)), m_badge(new QLabel(this)),
      m_titleRow(new FlowLayout(nullptr, 10)), m_subtitle(new QLabel(subtitle, this)),
      m_actions(new FlowLayout(nullptr, 8))
{
    setProperty("card", true);
    setObjectName(QStringLiteral("pageHeader"));
    m_iconTile->setObjectName(QStringLiteral("pageHeaderIcon"));
    m_iconTile->setFixedSize(48, 48);
    m_iconTile->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("pageHeaderTitle"));
    // Titles and badges often carry names (a class, a student); never rendered as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_badge->setObjectName(QStringLiteral("pageHeaderBadge"));
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setVisible(false);
    m_subtitle->setObjectName(QStringLiteral("pageHeaderSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!subtitle.isEmpty());
    setIcon(iconName);

    // A badge that does not fit beside a long title goes under it, so the title and the actions keep
    // to the smallest window side by side.
    m_titleRow->setRowsFromLeft(true);
    m_titleRow->addWidget(m_title);
    m_titleRow->addWidget(m_badge);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addLayout(m_titleRow);
    texts->addWidget(m_subtitle);

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(20, 16, 20, 16);
    m_outer->setSpacing(12);
    m_top = new QHBoxLayout;
    m_top->setSpacing(16);
    m_top->addWidget(m_iconTile, 0, Qt::AlignVCenter);
    m_top->addLayout(texts, 1);
    m_top->addLayout(m_actions);
    m_outer->addLayout(m_top);
}

void PageHeader::setActionsBelow(bool below)
{
    // Without this check a first call with false would add the actions to the top row a second
    // time.
    if (below == m_actionsBelow)
        return;
    m_actionsBelow = below;
    if (below) {
        // Taken out before it is added elsewhere: a nested layout can have only one parent layout.
        // The buttons themselves remain children of the header throughout.
        m_top->removeItem(m_actions);
        m_outer->addLayout(m_actions);
    } else {
        m_outer->removeItem(m_actions);
        // Appended last, which puts the actions back at the right of the texts.
        m_top->addLayout(m_actions);
    }
}

void PageHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString PageHeader::title() const
{
    return m_title->text();
}

void PageHeader::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString PageHeader::subtitle() const
{
    return m_subtitle->text();
}

// An empty name hides the tile, so the texts move left into its place. The pixmap is drawn for the
// pixel ratio at the time of the call.
void PageHeader::setIcon(const QString &iconName)
{
    m_iconTile->setVisible(!iconName.isEmpty());
    if (!iconName.isEmpty())
        m_iconTile->setPixmap(iconPixmap(iconName, QColor(Qt::white), kTileIcon, devicePixelRatioF()));
}

void PageHeader::setBadge(const QString &text)
{
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
}

QString PageHeader::badge() const
{
    return m_badge->text();
}

void PageHeader::setBadgeWidget(QWidget *widget)
{
    // Deleting the old widget also removes it from the title row, and on the first call the
    // pointer is null, which delete ignores. The text badge is separate and keeps its own state.
    delete m_badgeWidget;
    m_badgeWidget = widget;
    if (widget)
        m_titleRow->addWidget(widget);
}

QPushButton *PageHeader::makeButton(const PageAction &action, QWidget *parent)
{
    const bool primary = action.kind == PageAction::Kind::Primary;
    QString iconName = action.iconName;
    if (iconName.isEmpty() && action.kind == PageAction::Kind::Refresh)
        iconName = QStringLiteral("refresh-cw");
    auto *button = new QPushButton(action.text, parent);
    if (!iconName.isEmpty())
        button->setIcon(icon(iconName, primary ? QColor(Qt::white) : QColor()));
    // Just one of the two properties is set; a refresh counts as secondary.
    button->setProperty(primary ? "primary" : "secondary", true);
    if (!action.objectName.isEmpty())
        button->setObjectName(action.objectName);
    if (!action.accessibleName.isEmpty()) {
        button->setAccessibleName(action.accessibleName);
        // A button with visible text needs no tooltip to repeat it.
        if (action.text.isEmpty())
            button->setToolTip(action.accessibleName);
    }
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton *PageHeader::addAction(const PageAction &action)
{
    // Resolves to the QWidget overload below, so described and ready-made actions share one path
    // and keep the order of the calls.
    QPushButton *button = makeButton(action, this);
    addAction(button);
    return button;
}

void PageHeader::addAction(QWidget *action)
{
    m_actions->addWidget(action);
}

} // namespace korvex
