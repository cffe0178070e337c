#include "FocusOrder.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace korvex::focusorder {

namespace {

bool takesTab(const QWidget *widget, const QWidget *region)
{
    // An open choice list is a window of its own over the region, not one of its stops.
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->window() == region->window();
}

struct Placed {
    QWidget *widget;
    QRect rect; // in the region's coordinates
};

// The controls in reading order; hidden ones (another view of a screen, a row not shown yet) where
// they were last laid out, so that the order is already about right the moment they are shown.
QList<QWidget *> readingOrder(QWidget *region, bool hiddenToo)
{
    if (!region || !region->isVisible())
        return {};
    QList<Placed> placed;
    const QList<QWidget *> children = region->findChildren<QWidget *>();
    for (QWidget *widget : children) {
        // With the hidden ones go the buttons of a row that is one stop (a choice bar, the sidebar): the
        // one Tab reaches moves along them, and finds its place already set.
        const bool linked = takesTab(widget, region) ||
                            (widget->focusPolicy() == Qt::ClickFocus && qobject_cast<QAbstractButton *>(widget));
        if (hiddenToo ? linked : takesTab(widget, region) && widget->isVisibleTo(region))
            placed.append({widget, QRect(widget->mapTo(region, QPoint(0, 0)), widget->size())});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.rect.top() < b.rect.top(); });
    // Rows: a control whose middle is above the bottom of the row's first control stands beside it;
    // each row is then read from the left.
    QList<QWidget *> order;
    qsizetype rowStart = 0;
    while (rowStart < placed.size()) {
        const QRect first = placed[rowStart].rect;
        qsizetype rowEnd = rowStart + 1;
        while (rowEnd < placed.size() && placed[rowEnd].rect.center().y() < first.bottom())
            ++rowEnd;
        std::stable_sort(placed.begin() + rowStart, placed.begin() + rowEnd,
                         [](const Placed &a, const Placed &b) { return a.rect.left() < b.rect.left(); });
        for (qsizetype i = rowStart; i < rowEnd; ++i)
            order.append(placed[i].widget);
        rowStart = rowEnd;
    }
    return order;
}

} // namespace

QList<QWidget *> stops(QWidget *region)
{
    return readingOrder(region, false);
}

QList<QWidget *> link(const QList<QWidget *> &regions)
{
    QList<QWidget *> all;
    for (QWidget *region : regions)
        all.append(readingOrder(region, true));
    for (qsizetype i = 1; i < all.size(); ++i) {
        // Already in place: setting it again would move nothing but still walks the chain.
        if (all[i - 1]->nextInFocusChain() != all[i])
            QWidget::setTabOrder(all[i - 1], all[i]);
    }
    return all;
}

void quietPageScrollers(QWidget *root)
{
    for (QScrollArea *area : root->findChildren<QScrollArea *>()) {
        if (area->focusPolicy() != Qt::NoFocus)
            area->setFocusPolicy(Qt::NoFocus);
    }
    if (auto *area = qobject_cast<QScrollArea *>(root); area && area->focusPolicy() != Qt::NoFocus)
        area->setFocusPolicy(Qt::NoFocus);
}

} // namespace korvex::focusorder
