#include "NotificationDelegate.h"

#include "NotificationListModel.h"
#include "NotificationRecords.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace korvex {

namespace {
const QColor kText(0x30, 0x39, 0x72);
const QColor kMuted(0x6b, 0x72, 0x80);
const QColor kPrimary(0x00, 0x12, 0xBF);
const QColor kBorder(0xe5, 0xe7, 0xeb);
const QColor kRed(0xdc, 0x26, 0x26);

// A rounded pill with its text; returns its width.
int drawBadge(QPainter *p, int x, int y, const QString &text, const QColor &fg, const QColor &bg)
{
    QFont f = p->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setBold(true);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(text) + 16;
    const int h = fm.height() + 4;
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), h / 2.0, h / 2.0);
    p->fillPath(path, bg);
    p->save();
    p->setFont(f);
    p->setPen(fg);
    p->drawText(QRect(x, y, w, h), Qt::AlignCenter, text);
    p->restore();
    return w;
}
} // namespace

QStringList NotificationDelegate::twoLines(const QString &message, const QFont &font, int width)
{
    QString text = message;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString part = text.mid(line.textStart(), line.textLength());
        if (lines.size() == 1 && line.textStart() + line.textLength() < text.size()) {
            // More follows the second line: it ends in an ellipsis.
            part = QFontMetrics(font).elidedText(text.mid(line.textStart()).replace(QChar::LineSeparator, ' '),
                                                 Qt::ElideRight, width);
        }
        lines.append(part.replace(QChar::LineSeparator, QString()).trimmed());
    }
    layout.endLayout();
    return lines;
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
    return {option.rect.width(), kRowHeight};
}

void NotificationDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QJsonObject n = index.data(NotificationListModel::NoticeRole).toJsonObject();
    const bool unread = index.data(NotificationListModel::UnreadRole).toBool();
    const QRect r = option.rect.adjusted(0, 0, 0, -1);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(r, (option.state & QStyle::State_MouseOver) ? QColor(0xf5, 0xf6, 0xff)
                   : unread                                 ? QColor(0xf8, 0xf9, 0xff)
                                                            : Qt::white);
    p->setPen(kBorder);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(kPrimary, 1.5));
        p->drawRect(r.adjusted(1, 1, -1, -1));
    }

    const int left = r.left() + 40;
    const int right = r.right() - 16;
    p->setPen(Qt::NoPen);
    p->setBrush(unread ? kPrimary : kBorder);
    p->drawEllipse(QPoint(r.left() + 20, r.top() + 24), 5, 5);

    QFont base = option.font;
    QFont title = base;
    title.setBold(unread);
    title.setPointSizeF(base.pointSizeF() * 1.05);
    const QFontMetrics tfm(title);
    const QFontMetrics bfm(base);

    const QString date = notices::localDate(n.value(QLatin1String("createdAt")).toString());
    const int dateWidth = bfm.horizontalAdvance(date);
    p->setFont(base);
    p->setPen(kMuted);
    p->drawText(QRect(right - dateWidth, r.top() + 12, dateWidth, tfm.height()), Qt::AlignRight | Qt::AlignVCenter,
                date);

    // Headline and badges share the first line; the headline gives way to the badges.
    const QString badge = notices::badgeOf(n.value(QLatin1String("notificationType")).toString());
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.85);
    small.setBold(true);
    const QFontMetrics sfm(small);
    int badgesWidth = sfm.horizontalAdvance(badge) + 16 + 8;
    if (notices::isInactive(n))
        badgesWidth += sfm.horizontalAdvance(QStringLiteral("Turned off")) + 16 + 8;
    const int titleRoom = std::max(40, right - dateWidth - 16 - left - badgesWidth);
    const QString header = tfm.elidedText(n.value(QLatin1String("header")).toString(), Qt::ElideRight, titleRoom);
    p->setFont(title);
    p->setPen(kText);
    p->drawText(QRect(left, r.top() + 12, titleRoom, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter, header);
    int x = left + tfm.horizontalAdvance(header) + 10;
    const int by = r.top() + 12 + (tfm.height() - sfm.height() - 4) / 2;
    x += drawBadge(p, x, by, badge, kPrimary, QColor(0xe6, 0xe8, 0xff)) + 8;
    if (notices::isInactive(n))
        drawBadge(p, x, by, QStringLiteral("Turned off"), kRed, QColor(0xfe, 0xe2, 0xe2));

    p->setFont(base);
    p->setPen(QColor(0x4b, 0x55, 0x63));
    int y = r.top() + 16 + tfm.height();
    for (const QString &line :
         twoLines(n.value(QLatin1String("message")).toString(), base, right - left)) {
        p->drawText(QRect(left, y, right - left, bfm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += bfm.height();
    }
    p->setPen(kMuted);
    p->drawText(QRect(left, r.top() + kRowHeight - 10 - bfm.height(), right - left, bfm.height()),
                Qt::AlignLeft | Qt::AlignVCenter, bfm.elidedText(senderLine(n), Qt::ElideRight, right - left));
    p->restore();
}

} // namespace korvex
