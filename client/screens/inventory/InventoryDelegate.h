#pragma once

#include "InventoryTableView.h"

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace korvex {

// Draws the status badge and the action buttons of a register row, and turns clicks on the buttons
// into the view's actionRequested().
class InventoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where each action button sits inside an actions cell.
    static QRect actionRect(const QRect &cell, InventoryTableView::Action action);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // Drawing an icon from its vector source at every paint costs more than the rest of a row.
    QPixmap cachedIcon(const QString &name, const QColor &color, qreal dpr) const;
    void paintBadge(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintActions(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    mutable QHash<QString, QPixmap> m_icons;
};

} // namespace korvex
