/*
 * Paints the register's cells and makes the painted buttons behave like real ones. The buttons are
 * not widgets: actionRect() computes where each one sits, and painting, clicks, tooltips and the
 * width hint all use that same geometry, so they cannot drift apart. The model's roles decide what
 * a row shows: its tone, whether Issue is enabled, and whether buttons appear at all. Clicks go to
 * the view's trigger(), which has the last word. Colours come from the view as well, with fixed
 * fallbacks when the widget is of another class.
 */
#include "InventoryDelegate.h"

#include "InventoryTableModel.h"
#include "kit/Icons.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace korvex {

namespace {
constexpr int kPad = 8;
constexpr int kTextButton = 66;
constexpr int kIconButton = 28;
constexpr int kButtonHeight = 28;
constexpr int kGap = 6;

QString labelOf(InventoryTableView::Action a)
{
    switch (a) {
    case InventoryTableView::Action::Restock:
        return QStringLiteral("Restock");
    case InventoryTableView::Action::Issue:
        return QStringLiteral("Issue");
    case InventoryTableView::Action::Edit:
        return QStringLiteral("Edit");
    case InventoryTableView::Action::Delete:
        return QStringLiteral("Delete");
    }
    return {};
}

// The order here is the order on screen, left to right. An action left out of this list would get
// an empty rectangle from actionRect(), and so be neither drawn nor clickable.
constexpr InventoryTableView::Action kActions[] = {InventoryTableView::Action::Restock,
                                                   InventoryTableView::Action::Issue, InventoryTableView::Action::Edit,
                                                   InventoryTableView::Action::Delete};
} // namespace

QRect InventoryDelegate::actionRect(const QRect &cell, InventoryTableView::Action action)
{
    // QRect::center() rounds down for even heights, and the 1 makes up for it. In a cell 40 high
    // starting at 0 the centre is 19, so the button runs from 6 to 33 with 6 pixels free above and
    // below.
    const int top = cell.center().y() - kButtonHeight / 2 + 1;
    int x = cell.left() + kPad;
    // Walks the buttons until the wanted one, adding widths and gaps. For a cell at 0 they start
    // at 8, 80, 152 and 186, and Delete covers 186 to 213.
    for (const auto a : kActions) {
        const int w = (a == InventoryTableView::Action::Restock || a == InventoryTableView::Action::Issue)
                          ? kTextButton
                          : kIconButton;
        if (a == action)
            return QRect(x, top, w, kButtonHeight);
        x += w + kGap;
    }
    return {};
}

void InventoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != InventoryTableModel::StatusColumn && index.column() != InventoryTableModel::ActionsColumn) {
        QStyleOptionViewItem opt = option;
        // Narrowing the rectangle gives the text its side padding; sizeHint() adds the same amount
        // back to the width.
        opt.rect = option.rect.adjusted(kPad, 0, -kPad, 0);
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The style still draws the cell's background and selection, but without the display text,
    // which would otherwise show through under the badge or buttons.
    background.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    if (index.column() == InventoryTableModel::StatusColumn)
        paintBadge(painter, option, index);
    else
        paintActions(painter, option, index);
}

void InventoryDelegate::paintBadge(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const auto *view = qobject_cast<const InventoryTableView *>(option.widget);
    const QColor tone = view ? view->toneColor(index.data(InventoryTableModel::ToneRole).toString()) : Qt::gray;
    const QString text = index.data(Qt::DisplayRole).toString();
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    const QFontMetrics fm(font);
    // The pill is the text plus 10 pixels a side, unless the cell is too narrow. In a 112 pixel
    // column it stops at 96, and the text may then use 88 before it is elided: an 80 pixel text
    // still fits whole, a 90 pixel one is cut.
    const int w = std::min(fm.horizontalAdvance(text) + 20, option.rect.width() - 2 * kPad);
    const QRect pill(option.rect.left() + kPad, option.rect.center().y() - 11, w, 22);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = tone;
    fill.setAlpha(36);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    // A radius of half the 22 pixel height makes the ends full half circles.
    painter->drawRoundedRect(pill, 11, 11);
    painter->setFont(font);
    painter->setPen(tone);
    painter->drawText(pill, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, pill.width() - 8));
    painter->restore();
}

