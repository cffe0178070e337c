/*
 * Paints the student and guardian cells as a bold line over a smaller one, with an initials circle
 * in front of the student. Status and actions cells get just their background, and the remaining
 * columns go to the standard delegate. Colours are read from the StudentTableView, so in another
 * kind of widget the two-line cells are painted in the standard way too.
 */
#include "StudentCellDelegate.h"

#include "StudentTableModel.h"
#include "StudentTableView.h"

#include <QPainter>

namespace korvex {

namespace {
constexpr int kAvatar = 34;
constexpr int kPad = 10;
} // namespace

void StudentCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const StudentTableView *>(option.widget);
    const int column = index.column();
    if (column == StudentTableModel::StatusColumn || column == StudentTableModel::ActionsColumn) {
        // Their row widgets draw these cells; only the row's background goes under them.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        return;
    }
    if (!view || (column != StudentTableModel::StudentColumn && column != StudentTableModel::GuardianColumn)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem background = option;
    // This fills in the model's text and the cell's state; with the text cleared, the style draws
    // the background and selection without printing the name under the custom text.
    initStyleOption(&background, index);
    background.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    // The view shares this painter between cells, so the font, pen and brush set below must be
    // undone by restore() before returning.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRect area = option.rect.adjusted(kPad, 0, -kPad, 0);
    if (column == StudentTableModel::StudentColumn) {
        // The circle is centred on the row: in a cell 60 high starting at 0, center() is 29 and
        // the circle's top is 29 - 17 = 12.
        const QRect circle(area.left(), area.center().y() - kAvatar / 2, kAvatar, kAvatar);
        painter->setPen(Qt::NoPen);
        painter->setBrush(view->avatarBackground());
        painter->drawEllipse(circle);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(view->avatarText());
        painter->drawText(circle, Qt::AlignCenter, index.data(StudentTableModel::InitialsRole).toString());
        // Moving only the left edge narrows the text area. In a cell starting at 0 the circle
        // covers 10 to 43, so the text starts at 53.
        area.setLeft(circle.right() + kPad);
    }

    const QString main = index.data(Qt::DisplayRole).toString();
    const QString sub = index.data(StudentTableModel::SubtextRole).toString();
    QFont mainFont = option.font;
    mainFont.setWeight(QFont::DemiBold);
    // The second line uses 88 percent of the cell's font size. In pixels the result is cut to a
    // whole number and kept at 9 or more: 13 gives 11, and 10 gives 8, raised to 9.
    QFont subFont = option.font;
    // The style sheet sizes fonts in pixels, which leaves no point size to scale.
    if (option.font.pointSizeF() > 0)
        subFont.setPointSizeF(option.font.pointSizeF() * 0.88);
    else if (option.font.pixelSize() > 0)
        subFont.setPixelSize(std::max(9, int(option.font.pixelSize() * 0.88)));
    const QFontMetrics mainMetrics(mainFont);
    const QFontMetrics subMetrics(subFont);
    // Both lines are centred as one block with a gap of 2: heights of 18 and 15 make 35. Without a
    // second line the gap is left out too, so the first is centred alone.
    const int total = mainMetrics.height() + (sub.isEmpty() ? 0 : 2 + subMetrics.height());
    int y = area.center().y() - total / 2;
    painter->setFont(mainFont);
    painter->setPen(view->primaryText());
    painter->drawText(QRect(area.left(), y, area.width(), mainMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      mainMetrics.elidedText(main, Qt::ElideRight, area.width()));
    // An empty second line is skipped; otherwise it starts below the first by that line's height
    // plus the same gap of 2 counted in total.
    if (!sub.isEmpty()) {
        y += mainMetrics.height() + 2;
        painter->setFont(subFont);
        painter->setPen(view->secondaryText());
        painter->drawText(QRect(area.left(), y, area.width(), subMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          subMetrics.elidedText(sub, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

QSize StudentCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The row height is a minimum, so content that needs more room still gets it.
    size.setHeight(std::max(size.height(), StudentTableView::kRowHeight));
    return size;
}

} // namespace korvex
