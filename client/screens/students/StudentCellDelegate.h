#pragma once

#include <QCache>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace korvex {

// Draws every cell of the directory: the two-line cells of the student (initials, name, e-mail) and
// the guardian (name, phone), the status badge, and the row's action icons with the pointer's
// highlight and the keyboard's focus ring. Its colours come from the view's style-sheet properties.
// The geometry it draws in is public, so that the view hit-tests clicks where the icons stand.
class StudentCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // An action's square inside its cell.
    static QRect actionRect(const QRect &cell, int action);
    static constexpr int kActionSize = 26;
    static constexpr int kIconSize = 16;
    // The badge's room on each side of its text.
    static constexpr int kBadgePadX = 10;
    // The badge's type, taken from the table's.
    static QFont badgeFont(const QFont &tableFont);
    // The room the badge's text takes.
    static int badgeTextWidth(const QString &text, const QFont &tableFont);
    // The badge's pill inside its cell for this text.
    static QRect badgeRect(const QRect &cell, const QString &text, const QFont &tableFont);
    // The width a status column needs to show this badge whole.
    static int statusColumnWidth(const QString &text, const QFont &tableFont);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintBadge(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintActions(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintPlain(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // One line of outside text, plain and shortened with "…" to the room it has, placed in rect as
    // drawText places it (alignment: Qt::AlignLeft or Qt::AlignHCenter, always centred vertically).
    void drawLine(QPainter *painter, const QRect &rect, Qt::Alignment alignment, const QString &text,
                  const QFont &font) const;

    // The same rows are drawn again at every repaint (each key typed into the search repaints the
    // page), and laying a text out was most of a cell's cost: each line is laid out once per font and
    // width, and kept.
    mutable QCache<QString, QStaticText> m_lines{4096};
    const QString &fontKey(const QFont &font) const;
    mutable QList<std::pair<QFont, QString>> m_fontKeys;
    // Measured cell sizes, by font, column and text (a few thousand at most; started afresh past that).
    static constexpr qsizetype kMaxKeptSizes = 8192;
    mutable QHash<QString, QSize> m_sizes;
    // Where a plain cell's text stands inside the cell, by the cell's size.
    mutable QHash<qint64, QMargins> m_textInsets;
};

} // namespace korvex
