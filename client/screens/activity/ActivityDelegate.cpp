/*
 * Paints the rows of the activity list straight from the model's roles, with no child widgets.
 * paint() branches on the heading role: a heading is one bold line, while an entry has a line of
 * badges and action above a line of details and author. The widths of the right-hand parts are
 * worked out first, and the left-hand text is elided into what remains.
 */
#include "ActivityDelegate.h"

#include "ActivityListModel.h"
#include "ActivityRecords.h"

#include <QPainter>
#include <QPainterPath>

namespace korvex {

namespace {
// Draws a rounded badge with its top left corner at x, y and returns its width, so the caller can
// place what comes next. A text 50 pixels wide gives a badge of 64. The painter's font and pen are
// restored afterwards.
int pill(QPainter *p, int x, int y, const QString &text, const QColor &fg, const QColor &bg)
{
    QFont f = p->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.8);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(text) + 14;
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

// The row height depends only on the kind of row, never on the text, which is why paint() elides
// instead of wrapping.
QSize ActivityDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {option.rect.width(),
            index.data(ActivityListModel::IsHeadingRole).toBool() ? kHeadingHeight : kEntryHeight};
}

void ActivityDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QFont base = option.font;
    if (index.data(ActivityListModel::IsHeadingRole).toBool()) {
        p->fillRect(r, QColor(0xf3, 0xf4, 0xff));
        QFont bold = base;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(QColor(0x30, 0x39, 0x72));
        p->drawText(r.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(ActivityListModel::HeadingRole).toString());
        // This early return needs its own restore() to match the save() at the top, or the
        // painter's state would leak into the next row.
        p->restore();
        return;
    }
    const QJsonObject e = index.data(ActivityListModel::EntryRole).toJsonObject();
    p->fillRect(r, Qt::white);
    p->setPen(QColor(0xe5, 0xe7, 0xeb));
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const QFontMetrics fm(base);
    const int left = r.left() + 16;
    const int right = r.right() - 16;
    const int top = r.top() + 10;
    const bool ok = activity::isSuccess(e);
    const QString status = e.value(QLatin1String("status")).toString().toUpper();
    QFont small = base;
    small.setBold(true);
    small.setPointSizeF(base.pointSizeF() * 0.8);
    // The status badge is aligned to the right, so its width is needed before it is drawn. The
    // font scale and the 14 pixels of padding must stay in step with pill().
    const int statusWidth = QFontMetrics(small).horizontalAdvance(status) + 14;
    pill(p, right - statusWidth, top, status, ok ? QColor(0x04, 0x78, 0x57) : QColor(0xb9, 0x1c, 0x1c),
         ok ? QColor(0xd1, 0xfa, 0xe5) : QColor(0xfe, 0xe2, 0xe2));
    int x = left;
    x += pill(p, x, top, activity::badgeOf(e.value(QLatin1String("module")).toString()), QColor(0x00, 0x12, 0xBF),
              QColor(0xe6, 0xe8, 0xff)) +
         10;
    QFont bold = base;
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(QColor(0x30, 0x39, 0x72));
    const QFontMetrics bfm(bold);
    // The action gets the space between the module badge and the status badge, less a gap of 10.
    // With right at 600, a status of 64 and x at 120 that is 406 pixels; the floor of 20 keeps the
    // width positive in a very narrow row.
    const int actionRoom = std::max(20, right - statusWidth - 10 - x);
    p->drawText(QRect(x, top, actionRoom, bfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                bfm.elidedText(e.value(QLatin1String("action")).toString(), Qt::ElideRight, actionRoom));
    p->setFont(base);
    p->setPen(QColor(0x4b, 0x55, 0x63));
    const int lineY = top + bfm.height() + 6;
    const QString who = activity::author(e) + QStringLiteral("  •  ") +
                        activity::timeOf(e.value(QLatin1String("createdAt")).toString());
    const SecondLine line = secondLine(fm, e.value(QLatin1String("details")).toString(), who, right - left);
    // This is the same sum secondLine() used to elide the details; if the two differ, the text is
    // clipped or leaves a hole.
    const int detailsWidth = std::max(0, right - left - line.whoWidth - kGap);
    p->drawText(QRect(left, lineY, detailsWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line.details);
    p->setPen(QColor(0x6b, 0x72, 0x80));
    p->drawText(QRect(right - line.whoWidth, lineY, line.whoWidth, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                line.who);
    p->restore();
}

ActivityDelegate::SecondLine ActivityDelegate::secondLine(const QFontMetrics &fm, const QString &details,
                                                          const QString &who, int width)
{
    SecondLine line;
    // Measured with a pixel to spare: a text elided to exactly its own rounded width can lose its
    // last letters.
    const int whole = fm.horizontalAdvance(who) + 2;
    // At a width of 400 the author may take 308. One measuring 152 is shown whole and leaves 236
    // for the details; one measuring 352 is cut to 308 and leaves them exactly 80.
    const int room = std::max(0, width - kGap - kMinDetails);
    if (whole <= room) {
        line.who = who;
        line.whoWidth = whole;
    } else {
        line.whoWidth = room;
        line.who = fm.elidedText(who, Qt::ElideRight, room);
    }
    const int detailsWidth = std::max(0, width - line.whoWidth - kGap);
    line.details = fm.horizontalAdvance(details) + 2 <= detailsWidth
                       ? details
                       : fm.elidedText(details, Qt::ElideRight, detailsWidth);
    return line;
}

} // namespace korvex
