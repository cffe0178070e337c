#pragma once

#include <QStyledItemDelegate>

namespace korvex {

// Draws the two-line cells of the directory: the student (initials, name, e-mail) and the guardian
// (name, phone). Its colours come from the view's style-sheet properties.
class StudentCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace korvex
