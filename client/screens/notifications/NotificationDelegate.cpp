/*
 * Paints a notice as a row of fixed height with two lines: headline, badges and date above,
 * message and sender below. paint() takes the notice and its flags from the model's roles,
 * measures the parts that keep their width and elides the headline and the second line into the
 * room left. The text helpers work from strings, font metrics and a width alone, so they need no
 * painter.
 */
#include "NotificationDelegate.h"

#include "NotificationListModel.h"
#include "NotificationRecords.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace korvex {

namespace {
const QColor kText(0x30, 0x39, 0x72);
const QColor kMuted(0x6b, 0x72, 0x80);
const QColor kPrimary(0x00, 0x12, 0xBF);
const QColor kBorder(0xe5, 0xe7, 0xeb);
const QColor kRed(0xdc, 0x26, 0x26);
const QColor kAmber(0xb4, 0x53, 0x09);

// A rounded pill with its text; returns its width.
int drawBadge(QPainter *p, int x, int y, const QString &text, const QColor &fg, const QColor &bg)
{
    // The size derives from the font set on the painter at the time of the call, so the caller's
    // font decides how large the badge becomes.
    QFont f = p->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setBold(true);
    const QFontMetrics fm(f);
    // Leaves 8 pixels on each side of the text and 2 above and below: a text 40 wide gives a pill
    // of 56. paint() reserves the same 16 when it measures.
    const int w = fm.horizontalAdvance(text) + 16;
    const int h = fm.height() + 4;
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), h / 2.0, h / 2.0);
    p->fillPath(path, bg);
    // Keeps the badge's font and pen from leaking into what the caller draws next.
    p->save();
    p->setFont(f);
    p->setPen(fg);
    p->drawText(QRect(x, y, w, h), Qt::AlignCenter, text);
    p->restore();
    return w;
}
} // namespace

QString NotificationDelegate::oneLine(const QString &message, const QFontMetrics &fm, int width)
{
    // Blank lines are dropped and runs of spaces shrink to one, so "Dear all\n\n  School  opens"
    // becomes "Dear all · School opens".
    QStringList parts;
    for (const QString &line : message.split(QLatin1Char('\n')))
        if (const QString t = line.simplified(); !t.isEmpty())
            parts.append(t);
    const QString text = parts.join(QStringLiteral(" · "));
    // Measured with a pixel to spare, as eliding to a text's own rounded width can cut it.
    return fm.horizontalAdvance(text) + 2 <= width ? text : fm.elidedText(text, Qt::ElideRight, width);
}

NotificationDelegate::SecondLine NotificationDelegate::secondLine(const QString &message, const QString &sender,
                                                                  const QFontMetrics &fm, int width)
{
    SecondLine line;
    // The sender takes what it needs up to half the line, and the message gets the rest less the
    // gap. With a width of 300, a sender measuring 100 takes 102, while one measuring 200 is cut
    // to 150.
    const int half = std::max(0, width / 2);
    const int whole = fm.horizontalAdvance(sender) + 2;
    line.senderWidth = std::min(whole, half);
    line.sender = whole <= half ? sender : fm.elidedText(sender, Qt::ElideRight, half);
    // On a very narrow row the subtraction can go below zero, so the width is held at 0.
    line.message = oneLine(message, fm, std::max(0, width - line.senderWidth - kGap));
    return line;
}

QString NotificationDelegate::senderLine(const QJsonObject &n)
{
    QString line = QStringLiteral("From: ") + notices::fromOf(n);
    if (const QString cls = notices::classNameOf(n); !cls.isEmpty())
        line += QStringLiteral(" • Class: ") + cls;
    if (!notices::fileUrlOf(n).isEmpty())
        line += QStringLiteral("   ·   Attachment included");
    return line;
}

QSize NotificationDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height ignores the text and the font, so both lines laid out in paint() have to fit into
    // kRowHeight.
    return {option.rect.width(), kRowHeight};
}

void NotificationDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QJsonObject n = index.data(NotificationListModel::NoticeRole).toJsonObject();
    const bool unread = index.data(NotificationListModel::UnreadRole).toBool();
    const QRect r = option.rect.adjusted(0, 0, 0, -1);
    // The view uses the same painter for other rows, so font, pen, brush and render hint are
    // restored at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Hovering takes precedence over the tint for unread notices.
    p->fillRect(r, (option.state & QStyle::State_MouseOver) ? QColor(0xf5, 0xf6, 0xff)
                   : unread                                 ? QColor(0xf8, 0xf9, 0xff)
                                                            : Qt::white);
    p->setPen(kBorder);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    // Drawn before the dot's brush is set below, because drawRect() would fill the row with that
    // brush.
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(kPrimary, 1.5));
        p->drawRect(r.adjusted(1, 1, -1, -1));
    }

    // Leaves room for the dot, which is centred at 18 with a radius of 5 and so spans 13 to 23.
    const int left = r.left() + 36;
    const int right = r.right() - 16;
    QFont base = option.font;
    QFont title = base;
    title.setBold(unread);
    title.setPointSizeF(base.pointSizeF() * 1.05);
    const QFontMetrics tfm(title);
    const QFontMetrics bfm(base);
    const int top = r.top() + 8;
    const int secondTop = top + tfm.height() + 2;

    p->setPen(Qt::NoPen);
    p->setBrush(unread ? kPrimary : kBorder);
    p->drawEllipse(QPoint(r.left() + 18, top + tfm.height() / 2), 5, 5);

    const QString date = notices::localDate(n.value(QLatin1String("createdAt")).toString());
    const int dateWidth = bfm.horizontalAdvance(date) + 2;
    p->setFont(base);
    p->setPen(kMuted);
    p->drawText(QRect(right - dateWidth, top, dateWidth, tfm.height()), Qt::AlignRight | Qt::AlignVCenter, date);

    // Headline and badges share the first line; the headline gives way to the badges.
    const QString badge = notices::badgeOf(n.value(QLatin1String("notificationType")).toString());
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.85);
    small.setBold(true);
    const QFontMetrics sfm(small);
    // Each badge counts as its text plus 16 for padding and 8 for the gap after it.
    int badgesWidth = sfm.horizontalAdvance(badge) + 16 + 8;
    if (notices::isInactive(n))
        badgesWidth += sfm.horizontalAdvance(QStringLiteral("Turned off")) + 16 + 8;
    // What waits for the notice, cut to a third of the line at most (whole in the tooltip).
    const QString markText = index.data(NotificationListModel::MarkRole).toString();
    QString mark;
    if (!markText.isEmpty()) {
        // A line of 600 gives the mark 200; one of 150 would give 50, which is raised to 60.
        const int room = std::max(60, (right - left) / 3);
        mark = sfm.horizontalAdvance(markText) + 2 <= room ? markText : sfm.elidedText(markText, Qt::ElideRight, room);
        badgesWidth += sfm.horizontalAdvance(mark) + 16 + 8;
    }
    // The headline gets what date, gap and badges leave: with a line of 600, a date of 80 and
    // badges of 120, that is 600 - 80 - 16 - 120 = 384. The minimum keeps the width for eliding
    // positive.
    const int titleRoom = std::max(40, right - dateWidth - 16 - left - badgesWidth);
    const QString headline = n.value(QLatin1String("header")).toString();
    const QString header = tfm.horizontalAdvance(headline) + 2 <= titleRoom
                               ? headline
                               : tfm.elidedText(headline, Qt::ElideRight, titleRoom);
    p->setFont(title);
    p->setPen(kText);
    p->drawText(QRect(left, top, titleRoom, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter, header);
    // Badges start after the headline's real width, not after its full room, so they stay close to
    // a short one.
    int x = left + tfm.horizontalAdvance(header) + 10;
    const int by = top + (tfm.height() - sfm.height() - 4) / 2;
    x += drawBadge(p, x, by, badge, kPrimary, QColor(0xe6, 0xe8, 0xff)) + 8;
    if (notices::isInactive(n))
        x += drawBadge(p, x, by, QStringLiteral("Turned off"), kRed, QColor(0xfe, 0xe2, 0xe2)) + 8;
    if (!mark.isEmpty()) {
        // Tests the full text, since the elided mark may have lost part of the word.
        const bool refused = markText.startsWith(QStringLiteral("Refused"));
        drawBadge(p, x, by, mark, refused ? kRed : kAmber,
                  refused ? QColor(0xfe, 0xe2, 0xe2) : QColor(0xfe, 0xf3, 0xc7));
    }

    // Uses the same left and right edges as the first line; the message's rectangle ends kGap
    // before the sender's, so the two do not touch.
    const SecondLine line = secondLine(n.value(QLatin1String("message")).toString(), senderLine(n), bfm, right - left);
    p->setFont(base);
    p->setPen(QColor(0x4b, 0x55, 0x63));
    p->drawText(QRect(left, secondTop, right - left - line.senderWidth - kGap, bfm.height()),
                Qt::AlignLeft | Qt::AlignVCenter, line.message);
    p->setPen(kMuted);
    p->drawText(QRect(right - line.senderWidth, secondTop, line.senderWidth, bfm.height()),
                Qt::AlignRight | Qt::AlignVCenter, line.sender);
    p->restore();
}

} // namespace korvex
