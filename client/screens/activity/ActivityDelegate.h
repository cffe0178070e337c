#pragma once

#include <QStyledItemDelegate>

namespace korvex {

// A day heading, or one entry: module badge, action, details, author and time, and the status badge
// (green for success, red otherwise). Drawn as plain text.
class ActivityDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeadingHeight = 36;
    static constexpr int kEntryHeight = 64;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace korvex
