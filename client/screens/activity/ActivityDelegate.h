#pragma once

#include <QFontMetrics>
#include <QStyledItemDelegate>

namespace korvex {

// A day heading, or one entry: module badge, action, details, author and time, and the status badge
// (green for success, red otherwise). Drawn as plain text.
class ActivityDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeadingHeight = 36;
    static constexpr int kEntryHeight = 64;
    static constexpr int kGap = 12;        // between the details and the author
    static constexpr int kMinDetails = 80; // the details keep at least this much beside a long author
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The second line of an entry, `width` wide: the details on the left, the author and time on the
    // right. The author and time are shown whole whenever they fit beside a little of the details,
    // and otherwise cut at their end (the name's beginning is what tells people apart); the
    // details take the rest.
    struct SecondLine {
        QString details;
        QString who;
        int whoWidth = 0;
    };
    static SecondLine secondLine(const QFontMetrics &fm, const QString &details, const QString &who, int width);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace korvex
