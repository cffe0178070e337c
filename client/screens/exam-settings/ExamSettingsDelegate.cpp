/*
 * Paints the two portal columns of the exam settings table and leaves the other cells to the
 * standard delegate. Both methods ask the model for kIsOpenRole, and a valid answer marks a portal
 * cell, so painting and row height agree on which cells get the badge layout.
 */
#include "ExamSettingsDelegate.h"

#include "ExamSettingsModel.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// The badge colours of the style sheet's good and bad badges.
const QColor kOpenText(0x15, 0x80, 0x3D), kOpenFill(0xDC, 0xFC, 0xE7);
const QColor kClosedText(0xB9, 0x1C, 0x1C), kClosedFill(0xFE, 0xE2, 0xE2);
const QColor kDatesText(0x6B, 0x70, 0x94);

} // namespace

void ExamSettingsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant open = index.data(ExamSettingsModel::kIsOpenRole);
    if (!open.isValid())
        return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The text is cleared so that the style draws just the background, selection and focus;
    // otherwise the display text would show through under the badge.
    base.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont bold = option.font;
    bold.setWeight(QFont::DemiBold);
    bold.setPointSizeF(option.font.pointSizeF() * 0.9);
    const QFontMetrics boldMetrics(bold);
    const bool isOpen = open.toBool();
    const QString label = isOpen ? u"Open"_s : u"Closed"_s;
    const QRect cell = option.rect.adjusted(8, 6, -8, -6);
    const int badgeHeight = boldMetrics.height() + 4;
    // The 18 extra pixels leave 9 on each side of the label, and a radius of half the height makes
    // the ends round.
    const QRect badge(cell.left(), cell.top(), boldMetrics.horizontalAdvance(label) + 18, badgeHeight);
    QPainterPath path;
    path.addRoundedRect(QRectF(badge), badgeHeight / 2.0, badgeHeight / 2.0);
    painter->fillPath(path, isOpen ? kOpenFill : kClosedFill);
    painter->setFont(bold);
    painter->setPen(isOpen ? kOpenText : kClosedText);
    painter->drawText(badge, Qt::AlignCenter, label);

    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.85);
    painter->setFont(small);
    painter->setPen(kDatesText);
    const QRect dates(cell.left(), badge.bottom() + 4, cell.width(), cell.bottom() - badge.bottom() - 4);
    const QString text = index.data(ExamSettingsModel::kWindowRole).toString();
    painter->drawText(dates, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      QFontMetrics(small).elidedText(text, Qt::ElideRight, dates.width() * 2));
    painter->restore();
}

// Makes room for the badge and two lines of dates: with a font height of 16 the row is at least 16
// * 3 + 20 = 68 pixels high.
QSize ExamSettingsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.data(ExamSettingsModel::kIsOpenRole).isValid())
        size.setHeight(std::max(size.height(), option.fontMetrics.height() * 3 + 20));
    return size;
}

} // namespace korvex
