/*
 * Paints the directory's cells, measures them and answers their tooltips. paint sends each cell
 * down a route by its column: badge, action icons, two text lines or one plain line, with the
 * background drawn by the style first. Hover, focus and colours are read from the StudentTableView
 * at paint time, so the delegate holds no state about the pointer or keyboard. What it does keep
 * are caches of laid-out lines, font keys, sizes and insets, filled from const methods and
 * therefore mutable. Painting and tooltips share actionRect, which keeps them in step.
 */
#include "StudentCellDelegate.h"

#include "StudentTableModel.h"
#include "StudentTableView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace korvex {

namespace {
constexpr int kAvatar = 34;
constexpr int kPad = 10;
// The actions stand from the cell's left edge, inside the item's own padding.
constexpr int kActionsLeft = 14;
constexpr int kActionSpacing = 2;
// The badge: its distance from the cell's edge, and its own padding around the text.
constexpr int kBadgeLeft = kPad + 8;
constexpr int kBadgePadY = 2;
} // namespace

// Squares stand 28 pixels apart, 26 for the square and 2 for the gap: in a cell whose left edge is
// 100, action 0 starts at 114 and action 1 at 142. An action out of range gets a null rectangle,
// which contains no point.
QRect StudentCellDelegate::actionRect(const QRect &cell, int action)
{
    if (action < 0 || action >= StudentTableView::RowActionCount)
        return {};
    const int x = cell.left() + kActionsLeft + action * (kActionSize + kActionSpacing);
    const int y = cell.top() + (cell.height() - kActionSize) / 2;
    return QRect(x, y, kActionSize, kActionSize);
}

QFont StudentCellDelegate::badgeFont(const QFont &tableFont)
{
    QFont font = tableFont;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The text's own width, rounded up: the painter shortens a text a fraction of a pixel too wide.
int StudentCellDelegate::badgeTextWidth(const QString &text, const QFont &tableFont)
{
    // An advance of 40.2 becomes 41 and then 42; the extra pixel keeps the text from being elided
    // in a pill made to fit it.
    return int(std::ceil(QFontMetricsF(badgeFont(tableFont)).horizontalAdvance(text))) + 1;
}

QRect StudentCellDelegate::badgeRect(const QRect &cell, const QString &text, const QFont &tableFont)
{
    const QFontMetrics metrics(badgeFont(tableFont));
    const int width = badgeTextWidth(text, tableFont) + 2 * kBadgePadX;
    const int height = metrics.height() + 2 * kBadgePadY;
    // Long words keep to the cell; the text is then shortened with an ellipsis.
    const int room = std::max(0, cell.width() - kBadgeLeft - kPad);
    // A text width of 42 asks for a pill of 62. A cell 60 wide has room for 60 - 18 - 10 = 32, so
    // the pill shrinks to that, and a cell narrower than its margins gives width 0 instead of a
    // negative one.
    return QRect(cell.left() + kBadgeLeft, cell.top() + (cell.height() - height) / 2, std::min(width, room), height);
}

int StudentCellDelegate::statusColumnWidth(const QString &text, const QFont &tableFont)
{
    // The reverse of badgeRect's room: a text width of 42 gives 42 + 20 + 18 + 10 = 90, and a cell
    // of 90 leaves exactly the 62 the pill needs. The two sums must change together.
    return badgeTextWidth(text, tableFont) + 2 * kBadgePadX + kBadgeLeft + kPad;
}

void StudentCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The pointer lights the whole row, and the keyboard's place is drawn by the view as a ring around
    // the row or the action, not as a dotted frame around one cell.
    option->state &= ~QStyle::State_HasFocus;
    // The style marks just the cell under the pointer as hovered, so the flag is set or cleared
    // here by comparing rows, which gives all cells of the hovered row the same state.
    if (const auto *view = qobject_cast<const StudentTableView *>(option->widget)) {
        if (index.row() == view->hoveredRow())
            option->state |= QStyle::State_MouseOver;
        else
            option->state &= ~QStyle::State_MouseOver;
    }
}

void StudentCellDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // With text and icon emptied the style still draws the cell's panel, with its selection and
    // hover, and the caller then paints its own content on top.
    background.text.clear();
    background.icon = QIcon();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
}

void StudentCellDelegate::paintBadge(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const auto *view = qobject_cast<const StudentTableView *>(option.widget);
    // The status as the service sent it, drawn as plain text.
    const QString status = index.data(StudentTableModel::StatusRole).toString();
    if (!view || status.isEmpty())
        return;
    const QFont font = badgeFont(option.font);
    const QRect pill = badgeRect(option.rect, status, option.font);
    const auto [background, text] = view->badgeColors(status);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    // Half the height as radius makes the ends full half circles.
    const qreal radius = pill.height() / 2.0;
    painter->drawRoundedRect(QRectF(pill), radius, radius);
    painter->setFont(font);
    painter->setPen(text);
    // The inset takes off the same padding that badgeRect added, so an unshortened pill leaves the
    // text exactly its measured width.
    drawLine(painter, pill.adjusted(kBadgePadX, 0, -kBadgePadX, 0), Qt::AlignHCenter, status, font);
    painter->restore();
}

