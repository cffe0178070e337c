#pragma once

#include <QFontMetrics>
#include <QStyledItemDelegate>

namespace korvex {

// Draws one notice in two lines, so that a screenful holds many: the unread dot, the headline (bold
// while unread), the audience and "Turned off" badges and the date; under them the message cut to
// one line and, beside it on the right, the sender line. Everything is drawn as plain text, so
// markup inside a notice shows as its characters. The whole notice opens on a click or Enter.
class NotificationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;
    static constexpr int kGap = 16; // between the message and the sender line

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The message on one line of `width`: its lines joined with " · ", elided at the end when longer.
    static QString oneLine(const QString &message, const QFontMetrics &fm, int width);
    // The second line split between the message (left) and the sender line (right, whole when it
    // fits in half the width, else cut at its end).
    struct SecondLine {
        QString message;
        QString sender;
        int senderWidth = 0;
    };
    static SecondLine secondLine(const QString &message, const QString &sender, const QFontMetrics &fm, int width);
    // "From: <from>", "• Class: <class>" and "Attachment included" as the row shows them.
    static QString senderLine(const QJsonObject &notice);
};

} // namespace korvex
