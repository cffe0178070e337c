#pragma once

#include <QStyledItemDelegate>

namespace korvex {

// Draws one notice: the unread dot, the headline (bold while unread), the audience and "Turned off"
// badges, the date, the message cut to two lines and the sender line. Everything is drawn as plain
// text, so markup inside a notice shows as its characters.
class NotificationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 112;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The message laid out in at most two lines of `width`, the second elided when more follows.
    static QStringList twoLines(const QString &message, const QFont &font, int width);
    // "From: <from>", "• Class: <class>" and "Attachment included" as the row shows them.
    static QString senderLine(const QJsonObject &notice);
};

} // namespace korvex