void InventoryDelegate::paintActions(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const auto *view = qobject_cast<const InventoryTableView *>(option.widget);
    const QColor accent = view ? view->actionColor() : QColor(Qt::blue);
    const QColor danger = view ? view->toneColor(QStringLiteral("danger")) : QColor(Qt::red);
    const QColor muted = view ? view->toneColor(QStringLiteral("muted")) : QColor(Qt::gray);
    const bool canIssue = index.data(InventoryTableModel::CanIssueRole).toBool();
    if (!index.data(InventoryTableModel::OffersChangesRole).toBool()) {
        // No buttons for an item the service does not hold yet: a muted line in their place.
        const QRect area = option.rect.adjusted(kPad, 0, -kPad, 0);
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->save();
        painter->setPen(muted);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
        painter->restore();
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    for (const auto a : kActions) {
        const QRect r = actionRect(option.rect, a);
        // Issue is the one button that can be disabled. It keeps its place, so the others do not
        // shift from row to row, and turns muted and fainter.
        const bool enabled = a != InventoryTableView::Action::Issue || canIssue;
        const QColor c = !enabled ? muted : a == InventoryTableView::Action::Delete ? danger : accent;
        QColor border = c;
        border.setAlpha(enabled ? 90 : 50);
        QColor fill = c;
        fill.setAlpha(enabled ? 18 : 8);
        painter->setPen(QPen(border, 1));
        painter->setBrush(fill);
        // The half pixel inset puts the one pixel outline on pixel centres, so antialiasing does
        // not smear it over two rows.
        painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        if (a == InventoryTableView::Action::Edit || a == InventoryTableView::Action::Delete) {
            const QString name =
                a == InventoryTableView::Action::Edit ? QStringLiteral("pencil") : QStringLiteral("trash-2");
            // The icon is rendered for the device's pixel ratio, so it stays sharp on scaled
            // screens while still taking 15 logical pixels.
            const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            const QPixmap pm = cachedIcon(name, c, dpr);
            painter->drawPixmap(QRect(r.center().x() - 7, r.center().y() - 7, 15, 15), pm);
        } else {
            painter->setPen(c);
            painter->drawText(r, Qt::AlignCenter, labelOf(a));
        }
    }
    painter->restore();
}

QPixmap InventoryDelegate::cachedIcon(const QString &name, const QColor &color, qreal dpr) const
{
    // The key holds everything that varies between icons: name, colour with alpha, and pixel
    // ratio. A theme change or a move to another screen therefore makes a new entry instead of
    // reusing a wrong one. The size is fixed at 15 and so is not in the key; if it ever varies, it
    // must be added.
    const QString key = name + color.name(QColor::HexArgb) + QString::number(dpr);
    auto it = m_icons.find(key);
    if (it == m_icons.end())
        it = m_icons.insert(key, iconPixmap(name, color, 15, dpr));
    return it.value();
}

QSize InventoryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(std::max(s.height(), InventoryTableView::kRowHeight));
    if (index.column() == InventoryTableModel::ActionsColumn) {
        // Delete is the last button, so its right edge plus padding gives the width: 213 + 8 =
        // 221. The empty cell at 0 will do, since the horizontal positions depend on its left edge
        // alone.
        s.setWidth(actionRect(QRect(0, 0, 0, 0), InventoryTableView::Action::Delete).right() + kPad);
    } else if (index.column() == InventoryTableModel::StatusColumn) {
        // The badge: its text in the bold face with the pill's own padding.
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        s.setWidth(QFontMetrics(font).horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 20 + 2 * kPad);
    } else {
        // Texts are painted inside the cell's padding.
        s.setWidth(s.width() + 2 * kPad);
    }
    return s;
}

bool InventoryDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // Acting on the release means one click gives one action; the press is left to the base class.
    if (index.column() == InventoryTableModel::ActionsColumn && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            auto *view = qobject_cast<InventoryTableView *>(const_cast<QWidget *>(option.widget));
            // A click on the line of an item not at the service yet asks why (the screen answers).
            if (view && !index.data(InventoryTableModel::OffersChangesRole).toBool()) {
                view->trigger(index.row(), InventoryTableView::Action::Edit);
                return true;
            }
            for (const auto a : kActions) {
                if (view && actionRect(option.rect, a).contains(mouse->position().toPoint())) {
                    // The click counts as handled even if trigger() refuses it, as it does for
                    // Issue on an item that cannot be issued.
                    view->trigger(index.row(), a);
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool InventoryDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (index.column() == InventoryTableModel::ActionsColumn && event->type() == QEvent::ToolTip) {
        if (!index.data(InventoryTableModel::OffersChangesRole).toBool()) {
            QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view);
            return true;
        }
        for (const auto a : kActions) {
            if (actionRect(option.rect, a).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), labelOf(a), view);
                return true;
            }
        }
        // Between the buttons the tip is taken down, so the name of the last button does not
        // linger over a gap.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace korvex
