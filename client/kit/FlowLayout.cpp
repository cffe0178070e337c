/*
 * Arranges items in wrapping rows for Qt's layout system. One routine, arrange(), both measures
 * and places: heightForWidth() runs it without applying, setGeometry() runs it on the real
 * rectangle, so the height promised and the rows drawn come from the same cuts. Changes to the
 * item list or the alignment call invalidate(), so that Qt asks for the sizes again.
 */
#include "FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace korvex {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items: takeAt(0) hands them over one by one until the list is empty and
    // it returns null, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how Qt's loops over a layout find the
    // end.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item, one item a row.
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // Gaps lie between shown items only: three items 50 wide with a spacing of 8 give 150 + 16 =
    // 166.
    if (shown > 1)
        width += (shown - 1) * spacing();
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setRowsFromLeft(bool fromLeft)
{
    m_fromLeft = fromLeft;
    invalidate();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = spacing();
    // Cut the items into rows, each as full as the width allows.
    QList<QList<QLayoutItem *>> rows;
    int rowWidth = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to the area's width, here and in both later passes,
        // so that it does not spill over the edge.
        const int w = std::min(item->sizeHint().width(), area.width());
        // With a width of 200 and a gap of 8, items of 90, 90 and 60 fill the first row to 90,
        // then 188; the third would need 256, so it opens a second row.
        if (rows.isEmpty() || (rowWidth > 0 && rowWidth + gap + w > area.width())) {
            rows.append(QList<QLayoutItem *>());
            rowWidth = 0;
        }
        rowWidth += (rowWidth > 0 ? gap : 0) + w;
        rows.last().append(item);
    }
    int total = 0;
    for (const QList<QLayoutItem *> &row : rows) {
        int height = 0;
        for (const QLayoutItem *item : row)
            height = std::max(height, item->sizeHint().height());
        total += height;
    }
    total += std::max(0, int(rows.size()) - 1) * gap;
    // Given more height than the rows take, they sit in its middle.
    int y = area.y() + std::max(0, (area.height() - total) / 2);
    for (const QList<QLayoutItem *> &row : rows) {
        int width = 0;
        int height = 0;
        for (const QLayoutItem *item : row) {
            width += std::min(item->sizeHint().width(), area.width());
            height = std::max(height, item->sizeHint().height());
        }
        width += int(row.size() - 1) * gap;
        if (apply) {
            int x = m_fromLeft ? area.x() : area.x() + std::max(0, area.width() - width);
            for (QLayoutItem *item : row) {
                const QSize hint(std::min(item->sizeHint().width(), area.width()), item->sizeHint().height());
                item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
                x += hint.width() + gap;
            }
        }
        y += height + gap;
    }
    const QMargins m = contentsMargins();
    return total + m.top() + m.bottom();
}

} // namespace korvex