void StudentCellDelegate::paintActions(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const auto *view = qobject_cast<const StudentTableView *>(option.widget);
    if (!view)
        return;
    const int row = index.row();
    // The ring needs both the view's focus and the current row; without the focus test it would
    // stay on after the keyboard moved to another widget.
    const bool keyboardHere = view->hasFocus() && view->currentIndex().row() == row;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (int action = 0; action < view->offeredActionCount(row); ++action) {
        const QRect square = actionRect(option.rect, action);
        if (row == view->hoveredRow() && action == view->hoveredAction()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(view->actionHoverColor(row, action));
            painter->drawRoundedRect(QRectF(square), 6, 6);
        }
        // QRect::center rounds down for an even width, and the + 1 makes up for it: a square from
        // 114 to 139 has its centre at 126, so the icon runs from 119 to 134 with 5 pixels free on
        // either side.
        const QRect iconArea(square.center().x() - kIconSize / 2 + 1, square.center().y() - kIconSize / 2 + 1,
                             kIconSize, kIconSize);
        // The pixmap is asked for at the device's pixel ratio so that it stays sharp on a scaled
        // display.
        painter->drawPixmap(iconArea, view->actionPixmap(row, action, painter->device()->devicePixelRatioF()));
        if (keyboardHere && action == view->focusedAction()) {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(view->focusRing(), 2));
            // A pen 2 wide reaches 1 pixel to each side of its path, so insetting by 1 keeps the
            // ring inside the square.
            painter->drawRoundedRect(QRectF(square).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
    painter->restore();
}

void StudentCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const StudentTableView *>(option.widget);
    const int column = index.column();
    if (column == StudentTableModel::StatusColumn) {
        paintBackground(painter, option, index);
        paintBadge(painter, option, index);
        return;
    }
    if (column == StudentTableModel::ActionsColumn) {
        paintBackground(painter, option, index);
        paintActions(painter, option, index);
        return;
    }
    // The two-line and plain routes take colours or hover from the view; in any other widget the
    // cell falls back to the base class's drawing.
    if (!view) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (column != StudentTableModel::StudentColumn && column != StudentTableModel::GuardianColumn) {
        paintPlain(painter, option, index);
        return;
    }
    paintBackground(painter, option, index);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRect area = option.rect.adjusted(kPad, 0, -kPad, 0);
    if (column == StudentTableModel::StudentColumn) {
        const QRect circle(area.left(), area.center().y() - kAvatar / 2, kAvatar, kAvatar);
        painter->setPen(Qt::NoPen);
        painter->setBrush(view->avatarBackground());
        painter->drawEllipse(circle);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(view->avatarText());
        painter->drawText(circle, Qt::AlignCenter, index.data(StudentTableModel::InitialsRole).toString());
        // The text starts after the circle: in a cell starting at 0 the circle covers 10 to 43 and
        // the text begins at 53. Moving the left edge also narrows the area, so long names are
        // elided against what remains.
        area.setLeft(circle.right() + kPad);
    }

    const QString main = index.data(Qt::DisplayRole).toString();
    const QString sub = index.data(StudentTableModel::SubtextRole).toString();
    QFont mainFont = option.font;
    mainFont.setWeight(QFont::DemiBold);
    QFont subFont = option.font;
    // The style sheet sizes fonts in pixels, which leaves no point size to scale.
    if (option.font.pointSizeF() > 0)
        subFont.setPointSizeF(option.font.pointSizeF() * 0.88);
    else if (option.font.pixelSize() > 0)
        subFont.setPixelSize(std::max(9, int(option.font.pixelSize() * 0.88)));
    const QFontMetrics mainMetrics(mainFont);
    const QFontMetrics subMetrics(subFont);
    // The two lines are centred as one block. With heights of 18 and 16 the total is 36, so around
    // a centre of 60 the name starts at 42 and the second line at 62. Without a second line the
    // first is centred alone.
    const int total = mainMetrics.height() + (sub.isEmpty() ? 0 : 2 + subMetrics.height());
    int y = area.center().y() - total / 2;
    painter->setFont(mainFont);
    painter->setPen(view->primaryText());
    drawLine(painter, QRect(area.left(), y, area.width(), mainMetrics.height()), Qt::AlignLeft, main, mainFont);
    if (!sub.isEmpty()) {
        y += mainMetrics.height() + 2;
        painter->setFont(subFont);
        painter->setPen(view->secondaryText());
        drawLine(painter, QRect(area.left(), y, area.width(), subMetrics.height()), Qt::AlignLeft, sub, subFont);
    }
    painter->restore();
}

// A one-line cell (registration number, class, gender) as the style draws it, with its text kept laid out.
void StudentCellDelegate::paintPlain(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Gets the untouched option, not item, because paintBackground initialises its own copy.
    paintBackground(painter, option, index);
    if (item.text.isEmpty())
        return;
    // Where the style puts the text depends only on the cell's size: asked once per size.
    const QSize cell = item.rect.size();
    // Width goes in the upper 32 bits and height in the lower, so 120 by 44 and 44 by 120 have
    // different keys.
    const qint64 key = qint64(cell.width()) << 32 | quint32(cell.height());
    QMargins insets;
    if (const auto known = m_textInsets.constFind(key); known != m_textInsets.cend()) {
        insets = *known;
    } else {
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        // The style's own margin around the text inside that rectangle.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        text.adjust(margin, 0, -margin, 0);
        // Kept as distances from the cell's edges rather than as a rectangle, so the same insets
        // serve cells of this size at any position.
        insets = QMargins(text.left() - item.rect.left(), text.top() - item.rect.top(),
                          item.rect.right() - text.right(), item.rect.bottom() - text.bottom());
        m_textInsets.insert(key, insets);
    }
    // Disabled is tested first, so a disabled cell looks disabled even in an active window.
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(group, (item.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                    : QPalette::Text));
    drawLine(painter, item.rect.marginsRemoved(insets),
             (item.displayAlignment & Qt::AlignHCenter) ? Qt::AlignHCenter : Qt::AlignLeft, item.text, item.font);
    painter->restore();
}

// A cell uses one of a handful of fonts: their keys are made once.
const QString &StudentCellDelegate::fontKey(const QFont &font) const
{
    for (const auto &[known, key] : m_fontKeys) {
        if (known == font)
            return key;
    }
    if (m_fontKeys.size() >= 8)
        m_fontKeys.clear();
    m_fontKeys.append({font, font.key() + QChar(0x1f)});
    return m_fontKeys.last().second;
}

// Draws with the painter's current font, while the font argument decides the eliding, the layout
// and the cache key. Callers therefore set the same font on the painter first.
void StudentCellDelegate::drawLine(QPainter *painter, const QRect &rect, Qt::Alignment alignment, const QString &text,
                                   const QFont &font) const
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    // The separator after the width keeps keys apart: width 12 with text "3A" would otherwise read
    // the same as width 123 with text "A".
    const QString key = fontKey(font) + QString::number(rect.width()) + QChar(0x1f) + text;
    QStaticText *line = m_lines.object(key);
    if (!line) {
        line = new QStaticText(QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
        line->setTextFormat(Qt::PlainText);
        line->prepare(QTransform(), font);
        // The cache takes ownership here. The new line costs 1 of 4096, so inserting it may evict
        // older lines but leaves this pointer valid for the drawing below.
        m_lines.insert(key, line);
    }
    const QSizeF size = line->size();
    const qreal x = (alignment & Qt::AlignHCenter) ? rect.left() + (rect.width() - size.width()) / 2.0 : rect.left();
    // drawStaticText takes the top left corner of the text, not its baseline, so half the spare
    // height is enough to centre it.
    const qreal y = rect.top() + (rect.height() - QFontMetricsF(font).height()) / 2.0;
    painter->drawStaticText(QPointF(x, y), *line);
}

QSize StudentCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The registration column is sized to its contents again after every change of the page: a cell's
    // size depends only on its text, font and column, and is measured once.
    const QString key = fontKey(option.font) + QString::number(index.column()) + QChar(0x1f) +
                        index.data(Qt::DisplayRole).toString();
    if (const auto known = m_sizes.constFind(key); known != m_sizes.cend())
        return *known;
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Raises the height to at least the table's row height; a taller text keeps its own.
    size.setHeight(std::max(size.height(), StudentTableView::kRowHeight));
    if (m_sizes.size() >= kMaxKeptSizes)
        m_sizes.clear();
    m_sizes.insert(key, size);
    return size;
}

// The tooltip of the action under the pointer is its text; elsewhere the cell's own.
bool StudentCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    const auto *table = qobject_cast<const StudentTableView *>(view);
    // Other events, other columns and other views keep the standard behaviour.
    if (!event || !table || event->type() != QEvent::ToolTip || index.column() != StudentTableModel::ActionsColumn)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    for (int action = 0; action < table->offeredActionCount(index.row()); ++action) {
        const QRect square = actionRect(option.rect, action);
        if (square.contains(event->pos())) {
            // The square is passed along so that the tooltip goes away once the pointer leaves it,
            // and a neighbouring action can show its own.
            QToolTip::showText(event->globalPos(), table->actionTextAt(index.row(), action), view->viewport(),
                               square);
            return true;
        }
    }
    // Beside the actions: why a row offers fewer (a student still waiting to be added).
    if (const QString why = index.data(Qt::ToolTipRole).toString(); !why.isEmpty()) {
        QToolTip::showText(event->globalPos(), why, view->viewport(), option.rect);
        return true;
    }
    // Nothing to say here, so a tooltip left from an action is taken down. Returning true marks
    // the event as dealt with.
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace korvex
