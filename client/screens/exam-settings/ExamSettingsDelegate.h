#pragma once

#include <QStyledItemDelegate>

namespace korvex {

// Draws a portal cell: the "Open" (green) or "Closed" (red) badge above the window's dates.
class ExamSettingsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace korvex
